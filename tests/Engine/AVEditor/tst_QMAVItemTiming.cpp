/*
 * Tests the timing and setting rules of editor items. It covers the track codes and ranges items
 * get when made, the conversion of every time to timescale 600, and how a speed change rescales
 * the timeline range while the source range stays. It also checks which speeds and times are
 * refused, and the clamping of sound and picture values. Further tests cover fitting of stack
 * frames, audio separation, text layer fonts and alignment names, template dictionaries,
 * local-only sources, items carried in notification variants, and probing of real media files.
 * Most tests build items from FakeAssets, which answers asset information for a path without any
 * file. realFilesAreProbed writes real files into a temporary folder instead.
 */
#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/ItemTestSupport.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "Platform/NotificationCenter.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace ItemTestSupport;

class QMAVItemTimingTest : public QObject
{
    Q_OBJECT

private slots:
    // stackFrameFitsTheSource changes the edit frame ratio, so the reset keeps one test's setting
    // from reaching the next.
    void init() { QMAVDefaultSettings::resetForTests(); }

    void newItemDefaults_data();
    void newItemDefaults();
    void speedRescalesTimeRange_data();
    void speedRescalesTimeRange();
    void refusedSpeeds_data();
    void refusedSpeeds();
    void timesAnswerAtTimescale600();
    void refusedTimes_data();
    void refusedTimes();
    void rangeStaysInsideTimedSource_data();
    void rangeStaysInsideTimedSource();
    void soundSettingsAreBounded();
    void mainItemPictureSettings();
    void rotationFollowsTheSource();
    void stackFrameFitsTheSource_data();
    void stackFrameFitsTheSource();
    void separateAudioCarriesTheClipsSound();
    void separateAudioRefusesTwiceAndSilentClips();
    void textLayerFontFollowsNamedStyle();
    void alignmentNames_data();
    void alignmentNames();
    void titleFromTemplateElements();
    void templateDictionaryWithWrongTypesKeepsDefaults();
    void onlyLocalFilesAreSources();
    void itemsTravelInNotifications();
    void realFilesAreProbed();
};

void QMAVItemTimingTest::newItemDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("trackCode");
    QTest::addColumn<int>("trackID");
    QTest::addColumn<CMTimeRange>("timeRange");
    QTest::addColumn<int64_t>("duration");

    // Values are at timescale 600. The rows without a timed source (the still, title, filter and
    // overlay) expect 2400, or 4 s, while clip and sound rows take their source length: 6000 for
    // the clip and 9000 for the song.
    QTest::newRow("video") << "video" << 1 << 1 << r600(0, 6000) << int64_t(6000);
    QTest::newRow("photo") << "photo" << 1 << 1 << r600(0, 2400) << int64_t(2400);
    QTest::newRow("video stack") << "videoStack" << 2 << 2 << r600(0, 6000) << int64_t(6000);
    QTest::newRow("photo layer") << "photoLayer" << 2 << 2 << r600(0, 2400) << int64_t(2400);
    QTest::newRow("audio") << "audio" << 3 << 11 << r600(0, 9000) << int64_t(9000);
    QTest::newRow("title") << "richText" << 4 << 0 << r600(0, 2400) << int64_t(2400);
    QTest::newRow("filter") << "filter" << 5 << 0 << r600(0, 2400) << int64_t(2400);
    QTest::newRow("overlay") << "overlay" << 6 << 0 << r600(0, 2400) << int64_t(2400);
}

