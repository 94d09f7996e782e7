#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "MediaTestHelpers.h"
#include "TestSupport/TestEnvironment.h"

#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The engine's shared decoders: bounds, reuse, idle closing, and many clips asking at once.
class DecoderPoolTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_files; // small test patterns, two of them with different sizes

    using Pool = QMAVDecoderPool;

    static Pool::Limits limits(int count, qint64 bytes, int idleMs)
    {
        Pool::Limits l;
        l.maxDecoders = count;
        l.maxBytes = bytes;
        l.idleMilliseconds = idleMs;
        l.decoderThreads = 1;
        return l;
    }

    // Paths that are never opened: what the pool decides needs no file.
    static Pool::ByteEstimate bytesByName(QHash<QString, qint64> bytes)
    {
        return [bytes](const QString &path, Pool::Stream) { return bytes.value(path, 10); };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (int i = 0; i < 4; ++i) {
            const QString file = MediaFixtures::testPatternVideo(m_dir.path(), QStringLiteral("pattern%1.mp4").arg(i), 2.0,
                                                                 i % 2 ? QSize(320, 180) : QSize(160, 120), false, 30, 15);
            QVERIFY(!file.isEmpty());
            m_files << file;
        }
    }

    // Each function starts from a fresh engine: the shared pool's limits and decoders as new.
    void init() { TestEnvironment::resetEngine(); }

    void idleDecoderOfTheSameFileIsReused()
    {
        Pool pool(limits(4, 1000, 60000), bytesByName({}));
        QMAVFrameSource *first = nullptr;
        {
            Pool::Lease lease = pool.borrow(QStringLiteral("a.mp4"));
            QVERIFY(lease);
            first = lease.source();
            QCOMPARE(first->path(), QStringLiteral("a.mp4"));
            QCOMPARE(pool.statistics().borrowed, 1);
        }
        QCOMPARE(pool.statistics().borrowed, 0);
        QCOMPARE(pool.statistics().open, 1);
        {
            Pool::Lease again = pool.borrow(QStringLiteral("a.mp4"));
            QCOMPARE(again.source(), first);
            // A second borrower of the same file while the first holds it gets a decoder of its own.
            Pool::Lease second = pool.borrow(QStringLiteral("a.mp4"));
            QVERIFY(second.source() != first);
            Pool::Lease audio = pool.borrow(QStringLiteral("a.mp4"), Pool::Stream::Audio);
            QVERIFY(audio);
            QVERIFY(!audio.source()); // the stream is part of the key
        }
        const Pool::Statistics s = pool.statistics();
        QCOMPARE(s.created, 3);
        QCOMPARE(s.reused, 1);
        QCOMPARE(s.open, 3);
        {
            Pool::Lease discarded = pool.borrow(QStringLiteral("a.mp4"));
            discarded.discard();
        }
        QCOMPARE(pool.statistics().open, 2);
    }

    void leastRecentlyUsedIdleDecoderIsClosedFirst_data()
    {
        QTest::addColumn<int>("maxDecoders");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<qint64>("bytesOfC");
        QTest::addColumn<QStringList>("stillOpen");
        QTest::newRow("count: c takes b's place") << 2 << qint64(1000) << qint64(10) << QStringList{"a", "c"};
        QTest::newRow("bytes: c takes b's place") << 10 << qint64(25) << qint64(10) << QStringList{"a", "c"};
        QTest::newRow("bytes: c needs both places") << 10 << qint64(25) << qint64(20) << QStringList{"c"};
        QTest::newRow("larger than the bound: alone") << 10 << qint64(25) << qint64(500) << QStringList{"c"};
        QTest::newRow("room for all") << 3 << qint64(30) << qint64(10) << QStringList{"a", "b", "c"};
    }

    void leastRecentlyUsedIdleDecoderIsClosedFirst()
    {
        QFETCH(int, maxDecoders);
        QFETCH(qint64, maxBytes);
        QFETCH(qint64, bytesOfC);
        QFETCH(QStringList, stillOpen);
        Pool pool(limits(maxDecoders, maxBytes, 60000), bytesByName({{"a", 10}, {"b", 10}, {"c", bytesOfC}}));
        pool.borrow(QStringLiteral("a"));
        pool.borrow(QStringLiteral("b"));
        pool.borrow(QStringLiteral("a")); // a is now the most recently used
        QCOMPARE(pool.statistics().reused, 1);
        pool.borrow(QStringLiteral("c"));
        const Pool::Statistics after = pool.statistics();
        QCOMPARE(after.open, int(stillOpen.size()));
        QVERIFY(after.peakOpen <= maxDecoders);
        QVERIFY(after.peakBytes <= maxBytes || after.open == 1);
        // What stayed open is reused; what was closed is made anew.
        for (const QString &name : {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}) {
            const int reused = pool.statistics().reused;
            Pool::Lease lease = pool.borrow(name);
            QCOMPARE(pool.statistics().reused - reused, stillOpen.contains(name) ? 1 : 0);
            lease.discard(); // keeps the next look-up's answer to the row's set
        }
    }

    void idleDecodersCloseAfterTheirIdleTime()
    {
        Pool pool(limits(4, 1000, 50), bytesByName({}));
        Pool::Lease held = pool.borrow(QStringLiteral("held"));
        pool.borrow(QStringLiteral("a"));
        pool.borrow(QStringLiteral("b"));
        QCOMPARE(pool.statistics().open, 3);
        QTRY_COMPARE_WITH_TIMEOUT(pool.statistics().open, 1, 5000);
        QCOMPARE(pool.statistics().closedIdle, 2);
        // A borrowed decoder is never closed under its borrower.
        QVERIFY(held.source());
        held.giveBack();
        QTRY_COMPARE_WITH_TIMEOUT(pool.statistics().open, 0, 5000);
    }

    void borrowWaitsWhileEveryDecoderIsBorrowed()
    {
        Pool pool(limits(1, 1000, 60000), bytesByName({}));
        Pool::Lease held = pool.borrow(QStringLiteral("a"));
        std::atomic_bool got{false};
        std::thread other([&] {
            Pool::Lease lease = pool.borrow(QStringLiteral("b"));
            got.store(lease && lease.source()->path() == QStringLiteral("b"));
        });
        // On every way out the held decoder goes back and the other borrower is joined.
        auto joined = qScopeGuard([&] {
            held.giveBack();
            other.join();
        });
        QTRY_COMPARE(pool.waitingBorrowers(), 1);
        // Cut short, a waiting borrow gives nothing.
        std::atomic_bool abort{true};
        QVERIFY(!pool.borrow(QStringLiteral("c"), Pool::Stream::Video, &abort));
        QVERIFY(!got.load());
        QCOMPARE(pool.statistics().open, 1);
        held.giveBack();
        other.join();
        joined.dismiss();
        QVERIFY(got.load());
        QCOMPARE(pool.statistics().peakOpen, 1);
        QCOMPARE(pool.waitingBorrowers(), 0);
    }

    // A pool that stops wakes its waiting borrowers, who get nothing, and refuses
    // later borrows; a decoder borrowed meanwhile closes when it comes back.
    void stoppingWakesAndRefusesWaitingBorrowers()
    {
        Pool pool(limits(1, 1000, 60000), bytesByName({}));
        Pool::Lease held = pool.borrow(QStringLiteral("a"));
        std::atomic_int refused{0};
        std::vector<std::thread> waiting;
        auto joined = qScopeGuard([&] {
            pool.stop();
            for (std::thread &thread : waiting)
                thread.join();
        });
        for (int i = 0; i < 3; ++i)
            waiting.emplace_back([&] { refused += pool.borrow(QStringLiteral("b")).isNull() ? 1 : 0; });
        QTRY_COMPARE(pool.waitingBorrowers(), 3);
        pool.stop();
        for (std::thread &thread : waiting)
            thread.join();
        waiting.clear();
        QCOMPARE(refused.load(), 3);
        QVERIFY(!pool.borrow(QStringLiteral("a")));
        QCOMPARE(pool.statistics().open, 1);
        held.giveBack();
        QCOMPARE(pool.statistics().open, 0);

        // Reset, it lends again with its default limits.
        pool.resetForTests();
        QCOMPARE(pool.limits().maxDecoders, Pool::Limits().maxDecoders);
        QVERIFY(pool.borrow(QStringLiteral("a")));
        QCOMPARE(pool.statistics().created, 1);
    }

    // Many clip views on few files ask for their strips at once: the shared pool
    // never holds more decoders than its bound, every picture still arrives, and
    // once idle the decoders close.
    void twoHundredClipsAskingAtOnceStayWithinTheBound()
    {
        Pool &pool = QMAVDecoderPool::shared();
        pool.setLimits(limits(3, qint64(64) << 20, 200));
        const int createdBefore = pool.statistics().created;

        constexpr int kClips = 200;
        constexpr int kTimes = 3;
        int answered = 0;
        int failed = 0;
        std::vector<std::unique_ptr<QMAVAssetThumb>> thumbs;
        // On every way out the engine's queue ends the clips' work before they go,
        // and the shared pool is back to its own limits.
        const auto drain = qScopeGuard([] { TestEnvironment::resetEngine(); });
        for (int i = 0; i < kClips; ++i) {
            thumbs.push_back(std::make_unique<QMAVAssetThumb>(m_files.at(i % m_files.size())));
            thumbs.back()->setMaximumSize(QSize(96, 96));
        }
        for (int i = 0; i < kClips; ++i) {
            const QList<CMTime> times{CMTimeMake(0, 600), CMTimeMake(300 + i, 600), CMTimeMake(900, 600)};
            thumbs[size_t(i)]->getThunbAtTimeLists_completionHandler(times, [&](const QMAVThumbResult &r) {
                ++answered;
                failed += r.succeeded && !r.image.isNull() ? 0 : 1;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(answered, kClips * kTimes, 120000);
        QCOMPARE(failed, 0);
        const Pool::Statistics s = pool.statistics();
        QVERIFY2(s.peakOpen <= 3, qPrintable(QString::number(s.peakOpen)));
        QVERIFY(s.peakOpen >= 1);
        // Decoders were shared, not one a clip.
        QVERIFY2(s.created - createdBefore < kClips / 4, qPrintable(QString::number(s.created - createdBefore)));
        QTRY_COMPARE_WITH_TIMEOUT(pool.statistics().open, 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QMAVMediaQueue::shared().isIdle(), 10000);
    }
};

OVRIN_TEST_MAIN(DecoderPoolTest)
#include "tst_QMAVDecoderPool.moc"
