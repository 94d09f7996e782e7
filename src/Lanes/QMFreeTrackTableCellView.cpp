#include "Lanes/QMFreeTrackTableCellView.h"
#include "Lanes/QMLaneScale.h"

#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Engine/Widgets/QMMenu.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMLaneMenus.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/Project/QMSnapRules.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Utils/Controls/QMDeleteFileWindow.h"
#include "Utils/ToolFile.h"
#include "Utils/ToolLog.h"

#include <QCursor>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTemplateSeconds = 4.0;

double startPoints(const QMAVBaseItemPtr &item)
{
    return QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->startTime()));
}

double lengthPoints(const QMAVBaseItemPtr &item)
{
    return QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration));
}

} // namespace

QMFreeTrackTableCellView::QMFreeTrackTableCellView(QWidget *parent)
    : QMBasicTrackTableCellView(parent)
{
}

QMFreeTrackTableCellView::~QMFreeTrackTableCellView() = default;

void QMFreeTrackTableCellView::mouseMoveEvent(QMouseEvent *)
{
    // Drags on empty lane space have no effect.
}

// ---- Clip views ------------------------------------------------------------------------------

void QMFreeTrackTableCellView::placeClipView(QMBasicTrackView *view, const QMAVBaseItemPtr &item)
{
    view->setFrame(QRectF(startPoints(item), 0, lengthPoints(item), height()));
}

void QMFreeTrackTableCellView::clearClipViews()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems))
        view->removeFromSuperviewLater();
    m_trackItems.clear();
}

void QMFreeTrackTableCellView::reloadSacle()
{
    QMutexLocker locker(&m_rebuildLock);
    const QMTrackModelPtr track = trackItem();
    const QList<QMAVBaseItemPtr> items = track ? track->trackItems() : QList<QMAVBaseItemPtr>();
    QList<QMBasicTrackView *> kept;
    QList<QMBasicTrackView *> old = m_trackItems;
    for (const QMAVBaseItemPtr &item : items) {
        if (!item)
            continue;
        // A view that still shows its item stays: it may be the one under the pointer.
        QMBasicTrackView *view = nullptr;
        for (QMBasicTrackView *candidate : std::as_const(old)) {
            if (candidate->trackItem() == item) {
                view = candidate;
                old.removeOne(candidate);
                break;
            }
        }
        if (view) {
            view->setTrackType(trackType());
            view->setTrackItem(item);
        } else {
            view = makeClipView(item);
        }
        placeClipView(view, item);
        view->show();
        kept.append(view);
    }
    for (QMBasicTrackView *gone : std::as_const(old))
        gone->removeFromSuperviewLater();
    m_trackItems = kept;
    if (m_dragView)
        m_dragView->raise();
}

void QMFreeTrackTableCellView::reloadFrame()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems)) {
        if (view->parentWidget() == this)
            view->setFrame(QRectF(view->x(), 0, view->frameWidth(), height()));
    }
    if (m_dragView)
        m_dragView->setFrame(QRectF(m_dragView->x(), 0, m_dragView->frameWidth(), height()));
}

void QMFreeTrackTableCellView::followTrack()
{
    const QMTrackModelPtr track = trackItem();
    const QList<QMAVBaseItemPtr> items = track ? track->trackItems() : QList<QMAVBaseItemPtr>();
    bool same = items.size() == m_trackItems.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = m_trackItems.at(i)->trackItem() == items.at(i)
            && std::abs(m_trackItems.at(i)->x() - startPoints(items.at(i))) <= 0.5
            && std::abs(m_trackItems.at(i)->frameWidth() - lengthPoints(items.at(i))) <= 0.5;
    if (!same)
        reloadSacle();
}

QList<QMTrackClip *> QMFreeTrackTableCellView::laneClips() const
{
    QList<QMTrackClip *> clips;
    for (QMBasicTrackView *view : m_trackItems)
        clips.append(view);
    return clips;
}

QMBasicTrackView *QMFreeTrackTableCellView::clipViewAt(const QPointF &lanePoint) const
{
    for (QMBasicTrackView *view : m_trackItems) {
        if (view->frameContains(lanePoint))
            return view;
    }
    return nullptr;
}

QMBasicTrackView *QMFreeTrackTableCellView::viewOfItem(const QMAVBaseItemPtr &item) const
{
    for (QMBasicTrackView *view : m_trackItems) {
        if (view->trackItem() == item)
            return view;
    }
    return nullptr;
}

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

// ---- Move following ------------------------------------------------------------------------------

QMTrackClip *QMFreeTrackTableCellView::dragMoveView()
{
    return m_trackItems.isEmpty() ? nullptr : m_trackItems.first();
}

void QMFreeTrackTableCellView::setDragedX(float offset)
{
    QMBasicTrackTableCellView::setDragedX(offset);
    if (m_trackItems.isEmpty() || !m_trackItems.first()->trackItem() || m_trackItems.first()->frameWidth() == 0.0)
        return;
    QMBasicTrackView *view = m_trackItems.first();
    QRectF f = view->frame();
    f.moveLeft(std::max(0.0f, offset + float(startPoints(view->trackItem()))));
    view->setFrame(f);
}

