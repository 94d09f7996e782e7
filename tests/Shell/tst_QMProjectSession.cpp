// The project session on its own: no window is shown, the prompts and the
// application are stand-ins that record what is asked and answer for the user.

#include "FakeShellHost.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Shell/QMProjectSession.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/ProjectAccess.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ShellFixtures;
using Source = QMShellDecisions::TerminationSource;
using Step = QMProjectSession::TerminationStep;

namespace {

// The folder the fixtures write projects into: the tests remove it to make a save in place fail,
// and create it again before a save-as that needs it.
QString projectFolder()
{
    return TestEnvironment::home() + QStringLiteral("/projects");
}

} // namespace

// Drives a QMProjectSession held by a FakeShellHost, with FakeShellPrompts recording every message
// and save question. Each test then checks the track manager, the default settings, the files on
// disk and the recorded requests.
class tst_QMProjectSession : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and every data row, so each row starts from a
    // reset program with fresh fakes, a fresh editor widget and an empty title spy.
    void init();
    // Tears the fixture down in the reverse order of building it, then resets the program so no
    // file, pointer or setting leaks into the next test.
    void cleanup();

    void openingTakesTheFileAndItsTitle();
    void aRefusedOpenKeepsTheOpenProject_data();
    void aRefusedOpenKeepsTheOpenProject();
    void replacingAChangedProjectAsksAndTheAnswerIsCarriedOut_data();
    void replacingAChangedProjectAsksAndTheAnswerIsCarriedOut();
    void saveAndSaveAs();
    void aFailedSaveIsReportedAsAFailure_data();
    void aFailedSaveIsReportedAsAFailure();
    void newProject();
    void theCloseQuestion_data();
    void theCloseQuestion();
    void aCloseAutoSavesOnceAtTheTermination();
    void terminationSettlesTheProject_data();
    void terminationSettlesTheProject();
    void recoveryAtStart_data();
    void recoveryAtStart();
    void openRequestWhileARecoveryPointerExists();
    void aRecoveryFileThatCannotBeReadIsReported();

private:
    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<FakeShellHost> m_host;
    std::unique_ptr<QWidget> m_editor; // what the prompts are put over; shown only where a test says
    // Records every titleChanged the session emits. Several tests clear it after their setup so
    // only the emissions from the step under test are counted.
    std::unique_ptr<QSignalSpy> m_titles;

    // The session belongs to the host, so this reference is only valid between init and cleanup.
    QMProjectSession &session() { return m_host->session(); }
};

void tst_QMProjectSession::init()
{
    // The program is reset before the manager reloads its data, so the reload starts from clean
    // state and not from what the previous test left behind.
    resetProgram();
    manager().reloadData();
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_host = std::make_unique<FakeShellHost>();
    m_editor = std::make_unique<QWidget>();
    // A raw pointer: the host does not own the editor. The newProject test sets it to nullptr to
    // stand for the start window.
    m_host->editor = m_editor.get();
    // Built after the host, so it watches this test's session and not one from an earlier run.
    m_titles = std::make_unique<QSignalSpy>(&session(), &QMProjectSession::titleChanged);
}

void tst_QMProjectSession::cleanup()
{
    // The spy goes first so it never outlives the session it watches. The host goes before the
    // editor because it still holds a raw pointer to it.
    m_titles.reset();
    m_host.reset();
    m_editor.reset();
    m_prompts.reset();
    resetProgram();
    // Puts the dispatch time scale back to 1.0 in case a test changed it.
    setDispatchTimeScale(1.0);
}

// ---- Opening ------------------------------------------------------------------------------

void tst_QMProjectSession::openingTakesTheFileAndItsTitle()
{
    // The second argument is the ratio written into the file; it is read back as editFrameRatio
    // after the open.
    const QString trip = writeProject(QStringLiteral("Road Trip.ve"), 2);
    // The file is put in the recent list because the open below is made as a recent item (the
    // second argument is true).
    manager().setFilePathList({trip});
    session().openChosenProject(trip, true);
    QCOMPARE(manager().currentFileName(), trip);
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 2);
    QVERIFY(!manager().projectChange());
    // Exactly one title change, carrying the file's base name without the ".ve" extension.
    QCOMPARE(m_titles->size(), 1);
    QCOMPARE(m_titles->constFirst().constFirst().toString(), QStringLiteral("Road Trip"));
    // An unchanged project is replaced without any message or save question.
    QVERIFY(m_prompts->messages.isEmpty());
    QVERIFY(m_prompts->saveChangesRequests.isEmpty());
}

