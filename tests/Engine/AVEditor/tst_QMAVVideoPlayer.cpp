/*
 * Exercises the shared video player through the shared builder. Each test appends clips with
 * CompositionTestSupport, lets the builder's scheduled update run, then seeks, scrubs, steps,
 * plays or previews. It checks times on the platform player and the centre colour of pictures
 * caught from pictureShown. Times are mostly given in 1/600 s ticks through at600, so at600(1200)
 * is the two-second red-then-blue clip's end. The media files are made once per test case. init
 * and cleanup reset the shared player, builder and default settings around every test, so no test
 * sees another's project, edit or preview.
 */
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVDemoProgram.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVPlayerLayer.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace CompositionTestSupport;

namespace {

// Pure primaries lie far apart, so near() on one centre pixel tells the clips and their two halves
// apart.
const QColor kRedPaint(255, 0, 0);
const QColor kBluePaint(0, 0, 255);
const QColor kLimePaint(0, 255, 0);

// Looked up on every use rather than held, since init and cleanup reset the shared instance.
QMAVVideoPlayer &player()
{
    return QMAVVideoPlayer::sharedInstance();
}

// Sampling the middle keeps the check away from the picture's edges.
QRgb centrePixel(const QImage &image)
{
    return pixelAt(image, 0.5, 0.5);
}

// A layer that keeps what it is handed.
class RecordingLayer : public QObject, public QMAVPlayerLayer
{
public:
    // Both lists grow together, so times[i] is the time that pictures[i] was composed for.
    void displayPlayerPicture(const QImage &picture, double seconds) override
    {
        pictures.append(picture);
        times.append(seconds);
    }
    QList<QImage> pictures;
    QList<double> times;
};

} // namespace

// QtTest runs init before and cleanup after each slot, and runs data-driven slots once per row of
// their _data slot.
class QMAVVideoPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void seeksShowThePictureOfExactlyThatTime_data();
    void seeksShowThePictureOfExactlyThatTime();
    void scrubbingShowsAPictureAtOnceThenTheExactOne();
    void picturesReachTheGivenView();
    void stepsMoveOneFrameAndStayInside();
    void playToTheEndStopsAtTheDurationAndCallsOnce();
    void editsShowWithoutARestart();
    void liveSettingsShowInThePausedPicture();
    void editModeKeepsPlaybackInsideTheClip();
    void filePreviewReplacesTheProjectUntilEndPreView();
    void brokenOrMissingPreviewsChangeNothing_data();
    void brokenOrMissingPreviewsChangeNothing();
    void pictureAndDemoPreviews();
    void volumeIsClamped_data();
    void volumeIsClamped();
    void heldObserversDoNotPileUp();
    void playsWithoutASoundDevice();

private:
    /** Waits for a picture composed at @p seconds after the spy was made; null when none came. */
    QImage waitForPicture(QSignalSpy &spy, double seconds);
    void processUpdates();

    // Holds every generated fixture for the whole test case and is removed with the test object.
    QTemporaryDir m_media;
    QString m_redThenBlue; // red for 1 s, then blue for 1 s
    QString m_lime;        // 1 s, with sound
    QString m_image;
};

// Builds the fixtures once: a two-second clip that is red then blue, a one-second lime clip with
// sound at 64x48, and a still blue image.
void QMAVVideoPlayerTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_redThenBlue = twoColourVideo(m_media.path(), QStringLiteral("red-blue.mp4"), kRedPaint, kBluePaint);
    m_lime = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("lime.mp4"), kLimePaint, 1.0, QSize(64, 48), true);
    m_image = MediaFixtures::solidImage(m_media.path(), QStringLiteral("blue.png"), kBluePaint);
    // An empty path means a fixture could not be made, and every later test depends on them.
    QVERIFY(!m_redThenBlue.isEmpty() && !m_lime.isEmpty() && !m_image.isEmpty());
}

