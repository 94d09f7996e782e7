#include "Library/QMAnimationLibraryView.h"

QMAnimationLibraryView::QMAnimationLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}
