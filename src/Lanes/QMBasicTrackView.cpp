/*
 * Implements the clip view every lane uses: it keeps a double-precision lane frame and mirrors it
 * onto integer widget geometry, turns the grab area's mouse signals into selection, drag-start,
 * playhead-jump and edit requests, and manages the transition badge of main-track clips. Selection
 * and editing state are read from the track manager's commands on each query rather than stored.
 * buildInterface must run before awakeFromNib, because the latter connects to the grab area the
 * former creates. Views leaving the lane are hidden and deleted later, so handlers still on the
 * stack can finish.
 */
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMLaneScale.h"

#include "Engine/AVEditor/QMAVMainItem.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMLaneRules.h"
#include "Controls/QMDeleteFileWindow.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

QMBasicTrackView::QMBasicTrackView(QWidget *parent)
    : QWidget(parent)
{
}

QMBasicTrackView::~QMBasicTrackView()
{
    // Detaches the view from the notification center so that nothing is posted to a destroyed
    // object.
    removeNotification();
}

void QMBasicTrackView::buildInterface()
{
    QMNibView::buildInterface();
    // Made here so that awakeFromNib, which runs afterwards, finds the grab area to connect to;
    // resizeEvent keeps it covering the whole view.
    m_dragView = new QMDragView(this);
}

void QMBasicTrackView::awakeFromNib()
{
    QMNibView::awakeFromNib();
    connect(m_dragView, &QMDragView::dragView_mouseDown, this, &QMBasicTrackView::grabAreaPressed);
    connect(m_dragView, &QMDragView::dragView_mouseStartDrag, this, &QMBasicTrackView::grabAreaStartedDrag);
    connect(m_dragView, &QMDragView::dragView_mouseUp_drag, this, &QMBasicTrackView::grabAreaReleased);
    connect(m_dragView, &QMDragView::dragViewWithDoubleMouseDown, this, &QMBasicTrackView::grabAreaDoubleClicked);
    // The grab area calls this on every query, so its look follows the session instead of a cached
    // flag.
    m_dragView->setSelectedSource([this] { return checkView(); });
}

bool QMBasicTrackView::checkView() const
{
    return QMTrackManager::trackManager().commands().isSelected(m_trackItem);
}

bool QMBasicTrackView::isEditing() const
{
    return QMTrackManager::trackManager().commands().isEdited(m_trackItem);
}

void QMBasicTrackView::followSelection()
{
    const QMTimelineCommands &commands = QMTrackManager::trackManager().commands();
    if (m_dragView)
        m_dragView->selectionChanged();
    // A nonzero transition code keeps a badge: it is only created when the badge itself is
    // selected, otherwise an existing badge just updates its look.
    if (mainTransitionType() != 0) {
        const bool badge = commands.isBadgeSelected(m_trackItem);
        if (badge || m_transforView)
            transforView()->setCheckView(badge);
    } else if (m_transforView) {
        // The transition went (a delete of the badge): so does its badge.
        m_transforView->hide();
        m_transforView->deleteLater();
        m_transforView = nullptr;
    }
}

bool QMBasicTrackView::clipShowsSelected() const
{
    return m_dragView && m_dragView->checkView();
}

void QMBasicTrackView::removeNotification()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void QMBasicTrackView::setTrackItem(const QMAVBaseItemPtr &item)
{
    m_trackItem = item;
}

void QMBasicTrackView::setHiddenFrame(const QRectF &frame)
{
    if (!isHidden()) {
        setFrame(frame);
        return;
    }
    m_frame = frame;
    m_framePending = true;
}

void QMBasicTrackView::applyPendingFrame()
{
    if (m_framePending)
        setFrame(m_frame);
}