void tst_QMProjectSession::aRefusedOpenKeepsTheOpenProject_data()
{
    // droppedFromList is true only for a missing file opened from the recent list; a damaged
    // recent item stays listed.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fromRecentList");
    QTest::addColumn<bool>("droppedFromList");
    QTest::newRow("missing, chosen in a panel") << "missing" << false << false;
    QTest::newRow("missing, a recent item") << "missing" << true << true;
    QTest::newRow("damaged, a recent item") << "damaged" << true << false;
    QTest::newRow("a folder") << "folder" << false << false;
}

void tst_QMProjectSession::aRefusedOpenKeepsTheOpenProject()
{
    QFETCH(QString, kind);
    QFETCH(bool, fromRecentList);
    QFETCH(bool, droppedFromList);
    // Ratio 1, so the check after the refusal shows the requested file's settings never took
    // effect.
    const QString current = writeProject(QStringLiteral("Current.ve"), 1);
    QVERIFY(session().openProjectFile(current));
    m_titles->clear();
    // In the "missing" row nothing is created at this path.
    QString path = projectFolder() + QStringLiteral("/Requested.ve");
    if (kind == QLatin1String("damaged"))
        writeDamagedProject(QStringLiteral("Requested.ve"));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    // Both paths are listed, so the check after the refusal can see whether the requested one was
    // removed.
    manager().setFilePathList({current, path});
    // Without this the session might ask the save question first; with changes pending, an empty
    // saveChangesRequests shows the file is checked before anything is asked.
    manager().setProjectChange(true); // the refusal comes before any question
    // Created only now, so it counts just the removal from the recent list and not the setup.
    QSignalSpy recent(&session(), &QMProjectSession::recentProjectsChanged);

    session().openChosenProject(path, fromRecentList);
    // A single message, and it names the refused file.
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY(m_prompts->messages.constFirst().contains(QStringLiteral("Requested.ve")));
    QVERIFY(m_prompts->saveChangesRequests.isEmpty());
    QCOMPARE(manager().currentFileName(), current);
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 1);
    QVERIFY(manager().projectChange());
    QVERIFY(m_titles->isEmpty());
    QCOMPARE(manager().filePathList().contains(path), !droppedFromList);
    QCOMPARE(recent.size(), droppedFromList ? 1 : 0);
    // The open request from the desktop refuses it the same way.
    session().openRequest(path);
    // openRequest reports the refusal at once, adding a second message.
    QCOMPARE(m_prompts->messages.size(), 2);
    // Lets any delayed work run, so the check below shows no deferred open replaced the current
    // project later.
    QVERIFY(DispatchPump::runDelaysUpTo(2.0));
    QCOMPARE(manager().currentFileName(), current);
}

void tst_QMProjectSession::replacingAChangedProjectAsksAndTheAnswerIsCarriedOut_data()
{
    QTest::addColumn<QString>("answer");
    // The two answers to the save question; each must still end with Other.ve open.
    QTest::newRow("save in place") << "save";
    QTest::newRow("don't save") << "decline";
}

