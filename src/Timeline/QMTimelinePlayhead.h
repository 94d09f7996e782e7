#pragma once

#include "Engine/AVEditor/QMAVPlayerTimeSource.h"
#include "Timeline/QMPlayheadDrag.h"
#include "Timeline/QMTimeLineViewDelegate.h"

#include <QObject>
#include <QPointer>

class QMTimeLineView;
class QMTimeShaftView;

/**
 * @brief The timeline's playhead: the ruler's handle and the line over the
 * rows, always on one time, and how that time moves.
 *
 * It follows the engine's player (QMAVPlayerTimeSource::current()) through
 * one periodic time observer, called ⌈6.2 − timeScale⌉ times a second; the
 * observer is removed before another is added, at every zoom and each time
 * the engine posts "updatePlayer". The user moves it on the ruler (a press
 * beside the handle puts it there, a drag carries it, the release places it
 * once more: QMPlayheadDrag), with a clip's release
 * ("NotificationTimeShaftSkip", a lane x) and with a clip's press (the
 * item's start); each pauses the player and seeks it there (QMPlayerControl).
 * With no clip on the timeline the ruler moves nothing. Owned by the timeline
 * (QMTrackView); main thread only.
 */
class QMTimelinePlayhead : public QObject, public QMTimeLineViewDelegate
{
public:
    /** @brief The playhead of @p ruler's handle and of @p line, the line over the rows. */
    QMTimelinePlayhead(QMTimeLineView *ruler, QMTimeShaftView *line, QObject *parent);
    ~QMTimelinePlayhead() override;

    /** @brief The time under the line over the rows, in seconds. */
    float time() const;
    /** @brief Puts the handle and the line on @p seconds. */
    void setTime(float seconds);
    /** @brief Puts the playhead on @p time and the player there (a clip's press: its item's start). */
    void jumpTo(const CMTime &time);

    /** @brief Replaces the observer by one called @p rate times a second (at least 1). */
    void followPlayer(int rate);
    /** @brief The token of the present observer; kNoObserver while there is none. */
    QMAVPlayerTimeSource::ObserverToken observer() const { return m_observer; }
    /** @brief True from a press on the ruler to its release. */
    bool isDragging() const { return m_drag.isActive(); }

    // The ruler's reports (QMTimeLineViewDelegate), as screen positions.
    void timeLineView_timeShaftViewStartDraged(QMTimeLineView *ruler, QMTimeShaftView *handle,
                                               const QPointF &screenPoint) override;
    void timeLineView_timeShaftViewDraged(QMTimeLineView *ruler, const QPointF &screenPoint) override;
    void timeLineView_timeShaftViewEndDraged(QMTimeLineView *ruler, QMTimeShaftView *handle,
                                             const QPointF &screenPoint) override;

private:
    /** How a playhead placed from the ruler reaches the player: a press and a release exactly, a drag at once. */
    enum class Move { Press, Drag, Release };
    /** @brief Puts the handle at @p originX (kept at or after time zero), the line on it, and seeks there. */
    void placeFromRuler(double originX, Move move);
    void skipTo(double laneX);
    void removeObserver();

    QMTimeLineView *m_ruler;
    QMTimeShaftView *m_line;
    QMPlayheadDrag m_drag;
    QPointer<QMAVPlayerTimeSource> m_source;
    QMAVPlayerTimeSource::ObserverToken m_observer = QMAVPlayerTimeSource::kNoObserver;
};
