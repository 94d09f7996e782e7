/*
 * Checks the dispatch helpers that run a closure on the main thread after a delay or as soon as
 * possible, or on another thread, and that drop the closure when its context object or receiver is
 * deleted first. Delays pass through a global time scale that init sets to 0.001 and cleanup puts
 * back to 1.0, so a 60-second delay here waits about 60 milliseconds. Tests that post from a
 * worker thread join it through a scope guard on every exit. A later delayed closure serves as a
 * sentinel: once it has run, the earlier one would have run too had it been kept.
 */
#include "Platform/Dispatch.h"

#include "TestSupport/DispatchPump.h"
#include "TestSupport/TestEnvironment.h"

#include <QAtomicInt>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <climits>
#include <cmath>
#include <limits>

class DispatchTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { setDispatchTimeScale(0.001); }
    void cleanup() { setDispatchTimeScale(1.0); }

    void delayedWorkRunsOnTheMainThreadLater()
    {
        QObject context;
        QThread *ranOn = nullptr;
        dispatchAfter(60.0, &context, [&] { ranOn = QThread::currentThread(); });
        // The closure is not run inside the call, only later from the event loop.
        QCOMPARE(ranOn, nullptr);
        QTRY_COMPARE(ranOn, QThread::currentThread());
    }

    void delayedWorkIsDroppedWithItsContext()
    {
        auto *context = new QObject;
        QObject keeper;
        bool ranForDeadContext = false;
        bool sentinel = false;
        dispatchAfter(1.0, context, [&] { ranForDeadContext = true; });
        delete context;
        // Fires after the first would have.
        dispatchAfter(20.0, &keeper, [&] { sentinel = true; });
        QTRY_VERIFY(sentinel);
        QVERIFY(!ranForDeadContext);
    }

    void workFromAWorkerThreadRunsOnTheMainThread_data()
    {
        QTest::addColumn<bool>("delayed");
        QTest::newRow("after a delay") << true;
        QTest::newRow("as soon as possible") << false;
    }

    void workFromAWorkerThreadRunsOnTheMainThread()
    {
        QFETCH(bool, delayed);
        QObject context;
        const QPointer<QObject> receiver(&context);
        QThread *mainThread = QThread::currentThread();
        QAtomicPointer<QThread> ranOn;
        QAtomicPointer<QObject> ranWith;
        // The worker captures the QPointer by value, and the work receives the receiver as a
        // reference only when it runs.
        std::unique_ptr<QThread> worker(QThread::create([&, receiver] {
            auto work = [&](QObject &object) {
                ranWith.storeRelease(&object);
                ranOn.storeRelease(QThread::currentThread());
            };
            if (delayed)
                dispatchAfterTo(0.5, receiver, work);
            else
                dispatchAsyncMainTo(receiver, work);
        }));
        worker->start();
        // Joins the worker even when a QVERIFY returns early, since destroying a QThread that is
        // still running aborts the program.
        const auto joined = qScopeGuard([&worker] { worker->wait(); });
        QVERIFY(worker->wait(10000));
        QTRY_VERIFY(ranOn.loadAcquire() != nullptr);
        QCOMPARE(ranOn.loadAcquire(), mainThread);
        QCOMPARE(ranWith.loadAcquire(), &context);
    }

    void workFromAWorkerIsDroppedWhenItsReceiverDiesFirst_data()
    {
        workFromAWorkerThreadRunsOnTheMainThread_data();
    }

    void workFromAWorkerIsDroppedWhenItsReceiverDiesFirst()
    {
        QFETCH(bool, delayed);
        auto *context = new QObject;
        const QPointer<QObject> receiver(context);
        bool ran = false;
        std::unique_ptr<QThread> worker(QThread::create([&, receiver] {
            if (delayed)
                dispatchAfterTo(0.5, receiver, [&](QObject &) { ran = true; });
            else
                dispatchAsyncMainTo(receiver, [&](QObject &) { ran = true; });
        }));
        worker->start();
        const auto joined = qScopeGuard([&worker] { worker->wait(); });
        QVERIFY(worker->wait(10000));
        // The receiver dies after the worker has posted but before the main loop runs the work.
        delete context;
        // The 1.0 passed to DispatchPump::runDelaysUpTo covers the 0.5-second delay of the delayed
        // row.
        QVERIFY(DispatchPump::runDelaysUpTo(1.0));
        QVERIFY(!ran);
    }

    void aWorkerPostingWithAContextObjectIsRefused()
    {
        // The worker would read an object the main thread may be deleting.
        QObject context;
        bool ran = false;
        bool ranWithoutContext = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            // Posts with a context object from a worker are expected never to run, while a post
            // with a null context still runs.
            dispatchAsyncMain(&context, [&] { ran = true; });
            dispatchAfter(0.1, &context, [&] { ran = true; });
            dispatchAsyncMain(nullptr, [&] { ranWithoutContext = true; });
        }));
        worker->start();
        const auto joined = qScopeGuard([&worker] { worker->wait(); });
        QVERIFY(worker->wait(10000));
        QVERIFY(DispatchPump::runDelaysUpTo(1.0));
        QVERIFY(!ran);
        QVERIFY(ranWithoutContext);
    }

    void asyncMainIsQueuedEvenFromTheMainThread()
    {
        QObject context;
        QStringList order;
        dispatchAsyncMain(&context, [&] { order << QStringLiteral("queued"); });
        order << QStringLiteral("caller");
        QTRY_COMPARE(order.size(), 2);
        // Even when posted from the main thread, the work runs after the caller's own code, not
        // inside the call.
        QCOMPARE(order, (QStringList{QStringLiteral("caller"), QStringLiteral("queued")}));
    }

    void asyncMainIsDroppedWithItsContext()
    {
        auto *context = new QObject;
        QObject keeper;
        bool ran = false;
        bool sentinel = false;
        dispatchAsyncMain(context, [&] { ran = true; });
        delete context;
        dispatchAsyncMain(&keeper, [&] { sentinel = true; });
        QTRY_VERIFY(sentinel);
        QVERIFY(!ran);
    }

    void contextOfAnotherThreadStillRunsWorkOnTheMainThread()
    {
        QThread *ranOn = nullptr;
        bool ranAfterDeath = false;
        bool sentinel = false;
        QThread workerThread;
        workerThread.start();
        auto *context = new QObject;
        context->moveToThread(&workerThread);
        // On every way out the context dies on its thread (its work with it) and the thread is joined.
        const QPointer<QObject> alive(context);
        // Deletes the context on its own thread, blocking until that is done, then stops and joins
        // the thread.
        const auto joined = qScopeGuard([&] {
            if (alive)
                QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
            workerThread.quit();
            workerThread.wait();
        });
        dispatchAsyncMain(context, [&] { ranOn = QThread::currentThread(); });
        QTRY_COMPARE(ranOn, QThread::currentThread());

        QObject keeper;
        dispatchAfter(1.0, context, [&] { ranAfterDeath = true; });
        // Blocking makes sure the context is gone before the sentinel is posted.
        QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        dispatchAfter(20.0, &keeper, [&] { sentinel = true; });
        QTRY_VERIFY(sentinel);
        QVERIFY(!ranAfterDeath);
    }

    void globalWorkRunsOffTheMainThread()
    {
        QAtomicPointer<QThread> ranOn;
        dispatchGlobal([&] { ranOn.storeRelease(QThread::currentThread()); });
        QTRY_VERIFY(ranOn.loadAcquire() != nullptr);
        QVERIFY(ranOn.loadAcquire() != QThread::currentThread());
    }

    void scaledMilliseconds_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("milliseconds");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("unscaled") << 1.0 << 0.3 << 300;
        QTest::newRow("auto-save tick in tests") << 0.001 << 60.0 << 60;
        // Milliseconds round to nearest, so 1.6 ms becomes 2.
        QTest::newRow("rounded to nearest") << 1.0 << 0.0016 << 2;
        // 0.0001 s at scale 0.001 is 0.0001 ms, yet a positive delay never becomes 0 and is raised
        // to 1.
        QTest::newRow("tiny but positive") << 0.001 << 0.0001 << 1;
        QTest::newRow("zero") << 1.0 << 0.0 << 0;
        // Negative and NaN delays give 0. Infinite delays and those past the int range are clamped
        // to INT_MAX.
        QTest::newRow("negative") << 1.0 << -5.0 << 0;
        QTest::newRow("not a number") << 1.0 << std::nan("") << 0;
        QTest::newRow("infinite") << 1.0 << inf << INT_MAX;
        QTest::newRow("beyond int") << 1.0 << 1e12 << INT_MAX;
        // A zero, negative or infinite scale is treated as 1.
        QTest::newRow("bad scale falls back to 1") << 0.0 << 0.5 << 500;
        QTest::newRow("negative scale falls back to 1") << -2.0 << 0.5 << 500;
        QTest::newRow("infinite scale falls back to 1") << inf << 0.5 << 500;
    }

    void scaledMilliseconds()
    {
        QFETCH(double, scale);
        QFETCH(double, seconds);
        QFETCH(int, milliseconds);
        setDispatchTimeScale(scale);
        QCOMPARE(dispatchScaledMilliseconds(seconds), milliseconds);
    }

    void timeScaleReadsBack()
    {
        setDispatchTimeScale(0.25);
        QCOMPARE(dispatchTimeScale(), 0.25);
        setDispatchTimeScale(std::nan(""));
        // A NaN scale reads back as 1.0.
        QCOMPARE(dispatchTimeScale(), 1.0);
    }
};

OVRIN_TEST_MAIN(DispatchTest)
#include "tst_Dispatch.moc"
