/*
 * Tests QMAVTransportBar in its Window and FullScreenBar placements against the shared video
 * player. A ten-second solid clip is made once per run and appended as the main clip where a test
 * needs something to play. init and cleanup reset the shared player, builder, default settings and
 * language, so each test starts with no clip. The play button's look is checked by comparing its
 * image with a named resource image.
 */
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMSlider.h"
#include "Widgets/QMSliderCell.h"
#include "Platform/Dispatch.h"
#include "Preview/QMAVPreViewObserverStep.h"
#include "Preview/QMAVTransportBar.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace CompositionTestSupport;
using Placement = QMAVTransportBar::Placement;
Q_DECLARE_METATYPE(Placement)

namespace {

QMAVVideoPlayer &transportPlayer()
{
    return QMAVVideoPlayer::sharedInstance();
}

// Compares pixels through QImage, so two pixmaps made from the same resource count as equal even
// when they are different objects.
bool looksLike(QMHoverButton *button, const QString &name)
{
    return button->image().toImage() == QPixmap::fromImage(ResourceFolder::imageNamed(name)).toImage();
}

} // namespace

class tst_QMAVTransportBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_tenSeconds;

    // Appends the clip, polls until the builder has no update scheduled, then processes pending
    // events so queued results are delivered before the test acts.
    void loadTenSeconds()
    {
        appendMainClip(m_tenSeconds);
        QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_tenSeconds = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("ten.mp4"), QColor(0, 0, 255), 10.0,
                                                 QSize(32, 18), false);
        QVERIFY(!m_tenSeconds.isEmpty());
    }

    void init()
    {
        setDispatchTimeScale(0.05);
        QMAVVideoPlayer::resetSharedInstanceForTests();
        QMAVBuilder::resetSharedInstanceForTests();
        QMAVDefaultSettings::resetForTests();
        AppSettings::resetLanguageForTests();
        AppSettings::readEnglishLang();
    }

    void cleanup()
    {
        QMAVVideoPlayer::resetSharedInstanceForTests();
        QMAVBuilder::resetSharedInstanceForTests();
        QMAVDefaultSettings::resetForTests();
        setDispatchTimeScale(1.0);
    }

    // The play button shows what the player does, at once, whoever started or stopped it;
    // two transports on one player agree without knowing of each other.
    void playLookFollowsThePlayer()
    {
        QMAVTransportBar window(Placement::Window, nullptr);
        QMAVTransportBar bar(Placement::FullScreenBar, nullptr);
        // Both transports follow the one shared player and neither is told about the other. After
        // every step below, both must show the same look.
        for (QMAVTransportBar *transport : {&window, &bar})
            transport->followPlayer();
        // Nothing to play: the play look stays.
        bar.togglePlay();
        QVERIFY(!transportPlayer().isPlaying());
        QVERIFY(looksLike(window.playButton(), QStringLiteral("playPlay")));

        loadTenSeconds();
        const struct
        {
            const char *what;
            std::function<void()> act;
            bool playing;
        } steps[] = {
            {"the bar's button plays", [&] { bar.playButton()->click(); }, true},
            {"the player pauses", [] { transportPlayer().pause(); }, false},
            {"the player plays", [] { transportPlayer().play(); }, true},
            {"the window's button pauses", [&] { window.playButton()->click(); }, false},
            {"the window's button plays", [&] { window.togglePlay(); }, true},
            {"stop", [&] { window.stopButton()->click(); }, false},
        };
        for (const auto &step : steps) {
            step.act();
            QVERIFY2(transportPlayer().isPlaying() == step.playing, step.what);
            const QString look = step.playing ? QStringLiteral("playPause") : QStringLiteral("playPlay");
            for (QMAVTransportBar *transport : {&window, &bar})
                QVERIFY2(looksLike(transport->playButton(), look), step.what);
        }
        // Stop leaves the player stopped at time zero, not where it paused.
        QCOMPARE(transportPlayer().currentPlayer()->currentTime(), at600(0));

        // A new player (a preview, a reset) is followed from the next followPlayer on.
        QMAVVideoPlayer::resetSharedInstanceForTests();
        loadTenSeconds();
        transportPlayer().play();
        window.followPlayer();
        QVERIFY(looksLike(window.playButton(), QStringLiteral("playPause")));
        transportPlayer().pause();
        QVERIFY(looksLike(window.playButton(), QStringLiteral("playPlay")));
    }

    // A dragged knob scrubs at 1/600 s; its release lands on the whole second below it in
    // the window and where it was let go in the full-screen bar.
    void releaseOfADraggedKnob_data()
    {
        QTest::addColumn<Placement>("placement");
        QTest::addColumn<double>("knob");
        QTest::addColumn<int>("dragged");  // 1/600 s
        QTest::addColumn<int>("released"); // 1/600 s
        // Knob values are percentages of the 10 s clip, so 37 % is 3.7 s, or 2220. The window
        // releases to 1800 (3 s). At 29.9 %, or 1794, it drops to 1200 (2 s) rather than rising to
        // 3 s. The bar keeps 2220 and 3300 as dragged.
        QTest::newRow("window, 37 %") << Placement::Window << 37.0 << 2220 << 1800;
        QTest::newRow("window, just below a second") << Placement::Window << 29.9 << 1794 << 1800 - 600;
        QTest::newRow("bar, 37 %") << Placement::FullScreenBar << 37.0 << 2220 << 2220;
        QTest::newRow("bar, 55 %") << Placement::FullScreenBar << 55.0 << 3300 << 3300;
    }

    void releaseOfADraggedKnob()
    {
        QFETCH(Placement, placement);
        QFETCH(double, knob);
        QFETCH(int, dragged);
        QFETCH(int, released);
        loadTenSeconds();
        QMAVTransportBar transport(placement, nullptr);
        transport.resize(600, 72);
        QMSlider *slider = transport.progressSlider();
        // The slider cell's tracking callbacks are called directly, so no mouse is needed. Start
        // marks the transport as dragged, setDoubleValue with seekToSlider scrubs, and stop with
        // mouseIsUp true performs the release.
        transport.SliderCell_startTrackAt(slider->cell(), QPointF());
        QVERIFY(transport.isDragged());
        slider->setDoubleValue(knob);
        transport.seekToSlider();
        QCOMPARE(transportPlayer().currentPlayer()->currentTime(), at600(dragged));
        transport.SliderCell_stopTracking_at_inView_mouseIsUp(slider->cell(), QPointF(), QPointF(), slider, true);
        QVERIFY(!transport.isDragged());
        QCOMPARE(transportPlayer().currentPlayer()->currentTime(), at600(released));
    }

    // One observer call as each placement writes it.
    void observerStepByPlacement()
    {
        // Sets minimum 20, maximum 80, a float progress of 50.7 and an integer miniProgress of 50,
        // so the two placements can be told apart by which values they use.
        QMAVPreViewObserverStep step;
        step.sliderMinimum = 20;
        step.sliderMaximum = 80;
        step.setsTimes = true;
        step.elapsed = 5;
        step.length = 10;
        step.movesSliders = true;
        step.progress = 50.7f;
        step.miniProgress = 50;
        QMAVTransportBar window(Placement::Window, nullptr);
        QMAVTransportBar bar(Placement::FullScreenBar, nullptr);
        window.show(step);
        bar.show(step);
        // The window joins both times in one field and uses the step's minimum and the float
        // progress. The bar splits the times over two fields, keeps minimum 0 and takes
        // miniProgress. The window has no total field and the bar has no stop button.
        QCOMPARE(window.timeField()->text(), QStringLiteral("00:00:05.00 / 00:00:10.00"));
        QCOMPARE(window.progressSlider()->minValue(), 20.0);
        QCOMPARE(window.progressSlider()->doubleValue(), double(50.7f));
        QVERIFY(!window.totalTimeField());
        QCOMPARE(bar.timeField()->text(), QStringLiteral("00:00:05.00"));
        QCOMPARE(bar.totalTimeField()->text(), QStringLiteral("00:00:10.00"));
        QCOMPARE(bar.progressSlider()->minValue(), 0.0);
        QCOMPARE(bar.progressSlider()->doubleValue(), 50.0);
        QVERIFY(!bar.stopButton());
        // While a knob is dragged the step leaves it alone.
        step.movesSliders = false;
        step.progress = 10;
        window.show(step);
        QCOMPARE(window.progressSlider()->doubleValue(), double(50.7f));
    }
};

OVRIN_TEST_MAIN(tst_QMAVTransportBar)
#include "tst_QMAVTransportBar.moc"