void QMAVItemTimingTest::newItemDefaults()
{
    QFETCH(QString, kind);
    QFETCH(int, trackCode);
    QFETCH(int, trackID);
    QFETCH(CMTimeRange, timeRange);
    QFETCH(int64_t, duration);

    FakeAssets assets;
    const QUrl clip = assets.add(QStringLiteral("/media/clip.mp4"), clipInfo(6000));
    const QUrl song = assets.add(QStringLiteral("/media/song.m4a"), soundInfo(9000));
    const QUrl picture = assets.add(QStringLiteral("/media/picture.png"), stillInfo(QSize(800, 600)));
    // 3/2 s at timescale 600 is 3 × 600 / 2 = 900, the start time checked below.
    const CMTime at = CMTimeMake(3, 2); // 1.5 s, given at another timescale

    QMAVBaseItemPtr item;
    if (kind == "video")
        item = QMAVVideoItem::initWithAssetURL_atTime(clip, at);
    else if (kind == "photo")
        item = QMAVPhotoItem::initWithAssetURL_atTime(picture, at);
    else if (kind == "videoStack")
        item = QMAVVideoStackItem::initWithAssetURL_atTime(clip, at);
    else if (kind == "photoLayer")
        item = QMAVPhotoLayerItem::initWithAssetURL_atTime(picture, at);
    else if (kind == "audio")
        item = QMAVAudioItem::initWithAssetURL_atTime(song, at);
    else if (kind == "richText")
        item = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("Title"), QString(), {}, at);
    else if (kind == "filter")
        item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("Warm"), 3, at);
    else
        item = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("snow"), at);
    QVERIFY(item);

    // The stored values of the codes, as project files hold them.
    QCOMPARE(trackCodeValue(item->trackCode()), QMAVTrackCodeValue(trackCode));
    QCOMPARE(item->trackID(), trackID);
    QCOMPARE(item->startTime(), t600(900));
    QCOMPARE(item->startTime().timescale, kEngineTimescale);
    QCOMPARE(item->timeRange(), timeRange);
    QCOMPARE(item->duration(), t600(duration));
    // The insert range starts at the start time, 900, and spans the time range's length; for the
    // video row that is 900 plus 6000.
    QCOMPARE(item->insertRange(), r600(900, timeRange.duration.value));
    QCOMPARE(item->speed(), 1.0);
    // Gain reads as twice the volume in the values checked here: 0.5 gives 1.0, and 0.75 gives 1.5
    // in soundSettingsAreBounded.
    QCOMPARE(item->volume(), 0.5);
    QCOMPARE(item->gain(), 1.0);
    QCOMPARE(item->fadeIn(), 0.0);
    QCOMPARE(item->fadeOut(), 0.0);
    QVERIFY(!item->muted());
    // Items made here are never added to a builder.
    QVERIFY(!item->isRegistered());
}

void QMAVItemTimingTest::speedRescalesTimeRange_data()
{
    QTest::addColumn<double>("firstSpeed");
    QTest::addColumn<CMTimeRange>("range");
    QTest::addColumn<double>("newSpeed");
    QTest::addColumn<CMTimeRange>("expectedRange");
    QTest::addColumn<int64_t>("expectedDuration");
    QTest::addColumn<CMTimeRange>("expectedSource");

    // Source: 10 s (6000). Ranges are timeline seconds at the clip's speed.
    QTest::newRow("whole clip 1x to 2x") << 1.0 << r600(0, 6000) << 2.0 << r600(0, 3000) << int64_t(3000)
                                         << r600(0, 6000);
    // At 1x, timeline 1200 + 2400 is source 1200 + 2400. At 2x the timeline start and length halve
    // to 600 + 1200, and the whole 6000 clip takes 3000.
    QTest::newRow("middle 1x to 2x") << 1.0 << r600(1200, 2400) << 2.0 << r600(600, 1200) << int64_t(3000)
                                     << r600(1200, 2400);
    QTest::newRow("1x to half speed") << 1.0 << r600(600, 1200) << 0.5 << r600(1200, 2400) << int64_t(12000)
                                      << r600(600, 1200);
    // At 2x the range 300 + 1500 reads source 600 + 3000. At 0.5x the timeline is the source
    // divided by 0.5, giving 1200 + 6000, and the full clip is 6000 / 0.5 = 12000.
    QTest::newRow("2x to half speed") << 2.0 << r600(300, 1500) << 0.5 << r600(1200, 6000) << int64_t(12000)
                                      << r600(600, 3000);
    QTest::newRow("1x to 1.5x") << 1.0 << r600(0, 6000) << 1.5 << r600(0, 4000) << int64_t(4000) << r600(0, 6000);
    // 100 / 3 = 33.3 and 1000 / 3 = 333.3 both round to 33 and 333. The source range is then
    // rebuilt from the rounded values as 33 × 3 = 99 and 333 × 3 = 999, not kept at 100 + 1000.
    QTest::newRow("1x to 3x rounds half away") << 1.0 << r600(100, 1000) << 3.0 << r600(33, 333) << int64_t(2000)
                                               << r600(99, 999);
    // The range starts at 600 and is 600 long; with an unchanged speed, neither value nor the full
    // 6000 duration may move.
    QTest::newRow("same speed changes nothing") << 1.0 << r600(600, 600) << 1.0 << r600(600, 600) << int64_t(6000)
                                                << r600(600, 600);
}

void QMAVItemTimingTest::speedRescalesTimeRange()
{
    QFETCH(double, firstSpeed);
    QFETCH(CMTimeRange, range);
    QFETCH(double, newSpeed);
    QFETCH(CMTimeRange, expectedRange);
    QFETCH(int64_t, expectedDuration);
    QFETCH(CMTimeRange, expectedSource);

    FakeAssets assets;
    auto item = QMAVVideoItem::initWithAssetURL_atTime(assets.add(QStringLiteral("/m/ten.mp4"), clipInfo(6000)),
                                                       t600(1200));
    // The speed is set before the range, so the range below is read at firstSpeed.
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*item, firstSpeed));
    QVERIFY(item->setTimeRange(range));
    QCOMPARE(item->timeRange(), range);

    QVERIFY(QMAVItemTimingAccess::updateSpeed(*item, newSpeed));
    QCOMPARE(item->speed(), newSpeed);
    QCOMPARE(item->timeRange(), expectedRange);
    QCOMPARE(item->duration(), t600(expectedDuration));
    QCOMPARE(item->sourceRange(), expectedSource);
    // The insert range keeps the start time of 1200 and takes the rescaled length.
    QCOMPARE(item->insertRange(), r600(1200, expectedRange.duration.value));
    QCOMPARE(item->startTime(), t600(1200));
}

