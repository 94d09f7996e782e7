// An export that runs while the user quits, closes the window, asks for
// another one or logs out, or while the program is killed: the user is asked
// first, and no partial file stays behind.

#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "Preview/QMAVExportWindow.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMDefaultShellPrompts.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMShellMessageWindow.h"
#include "Shell/QMWorkChangeSaveWindow.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "TestSupport/TestRegistry.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ShellFixtures;
using Source = QMShellDecisions::TerminationSource;

namespace {

// What the child process does: "export" starts an export and is killed while
// it writes; "start" is the next start of the program.
constexpr char kChildVariable[] = "OVRIN_EXPORT_CHILD";
// The folder the child exports into and, when it starts as "start", looks in for partial files.
constexpr char kFolderVariable[] = "OVRIN_EXPORT_CHILD_FOLDER";
// Path of the media clip the "export" child puts on the main track before it exports.
constexpr char kClipVariable[] = "OVRIN_EXPORT_CHILD_CLIP";

// The writer's partial files of "Trip.MP4".
QStringList partialFiles(const QString &folder)
{
    // The pattern matches only names that begin with a dot, go on with "Trip.MP4." and end in
    // ".part"; QDir::Hidden is needed because such dot names are hidden on Unix, and the decoys
    // ".Trip.MP4.notes" and "Trip.part" in the killed-export test fall outside it on purpose.
    return QDir(folder).entryList({QStringLiteral(".Trip.MP4.*.part")}, QDir::Files | QDir::Hidden);
}



// Writes the shared export settings: file name "Trip" and format "MP4" make the output "Trip.MP4"
// that the tests look for, in @p folder at 320x180.
void setRecord(const QString &folder)
{
    QMAVExportParameter record;
    record.setFileName(QStringLiteral("Trip"));
    record.setOutputPath(folder);
    record.setFormat(QStringLiteral("MP4"));
    record.setSolution(QStringLiteral("320x180"));
    // This goes to the shared tools object, so it must come before the progress window opens; the
    // refused-export test shows the running window keeps "Trip" even after these settings are
    // overwritten.
    QMAVExportTools::tools().setParameter(record);
}

/** The export of the open project into @p folder, held while its file is being written. */
QMAVExportProgressWindow *startHeldExport(QWidget *over, const QString &folder)
{
    setRecord(folder);
    QMAVExportProgressWindow *window = QMAVExportProgressWindow::showProgressWindow(over);
    // Null both when no window opens and when it opened without an exporter, so callers never get
    // a window they cannot pause or resume.
    if (!window || !window->exporter())
        return nullptr;
    // The export is paused, then waits up to 20 seconds for its partial file; callers thus get an
    // export that is mid-write, or null if no partial file ever appears.
    window->exporter()->pauseExport();
    if (!QTest::qWaitFor([&] { return !partialFiles(folder).isEmpty(); }, 20000))
        return nullptr;
    return window;
}

// Runs in the child process and picks its mode from kChildVariable: "start" launches the program
// and returns 0 when no partial file is left in the folder, 3 when one is; any other value starts
// a held export, returns 2 if that fails, and otherwise waits in the event loop until it is
// killed.
int runChild()
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (qEnvironmentVariable(kChildVariable) == QLatin1String("start")) {
        AppDelegate delegate;
        // An empty exit function, as in init, so nothing the launch does ends the process before
        // the partial files are counted.
        delegate.setExitFunction([] {});
        delegate.applicationDidFinishLaunching();
        return partialFiles(folder).isEmpty() ? 0 : 3;
    }
    AppSettings::setDefaultFrameRatio(0);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    CompositionTestSupport::appendMainClip(qEnvironmentVariable(kClipVariable));
    if (!startHeldExport(delegate.mainWindow(), folder))
        return 2;
    // The parent reads stdout for "writing"; the flush is needed because stdout into a pipe is
    // buffered, and without it the parent would wait out its 60-second limit.
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    // Held until the parent kills it.
    return QCoreApplication::exec();
}

} // namespace

