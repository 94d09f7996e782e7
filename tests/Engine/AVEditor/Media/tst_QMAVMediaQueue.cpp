#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Engine/AVEditor/Media/QMAVWaveformReader.h"
#include "MediaTestHelpers.h"
#include "TestSupport/TestEnvironment.h"
#include "TestSupport/ThreadGate.h"

#include <QMutex>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The engine's one queue of thumbnail and waveform work.
class MediaQueueTest : public QObject
{
    Q_OBJECT

private:
    using Gate = ThreadGate;

    static QMAVMediaQueue::Job job(int priority, QStringList *log, QMutex *mutex, const QString &name)
    {
        QMAVMediaQueue::Job j;
        j.priority = [priority] { return priority; };
        j.run = [log, mutex, name] {
            QMutexLocker lock(mutex);
            *log << name;
        };
        j.dropped = [log, mutex, name] {
            QMutexLocker lock(mutex);
            *log << QStringLiteral("dropped ") + name;
        };
        return j;
    }

    // True once every thread but @p working has looked and sleeps with @p pending jobs left:
    // nothing more happens until something changes.
    static bool settled(const QMAVMediaQueue &queue, int working, int pending)
    {
        const QMAVMediaQueue::Statistics s = queue.statistics();
        return !s.looking && s.running == working && s.sleeping == queue.threadCount() - working && s.pending == pending;
    }

private slots:
    // Each function starts from a fresh engine: nothing of the one before reaches it.
    void init() { TestEnvironment::resetEngine(); }