void QMAVItemTimingTest::refusedSpeeds_data()
{
    QTest::addColumn<double>("speed");
    // Each row must be refused. The set covers zero, a negative value, NaN, infinity, and one
    // value on each side of the accepted span.
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
    QTest::newRow("not a number") << std::nan("");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("below 0.01") << 0.001;
    QTest::newRow("above 100") << 1000.0;
}

void QMAVItemTimingTest::refusedSpeeds()
{
    QFETCH(double, speed);
    FakeAssets assets;
    auto item = QMAVAudioItem::initWithAssetURL_atTime(assets.add(QStringLiteral("/m/a.wav"), soundInfo(6000)),
                                                       t600(0));
    QVERIFY(item->setTimeRange(r600(600, 1200)));
    // A refused speed must leave speed, time range and duration at their earlier values, not
    // half-applied.
    QVERIFY(!QMAVItemTimingAccess::updateSpeed(*item, speed));
    QCOMPARE(item->speed(), 1.0);
    QCOMPARE(item->timeRange(), r600(600, 1200));
    QCOMPARE(item->duration(), t600(6000));
}

void QMAVItemTimingTest::timesAnswerAtTimescale600()
{
    // 1/3 s at timescale 600 is 200.
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QString(), 1, CMTimeMake(1, 3));
    QCOMPARE(item->startTime(), t600(200));
    QVERIFY(item->setStartTime(CMTimeMake(1, 2)));
    QCOMPARE(item->startTime().value, int64_t(300));
    QCOMPARE(item->startTime().timescale, kEngineTimescale);
    // 1500/1000 s becomes 900 and 2/1 s becomes 1200 at timescale 600, for both the start and the
    // length of the range.
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*item, CMTimeRange{CMTimeMake(1500, 1000), CMTimeMake(2, 1)}));
    QCOMPARE(item->timeRange().start.value, int64_t(900));
    QCOMPARE(item->timeRange().start.timescale, kEngineTimescale);
    QCOMPARE(item->timeRange().duration.value, int64_t(1200));
    QCOMPARE(item->timeRange().duration.timescale, kEngineTimescale);
    // The insert range begins at the start time of 300 (0.5 s), not at the range's own start of
    // 900, and the end time is 300 + 1200 = 1500.
    QCOMPARE(item->insertRange(), r600(300, 1200));
    QCOMPARE(item->endTime(), t600(1500));
}

void QMAVItemTimingTest::refusedTimes_data()
{
    QTest::addColumn<CMTime>("start");
    QTest::addColumn<CMTimeRange>("range");
    QTest::newRow("invalid") << kCMTimeInvalid << CMTimeRange{kCMTimeInvalid, t600(600)};
    QTest::newRow("negative") << t600(-1) << r600(-600, 600);
    QTest::newRow("negative length") << t600(-600) << r600(0, -1);
    QTest::newRow("beyond 1000 hours") << t600(QMAVBaseItem::kMaximumTimeAt600 + 1)
                                       << r600(0, QMAVBaseItem::kMaximumTimeAt600 + 1);
}

void QMAVItemTimingTest::refusedTimes()
{
    QFETCH(CMTime, start);
    QFETCH(CMTimeRange, range);
    auto item = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("snow"), t600(600));
    // Both the public setters and the edit writers reached through QMAVItemTimingAccess must
    // refuse each value. The item keeps its creation start of 600 and its default range of 2400.
    QVERIFY(!item->setStartTime(start));
    QVERIFY(!QMAVItemTimingAccess::updateStartTime(*item, start));
    QVERIFY(!item->setTimeRange(range));
    QVERIFY(!QMAVItemTimingAccess::updateTimeRange(*item, range));
    QCOMPARE(item->startTime(), t600(600));
    QCOMPARE(item->timeRange(), r600(0, 2400));
}

