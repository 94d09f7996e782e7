#include "Shell/AppDelegate.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEditTools.h"
#include "Engine/Comm/CommUpdate.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Platform/Dispatch.h"
#include "Shell/QMApplicationRequests.h"
#include "Shell/QMInstanceChannel.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "Preview/QMAVExportWindow.h"
#include "Timeline/QMTrackEditBar.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMShellPrompts.h"
#include "Shell/QMSignalWatcher.h"
#include "Timeline/Project/QMProjectFile.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSessionManager>
#include <QSystemTrayIcon>

using Source = QMShellDecisions::TerminationSource;

namespace {

AppDelegate *g_current = nullptr;

// Delays of the start-up and open steps, in seconds.
constexpr double kKeyAgainDelay = 0.2;
constexpr double kSaveChangesDelay = 0.3;
constexpr double kStartRecoveryDelay = 0.25;
constexpr double kStartRestoreDelay = 0.5;
constexpr double kOpenRestoreDelay = 0.7;
constexpr double kOpenDeclinedDelay = 0.7;
constexpr double kOpenDelay = 1.0;
constexpr double kUnchangedAfterOpenDelay = 2.0;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QMShellHost(parent)
    , m_exitFunction([] { QCoreApplication::exit(0); })
{
    if (g_current)
        return;
    g_current = this;
    // The dialogs end or hide the program through the delegate.
    QMApplicationRequests::setTerminateHandler([this] { requestTerminationSoon(Source::User); });
    QMApplicationRequests::setHideHandler([this] { hideApplication(); });
}

AppDelegate::~AppDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (g_current == this) {
        g_current = nullptr;
        QMApplicationRequests::setTerminateHandler({});
        QMApplicationRequests::setHideHandler({});
    }
}

QMMainWindow *AppDelegate::mainWindow() const
{
    if (m_window)
        return m_window;
    return m_mainSelectWindow ? m_mainSelectWindow->mainWindow() : nullptr;
}

// ---- Process ----------------------------------------------------------------------

void AppDelegate::installProcessHooks()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // The delegate decides when the program ends; Qt's own quit goes through it too.
    app->setQuitOnLastWindowClosed(false);
    app->installEventFilter(this);
    connect(app, &QGuiApplication::lastWindowClosed, this, [this] {
        if (!isHiddenToTray() && applicationShouldTerminateAfterLastWindowClosed())
            requestTerminationSoon(Source::User);
    });
    connect(app, &QGuiApplication::commitDataRequest, this, &AppDelegate::commitData);
    connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::settleForSessionEnd);

    m_signals = new QMSignalWatcher(this);
    connect(m_signals, &QMSignalWatcher::terminationRequested, this, [this](int signalNumber) {
        ToolLog(QStringLiteral("termination signal %1").arg(signalNumber));
        requestTermination(Source::System);
    });
    installTray();
}

