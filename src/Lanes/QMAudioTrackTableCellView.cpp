/*
 * Specializes the free-time lane for audio: after loading it marks itself as an audio track,
 * builds a waveform clip view per item, turns a dropped path into an audio media item, and after a
 * drop posts the new end time and imports the file into the library.
 */
#include "Lanes/QMAudioTrackTableCellView.h"

#include "Lanes/QMAudioTrackView.h"
#include "Model/QMLibraryImport.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMClipFactory.h"
#include "Project/QMTimelineEdits.h"

QMAudioTrackTableCellView::QMAudioTrackTableCellView(QWidget *parent)
    : QMFreeTrackTableCellView(parent)
{
}

void QMAudioTrackTableCellView::awakeFromNib()
{
    QMFreeTrackTableCellView::awakeFromNib();
    setTrackType(trackCodeValue(QMAVTrackCode::Audio));
}

QMBasicTrackView *QMAudioTrackTableCellView::makeClipView(const QMAVBaseItemPtr &item)
{
    auto *view = loadForNib<QMAudioTrackView>(this);
    view->setTrackItem(item);
    view->setTrackType(trackType());
    view->setFrame(QRectF(0, 0, view->frameWidth(), height()));
    view->setFilePath(item->assetUrl());
    return view;
}

QMAVBaseItemPtr QMAudioTrackTableCellView::makeDroppedItem(const QString &path)
{
    return QMClipFactory::makeMediaItem(path, QMAVTrackCode::Audio);
}

void QMAudioTrackTableCellView::didDrop(const QMAVBaseItemPtr &item, const QString &path)
{
    // The posted end time is the item's start plus its inserted duration; for example, a start of
    // 4 s with 6 s inserted posts 10 s.
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddVideoFile, QVariant(),
        {{NotificationKeys::AddMaxTime,
          CMTimeGetSeconds(item->startTime()) + CMTimeGetSeconds(item->insertRange().duration)}});
    QMLibraryImport::importFileWithSourcePath(path);
}
