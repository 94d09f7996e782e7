/*
 * Checks that QMSignalWatcher turns SIGTERM, SIGINT and SIGHUP into its terminationRequested
 * signal, carrying the signal number and delivered later on the event loop. A burst of raises
 * before the loop runs should give one emission. Only the first watcher in the process becomes
 * active, and it restores default handling when destroyed.
 */
#include "Shell/QMSignalWatcher.h"
#include "TestSupport/TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

// Reads the installed disposition without changing it: a null new action makes sigaction only fill
// in the old one.
void (*currentHandler(int signalNumber))(int)
{
    struct sigaction action = {};
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

} // namespace

class tst_QMSignalWatcher : public QObject
{
    Q_OBJECT

private slots:
    void signalArrivesOnTheEventLoop_data();
    void signalArrivesOnTheEventLoop();
    void burstGivesOneRequestPerDrain();
    void destructionRestoresDefaultHandling();
};

void tst_QMSignalWatcher::signalArrivesOnTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_QMSignalWatcher::signalArrivesOnTheEventLoop()
{
    QFETCH(int, signalNumber);
    QMSignalWatcher watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy requested(&watcher, &QMSignalWatcher::terminationRequested);

    // Without the watcher this would end the test process.
    QCOMPARE(::raise(signalNumber), 0);
    // A count of 0 right after raise shows the emission is deferred. QTRY_COMPARE then spins the
    // event loop until it arrives.
    QCOMPARE(requested.count(), 0); // never from inside the handler
    QTRY_COMPARE(requested.count(), 1);
    QCOMPARE(requested.first().first().toInt(), signalNumber);
}

// Three raises happen before the loop runs. Exactly one emission is expected, carrying the last
// signal raised, SIGINT. The extra processEvents makes sure no second emission follows late.
void tst_QMSignalWatcher::burstGivesOneRequestPerDrain()
{
    QMSignalWatcher watcher;
    QSignalSpy requested(&watcher, &QMSignalWatcher::terminationRequested);
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    ::raise(SIGINT);
    QTRY_VERIFY(requested.count() >= 1);
    QCoreApplication::processEvents();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.last().first().toInt(), int(SIGINT));
}

void tst_QMSignalWatcher::destructionRestoresDefaultHandling()
{
    {
        QMSignalWatcher watcher;
        QVERIFY(currentHandler(SIGTERM) != SIG_DFL);
        // A second watcher in the same process stays inactive.
        QMSignalWatcher second;
        QVERIFY(!second.isActive());
    }
    // Both watchers end with the inner block, and all three signals are expected to be back at
    // SIG_DFL.
    QVERIFY(currentHandler(SIGTERM) == SIG_DFL);
    QVERIFY(currentHandler(SIGINT) == SIG_DFL);
    QVERIFY(currentHandler(SIGHUP) == SIG_DFL);
}

OVRIN_TEST_MAIN(tst_QMSignalWatcher)
#include "tst_QMSignalWatcher.moc"
