// Saves killed at every step of the write, in a child process, for both ways
// of writing (an unnamed temporary file named at the end, and the named one of
// file systems without unnamed files): after the next open of the project, or
// the next start for the recovery file, the folder holds the project alone,
// with its old or its new content.

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

using ProjectFixtures::readAll;
using ProjectFixtures::restartProgram;

using Step = QMProjectFile::WriteStep;

// What the child process is asked to do.
constexpr char kKillAtVariable[] = "OVRIN_KILLED_SAVE_STEP"; // step number, or -1: let the save finish
constexpr char kWayVariable[] = "OVRIN_KILLED_SAVE_WAY";     // "unnamed" or "named"
constexpr char kTargetVariable[] = "OVRIN_KILLED_SAVE_PATH"; // the project; empty: the untitled auto-save
constexpr int kNoKill = -1;
constexpr int kNewRatio = 2;

// The project the child saves over the old one: the default tracks at another ratio.
void prepareNewProject()
{
    manager().reloadData();
    QMAVBuilder::sharedInstance().setPreViewRatio(kNewRatio);
}

QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The child: saves the new project and kills itself with SIGKILL at the step
// it was given. It tells the parent which way of writing it took.
int runChildSave()
{
    const int killAt = qEnvironmentVariableIntValue(kKillAtVariable);
    const QString target = qEnvironmentVariable(kTargetVariable);
    QMProjectFile::setUnnamedTemporaryFilesForTests(qEnvironmentVariable(kWayVariable) == QLatin1String("unnamed"));
    QMProjectFile::setWriteStepHookForTests([killAt](Step step, const QString &temporary) {
        if (step == Step::Created) {
            const char *way = temporary.isEmpty() ? "unnamed\n" : "named\n";
            [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, way, std::strlen(way));
        }
        if (int(step) == killAt)
            ::kill(::getpid(), SIGKILL);
        return true;
    });
    prepareNewProject();
    const bool saved = target.isEmpty() ? manager().autoSaveFile() : manager().saveCurrentVallueWithFilePath(target);
    return saved ? 0 : 1;
}

} // namespace

class tst_QMProjectFileKilledSave : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void killedSaveLeavesOnlyTheProject_data();
    void killedSaveLeavesOnlyTheProject();

private:
    std::unique_ptr<QTemporaryDir> m_projects;
};

void tst_QMProjectFileKilledSave::init()
{
    UserDefaults::standardUserDefaults().resetForTests();
    NotificationCenter::resetForTests();
    restartProgram();
    QFile::remove(QMTrackManager::recoveryFilePath());
    m_projects = std::make_unique<QTemporaryDir>();
    QVERIFY(m_projects->isValid());
}

void tst_QMProjectFileKilledSave::cleanup()
{
    restartProgram();
    m_projects.reset();
}

void tst_QMProjectFileKilledSave::killedSaveLeavesOnlyTheProject_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("recovery");
    QTest::addColumn<int>("killAt");
    const QList<std::pair<const char *, int>> steps = {
        {"created", int(Step::Created)}, {"partly written", int(Step::PartlyWritten)},
        {"written", int(Step::Written)}, {"flushed", int(Step::Flushed)},
        {"named", int(Step::Named)},     {"replaced", int(Step::Replaced)},
        {"not killed", kNoKill}};
    for (const QString &way : {QStringLiteral("unnamed"), QStringLiteral("named")}) {
        for (const bool recovery : {false, true}) {
            for (const auto &[stepName, step] : steps) {
                const QByteArray row = way.toUtf8() + (recovery ? ", recovery file, " : ", project, ") + stepName;
                QTest::newRow(row.constData()) << way << recovery << step;
            }
        }
    }
}

void tst_QMProjectFileKilledSave::killedSaveLeavesOnlyTheProject()
{
    QFETCH(QString, way);
    QFETCH(bool, recovery);
    QFETCH(int, killAt);

    // The old project on the disk, and the bytes the child's save would give.
    const QString path = recovery ? QMTrackManager::recoveryFilePath() : m_projects->filePath(QStringLiteral("Holiday.ve"));
    manager().reloadData();
    QVERIFY(recovery ? manager().autoSaveFile() : manager().saveCurrentVallueWithFilePath(path));
    const QByteArray oldBytes = readAll(path);
    restartProgram();
    prepareNewProject();
    const QByteArray newBytes = QMProjectFile::encode(kNewRatio, manager().tracklists());
    QVERIFY(!oldBytes.isEmpty());
    QVERIFY(oldBytes != newBytes);
    restartProgram();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kKillAtVariable), QString::number(killAt));
    environment.insert(QString::fromLatin1(kWayVariable), way);
    environment.insert(QString::fromLatin1(kTargetVariable), recovery ? QString() : path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), TestRegistry::selfArguments());
    QVERIFY(child.waitForFinished(60000));
    if (killAt == kNoKill) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    } else {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
    const QByteArray taken = child.readAllStandardOutput().split('\n').value(0);
    if (way == QLatin1String("unnamed") && taken == "named")
        QSKIP("the temporary folder's file system has no unnamed files");
    QCOMPARE(QString::fromLatin1(taken), way);

    const QString folder = QFileInfo(path).absolutePath();
    const QString name = QFileInfo(path).fileName();
    const QStringList afterKill = everythingIn(folder);
    if (way == QLatin1String("unnamed") && killAt != kNoKill && killAt < int(Step::Named)) {
        // Killed before its file had a name: nothing was left at all.
        QCOMPARE(afterKill, QStringList{name});
    } else if (killAt == int(Step::Named) || (way == QLatin1String("named") && killAt != kNoKill && killAt < int(Step::Named))) {
        // A named temporary file is left; the open or the start takes it away.
        QCOMPARE(afterKill.size(), 2);
    }

    // The next open of the project, or the next start for the recovery file.
    if (recovery)
        QMTrackManager::removeRecoveryFileLeftovers();
    else
        QVERIFY(manager().openFile(path));
    QCOMPARE(everythingIn(folder), QStringList{name});
    const bool replaced = killAt == kNoKill || killAt == int(Step::Replaced);
    QCOMPARE(readAll(path), replaced ? newBytes : oldBytes);
}

// The child process runs one save in the environment its parent made.
static int killedSaveEntry(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kKillAtVariable)) {
        OvrinTestApplication app(argc, argv);
        return runChildSave();
    }
    TestEnvironment environment;
    OvrinTestApplication app(argc, argv);
    tst_QMProjectFileKilledSave test;
    return QTest::qExec(&test, argc, argv);
}
OVRIN_TEST_ENTRY(killedSaveEntry)

#include "tst_QMProjectFileKilledSave.moc"
