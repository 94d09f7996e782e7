#pragma once

#include "Shell/QMSessionSteps.h"
#include "Shell/QMShellDecisions.h"
#include "Shell/QMShellPrompts.h"
#include "Project/QMProjectFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QMShellHost;
class QWidget;

/**
 * @brief The one owner of the open project's life in the shell: opening,
 * saving, new projects, the save-changes question with what follows it, the
 * recovery question and the project's part of ending the program.
 *
 * Headless: it makes no window. It changes the project through
 * QMTrackManager, puts its questions and messages through QMShellPrompts
 * (the one installed), and asks its QMShellHost for the editor window,
 * hiding and ending the program; the choices it makes come from
 * QMShellDecisions. The windows, their menus, the save-changes dialog and the
 * application delegate ask it; a window follows the title it announces
 * (titleChanged). The host owns it. Main thread only.
 *
 * Where it stands is one QMSessionSteps::State; every event goes through the
 * pure QMSessionSteps::step, and the session only carries out the actions it
 * answers. Its steps wait for the state they need, never for a time: an
 * answer is carried out once its question has gone, the start's recovery
 * question once the editor window is shown.
 */
class QMProjectSession : public QObject
{
    Q_OBJECT
public:
    using Source = QMShellDecisions::TerminationSource;
    using SaveChangesRequest = QMShellPrompts::SaveChangesRequest;

    explicit QMProjectSession(QMShellHost *host, QObject *parent = nullptr);
    ~QMProjectSession() override;

    QMShellHost *host() const { return m_host; }

    /** @brief The message shown when the project at @p path cannot be opened. */
    static QString openFailedText(const QString &path);
    /** @brief The message shown when the project cannot be saved. */
    static QString saveFailedText();
    /** @brief The editor window's title: the project file's name, or the localised "untitled". */
    static QString currentTitle();

    // ---- Opening ----------------------------------------------------------------------

    /**
     * @brief Opens @p path now as the current project (the editor window
     * shown first) and announces its title. A file that is missing or cannot
     * be read is reported and the open project stays. @p decoded, when given,
     * is the project already read from @p path, used unless the file changed
     * since (it is used up either way). True when it opened.
     */
    bool openProjectFile(const QString &path, std::shared_ptr<QMProjectFile::Contents> decoded = {});
    /**
     * @brief A project the user chose in the program: the open panel, a
     * recent item (@p fromRecentList: a file that is gone is dropped from the
     * list), the tray, the start window. An unusable file is reported; before
     * there is an editor window the start window hands over and a recovery
     * question of an earlier run comes first; a project that would be lost
     * asks to be saved first.
     */
    void openChosenProject(const QString &path, bool fromRecentList);
    /**
     * @brief The desktop's open request (a file opened with the program, a
     * second start): see QMShellDecisions::openRequestAction. True when the
     * file could be used.
     */
    bool openRequest(const QString &path);
    /** @brief The document the program was started with, once the first window is there. */
    void openLaunchDocument(const QString &path);
    /**
     * @brief When no file is at the recent project @p path: drops it from the
     * recent list, announces the change, tells the user and answers true.
     */
    bool forgetMissingRecentProject(const QString &path);
    /** @brief Empties the recent list. */
    void clearRecentProjects();

    // ---- New projects and saving ----------------------------------------------------------

    /**
     * @brief A new project of ratio code @p ratio (0 16:9, 1 9:16, 2 4:3, 3 3:4,
     * 4 1:1). Before there is an editor window: the engine takes the ratio and
     * the start window hands over. A project that would be lost asks first; a
     * titled one is saved in place before it is replaced (a failed save keeps it).
     */
    void newProject(int ratio);
    /** @brief True when the project has a file of its own. */
    static bool isTitled();
    /** @brief Saves a titled project in place; a failure is reported and the project stays changed. */
    bool saveInPlace();
    /** @brief Saves to @p path (".ve" added when missing) and titles the project after it; a failure is reported. */
    bool saveAs(const QString &path);

    // ---- The save-changes question ----------------------------------------------------------

    /** @brief True when replacing the project must ask first: it has changes, or it is a restored, untouched recovery. */
    static bool projectNeedsSaveQuestion();
    /** @brief Shows the save-changes question over the editor window; its answer comes back here. */
    void askSaveChanges(SaveChangesRequest request);
    /**
     * @brief The question's Save: writes the project to @p path. False when
     * nothing was written: the project stays changed and nothing may follow.
     */
    bool saveForQuestion(const QString &path);
    /** @brief The project was saved from the question: what it was asked for follows, after the dialog has gone. */
    void changesSaved(const SaveChangesRequest &request, bool inPlace);
    /** @brief The question's Don't save: the changes are given up and what it was asked for follows. */
    void changesDeclined(const SaveChangesRequest &request);