    void higherPriorityFirstAndUnwantedDropped()
    {
        // What the jobs use is declared before the queue, which goes first; the gate opens before it.
        Gate gate;
        QStringList log;
        QMutex mutex;
        QMAVMediaQueue queue(1, 16);
        const auto open = qScopeGuard([&] { gate.release(); });
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&gate] { gate.wait(); }, {}}));
        QTRY_VERIFY(gate.entered.load());
        QVERIFY(queue.enqueue(job(QMAVMediaQueue::kPriorityNormal, &log, &mutex, "wave")));
        QVERIFY(queue.enqueue(job(QMAVMediaQueue::kPriorityVisible, &log, &mutex, "visible 1")));
        QVERIFY(queue.enqueue(job(-1, &log, &mutex, "scrolled away")));
        QVERIFY(queue.enqueue(job(QMAVMediaQueue::kPriorityVisible, &log, &mutex, "visible 2")));
        gate.release();
        QTRY_VERIFY(queue.isIdle());
        QMutexLocker lock(&mutex);
        QCOMPARE(log, (QStringList{"dropped scrolled away", "visible 1", "visible 2", "wave"}));
        QCOMPARE(queue.statistics().dropped, 1);
    }

    void fullQueueDropsUnwantedBeforeRefusing()
    {
        Gate gate;
        QStringList log;
        QMutex mutex;
        std::atomic_int wanted{1};
        QMAVMediaQueue queue(1, 3);
        const auto open = qScopeGuard([&] { gate.release(); });
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&gate] { gate.wait(); }, {}}));
        QTRY_VERIFY(gate.entered.load());
        QMAVMediaQueue::Job fading = job(0, &log, &mutex, "fading");
        fading.priority = [&wanted] { return wanted.load(); };
        QVERIFY(queue.enqueue(std::move(fading)));
        QVERIFY(queue.enqueue(job(0, &log, &mutex, "a")));
        QVERIFY(queue.enqueue(job(0, &log, &mutex, "b")));
        QVERIFY(!queue.enqueue(job(0, &log, &mutex, "refused")));
        wanted.store(-1); // its view went away: its place is free
        QVERIFY(queue.enqueue(job(0, &log, &mutex, "c")));
        gate.release();
        QTRY_VERIFY(queue.isIdle());
        QMutexLocker lock(&mutex);
        QCOMPARE(log, (QStringList{"dropped fading", "a", "b", "c"}));
        QCOMPARE(queue.statistics().refused, 1);
    }

    // A waveform under way never holds back a picture that comes into view.
    void oneThreadIsKeptForVisibleWork()
    {
        Gate first;
        Gate second;
        QStringList log;
        QMutex mutex;
        QMAVMediaQueue queue(2, 16);
        const auto open = qScopeGuard([&] {
            first.release();
            second.release();
        });
        const auto held = [](Gate *gate) {
            return QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityNormal; }, [gate] { gate->wait(); }, {}};
        };
        QVERIFY(queue.enqueue(held(&first)));
        QTRY_VERIFY(first.entered.load());
        QVERIFY(queue.enqueue(held(&second)));
        QVERIFY(queue.enqueue(job(QMAVMediaQueue::kPriorityVisible, &log, &mutex, "visible")));
        QTRY_COMPARE(queue.statistics().ran, 1);
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(log, QStringList{"visible"});
        }
        // The kept thread has looked again and sleeps with the second waiting beside it.
        QTRY_VERIFY(settled(queue, 1, 1));
        QVERIFY(!second.entered.load()); // queued before the picture, it still waits for the first
        QVERIFY(!queue.isIdle());
        first.release();
        QTRY_VERIFY(second.entered.load());
        second.release();
        QTRY_VERIFY(queue.isIdle());
        QCOMPARE(queue.statistics().ran, 3);
    }

    // A thread that comes free while another looks through the jobs takes what
    // that look leaves, without waiting for new work to arrive; and the queue is
    // not idle while the jobs are being looked at.
    void threadsShareWhatIsLeftAfterALookThrough()
    {
        Gate busy;  // holds the second thread while the first looks through the jobs
        Gate look;  // holds the first thread inside its look through
        Gate both;  // opened once two jobs run at once
        std::atomic_int inside{0};
        std::atomic_bool asked{false};
        QMAVMediaQueue queue(2, 16);
        const auto open = qScopeGuard([&] {
            busy.release();
            look.release();
            both.release();
        });
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&busy] { busy.wait(); }, {}}));
        QTRY_VERIFY(busy.entered.load());
        QTRY_VERIFY(settled(queue, 1, 0));
        const auto together = [&] {
            return QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityVisible; }, [&] {
                                           ++inside;
                                           both.wait();
                                       }, {}};
        };
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[&] {
                                                      if (!asked.exchange(true))
                                                          look.wait();
                                                      return QMAVMediaQueue::kPriorityNormal;
                                                  }, [] {}, {}}));
        QVERIFY(queue.enqueue(together()));
        QVERIFY(queue.enqueue(together()));
        QTRY_VERIFY(look.entered.load());
        // Held in its look, with nothing running but the held job: not idle.
        QVERIFY(queue.statistics().looking);
        busy.release(); // the second thread comes free while the look lasts
        QTRY_COMPARE(queue.statistics().ran, 1);
        QTRY_VERIFY(queue.statistics().sleeping == 1);
        QCOMPARE(queue.statistics().pending, 3);
        QVERIFY(!queue.isIdle());
        look.release();
        QTRY_COMPARE(inside.load(), 2);
        both.release();
        QTRY_VERIFY(queue.isIdle());
        QCOMPARE(queue.statistics().ran, 4);
    }

    // isIdle() waits for what is looked at and what is handed to a dropped handler,
    // not only for the jobs that run.
    void idleOnlyOnceNothingIsQueuedLookedAtOrDropped()
    {
        Gate look;
        Gate handing;
        std::atomic_bool ran{false};
        QMAVMediaQueue queue(1, 16);
        const auto open = qScopeGuard([&] {
            look.release();
            handing.release();
        });
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[&look] {
                                                      look.wait();
                                                      return -1;
                                                  }, [&ran] { ran.store(true); }, [&handing] { handing.wait(); }}));
        QTRY_VERIFY(look.entered.load());
        QCOMPARE(queue.statistics().pending, 1);
        QVERIFY(!queue.isIdle());
        look.release();
        QTRY_VERIFY(handing.entered.load());
        QCOMPARE(queue.statistics().pending, 0);
        QVERIFY(!queue.isIdle()); // the job is out of the queue, its dropped handler still runs
        handing.release();
        QTRY_VERIFY(queue.isIdle());
        QVERIFY(!ran.load());
        QCOMPARE(queue.statistics().dropped, 1);
    }

    // Jobs queued all at once, more than there are threads: every thread takes one.
    void everyThreadTakesWorkQueuedAtOnce()
    {
        constexpr int kThreads = 3;
        std::vector<std::unique_ptr<Gate>> gates;
        for (int i = 0; i < kThreads + 1; ++i)
            gates.push_back(std::make_unique<Gate>());
        QMAVMediaQueue queue(kThreads, 16);
        const auto open = qScopeGuard([&] {
            for (const auto &gate : gates)
                gate->release();
        });
        for (const auto &gate : gates)
            QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityVisible; },
                                                      [g = gate.get()] { g->wait(); }, {}}));
        for (int i = 0; i < kThreads; ++i)
            QTRY_VERIFY(gates[size_t(i)]->entered.load());
        QTRY_VERIFY(settled(queue, kThreads, 1));
        QVERIFY(!gates.back()->entered.load());
        gates.front()->release();
        QTRY_VERIFY(gates.back()->entered.load());
        for (const auto &gate : gates)
            gate->release();
        QTRY_VERIFY(queue.isIdle());
        QCOMPARE(queue.statistics().ran, kThreads + 1);
    }

    // Stopped with a job running and jobs queued: the running one ends, the queued
    // ones are handed to their dropped handlers, and nothing is taken afterwards.
    void stopEndsTheRunningAndDropsTheQueued()
    {
        Gate gate;
        QStringList log;
        QMutex mutex;
        QMAVMediaQueue queue(1, 16);
        const auto open = qScopeGuard([&] { gate.release(); });
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&] {
                                                      gate.wait();
                                                      QMutexLocker lock(&mutex);
                                                      log << QStringLiteral("held");
                                                  }, {}}));
        QTRY_VERIFY(gate.entered.load());
        QVERIFY(queue.enqueue(job(QMAVMediaQueue::kPriorityVisible, &log, &mutex, "queued")));
        std::thread stopper([&queue] { queue.stop(); });
        auto joined = qScopeGuard([&] {
            gate.release();
            stopper.join();
        });
        QTRY_VERIFY(queue.statistics().stopping);
        gate.release();
        stopper.join();
        joined.dismiss();
        QVERIFY(!queue.enqueue(job(QMAVMediaQueue::kPriorityVisible, &log, &mutex, "late")));
        QVERIFY(queue.isIdle());
        QMutexLocker lock(&mutex);
        // The running job ended before the queued one was handed back; nothing ran after the stop.
        QCOMPARE(log, (QStringList{"held", "dropped queued"}));
    }

    // A waveform no asker shows waits behind every other job.
    void waveformsOutOfViewWaitBehindOtherWork()
    {
        QTemporaryDir dir;
        const QString sound = MediaFixtures::tone(dir.path(), QStringLiteral("hidden.wav"), 1.0);
        QVERIFY(!sound.isEmpty());
        QMAVMediaQueue &queue = QMAVMediaQueue::shared();
        const int threads = queue.threadCount();
        QVERIFY(threads >= 2);
        std::vector<std::unique_ptr<Gate>> holds;
        std::vector<std::unique_ptr<Gate>> later;
        for (int i = 0; i < threads; ++i)
            holds.push_back(std::make_unique<Gate>());
        for (int i = 0; i < threads - 1; ++i)
            later.push_back(std::make_unique<Gate>());
        QObject view;
        auto inView = std::make_shared<std::atomic_bool>(false);
        bool delivered = false;
        // On every way out: the gates open and the engine's queue ends its jobs before these locals go.
        const auto drain = qScopeGuard([&] {
            for (const auto &gate : holds)
                gate->release();
            for (const auto &gate : later)
                gate->release();
            TestEnvironment::resetEngine();
        });
        // Every thread held, so that what follows is queued before any is taken.
        for (const auto &gate : holds)
            QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityVisible; },
                                                      [g = gate.get()] { g->wait(); }, {}}));
        for (const auto &gate : holds)
            QTRY_VERIFY(gate->entered.load());
        QMAVWaveformReader::readAsync(sound, 32, &view, [&](const QMAVWaveform &w) { delivered = w.valid; }, inView);
        // Later work of an ordinary kind, enough to take every thread that is not kept for pictures.
        for (const auto &gate : later)
            QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityNormal; },
                                                      [g = gate.get()] { g->wait(); }, {}}));
        for (const auto &gate : holds)
            gate->release();
        for (const auto &gate : later)
            QTRY_VERIFY(gate->entered.load());
        // The kept thread has looked at the reading and sleeps beside it.
        QTRY_VERIFY(settled(queue, threads - 1, 1));
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        for (const auto &gate : later)
            gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(delivered, 30000);
        QTRY_VERIFY(queue.isIdle());
    }

    // Clips out of view decode nothing; what they asked for is never answered.
    void clipsOutOfViewDecodeNothing()
    {
        QTemporaryDir dir;
        const QString file = MediaFixtures::testPatternVideo(dir.path(), QStringLiteral("p.mp4"), 1.0, QSize(160, 120), false);
        QVERIFY(!file.isEmpty());
        const int createdBefore = QMAVDecoderPool::shared().statistics().created;
        QMAVAssetThumb hidden(file);
        hidden.setInView(false);
        QMAVAssetThumb shown(file);
        int hiddenAnswers = 0;
        int shownAnswers = 0;
        const QList<CMTime> times{CMTimeMake(0, 600), CMTimeMake(300, 600)};
        hidden.getThunbAtTimeLists_completionHandler(times, [&](const QMAVThumbResult &) { ++hiddenAnswers; });
        shown.getThunbAtTimeLists_completionHandler(times, [&](const QMAVThumbResult &r) { shownAnswers += r.succeeded; });
        QTRY_COMPARE_WITH_TIMEOUT(shownAnswers, 2, 30000);
        QTRY_VERIFY(QMAVMediaQueue::shared().isIdle());
        QVERIFY(!hidden.isBusy());
        QCoreApplication::processEvents();
        QCOMPARE(hiddenAnswers, 0);
        QCOMPARE(QMAVDecoderPool::shared().statistics().created - createdBefore, 1);

        // Scrolled away while asking: the rest is dropped; back in view it is served again.
        shown.setInView(false);
        QVERIFY(!shown.isInView());
        shown.setInView(true);
        shown.getThunbAtTimeLists_completionHandler(times, [&](const QMAVThumbResult &r) { shownAnswers += r.succeeded; });
        QTRY_COMPARE_WITH_TIMEOUT(shownAnswers, 4, 30000);
    }

    // Views of one file share one reading; a view that went away gets nothing.
    void waveformsOfOneFileAreReadOnce()
    {
        QTemporaryDir dir;
        const QString sound = MediaFixtures::tone(dir.path(), QStringLiteral("tone.wav"), 1.0);
        QVERIFY(!sound.isEmpty());
        const int createdBefore = QMAVDecoderPool::shared().statistics().created;
        QObject first;
        QObject second;
        auto gone = std::make_unique<QObject>();
        QList<int> points;
        bool goneAnswered = false;
        QMAVWaveformReader::readAsync(sound, 64, &first, [&](const QMAVWaveform &w) { points << int(w.channel(0).size()); });
        QMAVWaveformReader::readAsync(sound, 64, gone.get(), [&](const QMAVWaveform &) { goneAnswered = true; });
        QMAVWaveformReader::readAsync(sound, 64, &second, [&](const QMAVWaveform &w) { points << int(w.channel(0).size()); });
        gone.reset();
        QTRY_COMPARE_WITH_TIMEOUT(points.size(), 2, 30000);
        QCOMPARE(points, (QList<int>{64, 64}));
        QTRY_VERIFY(QMAVMediaQueue::shared().isIdle());
        QCoreApplication::processEvents();
        QVERIFY(!goneAnswered);
        QCOMPARE(QMAVDecoderPool::shared().statistics().created - createdBefore, 1);

        // Once delivered, a new request reads again.
        QMAVWaveformReader::readAsync(sound, 64, &first, [&](const QMAVWaveform &w) { points << int(w.channel(0).size()); });
        QTRY_COMPARE_WITH_TIMEOUT(points.size(), 3, 30000);
    }
};

OVRIN_TEST_MAIN(MediaQueueTest)
#include "tst_QMAVMediaQueue.moc"
