#include "Library/QMTextLibraryView.h"

QMTextLibraryView::QMTextLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}
