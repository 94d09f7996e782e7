/*
 * Keeps the ruler's handle and the line over the rows on one playhead time, and moves that time
 * from three sources: the player's periodic observer, the ruler's drag reports (this object is the
 * ruler's delegate), and the skip notice. User moves pause the player and seek it. The observer is
 * held as a token together with a guarded source pointer, and it is always removed before a new
 * one is added or the object goes.
 */
#include "Timeline/QMTimelinePlayhead.h"

#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMPlayerControl.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTimeShaftView.h"
#include "Utils/ToolLog.h"

#include <algorithm>
#include <cmath>

QMTimelinePlayhead::QMTimelinePlayhead(QMTimeLineView *ruler, QMTimeShaftView *line, QObject *parent)
    : QObject(parent)
    , m_ruler(ruler)
    , m_line(line)
{
    m_ruler->setDelegate(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::updatePlayer, [this](const Notification &) {
        // Each updatePlayer replaces the periodic observer with one at the rate the current zoom's
        // time scale gives.
        followPlayer(QMTimelineGeometry::observerRate(QMTrackManager::trackManager().timeScale()));
    });
    center.addObserver(this, NotificationNames::NotificationTimeShaftSkip, [this](const Notification &n) {
        bool ok = false;
        const double x = n.userInfo.value(NotificationKeys::SkipTrackTimePoint).toDouble(&ok);
        // A missing, non-numeric or non-finite x is dropped, so the player is never sought to an
        // invalid time.
        if (ok && std::isfinite(x))
            skipTo(x);
    });
}

QMTimelinePlayhead::~QMTimelinePlayhead()
{
    // The player's observer is removed first. Its callback also holds only a guarded pointer to
    // this object.
    removeObserver();
    NotificationCenter::defaultCenter().removeObserver(this);
}

float QMTimelinePlayhead::time() const
{
    return m_line->currentTime();
}

void QMTimelinePlayhead::setTime(float seconds)
{
    // Both views get the same seconds; time() reads the line, so the two must not drift apart.
    m_ruler->timeShaftView()->setCurrentTime(seconds);
    m_line->setCurrentTime(seconds);
}

void QMTimelinePlayhead::jumpTo(const CMTime &time)
{
    setTime(float(CMTimeGetSeconds(time)));
    QMPlayerControl::pauseAndSeek(time);
}

void QMTimelinePlayhead::skipTo(double laneX)
{
    // A lane x left of time zero maps to a negative time, which is clamped to 0.
    const double seconds =
        std::max(0.0, QMTimelineGeometry::timeForLaneX(laneX, QMTrackManager::trackManager().timeScale()));
    ToolLog(QString::asprintf(" 时间 %0.2f   ", float(seconds)));
    setTime(float(seconds));
    QMPlayerControl::pauseAndSeekSeconds(seconds);
}

// ---- Following the player ------------------------------------------------------------------

void QMTimelinePlayhead::followPlayer(int rate)
{
    // Removing first keeps at most one observer alive, however often updatePlayer or a zoom asks
    // again.
    removeObserver();
    QMAVPlayerTimeSource *source = QMAVPlayerTimeSource::current();
    if (!source)
        return;
    // A guarded pointer lets a callback that arrives after this object is deleted do nothing.
    const QPointer<QMTimelinePlayhead> self(this);
    // The rate is clamped to at least 1, so a rate of 0 or below gives one call a second instead
    // of a zero denominator.
    m_observer = source->addPeriodicTimeObserverForInterval(CMTimeMake(1, std::max(1, rate)),
                                                            [self](const CMTime &time) {
                                                                if (self)
                                                                    self->setTime(float(CMTimeGetSeconds(time)));
                                                            });
    // The source is remembered only when a real token came back, so removeObserver never asks a
    // source to drop an observer it does not have.
    if (m_observer != QMAVPlayerTimeSource::kNoObserver)
        m_source = source;
}

void QMTimelinePlayhead::removeObserver()
{
    if (m_source && m_observer != QMAVPlayerTimeSource::kNoObserver)
        m_source->removeTimeObserver(m_observer);
    m_source = nullptr;
    m_observer = QMAVPlayerTimeSource::kNoObserver;
}

// ---- The drag on the ruler ---------------------------------------------------------------------

void QMTimelinePlayhead::timeLineView_timeShaftViewStartDraged(QMTimeLineView *ruler, QMTimeShaftView *handle,
                                                               const QPointF &screenPoint)
{
    // A press beside the handle moves the playhead there at once; a drag
    // then carries it on from there. A press on the handle only takes it.
    if (!handle && ruler) {
        const double pressX = ruler->mapFromGlobal(screenPoint).x();
        // Half the bar width is subtracted so the handle's centre lands under the press. A press
        // at x 300 with a 10-wide bar gives origin 295.
        placeFromRuler(pressX - m_ruler->timeShaftView()->barWidth() / 2.0, Move::Press);
    }
    // The drag starts from the handle's origin after any press placement, so later moves carry it
    // on from there.
    m_drag.begin(screenPoint, m_ruler->timeShaftView()->originX());
}

void QMTimelinePlayhead::timeLineView_timeShaftViewDraged(QMTimeLineView *, const QPointF &screenPoint)
{
    if (const std::optional<double> originX = m_drag.moveTo(screenPoint))
        placeFromRuler(*originX, Move::Drag);
}

void QMTimelinePlayhead::timeLineView_timeShaftViewEndDraged(QMTimeLineView *, QMTimeShaftView *,
                                                             const QPointF &screenPoint)
{
    if (const std::optional<double> originX = m_drag.end(screenPoint))
        placeFromRuler(*originX, Move::Release);
}

void QMTimelinePlayhead::placeFromRuler(double originX, Move move)
{
    // With no clip there is nothing to seek in: the playhead stays.
    if (!(QMTrackManager::trackManager().edits().projectEndSeconds() > 0.0) || !std::isfinite(originX))
        return;
    QMTimeShaftView *handle = m_ruler->timeShaftView();
    // The origin is kept at or after the one that centres the handle on the header's right edge,
    // which is time zero.
    const double x = std::max(originX, QMTimelineGeometry::originXForCentre(QMTimelineGeometry::kHeaderWidth,
                                                                            handle->barWidth()));
    handle->setOriginX(x);
    // The line is centred on the handle. A 10-wide handle and a 2-wide line put the line's origin
    // at x + 4.
    m_line->setOriginX(x + (handle->barWidth() - m_line->barWidth()) / 2.0);
    // The time is read back from the handle after it moved, so the seek goes where the handle now
    // shows.
    const double seconds = std::max(0.0, double(handle->currentTime()));
    switch (move) {
    case Move::Press:
        QMPlayerControl::pauseAndSeekSeconds(seconds);
        break;
    case Move::Drag:
        // A picture at once while the pointer moves; the exact one when it rests or lets go.
        QMPlayerControl::pauseAndScrubSeconds(seconds);
        break;
    case Move::Release:
        QMPlayerControl::pauseAndEndScrubSeconds(seconds);
        break;
    }
}