void QMAVVideoPlayerTest::init()
{
    // Each test runs with the dispatch time scale at 0.05. Tests that depend on real timing set it
    // back to 1.0 themselves, and cleanup always does.
    setDispatchTimeScale(0.05);
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    // Small pictures keep the tests fast; the player follows the ratio's size.
}

void QMAVVideoPlayerTest::cleanup()
{
    // Resets the same singletons as init, so a preview, edit or play started here cannot reach the
    // next test.
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    setDispatchTimeScale(1.0);
}

// Scans the spy from its newest entry backward, matching argument 1 (the seconds) within 1e-6 and
// returning argument 0 (the image). The newest match wins, so a redraw at the same time, as after
// a brightness change, replaces the older picture.
QImage QMAVVideoPlayerTest::waitForPicture(QSignalSpy &spy, double seconds)
{
    auto found = [&]() -> QImage {
        for (int i = spy.size() - 1; i >= 0; --i)
            if (std::abs(spy.at(i).at(1).toDouble() - seconds) < 1e-6)
                return spy.at(i).at(0).value<QImage>();
        return {};
    };
    // After 10 s it only warns and returns a null image, and the caller's size or colour check
    // then fails.
    if (!QTest::qWaitFor([&] { return !found().isNull(); }, 10000))
        qWarning("no picture at %f s", seconds);
    return found();
}

// Lets the builder's queued "updatePlayer" post run.
void QMAVVideoPlayerTest::processUpdates()
{
    // The wait comes first: processing events before the builder has queued its post would run
    // nothing, and the test would check a player that has not been updated yet.
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCoreApplication::processEvents();
}

// Each row seeks to target, which may use any timescale, and expects a picture composed at
// pictureSeconds with the given centre colour.
void QMAVVideoPlayerTest::seeksShowThePictureOfExactlyThatTime_data()
{
    QTest::addColumn<CMTime>("target");
    QTest::addColumn<double>("pictureSeconds");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("middle of red") << at600(300) << 0.5 << kRedPaint;
    // At 30 frames per second, 29/30 s is the last frame before the switch to blue at 1 s.
    QTest::newRow("last red frame") << CMTimeMake(29, 30) << 29.0 / 30.0 << kRedPaint;
    QTest::newRow("first blue frame") << CMTimeMake(1000, 1000) << 1.0 << kBluePaint;
    // 135000 / 90000 = 1.5 s, which lies in the blue half.
    QTest::newRow("blue, 90 kHz") << CMTimeMake(135000, 90000) << 1.5 << kBluePaint;
    // A 50 s seek is clamped. The picture shown is composed one engine tick before the 2 s end (2
    // - 1/600), while the clock itself rests at the end.
    QTest::newRow("past the end: last picture") << CMTimeMake(50, 1) << 2.0 - 1.0 / 600 << kBluePaint;
}

void QMAVVideoPlayerTest::seeksShowThePictureOfExactlyThatTime()
{
    QFETCH(CMTime, target);
    QFETCH(double, pictureSeconds);
    QFETCH(QColor, colour);
    appendMainClip(m_redThenBlue);
    processUpdates();
    QSignalSpy shown(&player(), &QMAVVideoPlayer::pictureShown);
    player().seekToTime(target);
    const QImage picture = waitForPicture(shown, pictureSeconds);
    // The picture takes the default play frame size, not the clip's own size.
    QCOMPARE(picture.size(), QMAVDefaultSettings::playFrameSize().toSize());
    QVERIFY2(near(centrePixel(picture), colour), qPrintable(describe(centrePixel(picture))));
    // Expected time is the target converted to the engine timescale and capped at 1200 ticks. For
    // the 50 s row that gives at600(1200), while the picture is at 2 - 1/600.
    QCOMPARE(player().currentPlayer()->currentTime(),
             CMTimeMinimum(target.convertScale(kEngineTimescale), at600(1200)));
}

