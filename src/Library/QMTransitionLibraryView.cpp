#include "Library/QMTransitionLibraryView.h"

QMTransitionLibraryView::QMTransitionLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}
