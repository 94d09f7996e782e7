/*
 * Builds a QMWindow's content view, a colour view named contextView.
 */
#include "Widgets/QMWindowContentView.h"

QMWindowContentView::QMWindowContentView(QWidget *parent)
    : QMColorView(parent)
{
    setObjectName(QStringLiteral("contextView"));
}
