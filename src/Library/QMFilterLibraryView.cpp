#include "Library/QMFilterLibraryView.h"

QMFilterLibraryView::QMFilterLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}
