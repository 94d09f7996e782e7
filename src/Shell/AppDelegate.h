#pragma once

#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMShellDecisions.h"
#include "Shell/QMShellHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QMenu;
class QMDefaultShellPrompts;
class QMInstanceChannel;
class QMSignalWatcher;
class QSessionManager;
class QSystemTrayIcon;
class QWidget;

/**
 * @brief The application delegate: chooses the first window, takes the
 * project files handed to the program, offers the recent projects in the tray
 * menu, asks the recovery question once, and settles the open project before
 * the program ends.
 *
 * The one place where the program meets the desktop's application life
 * cycle. main() makes one, calls installProcessHooks() and hands it the
 * document path of the command line (the open-documents event) before
 * applicationDidFinishLaunching(); a second start of the program hands its
 * path over the instance channel. Everything it does to the project goes
 * through its project session (QMProjectSession), which owns opening,
 * saving, the recovery question and the project's part of ending the
 * program; it installs the shell's dialogs as the prompts (QMShellPrompts)
 * unless others are installed already.
 *
 * Termination requests come from the last window closing, the tray's quit
 * command, Qt's quit (any QCoreApplication::quit()), SIGTERM, SIGINT, SIGHUP
 * and the session's logout; all of them meet in applicationShouldTerminate().
 * A request that is refused, or a save that fails, never leaves the program
 * running invisibly with its auto-save off.
 *
 * It is the windows' shell host: every window it makes gets it at
 * construction, and the windows reach the program, and the session, only
 * through it.
 *
 * Main thread only. Its steps wait for the state they need (a window shown,
 * the next turn of the event loop), never for a time.
 */
class AppDelegate : public QMShellHost
{
    Q_OBJECT
public:
    enum TerminateReply {
        TerminateCancel = 0,
        TerminateNow = 1,
    };

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // ---- Process --------------------------------------------------------------

    /**
     * @brief Connects the delegate to the process: termination signals, Qt's
     * quit, the last window closing, the session manager, and the tray icon
     * where the desktop has a tray.
     */
    void installProcessHooks();
    /** @brief Starts listening for the paths of later starts; false when the channel cannot be made. */
    bool startInstanceChannel();
    /** @brief What ending the program does; QCoreApplication::exit(0) unless a test replaces it. */
    void setExitFunction(std::function<void()> exitFunction) { m_exitFunction = std::move(exitFunction); }

    // ---- Life cycle -------------------------------------------------------------

    void applicationWillFinishLaunching() {}
    /** @brief Chooses and shows the first window; handles a document handed over before. */
    void applicationDidFinishLaunching();
    /**
     * @brief Connects the shell's commands to the dialogs of the layers above
     * it: the menu's and the timeline's export button's export dialog, and
     * the edit panels, and the session to the shut-down after an export. Run at launch (and by tests that need them).
     */
    static void installOpeners();
    /**
     * @brief Open request: the first URL is opened as a project path (the
     * others are ignored). Before launching has finished, the request waits
     * for the first window.
     */
    void application_openURLs(const QList<QUrl> &urls);
    /** @brief The engine's renderer stops. */
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    /** @brief The termination decision; see QMShellDecisions::terminationAction. */
    TerminateReply applicationShouldTerminate(
        QMShellDecisions::TerminationSource source = QMShellDecisions::TerminationSource::User);
    /** @brief Asks to end the program and ends it when the decision allows. True when it ends. */
    bool requestTermination(QMShellDecisions::TerminationSource source) override;
    /**
     * @brief requestTermination() on the next turn of the event loop; requests
     * made before it runs count once (a closing window and the last-window
     * signal often come together).
     */
    void requestTerminationSoon(QMShellDecisions::TerminationSource source) override;
    /**
     * @brief While an export runs: asks whether to stop it ("An export is
     * running: stop it and quit?"); after a yes the export is stopped (its
     * partial file removed) and @p afterStop runs. False when no export runs.
     */
    bool askToStopExport(std::function<void()> afterStop) override;
    /** @brief Stops a running export at once, without asking. */
    static void stopRunningExport();
    /** @brief While an export runs, a request for another is refused with a message over @p window; true then. */
    static bool refuseWhileExporting(QWidget *window);
    /** @brief The export dialog of @p mode over @p window, after a question when media files of the project are gone. */
    static void openExportDialog(QWidget *window, int mode);
    /** @brief True once the program has been told to end. */
    bool isTerminating() const { return m_terminating; }

    // ---- Recent projects (tray menu) -----------------------------------------------

    /** @brief A new menu of the recent projects (caller owns it): one item per entry, carrying its path. */
    QMenu *applicationDockMenu(QWidget *parent = nullptr);
    /** @brief Opens the recent project @p path, as its tray menu item does (QMProjectSession::openChosenProject). */
    void openSubFile(const QString &path);

    // ---- Windows --------------------------------------------------------------------

    /** @brief The main window; made (from the start window when it is shown) when there is none. */
    QMMainWindow *ensureMainWindow();
    /** @brief Hides the program's windows to the tray, or minimises them without a tray. */
    void hideApplication() override;
    /** @brief Shows the windows hidden to the tray, or restores minimised ones, and raises the main one. */
    void unhideApplication();
    bool isHiddenToTray() const { return !m_hiddenWindows.isEmpty(); }

    // ---- Host -----------------------------------------------------------------------------

    QMProjectSession &session() override { return m_session; }
    QWidget *editorWindow() const override;
    /** @brief ensureMainWindow(). */
    QWidget *showEditorWindow() override;
    /** @brief The main window has loaded: with a recovery pointer, the session asks once it is shown. */
    void mainWindowDidLoad(QWidget *window) override;
    void startWindowDidLoad(QWidget *window, std::function<void()> handOver) override;

    // ---- Fields -----------------------------------------------------------------------

    QMMainWindow *window() const { return m_window; }
    /** @brief The main window, its own or the one the start window made. */
    QMMainWindow *mainWindow() const;
    QMMainSelectWindow *mainSelectWindow() const { return m_mainSelectWindow; }
    /** @brief An open request raised the recovery question; the next termination request is refused once. */
    bool recoveryFile() const { return m_session.recoveryFile(); }
    void setRecoveryFile(bool recoveryFile) { m_session.setRecoveryFile(recoveryFile); }
    /** @brief The recovery question raised by the last open request. */
    QWidget *saveWindow() const { return m_session.saveWindow(); }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMInstanceChannel *instanceChannel() const { return m_channel; }

signals:
    /** @brief The program is about to end (after the project was settled). */
    void willTerminate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepRunningVisibly();
    void settleForSessionEnd();
    void commitData(QSessionManager &manager);
    void installTray();
    void fillRecentMenu(QMenu *menu);
    QWidget *visibleWindow() const;

    QMProjectSession m_session;
    std::unique_ptr<QMDefaultShellPrompts> m_prompts;
    QPointer<QMMainWindow> m_window;
    QPointer<QMMainSelectWindow> m_mainSelectWindow;

    bool m_launched = false;
    QString m_launchPath;
    bool m_terminating = false;
    bool m_settled = false;
    bool m_terminationQueued = false;
    bool m_exportQuestionShown = false;

    QMInstanceChannel *m_channel = nullptr;
    QMSignalWatcher *m_signals = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QList<QPointer<QWidget>> m_hiddenWindows;
    std::function<void()> m_exitFunction;
};