void QMAVItemTimingTest::rangeStaysInsideTimedSource_data()
{
    QTest::addColumn<bool>("knownLength");
    QTest::addColumn<double>("speed");
    QTest::addColumn<CMTimeRange>("range");
    QTest::addColumn<CMTimeRange>("expected");

    // 5000 + 3000 runs past the 6000 source, so the length is cut to 6000 − 5000 = 1000.
    QTest::newRow("past the end") << true << 1.0 << r600(5000, 3000) << r600(5000, 1000);
    // The in-point is pulled back to the source end, 6000, leaving a zero length.
    QTest::newRow("in-point past the end") << true << 1.0 << r600(7000, 100) << r600(6000, 0);
    // At 2x the 6000 source spans 3000 timeline units, so the requested 6000 is cut to 3000.
    QTest::newRow("whole clip at 2x") << true << 2.0 << r600(0, 6000) << r600(0, 3000);
    QTest::newRow("inside") << true << 1.0 << r600(100, 5900) << r600(100, 5900);
    // clipInfo(0) gives the clip no known length, so no end is there to clamp against.
    QTest::newRow("unknown length is not clamped") << false << 1.0 << r600(5000, 3000) << r600(5000, 3000);
}

void QMAVItemTimingTest::rangeStaysInsideTimedSource()
{
    QFETCH(bool, knownLength);
    QFETCH(double, speed);
    QFETCH(CMTimeRange, range);
    QFETCH(CMTimeRange, expected);

    FakeAssets assets;
    QMAVAssetInfo info = clipInfo(knownLength ? 6000 : 0);
    auto item = QMAVVideoStackItem::initWithAssetURL_atTime(assets.add(QStringLiteral("/m/v.mov"), info), t600(0));
    // The speed is applied first, so the clamp is measured in timeline units at that speed.
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*item, speed));
    QVERIFY(item->setTimeRange(range));
    QCOMPARE(item->timeRange(), expected);

    // Stills are not limited by a source length.
    auto still = QMAVPhotoLayerItem::initWithAssetURL_atTime(
        assets.add(QStringLiteral("/m/p.png"), stillInfo(QSize(10, 10))), t600(0));
    // A still accepts every row's range as given, and its duration becomes that range's length.
    QVERIFY(still->setTimeRange(range));
    QCOMPARE(still->timeRange(), range);
    QCOMPARE(still->duration(), range.duration);
}

void QMAVItemTimingTest::soundSettingsAreBounded()
{
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QString(), 0, t600(0));
    // Volume is held to 0 through 1: 3.0 becomes 1.0, −1.0 becomes 0.0, and NaN also becomes 0.0.
    item->setVolume(0.75);
    QCOMPARE(item->volume(), 0.75);
    QCOMPARE(item->gain(), 1.5);
    item->setVolume(3.0);
    QCOMPARE(item->volume(), 1.0);
    item->setVolume(-1.0);
    QCOMPARE(item->volume(), 0.0);
    item->setVolume(std::nan(""));
    QCOMPARE(item->volume(), 0.0);

    // A negative fade becomes 0. An infinite fade is ignored, keeping the previous 1.25, unlike a
    // NaN volume, which is stored as 0.
    item->setFadeIn(1.25);
    item->setFadeOut(-2.0);
    QCOMPARE(item->fadeIn(), 1.25);
    QCOMPARE(item->fadeOut(), 0.0);
    item->setFadeIn(std::numeric_limits<double>::infinity());
    QCOMPARE(item->fadeIn(), 1.25);
}

void QMAVItemTimingTest::mainItemPictureSettings()
{
    FakeAssets assets;
    auto item = QMAVPhotoItem::initWithAssetURL_atTime(
        assets.add(QStringLiteral("/m/p.jpg"), stillInfo(QSize(640, 480))), t600(0));
    QCOMPARE(item->contrast(), 1.0);
    QCOMPARE(item->saturation(), 1.0);
    QCOMPARE(item->brightness(), 0.0);
    QCOMPARE(item->hue(), 0.0);
    QCOMPARE(item->cropFrame(), QRectF());
    QCOMPARE(item->scaleSize(), QSizeF(1, 1));
    QCOMPARE(item->defaultSize(), QSizeF(640, 480));
    QCOMPARE(item->gaussAreas(), QList<QRectF>());
    QCOMPARE(item->gaussLevel(), 50.0);
    QCOMPARE(item->transitionType(), 0);
    QCOMPARE(item->animationType(), 0);

    // Contrast is held to at most 2, saturation to at least 0 and brightness to at least −1; a hue
    // of 0.25 is kept as given.
    item->setContrast(2.5);
    item->setSaturation(-1);
    item->setBrightness(-3);
    item->setHue(0.25);
    QCOMPARE(item->contrast(), 2.0);
    QCOMPARE(item->saturation(), 0.0);
    QCOMPARE(item->brightness(), -1.0);
    QCOMPARE(item->hue(), 0.25);
    // The blur level is capped at 100.
    item->setGaussLevel(140);
    QCOMPARE(item->gaussLevel(), 100.0);
    // A rectangle with a NaN coordinate is dropped, and the others are kept in their order.
    item->setGaussAreas({QRectF(1, 2, 3, 4), QRectF(std::nan(""), 0, 1, 1), QRectF(5, 6, 7, 8)});
    QCOMPARE(item->gaussAreas(), (QList<QRectF>{QRectF(1, 2, 3, 4), QRectF(5, 6, 7, 8)}));
    item->setCropFrame(QRectF(10, 20, 300, 200));
    // A crop frame with an infinite width is ignored, and the earlier crop stays.
    item->setCropFrame(QRectF(0, 0, std::numeric_limits<double>::infinity(), 1));
    QCOMPARE(item->cropFrame(), QRectF(10, 20, 300, 200));
}

