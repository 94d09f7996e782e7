#include "Lanes/QMFreeTrackTableCellView.h"
#include "Lanes/QMLaneScale.h"

#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Widgets/QMMenu.h"
#include "Lanes/QMLaneMenus.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMSnapRules.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMLaneRefusal.h"
#include "Controls/QMDeleteFileWindow.h"
#include "Utils/ToolLog.h"

#include <QCursor>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTemplateSeconds = 4.0;

double lengthPoints(const QMAVBaseItemPtr &item)
{
    return QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration));
}

} // namespace

QMFreeTrackTableCellView::QMFreeTrackTableCellView(QWidget *parent)
    : QMClipLaneView(parent)
{
}

QMFreeTrackTableCellView::~QMFreeTrackTableCellView() = default;

// ---- Clip views ------------------------------------------------------------------------------

QMBasicTrackView *QMFreeTrackTableCellView::findClipViewInTimeline(const QMAVBaseItemPtr &item) const
{
    if (QMBasicTrackView *here = viewOfItem(item))
        return here;
    // The re-packing may have put the item into another row.
    QWidget *table = parentWidget();
    if (!table)
        return nullptr;
    for (QMFreeTrackTableCellView *lane : table->findChildren<QMFreeTrackTableCellView *>(Qt::FindDirectChildrenOnly)) {
        if (QMBasicTrackView *view = lane->viewOfItem(item))
            return view;
    }
    return nullptr;
}

// ---- Drag ------------------------------------------------------------------------------------------

QMTrackClip *QMFreeTrackTableCellView::dragMoveView()
{
    return trackItems().isEmpty() ? nullptr : trackItems().first();
}

// ---- Drag over the lane and drop -------------------------------------------------------------------

double QMFreeTrackTableCellView::hoverSeconds(const QString &, const QMAVBaseItemPtr &) const
{
    return kTemplateSeconds;
}

void QMFreeTrackTableCellView::dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint)
{
    if (paths.isEmpty())
        return;
    const QString first = paths.first();
    if (first != m_previewPath) {
        dropPreview();
        m_previewPath = first;
        m_previewItem = makeDroppedItem(first);
    }
    double x = lanePoint.x();
    // Steered clear of the lane's clips (the dragged length decides), and the drop lands where it shows.
    if (!trackItems().isEmpty()) {
        QList<QRectF> frames;
        for (QMBasicTrackView *view : std::as_const(trackItems()))
            frames.append(view->frame());
        const QMLaneRules::InsertionPlace place = QMLaneRules::insertionPlace(
            frames, lanePoint, QMLaneScale::secondsToPoints(hoverSeconds(first, m_previewItem)));
        x = place.x;
        setDragIndex(place.index);
    }
    // A clip never starts before time zero.
    x = std::max(0.0, x);
    if (dragView()) {
        QRectF f = dragView()->frame();
        f.moveLeft(x);
        dragView()->setFrame(f);
        dragView()->show();
        return;
    }
    if (!m_previewItem)
        return;
    // The preview stands where its frame puts it; its item keeps the factory's timing.
    QMBasicTrackView *preview = makeClipView(m_previewItem);
    // A preview answers no notification: it is no clip of the project.
    preview->removeNotification();
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->setFrame(QRectF(x, 0, lengthPoints(m_previewItem), height()));
    preview->show();
    preview->raise();
    setDragView(preview);
}

void QMFreeTrackTableCellView::dropPreview()
{
    if (dragView())
        dragView()->removeFromSuperviewLater();
    setDragView(nullptr);
    m_previewItem = nullptr;
    m_previewPath.clear();
}

void QMFreeTrackTableCellView::draggingFileExited()
{
    dropPreview();
}

void QMFreeTrackTableCellView::addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint)
{
    // The project changes only when the place below is done; the edit marks it.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The preview's own frame (in points, a double) is where the clip lands.
    double x = lanePoint.x();
    if (dragView())
        x = dragView()->frame().x();
    dropPreview();
    if (paths.isEmpty())
        return;
    const QString first = paths.first();
    if (dropsMediaFiles() && QMMissingMedia::fileGone(first)) {
        QMDeleteFileWindow::showForPath(this, first);
        return;
    }
    const QMAVBaseItemPtr item = makeDroppedItem(first);
    if (!item) {
        ToolLog(QStringLiteral("dropped file not added: %1").arg(first));
        if (dropsMediaFiles())
            noticeRefusedDrop(QMLaneRefusal::notAddedText(first, trackCodeFromValue(trackType())));
        return;
    }
    // The commands place the clip and select it, once; a refused drop leaves the selection.
    // Shown touching a clip's end, it starts there, not a unit inside it.
    QList<int64_t> ends;
    if (trackItem()) {
        for (const QMAVBaseItemPtr &other : trackItem()->trackItems()) {
            if (!other)
                continue;
            // An end between two units counts as the later one: a clip started there does not overlap.
            int64_t end = QMSnapRules::at600Of(other->endTime());
            if (end >= 0 && CMTimeMake(end, 600) < other->endTime())
                ++end;
            ends.append(end);
        }
    }
    const QMEditResult placed = QMLaneScale::commands().dropInTrack(
        item, trackItem(), CMTimeMake(QMSnapRules::droppedStart(x, QMLaneScale::timeScale(), ends), 600));
    if (!placed) {
        ToolLog(QStringLiteral("dropped file not added: %1").arg(placed.reason()));
        return;
    }
    center.postNotificationName(NotificationNames::NtificationSureExport);
    followTrack();
    QMBasicTrackView *view = findClipViewInTimeline(item);
    didDrop(item, first);
    if (view && delegate())
        delegate()->trackTableCellVie_checkView(this, view);
}

void QMFreeTrackTableCellView::didDrop(const QMAVBaseItemPtr &, const QString &) {}

// ---- Lane menu -----------------------------------------------------------------------------------------

