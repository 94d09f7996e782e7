/*
 * Runs the main video lane: it builds one clip view per item (a picture card for photo items, a
 * thumbnail strip view for any other item), shows drag previews, turns drops into edits and keeps
 * the clip views placed end to end. A dragged media file gets a preview view that ignores the
 * mouse, placed after the last clip and kept as dragView until a drop or an exit removes it. A
 * dragged transition file gets an image over the clip under the pointer, held in m_dragImageView.
 * Drops go through the timeline commands, after which the lane follows its track and hands the new
 * view to the delegate. Swaps and live trims move only the views' frames and list order.
 */
#include "Lanes/QMVideoTrackTableCellView.h"
#include "Lanes/QMLaneScale.h"

#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Widgets/QMMenu.h"
#include "Lanes/QMLaneMenus.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReTransitionEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMClipFactory.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "Model/QMLibraryImport.h"
#include "Timeline/QMLaneRefusal.h"
#include "Controls/QMDeleteFileWindow.h"
#include "Controls/QMDrawImageView.h"
#include "Utils/ToolLog.h"
#include "Utils/ResourceFolder.h"

#include <QCursor>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cmath>


QMVideoTrackTableCellView::QMVideoTrackTableCellView(QWidget *parent)
    : QMClipLaneView(parent)
{
}

QMVideoTrackTableCellView::~QMVideoTrackTableCellView() = default;

void QMVideoTrackTableCellView::awakeFromNib()
{
    QMClipLaneView::awakeFromNib();
    // Marks the lane as the main video track; the clip views made later in makeClipView copy this
    // type.
    setTrackType(trackCodeValue(QMAVTrackCode::MainVideo));
}

QMBasicTrackView *QMVideoTrackTableCellView::makeClipView(const QMAVBaseItemPtr &item)
{
    // Photo items get the picture card; any other item gets the video strip view.
    if (std::dynamic_pointer_cast<QMAVPhotoItem>(item)) {
        auto *view = loadForNib<QMWatermarkTrackView>(this);
        view->setTrackType(trackType());
        giveItem(view, item);
        return view;
    }
    auto *view = loadForNib<QMVideoTrackPreviewView>(this);
    // The scroll area has to be set before giveItem, because the strip view lays out only the part
    // of the clip visible in it.
    view->setSuperScrollView(superScrollView());
    view->setTrackType(trackType());
    view->setFrame(QRectF(0, 0, 0, height()));
    giveItem(view, item);
    return view;
}

double QMVideoTrackTableCellView::laneEnd() const
{
    // Gives the right edge of the last clip view, which is where a dropped file lands; an empty
    // lane gives 0. For example, a last clip at x 300 that is 120 wide gives 420.
    if (trackItems().isEmpty())
        return 0.0;
    const QRectF last = trackItems().last()->frame();
    return last.x() + last.width();
}

// ---- Drag preview and drop ------------------------------------------------------------------

void QMVideoTrackTableCellView::dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint)
{
    if (paths.isEmpty())
        return;
    const QString first = paths.first();
    // A transition file only draws a preview on the clip under the pointer. The y is fixed at 0,
    // so the clip is found by x alone.
    if (QMLaneRules::lowerExtension(first) == QLatin1String("transition")) {
        QMBasicTrackView *clip = clipViewAt(QPointF(lanePoint.x(), 0.0));
        if (!clip)
            return;
        // One image view is reused for the whole drag and is moved into whichever clip the pointer
        // is over.
        if (!m_dragImageView)
            m_dragImageView = new QMDrawImageView(clip);
        else if (m_dragImageView->parentWidget() != clip)
            m_dragImageView->setParent(clip);
        if (const auto entity = std::dynamic_pointer_cast<QMReTransitionEntity>(
                QMPlistHelper::instance().getItemWithFilePath(first)))
            m_dragImageView->setImage(ResourceFolder::imageNamed(entity->imageName()));
        // The preview frame depends on whether the clip has a sound row under its strip. A video
        // has one only while its audio is not separated and it contains audio.
        bool soundRow = false;
        if (const auto video = std::dynamic_pointer_cast<QMAVVideoItem>(clip->trackItem()))
            soundRow = !video->isSeparatedAudio() && video->containAudio();
        const QRectF r = QMLaneRules::transitionPreviewFrame(clip->frameWidth(), clip->frame().height(), QMLaneScale::timeScale(),
                                                             soundRow);
        m_dragImageView->setGeometry(r.toAlignedRect());
        m_dragImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dragImageView->show();
        m_dragImageView->raise();
        return;
    }
    // The media preview is built once per drag; later drag moves leave it where it is.
    if (dragView())
        return;
    // The item the drop would make, placed by its frame alone: after the last clip.
    const QMAVBaseItemPtr item = QMClipFactory::makeMediaItem(first, QMAVTrackCode::MainVideo);
    if (!item)
        return;
    QMBasicTrackView *preview = makeClipView(item);
    // The width is the item's duration in seconds converted by the lane scale, so the preview
    // shows how long the clip would be.
    preview->setFrame(QRectF(laneEnd(), 0, QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration)),
                             height()));
    // A preview answers no notification: it is no clip of the project.
    preview->removeNotification();
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->show();
    setDragView(preview);
}

