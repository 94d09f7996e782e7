/*
 * Turns the pointer positions that the move surface reports into a live drag of one clip view and,
 * at the release, into at most one edit through the clip-drag edit class. start() finds the
 * pressed clip's lane and calls begin(), which keeps main-video lanes on the swap-and-trim path
 * and sends every other lane to startFree(). Both paths fill the same fields (lane, clip view,
 * item, start point, start frame) and set m_state, and drag(), release() and finish() choose their
 * path from that state. The surface's signals arrive as pointer moves, then a release, then the
 * end of tracking. finish() and reset() return the controller to Idle and rebuild the rows once if
 * an edit or deferReload() asked for it.
 */
#include "Timeline/QMClipDragController.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Timeline/QMTimeShaftView.h"
#include "Timeline/QMTrackMoveView.h"
#include "Timeline/QMTrackLane.h"
#include "Timeline/QMTrackView.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"

#include <cmath>

namespace {

// Both helpers reach the track manager's edit objects, and every model change a drag makes goes
// through one of them.
QMTimelineEdits &edits()
{
    return QMTrackManager::trackManager().edits();
}

QMClipDragEdit &clipDrag()
{
    return QMTrackManager::trackManager().clipDrag();
}


} // namespace

QMClipDragController::QMClipDragController(QMTrackView &timeline)
    : m_timeline(timeline)
{
}

bool QMClipDragController::isFree() const
{
    // Only startFree() sets these states, for lanes other than the main video track; Idle counts
    // as not free.
    return m_state == State::FreeMove || m_state == State::FreeTrimLeft || m_state == State::FreeTrimRight;
}

QMSnapRules::DragKind QMClipDragController::kind() const
{
    // Idle and both move states fall through to Move, so kind() is only meaningful while a drag
    // runs.
    switch (m_state) {
    case State::MainTrimLeft:
    case State::FreeTrimLeft:
        return QMSnapRules::DragKind::LeftTrim;
    case State::MainTrimRight:
    case State::FreeTrimRight:
        return QMSnapRules::DragKind::RightTrim;
    default:
        return QMSnapRules::DragKind::Move;
    }
}

void QMClipDragController::listenTo(QMTrackMoveView *surface)
{
    // release() already ends the drag through finish(), so the finish() that the end of tracking
    // triggers afterwards finds the state Idle and returns at once.
    connect(surface, &QMTrackMoveView::trackMovedViewDrag_WithDragPoint, this, &QMClipDragController::drag);
    connect(surface, &QMTrackMoveView::trackMovedViewDragEnd_WithDragPoint, this, &QMClipDragController::release);
    connect(surface, &QMTrackMoveView::trackMovedViewTrackingEnded, this, &QMClipDragController::finish);
}

bool QMClipDragController::start(QMTrackClip *clip, quint64 type)
{
    // The lane is the clip widget's parent. A null clip, a clip without a widget, or a parent that
    // is not a QMTrackLane gives begin() a null lane, and the start is refused.
    QWidget *widget = clip ? clip->clipWidget() : nullptr;
    if (!begin(widget ? dynamic_cast<QMTrackLane *>(widget->parentWidget()) : nullptr, clip, type))
        return false;
    // The move surface comes to the front and follows the pointer until the release.
    QMTrackMoveView *surface = m_timeline.trackMovedView();
    // The surface covers the whole timeline so it keeps receiving the pointer wherever it goes. It
    // tracks m_clipWidget, which begin() chose and which on the free path is the row's view rather
    // than the pressed one.
    surface->setGeometry(m_timeline.rect());
    surface->track(m_clipWidget);
    return true;
}

bool QMClipDragController::begin(QMTrackLane *lane, QMTrackClip *clip, quint64 type)
{
    // A second start while a drag runs is refused, as is a clip that has no lane.
    if (isDragging() || !lane)
        return false;
    // Off the main track the pressed clip itself is passed on; the main path instead drags
    // whatever view the lane reports as its drag view.
    if (trackCodeFromValue(lane->laneTrackType()) != QMAVTrackCode::MainVideo)
        return startFree(clip, type);
    QMTrackClip *dragged = lane->dragMoveView();
    // Refused before any field is set, so nothing needs resetting here.
    if (!dragged || !dragged->clipItem())
        return false;
    m_lane = lane;
    m_laneWidget = lane->laneWidget();
    m_clip = dragged;
    m_clipWidget = dragged->clipWidget();
    m_item = dragged->clipItem();
    // All later offsets are measured from this point and frame.
    m_startPoint = dragged->dragStartScreenPoint();
    m_startFrame = dragged->clipFrame();
    // The swaps until the release, or the trim at the release, are the drag's one edit.
    if (!clipDrag().beginDrag(m_item)) {
        reset();
        return false;
    }
    // Type 3 is a right trim, 2 a left trim, and any other value, 1 included, a move.
    m_state = type == 3 ? State::MainTrimRight : type == 2 ? State::MainTrimLeft : State::MainMove;
    return true;
}