void QMBasicTrackView::setFrame(const QRectF &frame)
{
    m_framePending = false;
    m_frame = frame;
    // The widget covers the frame's points; the double frame stays the truth.
    const int left = int(std::floor(frame.x()));
    const int right = int(std::ceil(frame.x() + frame.width()));
    const int top = int(std::floor(frame.y()));
    const int bottom = int(std::ceil(frame.y() + frame.height()));
    setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

bool QMBasicTrackView::frameContains(const QPointF &p) const
{
    // Left and top are inclusive, right and bottom exclusive: for x 10 and width 20, x 10 is
    // inside and x 30 is not, so two adjacent clips never both claim a point.
    return p.x() >= m_frame.x() && p.x() < m_frame.x() + m_frame.width() && p.y() >= m_frame.y()
        && p.y() < m_frame.y() + m_frame.height();
}

void QMBasicTrackView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grab area always fills the view, so a press anywhere on the clip reaches it.
    if (m_dragView)
        m_dragView->setGeometry(rect());
}

bool QMBasicTrackView::mediaFileMissing() const
{
    return QMMissingMedia::fileMissing(m_trackItem);
}

// ---- Transition badge ------------------------------------------------------------------------

int QMBasicTrackView::mainTransitionType() const
{
    const auto main = std::dynamic_pointer_cast<QMAVMainItem>(m_trackItem);
    // Only main-track items carry a transition; every other item type answers 0.
    return main ? main->transitionType() : 0;
}

QMTransforTrackView *QMBasicTrackView::transforView()
{
    // Created lazily at the new-badge size for the current time scale, then raised above the
    // clip's other subviews.
    if (!m_transforView) {
        m_transforView = new QMTransforTrackView(this);
        m_transforView->setDelegate(this);
        m_transforView->setFrame(QMLaneRules::newBadgeFrame(m_frame.width(), m_frame.height(), QMLaneScale::timeScale()));
        m_transforView->show();
        m_transforView->raise();
    }
    return m_transforView;
}

void QMBasicTrackView::placeBadgeForWidth()
{
    if (mainTransitionType() == 0)
        return;
    QMTransforTrackView *badge = transforView();
    badge->setFrame(QMLaneRules::badgeFrameForWidth(badge->frame(), m_frame.width()));
    badge->setImage(transitionImageForType(mainTransitionType()));
    badge->raise();
}

void QMBasicTrackView::addTransforType(int transitionType)
{
    const auto main = std::dynamic_pointer_cast<QMAVMainItem>(m_trackItem);
    // The screen changes only when the commands accept the transition; a refusal or a non-main
    // item leaves the badge as it was.
    if (!main || !QMTrackManager::trackManager().commands().setTransition(main, transitionType))
        return;
    // Code 0 removes the transition, so the badge goes the same way as when the user deletes it.
    if (transitionType == 0) {
        if (m_transforView)
            transforTrackViewWithDeleteView(m_transforView);
        return;
    }
    QMTransforTrackView *badge = transforView();
    // Here the badge is sized from the clip's duration in seconds, whereas placeBadgeForWidth only
    // fits it to the width.
    badge->setFrame(QMLaneRules::badgeFrameForDuration(badge->frame(), m_frame.width(),
                                                       CMTimeGetSeconds(main->timeRange().duration)));
    badge->setImage(transitionImageForType(transitionType));
    badge->raise();
}

void QMBasicTrackView::transforTrackViewWithDeleteView(QMTransforTrackView *view)
{
    // The transition is cleared in the commands first; the pointer is reset even when view is
    // null.
    if (const auto main = std::dynamic_pointer_cast<QMAVMainItem>(m_trackItem))
        QMTrackManager::trackManager().commands().setTransition(main, 0);
    if (view) {
        view->hide();
        view->deleteLater();
    }
    m_transforView = nullptr;
}

void QMBasicTrackView::transforTrackViewPressed(QMTransforTrackView *)
{
    if (const QMAVBaseItemPtr held = m_trackItem)
        QMTrackManager::trackManager().commands().selectTransitionBadge(held);
}

// ---- Grab area ----------------------------------------------------------------------------------

