/*
 * Specializes the free-time lane for overlay pictures. On load it sets its own track code. It
 * builds a video clip view for video stack items and a picture view for any other item, and makes
 * dropped items through the clip factory. It sizes the drag hover by a video's own length. After a
 * drop it widens the timeline for videos and imports the file into the library. From awakeFromNib
 * until destruction it observes the drag-ended notification and clears its drag preview there.
 */
#include "Lanes/QMImageTrackTableCellView.h"

#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Model/QMLibraryImport.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMClipFactory.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

namespace {

bool isVideoPath(const QString &path)
{
    // Only the extension decides, without regard to case, and only mp4, mov and 3gp count as
    // video, so "clip.MOV" is a video.
    const QString extension = QMLaneRules::lowerExtension(path);
    return extension == QLatin1String("mp4") || extension == QLatin1String("mov") || extension == QLatin1String("3gp");
}

} // namespace

QMImageTrackTableCellView::QMImageTrackTableCellView(QWidget *parent)
    : QMFreeTrackTableCellView(parent)
{
}

QMImageTrackTableCellView::~QMImageTrackTableCellView()
{
    // This removes the observer added in awakeFromNib, whose block captures this lane, so no
    // drag-ended notification reaches a destroyed lane.
    NotificationCenter::defaultCenter().removeObserver(this, NotificationNames::NotificationDragEnded);
}

void QMImageTrackTableCellView::awakeFromNib()
{
    QMFreeTrackTableCellView::awakeFromNib();
    // The base sets up first. The lane then fixes its own track code instead of waiting for the
    // configured track.
    setTrackType(trackCodeValue(QMAVTrackCode::OverlayPicture));
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationDragEnded,
                                                    [this](const Notification &) { draggingFileExited(); });
}

QMBasicTrackView *QMImageTrackTableCellView::makeClipView(const QMAVBaseItemPtr &item)
{
    // The item's runtime type, not the file's extension, picks the clip view.
    if (std::dynamic_pointer_cast<QMAVVideoStackItem>(item)) {
        auto *view = loadForNib<QMVideoTrackPreviewView>(this);
        view->setSuperScrollView(superScrollView());
        view->setTrackType(trackType());
        view->setImageTrack(true);
            // Only the video view gets a starting frame here: zero width at the lane's full
            // height.
            view->setFrame(QRectF(0, 0, 0, height()));
        giveItem(view, item);
        return view;
    }
    auto *view = loadForNib<QMWatermarkTrackView>(this);
    view->setImageTrack(true);
    view->setTrackType(trackType());
    giveItem(view, item);
    return view;
}

QMAVBaseItemPtr QMImageTrackTableCellView::makeDroppedItem(const QString &path)
{
    return QMClipFactory::makeMediaItem(path, QMAVTrackCode::OverlayPicture);
}

double QMImageTrackTableCellView::hoverSeconds(const QString &path, const QMAVBaseItemPtr &previewItem) const
{
    // A video hovers with its own duration when its preview item exists. Anything else, including
    // a video whose item could not be made, falls back to the base length.
    if (isVideoPath(path) && previewItem)
        return CMTimeGetSeconds(previewItem->timeRange().duration);
    return QMFreeTrackTableCellView::hoverSeconds(path, previewItem);
}

void QMImageTrackTableCellView::didDrop(const QMAVBaseItemPtr &item, const QString &path)
{
    if (std::dynamic_pointer_cast<QMAVVideoStackItem>(item)) {
        // AddMaxTime is the clip's end in seconds, its start plus its inserted length: a start of
        // 3 s and a length of 5 s give 8.
        NotificationCenter::defaultCenter().postNotificationName(
            NotificationNames::NotificationAddVideoFile, QVariant(),
            {{NotificationKeys::AddMaxTime,
              CMTimeGetSeconds(item->startTime()) + CMTimeGetSeconds(item->insertRange().duration)}});
    }
    // Every dropped path, video or picture, goes to the library import.
    QMLibraryImport::importFileWithSourcePath(path);
}

bool QMImageTrackTableCellView::menuOffersMute(const QMBasicTrackView *view) const
{
    // Mute is offered for any non-null clip view except a picture view.
    return view && !qobject_cast<const QMWatermarkTrackView *>(view);
}

bool QMImageTrackTableCellView::menuOffersRemoveMotion(const QMBasicTrackView *view) const
{
    // Remove motion is the reverse: only picture views get it, and a null view gets false.
    return qobject_cast<const QMWatermarkTrackView *>(view) != nullptr;
}
