#pragma once

#include <QPointF>

class QMClipScrollView;

/** @brief What the timeline's clip view reports: every scroll of the content, after it took place. */
class QMClipScrollViewDelegate
{
public:
    virtual ~QMClipScrollViewDelegate() = default;
    virtual void clipScrollView_scrollToPoint(QMClipScrollView *clipView, const QPointF &point) = 0;
};