bool AppDelegate::startInstanceChannel()
{
    if (!m_channel) {
        m_channel = new QMInstanceChannel(this);
        connect(m_channel, &QMInstanceChannel::openRequested, this,
                [this](const QString &path) { application_openURLs({QUrl::fromLocalFile(path)}); });
        connect(m_channel, &QMInstanceChannel::activationRequested, this, &AppDelegate::unhideApplication);
    }
    return m_channel->listen();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // QCoreApplication::quit() from anywhere is a termination request like any other.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && !m_terminating) {
        requestTermination(Source::User);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- Launch -------------------------------------------------------------------------

void AppDelegate::installOpeners()
{
    // The menu's export commands open the export dialog of the preview layer.
    QMMainMenu::setExportOpener([](QWidget *window, int type) {
        if (!refuseWhileExporting(window))
            QMAVExportWindow::showExportWindowWithMode(window, type);
    });
    // The timeline's export button opens it too, with no export type chosen.
    QMTrackEditBar::setExportOpener([](QWidget *window) {
        if (!refuseWhileExporting(window))
            QMAVExportWindow::showExportWindowWithMode(window, QMAVExportWindow::kModeUnset);
    });
    // Opening a clip for editing shows the panel of its kind.
    QMMainWindow::installEditPanelLoaders();
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    // An auto-save killed at the last run may have left a part of a file
    // beside the recovery file; nothing writes it before this point.
    QMTrackManager::removeRecoveryFileLeftovers();
    // So may an export killed with the program; no export runs yet.
    QMAVExportTools::removeLeftoversOfEarlierRuns();
    installOpeners();
    m_launchPointerPending = !AppSettings::defoultSaveWork().isEmpty();
    m_launchStateNoted = true;

    QMAVEditTools &tools = QMAVEditTools::instance();
    const QMShellDecisions::LaunchPlan plan = QMShellDecisions::launchPlan(
        {tools.openWorkType(), AppSettings::defaultFrameRatio(), m_launchPointerPending});
    m_mainWindowAsksRecovery = plan.mainWindowAsksRecovery;

    QMWindow *chosen = nullptr;
    if (plan.window == QMShellDecisions::FirstWindow::StartWindow) {
        m_mainSelectWindow = loadForNib<QMMainSelectWindow>(nullptr, this);
        chosen = m_mainSelectWindow;
    } else {
        if (plan.ratioToSet)
            QMAVDefaultSettings::SetEditFrameRatio(*plan.ratioToSet);
        m_window = loadForNib<QMMainWindow>(nullptr, this);
        VAViroviRedad::initWithCommAppInfo_parentWindow(AppSettings::getCommAppInfo(), m_window);
        chosen = m_window;
    }

    const QString appType = AppSettings::AppType();
    ToolLog(appType);
    qInfo("App Type:%s", qUtf8Printable(appType));

    chosen->center();
    chosen->makeKeyAndOrderFront();

    const QPointer<QMWindow> shown(chosen);
    dispatchAfter(kKeyAgainDelay, this, [this, shown] {
        if (shown)
            shown->makeKeyWindow();
        if (shown && shown == m_window)
            m_window->initOpenGL();
        if (QMAVEditTools::instance().openWorkType() == 0)
            CommUpdate::checkSilent();
    });

    if (!m_launchPath.isEmpty()) {
        const QString path = std::exchange(m_launchPath, QString());
        const bool usable = handleOpenRequest(path);
        // The document could not be used, so its open request asked nothing:
        // the recovery question of the start comes as without a document.
        if (m_launchPointerPending && !recoveryQuestionShown() && !usable)
            scheduleStartRecoveryQuestion(m_window);
    }
}

QMMainWindow *AppDelegate::ensureMainWindow()
{
    if (!m_window)
        m_window = mainWindow();
    if (m_window) {
        if (!m_window->isVisible() && !isHiddenToTray()) {
            // The project is shown again, so it is protected again.
            QMTrackManager::trackManager().setNotSave(false);
            m_window->showNormal();
            m_window->makeKeyWindow();
        }
        return m_window;
    }
    QMTrackManager::trackManager().setNotSave(false);
    if (m_mainSelectWindow) {
        m_mainSelectWindow->changeToEditWindow();
        m_window = m_mainSelectWindow->mainWindow();
        return m_window;
    }
    m_window = loadForNib<QMMainWindow>(nullptr, this);
    VAViroviRedad::initWithCommAppInfo_parentWindow(AppSettings::getCommAppInfo(), m_window);
    m_window->center();
    m_window->makeKeyAndOrderFront();
    const QPointer<QMMainWindow> window(m_window);
    dispatchAfter(kKeyAgainDelay, this, [window] {
        if (window)
            window->initOpenGL();
    });
    return m_window;
}

// ---- Open requests ------------------------------------------------------------------

void AppDelegate::application_openURLs(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    const QUrl &first = urls.first();
    const QString path = first.isLocalFile() ? first.toLocalFile() : QString();
    QMAVEditTools::instance().setOpenWorkType(1);
    if (!m_launched) {
        // Delivered before the first window: it is handled once that window exists.
        m_launchPath = path.isEmpty() ? first.toString() : path;
        return;
    }
    handleOpenRequest(path.isEmpty() ? first.toString() : path);
}

bool AppDelegate::handleOpenRequest(const QString &path)
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    // Read once, completely, here; the open below takes this project unless
    // the file changes in between.
    std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(path);
    std::shared_ptr<QMProjectFile::Contents> decoded;
    if (contents)
        decoded = std::make_shared<QMProjectFile::Contents>(std::move(*contents));
    QMShellDecisions::OpenRequestInput input;
    input.fileUsable = decoded != nullptr;
    input.hasRecoveryPointer = !AppSettings::defoultSaveWork().isEmpty();
    input.recoveryQuestionShown = recoveryQuestionShown();
    input.projectChange = manager.projectChange();

    switch (QMShellDecisions::openRequestAction(input)) {
    case QMShellDecisions::OpenRequestAction::ShowOpenFailed:
        showMessage(QMMainWindow::openFailedText(path));
        break;
    case QMShellDecisions::OpenRequestAction::AskRecovery:
        manager.setCanQuit(true);
        askRecoveryQuestion(path, kOpenRestoreDelay, decoded);
        m_saveWindow = m_recoveryWindow;
        m_recoveryFile = true;
        break;
    case QMShellDecisions::OpenRequestAction::JoinRecoveryQuestion:
        m_pendingOpenPath = path;
        m_pendingOpenProject = decoded;
        break;
    case QMShellDecisions::OpenRequestAction::AskSaveChanges:
        dispatchAfter(kSaveChangesDelay, this, [this, path] {
            QMShellPrompts::SaveChangesRequest request;
            request.openNewProject = true;
            request.openNewUrl = path;
            QMShellPrompts::instance().showSaveChanges(ensureMainWindow(), request);
        });
        break;
    case QMShellDecisions::OpenRequestAction::OpenFile:
        dispatchAfter(kOpenDelay, this, [this, path, decoded] {
            if (!openProjectNow(path, decoded))
                return;
            // The opened project counts as unchanged, unless it was edited in
            // between: that change must still bring up the quit question.
            const quint64 editsAtOpen = QMTrackManager::trackManager().edits().editCount();
            dispatchAfter(kUnchangedAfterOpenDelay, this, [editsAtOpen] {
                QMTrackManager &manager = QMTrackManager::trackManager();
                if (manager.edits().editCount() == editsAtOpen)
                    manager.setProjectChange(false);
            });
        });
        break;
    }
    return input.fileUsable;
}