// Each test holds an export mid-write in the main window and ends it one way: by the quit command,
// the close button, the quit key, a logout, a second export or a kill. FakeShellPrompts records
// what would have been asked, and the exit counter stands in for the process ending.
class tst_ExportWhileRunning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void quittingWhileAnExportRunsAsksFirst_data();
    void quittingWhileAnExportRunsAsksFirst();
    void closingTheWindowWhileAnExportRunsAsksFirst();
    void theQuitKeyWhileAnExportRunsAsksFirst_data();
    void theQuitKeyWhileAnExportRunsAsksFirst();
    void aLogoutStopsTheExportWithoutAsking();
    void anotherExportIsRefusedAndTheRunningOneKeepsItsSettings();
    void aPartialFileOfAKilledExportIsGoneAfterTheNextStart();
    void theShutDownAfterAnExportHasTheSessionKeepTheProject_data();
    void theShutDownAfterAnExportHasTheSessionKeepTheProject();
    void aRestoredProjectIsStillAskedAboutAfterAShutDownThatDidNotHappen();

private:
    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<QTemporaryDir> m_output;
    // Lives for the whole run, so the clip made in initTestCase is shared by every test; m_output
    // is made again for each one.
    QTemporaryDir m_media;
    QString m_clip;
    // How often the delegate's exit function ran; a test expects 1 where the real program would
    // have ended.
    int m_exits = 0;
};

void tst_ExportWhileRunning::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_clip = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("clip.mp4"), Qt::blue, 20.0, QSize(64, 36), true);
    QVERIFY(!m_clip.isEmpty());
}

void tst_ExportWhileRunning::init()
{
    resetProgram();
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_delegate = std::make_unique<AppDelegate>();
    m_exits = 0;
    // Counting instead of exiting lets a test check that a stop ends the program without ending
    // the test process.
    m_delegate->setExitFunction([this] { ++m_exits; });
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QVERIFY(m_delegate->mainWindow());
    CompositionTestSupport::appendMainClip(m_clip);
    // Cleared after the clip is added so that only the running export gives a reason to ask; the
    // quit-key test sets it again for its "with changes" row.
    manager().setProjectChange(false);
    m_output = std::make_unique<QTemporaryDir>();
    QVERIFY(m_output->isValid());
}

void tst_ExportWhileRunning::cleanup()
{
    // An export left running by a failed check ends here, its threads joined.
    AppDelegate::stopRunningExport();
    m_delegate.reset();
    m_prompts.reset();
    m_output.reset();
    resetProgram();
    setDispatchTimeScale(1.0);
}

void tst_ExportWhileRunning::quittingWhileAnExportRunsAsksFirst_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("stop it and quit") << true;
    QTest::newRow("keep exporting") << false;
}

void tst_ExportWhileRunning::quittingWhileAnExportRunsAsksFirst()
{
    QFETCH(bool, stop);
    const QString folder = m_output->path();
    QPointer<QMAVExportProgressWindow> window = startHeldExport(m_delegate->mainWindow(), folder);
    QVERIFY(window);
    // running() points at the export in progress, or is null once none runs.
    QCOMPARE(QMAVExportProgressWindow::running(), window.data());

    // The quit command (the progress window owns the keyboard, so the tray's or the menu's).
    QVERIFY(!m_delegate->requestTermination(Source::User));
    QCOMPARE(m_prompts->questions, QStringList{QStringLiteral("An export is running: stop it and quit?")});
    QCOMPARE(m_exits, 0);
    // Yes stops the export and exits once, removing the partial file and writing no Trip.MP4; no
    // leaves the export running and the program open.
    m_prompts->answerQuestion(stop);
    if (stop) {
        QCOMPARE(m_exits, 1);
        QVERIFY(!QMAVExportProgressWindow::running());
        QCOMPARE(partialFiles(folder), QStringList());
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Trip.MP4"))));
        return;
    }
    // The export goes on and ends with its file; the program keeps running.
    QCOMPARE(m_exits, 0);
    QCOMPARE(QMAVExportProgressWindow::running(), window.data());
    window->exporter()->resumeExport();
    // Up to 60 seconds for the resumed export to finish and clear running().
    QTRY_VERIFY_WITH_TIMEOUT(!QMAVExportProgressWindow::running(), 60000);
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Trip.MP4"))));
    QCOMPARE(partialFiles(folder), QStringList());
}

