/*
 * Chooses and shows the tool tip for widgets whose text may be cut. A widget's own tool tip always
 * wins, and handle() takes a tool-tip event only when the widget has none set.
 */
#include "Widgets/QMElidedToolTip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

QString QMElidedToolTip::shownToolTip(const QWidget *widget, const QString &whole, bool elided)
{
    if (!widget->toolTip().isEmpty())
        return widget->toolTip();
    return elided ? whole : QString();
}

bool QMElidedToolTip::handle(QWidget *widget, QEvent *event, const QString &tip)
{
    if (event->type() != QEvent::ToolTip || !widget->toolTip().isEmpty())
        return false;
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, widget);
    return true;
}