void QMAVVideoPlayerTest::scrubbingShowsAPictureAtOnceThenTheExactOne()
{
    appendMainClip(m_redThenBlue);
    processUpdates();
    QSignalSpy shown(&player(), &QMAVVideoPlayer::pictureShown);
    // Both parts are required, so a quick near picture shown at the right time does not count as
    // exact.
    const auto exactAt = [&](double seconds) {
        return player().isShownPictureExact() && std::abs(player().currentPictureSeconds() - seconds) < 1e-9;
    };

    // A step of a drag moves the time at once and shows a picture of it.
    player().scrubToTime(at600(300));
    // The scrub moves the clock before any picture is made.
    QCOMPARE(player().currentPlayer()->currentTime(), at600(300));
    QVERIFY(near(centrePixel(waitForPicture(shown, 0.5)), kRedPaint));
    // The pointer rests: the exact picture follows by itself.
    QTRY_VERIFY(exactAt(0.5));
    // The exact picture replaces the near one without a further call.
    QVERIFY(near(centrePixel(player().currentPicture()), kRedPaint));

    // Steps on, then the release: the exact picture of where the drag ended.
    player().scrubToTime(at600(660));
    // 660 ticks is 1.1 s and 900 is 1.5 s. endScrub makes the exact picture of the last step only.
    player().scrubToTime(at600(900));
    player().endScrub();
    QTRY_VERIFY(exactAt(1.5));
    QVERIFY(near(centrePixel(player().currentPicture()), kBluePaint));
    QCOMPARE(player().currentPlayer()->currentTime(), at600(900));
    // A click seeks and shows the exact picture, as it did.
    player().seekToTime(at600(120));
    // 120 ticks is 0.2 s.
    QTRY_VERIFY(exactAt(0.2));

    // Released on the last red picture, the decoders settle; playing goes on from there into the blue.
    player().scrubToTime(at600(560));
    // 590 ticks is 59/60 s (about 0.983 s), between the frames at 29/30 and 1.0 s, so the picture
    // is still red.
    player().scrubToTime(at600(590));
    player().endScrub();
    QTRY_VERIFY(exactAt(59.0 / 60));
    QVERIFY(near(centrePixel(player().currentPicture()), kRedPaint));
    // Playing starts only after the worker is idle again, that is, after the decoders have settled
    // on the released still.
    QTRY_VERIFY(player().isRenderIdle());
    setDispatchTimeScale(1.0);
    shown.clear();
    player().play();
    // Plays until a picture at or after 1 + 1/30 s, just past the first blue frame.
    QTRY_VERIFY(player().currentPictureSeconds() >= 1.0 + 1.0 / 30);
    player().pause();
    for (const QList<QVariant> &picture : shown) {
        const double seconds = picture.at(1).toDouble();
        // No picture shown during play may lie before the point the drag was released at.
        QVERIFY2(seconds >= 59.0 / 60 - 1e-9, qPrintable(QString::number(seconds)));
        QVERIFY2(near(centrePixel(picture.at(0).value<QImage>()), seconds < 1.0 ? kRedPaint : kBluePaint),
                 qPrintable(QStringLiteral("%1 s").arg(seconds)));
    }
}

