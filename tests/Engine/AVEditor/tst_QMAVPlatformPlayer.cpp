/*
 * Drives a platform player with a hand-moved clock and checks which observer calls, signals and
 * times it produces. init builds a fresh player for each test, with an item from 0 to
 * engineTime(6000) and a clock that reads m_clock. record registers a periodic observer that logs
 * the time, rate and ending state at each call. advance moves m_clock, and settle delivers queued
 * calls on either side of pump. Play, pause, rate changes and seeks queue their observer calls
 * instead of making them, so the tests call settle before counting calls.
 */
#include "Engine/AVEditor/QMAVPlatformPlayer.h"
#include "Platform/Dispatch.h"
#include "TestSupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <vector>

// The platform player's time runs on a hand-moved clock here, so which
// observer calls happen is decided by the test, not by the machine's speed.

namespace {

// The tests treat 600 units as one second: 0.1 s on the clock moves the time by engineTime(60),
// and the item from init ends at engineTime(6000), 10 s in.
CMTime engineTime(int64_t value)
{
    return CMTimeMake(value, kEngineTimescale);
}

// Holds one entry per observer call, at the same index in all three vectors: the time passed in,
// and the player's rate and isEndingPlay as read during the call.
struct Recorder
{
    std::vector<CMTime> times;
    std::vector<double> rates;
    std::vector<bool> ending;
};

} // namespace

class QMAVPlatformPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void periodicCallsFollowThePlaybackTime();
    void noPeriodicCallsWhilePaused();
    void everyRateChangeCallsOnceAfterwards();
    void seeksCallOnceWithTheClampedTime_data();
    void seeksCallOnceWithTheClampedTime();
    void invalidSeeksAndIntervalsAreRefused();
    void playToEndStopsAtTheDurationAndCallsOnce();
    void removedObserversAreNotCalled();
    void rangeChangesKeepTheTimeInside();

private:
    QMAVPlayerTimeSource::ObserverToken record(const CMTime &interval);
    void advance(double seconds);
    void settle();

    std::unique_ptr<QMAVPlatformPlayer> m_player;
    // The player learns the time only from this value, through the clock given in init, so time
    // moves only when a test changes it.
    double m_clock = 100.0;
    Recorder m_calls;
};

void QMAVPlatformPlayerTest::init()
{
    // cleanup sets this back to 1.0, so the scale does not carry past this test.
    setDispatchTimeScale(0.1);
    m_clock = 100.0;
    m_calls = Recorder();
    m_player = std::make_unique<QMAVPlatformPlayer>();
    m_player->setClock([this] { return m_clock; });
    // The arguments are the minimum 0, the end engineTime(6000) and the start 0;
    // rangeChangesKeepTheTimeInside relies on the same order.
    m_player->replaceCurrentItem(kCMTimeZero, engineTime(6000), kCMTimeZero);
}

void QMAVPlatformPlayerTest::cleanup()
{
    // The player is destroyed before the scale is restored.
    m_player.reset();
    setDispatchTimeScale(1.0);
}

QMAVPlayerTimeSource::ObserverToken QMAVPlatformPlayerTest::record(const CMTime &interval)
{
    // Rate and ending state are read inside the callback, so they show the player's state when the
    // call runs, not when it was queued.
    return m_player->addPeriodicTimeObserverForInterval(interval, [this](const CMTime &time) {
        m_calls.times.push_back(time);
        m_calls.rates.push_back(m_player->rate());
        m_calls.ending.push_back(m_player->isEndingPlay());
    });
}

// Moves the clock and lets the player look at it.
void QMAVPlatformPlayerTest::advance(double seconds)
{
    m_clock += seconds;
    settle();
}

// The queued observer calls run, then the player looks at the clock, as its
// pump timer would; the wall clock plays no part. The timer may still fire in
// between: with the clock standing still a second look changes nothing.
void QMAVPlatformPlayerTest::settle()
{
    QCoreApplication::sendPostedEvents();
    m_player->pump();
    QCoreApplication::sendPostedEvents();
}

