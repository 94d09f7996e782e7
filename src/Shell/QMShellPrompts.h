#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QMProjectSession;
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
    /** @brief What the save-changes dialog does after the user saved or declined. */
    struct SaveChangesRequest
    {
        /** Open @p openNewUrl, or start a new project of @p preViewRatio, instead of quitting. */
        bool openNewProject = false;
        QString openNewUrl;
        int preViewRatio = -1;
        /** The session that carries out the answer (saves, then opens, starts or quits); none: the dialog only closes. */
        QPointer<QMProjectSession> session;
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
