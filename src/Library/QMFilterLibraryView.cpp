#include "Library/QMFilterLibraryView.h"

QMFilterLibraryView::QMFilterLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}