void QMVideoTrackTableCellView::draggingFileExited()
{
    // Both kinds of preview are removed, and both pointers are cleared so the next drag starts
    // fresh.
    if (dragView())
        dragView()->removeFromSuperviewLater();
    setDragView(nullptr);
    if (m_dragImageView) {
        m_dragImageView->hide();
        m_dragImageView->deleteLater();
    }
    m_dragImageView = nullptr;
}

void QMVideoTrackTableCellView::addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (paths.isEmpty())
        return;
    const QString first = paths.first();

    // A dropped transition clears its preview. It is then added to the clip under the drop point
    // through whichever of the two clip view types that clip is.
    if (QMLaneRules::lowerExtension(first) == QLatin1String("transition")) {
        if (m_dragImageView) {
            m_dragImageView->hide();
            m_dragImageView->deleteLater();
        }
        m_dragImageView = nullptr;
        QMBasicTrackView *clip = clipViewAt(QPointF(lanePoint.x(), 0.0));
        const auto entity = std::dynamic_pointer_cast<QMReTransitionEntity>(
            QMPlistHelper::instance().getItemWithFilePath(first));
        // A placeholder naming no template (a bad index) changes nothing.
        if (!clip || !entity)
            return;
        if (auto *video = qobject_cast<QMVideoTrackPreviewView *>(clip))
            video->addTransforType(int(entity->transitionType()));
        else if (auto *photo = qobject_cast<QMWatermarkTrackView *>(clip))
            photo->addTransforType(int(entity->transitionType()));
        return;
    }

    if (dragView())
        dragView()->removeFromSuperviewLater();
    setDragView(nullptr);
    // A file that no longer exists opens the delete-file window instead of making an edit.
    if (QMMissingMedia::fileGone(first)) {
        QMDeleteFileWindow::showForPath(this, first);
        return;
    }

    // The commands add the clip and select it, once; a file that cannot be opened
    // (damaged, not media at all) never joins the project.
    const QMEditResult placed = QMLaneScale::commands().addMedia(first, QMAVTrackCode::MainVideo);
    // A refused add is logged with its reason and shown to the user; nothing else changes.
    if (!placed) {
        ToolLog(QStringLiteral("dropped file not added: %1").arg(placed.reason()));
        noticeRefusedDrop(QMLaneRefusal::notAddedText(first, QMAVTrackCode::MainVideo));
        return;
    }
    center.postNotificationName(NotificationNames::NtificationSureExport);
    const QMAVBaseItemPtr item = placed.item();
    // After the add, the lane follows its track so that a view exists for the new item. It then
    // records that view's index as the drag index; if the view is not found, indexOf gives -1.
    followTrack();
    QMBasicTrackView *view = viewOfItem(item);
    setDragIndex(int(trackItems().indexOf(view)));
    // Only video items report the timeline's new end, which is the clip's start plus its inserted
    // duration. For example, a 10 s start with 4 s inserted gives 14.
    if (std::dynamic_pointer_cast<QMAVVideoItem>(item)) {
        center.postNotificationName(NotificationNames::NotificationAddVideoFile, QVariant(),
                                    {{NotificationKeys::AddMaxTime, CMTimeGetSeconds(item->startTime())
                                                                        + CMTimeGetSeconds(item->insertRange().duration)}});
    }
    QMLibraryImport::importFileWithSourcePath(first);
    // The delegate is asked to check the new view only when one was found.
    if (view && delegate())
        delegate()->trackTableCellVie_checkView(this, view);
}

// ---- Swaps and trims --------------------------------------------------------------------------

QMTrackClip *QMVideoTrackTableCellView::dragMoveView()
{
    // The first clip view whose checkView() is true is the one a sideways drag moves; the result
    // is null when no view reports true.
    for (QMBasicTrackView *view : std::as_const(trackItems())) {
        if (view->checkView())
            return view;
    }
    return nullptr;
}