void tst_ExportWhileRunning::closingTheWindowWhileAnExportRunsAsksFirst()
{
    const QString folder = m_output->path();
    QVERIFY(startHeldExport(m_delegate->mainWindow(), folder));
    // The window's close button, which reaches the same question as the quit command.
    m_delegate->mainWindow()->winButtonActionForClose();
    QCOMPARE(m_prompts->questions, QStringList{QStringLiteral("An export is running: stop it and quit?")});
    QCOMPARE(m_exits, 0);
    m_prompts->answerQuestion(true);
    // After the stop the close goes on as it would have: the program ends.
    QTRY_COMPARE(m_exits, 1);
    QCOMPARE(partialFiles(folder), QStringList());
    QCOMPARE(m_prompts->questions.size(), 1);
}

// The user's own keys in the window: Ctrl+Q while the progress window holds
// the keyboard, then Esc or Return on the question it brings.
void tst_ExportWhileRunning::theQuitKeyWhileAnExportRunsAsksFirst_data()
{
    QTest::addColumn<int>("answerKey");
    QTest::addColumn<bool>("changed");
    QTest::newRow("Esc: the export goes on") << int(Qt::Key_Escape) << false;
    // After the stop the quit goes on as it would have: the save question, changed or not.
    QTest::newRow("Return: stopped, then the save question") << int(Qt::Key_Return) << false;
    QTest::newRow("Return with changes: stopped, then the save question") << int(Qt::Key_Return) << true;
}

void tst_ExportWhileRunning::theQuitKeyWhileAnExportRunsAsksFirst()
{
    QFETCH(int, answerKey);
    QFETCH(bool, changed);
    // The shell's own dialogs, answered by keys.
    m_prompts.reset();
    QMDefaultShellPrompts dialogs;
    QMShellPrompts::setInstance(&dialogs);
    const auto uninstall = qScopeGuard([] { QMShellPrompts::setInstance(nullptr); });
    QMMainWindow *window = m_delegate->mainWindow();
    // The keys only reach the main window once it is the active one.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    if (changed)
        manager().setProjectChange(true);
    const QString folder = m_output->path();
    QPointer<QMAVExportProgressWindow> progress = startHeldExport(window, folder);
    QVERIFY(progress);
    // The held export owns the keyboard, so Ctrl+Q below has to get past its window to reach the
    // quit command.
    QCOMPARE(QMBaseWindow::keyboardOwner(window), progress.data());
    QTRY_VERIFY(progress->isAncestorOf(QApplication::focusWidget()));

    pressWindowKey(window, Qt::Key_Q, Qt::ControlModifier);
    QPointer<QMShellMessageWindow> question = QMBaseWindow::openPanelOfClass<QMShellMessageWindow>(window);
    QVERIFY(question);
    QCOMPARE(question->text(), QStringLiteral("An export is running: stop it and quit?"));
    QCOMPARE(QMBaseWindow::keyboardOwner(window), question.data());
    // The export's question comes before any other, as the close button's does.
    QVERIFY(!QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(window));
    QCOMPARE(m_exits, 0);

    // Esc declines, so the export goes on; Return accepts, so it stops and the quit goes on.
    pressWindowKey(window, answerKey);
    QTRY_VERIFY(!question);
    if (answerKey == Qt::Key_Escape) {
        QCOMPARE(m_exits, 0);
        QCOMPARE(QMAVExportProgressWindow::running(), progress.data());
        progress->exporter()->resumeExport();
        QTRY_VERIFY_WITH_TIMEOUT(!QMAVExportProgressWindow::running(), 60000);
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Trip.MP4"))));
        QCOMPARE(partialFiles(folder), QStringList());
        QCOMPARE(m_exits, 0);
        return;
    }
    QVERIFY(!QMAVExportProgressWindow::running());
    QCOMPARE(partialFiles(folder), QStringList());
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Trip.MP4"))));
    // The save window comes in both Return rows, changed or not, and m_exits stays 0 because the
    // quit now waits on that answer.
    QTRY_VERIFY(QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(window));
    QCOMPARE(m_exits, 0);
    // Stopping the export leaves the project's changed flag as it was.
    QCOMPARE(manager().projectChange(), changed);
}

