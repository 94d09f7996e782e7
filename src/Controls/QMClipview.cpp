/*
 * Constructs the scroll view's content holder, which adds no behaviour to QWidget.
 */
#include "Controls/QMClipview.h"

QMClipview::QMClipview(QWidget *parent)
    : QWidget(parent)
{
}