bool AppDelegate::openProjectNow(const QString &path, std::shared_ptr<QMProjectFile::Contents> decoded)
{
    std::optional<QMProjectFile::Contents> contents;
    if (decoded && QMProjectFile::isUnchangedSinceRead(path, *decoded)) {
        contents = std::move(*decoded);
        decoded->stamp.reset(); // used up: a second use reads the file
    } else {
        contents = QMProjectFile::read(path);
    }
    if (!contents) {
        showMessage(QMMainWindow::openFailedText(path));
        return false;
    }
    QMMainWindow *window = ensureMainWindow();
    return window && window->openProjectFile(path, std::move(contents));
}

void AppDelegate::openProjectFromStartWindow(const QString &path, std::shared_ptr<QMProjectFile::Contents> decoded)
{
    if (!AppSettings::defoultSaveWork().isEmpty()) {
        askRecoveryQuestion(path, kOpenRestoreDelay, std::move(decoded));
        return;
    }
    openProjectNow(path, std::move(decoded));
}

// ---- Recovery question ----------------------------------------------------------------

bool AppDelegate::recoveryPointerUnanswered() const
{
    return m_launchPointerPending && !AppSettings::defoultSaveWork().isEmpty();
}

bool AppDelegate::askRecoveryQuestion(const QString &pendingPath, double restoreDelaySeconds,
                                      std::shared_ptr<QMProjectFile::Contents> pendingProject)
{
    if (!pendingPath.isEmpty()) {
        m_pendingOpenPath = pendingPath;
        m_pendingOpenProject = std::move(pendingProject);
    }
    if (recoveryQuestionShown())
        return false;
    QMTrackManager::trackManager().setCanQuit(true);
    const QPointer<AppDelegate> self(this);
    m_recoveryWindow = QMShellPrompts::instance().showRecoveryQuestion([self, restoreDelaySeconds](int result) {
        if (!self)
            return;
        dispatchAsyncMainTo(self, [result, restoreDelaySeconds](AppDelegate &delegate) {
            delegate.answerRecovery(result, restoreDelaySeconds);
        });
    });
    return true;
}