void QMVideoTrackTableCellView::swapClipViews(qsizetype from, qsizetype to)
{
    // Only in-range neighbours are swapped, and the pair keeps its outer edges. For example, with
    // the view at x 100 and 50 wide and the next view at 150 and 30 wide, a swap to the right puts
    // the neighbour at 100 and the view at 130. The list is swapped last so that the indexes match
    // the new frames.
    if (from < 0 || to < 0 || from >= trackItems().size() || to >= trackItems().size() || std::abs(from - to) != 1)
        return;
    QMBasicTrackView *view = trackItems().at(from);
    QMBasicTrackView *neighbour = trackItems().at(to);
    QRectF v = view->frame();
    QRectF n = neighbour->frame();
    if (to > from) {
        n.moveLeft(v.x());
        v.moveLeft(n.x() + n.width());
    } else {
        v.moveLeft(n.x());
        n.moveLeft(v.x() + v.width());
    }
    neighbour->setFrame(n);
    view->setFrame(v);
    clipViews().swapItemsAt(from, to);
}

void QMVideoTrackTableCellView::connectClipView(QMBasicTrackView *view)
{
    QMClipLaneView::connectClipView(view);
    // UniqueConnection stops a view that is connected again from running keepClipsBehindAttached
    // twice per drag step.
    connect(view, &QMBasicTrackView::basicTrackViewasicTrackView_mouseDragedWithTime, this,
            &QMVideoTrackTableCellView::keepClipsBehindAttached, Qt::UniqueConnection);
}

void QMVideoTrackTableCellView::keepClipsBehindAttached(QMBasicTrackView *view)
{
    // Each clip after the trimmed one is moved, in order, to start at the right edge of the clip
    // before it. A change in width therefore shifts every later clip by the same amount, and their
    // sizes are kept. A view that is not in the lane does nothing.
    const qsizetype i = trackItems().indexOf(view);
    if (i < 0)
        return;
    for (qsizetype k = i + 1; k < trackItems().size(); ++k) {
        const QRectF before = trackItems().at(k - 1)->frame();
        QRectF f = trackItems().at(k)->frame();
        f.moveLeft(before.x() + before.width());
        trackItems().at(k)->setFrame(f);
    }
}

// ---- Context menu ------------------------------------------------------------------------------------

bool QMVideoTrackTableCellView::menuOffersMute(const QMBasicTrackView *view) const
{
    // Mute and detach are offered for any clip that is not a picture card.
    return !qobject_cast<const QMWatermarkTrackView *>(view);
}

bool QMVideoTrackTableCellView::menuOffersRemoveMotion(const QMBasicTrackView *view) const
{
    return qobject_cast<const QMWatermarkTrackView *>(view) != nullptr;
}

bool QMVideoTrackTableCellView::menuEnablesRemoveMotion(const QMBasicTrackView *view) const
{
    // Remove motion is enabled only when the item is a main item with a non-zero animation type.
    const auto photo = view ? std::dynamic_pointer_cast<QMAVMainItem>(view->trackItem()) : nullptr;
    return photo && photo->animationType() != 0;
}

void QMVideoTrackTableCellView::addLaneMenuItems(QMMenu *menu, QMBasicTrackView *clip)
{
    using QMLaneMenus::newItem;
    using Lane = QMVideoTrackTableCellView;
    // When chosen, the detach entry runs selectSeparationFile on this clip.
    if (menuOffersMute(clip))
        menu->addItem(newItem(QStringLiteral("audio_detach"), QString(), 1,
                              clipAction(this, clip, &Lane::selectSeparationFile), false));
}

void QMVideoTrackTableCellView::clipViewPlaced(QMBasicTrackView *view)
{
    // Only video strip views need a new layout and a fresh set of thumbnails after being placed.
    if (auto *video = qobject_cast<QMVideoTrackPreviewView *>(view)) {
        video->setUI();
        video->reloadStrip();
    }
}

void QMVideoTrackTableCellView::selectSeparationFile(QMBasicTrackView *clip)
{
    auto *view = qobject_cast<QMVideoTrackPreviewView *>(clip);
    const auto video = view ? std::dynamic_pointer_cast<QMAVVideoItem>(view->trackItem()) : nullptr;
    // Non-video clips and videos whose audio is already separated are left alone.
    if (!video || video->isSeparatedAudio())
        return;
    ToolLog(QStringLiteral("音视频开始分离"));
    // A clip without sound gives nothing: nothing is posted. The edit posts
    // "NotifacationSeparateAudio" and "NtificationCancelItemSelected".
    const QMEditResult detached = QMTrackManager::trackManager().commands().videoWithAudioSeparation(video);
    // A failed edit returns before the view is marked. After a successful edit, the view is marked
    // only if it is still one of the lane's clips.
    if (!detached)
        return;
    if (trackItems().contains(view))
        view->setVideoWithAudioSeparation(true);
    ToolLog(QStringLiteral("音视频分离成功"));
}

