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
enum class StepFact {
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

const QString kFilmPath = QStringLiteral("/projects/Film.ve");
const QString kOtherFilmPath = QStringLiteral("/projects/Other.ve");

S::State stateAt(L launch, Q question = Q::None, bool refuse = false, const QString &pending = {})
{
    S::State state;
    state.launch = launch;
    state.question = question;
    state.refuseNextTermination = refuse;
    state.pendingPath = pending;
    return state;
}

S::Input inputOn(E event, std::initializer_list<StepFact> facts = {}, const QString &path = {}, int result = 0)
{
    S::Input input;
    input.event = event;
    input.path = path;
    input.result = result;
    for (const StepFact fact : facts) {
        switch (fact) {
        case StepFact::Pointer: input.pointer = true; break;
        case StepFact::MainWindowAsks: input.mainWindowAsks = true; break;
        case StepFact::Unusable: input.fileUsable = false; break;
        case StepFact::Change: input.projectChange = true; break;
        case StepFact::SaveQuestion: input.needsSaveQuestion = true; break;
        case StepFact::CanQuit: input.canQuit = true; break;
        case StepFact::Export: input.exportRunning = true; break;
        case StepFact::ExitOff: input.exitProgram = false; break;
        case StepFact::OpenNew: input.openNewProject = true; break;
        case StepFact::SaveFailed: input.saved = false; break;
        case StepFact::System: input.source = S::Source::System; break;
        case StepFact::NoEditor: input.editorWindow = false; break;
        case StepFact::Titled: input.titled = true; break;
        }
    }
    return input;
}

QString describedState(const S::State &state)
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

    using F = StepFact;
    const S::State fresh = stateAt(L::Unnoted);
    const S::State settled = stateAt(L::NothingOwed);

    // ---- Start
    QTest::newRow("launch, no pointer: nothing is owed") << fresh << inputOn(E::LaunchNoted) << settled << QList<A>{} << "" << -1;
    QTest::newRow("launch, pointer: the editor window's load asks")
        << fresh << inputOn(E::LaunchNoted, {F::Pointer, F::MainWindowAsks}) << stateAt(L::AskAtLoad) << QList<A>{} << "" << -1;
    QTest::newRow("launch with a document, pointer: the open request asks")
        << fresh << inputOn(E::LaunchNoted, {F::Pointer}) << stateAt(L::Waiting) << QList<A>{} << "" << -1;
    QTest::newRow("loaded: the question waits for the window on screen")
        << stateAt(L::AskAtLoad) << inputOn(E::EditorWindowLoaded, {F::Pointer}) << stateAt(L::AskAtShow)
        << QList<A>{A::WaitForEditorShown} << "" << -1;
    QTest::newRow("loaded, the pointer gone meanwhile: nothing waits")
        << stateAt(L::AskAtLoad) << inputOn(E::EditorWindowLoaded) << stateAt(L::Waiting) << QList<A>{} << "" << -1;
    QTest::newRow("loaded before any launch was noted: notes it then")
        << fresh << inputOn(E::EditorWindowLoaded, {F::Pointer}) << stateAt(L::AskAtShow) << QList<A>{A::WaitForEditorShown}
        << "" << -1;
    QTest::newRow("loaded again: once a run")
        << stateAt(L::AskAtShow) << inputOn(E::EditorWindowLoaded, {F::Pointer}) << stateAt(L::AskAtShow) << QList<A>{} << "" << -1;
    QTest::newRow("loaded with nothing owed")
        << settled << inputOn(E::EditorWindowLoaded, {F::Pointer}) << settled << QList<A>{} << "" << -1;
    QTest::newRow("shown: the question, and the program may end without asking about the project")
        << stateAt(L::AskAtShow) << inputOn(E::EditorWindowShown, {F::Pointer}) << stateAt(L::Waiting, Q::Shown)
        << QList<A>{A::AllowQuit, A::AskRecovery} << "" << -1;
    QTest::newRow("shown while an open request's question is up: asked once")
        << stateAt(L::AskAtShow, Q::ShownByOpenRequest, true, kFilmPath) << inputOn(E::EditorWindowShown, {F::Pointer})
        << stateAt(L::Waiting, Q::ShownByOpenRequest, true, kFilmPath) << QList<A>{} << "" << -1;
    QTest::newRow("shown after the question was answered meanwhile")
        << settled << inputOn(E::EditorWindowShown, {F::Pointer}) << settled << QList<A>{} << "" << -1;
    QTest::newRow("shown, the pointer gone: nothing to recover")
        << stateAt(L::AskAtShow) << inputOn(E::EditorWindowShown) << stateAt(L::Waiting) << QList<A>{} << "" << -1;
    QTest::newRow("the launch document unusable: the start's question as without one")
        << stateAt(L::Waiting) << inputOn(E::LaunchDocumentUnusable, {F::Pointer}) << stateAt(L::AskAtShow)
        << QList<A>{A::WaitForEditorShown} << "" << -1;
    QTest::newRow("the launch document unusable, a question already up")
        << stateAt(L::Waiting, Q::Shown) << inputOn(E::LaunchDocumentUnusable, {F::Pointer}) << stateAt(L::Waiting, Q::Shown)
        << QList<A>{} << "" << -1;
    QTest::newRow("the launch document unusable, nothing owed")
        << settled << inputOn(E::LaunchDocumentUnusable, {F::Pointer}) << settled << QList<A>{} << "" << -1;