void QMAVVideoPlayerTest::picturesReachTheGivenView()
{
    appendMainClip(m_redThenBlue);
    processUpdates();
    QSignalSpy shown(&player(), &QMAVVideoPlayer::pictureShown);
    player().seekToTime(at600(300));
    QVERIFY(near(centrePixel(waitForPicture(shown, 0.5)), kRedPaint));

    // A new layer gets the picture on screen at once, then every picture shown, with its time.
    RecordingLayer layer;
    // Setting the layer hands it the picture already on screen at once: one picture, at 0.5 s.
    player().setPlayParentLayer(&layer);
    QCOMPARE(player().playParentLayer(), &layer);
    QCOMPARE(layer.pictures.size(), 1);
    QCOMPARE(layer.times.first(), 0.5);
    QVERIFY(near(centrePixel(layer.pictures.first()), kRedPaint));
    player().seekToTime(at600(900));
    waitForPicture(shown, 1.5);
    QCOMPARE(layer.times.last(), 1.5);
    QVERIFY(near(centrePixel(layer.pictures.last()), kBluePaint));
    QCOMPARE(layer.pictures.last().size(), QMAVDefaultSettings::playFrameSize().toSize());

    // A second layer replaces the first; the first hears nothing more.
    RecordingLayer second;
    // Only the latest layer is handed pictures, so the first layer's count stays fixed from here
    // on.
    player().setPlayParentLayer(&second);
    const qsizetype firstCount = layer.pictures.size();
    shown.clear();
    player().seekToTime(at600(300));
    waitForPicture(shown, 0.5);
    QCOMPARE(layer.pictures.size(), firstCount);
    QCOMPARE(second.times.last(), 0.5);

    // Null, or an object that takes no pictures: no layer.
    player().setPlayParentLayer(nullptr);
    QCOMPARE(player().playParentLayer(), nullptr);
    QObject plain;
    // An object that does not implement QMAVPlayerLayer is refused with a warning, and the layer
    // stays null.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a player layer"));
    player().setPlayParentLayer(&plain);
    QCOMPARE(player().playParentLayer(), nullptr);

    // A layer that goes away is simply no longer handed anything.
    auto *passing = new RecordingLayer;
    player().setPlayParentLayer(passing);
    // Deleting the layer clears the player's layer, so the seek below hands nothing to freed
    // memory.
    delete passing;
    QCOMPARE(player().playParentLayer(), nullptr);
    shown.clear();
    player().seekToTime(at600(900));
    QVERIFY(near(centrePixel(waitForPicture(shown, 1.5)), kBluePaint));
}

// At 30 frames per second one frame is 20 ticks, so steps from 0 go 20, 40, back to 20, then stop
// at 0 instead of going below it.
void QMAVVideoPlayerTest::stepsMoveOneFrameAndStayInside()
{
    appendMainClip(m_redThenBlue);
    processUpdates();
    QMAVPlatformPlayer *platform = player().currentPlayer();
    player().nextStep();
    QCOMPARE(platform->currentTime(), at600(20));
    player().nextStep();
    QCOMPARE(platform->currentTime(), at600(40));
    player().preStep();
    QCOMPARE(platform->currentTime(), at600(20));
    player().preStep();
    player().preStep();
    QCOMPARE(platform->currentTime(), at600(0));

    // Between two frames a step lands on the neighbouring frame.
    player().seekToTime(at600(610));
    player().nextStep();
    QCOMPARE(platform->currentTime(), at600(620));
    player().seekToTime(at600(610));
    player().preStep();
    QCOMPARE(platform->currentTime(), at600(600));

    // 1195 is within a frame of the 1200 end. The next step lands on the end, and a further step
    // stays there.
    player().seekToTime(at600(1195));
    player().nextStep();
    QCOMPARE(platform->currentTime(), at600(1200));
    player().nextStep();
    QCOMPARE(platform->currentTime(), at600(1200));

    // A step pauses.
    player().play();
    QVERIFY(player().isPlaying());
    player().preStep();
    QVERIFY(!player().isPlaying());
}

