#pragma once

#include <QPointF>

class QMTimeLineView;
class QMTimeShaftView;

/**
 * @brief What the ruler reports to the timeline: a press on it or on its
 * playhead handle starts a playhead drag, the pointer's moves carry it on and
 * the release (or a lost press) ends it. Points are screen positions. The
 * handle is null when the press landed on the ruler itself.
 */
class QMTimeLineViewDelegate
{
public:
    virtual ~QMTimeLineViewDelegate() = default;
    virtual void timeLineView_timeShaftViewStartDraged(QMTimeLineView *ruler, QMTimeShaftView *handle,
                                                       const QPointF &screenPoint) = 0;
    virtual void timeLineView_timeShaftViewDraged(QMTimeLineView *ruler, const QPointF &screenPoint) = 0;
    virtual void timeLineView_timeShaftViewEndDraged(QMTimeLineView *ruler, QMTimeShaftView *handle,
                                                     const QPointF &screenPoint) = 0;
};