void QMAVItemTimingTest::rotationFollowsTheSource()
{
    FakeAssets assets;
    auto portrait = QMAVVideoItem::initWithAssetURL_atTime(
        assets.add(QStringLiteral("/m/phone.mp4"), clipInfo(600, true, QSize(1920, 1080), 90)), t600(0));
    // A source rotated by 90 gives a default angle of −π/2, and new items start at that default.
    QCOMPARE(portrait->defaultRadians(), -std::numbers::pi / 2);
    QCOMPARE(portrait->radians(), portrait->defaultRadians());

    // Four quarter turns to the left add a full turn; the value is not wrapped.
    for (int i = 0; i < 4; ++i)
        portrait->setRadians(portrait->radians() + std::numbers::pi / 2);
    // The compare uses a 1e-12 tolerance, since four additions of π/2 need not hit the exact
    // double.
    QVERIFY(std::abs(portrait->radians() - (portrait->defaultRadians() + 2 * std::numbers::pi)) < 1e-12);
    // A NaN angle must not leave the item with a non-finite value.
    portrait->setRadians(std::nan(""));
    QVERIFY(std::isfinite(portrait->radians()));
}

void QMAVItemTimingTest::stackFrameFitsTheSource_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QSize>("naturalSize");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRectF>("frame");

    // In the 16:9 rows the fitted box is 360 high. A 1920×1080 source then gets width 640, and the
    // offsets (320, 180) are consistent with centring in 1280×720.
    QTest::newRow("16:9 landscape") << 0 << QSize(1920, 1080) << 0 << QRectF(320, 180, 640, 360);
    // A 1080×1920 source at height 360 is 360 × 1080 / 1920 = 202.5 wide, and (1280 − 202.5) / 2 =
    // 538.75.
    QTest::newRow("16:9 portrait") << 0 << QSize(1080, 1920) << 0 << QRectF(538.75, 180, 202.5, 360);
    // A rotation of 90 makes a landscape source fit like the portrait one above.
    QTest::newRow("16:9 turned landscape") << 0 << QSize(1920, 1080) << 90 << QRectF(538.75, 180, 202.5, 360);
    // In the 9:16 row the box is 360 wide, the height is 360 × 1080 / 1920 = 202.5, and the frame
    // is centred as before.
    QTest::newRow("9:16 landscape") << 1 << QSize(1920, 1080) << 0 << QRectF(180, 538.75, 360, 202.5);
    // With no natural size the frame is a square 360 box.
    QTest::newRow("unknown size") << 4 << QSize() << 0 << QRectF(180, 180, 360, 360);
}

void QMAVItemTimingTest::stackFrameFitsTheSource()
{
    QFETCH(int, ratio);
    QFETCH(QSize, naturalSize);
    QFETCH(int, rotation);
    QFETCH(QRectF, frame);

    // Changes the shared default that init resets before the next test.
    QVERIFY(QMAVDefaultSettings::SetEditFrameRatio(ratio));
    FakeAssets assets;
    auto item = QMAVVideoStackItem::initWithAssetURL_atTime(
        assets.add(QStringLiteral("/m/s.mp4"), clipInfo(600, false, naturalSize, rotation)), t600(0));
    QCOMPARE(item->frame(), frame);
    QCOMPARE(item->maskImageName(), QString());
    QCOMPARE(item->animationType(), 0);
}

