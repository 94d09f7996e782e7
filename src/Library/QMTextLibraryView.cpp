#include "Library/QMTextLibraryView.h"

QMTextLibraryView::QMTextLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}
