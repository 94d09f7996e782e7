#include "Lanes/QMBasicTrackView.h"

#include "Lanes/QMBasicTrackViewDelegate.h"
#include "Lanes/QMDragView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

QMBasicTrackView::QMBasicTrackView(QWidget *parent)
    : QWidget(parent)
{
}

QMBasicTrackView::~QMBasicTrackView()
{
    removeNotification();
}

void QMBasicTrackView::buildInterface()
{
    QMNibView::buildInterface();
    m_dragView = new QMDragView(this);
}

void QMBasicTrackView::awakeFromNib()
{
    QMNibView::awakeFromNib();
    removeNotification();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::NtificationCancelItemSelected,
                       [this](const Notification &n) { cancelCheck(n); });
    center.addObserver(this, NotificationNames::NtificationDeleteItemSelected,
                       [this](const Notification &) { deleteCheck(); });
}

void QMBasicTrackView::removeNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, NotificationNames::NtificationCancelItemSelected);
    center.removeObserver(this, NotificationNames::NtificationDeleteItemSelected);
}

void QMBasicTrackView::setTrackItem(const QMAVBaseItemPtr &item)
{
    m_trackItem = item;
}

void QMBasicTrackView::setCheckView(bool checkView)
{
    m_checkView = checkView;
}

void QMBasicTrackView::setFrame(const QRectF &frame)
{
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
    return p.x() >= m_frame.x() && p.x() < m_frame.x() + m_frame.width() && p.y() >= m_frame.y()
        && p.y() < m_frame.y() + m_frame.height();
}

void QMBasicTrackView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_dragView)
        m_dragView->setGeometry(rect());
}

void QMBasicTrackView::cancelCheck(const Notification &)
{
    setCheckView(false);
    if (m_trackItem)
        m_trackItem->setSelected(false);
}

void QMBasicTrackView::deleteCheck()
{
    if (!(m_checkView || (m_trackItem && m_trackItem->selected())))
        return;
    if (m_delegate && m_delegate->respondsToClipOperation(QMBasicTrackViewDelegate::Operation::Delete))
        m_delegate->basicTrackViewaDelete(this);
    else
        removeFromSuperviewLater();
}

void QMBasicTrackView::removeFromSuperviewLater()
{
    removeNotification();
    hide();
    deleteLater();
}

bool QMBasicTrackView::notificationNamesNothing(const QVariant &object)
{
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
    return QPointF(window()->mapToGlobal(inWindow.toPoint())) + (inWindow - inWindow.toPoint());
}

void QMBasicTrackView::selectOwnItemOnPress()
{
    // Held here: the announcement may take the item off its lane.
    const QMAVBaseItemPtr held = trackItem();
    if (!held)
        return;
    held->setSelected(true);
    setCheckView(true);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected,
                                                             QMAVBaseItem::toVariant(held));
}

void QMBasicTrackView::offerDragStart(QMDragView *view)
{
    if (isEditing())
        return;
    if (m_delegate && m_delegate->respondsToClipOperation(QMBasicTrackViewDelegate::Operation::DragStart))
        m_delegate->basicTrackViewasicDragimage_withDragingView(this, view);
}

bool QMBasicTrackView::commitTrim(bool leftEdge)
{
    const QMAVBaseItemPtr item = trackItem();
    const double scale = QMTrackManager::trackManager().timeScale();
    if (!item || !(scale > 0.0))
        return false;
    const auto at600 = [scale](double points) { return int64_t(scale * points / 12.0 * 600.0); };
    QMTimelineEdits &edits = QMTrackManager::trackManager().edits();
    const int64_t start = item->startTime().value;
    const int64_t length = item->timeRange().duration.value;
    int64_t newLength = std::max<int64_t>(QMTimelineEdits::kShortestClipAt600, at600(frame().width()));
    if (!leftEdge) {
        // Never past the source's end: the longest the clip can get from its in-point.
        if (item->hasTimedSource() && item->duration().value > 0)
            newLength = std::min(newLength, item->duration().value - item->timeRange().start.value);
        return edits.trimEnd(item, CMTimeMake(start + newLength, 600)).isDone();
    }
    int64_t newStart = item->trackCode() == QMAVTrackCode::MainVideo ? start + length - newLength : at600(frame().x());
    // Never before the source's start.
    if (item->hasTimedSource())
        newStart = std::max(newStart, start - item->timeRange().start.value);
    newStart = std::clamp<int64_t>(newStart, 0, start + length - QMTimelineEdits::kShortestClipAt600);
    return edits.trimStart(item, CMTimeMake(newStart, 600)).isDone();
}