void tst_QMProjectSession::replacingAChangedProjectAsksAndTheAnswerIsCarriedOut()
{
    QFETCH(QString, answer);
    // Film keeps the default ratio while Other uses 3, so the ratio check at the end shows which
    // project was loaded.
    const QString film = writeProject(QStringLiteral("Film.ve"));
    const QString other = writeProject(QStringLiteral("Other.ve"), 3);
    QVERIFY(session().openProjectFile(film));
    // With the file gone, a successful read later proves the save callback wrote it again.
    QFile::remove(film);
    leaveRecoveryFile(); // an auto-save of the changes
    manager().setProjectChange(true);

    session().openChosenProject(other, false);
    QCOMPARE(m_prompts->saveChangesRequests.size(), 1);
    // A copy of the recorded request; its save and answer callbacks lead back into the session.
    const QMShellPrompts::SaveChangesRequest request = m_prompts->saveChangesRequests.constFirst();
    QVERIFY(request.openNewProject);
    QCOMPARE(request.openNewUrl, other);
    // The question hands its answer back to this session through the request.
    QVERIFY(request.save);
    QVERIFY(request.answer);
    // The question is shown over the editor window given to the host.
    QCOMPARE(m_prompts->saveChangesWindows.constFirst(), m_editor.get());
    QCOMPARE(manager().currentFileName(), film); // nothing replaced before the answer

    if (answer == QLatin1String("save")) {
        // The save callback writes the project in place and clears the recovery pointer, because
        // the changes are now on disk.
        QVERIFY(request.save(film));
        QVERIFY(QMProjectFile::read(film).has_value());
        QVERIFY(storedRecoveryPointer().isEmpty());
        request.answer(QMShellPrompts::SaveChangesAnswer::SavedInPlace);
        // The answer does not swap projects at once, which is why the switch is awaited with QTRY
        // below.
        QCOMPARE(manager().currentFileName(), film); // after the dialog has gone
    } else {
        request.answer(QMShellPrompts::SaveChangesAnswer::Declined);
        QVERIFY(!QFile::exists(film)); // nothing written
        QVERIFY(storedRecoveryPointer().isEmpty()); // the changes were given up
    }
    // QTRY spins the event loop until the deferred open has run.
    QTRY_COMPARE(manager().currentFileName(), other);
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 3);
    QCOMPARE(m_titles->constLast().constFirst().toString(), QStringLiteral("Other"));
    // Replacing a project never starts a termination, either at once or later.
    QVERIFY(m_host->terminations.isEmpty());
    QVERIFY(m_host->laterTerminations.isEmpty());
}

// ---- Saving -------------------------------------------------------------------------------------

void tst_QMProjectSession::saveAndSaveAs()
{
    // Nothing is open after the reset, so the session starts untitled.
    QVERIFY(!QMProjectSession::isTitled());
    // saveAs writes into this folder, so it has to exist first.
    QVERIFY(QDir().mkpath(projectFolder()));
    manager().setProjectChange(true);
    const QString named = projectFolder() + QStringLiteral("/Named");
    // The name has no extension; the check below shows ".ve" is appended and the file becomes the
    // current project.
    QVERIFY(session().saveAs(named));
    QCOMPARE(manager().currentFileName(), named + QStringLiteral(".ve"));
    QVERIFY(QMProjectFile::read(named + QStringLiteral(".ve")).has_value());
    QVERIFY(!manager().projectChange());
    QCOMPARE(m_titles->size(), 1);
    QCOMPARE(m_titles->constFirst().constFirst().toString(), QStringLiteral("Named"));
    // The recent list held nothing after the reset, and now holds only the new file.
    QCOMPARE(manager().filePathList(), QStringList{named + QStringLiteral(".ve")});

    // Removing the file makes the save in place below visible on disk.
    QFile::remove(named + QStringLiteral(".ve"));
    manager().setProjectChange(true);
    QVERIFY(session().saveInPlace());
    QVERIFY(QMProjectFile::read(named + QStringLiteral(".ve")).has_value());
    QVERIFY(!manager().projectChange());
    QCOMPARE(m_titles->size(), 1); // the same file: the title stays
    QVERIFY(m_prompts->messages.isEmpty());
}

void tst_QMProjectSession::aFailedSaveIsReportedAsAFailure_data()
{
    // Three ways a save can fail. In the "new" row the failure is the save in place that
    // newProject tries first on a titled project.
    QTest::addColumn<QString>("how");
    QTest::newRow("in place, the folder gone") << "inPlace";
    QTest::newRow("save as, under a file") << "saveAs";
    QTest::newRow("new project, the titled one cannot be kept") << "new";
}