void tst_ExportWhileRunning::aLogoutStopsTheExportWithoutAsking()
{
    const QString folder = m_output->path();
    QVERIFY(startHeldExport(m_delegate->mainWindow(), folder));
    // A logout needs no answer: the request returns true, the exit runs once and the partial file
    // is already gone.
    QVERIFY(m_delegate->requestTermination(Source::System));
    QCOMPARE(m_exits, 1);
    QVERIFY(m_prompts->questions.isEmpty());
    QVERIFY(!QMAVExportProgressWindow::running());
    QCOMPARE(partialFiles(folder), QStringList());
}

void tst_ExportWhileRunning::anotherExportIsRefusedAndTheRunningOneKeepsItsSettings()
{
    const QString folder = m_output->path();
    QMMainWindow *window = m_delegate->mainWindow();
    QPointer<QMAVExportProgressWindow> running = startHeldExport(window, folder);
    QVERIFY(running);
    // What a second export dialog would have written.
    QMAVExportParameter other = QMAVExportTools::tools().parameter();
    other.setFileName(QStringLiteral("Other"));
    other.setFormat(QStringLiteral("MOV"));
    QMAVExportTools::tools().setParameter(other);

    // Refused while an export runs: no dialog opens and the fake prompts record the message
    // instead.
    window->mainMenu()->actionForExportVideo();
    QVERIFY(!window->findChild<QMAVExportWindow *>());
    QCOMPARE(m_prompts->messages,
             QStringList{QStringLiteral("An export is running. Wait until it ends, or cancel it, before you start another.")});
    QCOMPARE(QMAVExportProgressWindow::running(), running.data());
    QCOMPARE(running->parameter().fileName(), QStringLiteral("Trip"));
    QCOMPARE(running->titleField()->text(), QStringLiteral("Trip.MP4"));
    QCOMPARE(running->outputFilePath(), QDir(folder).filePath(QStringLiteral("Trip.MP4")));

    // Once it has ended, the next export opens its dialog again.
    running->stopExport();
    QCOMPARE(partialFiles(folder), QStringList());
    window->mainMenu()->actionForExportVideo();
    // QTRY because the dialog may open after the menu action returns.
    QTRY_VERIFY(window->findChild<QMAVExportWindow *>());
}

void tst_ExportWhileRunning::aPartialFileOfAKilledExportIsGoneAfterTheNextStart()
{
    const QString folder = m_output->path();
    // Unrelated files beside it stay.
    for (const QString &name : {QStringLiteral(".Trip.MP4.notes"), QStringLiteral("Trip.part")}) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The child is this same test program started with its own arguments; exportWhileRunningEntry
    // sees kChildVariable and runs runChild instead of the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    environment.insert(QString::fromLatin1(kClipVariable), m_clip);
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("export"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // The child's stderr goes to ours, while its stdout stays readable here for "writing".
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), TestRegistry::selfArguments());
    // Kills the child when the test returns, including when a failed check returns early, so no
    // child outlives the test.
    struct Killer
    {
        QProcess &process;
        ~Killer()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
    } killer{child};
    QVERIFY(child.waitForStarted(10000));
    QByteArray said;
    // Output is gathered across polls because "writing" may come in pieces; the wait also ends if
    // the child exits, for example with code 2.
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("writing") || child.state() == QProcess::NotRunning,
                             60000);
    QCOMPARE(child.state(), QProcess::Running);
    // SIGKILL cannot be caught, so nothing in the child can remove its partial file; the next
    // check finds exactly one left.
    QVERIFY(::kill(pid_t(child.processId()), SIGKILL) == 0);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(partialFiles(folder).size(), 1);
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The same environment with "start": exit code 0 means the next launch found no partial file,
    // 3 that one was left.
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("start"));
    QProcess next;
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    next.start(QCoreApplication::applicationFilePath(), TestRegistry::selfArguments());
    Killer nextKiller{next};
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(partialFiles(folder), QStringList());
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".Trip.MP4.notes"))));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Trip.part"))));
}

