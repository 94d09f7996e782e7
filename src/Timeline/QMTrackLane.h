#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>

class QWidget;
class QMTrackClip;

/**
 * @brief What the timeline needs of a lane cell while it drives a clip drag:
 * the lane widget, the clip view that follows the drag and, on the main
 * track, the views' side of a neighbour swap (the drag controller decides
 * it and the edit class makes it). The lane classes implement it.
 */
class QMTrackLane
{
public:
    virtual ~QMTrackLane() = default;
    virtual QWidget *laneWidget() = 0;
    /** @brief The lane's track code. */
    virtual quint64 laneTrackType() const = 0;
    /** @brief The clip view that follows a drag; null when none does. */
    virtual QMTrackClip *dragMoveView() = 0;
    /**
     * @brief Main track: the clip views at @p from and @p to (neighbours, lane
     * order) trade places, as the edit class's swap of their items did. The
     * drag goes on with them. Other lanes ignore it.
     */
    virtual void swapClipViews(qsizetype from, qsizetype to) { (void)from; (void)to; }
    /** @brief The lane shows its track again, keeping the views that still show their items. */
    virtual void followTrack() {}
    /** @brief The lane draws its track's clips (the consistency check compares them). */
    virtual bool showsClips() const { return false; }
    /** @brief The lane's clip views in lane order. */
    virtual QList<QMTrackClip *> laneClips() const { return {}; }
    /**
     * @brief After an edit that left the rows as they were: the lane follows
     * its track, redrawing the clips of @p changed (the items the edit names)
     * and those whose place no longer matches their item, and nothing else.
     */
    virtual void followItems(const QSet<const QMAVBaseItem *> &changed) { (void)changed; }
    /** @brief The timeline scrolled or resized: the lane shows the clips near what is visible. */
    virtual void followScroll() {}
};

/**
 * @brief What the timeline needs of a clip view while it drives a drag: the
 * frame in lane coordinates, the item, the live frame of a move and of each
 * trimmed edge (the view keeps a trim within what its source holds) and the
 * end of a trim, whose edit the drag controller makes from the frame the
 * view took. The clip view classes implement it.
 */
class QMTrackClip
{
public:
    virtual ~QMTrackClip() = default;
    virtual QWidget *clipWidget() = 0;
    /** @brief The clip's frame in lane coordinates, in points (double precision). */
    virtual QRectF clipFrame() const = 0;
    virtual QMAVBaseItemPtr clipItem() const = 0;
    /** @brief The clip is drawn as selected (the consistency check compares it with the commands' selection). */
    virtual bool clipShowsSelected() const { return false; }
    /** @brief Where on the screen the press that began the drag happened. */
    virtual QPointF dragStartScreenPoint() const = 0;
    virtual void setMovedLeftFrame(const QRectF &frame) = 0;
    virtual void setMovedFrame(const QRectF &frame) = 0;
    /** @brief A move off the main track: the clip stands at @p frame, its length unchanged. */
    virtual void slideTo(const QRectF &frame) = 0;
    /** @brief The trim of the @p leftEdge (else the right one) is over and its edit made or refused: the view shows its item anew. */
    virtual void trimEnded(bool leftEdge) { (void)leftEdge; }
};