void AppDelegate::answerRecovery(int result, double restoreDelaySeconds)
{
    m_recoveryWindow.clear();
    m_launchPointerPending = false;
    const QString pending = std::exchange(m_pendingOpenPath, QString());
    std::shared_ptr<QMProjectFile::Contents> pendingProject = std::exchange(m_pendingOpenProject, nullptr);
    if (result == 0) {
        AppSettings::setDefoultSavework(QString());
        if (!pending.isEmpty())
            dispatchAfter(kOpenDeclinedDelay, this,
                          [this, pending, pendingProject] { openProjectNow(pending, pendingProject); });
        return;
    }
    // Restoring replaces whatever the open request asked for.
    dispatchAfter(restoreDelaySeconds, this, [this] {
        QMMainWindow *window = ensureMainWindow();
        const QString pointer = AppSettings::defoultSaveWork();
        if (pointer.isEmpty() || !QMTrackManager::trackManager().openRecoveryWrok(pointer)) {
            // The pointer stays: the file may be readable at the next start.
            showMessage(QMMainWindow::openFailedText(pointer.isEmpty() ? QMTrackManager::recoveryFilePath()
                                                                       : pointer));
            return;
        }
        if (window)
            window->titleForCurrentProject();
    });
}

void AppDelegate::mainWindowDidLoad(QMMainWindow *window)
{
    if (!m_window)
        m_window = window;
    if (!m_launchStateNoted) {
        m_launchStateNoted = true;
        m_launchPointerPending = !AppSettings::defoultSaveWork().isEmpty();
        m_mainWindowAsksRecovery = m_launchPointerPending;
    }
    if (!m_mainWindowAsksRecovery)
        return;
    m_mainWindowAsksRecovery = false; // once per run
    scheduleStartRecoveryQuestion(window);
}

void AppDelegate::scheduleStartRecoveryQuestion(QMMainWindow *window)
{
    if (AppSettings::defoultSaveWork().isEmpty())
        return;
    const QPointer<AppDelegate> self(this);
    dispatchAfter(kStartRecoveryDelay, window ? static_cast<QObject *>(window) : this, [self] {
        // Asked only while there still is something to recover, and only once:
        // not again when an open request's question was answered meanwhile.
        if (self && self->m_launchPointerPending && !AppSettings::defoultSaveWork().isEmpty())
            self->askRecoveryQuestion(QString(), kStartRestoreDelay);
    });
}

// ---- Termination ------------------------------------------------------------------------

void AppDelegate::applicationWillTerminate()
{
    QMAVBuilder::UninitOpenGLDraw();
}

bool AppDelegate::autoSaveForTermination(Source source)
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    if (manager.autoSaveFile())
        return true;
    if (source == Source::User || manager.currentFileName().isEmpty())
        return false;
    // The system is ending the program and the project's own file cannot be
    // written: keep the work in the recovery file, offered at the next start.
    const QString name = manager.currentFileName();
    manager.setCurrentFileName(QString());
    const bool kept = manager.autoSaveFile();
    manager.setCurrentFileName(name);
    ToolLog(QStringLiteral("could not save %1 at exit; recovery file %2").arg(name, kept ? "written" : "failed"));
    return kept;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate(Source source)
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    QMShellDecisions::TerminationInput input;
    input.source = source;
    input.recoveryFile = m_recoveryFile;
    input.canQuit = manager.canQuit();
    input.projectChange = manager.projectChange();
    input.recoveryPointerUnanswered = recoveryPointerUnanswered();
    input.exportRunning = QMAVExportProgressWindow::running() != nullptr;

    switch (QMShellDecisions::terminationAction(input)) {
    case QMShellDecisions::TerminationAction::AskToStopExport:
        keepRunningVisibly();
        askToStopExport([this, source] { requestTermination(source); });
        return TerminateCancel;
    case QMShellDecisions::TerminationAction::Refuse:
        m_recoveryFile = false;
        keepRunningVisibly();
        return TerminateCancel;
    case QMShellDecisions::TerminationAction::AskToSave:
        keepRunningVisibly();
        QMShellPrompts::instance().showSaveChanges(ensureMainWindow(), {});
        return TerminateCancel;
    case QMShellDecisions::TerminationAction::QuitKeepingRecovery:
        return TerminateNow;
    case QMShellDecisions::TerminationAction::AutoSaveThenSettle:
        break;
    }

    QMShellDecisions::SettleInput settle;
    settle.source = source;
    settle.saveSucceeded = autoSaveForTermination(source);
    settle.projectChangeAfterSave = manager.projectChange();
    settle.recoveryPointerUnanswered = recoveryPointerUnanswered();
    const QMShellDecisions::SettleOutcome outcome = QMShellDecisions::settleAfterAutoSave(settle);
    if (outcome.clearRecoveryPointer)
        AppSettings::clearDefoultSave();
    if (outcome.reportSaveFailure) {
        keepRunningVisibly();
        showMessage(QMMainWindow::saveFailedText());
    }
    return outcome.quit ? TerminateNow : TerminateCancel;
}

