// The project session's steps as a table: where the session stands, what
// happened and what the world shows, to where it stands next and what it does.

#include "Shell/QMSessionSteps.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

using S = QMSessionSteps;
using A = S::Action;
using L = S::Launch;
using Q = S::Question;

// Registers these three types with the meta-type system so that QTest::addColumn and QFETCH can
// carry them in the data table.
Q_DECLARE_METATYPE(QMSessionSteps::State)
Q_DECLARE_METATYPE(QMSessionSteps::Input)
Q_DECLARE_METATYPE(QList<QMSessionSteps::Action>)

namespace {

// Two different paths let the rows show a later request replacing the file already waiting. No
// file is opened here; the paths only pass through State.pendingPath and Step.path.
const QString kFilmPath = QStringLiteral("/projects/Film.ve");
const QString kOtherFilmPath = QStringLiteral("/projects/Other.ve");

// Builds a State by setting four fields over a default-built one. The defaults mean no question,
// no refusal and no waiting path, so stateAt(L::NothingOwed) is the plain settled state.
S::State stateAt(L launch, Q question = Q::None, bool refuse = false, const QString &pending = {})
{
    S::State state;
    state.launch = launch;
    state.question = question;
    state.refuseNextTermination = refuse;
    state.pendingPath = pending;
    return state;
}

// Turns the four fields into text so that QCOMPARE can compare two states and print both when they
// differ. Only these four fields are compared, so any other field of State goes unchecked by the
// table.
QString describedState(const S::State &state)
{
    return QStringLiteral("launch %1, question %2, refuse %3, pending '%4'")
        .arg(int(state.launch))
        .arg(int(state.question))
        .arg(state.refuseNextTermination)
        .arg(state.pendingPath);
}

} // namespace

