#pragma once

#include <QString>

#include <functional>

class QWidget;

/**
 * @brief The questions and messages the application shell puts to the user
 * while it starts, opens projects and quits: the recovery question, the
 * save-changes dialog and a short message.
 *
 * One replaceable door, like SystemServices: the application delegate
 * installs the dialogs of the shell (QMDefaultShellPrompts); tests install a
 * recording stand-in and answer for the user. While none is installed the
 * questions are logged and answered no, and nothing is shown. Main thread
 * only.
 */
class QMShellPrompts
{
public:
    /** @brief How the user settled the project in the save-changes dialog. */
    enum class SaveChangesAnswer
    {
        SavedInPlace, ///< Save, of a titled project, to its own file
        SavedAs,      ///< Save, of an untitled project, to the file chosen in the save panel
        Declined,     ///< Don't save: the changes are given up
    };

    /**
     * @brief What the save-changes dialog is asked, and where it hands its
     * answer back. The asker (the project session) gives the callbacks; the
     * dialog calls nothing else of it.
     */
    struct SaveChangesRequest
    {
        /** Open @p openNewUrl, or start a new project of @p preViewRatio, instead of quitting. */
        bool openNewProject = false;
        QString openNewUrl;
        int preViewRatio = -1;
        /** Writes the project to @p path for Save; true when it was written. None: every save fails. */
        std::function<bool(const QString &path)> save;
        /**
         * Receives the answer once the dialog has closed after a written save
         * or Don't save (never on Cancel, a cancelled save panel or a failed
         * save); the asker carries it out (opens, starts or quits). None: the
         * dialog only closes.
         */
        std::function<void(SaveChangesAnswer answer)> answer;
    };

    virtual ~QMShellPrompts();

    /** @brief The installed prompts; while none is, prompts that show nothing. */
    static QMShellPrompts &instance();
    /** @brief Installs @p prompts (not owned); nullptr removes them. */
    static void setInstance(QMShellPrompts *prompts);
    /** @brief True while some prompts are installed. */
    static bool isInstalled();

    /**
     * @brief Shows the free-standing recovery question (580 × 180, centred on
     * the screen, no minimise or zoom button) and returns its window.
     * @p answer receives 1 (restore) or 0 (cancel, or the window was closed),
     * exactly once, on the main thread.
     */
    virtual QWidget *showRecoveryQuestion(std::function<void(int result)> answer) = 0;

    /** @brief Shows the save-changes dialog (580 × 192) over @p mainWindow, under a white mask at alpha 0.6. */
    virtual void showSaveChanges(QWidget *mainWindow, const SaveChangesRequest &request) = 0;

    /** @brief Shows @p text with an OK button over @p window (a top-level window of its own when null). */
    virtual void showMessage(QWidget *window, const QString &text) = 0;

    /**
     * @brief Asks @p text over @p window with Yes and Cancel; @p answer
     * receives true for Yes, false for Cancel or a close, at most once.
     */
    virtual void askQuestion(QWidget *window, const QString &text, std::function<void(bool yes)> answer) = 0;
};
