/*
 * A plain widget with no behaviour beyond QWidget's own.
 */
#include "Utils/Controls/QMClipview.h"

QMClipview::QMClipview(QWidget *parent)
    : QWidget(parent)
{
}