void tst_QMProjectSession::aFailedSaveIsReportedAsAFailure()
{
    QFETCH(QString, how);
    // Ratio 2, so the "new" row can show the new project did not replace this one.
    const QString film = writeProject(QStringLiteral("Film.ve"), 2);
    QVERIFY(session().openProjectFile(film));
    // Set to unchanged, so the check after the failure shows the failed save itself marks the
    // project as changed.
    manager().setProjectChange(false);
    m_titles->clear();
    // With the folder gone, the titled file can no longer be written in place.
    QVERIFY(QDir(projectFolder()).removeRecursively());

    bool saved = true;
    if (how == QLatin1String("inPlace")) {
        saved = session().saveInPlace();
    } else if (how == QLatin1String("saveAs")) {
        QVERIFY(QDir().mkpath(projectFolder()));
        // A plain file named "plain", so saving to "plain/Film" has no folder to write into.
        QFile plain(projectFolder() + QStringLiteral("/plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        saved = session().saveAs(projectFolder() + QStringLiteral("/plain/Film"));
    } else {
        // newProject returns nothing, so the result is set by hand; the real checks are the
        // message and the ratio below.
        session().newProject(4);
        saved = false;
        QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 2); // not replaced
    }
    QVERIFY(!saved);
    // Exactly one message, and it is the session's own failure text.
    QCOMPARE(m_prompts->messages, QStringList{QMProjectSession::saveFailedText()});
    QVERIFY(manager().projectChange()); // nothing was saved
    // The failed save neither dropped nor renamed the current project, and emitted no title.
    QCOMPARE(manager().currentFileName(), film);
    QVERIFY(m_titles->isEmpty());
    // The question's save says so to the dialog and nothing follows.
    QVERIFY(!session().saveForQuestion(projectFolder() + QStringLiteral("/none/Film.ve")));
    QVERIFY(manager().projectChange());
}

void tst_QMProjectSession::newProject()
{
    // Untitled and unchanged: at once, nothing written.
    session().newProject(3);
    // No question is asked; the ratio goes straight to the builder and no recovery file is
    // written.
    QVERIFY(m_prompts->saveChangesRequests.isEmpty());
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 3);
    QVERIFY(!QFile::exists(QMTrackManager::recoveryFilePath()));

    // Titled: saved in place first.
    const QString film = writeProject(QStringLiteral("Film.ve"));
    // The opened project is titled and unchanged. Its file is removed so the save in place done by
    // newProject can be seen.
    QVERIFY(session().openProjectFile(film));
    QFile::remove(film);
    session().newProject(1);
    QVERIFY(QMProjectFile::read(film).has_value());
    // After newProject the project is untitled again.
    QVERIFY(manager().currentFileName().isEmpty());
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 1);

    // Changed: asks, and the answer starts it with the ratio.
    manager().setProjectChange(true);
    session().newProject(2);
    // The request carries an empty URL, meaning a new project, together with the ratio to start it
    // with.
    QCOMPARE(m_prompts->saveChangesRequests.size(), 1);
    const QMShellPrompts::SaveChangesRequest request = m_prompts->saveChangesRequests.constFirst();
    QVERIFY(request.openNewProject);
    QVERIFY(request.openNewUrl.isEmpty());
    QCOMPARE(request.preViewRatio, 2);
    // The ratio stays unchanged until the question is answered.
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 1);
    // Declining starts the new project with the request's ratio, 2, and leaves it unchanged.
    session().changesDeclined(request);
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 2);
    QVERIFY(!manager().projectChange());

    // Before there is an editor window (the start window): the ratio, then the hand-over.
    int handOvers = 0;
    // With no editor window there is no window to put a question over.
    m_host->editor = nullptr;
    // Counts the host's hand-overs, so the test can check there is exactly one after the ratio is
    // set.
    m_host->handOver = [&handOvers] { ++handOvers; };
    session().newProject(4);
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 4);
    QCOMPARE(handOvers, 1);
}

// ---- The quit question ----------------------------------------------------------------------------

void tst_QMProjectSession::theCloseQuestion_data()
{
    // Each row checks both the close button and the menu's quit command.
    QTest::addColumn<bool>("exitProgram");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("restored"); // opened from the recovery file, untouched
    QTest::addColumn<bool>("asksOnClose");
    QTest::addColumn<bool>("asksOnQuit");
    // The close button asks only with changes; the menu's quit always asks.
    QTest::newRow("unchanged: the close button saves and ends") << true << false << false << false << true;
    QTest::newRow("changed: asks") << true << true << false << true << true;
    QTest::newRow("restored, untouched: the menu's quit asks") << true << false << true << false << true;
    QTest::newRow("exit off: the close button hides without asking") << false << true << false << false << true;
    QTest::newRow("exit off, unchanged: the menu's quit asks") << false << false << false << false << true;
}

