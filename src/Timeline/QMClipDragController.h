#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Project/QMSnapRules.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>

class QMTrackClip;
class QMTrackLane;
class QMTrackMoveView;
class QMTrackView;
class QWidget;

/**
 * @brief Runs every drag of a clip on the timeline, main track or not, from
 * the lane's report of its start to the release.
 *
 * On the main track a move swaps the clip with its neighbours as the
 * pointer passes them and a trim resizes the clip live; off it the edit
 * class lifts a clip that shares its track into one of its own
 * (QMClipDragEdit::beginDrag), a move slides the clip and a trim resizes
 * it, and an edge within 10 points of another clip's edge shows the snap
 * line and lands on it. The release makes the drag's one edit, or none: a
 * release within the click tolerance of the press, one that leaves the clip
 * where it was, or a refused edit leaves the project as it was before the
 * press, changed flag included.
 *
 * A clip view's report of a drag's start starts it (each lane connects
 * the views it holds); from then on the move surface (QMTrackMoveView)
 * signals the pointer to it. It moves the clip view itself (QMTrackClip).
 * The pixels become times here and the times go to the edit class. Main
 * thread only.
 */
class QMClipDragController : public QObject
{
    Q_OBJECT
public:
    /** @brief What the running drag does; Idle between drags. */
    enum class State { Idle, MainMove, MainTrimLeft, MainTrimRight, FreeMove, FreeTrimLeft, FreeTrimRight };

    explicit QMClipDragController(QMTrackView &timeline);

    State state() const { return m_state; }
    bool isDragging() const { return m_state != State::Idle; }
    /** @brief The widget of the clip view that follows the pointer; null between drags. */
    QWidget *clipWidget() const { return m_clipWidget; }

    /**
     * @brief A drag of @p clip starts on its lane (the clip widget's parent):
     * @p type 1 move, 2 left-edge trim, 3 right-edge trim; the timeline's move
     * surface then follows the pointer and reports to it. Ignored while a
     * drag runs.
     */
    bool start(QMTrackClip *clip, quint64 type);
    /** @brief A pointer move of the drag (screen position; only x counts). */
    void drag(const QPointF &screenPoint);
    /** @brief The release after a move: the drag's one edit, or none. */
    void release(const QPointF &screenPoint);
    /** @brief The press is over: a drag still running (a press without a move) ends with no edit. */
    void finish();
    /** @brief Listens to @p surface: its drag, release and end of tracking. */
    void listenTo(QMTrackMoveView *surface);

    /** @brief The snap lines of the last drag off the main track: every other clip's start and end. */
    const QList<QMSnapRules::Line> &timeLines() const { return m_timeLines; }
    /**
     * @brief The snap line follows @p clip's edges: shown at the nearest line
     * when the edge the drag moves is within 10 points of it. Answers the
     * line's lane x, or 0 when none is near.
     */
    double checkTimeLine(QMTrackClip *clip);

    /** @brief An edit arrived while the drag runs: the rows are rebuilt after the release. */
    void deferReload() { m_reloadAfter = true; }

private:
    bool begin(QMTrackLane *lane, QMTrackClip *clip, quint64 type);
    bool startFree(QMTrackClip *clip, quint64 type);
    bool isFree() const;
    QMSnapRules::DragKind kind() const;
    void dragMain(double offset);
    /** @brief The main-track swap rule for the pointer @p offset: the swap's edit, the views' swap, and the distance the drag origin moves (0: none). */
    double swapMain(float offset);
    void dragFree(double offset);
    void releaseMain(double offset);
    void releaseFree(double offset);
    bool stillThere() const;
    void reset();

    QMTrackView &m_timeline;
    State m_state = State::Idle;
    QMTrackLane *m_lane = nullptr;
    QPointer<QWidget> m_laneWidget;
    QMTrackClip *m_clip = nullptr;
    QPointer<QWidget> m_clipWidget;
    QMAVBaseItemPtr m_item;
    QPointF m_startPoint;
    QRectF m_startFrame;
    QList<QMSnapRules::Line> m_timeLines;
    bool m_reloadAfter = false;
};