    // ---- Open requests
    QTest::newRow("open request, unusable file")
        << settled << inputOn(E::OpenRequested, {F::Unusable, F::Pointer, F::Change}, kFilmPath) << settled
        << QList<A>{A::ShowOpenFailed} << kFilmPath << -1;
    QTest::newRow("open request, pointer: recovery first, the file waits, the next quit is refused")
        << settled << inputOn(E::OpenRequested, {F::Pointer}, kFilmPath) << stateAt(L::NothingOwed, Q::ShownByOpenRequest, true, kFilmPath)
        << QList<A>{A::AllowQuit, A::AskRecovery} << kFilmPath << -1;
    QTest::newRow("open request while the question is up: the latest file waits")
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << inputOn(E::OpenRequested, {F::Pointer}, kOtherFilmPath)
        << stateAt(L::Waiting, Q::Shown, false, kOtherFilmPath) << QList<A>{} << kOtherFilmPath << -1;
    QTest::newRow("open request while the answer is being carried out: it joins")
        << stateAt(L::NothingOwed, Q::Answered) << inputOn(E::OpenRequested, {}, kOtherFilmPath)
        << stateAt(L::NothingOwed, Q::Answered, false, kOtherFilmPath) << QList<A>{} << kOtherFilmPath << -1;
    QTest::newRow("open request, changes: asked on the next turn")
        << settled << inputOn(E::OpenRequested, {F::Change}, kFilmPath) << settled << QList<A>{A::AskSaveChangesSoon} << kFilmPath << -1;
    QTest::newRow("open request: opened") << settled << inputOn(E::OpenRequested, {}, kFilmPath) << settled
                                          << QList<A>{A::OpenFile} << kFilmPath << -1;