    // ---- The quit question ---------------------------------------------------------------------

    /**
     * @brief The editor window's close button: with "KExitProgram" on, a
     * running export asks to be stopped, a changed project asks to be saved,
     * an unchanged one may quit and the program is asked to end (its
     * termination auto-saves, once); with it off the program hides.
     */
    void closeRequested();
    /**
     * @brief The menu's quit: when it ends the program, a running export asks
     * to be stopped first; then only a project with something to lose asks;
     * otherwise as the close button.
     */
    void quitCommand();

    /** @brief What a termination request comes to, once the session has settled its part. */
    enum class TerminationStep {
        Quit,            ///< end now
        Refused,         ///< keep running
        AskToStopExport, ///< keep running and ask whether to stop the export
        AskToSave,       ///< keep running and ask the save-changes question (askSaveChanges)
        SaveFailed,      ///< keep running and report the failed save (reportSaveFailure)
    };
    /** @brief The project's part of a termination request: decides, auto-saves and settles the recovery pointer. */
    TerminationStep terminationRequested(Source source, bool exportRunning);
    /**
     * @brief The session may end (a logout, a shut-down after an export):
     * saved now without asking, a titled project that cannot be written into
     * the recovery file; nothing is settled.
     */
    void saveForSessionEnd();
    /** @brief The start window closed without handing over: nothing is kept and the program may end. */
    void startWindowClosed();
    void reportSaveFailure();

    // ---- Recovery ----------------------------------------------------------------------------

    /** @brief Launch: notes whether an earlier run left a recovery pointer; @p mainWindowAsks from the launch plan. */
    void noteLaunch(bool mainWindowAsks);
    /** @brief The editor window has loaded: with a recovery pointer, the question follows once it is shown, once a run. */
    void editorWindowDidLoad(QWidget *window);
    /**
     * @brief Asks the recovery question unless it is already shown. @p pendingPath,
     * when given, is opened if the user declines (the latest request wins);
     * restoring opens the recovery file instead. Either follows once the
     * question has gone. True when a new question was shown.
     */
    bool askRecoveryQuestion(const QString &pendingPath, std::shared_ptr<QMProjectFile::Contents> pendingProject = {});
    /** @brief The recovery question is shown, or answered and not yet carried out. */
    bool recoveryQuestionShown() const { return QMSessionSteps::questionOpen(m_state); }
    /** @brief A recovery pointer from an earlier run has not been answered in this run. */
    bool recoveryPointerUnanswered() const;
    /** @brief An open request raised the recovery question; the next termination request is refused once. */
    bool recoveryFile() const { return m_state.refuseNextTermination; }
    void setRecoveryFile(bool recoveryFile) { m_state.refuseNextTermination = recoveryFile; }
    /** @brief The recovery question while it is the one the last open request raised. */
    QWidget *saveWindow() const;
    /** @brief Where the session stands. */
    const QMSessionSteps::State &state() const { return m_state; }

signals:
    /** @brief The editor window's title after an open, a save under a new name or a restore. */
    void titleChanged(const QString &title);
    /** @brief The recent list changed (an entry dropped, the list cleared). */
    void recentProjectsChanged();

private:
    QWidget *editorWindow() const;
    QWidget *showEditorWindow();
    void showMessage(const QString &text);
    /** @brief After an open: one message naming the media files the project's clips use that are gone. */
    void tellMissingMedia();
    /** @brief The facts of a close and of a quit as they stand now (asked again after an export stopped). */
    QMSessionSteps::CloseRequested closeFacts() const;
    QMSessionSteps::QuitCommanded quitFacts() const;
    /** @brief Steps to the next state and answers what is to be done. */
    QMSessionSteps::Step advance(const QMSessionSteps::Input &input);
    /** @brief advance() and carry out its actions; @p window is the editor window a wait is for. */
    void run(const QMSessionSteps::Input &input, QWidget *window = nullptr,
             const SaveChangesRequest &request = {});
    void carryOut(const QMSessionSteps::Step &step, const QMSessionSteps::Input &input, QWidget *window,
                  const SaveChangesRequest &request);
    /** @brief The save-changes question was answered: start the project or open the file it was asked for. */
    void carryOutRequest(const SaveChangesRequest &request);
    void restoreRecovery();
    bool autoSaveForTermination(Source source);

    QPointer<QMShellHost> m_host;
    QMSessionSteps::State m_state;
    QPointer<QWidget> m_recoveryWindow;
};
