#pragma once

// Projects for the track-model and track-manager tests: one track of every
// code holding items of every engine class, each with values that differ from
// the defaults, so that a field lost on the way through a file shows.

#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Platform/KeyedArchiver.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMTrackManager.h"
#include "Project/QMTrackModel.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace ProjectFixtures {

/** @brief As a new start of the program: the track manager, the builder and the engine defaults made anew. */
inline void restartProgram()
{
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

/** @brief The bytes of the file at @p path; empty when it cannot be read. */
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Media
{
    QString video;
    QString audio;
    QString image;
    bool isComplete() const { return !video.isEmpty() && !audio.isEmpty() && !image.isEmpty(); }
};

inline Media makeMedia(const QString &folder)
{
    QDir().mkpath(folder);
    Media media;
    media.video = MediaFixtures::solidVideo(folder, QStringLiteral("clip.mp4"), Qt::red, 2.0, QSize(160, 120));
    media.audio = MediaFixtures::tone(folder, QStringLiteral("tone.m4a"), 2.0);
    media.image = MediaFixtures::solidImage(folder, QStringLiteral("still.png"), Qt::green);
    return media;
}

using CompositionTestSupport::at600;

inline QMTrackModelPtr track(quint64 trackType, qint64 indexItem, const QList<QMAVBaseItemPtr> &items, bool mute = false)
{
    auto model = std::make_shared<QMTrackModel>(QMAVTrackCode::None, indexItem, items);
    model->setTrackType(QMAVTrackCodeValue(trackType)); // any stored value, codes or not
    model->setMute(mute);
    return model;
}

/** @brief Sound settings that differ from a new item's. */
inline void setSound(QMAVBaseItem &item, double volume, double fadeIn, double fadeOut, bool muted)
{
    item.setVolume(volume);
    item.setFadeIn(fadeIn);
    item.setFadeOut(fadeOut);
    item.setMuted(muted);
}

inline void setPicture(QMAVMainItem &item, int transition, int animation)
{
    item.setTransitionType(transition);
    item.setRadians(1.5707963267948966);
    item.setFlipHorizontal(true);
    item.setFlipVertical(true);
    item.setContrast(1.25);
    item.setSaturation(0.5);
    item.setBrightness(-0.25);
    item.setHue(0.125);
    item.setCropFrame(QRectF(4, 6, 100, 80));
    item.setScaleSize(QSizeF(0.5, 0.75));
    item.setKeepAspectRatio(true);
    item.setGaussAreas({QRectF(1, 2, 30, 40), QRectF(50, 60, 10, 5)});
    item.setGaussLevel(75);
    item.setAnimationType(animation);
}

/**
 * @brief Tracks of codes 1, 2, 4, 3, 5 and 6 (in this order) holding, between
 * them, an item of every engine class: video and photo on the main track,
 * video stack and photo layer on the overlay picture track, a title with two
 * text layers and a background layer, audio, filter and overlay.
 */
inline QList<QMTrackModelPtr> projectWithEveryItemClass(const Media &media)
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(media.video), at600(0));
    video->setTimeRange(CMTimeRangeMake(at600(60), at600(600)));
    QMAVItemTimingAccess::updateSpeed(*video, 2.0);
    setSound(*video, 0.8, 0.5, 0.25, true);
    setPicture(*video, 3, 2);
    video->setTrackID(7);

    auto photo = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(media.image), at600(300));
    photo->setTimeRange(CMTimeRangeMake(at600(0), at600(1800)));
    setSound(*photo, 0.1, 0.0, 1.0, false);
    setPicture(*photo, 1, 4);

    auto videoStack = QMAVVideoStackItem::initWithAssetURL_atTime(QUrl::fromLocalFile(media.video), at600(120));
    videoStack->setFrame(QRectF(10, 20, 300, 200));
    videoStack->setMaskImageName(QStringLiteral("mask_heart"));
    videoStack->setAnimationType(3);
    setSound(*videoStack, 0.3, 0.75, 0.5, true);

    auto photoLayer = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(media.image), at600(1500));
    photoLayer->setFrame(QRectF(400, 100, 64, 48));
    photoLayer->setMaskImageName(QStringLiteral("mask_star"));
    photoLayer->setAnimationType(1);

    QMAVTextItem first;
    first.text = QStringLiteral("Hello, Ovrin");
    QMAVTextItem second;
    second.text = QStringLiteral("zweite Zeile – ünïcødé");
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
        QStringLiteral("text_title_3"), QStringLiteral("text_bg_3"),
        {std::make_shared<QMAVTextItem>(first), std::make_shared<QMAVTextItem>(second)}, at600(900));
    title->setTimeRange(CMTimeRangeMake(at600(0), at600(3000)));
    const auto layers = title->textArray();
    layers.at(0)->setFontName(QStringLiteral("DejaVu Sans"));
    layers.at(0)->setFontSize(55.5);
    layers.at(0)->setColor(QColor(10, 20, 30, 200));
    layers.at(0)->setIsBoldFont(true);
    layers.at(0)->setIsItalicFont(true);
    layers.at(0)->setHaveUnderLine(true);
    layers.at(0)->setAlignmentMode(QStringLiteral("right"));
    layers.at(0)->setTextShadow(true);
    layers.at(0)->setBgRadius(6.5);
    layers.at(0)->setFrame(QRectF(20, 30, 400, 90));
    layers.at(0)->setAnimationType(2);
    layers.at(1)->setAlignmentMode(QStringLiteral("justified"));
    if (title->photoLayer())
        title->photoLayer()->setFrame(QRectF(0, 0, 640, 360));

    auto audio = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(media.audio), at600(240));
    audio->setTimeRange(CMTimeRangeMake(at600(30), at600(900)));
    QMAVItemTimingAccess::updateSpeed(*audio, 0.5);
    audio->setTrackID(12);
    setSound(*audio, 0.65, 1.5, 0.75, false);

    auto filter = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("filter_title_5"), 104, at600(600));
    filter->setTimeRange(CMTimeRangeMake(at600(0), at600(1200)));

    auto overlay = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("overlay_snow"), at600(1200));
    setSound(*overlay, 0.2, 0.0, 0.0, true);

    return {
        track(1, 0, {video, photo}),
        track(2, 1, {videoStack, photoLayer}, true),
        track(4, 2, {title}),
        track(3, 3, {audio}),
        track(5, 4, {filter}, true),
        track(6, 5, {overlay}),
    };
}

/** @brief The archive of one item: equal archives mean equal fields. */
inline QByteArray itemArchive(const QMAVBaseItemPtr &item)
{
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(item)));
}

} // namespace ProjectFixtures