    // ---- Choices in the program
    QTest::newRow("chosen, unusable") << settled << inputOn(E::OpenChosen, {F::Unusable, F::NoEditor, F::Pointer}, kFilmPath)
                                      << settled << QList<A>{A::ShowOpenFailed} << kFilmPath << -1;
    QTest::newRow("chosen in the start window: it hands over, then the file opens")
        << settled << inputOn(E::OpenChosen, {F::NoEditor, F::SaveQuestion}, kFilmPath) << settled
        << QList<A>{A::ShowEditorWindow, A::OpenFile} << kFilmPath << -1;
    QTest::newRow("chosen in the start window, a pointer: it hands over, recovery first, the file waits")
        << stateAt(L::Waiting) << inputOn(E::OpenChosen, {F::NoEditor, F::Pointer}, kFilmPath)
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << QList<A>{A::ShowEditorWindow, A::AllowQuit, A::AskRecovery}
        << kFilmPath << -1;
    QTest::newRow("chosen, something to lose: asked before it is replaced")
        << settled << inputOn(E::OpenChosen, {F::SaveQuestion, F::Pointer}, kFilmPath) << settled
        << QList<A>{A::AskBeforeReplacing} << kFilmPath << -1;
    QTest::newRow("chosen: opened") << settled << inputOn(E::OpenChosen, {F::Pointer}, kFilmPath) << settled
                                    << QList<A>{A::OpenFile} << kFilmPath << -1;

    // ---- The recovery question
    QTest::newRow("asked with a file waiting")
        << stateAt(L::Waiting) << inputOn(E::RecoveryAsked, {F::Pointer}, kFilmPath) << stateAt(L::Waiting, Q::Shown, false, kFilmPath)
        << QList<A>{A::AllowQuit, A::AskRecovery} << "" << -1;
    QTest::newRow("asked again while up: the file waits, nothing more shows")
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << inputOn(E::RecoveryAsked, {F::Pointer}, kOtherFilmPath)
        << stateAt(L::Waiting, Q::Shown, false, kOtherFilmPath) << QList<A>{} << "" << -1;
    QTest::newRow("asked again while up, no file: the waiting one stays")
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << inputOn(E::RecoveryAsked, {F::Pointer})
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << QList<A>{} << "" << -1;
    QTest::newRow("answered: nothing owed any more, carried out once the question has gone")
        << stateAt(L::Waiting, Q::Shown, true, kFilmPath) << inputOn(E::RecoveryAnswered, {F::Pointer}, {}, 1)
        << stateAt(L::NothingOwed, Q::Answered, true, kFilmPath) << QList<A>{A::CarryOutAnswerSoon} << "" << -1;
    QTest::newRow("declined: the pointer forgotten, the waiting file opened")
        << stateAt(L::NothingOwed, Q::Answered, true, kFilmPath) << inputOn(E::RecoveryAnswerDue, {F::Pointer}, {}, 0)
        << stateAt(L::NothingOwed, Q::None, true) << QList<A>{A::ForgetRecoveryPointer, A::OpenFile} << kFilmPath << -1;
    QTest::newRow("declined, no file waiting")
        << stateAt(L::NothingOwed, Q::Answered) << inputOn(E::RecoveryAnswerDue, {F::Pointer}, {}, 0) << settled
        << QList<A>{A::ForgetRecoveryPointer} << "" << -1;
    QTest::newRow("restored: instead of the waiting file")
        << stateAt(L::NothingOwed, Q::Answered, false, kFilmPath) << inputOn(E::RecoveryAnswerDue, {F::Pointer}, {}, 1) << settled
        << QList<A>{A::RestoreRecovery} << "" << -1;

