/*
 * Default delegate; the selection callback does nothing.
 */
#include "Shell/QMSideBarDelegate.h"

QMSideBarDelegate::~QMSideBarDelegate() = default;

void QMSideBarDelegate::sideBar_didSelectButton(QMSideBar *, int)
{
}