// step_data and step check one transition per row of a table. The third slot feeds a whole start
// through S::step and counts the actions it collects.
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
    // Each row gives the state before, the input, the state expected after, the actions in the
    // order expected, and the expected Step.path and Step.ratio.
    QTest::addColumn<S::State>("before");
    QTest::addColumn<S::Input>("input");
    QTest::addColumn<S::State>("after");
    QTest::addColumn<QList<A>>("actions");
    QTest::addColumn<QString>("path"); // the file an OpenFile, a failed open or a later question is about
    QTest::addColumn<int>("ratio");    // the ratio of a new project; -1 for none

    // Most rows start and end at settled, which means the input changes nothing in the state and
    // only its actions count.
    const S::State fresh = stateAt(L::Unnoted);
    const S::State settled = stateAt(L::NothingOwed);

    // ---- Start
    QTest::newRow("launch, no pointer: nothing is owed") << fresh << S::Input(S::LaunchNoted{.pointer = false, .mainWindowAsks = false}) << settled << QList<A>{} << "" << -1;
    // With a pointer and a main window that asks, nothing is asked yet. The state only moves to
    // AskAtLoad, so the question waits for the editor window's load.
    QTest::newRow("launch, pointer: the editor window's load asks")
        << fresh << S::Input(S::LaunchNoted{.pointer = true, .mainWindowAsks = true}) << stateAt(L::AskAtLoad) << QList<A>{} << "" << -1;
    // When the main window does not ask, the launch goes straight to Waiting and no question is
    // scheduled. The open request for the document is left to ask.
    QTest::newRow("launch with a document, pointer: the open request asks")
        << fresh << S::Input(S::LaunchNoted{.pointer = true, .mainWindowAsks = false}) << stateAt(L::Waiting) << QList<A>{} << "" << -1;
    // A load in AskAtLoad does not ask either. It moves to AskAtShow and asks to be told when the
    // window is shown.
    QTest::newRow("loaded: the question waits for the window on screen")
        << stateAt(L::AskAtLoad) << S::Input(S::EditorWindowLoaded{.pointer = true}) << stateAt(L::AskAtShow)
        << QList<A>{A::WaitForEditorShown} << "" << -1;
    // The pointer vanished between launch and load, so the load skips AskAtShow and nothing waits
    // for the window.
    QTest::newRow("loaded, the pointer gone meanwhile: nothing waits")
        << stateAt(L::AskAtLoad) << S::Input(S::EditorWindowLoaded{.pointer = false}) << stateAt(L::Waiting) << QList<A>{} << "" << -1;
    // A load that comes while the launch is still Unnoted is treated like a load after a noted
    // launch with a pointer. It goes straight to AskAtShow.
    QTest::newRow("loaded before any launch was noted: notes it then")
        << fresh << S::Input(S::EditorWindowLoaded{.pointer = true}) << stateAt(L::AskAtShow) << QList<A>{A::WaitForEditorShown}
        << "" << -1;
    // A second load in AskAtShow adds no second WaitForEditorShown.
    QTest::newRow("loaded again: once a run")
        << stateAt(L::AskAtShow) << S::Input(S::EditorWindowLoaded{.pointer = true}) << stateAt(L::AskAtShow) << QList<A>{} << "" << -1;
    QTest::newRow("loaded with nothing owed")
        << settled << S::Input(S::EditorWindowLoaded{.pointer = true}) << settled << QList<A>{} << "" << -1;
    // The actions list is compared in order, so AllowQuit must come before AskRecovery. The launch
    // falls back to Waiting while the question is Shown.
    QTest::newRow("shown: the question, and the program may end without asking about the project")
        << stateAt(L::AskAtShow) << S::Input(S::EditorWindowShown{.pointer = true}) << stateAt(L::Waiting, Q::Shown)
        << QList<A>{A::AllowQuit, A::AskRecovery} << "" << -1;
    // The open request's question is already up, so no second AskRecovery is sent. Only the launch
    // moves on, and the refusal flag and the waiting path are kept.
    QTest::newRow("shown while an open request's question is up: asked once")
        << stateAt(L::AskAtShow, Q::ShownByOpenRequest, true, kFilmPath) << S::Input(S::EditorWindowShown{.pointer = true})
        << stateAt(L::Waiting, Q::ShownByOpenRequest, true, kFilmPath) << QList<A>{} << "" << -1;
    QTest::newRow("shown after the question was answered meanwhile")
        << settled << S::Input(S::EditorWindowShown{.pointer = true}) << settled << QList<A>{} << "" << -1;
    // With no pointer left at show time, the launch settles at Waiting with no question.
    QTest::newRow("shown, the pointer gone: nothing to recover")
        << stateAt(L::AskAtShow) << S::Input(S::EditorWindowShown{.pointer = false}) << stateAt(L::Waiting) << QList<A>{} << "" << -1;
    // The launch had left the asking to an open request. When that document proves unusable, the
    // start falls back to asking at show, just as a load does.
    QTest::newRow("the launch document unusable: the start's question as without one")
        << stateAt(L::Waiting) << S::Input(S::LaunchDocumentUnusable{.pointer = true}) << stateAt(L::AskAtShow)
        << QList<A>{A::WaitForEditorShown} << "" << -1;
    // The question is already Shown, so the unusable launch document changes nothing.
    QTest::newRow("the launch document unusable, a question already up")
        << stateAt(L::Waiting, Q::Shown) << S::Input(S::LaunchDocumentUnusable{.pointer = true}) << stateAt(L::Waiting, Q::Shown)
        << QList<A>{} << "" << -1;
    QTest::newRow("the launch document unusable, nothing owed")
        << settled << S::Input(S::LaunchDocumentUnusable{.pointer = true}) << settled << QList<A>{} << "" << -1;

    // ---- Open requests
    QTest::newRow("open request, unusable file")
        << settled << S::Input(S::OpenRequested{.path = kFilmPath, .project = S::Project(), .fileUsable = false, .pointer = true, .projectChange = true}) << settled
        << QList<A>{A::ShowOpenFailed} << kFilmPath << -1;
    // Unlike the unusable file in the row above, a usable file with a pointer asks the recovery
    // question first. It records ShownByOpenRequest, refuses the next user termination, and keeps
    // the file waiting as pendingPath while the path is still reported.
    QTest::newRow("open request, pointer: recovery first, the file waits, the next quit is refused")
        << settled << S::Input(S::OpenRequested{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .pointer = true, .projectChange = false}) << stateAt(L::NothingOwed, Q::ShownByOpenRequest, true, kFilmPath)
        << QList<A>{A::AllowQuit, A::AskRecovery} << kFilmPath << -1;
    // While a question is up, a new request only replaces the waiting path, so the latest file
    // wins. Nothing else is shown.
    QTest::newRow("open request while the question is up: the latest file waits")
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << S::Input(S::OpenRequested{.path = kOtherFilmPath, .project = S::Project(), .fileUsable = true, .pointer = true, .projectChange = false})
        << stateAt(L::Waiting, Q::Shown, false, kOtherFilmPath) << QList<A>{} << kOtherFilmPath << -1;
    // While the answer is being carried out, the request joins by setting the waiting path, even
    // with no pointer and no change.
    QTest::newRow("open request while the answer is being carried out: it joins")
        << stateAt(L::NothingOwed, Q::Answered) << S::Input(S::OpenRequested{.path = kOtherFilmPath, .project = S::Project(), .fileUsable = true, .pointer = false, .projectChange = false})
        << stateAt(L::NothingOwed, Q::Answered, false, kOtherFilmPath) << QList<A>{} << kOtherFilmPath << -1;
    // Changes put the save question off to a later turn (AskSaveChangesSoon) rather than asking
    // inside this step.
    QTest::newRow("open request, changes: asked on the next turn")
        << settled << S::Input(S::OpenRequested{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .pointer = false, .projectChange = true}) << settled << QList<A>{A::AskSaveChangesSoon} << kFilmPath << -1;
    // With a usable file, no pointer and no change, the file opens at once, and Step.path carries
    // it.
    QTest::newRow("open request: opened") << settled << S::Input(S::OpenRequested{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .pointer = false, .projectChange = false}) << settled
                                          << QList<A>{A::OpenFile} << kFilmPath << -1;

    // ---- Choices in the program
    QTest::newRow("chosen, unusable") << settled << S::Input(S::OpenChosen{.path = kFilmPath, .project = S::Project(), .fileUsable = false, .editorWindow = false, .pointer = true, .needsSaveQuestion = false})
                                      << settled << QList<A>{A::ShowOpenFailed} << kFilmPath << -1;
    // From the start window, needsSaveQuestion is not asked even when set. The editor window is
    // shown, then the file opens.
    QTest::newRow("chosen in the start window: it hands over, then the file opens")
        << settled << S::Input(S::OpenChosen{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .editorWindow = false, .pointer = false, .needsSaveQuestion = true}) << settled
        << QList<A>{A::ShowEditorWindow, A::OpenFile} << kFilmPath << -1;
    // Chosen in the start window with a pointer, the question is recorded as Shown, not
    // ShownByOpenRequest, and no refusal is set. Compare the open request row.
    QTest::newRow("chosen in the start window, a pointer: it hands over, recovery first, the file waits")
        << stateAt(L::Waiting) << S::Input(S::OpenChosen{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .editorWindow = false, .pointer = true, .needsSaveQuestion = false})
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << QList<A>{A::ShowEditorWindow, A::AllowQuit, A::AskRecovery}
        << kFilmPath << -1;
    // With the editor window up and something to lose, only the replace question is asked. The
    // pointer is not acted on in this step.
    QTest::newRow("chosen, something to lose: asked before it is replaced")
        << settled << S::Input(S::OpenChosen{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .editorWindow = true, .pointer = true, .needsSaveQuestion = true}) << settled
        << QList<A>{A::AskBeforeReplacing} << kFilmPath << -1;
    // With nothing to ask, OpenFile carries the chosen path even though a pointer is present.
    QTest::newRow("chosen: opened") << settled << S::Input(S::OpenChosen{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .editorWindow = true, .pointer = true, .needsSaveQuestion = false}) << settled
                                    << QList<A>{A::OpenFile} << kFilmPath << -1;

    // ---- The recovery question
    QTest::newRow("asked with a file waiting")
        << stateAt(L::Waiting) << S::Input(S::RecoveryAsked{.path = kFilmPath, .project = S::Project()}) << stateAt(L::Waiting, Q::Shown, false, kFilmPath)
        << QList<A>{A::AllowQuit, A::AskRecovery} << "" << -1;
    // A second RecoveryAsked while the question is Shown only replaces the waiting path.
    QTest::newRow("asked again while up: the file waits, nothing more shows")
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << S::Input(S::RecoveryAsked{.path = kOtherFilmPath, .project = S::Project()})
        << stateAt(L::Waiting, Q::Shown, false, kOtherFilmPath) << QList<A>{} << "" << -1;
    // An empty path does not clear the file already waiting.
    QTest::newRow("asked again while up, no file: the waiting one stays")
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << S::Input(S::RecoveryAsked{.path = QString(), .project = S::Project()})
        << stateAt(L::Waiting, Q::Shown, false, kFilmPath) << QList<A>{} << "" << -1;
    // The answer is only recorded here (Answered) and its work is put off with CarryOutAnswerSoon.
    // RecoveryAnswerDue does that work. Step.path stays empty.
    QTest::newRow("answered: nothing owed any more, carried out once the question has gone")
        << stateAt(L::Waiting, Q::Shown, true, kFilmPath) << S::Input(S::RecoveryAnswered{.result = 1})
        << stateAt(L::NothingOwed, Q::Answered, true, kFilmPath) << QList<A>{A::CarryOutAnswerSoon} << "" << -1;
    // Result 0 declines: the pointer is forgotten, then the waiting file opens with its path in
    // Step.path. The waiting path and the question are cleared, but the refusal flag stays set.
    QTest::newRow("declined: the pointer forgotten, the waiting file opened")
        << stateAt(L::NothingOwed, Q::Answered, true, kFilmPath) << S::Input(S::RecoveryAnswerDue{.result = 0})
        << stateAt(L::NothingOwed, Q::None, true) << QList<A>{A::ForgetRecoveryPointer, A::OpenFile} << kFilmPath << -1;
    // Declining with no file waiting ends at settled with only ForgetRecoveryPointer.
    QTest::newRow("declined, no file waiting")
        << stateAt(L::NothingOwed, Q::Answered) << S::Input(S::RecoveryAnswerDue{.result = 0}) << settled
        << QList<A>{A::ForgetRecoveryPointer} << "" << -1;
    // Result 1 restores instead. The waiting file is dropped without an OpenFile.
    QTest::newRow("restored: instead of the waiting file")
        << stateAt(L::NothingOwed, Q::Answered, false, kFilmPath) << S::Input(S::RecoveryAnswerDue{.result = 1}) << settled
        << QList<A>{A::RestoreRecovery} << "" << -1;

    // ---- Close and quit
    QTest::newRow("close, exit off: hides")
        << settled << S::Input(S::CloseRequested{.exitProgram = false, .exportRunning = true, .projectChange = true}) << settled << QList<A>{A::Hide} << "" << -1;
    // The row above shows that with exitProgram off the close hides whatever runs or changed. Only
    // with it on does a running export come first, ahead of the changes.
    QTest::newRow("close, an export runs: asked first")
        << settled << S::Input(S::CloseRequested{.exitProgram = true, .exportRunning = true, .projectChange = true}) << settled << QList<A>{A::AskToStopExport} << "" << -1;
    // With no export running, changes lead to the save-changes question.
    QTest::newRow("close, changes: the save-changes question")
        << settled << S::Input(S::CloseRequested{.exitProgram = true, .exportRunning = false, .projectChange = true}) << settled << QList<A>{A::AskSaveChanges} << "" << -1;
    // With nothing to ask, AllowQuit comes before RequestTermination in the same step.
    QTest::newRow("close, unchanged: ends; the termination auto-saves, once")
        << settled << S::Input(S::CloseRequested{.exitProgram = true, .exportRunning = false, .projectChange = false}) << settled << QList<A>{A::AllowQuit, A::RequestTermination} << "" << -1;
    // The menu's quit always asks whether to save, changed or not; only a running export is asked about first.
    QTest::newRow("quit, exit off, an export runs: the save-changes question")
        << settled << S::Input(S::QuitCommanded{.exitProgram = false, .exportRunning = true}) << settled << QList<A>{A::AskSaveChanges}
        << "" << -1;
    // The export question comes only when exitProgram is on. In the row above, with it off, the
    // same running export goes straight to the save-changes question.
    QTest::newRow("quit, an export runs: asked first")
        << settled << S::Input(S::QuitCommanded{.exitProgram = true, .exportRunning = true}) << settled << QList<A>{A::AskToStopExport}
        << "" << -1;
    QTest::newRow("quit, something to lose: the save-changes question")
        << settled << S::Input(S::QuitCommanded{.exitProgram = false, .exportRunning = false}) << settled << QList<A>{A::AskSaveChanges}
        << "" << -1;
    QTest::newRow("quit, unchanged: the save-changes question all the same")
        << settled << S::Input(S::QuitCommanded{.exitProgram = true, .exportRunning = false}) << settled << QList<A>{A::AskSaveChanges} << "" << -1;
    QTest::newRow("quit, unchanged, exit off: the save-changes question, not a hide")
        << settled << S::Input(S::QuitCommanded{.exitProgram = false, .exportRunning = false}) << settled << QList<A>{A::AskSaveChanges} << "" << -1;

    // ---- The save-changes answers
    QTest::newRow("don't save before an open: the old recovery file goes, the open follows")
        << settled << S::Input(S::ChangesDeclined{.openNewProject = true, .exitProgram = true}) << settled
        << QList<A>{A::ForgetRecoveryPointer, A::CarryOutRequest} << "" << -1;
    // Declining at quit forgets the recovery pointer and stops auto-save before quitting is
    // allowed. The editor window is closed rather than termination being requested.
    QTest::newRow("don't save at quit: nothing is auto-saved, the editor window closes")
        << settled << S::Input(S::ChangesDeclined{.openNewProject = false, .exitProgram = true}) << settled
        << QList<A>{A::ForgetRecoveryPointer, A::StopAutoSave, A::AllowQuit, A::CloseEditorWindow} << "" << -1;
    // With exitProgram off, a declined save hides and keeps the changes in memory.
    QTest::newRow("don't save, exit off: hidden with the changes")
        << settled << S::Input(S::ChangesDeclined{.openNewProject = false, .exitProgram = false}) << settled << QList<A>{A::Hide} << "" << -1;
    QTest::newRow("saved before an open") << settled << S::Input(S::ChangesSettled{.openNewProject = true, .exitProgram = true}) << settled
                                          << QList<A>{A::CarryOutRequest} << "" << -1;
    // Unlike the unchanged close row, termination after a save is requested on a later turn
    // (RequestTerminationSoon).
    QTest::newRow("saved at quit: ends on the next turn")
        << settled << S::Input(S::ChangesSettled{.openNewProject = false, .exitProgram = true}) << settled << QList<A>{A::AllowQuit, A::RequestTerminationSoon} << "" << -1;
    QTest::newRow("saved, exit off: hides") << settled << S::Input(S::ChangesSettled{.openNewProject = false, .exitProgram = false}) << settled
                                            << QList<A>{A::Hide} << "" << -1;

    // ---- New projects and saves
    const auto newOf = [](bool editorWindow, bool needsSaveQuestion, bool titled) -> S::Input {
        // Every new-project row uses ratio 3, so these are the only rows whose Step.ratio is
        // expected to be other than -1.
        return S::NewProjectChosen{.ratio = 3,
                                   .editorWindow = editorWindow,
                                   .needsSaveQuestion = needsSaveQuestion,
                                   .titled = titled};
    };
    // In the start window the save question is skipped even when needed. The ratio is set before
    // the editor window is shown.
    QTest::newRow("new in the start window: the ratio, then the hand-over")
        << settled << newOf(false, true, true) << settled
        << QList<A>{A::SetEditRatio, A::ShowEditorWindow} << "" << 3;
    QTest::newRow("new, something to lose: asked first")
        << settled << newOf(true, true, true) << settled << QList<A>{A::AskBeforeReplacing} << "" << 3;
    // A titled project with nothing to ask is saved in place before the new one starts. The
    // untitled row below only starts it.
    QTest::newRow("new over a titled project: saved in place first")
        << settled << newOf(true, false, true) << settled << QList<A>{A::SaveInPlace, A::StartNewProject} << "" << 3;
    QTest::newRow("new over an untitled, unchanged project")
        << settled << newOf(true, false, false) << settled << QList<A>{A::StartNewProject} << "" << 3;
    // Saving from the question puts the rest off with SettleChangesSoon and does not open anything
    // itself.
    QTest::newRow("saved from the question: the rest once it has gone")
        << settled << S::Input(S::ChangesSaved{.openNewProject = true}) << settled << QList<A>{A::SettleChangesSoon} << "" << -1;

    // ---- Termination
    QTest::newRow("termination after an open request's question: refused once")
        << stateAt(L::NothingOwed, Q::None, true) << S::Input(S::TerminationRequested{.source = S::Source::User, .canQuit = true, .projectChange = false, .exportRunning = false, .pointer = false}) << settled
        << QList<A>{A::Refuse} << "" << -1;
    // The row above shows a user termination consuming the refusal flag and returning to settled.
    // A System source ignores the flag, leaves it set and auto-saves instead.
    QTest::newRow("the system's termination is not refused")
        << stateAt(L::NothingOwed, Q::None, true) << S::Input(S::TerminationRequested{.source = S::Source::System, .canQuit = true, .projectChange = false, .exportRunning = false, .pointer = false})
        << stateAt(L::NothingOwed, Q::None, true) << QList<A>{A::AutoSave} << "" << -1;
    QTest::newRow("termination, an export runs: asked first")
        << settled << S::Input(S::TerminationRequested{.source = S::Source::User, .canQuit = true, .projectChange = false, .exportRunning = true, .pointer = false}) << settled << QList<A>{A::AskToStopExport}
        << "" << -1;
    // While the previous run's pointer is still owed (Waiting with a pointer), termination quits
    // without auto-saving, so nothing overwrites what the question would offer.
    QTest::newRow("termination, the earlier run's pointer unanswered: nothing written")
        << stateAt(L::Waiting) << S::Input(S::TerminationRequested{.source = S::Source::User, .canQuit = true, .projectChange = false, .exportRunning = false, .pointer = true}) << stateAt(L::Waiting)
        << QList<A>{A::Quit} << "" << -1;
    // Launch is Waiting but the pointer is gone, so there is nothing to protect and the usual
    // auto-save runs.
    QTest::newRow("termination, the pointer owed but gone: auto-saved")
        << stateAt(L::Waiting) << S::Input(S::TerminationRequested{.source = S::Source::User, .canQuit = true, .projectChange = false, .exportRunning = false, .pointer = false}) << stateAt(L::Waiting) << QList<A>{A::AutoSave} << "" << -1;
    // canQuit is false but changes exist, and that leads to an auto-save, not a question.
    QTest::newRow("termination, changed: auto-saved")
        << stateAt(L::Waiting) << S::Input(S::TerminationRequested{.source = S::Source::User, .canQuit = false, .projectChange = true, .exportRunning = false, .pointer = true}) << stateAt(L::Waiting)
        << QList<A>{A::AutoSave} << "" << -1;
    // For a user with nothing changed and canQuit false, the user is asked to save. The System row
    // below quits and leaves the recovery file in place.
    QTest::newRow("termination, restored and untouched: asks")
        << settled << S::Input(S::TerminationRequested{.source = S::Source::User, .canQuit = false, .projectChange = false, .exportRunning = false, .pointer = true}) << settled << QList<A>{A::AskToSave} << "" << -1;
    QTest::newRow("the system's termination, restored and untouched: the recovery file stays")
        << settled << S::Input(S::TerminationRequested{.source = S::Source::System, .canQuit = false, .projectChange = false, .exportRunning = false, .pointer = true}) << settled << QList<A>{A::Quit} << "" << -1;
    // Only a successful save with no remaining change and a settled launch clears the pointer, and
    // it does so before Quit.
    QTest::newRow("saved, settled: the pointer is cleared")
        << settled << S::Input(S::TerminationSaved{.source = S::Source::User, .saved = true, .projectChange = false, .pointer = true}) << settled << QList<A>{A::ClearRecoveryPointer, A::Quit}
        << "" << -1;
    QTest::newRow("saved, still changed (the recovery file): the pointer stays")
        << settled << S::Input(S::TerminationSaved{.source = S::Source::User, .saved = true, .projectChange = true, .pointer = true}) << settled << QList<A>{A::Quit} << "" << -1;
    QTest::newRow("saved, the earlier run's pointer owed: it stays")
        << stateAt(L::Waiting) << S::Input(S::TerminationSaved{.source = S::Source::User, .saved = true, .projectChange = false, .pointer = true}) << stateAt(L::Waiting) << QList<A>{A::Quit} << "" << -1;
    // A failed save under a user termination reports and does not quit. Under the system, the row
    // below quits anyway.
    QTest::newRow("the save failed: the user is told")
        << settled << S::Input(S::TerminationSaved{.source = S::Source::User, .saved = false, .projectChange = true, .pointer = false}) << settled
        << QList<A>{A::ReportSaveFailure} << "" << -1;
    QTest::newRow("the save failed, the system ends it all the same")
        << settled << S::Input(S::TerminationSaved{.source = S::Source::System, .saved = false, .projectChange = true, .pointer = false}) << settled << QList<A>{A::Quit}
        << "" << -1;
    // Closing the start window leaves the launch Unnoted. It stops auto-save and allows quitting.
    QTest::newRow("the start window closed: nothing to keep")
        << fresh << S::Input(S::StartWindowClosed{}) << fresh << QList<A>{A::StopAutoSave, A::AllowQuit} << "" << -1;
}