void QMAVPlatformPlayerTest::periodicCallsFollowThePlaybackTime()
{
    // An interval of 1/8 s is 0.125 s, or 75 units.
    record(CMTimeMake(1, 8));
    m_player->play();
    settle();
    QCOMPARE(m_calls.times.size(), size_t(1)); // the rate change
    QCOMPARE(m_calls.times.back(), engineTime(0));

    advance(0.1); // less than the interval
    QCOMPARE(m_calls.times.size(), size_t(1));
    QCOMPARE(m_player->currentTime(), engineTime(60));

    advance(0.05); // 0.15 s: one interval since the last call
    QCOMPARE(m_calls.times.size(), size_t(2));
    QCOMPARE(m_calls.times.back(), engineTime(90));

    advance(0.1); // 0.25 s: only 0.1 s since the last call
    QCOMPARE(m_calls.times.size(), size_t(2));
    // At 0.3 s, 0.15 s after the call at 0.15 s, the next call comes, so a call falls due one
    // interval after the previous call and not at each multiple of 0.125 s, a multiple that 0.25 s
    // had already reached.
    advance(0.05);
    QCOMPARE(m_calls.times.size(), size_t(3));
    QCOMPARE(m_calls.times.back(), engineTime(180));
    for (double rate : m_calls.rates)
        QCOMPARE(rate, 1.0);
}

void QMAVPlatformPlayerTest::noPeriodicCallsWhilePaused()
{
    // Nothing is playing yet, so neither settle nor two seconds of clock bring a call or move the
    // time.
    record(CMTimeMake(1, 8));
    settle();
    advance(2.0);
    QVERIFY(m_calls.times.empty());
    QCOMPARE(m_player->currentTime(), engineTime(0));

    m_player->play();
    advance(1.0);
    m_player->pause();
    const size_t afterPause = m_calls.times.size() + 1; // the pause's own call
    // Three seconds of paused clock add no call, and the time stays at 1 s, engineTime(600).
    advance(3.0);
    QCOMPARE(m_calls.times.size(), afterPause);
    QCOMPARE(m_calls.rates.back(), 0.0);
    QCOMPARE(m_player->currentTime(), engineTime(600));
}

void QMAVPlatformPlayerTest::everyRateChangeCallsOnceAfterwards()
{
    record(CMTimeMake(10, 1)); // long interval: only the event calls show
    m_player->play();
    QVERIFY(m_calls.times.empty()); // queued, not inside play()
    settle();
    QCOMPARE(m_calls.times.size(), size_t(1));
    m_player->setRate(1.0); // no change
    settle();
    QCOMPARE(m_calls.times.size(), size_t(1));
    // Two changes before one settle give two calls, not one merged call; both run after pause, so
    // they read rate 0.
    m_player->setRate(2.0);
    m_player->pause();
    settle();
    QCOMPARE(m_calls.times.size(), size_t(3));
    QCOMPARE(m_calls.rates.back(), 0.0);
}

void QMAVPlatformPlayerTest::seeksCallOnceWithTheClampedTime_data()
{
    QTest::addColumn<CMTime>("target");
    QTest::addColumn<CMTime>("expected");
    QTest::newRow("at 600") << engineTime(1234) << engineTime(1234);
    // Targets in other timescales are converted to 600 per second: 2500/1000 is 2.5 s, or 1500;
    // 90001/90000 is just over 1 s, or 600.0067, rounded to 600; 3/1 is 1800. Targets outside
    // 0..6000 are clamped to the nearer end.
    QTest::newRow("milliseconds") << CMTimeMake(2500, 1000) << engineTime(1500);
    QTest::newRow("90 kHz, rounded") << CMTimeMake(90001, 90000) << engineTime(600);
    QTest::newRow("whole seconds") << CMTimeMake(3, 1) << engineTime(1800);
    QTest::newRow("before the start") << CMTimeMake(-5, 1) << engineTime(0);
    QTest::newRow("past the end") << CMTimeMake(99, 1) << engineTime(6000);
}

void QMAVPlatformPlayerTest::seeksCallOnceWithTheClampedTime()
{
    QFETCH(CMTime, target);
    QFETCH(CMTime, expected);
    record(CMTimeMake(1, 8));
    QSignalSpy jumps(m_player.get(), &QMAVPlatformPlayer::timeJumped);
    // The seek takes effect inside seekToTime: the time and the timeJumped signal change at once,
    // while the observer call waits for settle.
    QVERIFY(m_player->seekToTime(target));
    QCOMPARE(m_player->currentTime(), expected);
    QCOMPARE(jumps.size(), 1);
    QVERIFY(m_calls.times.empty());
    settle();
    QCOMPARE(m_calls.times.size(), size_t(1));
    QCOMPARE(m_calls.times.front(), expected);
    QCOMPARE(m_player->currentItem()->currentTime(), expected);
}

