#include "Library/QMOverLayerLibraryView.h"

QMOverLayerLibraryView::QMOverLayerLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}