void QMFreeTrackTableCellView::setDragedEnd(float offset)
{
    // The timeline writes the new start through the edit class at the release.
    QMBasicTrackTableCellView::setDragedEnd(offset);
    setDragedX(offset);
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
    if (!m_trackItems.isEmpty()) {
        QList<QRectF> frames;
        for (QMBasicTrackView *view : std::as_const(m_trackItems))
            frames.append(view->frame());
        const QMLaneRules::InsertionPlace place = QMLaneRules::insertionPlace(
            frames, lanePoint, QMLaneScale::secondsToPoints(hoverSeconds(first, m_previewItem)));
        x = place.x;
        m_dragIndex = place.index;
    }
    // A clip never starts before time zero.
    x = std::max(0.0, x);
    if (m_dragView) {
        QRectF f = m_dragView->frame();
        f.moveLeft(x);
        m_dragView->setFrame(f);
        m_dragView->show();
        return;
    }
    if (!m_previewItem)
        return;
    m_previewItem->setStartTime(CMTimeMake(QMSnapRules::at600Of(x, QMLaneScale::timeScale()), 600));
    QMBasicTrackView *preview = makeClipView(m_previewItem);
    // A preview answers no notification: it is no clip of the project.
    preview->removeNotification();
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->setFrame(QRectF(x, 0, lengthPoints(m_previewItem), height()));
    preview->show();
    preview->raise();
    m_dragView = preview;
}

void QMFreeTrackTableCellView::dropPreview()
{
    if (m_dragView)
        m_dragView->removeFromSuperviewLater();
    m_dragView = nullptr;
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
    center.postNotificationName(NotificationNames::NtificationSureExport);
    double x = lanePoint.x();
    if (m_dragView)
        x = m_dragView->x();
    dropPreview();
    if (paths.isEmpty())
        return;
    const QString first = paths.first();
    if (dropsMediaFiles() && !ToolFile::isFileExistsAtPath(first)) {
        QMDeleteFileWindow::showForPath(this, first);
        return;
    }
    center.postNotificationName(NotificationNames::NtificationCancelItemSelected);
    const QMAVBaseItemPtr item = makeDroppedItem(first);
    if (!item) {
        ToolLog(QStringLiteral("dropped file not added: %1").arg(first));
        return;
    }
    item->setSelected(true);
    const QMEditResult placed
        = QMLaneScale::edits().placeInTrack(item, trackItem(),
                                            CMTimeMake(QMSnapRules::at600Of(std::max(0.0, x), QMLaneScale::timeScale()), 600));
    if (!placed) {
        ToolLog(QStringLiteral("dropped file not added: %1").arg(placed.reason()));
        return;
    }
    followTrack();
    QMBasicTrackView *view = findClipViewInTimeline(item);
    if (view)
        view->setCheckView(true);
    didDrop(item, first);
    if (view && delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::CheckView))
        delegate()->trackTableCellVie_checkView(this, view);
}

void QMFreeTrackTableCellView::didDrop(const QMAVBaseItemPtr &, const QString &) {}

// ---- Clip-to-lane protocol -------------------------------------------------------------------------

void QMFreeTrackTableCellView::basicTrackViewasicTrackView_mouseDragedWithTime(QMBasicTrackView *, double) {}

void QMFreeTrackTableCellView::basicTrackViewasicTrackView_mouseDownWhithPoint(QMBasicTrackView *view, const QPointF &)
{
    for (QMBasicTrackView *other : std::as_const(m_trackItems)) {
        const bool chosen = other == view;
        other->setCheckView(chosen);
        if (other->trackItem())
            other->trackItem()->setSelected(chosen);
    }
    if (view)
        view->raise();
    if (view && delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::CheckView))
        delegate()->trackTableCellVie_checkView(this, view);
}

void QMFreeTrackTableCellView::basicTrackViewasicDragimage_withDragingView(QMBasicTrackView *view, QMDragView *dragView)
{
    const quint64 type = QMLaneRules::draggingTypeForArrowType(dragView ? dragView->arrowType() : 0);
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::StartDragWithType))
        delegate()->trackTableCellViewStartDragimage_withDragingView_withDragingType(this, view, type);
}

void QMFreeTrackTableCellView::rememberSelectedClip()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems)) {
        if (view->checkView()) {
            m_rightCheckDragView = view;
            return;
        }
    }
}

void QMFreeTrackTableCellView::basicTrackViewaDelete(QMBasicTrackView *view)
{
    if (!m_trackItems.contains(view))
        return;
    if (view != m_rightCheckDragView)
        rememberSelectedClip();
    // Held until every observer of the notifications below has run.
    const QMAVBaseItemPtr item = view->trackItem();
    const QMAVTrackCode code = item ? item->trackCode() : QMAVTrackCode::None;
    // The edit re-packs the code (an emptied filter or overlay track goes) and the timeline reloads.
    if (!QMLaneScale::edits().remove(item))
        return;
    followTrack();
    // The edit announces the end of an edit for overlay pictures; the other lanes do it here.
    if (code != QMAVTrackCode::OverlayPicture)
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEndEdit,
                                                                 QMAVBaseItem::toVariant(item));
}