void QMAVPlatformPlayerTest::invalidSeeksAndIntervalsAreRefused()
{
    // A refused seek returns false and leaves the time where the previous seek put it.
    QVERIFY(m_player->seekToTime(engineTime(600)));
    QVERIFY(!m_player->seekToTime(kCMTimeInvalid));
    QCOMPARE(m_player->currentTime(), engineTime(600));
    // A zero or negative interval, or an empty callback, registers nothing and returns
    // kNoObserver, as the observer count of zero confirms.
    QCOMPARE(m_player->addPeriodicTimeObserverForInterval(kCMTimeZero, [](const CMTime &) {}),
             QMAVPlayerTimeSource::kNoObserver);
    QCOMPARE(m_player->addPeriodicTimeObserverForInterval(CMTimeMake(-1, 8), [](const CMTime &) {}),
             QMAVPlayerTimeSource::kNoObserver);
    QCOMPARE(m_player->addPeriodicTimeObserverForInterval(CMTimeMake(1, 8), {}), QMAVPlayerTimeSource::kNoObserver);
    QCOMPARE(m_player->observerCount(), 0);
    // A negative rate leaves the rate at 0.
    m_player->setRate(-1.0);
    QCOMPARE(m_player->rate(), 0.0);

    // Without an item nothing plays.
    m_player->clearCurrentItem();
    QVERIFY(!m_player->currentItem());
    m_player->play();
    QCOMPARE(m_player->rate(), 0.0);
}

void QMAVPlatformPlayerTest::playToEndStopsAtTheDurationAndCallsOnce()
{
    record(CMTimeMake(1, 8));
    QSignalSpy ended(m_player.get(), &QMAVPlatformPlayer::playedToEnd);
    // engineTime(5900) is 100 units short of the end.
    m_player->seekToTime(engineTime(5900));
    m_player->play();
    settle();
    // Drops the calls queued by the seek and by play, so only calls from the run to the end
    // remain.
    m_calls = Recorder();
    advance(0.1); // 5.9 + 0.1 = exactly the end
    // Five more seconds go far past the end; the time stops at engineTime(6000), playedToEnd fires
    // once, and exactly one observer call follows.
    advance(5.0);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_player->rate(), 0.0);
    QCOMPARE(m_player->currentTime(), engineTime(6000));
    QCOMPARE(m_calls.times.size(), size_t(1));
    QCOMPARE(m_calls.times.front(), engineTime(6000));
    QCOMPARE(m_calls.rates.front(), 0.0);
    // isEndingPlay is true during the end's observer call and false once settle has delivered that
    // call.
    QVERIFY(m_calls.ending.front());
    QVERIFY(!m_player->isEndingPlay());
}

void QMAVPlatformPlayerTest::removedObserversAreNotCalled()
{
    const auto first = record(CMTimeMake(1, 8));
    int second = 0;
    QMAVPlayerTimeSource::ObserverToken selfRemoving = QMAVPlayerTimeSource::kNoObserver;
    // selfRemoving is captured by reference, so the callback sees the token assigned after
    // addTimeObserver returns.
    selfRemoving = m_player->addTimeObserver(CMTimeMake(1, 8), [&](const CMTime &) {
        ++second;
        m_player->removeObserver(selfRemoving);
    });
    QCOMPARE(m_player->observerCount(), 2);
    // The seek queues one call for each observer, and the second observer removes itself during
    // its call.
    m_player->seekToTime(engineTime(60));
    settle();
    QCOMPARE(second, 1);
    QCOMPARE(m_player->observerCount(), 1);

    m_player->removeTimeObserver(first);
    m_player->removeTimeObserver(first);      // again: nothing
    m_player->removeTimeObserver(987654321);  // unknown: nothing
    // With the first observer removed as well, one second of play reaches neither observer.
    m_player->play();
    advance(1.0);
    QCOMPARE(m_calls.times.size(), size_t(1)); // only the seek before the removal
    QCOMPARE(second, 1);
}

void QMAVPlatformPlayerTest::rangeChangesKeepTheTimeInside()
{
    m_player->seekToTime(engineTime(5000));
    // The current time 5000 lies past the new end 3000 and is pulled back to it; a seek to 0 then
    // lands on the new minimum, 600.
    m_player->updateCurrentItemRange(engineTime(600), engineTime(3000));
    QCOMPARE(m_player->currentTime(), engineTime(3000));
    QCOMPARE(m_player->currentItem()->minimumTime(), engineTime(600));
    QCOMPARE(m_player->currentItem()->duration(), engineTime(3000));
    m_player->seekToTime(engineTime(0));
    QCOMPARE(m_player->currentTime(), engineTime(600));

    // A new item starts where it is told, inside its range; the old one no longer follows the player.
    const auto old = m_player->currentItem();
    m_player->replaceCurrentItem(kCMTimeZero, engineTime(1200), engineTime(300));
    QCOMPARE(m_player->currentTime(), engineTime(300));
    QCOMPARE(old->currentTime(), engineTime(600));
}

OVRIN_TEST_MAIN(QMAVPlatformPlayerTest)
#include "tst_QMAVPlatformPlayer.moc"
