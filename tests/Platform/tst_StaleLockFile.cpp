/*
 * Checks StaleLockFile, which judges from a lock file's contents whether its holder is gone and
 * removes such a lock. The isStale rows feed raw contents against the fake machine from here(), so
 * each verdict rests only on its process number, host, machine id and boot id. The removal tests
 * work on real files in a temporary folder, with a reaped child's number as a dead holder and a
 * QLockFile held by this process as a live one.
 */
#include "Platform/StaleLockFile.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A machine "here" on which process 100 runs "ovrin" and 200 runs "bash".
StaleLockFile::Machine here()
{
    StaleLockFile::Machine machine;
    machine.host = QStringLiteral("here");
    machine.machineId = "machine-1";
    machine.bootId = "boot-2";
    // Answers what runs under a number: a program name, an empty string when the program can't be
    // read, or no value when nothing runs under it.
    machine.runningProgram = [](qint64 pid) -> std::optional<QString> {
        if (pid == 100)
            return QStringLiteral("ovrin");
        if (pid == 200)
            return QStringLiteral("bash");
        if (pid == 300)
            return QString(); // runs, program unknown (another user's)
        return std::nullopt;
    };
    return machine;
}

// A process number that is free now: a child that has ended and been reaped.
qint64 endedProcess()
{
    // _exit ends the child at once without running the exit handlers or flushing buffers copied
    // from the test process; waiting reaps it, so its number names no process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

class tst_StaleLockFile : public QObject
{
    Q_OBJECT
private slots:
    void isStale_data();
    void isStale();
    void removesAnEmptyLockAndADeadHolders();
    void leavesALiveLockAndOtherItems();
};

void tst_StaleLockFile::isStale_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("stale");

    // Contents without a usable holder number, including 0 and text that is no lock, count as
    // stale.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("only a newline") << QByteArray("\n") << true;
    QTest::newRow("no number") << QByteArray("ovrin\nhere\n") << true;
    QTest::newRow("number zero") << QByteArray("0\novrin\nhere\n") << true;
    QTest::newRow("not a lock") << QByteArray("<?xml version=\"1.0\"?>") << true;
    // A running ovrin holder keeps its lock, also when written as a path or when the machine and
    // boot lines are missing.
    QTest::newRow("holder runs") << QByteArray("100\novrin\nhere\nmachine-1\nboot-2\n") << false;
    QTest::newRow("holder runs, program as a path") << QByteArray("100\n/usr/bin/ovrin\nhere\n") << false;
    QTest::newRow("holder runs, older lock lines") << QByteArray("100\novrin\nhere\n") << false;
    // Stale when the number has ended, now runs bash, or was written under boot-1 while this
    // machine is on boot-2.
    QTest::newRow("holder ended") << QByteArray("150\novrin\nhere\nmachine-1\nboot-2\n") << true;
    QTest::newRow("number now another program's") << QByteArray("200\novrin\nhere\nmachine-1\nboot-2\n") << true;
    // An unreadable program is left alone, as are locks from host there or machine-9, even though
    // 150 runs nothing here.
    QTest::newRow("number runs, program unknown") << QByteArray("300\novrin\nhere\nmachine-1\nboot-2\n") << false;
    QTest::newRow("earlier boot") << QByteArray("100\novrin\nhere\nmachine-1\nboot-1\n") << true;
    QTest::newRow("another host") << QByteArray("150\novrin\nthere\nmachine-1\nboot-2\n") << false;
    QTest::newRow("another machine of the same name") << QByteArray("150\novrin\nhere\nmachine-9\nboot-2\n") << false;
}

void tst_StaleLockFile::isStale()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, stale);
    QCOMPARE(StaleLockFile::isStale(content, here()), stale);
}

void tst_StaleLockFile::removesAnEmptyLockAndADeadHolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString lock = dir.filePath(QStringLiteral("Ovrin.plist.lock"));
    QFile empty(lock);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An empty lock names no holder, so it is removed and the call reports true.
    QVERIFY(StaleLockFile::removeIfStale(lock));
    QVERIFY(!QFile::exists(lock));

    // What QLockFile writes, naming a process of this machine that has ended.
    QFile dead(lock);
    QVERIFY(dead.open(QIODevice::WriteOnly));
    // Uses this machine's real host name, machine id and boot id, so only the ended number makes
    // it stale.
    dead.write(QByteArray::number(endedProcess()) + "\novrin\n" + QSysInfo::machineHostName().toUtf8() + "\n"
               + QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n");
    dead.close();
    QVERIFY(StaleLockFile::removeIfStale(lock));
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!StaleLockFile::removeIfStale(lock)); // nothing there
}

void tst_StaleLockFile::leavesALiveLockAndOtherItems()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Ovrin.plist.lock"));
    {
        // Held by this running process, so it is not stale; leaving the block releases it.
        QLockFile live(path);
        QVERIFY(live.tryLock(0));
        QVERIFY(!StaleLockFile::removeIfStale(path));
        QVERIFY(QFile::exists(path));
    }
    // A folder or a link by that name is not a lock file to remove.
    const QString folder = dir.filePath(QStringLiteral("folder.lock"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!StaleLockFile::removeIfStale(folder));
    QVERIFY(QFileInfo(folder).isDir());
    const QString target = dir.filePath(QStringLiteral("target"));
    QFile emptyTarget(target);
    QVERIFY(emptyTarget.open(QIODevice::WriteOnly));
    emptyTarget.close();
    const QString link = dir.filePath(QStringLiteral("link.lock"));
    // The target is empty, which as a lock would count as stale, so only its being a link keeps
    // it.
    QVERIFY(QFile::link(target, link));
    QVERIFY(!StaleLockFile::removeIfStale(link));
    QVERIFY(QFileInfo(link).isSymLink());
}

OVRIN_TEST_MAIN(tst_StaleLockFile)
#include "tst_StaleLockFile.moc"