void AppDelegate::requestTerminationSoon(Source source)
{
    if (m_terminationQueued || m_terminating)
        return;
    m_terminationQueued = true;
    dispatchAsyncMain(this, [this, source] {
        m_terminationQueued = false;
        requestTermination(source);
    });
}

bool AppDelegate::requestTermination(Source source)
{
    if (m_terminating)
        return true;
    if (applicationShouldTerminate(source) != TerminateNow)
        return false;
    m_terminating = true;
    m_settled = true;
    // The system's request (a logout) stops an export without asking; nothing is left of its file.
    stopRunningExport();
    applicationWillTerminate();
    emit willTerminate();
    if (m_channel)
        m_channel->close();
    if (m_exitFunction)
        m_exitFunction();
    return true;
}

void AppDelegate::keepRunningVisibly()
{
    // The program goes on: auto-save runs again and a window can be seen.
    QMTrackManager::trackManager().setNotSave(false);
    if (isHiddenToTray())
        unhideApplication();
    if (visibleWindow())
        return;
    if (m_window) {
        m_window->showNormal();
        m_window->makeKeyWindow();
    } else if (m_mainSelectWindow) {
        m_mainSelectWindow->show();
        m_mainSelectWindow->makeKeyWindow();
    } else {
        ensureMainWindow();
    }
}

void AppDelegate::commitData(QSessionManager &manager)
{
    Q_UNUSED(manager);
    // The session may end: save now without asking; the program may go on if
    // the logout is cancelled, so nothing is marked settled.
    if (m_terminating)
        return;
    QMTrackManager &tracks = QMTrackManager::trackManager();
    if (!recoveryPointerUnanswered() || tracks.projectChange())
        autoSaveForTermination(Source::System);
}

void AppDelegate::settleForSessionEnd()
{
    if (m_settled)
        return;
    m_settled = true;
    applicationShouldTerminate(Source::System);
    stopRunningExport();
    applicationWillTerminate();
}

bool AppDelegate::askToStopExport(std::function<void()> afterStop)
{
    if (!QMAVExportProgressWindow::running())
        return false;
    if (m_exportQuestionShown)
        return true;
    m_exportQuestionShown = true;
    const QPointer<AppDelegate> self(this);
    QMShellPrompts::instance().askQuestion(
        ensureMainWindow(), AppSettings::GetAppLang(QStringLiteral("export_running_quit")),
        [self, afterStop = std::move(afterStop)](bool yes) {
            if (!self)
                return;
            self->m_exportQuestionShown = false;
            if (!yes)
                return;
            stopRunningExport();
            if (afterStop)
                afterStop();
        });
    return true;
}

void AppDelegate::stopRunningExport()
{
    if (QMAVExportProgressWindow *running = QMAVExportProgressWindow::running()) {
        ToolLog(QStringLiteral("export to %1 stopped as the program ends").arg(running->outputFilePath()));
        running->stopExport();
    }
}

