/*
 * Builds new, unplaced timeline items, either from a media file on disk or from a template in the
 * template store. makeMediaItem picks the engine item class from the track code and whether the
 * path is an image, then checks the opened asset before returning it. makeTemplateItem looks up
 * the store's entity and builds the matching text, filter or overlay item. Photo-layer, filter and
 * overlay items get the fixed range from stillRange. Neither method places or registers what it
 * makes.
 */
#include "Project/QMClipFactory.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Model/QMReTextEntity.h"
#include "Utils/NSStringExtension.h"

#include <QUrl>

using Code = QMAVTrackCode;

namespace {

// The span given to photo-layer, filter and overlay items made here: it starts at 0 and lasts
// kDefaultStillLengthAt600 units at the engine timescale.
CMTimeRange stillRange()
{
    return CMTimeRangeMake(CMTimeMake(0, kEngineTimescale),
                           CMTimeMake(QMAVBaseItem::kDefaultStillLengthAt600, kEngineTimescale));
}

} // namespace

QMAVBaseItemPtr QMClipFactory::makeMediaItem(const QString &path, QMAVTrackCode code)
{
    // Other codes are refused first, so the switch's default branch only ever sees Audio.
    if (code != Code::MainVideo && code != Code::OverlayPicture && code != Code::Audio)
        return nullptr;
    const QUrl url = QUrl::fromLocalFile(path);
    // This is decided from the path alone, before anything is opened. It picks the photo or video
    // class on the main and overlay-picture tracks, and it waives the video-stream check below.
    const bool image = NSStringExtension::isImageType(path);
    QMAVBaseItemPtr item;
    switch (code) {
    case Code::MainVideo:
        if (image)
            item = QMAVPhotoItem::initWithAssetURL_atTime(url, kCMTimeZero);
        else
            item = QMAVVideoItem::initWithAssetURL_atTime(url, kCMTimeZero);
        break;
    case Code::OverlayPicture:
        if (image) {
            item = QMAVPhotoLayerItem::initWithAssetURL_atTime(url, kCMTimeZero);
            // The constructor may return null. The range is set only on an item that exists, and a
            // null item then fails the usable check.
            if (item)
                item->setTimeRange(stillRange());
        } else {
            item = QMAVVideoStackItem::initWithAssetURL_atTime(url, kCMTimeZero);
        }
        break;
    default:
        item = QMAVAudioItem::initWithAssetURL_atTime(url, kCMTimeZero);
        break;
    }
    // A file that cannot be opened (damaged, not media) never joins the project.
    const bool usable = item && item->asset().valid
        && (code == Code::Audio ? item->asset().hasAudio : (image || item->asset().hasVideo));
    // Example: a path isImageType accepts, on the main track, passes with a valid asset even
    // without a video stream. A non-image file on the main track without video is refused, and an
    // audio item must report sound.
    return usable ? item : nullptr;
}

QMAVBaseItemPtr QMClipFactory::makeTemplateItem(qint64 index, QMAVTrackCode code)
{
    if (code != Code::Text && code != Code::Filter && code != Code::Overlay)
        return nullptr;
    // The entity may be null or of another class. Each branch below both casts it and checks the
    // code, so an entity whose class does not fit the requested code yields null.
    const QMMaterialEntityPtr entity = QMPlistHelper::instance().getItemWithType_sourceIndex(code, index);
    QMAVBaseItemPtr item;
    if (const auto text = std::dynamic_pointer_cast<QMReTextEntity>(entity); text && code == Code::Text) {
        item = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(text->title(), text->textBgImageName(),
                                                                              text->textArray(), kCMTimeZero);
    } else if (const auto filter = std::dynamic_pointer_cast<QMReFilterEntity>(entity); filter && code == Code::Filter) {
        item = QMAVFilterItem::initWithTitle_filterType_atTime(filter->title(), int(filter->filterType()), kCMTimeZero);
        if (item)
            item->setTimeRange(stillRange());
    } else if (const auto overlay = std::dynamic_pointer_cast<QMReOverLayerEntity>(entity);
               overlay && code == Code::Overlay) {
        item = QMAVOverLayerItem::initWithSourceName_atTime(overlay->sourceName(), kCMTimeZero);
        if (item)
            item->setTimeRange(stillRange());
    }
    // Null when no branch matched or the item constructor returned null.
    return item;
}
