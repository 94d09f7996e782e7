#pragma once

#include "Shell/QMShellDecisions.h"
#include "Project/QMProjectFile.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <variant>

/**
 * @brief The project session's steps as one pure function: from where the
 * session stands and what happened, where it stands next and what it does.
 *
 * QMProjectSession keeps one State, feeds every event of the start, of an
 * open request, of the recovery question, of the save-changes answers and of
 * a quit or termination request to step(), takes the next state and carries
 * out the actions in their order (through the prompts, the host and the
 * track manager). What the session reads of the world (the recovery pointer,
 * the project's changes, a running export) comes in with the event, as the
 * facts of that event's own struct (Input is a variant of them, and a fact
 * left out does not compile), so every row of the session's behaviour is a
 * row of a table test.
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

    /**
     * @brief One fact an event comes with. It has no default: an event's
     * facts are all given where it is made, or it does not compile.
     */
    template <typename T>
    class Fact
    {
    public:
        Fact(T value)
            : m_value(std::move(value))
        {
        }
        operator const T &() const { return m_value; }
        const T &operator*() const { return m_value; }

    private:
        T m_value;
    };

    using Project = std::shared_ptr<QMProjectFile::Contents>;

    // The events, each with the facts it reads of the world (a recovery
    // pointer is stored and its file is there; the project has unsaved
    // changes; an export runs; "KExitProgram" is on; ...).

    struct LaunchNoted
    {
        Fact<bool> pointer;
        Fact<bool> mainWindowAsks; ///< the launch plan has the editor window's load ask
    };
    struct EditorWindowLoaded
    {
        Fact<bool> pointer;
    };
    /** @brief The wait for the editor window's first show ended. */
    struct EditorWindowShown
    {
        Fact<bool> pointer;
    };
    /** @brief The document the program started with could not be used. */
    struct LaunchDocumentUnusable
    {
        Fact<bool> pointer;
    };
    /** @brief The desktop's open request of path, with its project as read. */
    struct OpenRequested
    {
        Fact<QString> path;
        Fact<Project> project;
        Fact<bool> fileUsable;
        Fact<bool> pointer;
        Fact<bool> projectChange;
    };
    /** @brief The recovery question is wanted, path (when given) waiting for a decline. */
    struct RecoveryAsked
    {
        Fact<QString> path;
        Fact<Project> project;
    };
    /** @brief The user answered result (1 restore, 0 decline). */
    struct RecoveryAnswered
    {
        Fact<int> result;
    };
    /** @brief The answered question has gone: carry out result. */
    struct RecoveryAnswerDue
    {
        Fact<int> result;
    };
    /** @brief The editor window's close button. */
    struct CloseRequested
    {
        Fact<bool> exitProgram;
        Fact<bool> exportRunning;
        Fact<bool> projectChange;
    };
    /** @brief The menu's quit. */
    struct QuitCommanded
    {
        Fact<bool> exitProgram;
        Fact<bool> exportRunning;
    };
    /** @brief The save-changes question's Don't save. */
    struct ChangesDeclined
    {
        Fact<bool> openNewProject; ///< it was asked before an open or a new project
        Fact<bool> exitProgram;
    };
    /** @brief The save-changes question's Save wrote the project. */
    struct ChangesSaved
    {
        Fact<bool> openNewProject;
    };
    /** @brief What the save-changes question was asked for follows. */
    struct ChangesSettled
    {
        Fact<bool> openNewProject;
        Fact<bool> exitProgram;
    };
    struct TerminationRequested
    {
        Fact<Source> source;
        Fact<bool> canQuit;
        Fact<bool> projectChange;
        Fact<bool> exportRunning;
        Fact<bool> pointer;
    };
    /** @brief The termination's auto-save ended. */
    struct TerminationSaved
    {
        Fact<Source> source;
        Fact<bool> saved;
        Fact<bool> projectChange; ///< after the save
        Fact<bool> pointer;
    };
    /** @brief The start window closed without handing over. */
    struct StartWindowClosed
    {
    };
    /** @brief The user chose path in the program, with its project as read. */
    struct OpenChosen
    {
        Fact<QString> path;
        Fact<Project> project;
        Fact<bool> fileUsable;
        Fact<bool> editorWindow; ///< there is an editor window (before it, the start window hands over)
        Fact<bool> pointer;
        Fact<bool> needsSaveQuestion;
    };
    /** @brief A new project of ratio. */
    struct NewProjectChosen
    {
        Fact<int> ratio;
        Fact<bool> editorWindow;
        Fact<bool> needsSaveQuestion;
        Fact<bool> titled; ///< the project has a file of its own
    };

    /** @brief One event with its facts. */
    using Input = std::variant<LaunchNoted, EditorWindowLoaded, EditorWindowShown, LaunchDocumentUnusable,
                               OpenRequested, RecoveryAsked, RecoveryAnswered, RecoveryAnswerDue, CloseRequested,
                               QuitCommanded, ChangesDeclined, ChangesSaved, ChangesSettled, TerminationRequested,
                               TerminationSaved, StartWindowClosed, OpenChosen, NewProjectChosen>;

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