bool AppDelegate::refuseWhileExporting(QWidget *window)
{
    QMAVExportProgressWindow *running = QMAVExportProgressWindow::running();
    if (!running)
        return false;
    // One export at a time: the running one comes forward and the user reads why nothing else opens.
    running->makeKeyWindow();
    QMShellPrompts::instance().showMessage(window, AppSettings::GetAppLang(QStringLiteral("export_running_refused")));
    return true;
}

// ---- Tray and recent projects ---------------------------------------------------------------

void AppDelegate::installTray()
{
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(QIcon(QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("ovrinaboutlogo")))),
                                 this);
    m_tray->setToolTip(QStringLiteral("Ovrin"));
    m_trayMenu = new QMenu();
    connect(this, &QObject::destroyed, m_trayMenu, &QObject::deleteLater);
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(m_trayMenu); });
    fillRecentMenu(m_trayMenu);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            unhideApplication();
    });
    m_tray->show();
}

QMenu *AppDelegate::applicationDockMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QStringList &paths = QMTrackManager::trackManager().filePathList();
    for (const QString &path : paths) {
        QString title = NSStringExtension::fileName(path);
        QAction *item = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { openSubFile(path); });
    }
    return menu;
}

void AppDelegate::fillRecentMenu(QMenu *menu)
{
    // The items of the last fill belong to the recent menu made then; it goes with them.
    const QList<QMenu *> earlier = menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    menu->clear();
    qDeleteAll(earlier);
    QMenu *recent = applicationDockMenu(menu);
    const QList<QAction *> items = recent->actions();
    for (QAction *item : items)
        menu->addAction(item);
    if (!items.isEmpty())
        menu->addSeparator();
    menu->addAction(AppSettings::GetAppLang("tray_show"), this, &AppDelegate::unhideApplication);
    menu->addAction(AppSettings::GetAppLang("tray_quit"), this, [this] { requestTermination(Source::User); });
}

void AppDelegate::openSubFile(const QString &path)
{
    QWidget *over = m_window ? static_cast<QWidget *>(m_window.data()) : visibleWindow();
    if (QMMainMenu::forgetMissingRecentProject(path, over))
        return;
    std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(path);
    if (!contents) {
        showMessage(QMMainWindow::openFailedText(path));
        return;
    }
    if (QMMainMenu::projectNeedsSaveQuestion()) {
        QMShellPrompts::SaveChangesRequest request;
        request.openNewProject = true;
        request.openNewUrl = path;
        QMShellPrompts::instance().showSaveChanges(ensureMainWindow(), request);
        return;
    }
    openProjectNow(path, std::make_shared<QMProjectFile::Contents>(std::move(*contents)));
}

// ---- Hiding ----------------------------------------------------------------------------------

QWidget *AppDelegate::visibleWindow() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && !window->isMinimized() && window->isWindow()
            && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            return window;
    }
    return nullptr;
}

void AppDelegate::hideApplication()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (m_tray && m_tray->isVisible()) {
        for (QWidget *window : windows) {
            if (window->isVisible() && window->windowType() != Qt::Popup) {
                m_hiddenWindows.append(window);
                window->hide();
            }
        }
        return;
    }
    for (QWidget *window : windows) {
        if (window->isVisible() && qobject_cast<QMWindow *>(window))
            window->showMinimized();
    }
}

void AppDelegate::unhideApplication()
{
    ToolLog(QStringLiteral("brought to the front"));
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hiddenWindows, {});
    for (const QPointer<QWidget> &window : hidden) {
        if (window)
            window->show();
    }
    QMWindow *front = m_window ? static_cast<QMWindow *>(m_window.data())
                               : static_cast<QMWindow *>(m_mainSelectWindow.data());
    if (front) {
        if (front->isMinimized())
            front->showNormal();
        front->show();
        front->makeKeyWindow();
        // Where the desktop keeps the focus elsewhere, the window at least asks for attention.
        QApplication::alert(front);
    }
}

void AppDelegate::showMessage(const QString &text)
{
    QWidget *over = m_window ? static_cast<QWidget *>(m_window.data()) : visibleWindow();
    QMShellPrompts::instance().showMessage(over, text);
}
