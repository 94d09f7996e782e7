#pragma once

#include <QString>

class QEvent;
class QWidget;

/**
 * @brief The tool tip of a widget that may draw its text cut with an
 * ellipsis: its own tool tip when it has one, else the whole text while the
 * text is cut. Stateless; main thread.
 */
class QMElidedToolTip
{
public:
    /** @brief The tool tip @p widget shows: its own, else @p whole while @p elided, else none. */
    static QString shownToolTip(const QWidget *widget, const QString &whole, bool elided);
    /**
     * @brief Answers a tool-tip @p event of @p widget that has no tool tip of
     * its own by showing @p tip (or hiding a shown one when it is empty);
     * false for any other event, which the widget handles itself.
     */
    static bool handle(QWidget *widget, QEvent *event, const QString &tip);
};
