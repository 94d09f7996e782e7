#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Engine/AVEditor/Media/QMAVWaveformReader.h"
#include "MediaTestHelpers.h"
#include "TestSupport/TestEnvironment.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// The engine's one queue of thumbnail and waveform work.
class MediaQueueTest : public QObject
{
    Q_OBJECT

private:
    // Holds the queue's only thread until opened, so that what is queued behind it waits.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic_bool entered{false};
        void wait()
        {
            entered.store(true);
            std::unique_lock<std::mutex> lock(mutex);
            opened.wait(lock, [this] { return open; });
        }
        void release()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
    };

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

private slots:
    void higherPriorityFirstAndUnwantedDropped()
    {
        QMAVMediaQueue queue(1, 16);
        Gate gate;
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&gate] { gate.wait(); }, {}}));
        QTRY_VERIFY(gate.entered.load());
        QStringList log;
        QMutex mutex;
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
        QMAVMediaQueue queue(1, 3);
        Gate gate;
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&gate] { gate.wait(); }, {}}));
        QTRY_VERIFY(gate.entered.load());
        QStringList log;
        QMutex mutex;
        std::atomic_int wanted{1};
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
        QMAVMediaQueue queue(2, 16);
        Gate first;
        Gate second;
        QStringList log;
        QMutex mutex;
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
        QVERIFY(!second.entered.load()); // queued before the picture, it still waits for the first
        QCOMPARE(queue.statistics().pending, 1);
        first.release();
        QTRY_VERIFY(second.entered.load());
        second.release();
        QTRY_VERIFY(queue.isIdle());
    }

    // A thread that found the queue empty while another was looking through it
    // takes what the other left, without waiting for new work to arrive.
    void threadsShareWhatIsLeftAfterALookThrough()
    {
        QMAVMediaQueue queue(2, 16);
        Gate busy;  // holds the second thread while the first looks through the jobs
        Gate look;  // holds the first thread inside its look through
        Gate both;  // opened once two jobs run at once
        std::atomic_int inside{0};
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{{}, [&busy] { busy.wait(); }, {}}));
        QTRY_VERIFY(busy.entered.load());
        const auto together = [&] {
            return QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityVisible; }, [&] {
                                           ++inside;
                                           both.wait();
                                       }, {}};
        };
        QVERIFY(queue.enqueue(together()));
        QVERIFY(queue.enqueue(together()));
        std::atomic_bool asked{false};
        QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[&] {
                                                      if (!asked.exchange(true))
                                                          look.wait();
                                                      return QMAVMediaQueue::kPriorityNormal;
                                                  }, [] {}, {}}));
        QTRY_VERIFY(look.entered.load());
        busy.release(); // the second thread finds the jobs out of the queue and sleeps
        QTRY_COMPARE(queue.statistics().ran, 1);
        look.release();
        QTRY_COMPARE(inside.load(), 2);
        both.release();
        QTRY_VERIFY(queue.isIdle());
        QCOMPARE(queue.statistics().ran, 4);
    }

    // A waveform no asker shows waits behind every other job.
    void waveformsOutOfViewWaitBehindOtherWork()
    {
        QTemporaryDir dir;
        const QString sound = MediaFixtures::tone(dir.path(), QStringLiteral("hidden.wav"), 1.0);
        QVERIFY(!sound.isEmpty());
        QMAVMediaQueue &queue = QMAVMediaQueue::shared();
        QTRY_VERIFY(queue.isIdle());
        const int threads = queue.threadCount();
        QVERIFY(threads >= 2);
        // Every thread held, so that what follows is queued before any is taken.
        std::vector<std::unique_ptr<Gate>> holds;
        for (int i = 0; i < threads; ++i) {
            holds.push_back(std::make_unique<Gate>());
            Gate *gate = holds.back().get();
            QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityVisible; },
                                                      [gate] { gate->wait(); }, {}}));
        }
        for (const auto &gate : holds)
            QTRY_VERIFY(gate->entered.load());
        QObject view;
        auto inView = std::make_shared<std::atomic_bool>(false);
        bool delivered = false;
        QMAVWaveformReader::readAsync(sound, 32, &view, [&](const QMAVWaveform &w) { delivered = w.valid; }, inView);
        // Later work of an ordinary kind, enough to take every thread that is not kept for pictures.
        std::vector<std::unique_ptr<Gate>> later;
        for (int i = 0; i < threads - 1; ++i) {
            later.push_back(std::make_unique<Gate>());
            Gate *gate = later.back().get();
            QVERIFY(queue.enqueue(QMAVMediaQueue::Job{[] { return QMAVMediaQueue::kPriorityNormal; },
                                                      [gate] { gate->wait(); }, {}}));
        }
        for (const auto &gate : holds)
            gate->release();
        for (const auto &gate : later)
            QTRY_VERIFY(gate->entered.load());
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QCOMPARE(queue.statistics().pending, 1);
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
        QMAVDecoderPool::shared().closeIdle();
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
