#include "Engine/AVEditor/Media/QMAVMediaEngine.h"

#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Engine/AVEditor/Media/QMAVWaveformReader.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "TestSupport/ThreadGate.h"

#include <QMutex>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The engine's shared objects stop in one order and start again as new.
class MediaEngineTest : public QObject
{
    Q_OBJECT

private:
    using Pool = QMAVDecoderPool;
    QTemporaryDir m_dir;
    QString m_video;
    QString m_sound;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_video = MediaFixtures::testPatternVideo(m_dir.path(), QStringLiteral("clip.mp4"), 1.0, QSize(160, 120), false);
        m_sound = MediaFixtures::tone(m_dir.path(), QStringLiteral("tone.wav"), 1.0);
        QVERIFY(!m_video.isEmpty() && !m_sound.isEmpty());
    }
    void init() { TestEnvironment::resetEngine(); }
    void cleanup() { TestEnvironment::resetEngine(); }

    // Stopped with work under way: a job that still runs finds the pool serving
    // (the queue stops first), queued work goes to its dropped handlers, the
    // pending reading, the parked file and the cached answers go; afterwards
    // work is refused until a reset.
    void stopEndsTheQueueBeforeWhatItsJobsUse()
    {
        QMAVMediaQueue &queue = QMAVMediaQueue::shared();
        const int threads = queue.threadCount();
        std::vector<std::unique_ptr<ThreadGate>> holds;
        for (int i = 0; i < threads; ++i)
            holds.push_back(std::make_unique<ThreadGate>());
        QStringList log;
        QMutex mutex;
        std::atomic_bool servedDuringTheStop{false};
        std::atomic_bool giveUp{false};
        QObject view;
        bool delivered = false;
        std::thread opener;
        const auto openAll = [&] {
            for (const auto &gate : holds)
                gate->release();
        };
        // On every way out: the gates open, the helper is joined, the engine is as new.
        const auto drain = qScopeGuard([&] {
            giveUp.store(true);
            openAll();
            if (opener.joinable())
                opener.join();
            TestEnvironment::resetEngine();
        });

        // A probe leaves its file parked and its answer cached.
        QVERIFY(QMAVProbeCache::shared().probe(m_video).valid);
        QCOMPARE(QMAVInputFile::parkedCount(), 1);
        QCOMPARE(QMAVProbeCache::shared().count(), 1);

        // Every queue thread held; the first, once let go, borrows a decoder.
        for (int i = 0; i < threads; ++i) {
            ThreadGate *gate = holds[size_t(i)].get();
            const bool borrows = i == 0;
            QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityVisible; }, [&, gate, borrows] {
                                                          gate->wait();
                                                          if (borrows)
                                                              servedDuringTheStop.store(
                                                                  !QMAVDecoderPool::shared().borrow(m_video, Pool::Stream::Audio).isNull());
                                                      }, {}}));
        }
        for (const auto &gate : holds)
            QTRY_VERIFY(gate->entered.load());
        // Queued behind them: a job and a waveform reading.
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&] {
                                                      QMutexLocker lock(&mutex);
                                                      log << QStringLiteral("ran");
                                                  }, [&] {
                                                      QMutexLocker lock(&mutex);
                                                      log << QStringLiteral("dropped");
                                                  }}));
        QMAVWaveformReader::readAsync(m_sound, 16, &view, [&](const QMAVWaveform &) { delivered = true; });
        QCOMPARE(QMAVWaveformReader::pendingCount(), 1);

        // The held jobs go on once the stop has begun, so that nothing queued is taken.
        opener = std::thread([&] {
            while (!giveUp.load() && !QMAVMediaQueue::shared().statistics().stopping)
                std::this_thread::yield();
            openAll();
        });
        QMAVMediaEngine::stop();
        opener.join();

        QVERIFY(servedDuringTheStop.load());
        QCoreApplication::processEvents();
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(log, QStringList{QStringLiteral("dropped")});
        }
        QVERIFY(!delivered);
        QCOMPARE(QMAVWaveformReader::pendingCount(), 0);
        QCOMPARE(QMAVInputFile::parkedCount(), 0);
        QCOMPARE(QMAVProbeCache::shared().count(), 0);
        QVERIFY(queue.isIdle());
        QVERIFY(!queue.enqueue(QMAVMediaQueue::Job{{}, [] {}, {}}));
        QVERIFY(!QMAVDecoderPool::shared().borrow(m_video));
        QCOMPARE(QMAVDecoderPool::shared().statistics().open, 0);

        // A reset makes it all as new.
        TestEnvironment::resetEngine();
        std::atomic_bool ran{false};
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&ran] { ran.store(true); }, {}}));
        QTRY_VERIFY(ran.load());
        QTRY_VERIFY(queue.isIdle());
        QCOMPARE(queue.statistics().ran, 1);
        QVERIFY(QMAVDecoderPool::shared().borrow(m_video));
    }

    // A borrower waiting for the shared pool when the engine stops is woken and
    // gets nothing; after a reset the pool lends again with its own limits.
    void stopRefusesWhoWaitsForADecoder()
    {
        Pool &pool = QMAVDecoderPool::shared();
        Pool::Limits one = pool.limits();
        one.maxDecoders = 1;
        pool.setLimits(one);
        Pool::Lease held = pool.borrow(m_video);
        QVERIFY(held);
        std::atomic_bool refused{false};
        std::thread borrower([&] { refused.store(QMAVDecoderPool::shared().borrow(m_sound).isNull()); });
        const auto joined = qScopeGuard([&] {
            held.giveBack();
            if (borrower.joinable())
                borrower.join();
        });
        QTRY_COMPARE(pool.waitingBorrowers(), 1);
        QMAVMediaEngine::stop();
        borrower.join();
        QVERIFY(refused.load());
        QCOMPARE(pool.statistics().open, 1); // the held decoder closes when it comes back
        held.giveBack();
        QCOMPARE(pool.statistics().open, 0);

        TestEnvironment::resetEngine();
        QCOMPARE(pool.limits().maxDecoders, Pool::Limits().maxDecoders);
        QVERIFY(pool.borrow(m_sound, Pool::Stream::Audio));
    }

};

OVRIN_TEST_MAIN(MediaEngineTest)
#include "tst_QMAVMediaEngine.moc"
