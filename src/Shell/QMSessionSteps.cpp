#include "Shell/QMSessionSteps.h"

using Step = QMSessionSteps::Step;
using Action = QMSessionSteps::Action;
using Launch = QMSessionSteps::Launch;
using Question = QMSessionSteps::Question;

namespace {

// The recovery question is put, or the wish for it joins the one shown; @p path waits for a decline.
Step askRecoveryStep(Step step, const QString &path, std::shared_ptr<QMProjectFile::Contents> project,
                 Question shownAs)
{
    if (!path.isEmpty()) {
        step.next.pendingPath = path;
        step.next.pendingProject = std::move(project);
    }
    if (QMSessionSteps::questionOpen(step.next))
        return step;
    step.next.question = shownAs;
    step.actions = {Action::AllowQuit, Action::AskRecovery};
    return step;
}

using S = QMSessionSteps;
using State = QMSessionSteps::State;

// One function of each event: from where the session stands, with the
// event's facts, to the step (which starts as standing still).

Step on(const State &, const S::LaunchNoted &input, Step step)
{
    if (!input.pointer)
        step.next.launch = Launch::NothingOwed;
    else
        step.next.launch = input.mainWindowAsks ? Launch::AskAtLoad : Launch::Waiting;
    return step;
}

Step on(const State &, const S::EditorWindowLoaded &input, Step step)
{
    State &next = step.next;
    if (next.launch == Launch::Unnoted)
        next.launch = input.pointer ? Launch::AskAtLoad : Launch::NothingOwed;
    if (next.launch != Launch::AskAtLoad)
        return step;
    // Once a run; a pointer gone meanwhile is asked about by nothing on its own.
    next.launch = input.pointer ? Launch::AskAtShow : Launch::Waiting;
    if (input.pointer)
        step.actions = {Action::WaitForEditorShown};
    return step;
}

Step on(const State &state, const S::LaunchDocumentUnusable &input, Step step)
{
    // Its open request asked nothing: the start's question comes as without a document.
    if (S::pointerOwed(state) && !S::questionOpen(state) && input.pointer) {
        step.next.launch = Launch::AskAtShow;
        step.actions = {Action::WaitForEditorShown};
    }
    return step;
}

Step on(const State &state, const S::EditorWindowShown &input, Step step)
{
    if (state.launch == Launch::AskAtShow)
        step.next.launch = Launch::Waiting;
    // Only while there still is something to recover, and only once.
    if (!S::pointerOwed(state) || !input.pointer)
        return step;
    return askRecoveryStep(step, QString(), nullptr, Question::Shown);
}

Step on(const State &state, const S::OpenRequested &input, Step step)
{
    QMShellDecisions::OpenRequestInput open;
    open.fileUsable = input.fileUsable;
    open.hasRecoveryPointer = input.pointer;
    open.recoveryQuestionShown = S::questionOpen(state);
    open.projectChange = input.projectChange;
    switch (QMShellDecisions::openRequestAction(open)) {
    case QMShellDecisions::OpenRequestAction::ShowOpenFailed:
        step.actions = {Action::ShowOpenFailed};
        break;
    case QMShellDecisions::OpenRequestAction::AskRecovery:
        step = askRecoveryStep(step, input.path, input.project, Question::ShownByOpenRequest);
        step.next.refuseNextTermination = true;
        break;
    case QMShellDecisions::OpenRequestAction::JoinRecoveryQuestion:
        step = askRecoveryStep(step, input.path, input.project, Question::ShownByOpenRequest);
        break;
    case QMShellDecisions::OpenRequestAction::AskSaveChanges:
        step.actions = {Action::AskSaveChangesSoon};
        break;
    case QMShellDecisions::OpenRequestAction::OpenFile:
        step.actions = {Action::OpenFile};
        step.project = input.project;
        break;
    }
    step.path = input.path;
    return step;
}

Step on(const State &, const S::RecoveryAsked &input, Step step)
{
    return askRecoveryStep(step, input.path, input.project, Question::Shown);
}

Step on(const State &, const S::RecoveryAnswered &, Step step)
{
    // Answered now: nothing may ask again before the answer is carried out.
    step.next.launch = Launch::NothingOwed;
    step.next.question = Question::Answered;
    step.actions = {Action::CarryOutAnswerSoon};
    return step;
}

Step on(const State &state, const S::RecoveryAnswerDue &input, Step step)
{
    State &next = step.next;
    next.launch = Launch::NothingOwed;
    next.question = Question::None;
    next.pendingPath.clear();
    next.pendingProject.reset();
    if (input.result != 0) {
        // Restoring replaces whatever an open request asked for.
        step.actions = {Action::RestoreRecovery};
        return step;
    }
    step.actions = {Action::ForgetRecoveryPointer};
    if (!state.pendingPath.isEmpty()) {
        step.actions.append(Action::OpenFile);
        step.path = state.pendingPath;
        step.project = state.pendingProject;
    }
    return step;
}

// Closing ends the program, or hides it: what the close button does once no export runs.
Step on(const State &, const S::CloseRequested &input, Step step)
{
    if (!input.exitProgram) {
        step.actions = {Action::Hide};
        return step;
    }
    if (input.exportRunning) {
        step.actions = {Action::AskToStopExport};
        return step;
    }
    if (input.projectChange) {
        step.actions = {Action::AskSaveChanges};
        return step;
    }
    // The termination request auto-saves, once.
    step.actions = {Action::AllowQuit, Action::RequestTermination};
    return step;
}

Step on(const State &, const S::QuitCommanded &input, Step step)
{
    // A quit that ends the program asks about a running export first, as the close button does.
    if (input.exitProgram && input.exportRunning) {
        step.actions = {Action::AskToStopExport};
        return step;
    }
    // The save-changes question, changed or not; its answers end or hide the program.
    step.actions = {Action::AskSaveChanges};
    return step;
}

Step on(const State &, const S::ChangesDeclined &input, Step step)
{
    if (input.openNewProject) {
        // The old project's changes are given up: its recovery file is no longer wanted.
        step.actions = {Action::ForgetRecoveryPointer, Action::CarryOutRequest};
    } else if (input.exitProgram) {
        step.actions = {Action::ForgetRecoveryPointer, Action::StopAutoSave, Action::AllowQuit,
                        Action::CloseEditorWindow};
    } else {
        // Hidden, the program keeps the project with its changes; the recovery file still protects them.
        step.actions = {Action::Hide};
    }
    return step;
}

Step on(const State &, const S::ChangesSettled &input, Step step)
{
    if (input.openNewProject)
        step.actions = {Action::CarryOutRequest};
    else if (input.exitProgram)
        step.actions = {Action::AllowQuit, Action::RequestTerminationSoon};
    else
        step.actions = {Action::Hide};
    return step;
}

Step on(const State &state, const S::TerminationRequested &input, Step step)
{
    QMShellDecisions::TerminationInput termination;
    termination.source = input.source;
    termination.recoveryFile = state.refuseNextTermination;
    termination.canQuit = input.canQuit;
    termination.projectChange = input.projectChange;
    termination.recoveryPointerUnanswered = S::pointerOwed(state) && input.pointer;
    termination.exportRunning = input.exportRunning;
    switch (QMShellDecisions::terminationAction(termination)) {
    case QMShellDecisions::TerminationAction::AskToStopExport:
        step.actions = {Action::AskToStopExport};
        break;
    case QMShellDecisions::TerminationAction::Refuse:
        step.next.refuseNextTermination = false;
        step.actions = {Action::Refuse};
        break;
    case QMShellDecisions::TerminationAction::AskToSave:
        step.actions = {Action::AskToSave};
        break;
    case QMShellDecisions::TerminationAction::QuitKeepingRecovery:
        step.actions = {Action::Quit};
        break;
    case QMShellDecisions::TerminationAction::AutoSaveThenSettle:
        step.actions = {Action::AutoSave};
        break;
    }
    return step;
}

Step on(const State &state, const S::TerminationSaved &input, Step step)
{
    QMShellDecisions::SettleInput settle;
    settle.source = input.source;
    settle.saveSucceeded = input.saved;
    settle.projectChangeAfterSave = input.projectChange;
    settle.recoveryPointerUnanswered = S::pointerOwed(state) && input.pointer;
    const QMShellDecisions::SettleOutcome outcome = QMShellDecisions::settleAfterAutoSave(settle);
    if (outcome.clearRecoveryPointer)
        step.actions.append(Action::ClearRecoveryPointer);
    if (outcome.reportSaveFailure)
        step.actions.append(Action::ReportSaveFailure);
    else
        step.actions.append(outcome.quit ? Action::Quit : Action::Refuse);
    return step;
}

Step on(const State &, const S::OpenChosen &input, Step step)
{
    step.path = input.path;
    if (!input.fileUsable) {
        step.actions = {Action::ShowOpenFailed};
        return step;
    }
    if (!input.editorWindow) {
        // From the start window: it hands over first, and the recovery
        // question of an earlier run comes before the chosen file.
        if (input.pointer) {
            step = askRecoveryStep(step, input.path, input.project, Question::Shown);
        } else {
            step.actions = {Action::OpenFile};
            step.project = input.project;
        }
        step.actions.prepend(Action::ShowEditorWindow);
        return step;
    }
    if (input.needsSaveQuestion) {
        step.actions = {Action::AskBeforeReplacing};
        return step;
    }
    step.actions = {Action::OpenFile};
    step.project = input.project;
    return step;
}

Step on(const State &, const S::NewProjectChosen &input, Step step)
{
    step.ratio = input.ratio;
    if (!input.editorWindow)
        step.actions = {Action::SetEditRatio, Action::ShowEditorWindow};
    else if (input.needsSaveQuestion)
        step.actions = {Action::AskBeforeReplacing};
    else if (input.titled)
        step.actions = {Action::SaveInPlace, Action::StartNewProject}; // a project that cannot be kept stays
    else
        step.actions = {Action::StartNewProject};
    return step;
}

Step on(const State &, const S::ChangesSaved &, Step step)
{
    step.actions = {Action::SettleChangesSoon};
    return step;
}

Step on(const State &, const S::StartWindowClosed &, Step step)
{
    // Closing the start window ends the program; there is no project to keep.
    step.actions = {Action::StopAutoSave, Action::AllowQuit};
    return step;
}

} // namespace

bool QMSessionSteps::pointerOwed(const State &state)
{
    return state.launch == Launch::AskAtLoad || state.launch == Launch::AskAtShow || state.launch == Launch::Waiting;
}

bool QMSessionSteps::questionOpen(const State &state)
{
    return state.question != Question::None;
}

QMSessionSteps::Step QMSessionSteps::step(const State &state, const Input &input)
{
    Step standing;
    standing.next = state;
    return std::visit([&](const auto &facts) { return on(state, facts, standing); }, input);
}