void QMAVItemTimingTest::separateAudioCarriesTheClipsSound()
{
    FakeAssets assets;
    // The clip is made with sound, so the video reports containAudio.
    const QUrl url = assets.add(QStringLiteral("/m/talk.mp4"), clipInfo(6000, true));
    auto video = QMAVVideoItem::initWithAssetURL_atTime(url, t600(1200));
    // Speed, range, volume and fades are set to values different from the defaults, so each copy
    // into the audio item can be seen.
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*video, 2.0));
    QVERIFY(video->setTimeRange(r600(300, 1500)));
    video->setVolume(0.8);
    video->setFadeIn(0.5);
    video->setFadeOut(1.5);
    QVERIFY(video->containAudio());

    // The file is gone by now: the audio item keeps what the clip knew about it.
    assets.remove(url.toLocalFile());
    // The asset file is removed before this call, so the audio item must take the asset from the
    // clip rather than probe the path again.
    const std::shared_ptr<QMAVAudioItem> audio = video->separateAudio();
    QVERIFY(audio);
    // The video is now marked as separated, which separateAudioRefusesTwiceAndSilentClips relies
    // on to refuse a second separation.
    QVERIFY(video->isSeparatedAudio());
    QCOMPARE(audio->assetUrl(), url);
    QCOMPARE(audio->asset(), video->asset());
    QCOMPARE(audio->startTime(), t600(1200));
    QCOMPARE(audio->speed(), 2.0);
    QCOMPARE(audio->timeRange(), r600(300, 1500));
    QCOMPARE(audio->sourceRange(), video->sourceRange());
    QCOMPARE(audio->volume(), 0.8);
    QCOMPARE(audio->fadeIn(), 0.5);
    QCOMPARE(audio->fadeOut(), 1.5);
    // Unlike the copied values, track code and track ID are not taken from the video: the audio
    // item gets the audio code and the audio default ID, and it is left unregistered.
    QCOMPARE(audio->trackCode(), QMAVTrackCode::Audio);
    QCOMPARE(audio->trackID(), QMAVAudioItem::kDefaultTrackID);
    QVERIFY(!audio->isRegistered());
}

void QMAVItemTimingTest::separateAudioRefusesTwiceAndSilentClips()
{
    FakeAssets assets;
    auto video = QMAVVideoItem::initWithAssetURL_atTime(assets.add(QStringLiteral("/m/a.mp4"), clipInfo(600)), t600(0));
    // The first separation succeeds and the second returns null.
    QVERIFY(video->separateAudio());
    QVERIFY(!video->separateAudio());

    auto silent = QMAVVideoItem::initWithAssetURL_atTime(
        assets.add(QStringLiteral("/m/silent.mp4"), clipInfo(600, false)), t600(0));
    // A clip made without sound yields no audio item and is not marked as separated.
    QVERIFY(!silent->separateAudio());
    QVERIFY(!silent->isSeparatedAudio());
}

