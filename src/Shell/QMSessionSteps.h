#pragma once

#include "Shell/QMShellDecisions.h"
#include "Timeline/Project/QMProjectFile.h"

#include <QList>
#include <QString>

#include <memory>

/**
 * @brief The project session's steps as one pure function: from where the
 * session stands and what happened, where it stands next and what it does.
 *
 * QMProjectSession keeps one State, feeds every event of the start, of an
 * open request, of the recovery question, of the save-changes answers and of
 * a quit or termination request to step(), takes the next state and carries
 * out the actions in their order (through the prompts, the host and the
 * track manager). What the session reads of the world (the recovery pointer,
 * the project's changes, a running export) comes in with the event, so
 * every row of the session's behaviour is a row of a table test.
 */
class QMSessionSteps
{
public:
    QMSessionSteps() = delete;

    using Source = QMShellDecisions::TerminationSource;

    /** @brief Where the recovery pointer an earlier run left stands in this run. */
    enum class Launch {
        Unnoted,     ///< the launch has not been noted yet
        NothingOwed, ///< no pointer of an earlier run waits, or it was answered
        AskAtLoad,   ///< a pointer waits; the editor window's load brings the question
        AskAtShow,   ///< a pointer waits; the question follows the editor window's first show
        Waiting,     ///< a pointer waits; nothing asks on its own (an open request will)
    };

    /** @brief The recovery question of this run. */
    enum class Question {
        None,               ///< not shown
        Shown,              ///< shown by the start or a choice before the editor window
        ShownByOpenRequest, ///< shown by the desktop's open request
        Answered,           ///< answered; carried out once it has gone
    };

    struct State
    {
        Launch launch = Launch::Unnoted;
        Question question = Question::None;
        /** An open request raised the recovery question: the next user's termination request is refused once. */
        bool refuseNextTermination = false;
        /** The file opened when the recovery question is declined (the latest request wins), and its project as read. */
        QString pendingPath;
        std::shared_ptr<QMProjectFile::Contents> pendingProject;
    };

    enum class Event {
        LaunchNoted,            ///< facts: pointer, mainWindowAsks
        EditorWindowLoaded,     ///< facts: pointer
        EditorWindowShown,      ///< the wait for the editor window ended; facts: pointer
        LaunchDocumentUnusable, ///< the document the program started with could not be used; facts: pointer
        OpenRequested,          ///< the desktop's open request of path; facts: fileUsable, pointer, projectChange
        RecoveryAsked,          ///< the recovery question is wanted, path waiting for a decline
        RecoveryAnswered,       ///< the user answered result (1 restore, 0 decline)
        RecoveryAnswerDue,      ///< the answered question has gone: carry out result
        CloseRequested,         ///< the editor window's close button; facts: exitProgram, exportRunning, projectChange
        QuitCommanded,          ///< the menu's quit; facts: exitProgram, exportRunning
        ChangesDeclined,        ///< the save-changes question's Don't save; facts: openNewProject, exitProgram
        ChangesSettled,         ///< what the save-changes question was asked for follows; facts: openNewProject, exitProgram
        TerminationRequested,   ///< facts: source, canQuit, projectChange, exportRunning, pointer
        TerminationSaved,       ///< the termination's auto-save ended; facts: source, saved, projectChange, pointer
        StartWindowClosed,      ///< the start window closed without handing over
        OpenChosen,             ///< the user chose path in the program; facts: fileUsable, editorWindow, pointer, needsSaveQuestion
        NewProjectChosen,       ///< a new project of ratio; facts: editorWindow, needsSaveQuestion, titled
        ChangesSaved,           ///< the save-changes question's Save wrote the project
    };

    struct Input
    {
        Event event = Event::LaunchNoted;
        Source source = Source::User;
        /** A recovery pointer is stored and its file is there. */
        bool pointer = false;
        bool mainWindowAsks = false;
        bool fileUsable = true;
        bool projectChange = false;
        bool needsSaveQuestion = false;
        bool canQuit = false;
        bool exportRunning = false;
        bool exitProgram = true;
        bool openNewProject = false;
        bool saved = true;
        /** There is an editor window (before it, the start window hands over). */
        bool editorWindow = true;
        /** The project has a file of its own. */
        bool titled = false;
        int result = 0;
        int ratio = -1;
        QString path;
        std::shared_ptr<QMProjectFile::Contents> project;
    };

    enum class Action {
        ShowOpenFailed,        ///< tell that path cannot be opened
        OpenFile,              ///< open path (with its project as read, when given)
        AskSaveChangesSoon,    ///< next turn: the save-changes question before path replaces the project
        AskSaveChanges,        ///< the save-changes question before the program ends or hides
        AskBeforeReplacing,    ///< the save-changes question before path, or a new project of ratio, replaces the project
        ShowEditorWindow,      ///< the editor window shown (the start window hands over)
        SetEditRatio,          ///< the editor window starts its project in ratio
        SaveInPlace,           ///< the titled project saved in place; a failure is told and ends the step
        StartNewProject,       ///< a new, untitled project of ratio
        SettleChangesSoon,     ///< ChangesSettled follows once the save-changes question has gone
        AllowQuit,             ///< the track manager's canQuit becomes YES
        StopAutoSave,          ///< nothing is auto-saved any more (the work is given up)
        AskRecovery,           ///< show the recovery question
        WaitForEditorShown,    ///< EditorWindowShown follows the editor window's first show
        CarryOutAnswerSoon,    ///< RecoveryAnswerDue follows once the question has gone
        ForgetRecoveryPointer, ///< the recovery file is no longer wanted
        RestoreRecovery,       ///< open the recovery file
        AskToStopExport,       ///< ask whether to stop the running export; the same event follows a yes
        Hide,                  ///< hide the program
        CloseEditorWindow,     ///< close the editor window, which ends the program
        RequestTermination,    ///< ask the host to end the program now
        RequestTerminationSoon,///< ask the host to end the program on the next turn
        CarryOutRequest,       ///< start the new project or open the file the save-changes question was asked for
        AutoSave,              ///< the termination's auto-save; TerminationSaved follows
        ClearRecoveryPointer,  ///< the settled project needs no recovery file
        Refuse,                ///< the termination request is refused
        AskToSave,             ///< the termination request asks the save-changes question
        ReportSaveFailure,     ///< the termination's save failed: keep running and say so
        Quit,                  ///< the termination request ends the program
    };

    struct Step
    {
        State next;
        QList<Action> actions;
        /** The file of OpenFile and its project as read; the ratio of a new project. */
        QString path;
        std::shared_ptr<QMProjectFile::Contents> project;
        int ratio = -1;
    };

    static Step step(const State &state, const Input &input);

    /** @brief A recovery pointer of an earlier run waits for its answer in @p state. */
    static bool pointerOwed(const State &state);
    /** @brief The recovery question is on screen, or answered and not yet carried out. */
    static bool questionOpen(const State &state);
};
