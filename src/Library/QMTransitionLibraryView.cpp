#include "Library/QMTransitionLibraryView.h"

QMTransitionLibraryView::QMTransitionLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}
