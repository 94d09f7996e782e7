#pragma once

#include <optional>

/**
 * @brief The choices the application shell makes at start-up, on an open
 * request and at termination, as pure functions of the state they read.
 *
 * AppDelegate gathers the inputs (engine flags, settings, track-manager flags)
 * and carries out the answer; keeping the choice apart makes every row of it
 * testable without windows or timers.
 */
class QMShellDecisions
{
public:
    QMShellDecisions() = delete;

    // ---- Launch ---------------------------------------------------------------

    enum class FirstWindow {
        StartWindow, ///< ask for the frame ratio of a new project
        MainWindow,  ///< open the editor at once
    };

    struct LaunchInput
    {
        int openWorkType = 0;        ///< 1 when the program was started with a document
        int defaultFrameRatio = -1;  ///< "KFrameRatio"; -1 = ask
        bool hasRecoveryPointer = false;
    };

    struct LaunchPlan
    {
        FirstWindow window = FirstWindow::StartWindow;
        /** Ratio code handed to the engine before the main window is made; none = leave the ratio alone. */
        std::optional<int> ratioToSet;
        /** Run the silent update check 0.2 s after launch. */
        bool silentUpdateCheck = false;
        /**
         * The main window asks the recovery question once it has loaded. Not
         * when the program was started with a document: the open request asks
         * it then, and the question is asked once.
         */
        bool mainWindowAsksRecovery = false;
    };

    /**
     * @brief Which window opens first. A stored ratio code outside 0–4 counts
     * as no default (the start window asks), so a damaged setting never
     * starts a project in a ratio nobody chose.
     */
    static LaunchPlan launchPlan(const LaunchInput &input);

    // ---- Open requests ----------------------------------------------------------

    enum class OpenRequestAction {
        ShowOpenFailed,       ///< the file cannot be used: tell the user, keep the open project
        AskRecovery,          ///< ask the recovery question first; the requested file waits for the answer
        JoinRecoveryQuestion, ///< a recovery question is already shown: the file waits for that answer
        AskSaveChanges,       ///< the open project has changes: the save-changes dialog opens the file afterwards
        OpenFile,             ///< open the file
    };

    struct OpenRequestInput
    {
        bool fileUsable = true; ///< the file exists, is a regular ".ve" file and decodes
        bool hasRecoveryPointer = false;
        bool recoveryQuestionShown = false;
        bool projectChange = false;
    };

    static OpenRequestAction openRequestAction(const OpenRequestInput &input);

    // ---- Termination ---------------------------------------------------------------

    enum class TerminationSource {
        User,   ///< a window, the tray or a menu asked; the user can be asked back
        System, ///< SIGTERM, logout: the program must end, nobody can be asked
    };

    enum class TerminationAction {
        Refuse,              ///< refuse this request once
        AutoSaveThenSettle,  ///< auto-save, then settleAfterAutoSave decides
        AskToSave,           ///< show the save-changes dialog and keep running
        QuitKeepingRecovery, ///< end now; the recovery file and its pointer stay for the next start
        AskToStopExport,     ///< an export runs: ask whether to stop it; the request is made again after a yes
    };

    struct TerminationInput
    {
        TerminationSource source = TerminationSource::User;
        bool recoveryFile = false; ///< an open request raised the recovery question since the last request
        bool canQuit = false;
        bool projectChange = false;
        /** A recovery pointer from an earlier run has not been answered in this run. */
        bool recoveryPointerUnanswered = false;
        /** An export is running (the system's request stops it without asking). */
        bool exportRunning = false;
    };

    /**
     * @brief What a termination request does. A project restored from the
     * recovery file and not touched (canQuit NO, projectChange NO) is never
     * dropped silently: the user is asked, or, when the system ends the
     * program, its recovery file stays pointed to. While the recovery question
     * of an earlier run is unanswered and nothing has changed, nothing is
     * written, so that run's recovery file is not replaced by an empty project.
     */
    static TerminationAction terminationAction(const TerminationInput &input);

    struct SettleInput
    {
        TerminationSource source = TerminationSource::User;
        bool saveSucceeded = true;
        bool projectChangeAfterSave = false;
        /** A recovery pointer from an earlier run has not been answered in this run. */
        bool recoveryPointerUnanswered = false;
    };

    struct SettleOutcome
    {
        bool quit = false;
        bool clearRecoveryPointer = false;
        /** Tell the user that the project could not be saved (the program keeps running). */
        bool reportSaveFailure = false;
    };

    /**
     * @brief After the auto-save of a termination request. A failed save
     * keeps a user's program running and says so; the system's request still
     * ends it, with the pointer kept. The pointer is cleared only for a
     * settled, unchanged project whose pointer the user has answered.
     */
    static SettleOutcome settleAfterAutoSave(const SettleInput &input);

    // ---- Start window -------------------------------------------------------------

    /** @brief Ratio code sent by the start window's button with @p tag: 3 → 1 (9:16), 2 → 2 (4:3), else 0 (16:9). */
    static int ratioCodeForStartButtonTag(int tag);
};