void QMAVItemTimingTest::textLayerFontFollowsNamedStyle()
{
    QMAVTextLayerItem layer;
    // The named style is family, size, bold and underline, and font() is built from it.
    layer.setFontName(QStringLiteral("DejaVu Serif"));
    layer.setFontSize(30);
    layer.setIsBoldFont(true);
    layer.setHaveUnderLine(true);
    QCOMPARE(layer.font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(layer.font().pointSizeF(), 30.0);
    QVERIFY(layer.font().bold());
    QVERIFY(!layer.font().italic());
    QVERIFY(layer.font().underline());

    // The font panel sets the font alone: the named style stays.
    QFont panelFont(QStringLiteral("DejaVu Sans"));
    panelFont.setPointSizeF(18);
    // setFont replaces only the font: fontName and fontSize still report the named style, 30,
    // while font() reports 18.
    layer.setFont(panelFont);
    QCOMPARE(layer.font().pointSizeF(), 18.0);
    QCOMPARE(layer.fontName(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(layer.fontSize(), 30.0);

    layer.setColor(QColor(10, 20, 30));
    // attributes() is built from the panel font and the current colour.
    const QTextCharFormat format = layer.attributes();
    QCOMPARE(format.font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(format.foreground().color(), QColor(10, 20, 30));

    // A negative size, a size of 1e6, an invalid colour and an unknown alignment name are each
    // ignored. Alignment was never set, so "center" is the default that survives.
    layer.setFontSize(-4);
    layer.setFontSize(1e6);
    layer.setColor(QColor());
    layer.setAlignmentMode(QStringLiteral("diagonal"));
    QCOMPARE(layer.fontSize(), 30.0);
    QCOMPARE(layer.color(), QColor(10, 20, 30));
    QCOMPARE(layer.alignmentMode(), QStringLiteral("center"));
}

void QMAVItemTimingTest::alignmentNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("alignment"); // -1: not a name
    QTest::newRow("left") << "left" << int(QMAVTextAlignment::Left);
    QTest::newRow("right") << "right" << int(QMAVTextAlignment::Right);
    QTest::newRow("center") << "center" << int(QMAVTextAlignment::Center);
    QTest::newRow("justified") << "justified" << int(QMAVTextAlignment::Justified);
    QTest::newRow("natural") << "natural" << int(QMAVTextAlignment::Natural);
    // Matching is exact: capital letters, another spelling, padding and the empty string are all
    // refused.
    QTest::newRow("capitals") << "Left" << -1;
    QTest::newRow("british spelling") << "centre" << -1;
    QTest::newRow("padded") << " left" << -1;
    QTest::newRow("empty") << "" << -1;
}

void QMAVItemTimingTest::alignmentNames()
{
    QFETCH(QString, name);
    QFETCH(int, alignment);
    const std::optional<QMAVTextAlignment> parsed = parseTextAlignment(name);
    QCOMPARE(parsed.has_value(), alignment >= 0);
    QCOMPARE(QMAVTextLayerItem::isAlignmentMode(name), alignment >= 0);
    QMAVTextLayerItem layer;
    // Sets "right" first, so a refused name visibly leaves the alignment at Right.
    layer.setAlignmentMode(QStringLiteral("right"));
    layer.setAlignmentMode(name);
    if (!parsed) {
        QCOMPARE(layer.alignment(), QMAVTextAlignment::Right); // refused
        return;
    }
    QCOMPARE(int(*parsed), alignment);
    // The name is the stored form: it comes back letter for letter.
    QCOMPARE(textAlignmentName(*parsed), name);
    QCOMPARE(layer.alignment(), *parsed);
    QCOMPARE(layer.alignmentMode(), name);
}

void QMAVItemTimingTest::titleFromTemplateElements()
{
    // The frame string gives fractions: 0.25 × 1280 = 320, 0.5 × 720 = 360, 0.5 × 1280 = 640 and
    // 0.25 × 720 = 180. The hex colour becomes red, (255, 0, 0).
    const QVariantMap first{{"text", "Hello"},
                            {"fontName", "DejaVu Sans"},
                            {"fontSize", 64},
                            {"color", "#FF0000"},
                            {"isBoldFont", true},
                            {"alignmentMode", "left"},
                            {"textShadow", true},
                            {"bgRadius", 6.5},
                            {"animationType", 2},
                            {"frame", "{{0.25, 0.5}, {0.5, 0.25}}"}};
    const QList<QMAVTextItemPtr> elements{QMAVTextItem::initWithDictionary(first),
                                          QMAVTextItem::initWithDictionary({{"text", "World"}})};

    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("Simple"),
                                                                             QStringLiteral("bg_banner"), elements,
                                                                             t600(600));
    QCOMPARE(title->title(), QStringLiteral("Simple"));
    QCOMPARE(title->bgImageName(), QStringLiteral("bg_banner"));
    QCOMPARE(title->textArray().size(), 2);
    const auto layer = title->textArray().at(0);
    QCOMPARE(layer->text(), QStringLiteral("Hello"));
    QCOMPARE(layer->fontName(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(layer->fontSize(), 64.0);
    QCOMPARE(layer->color(), QColor(255, 0, 0));
    QVERIFY(layer->isBoldFont());
    QVERIFY(layer->font().bold());
    QCOMPARE(layer->alignmentMode(), QStringLiteral("left"));
    QVERIFY(layer->textShadow());
    QCOMPARE(layer->bgRadius(), 6.5);
    QCOMPARE(layer->animationType(), 2);
    QCOMPARE(layer->frame(), QRectF(320, 360, 640, 180)); // fractions of 1280 × 720
    // The second element has no frame key and gets (128, 288, 1024, 144), which is 0.1, 0.4, 0.8
    // and 0.2 of 1280 × 720.
    QCOMPARE(title->textArray().at(1)->frame(), QRectF(128, 288, 1024, 144));
    QVERIFY(title->photoLayer());
    QCOMPARE(title->photoLayer()->imageName(), QStringLiteral("bg_banner"));
    // A background name gives a photo layer that covers the whole 1280 × 720 area.
    QCOMPARE(title->photoLayer()->frame(), QRectF(0, 0, 1280, 720));

    // The same elements with an empty background name give no photo layer.
    auto plain = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("Plain"), QString(),
                                                                             elements, t600(0));
    QVERIFY(!plain->photoLayer());
}

void QMAVItemTimingTest::templateDictionaryWithWrongTypesKeepsDefaults()
{
    // A default-built text item gives the values that every rejected key must leave in place.
    const QMAVTextItem defaults;
    // Each key has the wrong type or an unusable value, such as an int instead of a bool, a colour
    // name instead of hex, a fraction for an integer, or a frame missing a number. An unknown key
    // must be ignored without disturbing the rest.
    const QMAVTextItemPtr element = QMAVTextItem::initWithDictionary({{"text", 12},
                                                                      {"fontName", QStringList{"x"}},
                                                                      {"fontSize", "big"},
                                                                      {"color", "red"},
                                                                      {"isBoldFont", 1},
                                                                      {"alignmentMode", "diagonal"},
                                                                      {"bgRadius", -3},
                                                                      {"animationType", 1.5},
                                                                      {"frame", "{{0, 0}, {1}}"},
                                                                      {"unknownKey", "ignored"}});
    QCOMPARE(element->text, defaults.text);
    QCOMPARE(element->fontName, defaults.fontName);
    QCOMPARE(element->fontSize, defaults.fontSize);
    QCOMPARE(element->color, defaults.color);
    QCOMPARE(element->isBoldFont, defaults.isBoldFont);
    QCOMPARE(element->alignmentMode, defaults.alignmentMode);
    QCOMPARE(element->bgRadius, defaults.bgRadius);
    QCOMPARE(element->animationType, defaults.animationType);
    QCOMPARE(element->frame, defaults.frame);
}

void QMAVItemTimingTest::onlyLocalFilesAreSources()
{
    FakeAssets assets;
    assets.add(QStringLiteral("/m/clip.mp4"), clipInfo(600));
    // The clip is registered at /m/clip.mp4, but an https URL with the same path is still refused:
    // the URL stays empty, the asset is invalid and the range has zero length.
    auto remote = QMAVVideoItem::initWithAssetURL_atTime(QUrl(QStringLiteral("https://example.com/m/clip.mp4")),
                                                         t600(0));
    QVERIFY(remote->assetUrl().isEmpty());
    QVERIFY(!remote->asset().valid);
    QCOMPARE(remote->timeRange(), r600(0, 0));

    // A file URL resolves to the local path, which FakeAssets answers.
    auto local = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(QStringLiteral("/m/clip.mp4")), t600(0));
    QCOMPARE(local->assetPath(), QStringLiteral("/m/clip.mp4"));
    QVERIFY(local->asset().valid);
}

void QMAVItemTimingTest::itemsTravelInNotifications()
{
    auto item = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("rain"), t600(0));
    // The item is wrapped as a notification's object and must come back unchanged.
    const Notification notification{QStringLiteral("KNotificationEditFile"), QMAVBaseItem::toVariant(item), {}};
    // Compares shared pointers, so it must be the same item, not an equal copy.
    QCOMPARE(QMAVBaseItem::fromVariant(notification.object), QMAVBaseItemPtr(item));
    QCOMPARE(QMAVBaseItem::fromVariantAs<QMAVOverLayerItem>(notification.object), item);
    // The cast to QMAVMainItem fails for an overlay, and an int or an empty variant yields null.
    QVERIFY(!QMAVBaseItem::fromVariantAs<QMAVMainItem>(notification.object));
    QVERIFY(!QMAVBaseItem::fromVariant(QVariant(5)));
    QVERIFY(!QMAVBaseItem::fromVariant(QVariant()));
    // Archived objects arrive as ArchivablePtr.
    QCOMPARE(QMAVBaseItem::fromVariant(QVariant::fromValue(ArchivablePtr(item))), QMAVBaseItemPtr(item));
}

void QMAVItemTimingTest::realFilesAreProbed()
{
    // Unlike the other tests, this one writes real media with MediaFixtures into a temporary
    // folder that is removed when the test ends.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString clip = MediaFixtures::solidVideo(folder.path(), QStringLiteral("clip.mp4"), Qt::red, 2.0,
                                                   QSize(320, 240), true);
    const QString silent = MediaFixtures::solidVideo(folder.path(), QStringLiteral("silent.mp4"), Qt::blue, 1.0,
                                                     QSize(160, 120), false);
    const QString picture = MediaFixtures::solidImage(folder.path(), QStringLiteral("still.png"), Qt::green);
    QVERIFY(!clip.isEmpty() && !silent.isEmpty() && !picture.isEmpty());

    auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(clip), t600(0));
    QVERIFY(video->asset().valid);
    QVERIFY(video->containAudio());
    QCOMPARE(video->asset().naturalSize, QSize(320, 240));
    // A 2 s video is 1200 at timescale 600. The 30 tolerance (0.05 s) allows for the probed
    // length, and the message prints the actual duration.
    QVERIFY2(std::abs(video->duration().value - 1200) <= 30, qPrintable(video->duration().description()));
    QCOMPARE(video->timeRange(), CMTimeRange(r600(0, video->duration().value)));

    auto mute = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(silent), t600(0));
    QVERIFY(mute->asset().valid);
    QVERIFY(!mute->containAudio());

    auto still = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(picture), t600(0));
    QVERIFY(still->asset().isStill);
    // The still is probed for its size and gets the 2400 default range, not a source length.
    QCOMPARE(still->asset().naturalSize, QSize(64, 48));
    QCOMPARE(still->timeRange(), r600(0, 2400));

    auto missing = QMAVAudioItem::initWithAssetURL_atTime(
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.m4a"))), t600(0));
    // A path with no file gives an invalid asset and zero duration rather than a failure.
    QVERIFY(!missing->asset().valid);
    QCOMPARE(missing->duration(), t600(0));
}

OVRIN_TEST_MAIN(QMAVItemTimingTest)
#include "tst_QMAVItemTiming.moc"