// The observer fires every 1/8 s. Calls made while isEndingPlay is true are counted apart from the
// rest, and they must report the 1200-tick end and a player still marked as playing.
void QMAVVideoPlayerTest::playToTheEndStopsAtTheDurationAndCallsOnce()
{
    appendMainClip(m_redThenBlue);
    processUpdates();
    QMAVPlatformPlayer *platform = player().currentPlayer();
    int endingCalls = 0;
    int calls = 0;
    bool playingAtEnd = false;
    platform->addTimeObserver(CMTimeMake(1, 8), [&](const CMTime &time) {
        ++calls;
        if (platform->isEndingPlay()) {
            ++endingCalls;
            playingAtEnd = player().isPlaying();
            QCOMPARE(time, at600(1200));
        }
    });
    QSignalSpy ended(platform, &QMAVPlatformPlayer::playedToEnd);
    player().seekToTime(at600(900));
    player().play();
    // Waits up to 10 s for the single end signal.
    QVERIFY(ended.wait(10000));
    // Further looks at the clock, and the calls they queue, end nothing more.
    QCoreApplication::sendPostedEvents();
    platform->pump();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(endingCalls, 1);
    QVERIFY(playingAtEnd);   // a host can tell the end from a pause
    QVERIFY(calls >= 2);     // the play call, the end call
    QVERIFY(!player().isPlaying());
    QCOMPARE(platform->currentTime(), at600(1200));
    QCOMPARE(platform->currentItem()->duration(), at600(1200));

    // Play at the end starts again from the beginning (on the real clock: the check has a second).
    setDispatchTimeScale(1.0);
    player().play();
    QVERIFY(player().isPlaying());
    QVERIFY(platform->currentTime() < at600(600));
    player().pause();
}

// The item object must stay the same across an edit, so observers tied to it keep working.
void QMAVVideoPlayerTest::editsShowWithoutARestart()
{
    appendMainClip(m_redThenBlue);
    processUpdates();
    QMAVPlatformPlayer *platform = player().currentPlayer();
    const auto item = platform->currentItem();
    player().seekToTime(at600(900));
    QSignalSpy shown(&player(), &QMAVVideoPlayer::pictureShown);
    QSignalSpy updates(&QMAVBuilder::sharedInstance(), &QMAVBuilder::refreshRequested);

    // A second clip lengthens what plays; the time and the item stay.
    appendMainClip(m_lime);
    processUpdates();
    QCOMPARE(platform->currentItem(), item);
    // Adding one second of lime takes the length from 1200 to 1800 ticks.
    QCOMPARE(item->duration(), at600(1800));
    QCOMPARE(platform->currentTime(), at600(900));
    // 1500 ticks is 2.5 s, inside the lime clip.
    player().seekToTime(at600(1500));
    const QImage lime = waitForPicture(shown, 2.5);
    QVERIFY2(near(centrePixel(lime), kLimePaint), qPrintable(describe(centrePixel(lime))));

    // While playing, a change goes on playing from where it was (on the real clock).
    setDispatchTimeScale(1.0);
    player().seekToTime(at600(0));
    player().play();
    QTRY_VERIFY(platform->currentTime() > at600(60));
    const CMTime before = platform->currentTime();
    // Removes the lime clip while playing. The length drops back to 1200 ticks, play goes on, and
    // the clock does not move backward.
    QMAVBuilder::sharedInstance().removeAsset(QMAVBuilder::sharedInstance().mainTrackItems().back());
    processUpdates();
    QVERIFY(player().isPlaying());
    QVERIFY(platform->currentTime() >= before);
    QCOMPARE(item->duration(), at600(1200));
    player().pause();
}

void QMAVVideoPlayerTest::liveSettingsShowInThePausedPicture()
{
    auto clip = appendMainClip(m_redThenBlue);
    processUpdates();
    QSignalSpy shown(&player(), &QMAVVideoPlayer::pictureShown);
    player().seekToTime(at600(300));
    QVERIFY(near(centrePixel(waitForPicture(shown, 0.5)), kRedPaint));

    // A live setting posts nothing; the player notices it by itself.
    shown.clear();
    // Only the clip's setting changes, and nothing is posted. The new picture must still come at
    // the same 0.5 s.
    clip->setBrightness(-1.0);
    const QImage darker = waitForPicture(shown, 0.5);
    QVERIFY2(qRed(centrePixel(darker)) < 128, qPrintable(describe(centrePixel(darker))));

    // refreshUI redraws at once.
    shown.clear();
    clip->setBrightness(0.0);
    // refreshUI asks for the redraw directly instead of waiting for the player to notice the
    // change.
    QMAVBuilder::sharedInstance().refreshUI();
    const QImage again = waitForPicture(shown, 0.5);
    QVERIFY2(near(centrePixel(again), kRedPaint), qPrintable(describe(centrePixel(again))));
}