bool QMClipDragController::startFree(QMTrackClip *clip, quint64 type)
{
    // A null clip gives a null item, and an item with no track is refused below.
    const QMAVBaseItemPtr item = clip ? clip->clipItem() : nullptr;
    const QMTrackModelPtr track = edits().trackOf(item);
    if (!item || !track)
        return false;
    const double scale = m_timeline.timeScale();
    // The snap lines are computed once per drag, from every track list at the current scale, and
    // stay until the next free drag starts.
    m_timeLines = QMSnapRules::lines(QMTrackManager::trackManager().tracklists(), item.get(), scale);
    // Point, frame and row are read from the pressed view before beginDrag, because the rows
    // follow the edit at once and the drag then goes on in the view at that row.
    const QPointF screenPoint = clip->dragStartScreenPoint();
    const QRectF startFrame = clip->clipFrame();
    const int row = int(edits().rowOf(track));
    // A clip that shares its track is dragged in a track of its own, at the
    // old track's row; the release packs the code again. The rows follow at once.
    if (!clipDrag().beginDrag(item))
        return false;
    // After the lift, the view at the old row must show the same item; otherwise the lift is
    // undone and the start is refused.
    auto *rowLane = dynamic_cast<QMTrackLane *>(m_timeline.laneViewAtRow(row));
    QMTrackClip *follower = rowLane ? rowLane->dragMoveView() : nullptr;
    if (!follower || follower->clipItem() != item) {
        clipDrag().cancelDrag();
        return false;
    }
    m_item = item;
    m_lane = rowLane;
    m_laneWidget = rowLane->laneWidget();
    m_clip = follower;
    m_clipWidget = follower->clipWidget();
    // Offsets are still measured from the pressed view's point and frame, not from those of the
    // follower.
    m_startPoint = screenPoint;
    m_startFrame = startFrame;
    m_state = type == 3 ? State::FreeTrimRight : type == 2 ? State::FreeTrimLeft : State::FreeMove;
    return true;
}

bool QMClipDragController::stillThere() const
{
    // The widget fields are QPointers, so a lane or clip view destroyed during the drag reads as
    // null here and ends the drag.
    return m_clip && m_clipWidget && m_laneWidget;
}

double QMClipDragController::checkTimeLine(QMTrackClip *clip)
{
    // Without a snap-line view nothing snaps; a null clip only hides the line.
    QMTimeShaftView *line = m_timeline.adsorbTimeLineView();
    if (!line)
        return 0.0;
    if (!clip) {
        line->hide();
        return 0.0;
    }
    const QRectF f = clip->clipFrame();
    // The nearest line is looked up for both of the frame's edges, and showsLine() decides from
    // the drag kind whether the edge being moved is close enough to it.
    const QMSnapRules::Nearest nearest = QMSnapRules::nearest(m_timeLines, f.x(), f.x() + f.width(), kind());
    if (!QMSnapRules::showsLine(nearest, kind())) {
        line->hide();
        return 0.0;
    }
    // The line view lies in timeline coordinates, so the header width is added to the lane x; the
    // value returned stays in lane x.
    line->setOriginX(double(float(nearest.line.x + QMTimelineGeometry::kHeaderWidth)));
    line->show();
    line->raise();
    return nearest.line.x;
}

void QMClipDragController::drag(const QPointF &screenPoint)
{
    if (!isDragging())
        return;
    if (!stillThere()) {
        finish();
        return;
    }
    // Only the horizontal offset from the start point counts.
    const double d = screenPoint.x() - m_startPoint.x();
    if (isFree())
        dragFree(d);
    else
        dragMain(d);
}

