#include "Shell/AppDelegate.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEditTools.h"
#include "Engine/Comm/CommUpdate.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Widgets/QMWhenShown.h"
#include "Platform/Dispatch.h"
#include "Shell/QMDefaultShellPrompts.h"
#include "Shell/QMInstanceChannel.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "Preview/QMAVExportWindow.h"
#include "Timeline/QMTrackEditBar.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSignalWatcher.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSessionManager>
#include <QSystemTrayIcon>

using Source = QMShellDecisions::TerminationSource;

namespace {

AppDelegate *g_current = nullptr;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QMShellHost(parent)
    , m_session(this)
    , m_exitFunction([] { QCoreApplication::exit(0); })
{
    if (g_current)
        return;
    g_current = this;
    // The program's questions are the shell's dialogs, unless others (a test's) are installed.
    if (!QMShellPrompts::isInstalled()) {
        m_prompts = std::make_unique<QMDefaultShellPrompts>();
        QMShellPrompts::setInstance(m_prompts.get());
    }
}

AppDelegate::~AppDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_prompts && &QMShellPrompts::instance() == m_prompts.get())
        QMShellPrompts::setInstance(nullptr);
    if (g_current == this)
        g_current = nullptr;
}

QMMainWindow *AppDelegate::mainWindow() const
{
    if (m_window)
        return m_window;
    return m_mainSelectWindow ? m_mainSelectWindow->mainWindow() : nullptr;
}

QWidget *AppDelegate::editorWindow() const
{
    return mainWindow();
}

QWidget *AppDelegate::showEditorWindow()
{
    return ensureMainWindow();
}

void AppDelegate::startWindowDidLoad(QWidget *window, std::function<void()>)
{
    // Its hand-over is changeToEditWindow(), which ensureMainWindow() calls.
    if (!m_mainSelectWindow)
        m_mainSelectWindow = qobject_cast<QMMainSelectWindow *>(window);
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
    QMMainMenu::setExportOpener([](QWidget *window, int type) { openExportDialog(window, type); });
    // The timeline's export button opens it too, with no export type chosen.
    QMTrackEditBar::setExportOpener(
        [](QWidget *window) { openExportDialog(window, QMAVExportWindow::kModeUnset); });
    // The dialog looks for missing media once more when the export starts, and asks with the shell's prompts.
    QMAVExportWindow::setQuestionAsker([](QWidget *over, const QString &text, std::function<void(bool)> answer) {
        QMShellPrompts::instance().askQuestion(over, text, std::move(answer));
    });
    // Opening a clip for editing shows the panel of its kind.
    QMMainWindow::installEditPanelLoaders();
    // The machine shut down after an export: the project session keeps the project first.
    QMAVExportProgressWindow::setShutDownSaver([] {
        if (g_current)
            g_current->session().saveForSessionEnd();
    });
}

void AppDelegate::openExportDialog(QWidget *window, int mode)
{
    if (refuseWhileExporting(window))
        return;
    // Clips whose files are gone would export as black and silence: the
    // user hears of them first and decides.
    const QStringList missing = QMMissingMedia::missingFiles(QMTrackManager::trackManager().tracklists());
    if (missing.isEmpty()) {
        QMAVExportWindow::showExportWindowWithMode(window, mode);
        return;
    }
    const QPointer<QWidget> over(window);
    QMShellPrompts::instance().askQuestion(window, QMMissingMedia::exportQuestion(missing), [over, mode, missing](bool yes) {
        if (!yes || !over || refuseWhileExporting(over))
            return;
        if (QMAVExportWindow *dialog = QMAVExportWindow::showExportWindowWithMode(over, mode))
            dialog->setAcceptedMissing(missing);
    });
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

    QMAVEditTools &tools = QMAVEditTools::instance();
    const QMShellDecisions::LaunchPlan plan = QMShellDecisions::launchPlan(
        {tools.openWorkType(), AppSettings::defaultFrameRatio(), !AppSettings::defoultSaveWork().isEmpty()});
    m_session.noteLaunch(plan.mainWindowAsksRecovery);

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

    // What needs the window on screen follows its first show: key once more,
    // the renderer started, the silent update check.
    const QPointer<QMWindow> shown(chosen);
    QMWhenShown::run(chosen, this, [this, shown] {
        if (shown)
            shown->makeKeyWindow();
        if (shown && shown == m_window)
            m_window->initOpenGL();
        if (QMAVEditTools::instance().openWorkType() == 0)
            CommUpdate::checkSilent();
    });

    if (!m_launchPath.isEmpty())
        m_session.openLaunchDocument(std::exchange(m_launchPath, QString()));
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
    QMWhenShown::run(m_window, this, [window] {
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
    m_session.openRequest(path.isEmpty() ? first.toString() : path);
}

void AppDelegate::mainWindowDidLoad(QWidget *window)
{
    if (!m_window)
        m_window = qobject_cast<QMMainWindow *>(window);
    m_session.editorWindowDidLoad(window);
}

// ---- Termination ------------------------------------------------------------------------

void AppDelegate::applicationWillTerminate()
{
    QMAVBuilder::UninitOpenGLDraw();
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate(Source source)
{
    // The session settles the project; what shows or stays shown is the delegate's.
    switch (m_session.terminationRequested(source, QMAVExportProgressWindow::running() != nullptr)) {
    case QMProjectSession::TerminationStep::Quit:
        return TerminateNow;
    case QMProjectSession::TerminationStep::Refused:
        keepRunningVisibly();
        return TerminateCancel;
    case QMProjectSession::TerminationStep::AskToStopExport:
        keepRunningVisibly();
        askToStopExport([this, source] { requestTermination(source); });
        return TerminateCancel;
    case QMProjectSession::TerminationStep::AskToSave:
        keepRunningVisibly();
        m_session.askSaveChanges({});
        return TerminateCancel;
    case QMProjectSession::TerminationStep::SaveFailed:
        keepRunningVisibly();
        m_session.reportSaveFailure();
        return TerminateCancel;
    }
    return TerminateCancel;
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
    if (!m_terminating)
        m_session.saveForSessionEnd();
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
    m_session.openChosenProject(path, true);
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
