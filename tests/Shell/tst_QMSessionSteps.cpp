// The project session's steps as a table: where the session stands, what
// happened and what the world shows, to where it stands next and what it does.

#include "Shell/QMSessionSteps.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

#include <initializer_list>

using S = QMSessionSteps;
using A = S::Action;
using E = S::Event;
using L = S::Launch;
using Q = S::Question;

Q_DECLARE_METATYPE(QMSessionSteps::State)
Q_DECLARE_METATYPE(QMSessionSteps::Input)
Q_DECLARE_METATYPE(QList<QMSessionSteps::Action>)

namespace {

// What the world shows with an event; an input without any is the plain case.
enum class Fact {
    Pointer,        // a recovery pointer is stored and its file is there
    MainWindowAsks, // the launch plan has the main window ask
    Unusable,       // the requested file cannot be used
    Change,         // the project has unsaved changes
    SaveQuestion,   // replacing or quitting the project must ask first
    CanQuit,
    Export,         // an export runs
    ExitOff,        // "KExitProgram" is off: closing hides
    OpenNew,        // the save-changes question was asked before an open or a new project
    SaveFailed,     // the termination's auto-save failed
    System,         // the system ends the program
    NoEditor,       // there is no editor window yet (the start window is shown)
    Titled,         // the project has a file of its own
};

const QString kPath = QStringLiteral("/projects/Film.ve");
const QString kOther = QStringLiteral("/projects/Other.ve");

S::State at(L launch, Q question = Q::None, bool refuse = false, const QString &pending = {})
{
    S::State state;
    state.launch = launch;
    state.question = question;
    state.refuseNextTermination = refuse;
    state.pendingPath = pending;
    return state;
}

S::Input on(E event, std::initializer_list<Fact> facts = {}, const QString &path = {}, int result = 0)
{
    S::Input input;
    input.event = event;
    input.path = path;
    input.result = result;
    for (const Fact fact : facts) {
        switch (fact) {
        case Fact::Pointer: input.pointer = true; break;
        case Fact::MainWindowAsks: input.mainWindowAsks = true; break;
        case Fact::Unusable: input.fileUsable = false; break;
        case Fact::Change: input.projectChange = true; break;
        case Fact::SaveQuestion: input.needsSaveQuestion = true; break;
        case Fact::CanQuit: input.canQuit = true; break;
        case Fact::Export: input.exportRunning = true; break;
        case Fact::ExitOff: input.exitProgram = false; break;
        case Fact::OpenNew: input.openNewProject = true; break;
        case Fact::SaveFailed: input.saved = false; break;
        case Fact::System: input.source = S::Source::System; break;
        case Fact::NoEditor: input.editorWindow = false; break;
        case Fact::Titled: input.titled = true; break;
        }
    }
    return input;
}

QString described(const S::State &state)
{
    return QStringLiteral("launch %1, question %2, refuse %3, pending '%4'")
        .arg(int(state.launch))
        .arg(int(state.question))
        .arg(state.refuseNextTermination)
        .arg(state.pendingPath);
}

} // namespace

class tst_QMSessionSteps : public QObject
{
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void aWholeStartAsksOnceAndCarriesOutTheAnswer();
};