// While the second clip is edited, the item spans only that clip, from 1200 to 1800 ticks. Seeks,
// replay and steps are kept inside that range.
void QMAVVideoPlayerTest::editModeKeepsPlaybackInsideTheClip()
{
    appendMainClip(m_redThenBlue);
    auto second = appendMainClip(m_lime);
    processUpdates();
    QMAVPlatformPlayer *platform = player().currentPlayer();
    QVERIFY(QMAVBuilder::sharedInstance().beginEditMainItem(second));
    processUpdates();
    QCOMPARE(player().editItem(), QMAVBaseItemPtr(second));
    QCOMPARE(platform->currentItem()->minimumTime(), at600(1200));
    QCOMPARE(platform->currentItem()->duration(), at600(1800));
    QCOMPARE(platform->currentTime(), at600(1200));

    player().seekToTime(at600(0));
    QCOMPARE(platform->currentTime(), at600(1200));
    player().seekToTime(CMTimeMake(100, 1));
    QCOMPARE(platform->currentTime(), at600(1800));
    QSignalSpy ended(platform, &QMAVPlatformPlayer::playedToEnd);
    player().replay();
    QVERIFY(player().isPlaying());
    QVERIFY(platform->currentTime() >= at600(1200));
    QVERIFY(ended.wait(10000));
    QCOMPARE(platform->currentTime(), at600(1800));
    player().preStep();
    // One frame back from the end, 1800 - 20 = 1780. From the clip's start at 1200 a step back
    // stays at 1200.
    QCOMPARE(platform->currentTime(), at600(1780));
    player().seekToTime(at600(1200));
    player().preStep();
    QCOMPARE(platform->currentTime(), at600(1200));

    // Ending the edit restores the full project, whose minimum time is 0 again.
    QMAVBuilder::sharedInstance().endEdit();
    processUpdates();
    QVERIFY(!player().editItem());
    QCOMPARE(platform->currentItem()->minimumTime(), at600(0));
    player().seekToTime(at600(0));
    QCOMPARE(platform->currentTime(), at600(0));
}

// Counts updatePlayer posts. Starting a preview and ending it each post exactly once.
void QMAVVideoPlayerTest::filePreviewReplacesTheProjectUntilEndPreView()
{
    appendMainClip(m_redThenBlue);
    processUpdates();
    QMAVPlatformPlayer *platform = player().currentPlayer();
    player().seekToTime(at600(300));
    int posts = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, NotificationNames::updatePlayer,
                                                    [&](const Notification &) { ++posts; });
    QSignalSpy shown(&player(), &QMAVVideoPlayer::pictureShown);

    QVERIFY(player().playWithPreViewSource_autoPlay(m_lime, false));
    QCOMPARE(posts, 1);
    QVERIFY(player().isPreviewing());
    QVERIFY(!player().isPlaying());
    QCOMPARE(platform->currentTime(), at600(0));
    // The preview's length comes from the file itself, so it is checked to within 0.1 s.
    QVERIFY(std::abs(platform->currentItem()->duration().seconds() - 1.0) < 0.1);
    QVERIFY(near(centrePixel(waitForPicture(shown, 0.0)), kLimePaint));

    // Edits of the project meanwhile do not replace the preview.
    appendMainClip(m_redThenBlue);
    processUpdates();
    QVERIFY(player().isPreviewing());
    QVERIFY(std::abs(platform->currentItem()->duration().seconds() - 1.0) < 0.1);
    QVERIFY(!player().editItem());

    // A second preview replaces the first; the project's time is still kept.
    QVERIFY(player().playWithPreViewSource_autoPlay(m_redThenBlue, true));
    QVERIFY(player().isPlaying());
    player().pause();

    shown.clear();
    posts = 0;
    player().endPreView();
    QCOMPARE(posts, 1);
    QVERIFY(!player().isPreviewing());
    QCOMPARE(platform->currentTime(), at600(300));
    // 2400 ticks is the first red-blue clip plus the one appended during the preview: the edit was
    // kept, just not shown.
    QCOMPARE(platform->currentItem()->duration(), at600(2400)); // with the clip added meanwhile
    QVERIFY(near(centrePixel(waitForPicture(shown, 0.5)), kRedPaint));

    // With no preview running, endPreView posts nothing.
    player().endPreView(); // nothing to end
    QCOMPARE(posts, 1);
}