// Runs one row: a single S::step call on the row's state and input, then four comparisons.
void tst_QMSessionSteps::step()
{
    QFETCH(S::State, before);
    QFETCH(S::Input, input);
    QFETCH(S::State, after);
    QFETCH(QList<A>, actions);
    QFETCH(QString, path);
    QFETCH(int, ratio);

    // S::step is given the whole state and input and returns the next state with its actions. No
    // state is held between rows, so each row stands alone.
    const S::Step step = S::step(before, input);
    // Comparing descriptions makes a failing row print both states in readable form.
    QCOMPARE(describedState(step.next), describedState(after));
    QCOMPARE(step.actions, actions);
    QCOMPARE(step.path, path);
    QCOMPARE(step.ratio, ratio);
}

// Traced through the table: the launch goes to AskAtLoad, the load to AskAtShow, and the show asks
// once and sets Waiting with Shown. The request leaves Film waiting. The second show and the
// unusable launch document add nothing, the answer moves to NothingOwed and Answered, and Other
// replaces Film. The due decline then forgets the pointer and opens Other.
void tst_QMSessionSteps::aWholeStartAsksOnceAndCarriesOutTheAnswer()
{
    // Started with a pointer: the window loads and shows, an open request joins, the user declines.
    S::State state;
    // done keeps every action from every step in order. opened keeps the path of the last step
    // that held an OpenFile.
    QList<A> done;
    QString opened;
    // Drives the session the way a caller must: each step's next state replaces the current one
    // before the next input.
    const auto feed = [&](const S::Input &input) {
        const S::Step step = S::step(state, input);
        state = step.next;
        done += step.actions;
        if (step.actions.contains(A::OpenFile))
            opened = step.path;
    };
    feed(S::LaunchNoted{.pointer = true, .mainWindowAsks = true});
    // A noted launch with a pointer leaves the pointer owed until an answer settles the launch.
    QVERIFY(S::pointerOwed(state));
    feed(S::EditorWindowLoaded{.pointer = true});
    feed(S::EditorWindowShown{.pointer = true});
    feed(S::OpenRequested{.path = kFilmPath, .project = S::Project(), .fileUsable = true, .pointer = true, .projectChange = false});
    // The launch is Waiting and the question is Shown, so a second show must not ask again, as
    // checked two lines down.
    feed(S::EditorWindowShown{.pointer = true});
    feed(S::LaunchDocumentUnusable{.pointer = true});
    QCOMPARE(done.count(A::AskRecovery), 1);
    QVERIFY(S::questionOpen(state));
    // The answer alone already settles the launch, so the pointer is no longer owed. Its actions
    // still wait for RecoveryAnswerDue.
    feed(S::RecoveryAnswered{.result = 0});
    QVERIFY(!S::pointerOwed(state));
    feed(S::OpenRequested{.path = kOtherFilmPath, .project = S::Project(), .fileUsable = true, .pointer = true, .projectChange = false}); // the latest request wins
    // Declining here forgets the pointer and opens the waiting file, which by now is Other.
    feed(S::RecoveryAnswerDue{.result = 0});
    QVERIFY(!S::questionOpen(state));
    QCOMPARE(opened, kOtherFilmPath);
    QCOMPARE(done.count(A::AskRecovery), 1);
    QCOMPARE(done.count(A::ForgetRecoveryPointer), 1);
    // Nothing asks again in this run.
    feed(S::EditorWindowLoaded{.pointer = true});
    feed(S::EditorWindowShown{.pointer = true});
    QCOMPARE(done.count(A::AskRecovery), 1);
}

OVRIN_TEST_MAIN(tst_QMSessionSteps)
#include "tst_QMSessionSteps.moc"