void tst_QMSessionSteps::step_data()
{
    QTest::addColumn<S::State>("before");
    QTest::addColumn<S::Input>("input");
    QTest::addColumn<S::State>("after");
    QTest::addColumn<QList<A>>("actions");
    QTest::addColumn<QString>("path"); // the file an OpenFile, a failed open or a later question is about
    QTest::addColumn<int>("ratio");    // the ratio of a new project; -1 for none

    using F = Fact;
    const S::State fresh = at(L::Unnoted);
    const S::State settled = at(L::NothingOwed);

    // ---- Start
    QTest::newRow("launch, no pointer: nothing is owed") << fresh << on(E::LaunchNoted) << settled << QList<A>{} << "" << -1;
    QTest::newRow("launch, pointer: the editor window's load asks")
        << fresh << on(E::LaunchNoted, {F::Pointer, F::MainWindowAsks}) << at(L::AskAtLoad) << QList<A>{} << "" << -1;
    QTest::newRow("launch with a document, pointer: the open request asks")
        << fresh << on(E::LaunchNoted, {F::Pointer}) << at(L::Waiting) << QList<A>{} << "" << -1;
    QTest::newRow("loaded: the question waits for the window on screen")
        << at(L::AskAtLoad) << on(E::EditorWindowLoaded, {F::Pointer}) << at(L::AskAtShow)
        << QList<A>{A::WaitForEditorShown} << "" << -1;
    QTest::newRow("loaded, the pointer gone meanwhile: nothing waits")
        << at(L::AskAtLoad) << on(E::EditorWindowLoaded) << at(L::Waiting) << QList<A>{} << "" << -1;
    QTest::newRow("loaded before any launch was noted: notes it then")
        << fresh << on(E::EditorWindowLoaded, {F::Pointer}) << at(L::AskAtShow) << QList<A>{A::WaitForEditorShown}
        << "" << -1;
    QTest::newRow("loaded again: once a run")
        << at(L::AskAtShow) << on(E::EditorWindowLoaded, {F::Pointer}) << at(L::AskAtShow) << QList<A>{} << "" << -1;
    QTest::newRow("loaded with nothing owed")
        << settled << on(E::EditorWindowLoaded, {F::Pointer}) << settled << QList<A>{} << "" << -1;
    QTest::newRow("shown: the question, and the program may end without asking about the project")
        << at(L::AskAtShow) << on(E::EditorWindowShown, {F::Pointer}) << at(L::Waiting, Q::Shown)
        << QList<A>{A::AllowQuit, A::AskRecovery} << "" << -1;
    QTest::newRow("shown while an open request's question is up: asked once")
        << at(L::AskAtShow, Q::ShownByOpenRequest, true, kPath) << on(E::EditorWindowShown, {F::Pointer})
        << at(L::Waiting, Q::ShownByOpenRequest, true, kPath) << QList<A>{} << "" << -1;
    QTest::newRow("shown after the question was answered meanwhile")
        << settled << on(E::EditorWindowShown, {F::Pointer}) << settled << QList<A>{} << "" << -1;
    QTest::newRow("shown, the pointer gone: nothing to recover")
        << at(L::AskAtShow) << on(E::EditorWindowShown) << at(L::Waiting) << QList<A>{} << "" << -1;
    QTest::newRow("the launch document unusable: the start's question as without one")
        << at(L::Waiting) << on(E::LaunchDocumentUnusable, {F::Pointer}) << at(L::AskAtShow)
        << QList<A>{A::WaitForEditorShown} << "" << -1;
    QTest::newRow("the launch document unusable, a question already up")
        << at(L::Waiting, Q::Shown) << on(E::LaunchDocumentUnusable, {F::Pointer}) << at(L::Waiting, Q::Shown)
        << QList<A>{} << "" << -1;
    QTest::newRow("the launch document unusable, nothing owed")
        << settled << on(E::LaunchDocumentUnusable, {F::Pointer}) << settled << QList<A>{} << "" << -1;

    // ---- Open requests
    QTest::newRow("open request, unusable file")
        << settled << on(E::OpenRequested, {F::Unusable, F::Pointer, F::Change}, kPath) << settled
        << QList<A>{A::ShowOpenFailed} << kPath << -1;
    QTest::newRow("open request, pointer: recovery first, the file waits, the next quit is refused")
        << settled << on(E::OpenRequested, {F::Pointer}, kPath) << at(L::NothingOwed, Q::ShownByOpenRequest, true, kPath)
        << QList<A>{A::AllowQuit, A::AskRecovery} << kPath << -1;
    QTest::newRow("open request while the question is up: the latest file waits")
        << at(L::Waiting, Q::Shown, false, kPath) << on(E::OpenRequested, {F::Pointer}, kOther)
        << at(L::Waiting, Q::Shown, false, kOther) << QList<A>{} << kOther << -1;
    QTest::newRow("open request while the answer is being carried out: it joins")
        << at(L::NothingOwed, Q::Answered) << on(E::OpenRequested, {}, kOther)
        << at(L::NothingOwed, Q::Answered, false, kOther) << QList<A>{} << kOther << -1;
    QTest::newRow("open request, changes: asked on the next turn")
        << settled << on(E::OpenRequested, {F::Change}, kPath) << settled << QList<A>{A::AskSaveChangesSoon} << kPath << -1;
    QTest::newRow("open request: opened") << settled << on(E::OpenRequested, {}, kPath) << settled
                                          << QList<A>{A::OpenFile} << kPath << -1;

    // ---- Choices in the program
    QTest::newRow("chosen, unusable") << settled << on(E::OpenChosen, {F::Unusable, F::NoEditor, F::Pointer}, kPath)
                                      << settled << QList<A>{A::ShowOpenFailed} << kPath << -1;
    QTest::newRow("chosen in the start window: it hands over, then the file opens")
        << settled << on(E::OpenChosen, {F::NoEditor, F::SaveQuestion}, kPath) << settled
        << QList<A>{A::ShowEditorWindow, A::OpenFile} << kPath << -1;
    QTest::newRow("chosen in the start window, a pointer: it hands over, recovery first, the file waits")
        << at(L::Waiting) << on(E::OpenChosen, {F::NoEditor, F::Pointer}, kPath)
        << at(L::Waiting, Q::Shown, false, kPath) << QList<A>{A::ShowEditorWindow, A::AllowQuit, A::AskRecovery}
        << kPath << -1;
    QTest::newRow("chosen, something to lose: asked before it is replaced")
        << settled << on(E::OpenChosen, {F::SaveQuestion, F::Pointer}, kPath) << settled
        << QList<A>{A::AskBeforeReplacing} << kPath << -1;
    QTest::newRow("chosen: opened") << settled << on(E::OpenChosen, {F::Pointer}, kPath) << settled
                                    << QList<A>{A::OpenFile} << kPath << -1;

    // ---- The recovery question
    QTest::newRow("asked with a file waiting")
        << at(L::Waiting) << on(E::RecoveryAsked, {F::Pointer}, kPath) << at(L::Waiting, Q::Shown, false, kPath)
        << QList<A>{A::AllowQuit, A::AskRecovery} << "" << -1;
    QTest::newRow("asked again while up: the file waits, nothing more shows")
        << at(L::Waiting, Q::Shown, false, kPath) << on(E::RecoveryAsked, {F::Pointer}, kOther)
        << at(L::Waiting, Q::Shown, false, kOther) << QList<A>{} << "" << -1;
    QTest::newRow("asked again while up, no file: the waiting one stays")
        << at(L::Waiting, Q::Shown, false, kPath) << on(E::RecoveryAsked, {F::Pointer})
        << at(L::Waiting, Q::Shown, false, kPath) << QList<A>{} << "" << -1;
    QTest::newRow("answered: nothing owed any more, carried out once the question has gone")
        << at(L::Waiting, Q::Shown, true, kPath) << on(E::RecoveryAnswered, {F::Pointer}, {}, 1)
        << at(L::NothingOwed, Q::Answered, true, kPath) << QList<A>{A::CarryOutAnswerSoon} << "" << -1;
    QTest::newRow("declined: the pointer forgotten, the waiting file opened")
        << at(L::NothingOwed, Q::Answered, true, kPath) << on(E::RecoveryAnswerDue, {F::Pointer}, {}, 0)
        << at(L::NothingOwed, Q::None, true) << QList<A>{A::ForgetRecoveryPointer, A::OpenFile} << kPath << -1;
    QTest::newRow("declined, no file waiting")
        << at(L::NothingOwed, Q::Answered) << on(E::RecoveryAnswerDue, {F::Pointer}, {}, 0) << settled
        << QList<A>{A::ForgetRecoveryPointer} << "" << -1;
    QTest::newRow("restored: instead of the waiting file")
        << at(L::NothingOwed, Q::Answered, false, kPath) << on(E::RecoveryAnswerDue, {F::Pointer}, {}, 1) << settled
        << QList<A>{A::RestoreRecovery} << "" << -1;

    // ---- Close and quit
    QTest::newRow("close, exit off: hides")
        << settled << on(E::CloseRequested, {F::ExitOff, F::Export, F::Change}) << settled << QList<A>{A::Hide} << "" << -1;
    QTest::newRow("close, an export runs: asked first")
        << settled << on(E::CloseRequested, {F::Export, F::Change}) << settled << QList<A>{A::AskToStopExport} << "" << -1;
    QTest::newRow("close, changes: the save-changes question")
        << settled << on(E::CloseRequested, {F::Change}) << settled << QList<A>{A::AskSaveChanges} << "" << -1;
    QTest::newRow("close, unchanged: ends; the termination auto-saves, once")
        << settled << on(E::CloseRequested) << settled << QList<A>{A::AllowQuit, A::RequestTermination} << "" << -1;
    QTest::newRow("quit, exit off, an export runs: hides as the close button")
        << settled << on(E::QuitCommanded, {F::ExitOff, F::Export}) << settled << QList<A>{A::Hide} << "" << -1;
    QTest::newRow("quit, an export runs: asked first")
        << settled << on(E::QuitCommanded, {F::Export, F::SaveQuestion}) << settled << QList<A>{A::AskToStopExport}
        << "" << -1;
    QTest::newRow("quit, something to lose: the save-changes question")
        << settled << on(E::QuitCommanded, {F::SaveQuestion, F::ExitOff}) << settled << QList<A>{A::AskSaveChanges}
        << "" << -1;
    QTest::newRow("quit, nothing to lose: as the close button")
        << settled << on(E::QuitCommanded) << settled << QList<A>{A::AllowQuit, A::RequestTermination} << "" << -1;

    // ---- The save-changes answers
    QTest::newRow("don't save before an open: the old recovery file goes, the open follows")
        << settled << on(E::ChangesDeclined, {F::OpenNew}) << settled
        << QList<A>{A::ForgetRecoveryPointer, A::CarryOutRequest} << "" << -1;
    QTest::newRow("don't save at quit: nothing is auto-saved, the editor window closes")
        << settled << on(E::ChangesDeclined) << settled
        << QList<A>{A::ForgetRecoveryPointer, A::StopAutoSave, A::AllowQuit, A::CloseEditorWindow} << "" << -1;
    QTest::newRow("don't save, exit off: hidden with the changes")
        << settled << on(E::ChangesDeclined, {F::ExitOff}) << settled << QList<A>{A::Hide} << "" << -1;
    QTest::newRow("saved before an open") << settled << on(E::ChangesSettled, {F::OpenNew}) << settled
                                          << QList<A>{A::CarryOutRequest} << "" << -1;
    QTest::newRow("saved at quit: ends on the next turn")
        << settled << on(E::ChangesSettled) << settled << QList<A>{A::AllowQuit, A::RequestTerminationSoon} << "" << -1;
    QTest::newRow("saved, exit off: hides") << settled << on(E::ChangesSettled, {F::ExitOff}) << settled
                                            << QList<A>{A::Hide} << "" << -1;

    // ---- New projects and saves
    const auto newOf = [](std::initializer_list<Fact> facts) {
        S::Input input = on(E::NewProjectChosen, facts);
        input.ratio = 3;
        return input;
    };
    QTest::newRow("new in the start window: the ratio, then the hand-over")
        << settled << newOf({F::NoEditor, F::SaveQuestion, F::Titled}) << settled
        << QList<A>{A::SetEditRatio, A::ShowEditorWindow} << "" << 3;
    QTest::newRow("new, something to lose: asked first")
        << settled << newOf({F::SaveQuestion, F::Titled}) << settled << QList<A>{A::AskBeforeReplacing} << "" << 3;
    QTest::newRow("new over a titled project: saved in place first")
        << settled << newOf({F::Titled}) << settled << QList<A>{A::SaveInPlace, A::StartNewProject} << "" << 3;
    QTest::newRow("new over an untitled, unchanged project")
        << settled << newOf({}) << settled << QList<A>{A::StartNewProject} << "" << 3;
    QTest::newRow("saved from the question: the rest once it has gone")
        << settled << on(E::ChangesSaved, {F::OpenNew}) << settled << QList<A>{A::SettleChangesSoon} << "" << -1;

    // ---- Termination
    QTest::newRow("termination after an open request's question: refused once")
        << at(L::NothingOwed, Q::None, true) << on(E::TerminationRequested, {F::CanQuit}) << settled
        << QList<A>{A::Refuse} << "" << -1;
    QTest::newRow("the system's termination is not refused")
        << at(L::NothingOwed, Q::None, true) << on(E::TerminationRequested, {F::CanQuit, F::System})
        << at(L::NothingOwed, Q::None, true) << QList<A>{A::AutoSave} << "" << -1;
    QTest::newRow("termination, an export runs: asked first")
        << settled << on(E::TerminationRequested, {F::CanQuit, F::Export}) << settled << QList<A>{A::AskToStopExport}
        << "" << -1;
    QTest::newRow("termination, the earlier run's pointer unanswered: nothing written")
        << at(L::Waiting) << on(E::TerminationRequested, {F::CanQuit, F::Pointer}) << at(L::Waiting)
        << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("termination, the pointer owed but gone: auto-saved")
        << at(L::Waiting) << on(E::TerminationRequested, {F::CanQuit}) << at(L::Waiting) << QList<A>{A::AutoSave} << "" << -1;
    QTest::newRow("termination, changed: auto-saved")
        << at(L::Waiting) << on(E::TerminationRequested, {F::Change, F::Pointer}) << at(L::Waiting)
        << QList<A>{A::AutoSave} << "" << -1;
    QTest::newRow("termination, restored and untouched: asks")
        << settled << on(E::TerminationRequested, {F::Pointer}) << settled << QList<A>{A::AskToSave} << "" << -1;
    QTest::newRow("the system's termination, restored and untouched: the recovery file stays")
        << settled << on(E::TerminationRequested, {F::Pointer, F::System}) << settled << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("saved, settled: the pointer is cleared")
        << settled << on(E::TerminationSaved, {F::Pointer}) << settled << QList<A>{A::ClearRecoveryPointer, A::Quit}
        << "" << -1;
    QTest::newRow("saved, still changed (the recovery file): the pointer stays")
        << settled << on(E::TerminationSaved, {F::Change, F::Pointer}) << settled << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("saved, the earlier run's pointer owed: it stays")
        << at(L::Waiting) << on(E::TerminationSaved, {F::Pointer}) << at(L::Waiting) << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("the save failed: the user is told")
        << settled << on(E::TerminationSaved, {F::SaveFailed, F::Change}) << settled
        << QList<A>{A::ReportSaveFailure} << "" << -1;
    QTest::newRow("the save failed, the system ends it all the same")
        << settled << on(E::TerminationSaved, {F::SaveFailed, F::Change, F::System}) << settled << QList<A>{A::Quit}
        << "" << -1;
    QTest::newRow("the start window closed: nothing to keep")
        << fresh << on(E::StartWindowClosed) << fresh << QList<A>{A::StopAutoSave, A::AllowQuit} << "" << -1;
}

