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

// Closing ends the program, or hides it: what the close button does once no export runs.
Step closeStep(Step step, const QMSessionSteps::Input &input)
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
    Step step;
    step.next = state;
    State &next = step.next;

    switch (input.event) {
    case Event::LaunchNoted:
        if (!input.pointer)
            next.launch = Launch::NothingOwed;
        else
            next.launch = input.mainWindowAsks ? Launch::AskAtLoad : Launch::Waiting;
        return step;

    case Event::EditorWindowLoaded:
        if (next.launch == Launch::Unnoted)
            next.launch = input.pointer ? Launch::AskAtLoad : Launch::NothingOwed;
        if (next.launch != Launch::AskAtLoad)
            return step;
        // Once a run; a pointer gone meanwhile is asked about by nothing on its own.
        next.launch = input.pointer ? Launch::AskAtShow : Launch::Waiting;
        if (input.pointer)
            step.actions = {Action::WaitForEditorShown};
        return step;

    case Event::LaunchDocumentUnusable:
        // Its open request asked nothing: the start's question comes as without a document.
        if (pointerOwed(state) && !questionOpen(state) && input.pointer) {
            next.launch = Launch::AskAtShow;
            step.actions = {Action::WaitForEditorShown};
        }
        return step;

    case Event::EditorWindowShown:
        if (state.launch == Launch::AskAtShow)
            next.launch = Launch::Waiting;
        // Only while there still is something to recover, and only once.
        if (!pointerOwed(state) || !input.pointer)
            return step;
        return askRecoveryStep(step, QString(), nullptr, Question::Shown);

    case Event::OpenRequested: {
        QMShellDecisions::OpenRequestInput open;
        open.fileUsable = input.fileUsable;
        open.hasRecoveryPointer = input.pointer;
        open.recoveryQuestionShown = questionOpen(state);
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

    case Event::RecoveryAsked:
        return askRecoveryStep(step, input.path, input.project, Question::Shown);

    case Event::RecoveryAnswered:
        // Answered now: nothing may ask again before the answer is carried out.
        next.launch = Launch::NothingOwed;
        next.question = Question::Answered;
        step.actions = {Action::CarryOutAnswerSoon};
        return step;

    case Event::RecoveryAnswerDue:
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

    case Event::CloseRequested:
        return closeStep(step, input);

    case Event::QuitCommanded:
        // A quit that ends the program asks about a running export first, as the close button does.
        if (input.exitProgram && input.exportRunning) {
            step.actions = {Action::AskToStopExport};
            return step;
        }
        // The save-changes question, changed or not; its answers end or hide the program.
        step.actions = {Action::AskSaveChanges};
        return step;

    case Event::ChangesDeclined:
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

    case Event::ChangesSettled:
        if (input.openNewProject)
            step.actions = {Action::CarryOutRequest};
        else if (input.exitProgram)
            step.actions = {Action::AllowQuit, Action::RequestTerminationSoon};
        else
            step.actions = {Action::Hide};
        return step;

    case Event::TerminationRequested: {
        QMShellDecisions::TerminationInput termination;
        termination.source = input.source;
        termination.recoveryFile = state.refuseNextTermination;
        termination.canQuit = input.canQuit;
        termination.projectChange = input.projectChange;
        termination.recoveryPointerUnanswered = pointerOwed(state) && input.pointer;
        termination.exportRunning = input.exportRunning;
        switch (QMShellDecisions::terminationAction(termination)) {
        case QMShellDecisions::TerminationAction::AskToStopExport:
            step.actions = {Action::AskToStopExport};
            break;
        case QMShellDecisions::TerminationAction::Refuse:
            next.refuseNextTermination = false;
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

    case Event::TerminationSaved: {
        QMShellDecisions::SettleInput settle;
        settle.source = input.source;
        settle.saveSucceeded = input.saved;
        settle.projectChangeAfterSave = input.projectChange;
        settle.recoveryPointerUnanswered = pointerOwed(state) && input.pointer;
        const QMShellDecisions::SettleOutcome outcome = QMShellDecisions::settleAfterAutoSave(settle);
        if (outcome.clearRecoveryPointer)
            step.actions.append(Action::ClearRecoveryPointer);
        if (outcome.reportSaveFailure)
            step.actions.append(Action::ReportSaveFailure);
        else
            step.actions.append(outcome.quit ? Action::Quit : Action::Refuse);
        return step;
    }

    case Event::OpenChosen:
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

    case Event::NewProjectChosen:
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

    case Event::ChangesSaved:
        step.actions = {Action::SettleChangesSoon};
        return step;

    case Event::StartWindowClosed:
        // Closing the start window ends the program; there is no project to keep.
        step.actions = {Action::StopAutoSave, Action::AllowQuit};
        return step;
    }
    return step;
}