void tst_QMProjectSession::theCloseQuestion()
{
    QFETCH(bool, exitProgram);
    QFETCH(bool, changed);
    QFETCH(bool, restored);
    QFETCH(bool, asksOnClose);
    QFETCH(bool, asksOnQuit);
    AppSettings::setCloseWindowExitProgra(exitProgram);
    // As the second half of aCloseAutoSavesOnceAtTheTermination shows, with this off a recorded
    // termination writes nothing until terminationRequested is called. Here it is on, so the
    // recovery file check in the loop can see the termination's auto-save.
    m_host->settlesTerminations = true;
    manager().setProjectChange(changed);

    // Runs the close button first and then the menu quit, clearing the recorded requests,
    // terminations and hides before each pass.
    for (const bool quit : {false, true}) {
        m_prompts->saveChangesRequests.clear();
        m_host->terminations.clear();
        m_host->hides = 0;
        // Each time a restored project as it came from the recovery file (a settled close clears its pointer).
        if (restored)
            leaveRecoveryFile();
        // canQuit false marks the project as restored from the recovery file.
        manager().setCanQuit(!restored);
        if (quit)
            session().quitCommand();
        else
            session().closeRequested();
        const bool asks = quit ? asksOnQuit : asksOnClose;
        QCOMPARE(m_prompts->saveChangesRequests.size(), asks ? 1 : 0);
        // When a question is asked, nothing else happens until it is answered: no termination and
        // no hide.
        if (asks) {
            QVERIFY(!m_prompts->saveChangesRequests.constFirst().openNewProject);
            QVERIFY(m_host->terminations.isEmpty());
            QCOMPARE(m_host->hides, 0);
            continue;
        }
        // With "exit program" off, the close button hides the window instead of ending the
        // program.
        if (!exitProgram) {
            QCOMPARE(m_host->hides, 1);
            QVERIFY(m_host->terminations.isEmpty());
            continue;
        }
        // The only other outcome is a single termination started by the user, after which canQuit
        // is true.
        QCOMPARE(m_host->terminations, QList<Source>{Source::User});
        QVERIFY(manager().canQuit());
        // The untitled project was auto-saved by the termination: the recovery file holds it.
        QVERIFY(QMProjectFile::read(QMTrackManager::recoveryFilePath()).has_value());
    }

    // The question's answers: a save quits, or hides with "KExitProgram" off.
    if (asksOnQuit && !restored) {
        // saveForQuestion writes Kept.ve into this folder, so the folder must exist.
        QVERIFY(QDir().mkpath(projectFolder()));
        // Answers the request from the menu-quit pass, the last one recorded.
        const QMShellPrompts::SaveChangesRequest request = m_prompts->saveChangesRequests.constFirst();
        QVERIFY(session().saveForQuestion(projectFolder() + QStringLiteral("/Kept.ve")));
        // The follow-up is deferred: a termination lands in laterTerminations, or a hide happens,
        // so both are awaited with QTRY.
        session().changesSaved(request, false);
        if (exitProgram)
            QTRY_COMPARE(m_host->laterTerminations, QList<Source>{Source::User});
        else
            QTRY_COMPARE(m_host->hides, 1);
    }
}