void tst_QMSessionSteps::step()
{
    QFETCH(S::State, before);
    QFETCH(S::Input, input);
    QFETCH(S::State, after);
    QFETCH(QList<A>, actions);
    QFETCH(QString, path);
    QFETCH(int, ratio);

    const S::Step step = S::step(before, input);
    QCOMPARE(described(step.next), described(after));
    QCOMPARE(step.actions, actions);
    QCOMPARE(step.path, path);
    QCOMPARE(step.ratio, ratio);
}

void tst_QMSessionSteps::aWholeStartAsksOnceAndCarriesOutTheAnswer()
{
    // Started with a pointer: the window loads and shows, an open request joins, the user declines.
    S::State state;
    QList<A> done;
    QString opened;
    const auto feed = [&](const S::Input &input) {
        const S::Step step = S::step(state, input);
        state = step.next;
        done += step.actions;
        if (step.actions.contains(A::OpenFile))
            opened = step.path;
    };
    feed(on(E::LaunchNoted, {Fact::Pointer, Fact::MainWindowAsks}));
    QVERIFY(S::pointerOwed(state));
    feed(on(E::EditorWindowLoaded, {Fact::Pointer}));
    feed(on(E::EditorWindowShown, {Fact::Pointer}));
    feed(on(E::OpenRequested, {Fact::Pointer}, kPath));
    feed(on(E::EditorWindowShown, {Fact::Pointer}));
    feed(on(E::LaunchDocumentUnusable, {Fact::Pointer}));
    QCOMPARE(done.count(A::AskRecovery), 1);
    QVERIFY(S::questionOpen(state));
    feed(on(E::RecoveryAnswered, {Fact::Pointer}));
    QVERIFY(!S::pointerOwed(state));
    feed(on(E::OpenRequested, {Fact::Pointer}, kOther)); // the latest request wins
    feed(on(E::RecoveryAnswerDue, {Fact::Pointer}, {}, 0));
    QVERIFY(!S::questionOpen(state));
    QCOMPARE(opened, kOther);
    QCOMPARE(done.count(A::AskRecovery), 1);
    QCOMPARE(done.count(A::ForgetRecoveryPointer), 1);
    // Nothing asks again in this run.
    feed(on(E::EditorWindowLoaded, {Fact::Pointer}));
    feed(on(E::EditorWindowShown, {Fact::Pointer}));
    QCOMPARE(done.count(A::AskRecovery), 1);
}

OVRIN_TEST_MAIN(tst_QMSessionSteps)
#include "tst_QMSessionSteps.moc"