void QMClipDragController::dragMain(double d)
{
    // swapMain() returns how far the origin moves after a swap. Adding it means later offsets are
    // measured from the clip's new slot: a swap of distance 80 at an offset of 90 leaves an offset
    // of 10 at the same pointer position, so one pass makes one swap.
    if (m_state == State::MainMove) {
        m_startPoint.setX(m_startPoint.x() + swapMain(float(d)));
        return;
    }
    // Trims are computed from the start frame each time, not from the last frame, with a minimum
    // width at the current scale.
    const QRectF frame = QMSnapRules::mainTrimFrame(m_startFrame, d, kind(),
                                                    QMSnapRules::minimumWidth(m_timeline.timeScale()));
    if (m_state == State::MainTrimLeft)
        m_clip->setMovedLeftFrame(frame);
    else
        m_clip->setMovedFrame(frame);
}

double QMClipDragController::swapMain(float offset)
{
    // The clip's index among the lane's views; a view no longer in the lane makes no swap.
    const QList<QMTrackClip *> clips = m_lane->laneClips();
    const qsizetype i = clips.indexOf(m_clip);
    if (i < 0)
        return 0.0;
    // The neighbour in the pointer's direction; an offset of 0 looks left.
    const qsizetype j = offset > 0.0f ? i + 1 : i - 1;
    const bool hasNeighbour = j >= 0 && j < clips.size();
    // Without a neighbour a width of 0 is passed, and swapDistance() decides whether any swap
    // happens.
    const double distance = QMSnapRules::swapDistance(offset, m_clip->clipFrame().width(),
                                                      hasNeighbour ? clips.at(j)->clipFrame().width() : 0.0,
                                                      hasNeighbour);
    const QMTrackModelPtr track = edits().trackOf(m_item);
    // No swap when the distance is 0, the item has no track, or the model's index of the item
    // differs from the view's, i.e. the views and the model are out of step.
    if (distance == 0.0 || !track || track->trackItems().indexOf(m_item) != i)
        return 0.0;
    // The edit swaps model and builder; the views follow at once and the drag goes on with them.
    if (!edits().moveMain(m_item, j)) {
        // A refused move re-aligns the lane's views with the track.
        m_lane->followTrack();
        return 0.0;
    }
    // The views are swapped only after the model's swap succeeded, keeping the indexes compared
    // above in step.
    m_lane->swapClipViews(i, j);
    return distance;
}

void QMClipDragController::dragFree(double d)
{
    const double minimum = QMSnapRules::minimumWidth(m_timeline.timeScale());
    switch (kind()) {
    case QMSnapRules::DragKind::Move:
        // A move slides the frame and each trim resizes it with a minimum width; after every
        // pointer move the snap line is updated, and its returned x is not used here.
        m_clip->slideTo(QMSnapRules::movedFrame(m_startFrame, d));
        break;
    case QMSnapRules::DragKind::LeftTrim:
        m_clip->setMovedLeftFrame(QMSnapRules::leftTrimFrame(m_startFrame, d, minimum));
        break;
    case QMSnapRules::DragKind::RightTrim:
        m_clip->setMovedFrame(QMSnapRules::rightTrimFrame(m_startFrame, d, minimum));
        break;
    }
    checkTimeLine(m_clip);
}

void QMClipDragController::release(const QPointF &screenPoint)
{
    if (!isDragging())
        return;
    // With its views gone, no edit is computed, and finish() settles the drag in the edit class.
    if (stillThere()) {
        const double d = screenPoint.x() - m_startPoint.x();
        if (isFree())
            releaseFree(d);
        else
            releaseMain(d);
    }
    finish();
}

