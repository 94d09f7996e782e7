#include "Library/QMOverLayerLibraryView.h"

QMOverLayerLibraryView::QMOverLayerLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}