// Each row names one way a preview can fail to start.
void QMAVVideoPlayerTest::brokenOrMissingPreviewsChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << QStringLiteral("missing");
    QTest::newRow("not a media file") << QStringLiteral("broken");
    QTest::newRow("relative path") << QStringLiteral("relative");
    QTest::newRow("unknown picture name") << QStringLiteral("image");
    QTest::newRow("unknown filter") << QStringLiteral("filter");
    QTest::newRow("no transition") << QStringLiteral("transition");
}

void QMAVVideoPlayerTest::brokenOrMissingPreviewsChangeNothing()
{
    QFETCH(QString, kind);
    appendMainClip(m_redThenBlue);
    processUpdates();
    player().seekToTime(at600(300));
    const auto item = player().playItem();
    // 4096 bytes of 'x' make a file that exists but is not media.
    QString broken = m_media.filePath(QStringLiteral("broken.mp4"));
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    int posts = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, NotificationNames::updatePlayer,
                                                    [&](const Notification &) { ++posts; });
    // Every failing call must return false and leave the item, the clock, the play state and the
    // post count as they were. The relative name is refused even though a lime.mp4 exists in the
    // media directory.
    bool started = true;
    if (kind == QLatin1String("missing"))
        started = player().playWithPreViewSource_autoPlay(m_media.filePath(QStringLiteral("gone.mp4")), true);
    else if (kind == QLatin1String("broken"))
        started = player().playWithPreViewSource_autoPlay(broken, true);
    else if (kind == QLatin1String("relative"))
        started = player().playWithPreViewSource_autoPlay(QStringLiteral("lime.mp4"), true);
    else if (kind == QLatin1String("image"))
        started = player().playWithImageName_autoPlay(QStringLiteral("no_such_picture_anywhere"), true);
    else if (kind == QLatin1String("filter"))
        started = player().playWithGLFilterType_autoPlay(99999, true);
    else
        started = player().playWithTransitionType_autoPlay(QMAVEffectCodes::TransitionNone, true);
    QVERIFY(!started);
    QVERIFY(!player().isPreviewing());
    QVERIFY(!player().isPlaying());
    QCOMPARE(player().playItem(), item);
    QCOMPARE(player().currentPlayer()->currentTime(), at600(300));
    QCOMPARE(posts, 0);
}