void QMFreeTrackTableCellView::trimView()
{
    rememberSelectedClip();
    if (m_rightCheckDragView && m_rightCheckDragView->trackItem()
        && delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Cut))
        delegate()->basicTrackViewaCut_withBaseItem(this, m_rightCheckDragView->trackItem());
}

// ---- Lane menu -----------------------------------------------------------------------------------------

void QMFreeTrackTableCellView::popOperationWithPoint(const QPointF &windowPoint)
{
    const QPointF lanePoint = QPointF(mapFrom(window(), windowPoint.toPoint()));
    if (QMBasicTrackView *hit = clipViewAt(lanePoint))
        m_rightCheckDragView = hit;
    if (!m_rightCheckDragView)
        return;
    makeMenu()->popMenuToMouseLocation(QCursor::pos());
}

bool QMFreeTrackTableCellView::menuOffersMute(const QMBasicTrackView *) const
{
    return false;
}

bool QMFreeTrackTableCellView::menuOffersRemoveMotion(const QMBasicTrackView *) const
{
    return false;
}

QMMenu *QMFreeTrackTableCellView::makeMenu()
{
    using QMLaneMenus::newItem;
    QMMenu *menu = QMLaneMenus::newMenu(this);
    const QPointer<QMFreeTrackTableCellView> self(this);
    auto act = [self](void (QMFreeTrackTableCellView::*method)()) {
        return [self, method](QMMenuItem *) {
            if (self)
                (self.data()->*method)();
        };
    };
    const QMBasicTrackView *clip = m_rightCheckDragView;
    menu->addItem(newItem(QStringLiteral("copy"), QStringLiteral("Ctrl+C"), 0, act(&QMFreeTrackTableCellView::selectCopyFile)));
    menu->addItem(newItem(QStringLiteral("paste"), QStringLiteral("Ctrl+V"), 1, act(&QMFreeTrackTableCellView::selectPasteFile)));
    menu->addItem(QMLaneMenus::separator());
    menu->addItem(newItem(QStringLiteral("edit"), QString(), 1, act(&QMFreeTrackTableCellView::selectEditFile), false));
    if (menuOffersMute(clip)) {
        QMMenuItem *mute = newItem(QStringLiteral("mute"), QString(), 1, {}, false);
        const QMAVBaseItemPtr item = clip ? clip->trackItem() : nullptr;
        mute->setIsSelected(item && item->muted());
        mute->setAction([self](QMMenuItem *entry) {
            if (self)
                self->silenceFile(!entry->isSelected());
        });
        menu->addItem(mute);
    }
    menu->addItem(newItem(QStringLiteral("split"), QString(), 1, act(&QMFreeTrackTableCellView::selectCutFile), false));
    menu->addItem(QMLaneMenus::separator());
    menu->addItem(newItem(QStringLiteral("delete"), QStringLiteral("Del"), 5, act(&QMFreeTrackTableCellView::selectDeleteFile)));
    if (menuOffersRemoveMotion(clip))
        menu->addItem(newItem(QStringLiteral("remove_motion"), QString(), 6,
                              act(&QMFreeTrackTableCellView::selectDeleteMotion)));
    return menu;
}

QVariant QMFreeTrackTableCellView::copySource(const QMAVBaseItemPtr &item) const
{
    return item ? QVariant(item->assetPath()) : QVariant();
}

void QMFreeTrackTableCellView::selectCopyFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Copy))
        delegate()->basicTrackViewaCopy_WithCopyUrl(this, copySource(m_rightCheckDragView->trackItem()));
}

void QMFreeTrackTableCellView::selectPasteFile()
{
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Paste))
        delegate()->basicTrackViewaPaste(this);
}

void QMFreeTrackTableCellView::selectEditFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    const QMAVBaseItemPtr held = m_rightCheckDragView->trackItem();
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEditFile,
                                                             QMAVBaseItem::toVariant(held));
}

void QMFreeTrackTableCellView::silenceFile(bool mark)
{
    if (m_rightCheckDragView && m_rightCheckDragView->trackItem())
        QMLaneScale::edits().setItemMuted(m_rightCheckDragView->trackItem(), mark);
}

void QMFreeTrackTableCellView::selectCutFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Cut))
        delegate()->basicTrackViewaCut_withBaseItem(this, m_rightCheckDragView->trackItem());
}

void QMFreeTrackTableCellView::selectDeleteFile()
{
    if (m_rightCheckDragView)
        basicTrackViewaDelete(m_rightCheckDragView);
}

void QMFreeTrackTableCellView::selectDeleteMotion()
{
    if (auto *picture = qobject_cast<QMWatermarkTrackView *>(m_rightCheckDragView.data()))
        picture->removeMotion();
}