    // ---- Close and quit
    QTest::newRow("close, exit off: hides")
        << settled << inputOn(E::CloseRequested, {F::ExitOff, F::Export, F::Change}) << settled << QList<A>{A::Hide} << "" << -1;
    QTest::newRow("close, an export runs: asked first")
        << settled << inputOn(E::CloseRequested, {F::Export, F::Change}) << settled << QList<A>{A::AskToStopExport} << "" << -1;
    QTest::newRow("close, changes: the save-changes question")
        << settled << inputOn(E::CloseRequested, {F::Change}) << settled << QList<A>{A::AskSaveChanges} << "" << -1;
    QTest::newRow("close, unchanged: ends; the termination auto-saves, once")
        << settled << inputOn(E::CloseRequested) << settled << QList<A>{A::AllowQuit, A::RequestTermination} << "" << -1;
    // The menu's quit always asks whether to save, changed or not; only a running export is asked about first.
    QTest::newRow("quit, exit off, an export runs: the save-changes question")
        << settled << inputOn(E::QuitCommanded, {F::ExitOff, F::Export}) << settled << QList<A>{A::AskSaveChanges}
        << "" << -1;
    QTest::newRow("quit, an export runs: asked first")
        << settled << inputOn(E::QuitCommanded, {F::Export, F::SaveQuestion}) << settled << QList<A>{A::AskToStopExport}
        << "" << -1;
    QTest::newRow("quit, something to lose: the save-changes question")
        << settled << inputOn(E::QuitCommanded, {F::SaveQuestion, F::ExitOff}) << settled << QList<A>{A::AskSaveChanges}
        << "" << -1;
    QTest::newRow("quit, unchanged: the save-changes question all the same")
        << settled << inputOn(E::QuitCommanded) << settled << QList<A>{A::AskSaveChanges} << "" << -1;
    QTest::newRow("quit, unchanged, exit off: the save-changes question, not a hide")
        << settled << inputOn(E::QuitCommanded, {F::ExitOff}) << settled << QList<A>{A::AskSaveChanges} << "" << -1;

    // ---- The save-changes answers
    QTest::newRow("don't save before an open: the old recovery file goes, the open follows")
        << settled << inputOn(E::ChangesDeclined, {F::OpenNew}) << settled
        << QList<A>{A::ForgetRecoveryPointer, A::CarryOutRequest} << "" << -1;
    QTest::newRow("don't save at quit: nothing is auto-saved, the editor window closes")
        << settled << inputOn(E::ChangesDeclined) << settled
        << QList<A>{A::ForgetRecoveryPointer, A::StopAutoSave, A::AllowQuit, A::CloseEditorWindow} << "" << -1;
    QTest::newRow("don't save, exit off: hidden with the changes")
        << settled << inputOn(E::ChangesDeclined, {F::ExitOff}) << settled << QList<A>{A::Hide} << "" << -1;
    QTest::newRow("saved before an open") << settled << inputOn(E::ChangesSettled, {F::OpenNew}) << settled
                                          << QList<A>{A::CarryOutRequest} << "" << -1;
    QTest::newRow("saved at quit: ends on the next turn")
        << settled << inputOn(E::ChangesSettled) << settled << QList<A>{A::AllowQuit, A::RequestTerminationSoon} << "" << -1;
    QTest::newRow("saved, exit off: hides") << settled << inputOn(E::ChangesSettled, {F::ExitOff}) << settled
                                            << QList<A>{A::Hide} << "" << -1;