void tst_QMProjectSession::aCloseAutoSavesOnceAtTheTermination()
{
    // An earlier run's recovery file nobody has answered yet, an unchanged project: closing writes nothing over it.
    m_host->settlesTerminations = true;
    AppSettings::setCloseWindowExitProgra(true);
    // Ratio 4. The bytes are kept so the test can show the close leaves this unanswered recovery
    // file exactly as it was.
    const QString recovery = leaveRecoveryFile(4);
    const QByteArray earlier = fileBytes(recovery);
    session().noteLaunch(false);
    manager().setCanQuit(true);
    manager().setProjectChange(false);
    session().closeRequested();
    QCOMPARE(m_host->terminations, QList<Source>{Source::User});
    // Both the file's bytes and the stored pointer to it survive the close unchanged.
    QCOMPARE(fileBytes(recovery), earlier);
    QCOMPARE(storedRecoveryPointer(), recovery);

    // A titled project is written by the termination alone, not by the close before it.
    const QString film = writeProject(QStringLiteral("Film.ve"));
    QVERIFY(session().openProjectFile(film));
    QVERIFY(QFile::remove(film));
    // Off from here, so the termination is only recorded and the test can run it itself below.
    m_host->settlesTerminations = false;
    m_host->terminations.clear();
    session().closeRequested();
    QCOMPARE(m_host->terminations, QList<Source>{Source::User});
    // The close alone wrote nothing; only the terminationRequested call on the next line saves the
    // file in place.
    QVERIFY(!QFileInfo::exists(film));
    QCOMPARE(session().terminationRequested(Source::User, false), Step::Quit);
    QVERIFY(QMProjectFile::read(film).has_value());
}

void tst_QMProjectSession::terminationSettlesTheProject_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("system"); // the system ends the program, else the user asked
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("pointerAfter");
    // Steps travel through the table as int and are cast back when compared, so the enum needs no
    // metatype registration.
    const int quit = int(Step::Quit);
    QTest::newRow("untitled, unchanged") << false << false << true << false << quit << false;
    QTest::newRow("untitled, changed: the recovery file") << false << true << true << false << quit << true;
    QTest::newRow("titled, changed: saved in place") << true << true << true << false << quit << false;
    QTest::newRow("titled, not writable: the user is told") << true << true << false << false << int(Step::SaveFailed)
                                                             << false;
    // When the system ends the program and the titled file cannot be written, the termination
    // still quits and leaves a recovery pointer.
    QTest::newRow("titled, not writable, the system ends it") << true << true << false << true << quit << true;
}

void tst_QMProjectSession::terminationSettlesTheProject()
{
    QFETCH(bool, titled);
    QFETCH(bool, changed);
    QFETCH(bool, writable);
    QFETCH(bool, system);
    QFETCH(int, step);
    QFETCH(bool, pointerAfter);
    // Written for every row but opened only when titled; it is removed so a save in place shows up
    // as the file reappearing.
    const QString film = writeProject(QStringLiteral("Film.ve"));
    if (titled)
        QVERIFY(session().openProjectFile(film));
    QFile::remove(film);
    if (!writable)
        QVERIFY(QDir(projectFolder()).removeRecursively());
    manager().setProjectChange(changed);

    QCOMPARE(int(session().terminationRequested(system ? Source::System : Source::User, false)), step);
    // A pointer is left only when there are unsaved changes that no save in place kept; it must
    // point to a readable project.
    QCOMPARE(!storedRecoveryPointer().isEmpty(), pointerAfter);
    if (pointerAfter)
        QVERIFY(QMProjectFile::read(storedRecoveryPointer()).has_value());
    if (titled && writable)
        QVERIFY(QMProjectFile::read(film).has_value());
    // A running export is asked about first, but never when the system ends the program.
    QCOMPARE(session().terminationRequested(Source::User, true), Step::AskToStopExport);
    QVERIFY(session().terminationRequested(Source::System, true) != Step::AskToStopExport);
    QVERIFY(m_prompts->messages.isEmpty()); // telling is the caller's, after its window is back
}

// ---- Recovery -------------------------------------------------------------------------------------

void tst_QMProjectSession::recoveryAtStart_data()
{
    QTest::addColumn<int>("answer");
    // 1 restores the recovery file and 0 declines it, matching answerRecovery below.
    QTest::newRow("restored") << 1;
    QTest::newRow("declined") << 0;
}