void QMClipDragController::releaseMain(double d)
{
    // The swaps made during the drag are committed as one edit here.
    if (m_state == State::MainMove) {
        // The swaps during the drag were the edit; it counts once, and not at
        // all when the order is back where it began.
        clipDrag().endDrag();
        return;
    }
    // A click on an edge, or a release back where the press was: no trim.
    if (std::abs(d) < QMTimelineGeometry::kClickTolerance) {
        // The reload shows the model again after the cancelled drag.
        clipDrag().cancelDrag();
        m_reloadAfter = true;
        return;
    }
    // The frame the view took (within what its source holds) gives the edge's time.
    dragMain(d);
    const QMSnapRules::DragKind edge = kind();
    const int64_t at = QMSnapRules::releasedMainTrim(m_clip->clipFrame(), QMSnapRules::at600Of(m_item->startTime()),
                                                     QMSnapRules::at600Of(m_item->timeRange().duration), edge, m_timeline.timeScale());
    // The time is clamped to the item's limits and made at timescale 600, e.g. a value of 1200 is
    // 2 seconds.
    if (edge == QMSnapRules::DragKind::LeftTrim)
        clipDrag().finishDrag(QMClipDragEdit::Release::TrimStart,
                           CMTimeMake(QMTimelineEdits::trimStartWithinLimits(m_item, at), 600));
    else
        clipDrag().finishDrag(QMClipDragEdit::Release::TrimEnd,
                           CMTimeMake(QMTimelineEdits::trimEndWithinLimits(m_item, at), 600));
    m_clip->trimEnded(edge == QMSnapRules::DragKind::LeftTrim);
    // The trimmed frame is finalised on the view and the builder refreshes, then the rows are
    // rebuilt after reset().
    QMAVBuilder::sharedInstance().refreshUI();
    m_reloadAfter = true;
}

void QMClipDragController::releaseFree(double d)
{
    // The line is hidden first and again after dragFree(), because dragFree() ends by calling
    // checkTimeLine(), which may show it.
    if (QMTimeShaftView *line = m_timeline.adsorbTimeLineView())
        line->hide();
    // A click, or a release back where the press was: no edit.
    if (std::abs(d) < QMTimelineGeometry::kClickTolerance) {
        clipDrag().cancelDrag();
        m_reloadAfter = true;
        return;
    }
    dragFree(d);
    if (QMTimeShaftView *line = m_timeline.adsorbTimeLineView())
        line->hide();
    const double scale = m_timeline.timeScale();
    const QRectF f = m_clip->clipFrame();
    // Both are in 1/600 s units, as the released times are.
    const int64_t start = QMSnapRules::at600Of(m_item->startTime());
    const int64_t length = QMSnapRules::at600Of(m_item->timeRange().duration);
    switch (kind()) {
    case QMSnapRules::DragKind::Move:
        // The moved start comes from the final frame, length and snap lines; a right trim also
        // needs the item's start to turn the frame into an end time.
        clipDrag().finishDrag(QMClipDragEdit::Release::Move,
                           CMTimeMake(QMSnapRules::releasedMoveStart(m_timeLines, f, length, scale), 600));
        break;
    case QMSnapRules::DragKind::LeftTrim:
        clipDrag().finishDrag(QMClipDragEdit::Release::TrimStart,
                           CMTimeMake(QMTimelineEdits::trimStartWithinLimits(
                                          m_item, QMSnapRules::releasedLeftTrimStart(m_timeLines, f, scale)),
                                      600));
        break;
    case QMSnapRules::DragKind::RightTrim:
        clipDrag().finishDrag(QMClipDragEdit::Release::TrimEnd,
                           CMTimeMake(QMTimelineEdits::trimEndWithinLimits(
                                          m_item, QMSnapRules::releasedRightTrimEnd(m_timeLines, f, start, scale)),
                                      600));
        break;
    }
    // A refused release puts the tracks back as they were; the rows show the model again.
    m_reloadAfter = true;
}

void QMClipDragController::finish()
{
    // A drag already ended by release() is Idle here, so this returns early.
    if (!isDragging())
        return;
    // A drag that made no edit (a press without a move, its clip went away)
    // leaves the tracks as they were.
    if (clipDrag().draggedItem()) {
        if (m_state == State::MainMove)
            clipDrag().endDrag();
        else
            clipDrag().cancelDrag();
        // A main-track trim changed no track: its rows stay as they are.
        if (m_state != State::MainTrimLeft && m_state != State::MainTrimRight)
            m_reloadAfter = true;
    }
    // reset() also performs any rebuild requested above.
    reset();
}

void QMClipDragController::reset()
{
    // The snap lines are kept, so timeLines() still answers for the last free drag.
    m_state = State::Idle;
    m_lane = nullptr;
    m_laneWidget = nullptr;
    m_clip = nullptr;
    m_clipWidget = nullptr;
    m_item = nullptr;
    if (QMTimeShaftView *line = m_timeline.adsorbTimeLineView())
        line->hide();
    // The flag is cleared before reloadData(), so a reload runs once per request.
    if (std::exchange(m_reloadAfter, false))
        m_timeline.reloadData();
}