void QMBasicTrackView::grabAreaPressed()
{
    // A clip whose file went away cannot play: the session does not select
    // it (the press clears the selection, announced as any press), and the
    // user is asked to find the file.
    const QString missing = mediaFileMissing() ? m_trackItem->assetPath() : QString();
    // The path is read before the press because selecting may change or remove the item. The
    // window is held by a QPointer, so the dialog opens only if the window still exists after the
    // announcement.
    const QPointer<QWidget> host(window());
    selectOwnItemOnPress();
    if (!missing.isEmpty() && host)
        QMDeleteFileWindow::showForPath(host, missing);
}

void QMBasicTrackView::grabAreaStartedDrag(QMDragView *view)
{
    // With an open panel the press has still selected the clip, but no drag start is reported.
    if (isEditing())
        return;
    const quint64 type = QMLaneRules::draggingTypeForArrowType(view ? view->arrowType() : 0);
    emit basicTrackViewasicDragimage_withDragingView(this, type);
}

void QMBasicTrackView::grabAreaReleased(QMDragView *view, const QPointF &point)
{
    // A release on an unselected clip leaves the playhead where it is.
    if (!view || !view->checkView())
        return;
    // The release point becomes a lane x, so the playhead jumps to the time shown under the
    // pointer.
    const double x = laneXOf(point);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationTimeShaftSkip, QVariant(),
                                                             {{NotificationKeys::SkipTrackTimePoint, x}});
}

void QMBasicTrackView::grabAreaDoubleClicked()
{
    // The session opens the clip's panel (and announces it).
    if (const QMAVBaseItemPtr held = m_trackItem)
        QMTrackManager::trackManager().commands().beginEdit(held);
}

void QMBasicTrackView::stackUnderGrabArea(std::initializer_list<QWidget *> subviews)
{
    // lower() sends a widget to the bottom, so lowering in reverse leaves the first subview lowest
    // and the others above it in list order, all under the grab area: for {a, b}, b is lowered,
    // then a goes under it.
    for (auto it = std::rbegin(subviews); it != std::rend(subviews); ++it)
        (*it)->lower();
}

void QMBasicTrackView::notifyLaneOfTrim()
{
    // The time argument is 0.0 here; the view pointer is what names the trimmed clip.
    emit basicTrackViewasicTrackView_mouseDragedWithTime(this, 0.0);
}

void QMBasicTrackView::removeFromSuperviewLater()
{
    // Notifications stop at once and the widget vanishes now, but deletion waits for the event
    // loop, so a handler still running on this view keeps a live object.
    removeNotification();
    hide();
    deleteLater();
}

bool QMBasicTrackView::notificationNamesNothing(const QVariant &object)
{
    // An empty variant, a null item pointer or a null QObject all name nothing; a payload of any
    // other type counts as naming something.
    if (!object.isValid())
        return true;
    if (object.metaType() == QMetaType::fromType<QMAVBaseItemPtr>())
        return !object.value<QMAVBaseItemPtr>();
    if (object.metaType() == QMetaType::fromType<QObject *>())
        return !object.value<QObject *>();
    return false;
}

QPointF QMBasicTrackView::dragStartScreenPoint() const
{
    if (!m_dragView || !window())
        return {};
    const QPointF inWindow = m_dragView->mouseDownPoint();
    // mapToGlobal works on whole pixels, so the rounding remainder is added back: (10.4, 5.6) maps
    // as (10, 6), then gains (0.4, -0.4).
    return QPointF(window()->mapToGlobal(inWindow.toPoint())) + (inWindow - inWindow.toPoint());
}

void QMBasicTrackView::selectOwnItemOnPress()
{
    // Held here: the announcement may take the item off its lane.
    const QMAVBaseItemPtr held = trackItem();
    if (!held)
        return;
    // The commands own the selection; this view follows it like every other.
    QMTrackManager::trackManager().commands().select(held);
    // Posted after select, so observers already find the new selection in the commands.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected,
                                                             QMAVBaseItem::toVariant(held));
}