void tst_QMProjectSession::recoveryAtStart()
{
    QFETCH(int, answer);
    // Ratio 4, so a restore can be seen in the default settings.
    const QString recovery = leaveRecoveryFile(4);
    // With true, the session treats the pointer as unanswered and will ask about it.
    session().noteLaunch(true);
    QVERIFY(session().recoveryPointerUnanswered());
    session().editorWindowDidLoad(m_editor.get());
    // Over the editor window once it is on screen, whenever that is.
    QVERIFY(DispatchPump::runDelaysUpTo(2.0));
    // While the editor is hidden, running the delays alone does not ask the question.
    QCOMPARE(m_prompts->recoveryQuestions, 0);
    m_editor->show();
    QCOMPARE(m_prompts->recoveryQuestions, 0); // after what the show queued
    QTRY_COMPARE(m_prompts->recoveryQuestions, 1);
    // While the question is open, canQuit stays true.
    QVERIFY(manager().canQuit());
    // Quitting before the answer keeps the recovery file as it is.
    QCOMPARE(session().terminationRequested(Source::User, false), Step::Quit);
    QCOMPARE(storedRecoveryPointer(), recovery);

    // The answer is applied later, which is why the results below are awaited with QTRY.
    m_prompts->answerRecovery(answer);
    if (answer == 1) {
        QTRY_COMPARE(QMAVDefaultSettings::editFrameRatio(), 4);
        // A restored project is untitled and marked as not quittable without a question. Its title
        // is the localized "untitled" text.
        QVERIFY(!manager().canQuit());
        QVERIFY(manager().currentFileName().isEmpty());
        QCOMPARE(storedRecoveryPointer(), recovery); // offered again until saved
        QCOMPARE(m_titles->constLast().constFirst().toString(), AppSettings::GetAppLang("untitled"));
        // A restored, untouched project is never replaced or dropped silently.
        QVERIFY(QMProjectSession::projectNeedsSaveQuestion());
        QCOMPARE(session().terminationRequested(Source::User, false), Step::AskToSave);
    } else {
        // Declining clears the pointer, so the session no longer treats it as unanswered.
        QTRY_VERIFY(storedRecoveryPointer().isEmpty());
        QVERIFY(!session().recoveryPointerUnanswered());
    }
    // Asked once a run.
    session().editorWindowDidLoad(m_editor.get());
    // A second window load does not ask again; the question count stays at one.
    QVERIFY(DispatchPump::runDelaysUpTo(1.0));
    QCOMPARE(m_prompts->recoveryQuestions, 1);
}

void tst_QMProjectSession::openRequestWhileARecoveryPointerExists()
{
    // A recovery pointer from an earlier run, with ratio 3, is still waiting for an answer.
    leaveRecoveryFile(3);
    const QString first = writeProject(QStringLiteral("First.ve"), 0);
    const QString second = writeProject(QStringLiteral("Second.ve"), 1);
    // Open requests are accepted while the recovery question is pending. Only one question is
    // asked, and only the latest requested path is remembered.
    QVERIFY(session().openRequest(first));
    QVERIFY(session().openRequest(second)); // joins the question; the latest request wins
    QCOMPARE(m_prompts->recoveryQuestions, 1);
    // Both report true while the question is pending; recoveryFile turns false after the refused
    // termination below.
    QVERIFY(session().recoveryFile());
    QVERIFY(session().saveWindow());
    // The next termination request is refused once.
    QCOMPARE(session().terminationRequested(Source::User, false), Step::Refused);
    QVERIFY(!session().recoveryFile());

    // Declining clears the pointer and then carries out the remembered request, so Second.ve
    // opens.
    m_prompts->answerRecovery(0);
    QTRY_COMPARE(manager().currentFileName(), second);
    QVERIFY(storedRecoveryPointer().isEmpty());
    QCOMPARE(m_titles->constLast().constFirst().toString(), QStringLiteral("Second"));
}

void tst_QMProjectSession::aRecoveryFileThatCannotBeReadIsReported()
{
    const QString recovery = leaveRecoveryFile();
    // The question is asked first, then the file is overwritten before the answer, so the restore
    // fails at read time.
    session().askRecoveryQuestion(QString());
    QFile file(recovery);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Bytes that cannot be read as a project.
    file.write("bplist00 damaged");
    file.close();
    m_prompts->answerRecovery(1);
    // The failure is reported as a single message, and it arrives later, so it is awaited.
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(storedRecoveryPointer(), recovery); // it may be readable at the next start
    // Nothing was restored, so no title was emitted.
    QVERIFY(m_titles->isEmpty());
}

OVRIN_TEST_MAIN(tst_QMProjectSession)
#include "tst_QMProjectSession.moc"
