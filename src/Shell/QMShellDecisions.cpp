/*
 * Turns the shell's start-up, open-request and termination states into plain answers with no side
 * effects. The caller gathers the inputs and carries out what comes back. A termination that
 * yields AutoSaveThenSettle returns through settleAfterAutoSave once the save has run.
 */
#include "Shell/QMShellDecisions.h"

#include "Engine/AVEditor/QMAVDefaultSettings.h"

QMShellDecisions::LaunchPlan QMShellDecisions::launchPlan(const LaunchInput &input)
{
    LaunchPlan plan;
    const bool startedWithDocument = input.openWorkType != 0;
    const bool hasDefaultRatio = QMAVDefaultSettings::isValidRatio(input.defaultFrameRatio);

    plan.silentUpdateCheck = !startedWithDocument;
    plan.mainWindowAsksRecovery = input.hasRecoveryPointer && !startedWithDocument;
    // With no document, ratio -1 gives the start window and a stored 2 gives the main window with
    // ratioToSet 2. With a document, the main window opens with no ratio set, no update check and
    // no recovery question of its own.
    if (!startedWithDocument && !hasDefaultRatio) {
        plan.window = FirstWindow::StartWindow;
        return plan;
    }
    plan.window = FirstWindow::MainWindow;
    if (!startedWithDocument)
        plan.ratioToSet = input.defaultFrameRatio;
    return plan;
}

QMShellDecisions::OpenRequestAction QMShellDecisions::openRequestAction(const OpenRequestInput &input)
{
    // The checks run in priority order, so an unusable file is reported even while a recovery
    // question is open.
    if (!input.fileUsable)
        return OpenRequestAction::ShowOpenFailed;
    if (input.recoveryQuestionShown)
        return OpenRequestAction::JoinRecoveryQuestion;
    if (input.hasRecoveryPointer)
        return OpenRequestAction::AskRecovery;
    if (input.projectChange)
        return OpenRequestAction::AskSaveChanges;
    return OpenRequestAction::OpenFile;
}

QMShellDecisions::TerminationAction QMShellDecisions::terminationAction(const TerminationInput &input)
{
    const bool user = input.source == TerminationSource::User;
    if (user && input.recoveryFile)
        return TerminationAction::Refuse;
    // A running export is never dropped without a word: the user agrees first.
    if (user && input.exportRunning)
        return TerminationAction::AskToStopExport;
    // With canQuit or changes the project is auto-saved, unless nothing changed and an earlier
    // run's recovery is still unanswered; then nothing is written.
    if (input.canQuit || input.projectChange) {
        if (input.recoveryPointerUnanswered && !input.projectChange)
            return TerminationAction::QuitKeepingRecovery;
        return TerminationAction::AutoSaveThenSettle;
    }
    return user ? TerminationAction::AskToSave : TerminationAction::QuitKeepingRecovery;
}

QMShellDecisions::SettleOutcome QMShellDecisions::settleAfterAutoSave(const SettleInput &input)
{
    SettleOutcome outcome;
    // A failed save ends the program only for a system request; a user's request keeps it running
    // and reports the failure.
    if (!input.saveSucceeded) {
        const bool user = input.source == TerminationSource::User;
        outcome.quit = !user;
        outcome.reportSaveFailure = user;
        return outcome;
    }
    outcome.quit = true;
    outcome.clearRecoveryPointer = !input.projectChangeAfterSave && !input.recoveryPointerUnanswered;
    return outcome;
}

int QMShellDecisions::ratioCodeForStartButtonTag(int tag)
{
    switch (tag) {
    case 3:
        return QMAVDefaultSettings::kRatio9x16;
    case 2:
        return QMAVDefaultSettings::kRatio4x3;
    default:
        return QMAVDefaultSettings::kRatio16x9;
    }
}