// The child processes run in the environment their parent made.
void tst_ExportWhileRunning::theShutDownAfterAnExportHasTheSessionKeepTheProject_data()
{
    // True removes only the project file, so a save in place can bring it back; false removes its
    // whole folder, so the save cannot land there.
    QTest::addColumn<bool>("writable");
    QTest::newRow("titled: saved in place") << true;
    QTest::newRow("titled, its folder gone: kept in the recovery file") << false;
}

void tst_ExportWhileRunning::theShutDownAfterAnExportHasTheSessionKeepTheProject()
{
    QFETCH(bool, writable);
    // Records power-off requests instead of shutting down; its count is checked after the
    // shut-down.
    FakeSystemServices services; // nothing here shuts the machine down
    const QString film = writeProject(QStringLiteral("Film.ve"));
    QVERIFY(m_delegate->session().openProjectFile(film));
    CompositionTestSupport::appendMainClip(m_clip);
    manager().setProjectChange(true);
    // Only a write now brings the file back.
    QVERIFY(writable ? QFile::remove(film) : QDir(QFileInfo(film).path()).removeRecursively());

    // The export has ended and the user says yes to the shut-down.
    QMAVExportProgressWindow::setExporterFactory([](QObject *) { return QMAVExportProgressWindow::Exporter{}; });
    QPointer<QMAVExportProgressWindow> window = new QMAVExportProgressWindow(m_delegate->mainWindow());
    QMAVExportProgressWindow::setExporterFactory({});
    // Keeps the project, then asks for the power-off once.
    window->actionForSureShutDown();
    QCOMPARE(services.powerOffRequests, 1);
    if (writable) {
        QVERIFY(QMProjectFile::read(film).has_value());
    } else {
        // The work is in the recovery file, offered at the next start.
        QVERIFY(!storedRecoveryPointer().isEmpty());
        QVERIFY(QMProjectFile::read(storedRecoveryPointer()).has_value());
    }
    // In both rows the project still names its own file, even when its work went only to the
    // recovery file.
    QCOMPARE(manager().currentFileName(), film);
    QTRY_VERIFY(!window);
}

void tst_ExportWhileRunning::aRestoredProjectIsStillAskedAboutAfterAShutDownThatDidNotHappen()
{
    FakeSystemServices services; // the machine stays up, as when the desktop's shut-down is cancelled
    const QString recovery = leaveRecoveryFile();
    QVERIFY(m_delegate->session().askRecoveryQuestion(QString()));
    // Answer 1 restores the project from the recovery file; canQuit then turns false because that
    // work is not yet in any project file.
    m_prompts->answerRecovery(1);
    QTRY_VERIFY(!manager().canQuit()); // restored, untouched: it lives only in the recovery file

    QMAVExportProgressWindow::setExporterFactory([](QObject *) { return QMAVExportProgressWindow::Exporter{}; });
    QPointer<QMAVExportProgressWindow> window = new QMAVExportProgressWindow(m_delegate->mainWindow());
    QMAVExportProgressWindow::setExporterFactory({});
    window->actionForSureShutDown();
    QCOMPARE(services.powerOffRequests, 1);
    QTRY_VERIFY(!window);

    // The user's quit later still asks before the restored project could go.
    QVERIFY(!m_delegate->requestTermination(Source::User));
    QCOMPARE(m_exits, 0);
    QCOMPARE(m_prompts->saveChangesRequests.size(), 1);
    // The recovery pointer still names the same file, and that file still reads as a project.
    QCOMPARE(storedRecoveryPointer(), recovery);
    QVERIFY(QMProjectFile::read(recovery).has_value());
}

static int exportWhileRunningEntry(int argc, char **argv)
{
    // A child process skips TestEnvironment and the tests, and runs only runChild inside its own
    // application object.
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        OvrinTestApplication app(argc, argv);
        return runChild();
    }
    TestEnvironment environment;
    OvrinTestApplication app(argc, argv);
    tst_ExportWhileRunning test;
    return QTest::qExec(&test, argc, argv);
}
OVRIN_TEST_ENTRY(exportWhileRunningEntry)

#include "tst_ExportWhileRunning.moc"
