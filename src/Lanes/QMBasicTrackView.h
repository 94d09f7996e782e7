#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Widgets/QMNibView.h"
#include "Lanes/QMTransforTrackView.h"
#include "Timeline/QMTrackLane.h"
#include "Project/QMTrackModel.h"

#include <QPointer>
#include <utility>
#include <QRectF>
#include <QWidget>

class QMDragView;
struct Notification;

/**
 * @brief The base of every clip view on a lane: the engine item, the grab
 * area with its trim handles, and the transition badge of a main-track clip.
 *
 * The frame is kept in double precision in lane coordinates (`frame`); the
 * widget's integer geometry follows it. Whether the clip is selected
 * (`checkView`) and whether it is being edited are read from the edit
 * session (QMTimelineCommands), which alone holds them; the view keeps no
 * copy: the lane calls followSelection for the two clips a selection change
 * names, and the view redraws. No clip view changes the selection, the edit
 * or the timeline on a notification. What every clip does with its grab
 * area lives here (it hears the grab area's signals): a press selects the
 * clip (or, when the clip's media file is gone, opens the missing-file
 * dialog instead), a drag start is reported with its dragging type
 * (basicTrackViewasicDragimage_withDragingView, which the lane connects to
 * the timeline's drag controller) unless the clip's panel is open, a live
 * trim is reported (basicTrackViewasicTrackView_mouseDragedWithTime), a
 * release jumps the playhead ("NotificationTimeShaftSkip"), a double click
 * begins the clip's edit in its panel (announced with
 * "KNotificationEditFile"). A view asked to go away inside a handler is
 * hidden and deleted later. Made by a lane with loadForNib; main thread only.
 */
class QMBasicTrackView : public QWidget,
                         public QMNibView,
                         public QMTrackClip,
                         public QMTransforTrackViewDelegate
{
    Q_OBJECT
public:
    explicit QMBasicTrackView(QWidget *parent = nullptr);
    ~QMBasicTrackView() override;

    quint64 trackType() const { return m_trackType; }
    void setTrackType(quint64 trackType) { m_trackType = trackType; }
    QMAVBaseItemPtr trackItem() const { return m_trackItem; }
    /** @brief The view holds @p item (a look without copying the item's pointer). */
    bool isViewOf(const QMAVBaseItem *item) const { return m_trackItem.get() == item; }
    virtual void setTrackItem(const QMAVBaseItemPtr &item);
    QMTrackModelPtr trackModel() const { return m_trackModel; }
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double maxWidth) { m_maxWidth = maxWidth; }
    /** @brief The clip is the session's selection. */
    bool checkView() const;
    /** @brief The clip's panel is open (the session edits it): no drag starts on it. */
    bool isEditing() const;
    QMDragView *dragView() const { return m_dragView; }

    /** @brief The frame in lane coordinates. */
    QRectF frame() const { return m_frame; }
    /**
     * @brief A hidden view takes @p frame as its frame at once and as its
     * widget's geometry only when it is shown again (applyPendingFrame): a
     * hidden clip far from the view moves without any widget work.
     */
    void setHiddenFrame(const QRectF &frame);
    /** @brief The widget takes the frame a hidden view was given meanwhile. */
    void applyPendingFrame();
    /** @brief A hidden view's item changed: it is shown anew when it is shown again (takeStale). */
    void markStale() { m_stale = true; }
    /** @brief Holds @p item without showing it (a view made out of sight): it is shown when the view comes into sight. */
    void holdItem(const QMAVBaseItemPtr &item)
    {
        QMBasicTrackView::setTrackItem(item);
        markStale();
    }
    bool takeStale() { return std::exchange(m_stale, false); }
    virtual void setFrame(const QRectF &frame);
    double x() const { return m_frame.x(); }
    double frameWidth() const { return m_frame.width(); }
    /** @brief Half-open containment of a lane point, as the platform's rectangles. */
    bool frameContains(const QPointF &lanePoint) const;

    /** @brief The clip and its badge show whether the session's selection is theirs. */
    void followSelection();
    void removeNotification();

    /** @brief The clip's media file is gone (media items only; templates have no file). */
    bool mediaFileMissing() const;

    // ---- Transition badge (main-track clips) ------------------------------------------
    /** @brief A transition dropped on the clip: set through the edit class, the badge placed by the duration rule. */
    void addTransforType(int transitionType);
    /** @brief The badge, made when missing. */
    QMTransforTrackView *transforView();
    bool hasTransforView() const { return m_transforView != nullptr; }
    /** @brief The item's transition code; 0 for clips off the main track. */
    int mainTransitionType() const;
    void transforTrackViewWithDeleteView(QMTransforTrackView *view) override;
    void transforTrackViewPressed(QMTransforTrackView *view) override;

    /** @brief A press on the grab area (or a menu command on the clip): the clip's item is selected and the selection announced. */
    void selectOwnItemOnPress();

signals:
    /** @brief A trim changed the clip's frame (the main lane keeps the clips behind attached). */
    void basicTrackViewasicTrackView_mouseDragedWithTime(QMBasicTrackView *view, double time);
    /**
     * @brief A drag starts on the grab area of a clip that is not being edited:
     * @p draggingType 1 move, 2 left-edge trim, 3 right-edge trim (from the
     * grab zone, QMLaneRules::draggingTypeForArrowType).
     */
    void basicTrackViewasicDragimage_withDragingView(QMTrackClip *clip, quint64 draggingType);

protected:
    /** @brief After a frame change: the badge sits at the right end, or spans a clip narrower than it. */
    void placeBadgeForWidth();
    /** @brief Reports a live trim (basicTrackViewasicTrackView_mouseDragedWithTime). */
    void notifyLaneOfTrim();
    /**
     * @brief Puts @p subviews, in their order, under the grab area, which stays on top. The
     * others go down instead of the grab area going up: raising a widget walks every clip
     * view of the lane, which makes building thousands of them quadratic.
     */
    void stackUnderGrabArea(std::initializer_list<QWidget *> subviews);

public:

    /** @brief The notification names no object (which clears every selection). */
    static bool notificationNamesNothing(const QVariant &object);

    /** @brief Leaves the lane: hidden now, deleted once the event loop is back. */
    void removeFromSuperviewLater();

    // QMTrackClip
    QWidget *clipWidget() override { return this; }
    QRectF clipFrame() const override { return m_frame; }
    QMAVBaseItemPtr clipItem() const override { return m_trackItem; }
    bool clipShowsSelected() const override;
    QPointF dragStartScreenPoint() const override;
    void setMovedLeftFrame(const QRectF &frame) override { setFrame(frame); }
    void setMovedFrame(const QRectF &frame) override { setFrame(frame); }
    void slideTo(const QRectF &frame) override { setFrame(frame); }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;
    /** @brief The lane's x of a point of this view. */
    double laneXOf(const QPointF &point) const { return m_frame.x() + point.x(); }

    QMDragView *m_dragView = nullptr;
    QPointer<QMTransforTrackView> m_transforView;

private:
    // The grab area's reports.
    void grabAreaPressed();
    void grabAreaStartedDrag(QMDragView *view);
    void grabAreaReleased(QMDragView *view, const QPointF &point);
    void grabAreaDoubleClicked();

    QMTrackModelPtr m_trackModel;
    quint64 m_trackType = 0;
    QMAVBaseItemPtr m_trackItem;
    double m_maxWidth = 0.0;
    QRectF m_frame;
    bool m_framePending = false;
    bool m_stale = false;
};