    // ---- New projects and saves
    const auto newOf = [](std::initializer_list<StepFact> facts) {
        S::Input input = inputOn(E::NewProjectChosen, facts);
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
        << settled << inputOn(E::ChangesSaved, {F::OpenNew}) << settled << QList<A>{A::SettleChangesSoon} << "" << -1;

    // ---- Termination
    QTest::newRow("termination after an open request's question: refused once")
        << stateAt(L::NothingOwed, Q::None, true) << inputOn(E::TerminationRequested, {F::CanQuit}) << settled
        << QList<A>{A::Refuse} << "" << -1;
    QTest::newRow("the system's termination is not refused")
        << stateAt(L::NothingOwed, Q::None, true) << inputOn(E::TerminationRequested, {F::CanQuit, F::System})
        << stateAt(L::NothingOwed, Q::None, true) << QList<A>{A::AutoSave} << "" << -1;
    QTest::newRow("termination, an export runs: asked first")
        << settled << inputOn(E::TerminationRequested, {F::CanQuit, F::Export}) << settled << QList<A>{A::AskToStopExport}
        << "" << -1;
    QTest::newRow("termination, the earlier run's pointer unanswered: nothing written")
        << stateAt(L::Waiting) << inputOn(E::TerminationRequested, {F::CanQuit, F::Pointer}) << stateAt(L::Waiting)
        << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("termination, the pointer owed but gone: auto-saved")
        << stateAt(L::Waiting) << inputOn(E::TerminationRequested, {F::CanQuit}) << stateAt(L::Waiting) << QList<A>{A::AutoSave} << "" << -1;
    QTest::newRow("termination, changed: auto-saved")
        << stateAt(L::Waiting) << inputOn(E::TerminationRequested, {F::Change, F::Pointer}) << stateAt(L::Waiting)
        << QList<A>{A::AutoSave} << "" << -1;
    QTest::newRow("termination, restored and untouched: asks")
        << settled << inputOn(E::TerminationRequested, {F::Pointer}) << settled << QList<A>{A::AskToSave} << "" << -1;
    QTest::newRow("the system's termination, restored and untouched: the recovery file stays")
        << settled << inputOn(E::TerminationRequested, {F::Pointer, F::System}) << settled << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("saved, settled: the pointer is cleared")
        << settled << inputOn(E::TerminationSaved, {F::Pointer}) << settled << QList<A>{A::ClearRecoveryPointer, A::Quit}
        << "" << -1;
    QTest::newRow("saved, still changed (the recovery file): the pointer stays")
        << settled << inputOn(E::TerminationSaved, {F::Change, F::Pointer}) << settled << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("saved, the earlier run's pointer owed: it stays")
        << stateAt(L::Waiting) << inputOn(E::TerminationSaved, {F::Pointer}) << stateAt(L::Waiting) << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("the save failed: the user is told")
        << settled << inputOn(E::TerminationSaved, {F::SaveFailed, F::Change}) << settled
        << QList<A>{A::ReportSaveFailure} << "" << -1;
    QTest::newRow("the save failed, the system ends it all the same")
        << settled << inputOn(E::TerminationSaved, {F::SaveFailed, F::Change, F::System}) << settled << QList<A>{A::Quit}
        << "" << -1;
    QTest::newRow("the start window closed: nothing to keep")
        << fresh << inputOn(E::StartWindowClosed) << fresh << QList<A>{A::StopAutoSave, A::AllowQuit} << "" << -1;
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
    QCOMPARE(describedState(step.next), describedState(after));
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
    feed(inputOn(E::LaunchNoted, {StepFact::Pointer, StepFact::MainWindowAsks}));
    QVERIFY(S::pointerOwed(state));
    feed(inputOn(E::EditorWindowLoaded, {StepFact::Pointer}));
    feed(inputOn(E::EditorWindowShown, {StepFact::Pointer}));
    feed(inputOn(E::OpenRequested, {StepFact::Pointer}, kFilmPath));
    feed(inputOn(E::EditorWindowShown, {StepFact::Pointer}));
    feed(inputOn(E::LaunchDocumentUnusable, {StepFact::Pointer}));
    QCOMPARE(done.count(A::AskRecovery), 1);
    QVERIFY(S::questionOpen(state));
    feed(inputOn(E::RecoveryAnswered, {StepFact::Pointer}));
    QVERIFY(!S::pointerOwed(state));
    feed(inputOn(E::OpenRequested, {StepFact::Pointer}, kOtherFilmPath)); // the latest request wins
    feed(inputOn(E::RecoveryAnswerDue, {StepFact::Pointer}, {}, 0));
    QVERIFY(!S::questionOpen(state));
    QCOMPARE(opened, kOtherFilmPath);
    QCOMPARE(done.count(A::AskRecovery), 1);
    QCOMPARE(done.count(A::ForgetRecoveryPointer), 1);
    // Nothing asks again in this run.
    feed(inputOn(E::EditorWindowLoaded, {StepFact::Pointer}));
    feed(inputOn(E::EditorWindowShown, {StepFact::Pointer}));
    QCOMPARE(done.count(A::AskRecovery), 1);
}

OVRIN_TEST_MAIN(tst_QMSessionSteps)
#include "tst_QMSessionSteps.moc"