void QMAVVideoPlayerTest::pictureAndDemoPreviews()
{
    appendMainClip(m_redThenBlue);
    processUpdates();
    QSignalSpy shown(&player(), &QMAVVideoPlayer::pictureShown);

    // A picture is shown, not played.
    QVERIFY(player().playWithImageName_autoPlay(m_image, true));
    QVERIFY(!player().preViewImage().isNull());
    QVERIFY(!player().playItem());
    QVERIFY(!player().isPlaying());
    QVERIFY(near(centrePixel(waitForPicture(shown, 0.0)), kBluePaint));

    // The inverted sample picture.
    shown.clear();
    // The invert demo has a fixed length of kFilterSeconds. Its centre must be the sample
    // picture's centre inverted per channel, within 6.
    QVERIFY(player().playWithGLFilterType_autoPlay(QMAVEffectCodes::FilterInvert, false));
    QVERIFY(player().preViewImage().isNull());
    QCOMPARE(player().playItem()->duration(), CMTimeMakeWithSeconds(QMAVDemoProgram::kFilterSeconds, kEngineTimescale));
    const QImage inverted = waitForPicture(shown, 0.0);
    const QImage sample = QMAVDemoProgram::samplePicture(inverted.size());
    const QRgb s = centrePixel(sample);
    QVERIFY2(near(centrePixel(inverted), QColor(255 - qRed(s), 255 - qGreen(s), 255 - qBlue(s)), 6),
             qPrintable(describe(centrePixel(inverted)) + describe(s)));

    // A transition goes from the first sample picture to the second.
    shown.clear();
    // The dissolve starts on the first sample picture and ends on the second, which is checked one
    // tick before the end.
    QVERIFY(player().playWithTransitionType_autoPlay(QMAVEffectCodes::TransitionDissolve, false));
    QVERIFY(meanDifference(waitForPicture(shown, 0.0), QMAVDemoProgram::samplePicture(sample.size())) < 1.0);
    player().seekToTime(player().playItem()->duration());
    const double last = player().playItem()->duration().seconds() - 1.0 / 600;
    QVERIFY(meanDifference(waitForPicture(shown, last), QMAVDemoProgram::samplePicture(sample.size(), true)) < 1.0);

    // Ending the preview clears the still and restores the 1200-tick project.
    player().endPreView();
    QVERIFY(player().preViewImage().isNull());
    QCOMPARE(player().playItem()->duration(), at600(1200));
}

void QMAVVideoPlayerTest::volumeIsClamped_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside") << 0.3 << 0.3;
    QTest::newRow("silent") << 0.0 << 0.0;
    QTest::newRow("below") << -0.5 << 0.0;
    QTest::newRow("above") << 1.7 << 1.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    QTest::newRow("not a number: unchanged") << std::numeric_limits<double>::quiet_NaN() << 0.25;
}

void QMAVVideoPlayerTest::volumeIsClamped()
{
    QFETCH(double, volume);
    QFETCH(double, expected);
    player().setVolume(0.25);
    player().setVolume(volume);
    QCOMPARE(player().volume(), expected);
}

// The player keeps one observer. A second one replaces the first, so the count rises by one, and
// removing it returns to the starting count.
void QMAVVideoPlayerTest::heldObserversDoNotPileUp()
{
    QMAVPlatformPlayer *platform = player().currentPlayer();
    const int before = platform->observerCount();
    const auto first = platform->addPeriodicTimeObserverForInterval(CMTimeMake(1, 8), [](const CMTime &) {});
    player().addTimeObserver(first);
    const auto second = platform->addPeriodicTimeObserverForInterval(CMTimeMake(1, 8), [](const CMTime &) {});
    player().addTimeObserver(second);
    QCOMPARE(platform->observerCount(), before + 1);
    player().removeObserver(second);
    QCOMPARE(platform->observerCount(), before);
    QCOMPARE(QMAVPlayerTimeSource::current(), platform);
}

// The test environment has no sound device, yet a clip with sound must still advance past 0.2 s
// and show pictures.
void QMAVVideoPlayerTest::playsWithoutASoundDevice()
{
    appendMainClip(m_lime); // the clip has sound
    processUpdates();
    QVERIFY(!player().hasSoundOutput());
    player().play();
    QTRY_VERIFY(player().currentPlayer()->currentTime() > at600(120));
    QTRY_VERIFY(player().statistics().framesShown > 0);
    player().pause();
}

OVRIN_TEST_MAIN(QMAVVideoPlayerTest)
#include "tst_QMAVVideoPlayer.moc"
