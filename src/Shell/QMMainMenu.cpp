/*
 * Builds a window's menu bar in one of two kinds. The start window's menu has New, Open, Recent
 * and Quit; the full menu adds save, import, export, settings, and the Edit, Window and Help
 * menus. Commands go to the host's project session, to the track manager's commands, or out as
 * notifications. Import and export can be handed to process-wide openers, and setting one
 * refreshes every live menu through a registry of weak pointers. buildInterface must run before
 * awakeFromNib, which connects language and recent-project updates and sets all texts; the
 * full-menu pointers stay null in the start kind, and later code tests them to tell the kinds
 * apart.
 */
#include "Shell/QMMainMenu.h"

#include "Engine/AVEditor/QMAVEditTools.h"
#include "Engine/Comm/CommAppInfo.h"
#include "Widgets/QMWindow.h"
#include "Library/QMSourceImportController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/StandardFolders.h"
#include "Shell/QMAboutWindow.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMSetWindow.h"
#include "Shell/QMShellHost.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/QMBaseWindow.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ToolFile.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include <algorithm>

namespace {

// Function-local statics are created on first use and shared by every menu, so an opener set once
// applies to all windows.
QMMainMenu::ImportOpener &importOpener()
{
    static QMMainMenu::ImportOpener opener;
    return opener;
}

QMMainMenu::ExportOpener &exportOpener()
{
    static QMMainMenu::ExportOpener opener;
    return opener;
}

// QPointer entries read as null once a menu is destroyed, so the loops over this list skip them.
QList<QPointer<QMMainMenu>> &allMenus()
{
    static QList<QPointer<QMMainMenu>> menus;
    return menus;
}

const QString kProjectExtension = QStringLiteral("ve");

// The dark look of the window's title bar, which the bar sits in.
const char *const kStyleSheet = R"(
QMenuBar { background: transparent; color: rgb(190, 190, 190); font-size: 12px; }
QMenuBar::item { background: transparent; padding: 4px 9px; border-radius: 4px; }
QMenuBar::item:selected { background: rgb(66, 66, 68); color: white; }
QMenuBar::item:pressed { background: rgb(24, 119, 225); color: white; }
QMenu { background: rgb(38, 38, 40); color: rgb(220, 220, 220); border: 1px solid rgb(62, 62, 64);
        padding: 4px 0px; font-size: 12px; }
QMenu::item { padding: 5px 28px 5px 22px; }
QMenu::item:selected { background: rgb(24, 119, 225); color: white; }
QMenu::item:disabled { color: rgb(110, 110, 112); }
QMenu::separator { height: 1px; background: rgb(62, 62, 64); margin: 4px 8px; }
)";

} // namespace

QMMainMenu::QMMainMenu(QWidget *parent, QMShellHost *host, Kind kind)
    : QMenuBar(parent)
    , m_host(host)
    , m_kind(kind)
{
    // Each menu registers itself so that the static setters can reach it.
    allMenus().append(this);
}

QMMainMenu::~QMMainMenu()
{
    allMenus().removeAll(this);
    // Also clears entries whose menus were destroyed without this destructor removing them.
    allMenus().removeAll(nullptr);
}

void QMMainMenu::setImportOpener(ImportOpener opener)
{
    importOpener() = std::move(opener);
    // std::as_const keeps the shared list from detaching while it is iterated.
    for (const QPointer<QMMainMenu> &menu : std::as_const(allMenus())) {
        if (menu)
            menu->updateHandOverItems();
    }
}

void QMMainMenu::setExportOpener(ExportOpener opener)
{
    // The export items are enabled or disabled on every live menu to match whether an opener is
    // now set.
    exportOpener() = std::move(opener);
    for (const QPointer<QMMainMenu> &menu : std::as_const(allMenus())) {
        if (menu)
            menu->updateHandOverItems();
    }
}

QWidget *QMMainMenu::ownerWindow() const
{
    // The top-level window that holds the bar; file panels, dialogs and window commands are aimed
    // at it.
    return window();
}

QMProjectSession *QMMainMenu::session() const
{
    // Without a host there is no session, and the project commands that depend on it do nothing.
    return m_host ? &m_host->session() : nullptr;
}

// ---- Building -----------------------------------------------------------------------------

QAction *QMMainMenu::addItem(QMenu *menu, void (QMMainMenu::*action)(), const QKeySequence &shortcut)
{
    // Created without text: langrageChange sets every title, and it can be called again whenever
    // the language changes.
    QAction *item = menu->addAction(QString());
    item->setShortcut(shortcut);
    // Shortcuts work anywhere in the window; a text field still takes its own.
    item->setShortcutContext(Qt::WindowShortcut);
    // The member-function pointer is called on this menu; using this as the context drops the
    // connection when the menu is destroyed.
    connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    return item;
}

void QMMainMenu::buildInterface()
{
    QMNibView::buildInterface();
    setObjectName(QStringLiteral("mainMenu"));
    // Not native, so the bar stays inside the window's title bar and the style sheet applies to
    // it.
    setNativeMenuBar(false);
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    const bool start = isStartWindowMenu();

    m_fileMenu = addMenu(QString());
    m_newMenu = m_fileMenu->addMenu(QString());
    m_newMenu->setObjectName(QStringLiteral("newProjectMenu"));
    // The order must match ratioKeys in langrageChange: 16:9, 9:16, 4:3, 3:4, 1:1.
    m_newActions = {
        addItem(m_newMenu, &QMMainMenu::actionForNewWork169Ratio, QKeySequence::New),
        addItem(m_newMenu, &QMMainMenu::actionForNewWork916Ratio),
        addItem(m_newMenu, &QMMainMenu::actionForNewWork43Ratio),
        addItem(m_newMenu, &QMMainMenu::actionForNewWork34Ratio),
        addItem(m_newMenu, &QMMainMenu::actionForNewWork11Ratio),
    };
    m_openAction = addItem(m_fileMenu, &QMMainMenu::actionOpenFile, QKeySequence::Open);
    m_recentMenu = m_fileMenu->addMenu(QString());
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    m_fileMenu->addSeparator();

    // In the start kind none of these are created, and their pointers stay null.
    if (!start) {
        m_saveAction = addItem(m_fileMenu, &QMMainMenu::actionForSaveFile, QKeySequence::Save);
        m_saveAsAction = addItem(m_fileMenu, &QMMainMenu::actionForSaveOterFile,
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        m_fileMenu->addSeparator();
        m_importMenu = m_fileMenu->addMenu(QString());
        m_importFileAction = addItem(m_importMenu, &QMMainMenu::actionForImportFile, QKeySequence(Qt::CTRL | Qt::Key_I));
        m_importFolderAction = addItem(m_importMenu, &QMMainMenu::actionForImportDocument);
        m_exportMenu = m_fileMenu->addMenu(QString());
        m_exportVideoAction = addItem(m_exportMenu, &QMMainMenu::actionForExportVideo, QKeySequence(Qt::CTRL | Qt::Key_E));
        m_exportDeviceAction = addItem(m_exportMenu, &QMMainMenu::actionForExportDevice);
        m_exportAudioAction = addItem(m_exportMenu, &QMMainMenu::actionForExportAudio);
        m_fileMenu->addSeparator();
        m_settingAction = addItem(m_fileMenu, &QMMainMenu::actionForSetting);
        m_settingAction->setMenuRole(QAction::PreferencesRole);
        m_fileMenu->addSeparator();
    }
    m_quitAction = addItem(m_fileMenu, &QMMainMenu::actionForQuit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    // Quitting works whatever dialog is open; it asks its own questions (a running export, changes).
    QMBaseWindow::letShortcutActOverPanels(m_quitAction);

    // The Edit, Window and Help menus exist only in the full kind; langrageChange tests m_editMenu
    // for them.
    if (!start) {
        m_editMenu = addMenu(QString());
        m_cutAction = addItem(m_editMenu, &QMMainMenu::actionForCut, QKeySequence(Qt::CTRL | Qt::Key_X));
        m_copyAction = addItem(m_editMenu, &QMMainMenu::actionForCopy, QKeySequence(Qt::CTRL | Qt::Key_C));
        m_pasteAction = addItem(m_editMenu, &QMMainMenu::actionForPasete, QKeySequence(Qt::CTRL | Qt::Key_V));
        m_deleteAction = addItem(m_editMenu, &QMMainMenu::actionForDeleteItem, QKeySequence(Qt::Key_Delete));

        m_windowMenu = addMenu(QString());
        m_minimizeAction = addItem(m_windowMenu, &QMMainMenu::actionForMinimize, QKeySequence(Qt::CTRL | Qt::Key_M));
        m_zoomAction = addItem(m_windowMenu, &QMMainMenu::actionForZoom);
        m_hideAction = addItem(m_windowMenu, &QMMainMenu::actionForHide, QKeySequence(Qt::CTRL | Qt::Key_H));

        m_helpMenu = addMenu(QString());
        m_supportAction = addItem(m_helpMenu, &QMMainMenu::actionForHelp, QKeySequence::HelpContents);
        m_helpMenu->addSeparator();
        m_aboutAction = addItem(m_helpMenu, &QMMainMenu::actionForAbout);
        m_aboutAction->setMenuRole(QAction::AboutRole);
    }
}

void QMMainMenu::awakeFromNib()
{
    QMNibView::awakeFromNib();
    AppSettings::AppLanguage();
    // Titles follow later language changes, not only the texts set now.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { langrageChange(); });
    // Without a session nothing triggers a reload later, except a clear from this same menu.
    if (QMProjectSession *projects = session())
        connect(projects, &QMProjectSession::recentProjectsChanged, this, &QMMainMenu::reloadRecentlyMenu);
    // The recent menu is filled before langrageChange, which looks up its clear item by object
    // name.
    reloadRecentlyMenu();
    langrageChange();
    updateHandOverItems();
}

// Doubles every '&' so that it shows literally, then puts a mnemonic before the first letter or
// digit not yet in taken, whose lowercase it records. Example: "Save As" with "s" taken gives
// "S&ave As" and taken becomes "sa". For "R&D" with "r" taken, the escaped "&&" pair is skipped
// and the result is "R&&&D". When every candidate is taken, the title is returned without a
// mnemonic.
QString QMMainMenu::withMnemonic(const QString &title, QString *taken)
{
    QString escaped = title;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('&')) {
            ++i; // an escaped '&'
            continue;
        }
        // The comparison is in lowercase, because 'S' and 's' pick the same key.
        if (!c.isLetterOrNumber() || (taken && taken->contains(c.toLower())))
            continue;
        if (taken)
            taken->append(c.toLower());
        return escaped.left(i) + QLatin1Char('&') + escaped.mid(i);
    }
    return escaped;
}

void QMMainMenu::langrageChange()
{
    // Each menu gives out its own mnemonics; the bar's titles share one set.
    QString barTaken;
    // The bar's titles, the File menu's items and each submenu's items form separate sets, so a
    // letter can be reused at a different level.
    QString fileTaken;
    m_fileMenu->setTitle(withMnemonic(AppSettings::GetAppLang("file"), &barTaken));
    m_newMenu->setTitle(withMnemonic(AppSettings::GetAppLang("new_project"), &fileTaken));
    // Indexed together with m_newActions, so both must keep the same order and count.
    const char *const ratioKeys[] = {"16:9", "9:16", "4:3", "3:4", "1:1"};
    QString newTaken;
    for (qsizetype i = 0; i < m_newActions.size(); ++i)
        m_newActions.at(i)->setText(withMnemonic(AppSettings::GetAppLang(ratioKeys[i]), &newTaken));
    m_openAction->setText(withMnemonic(AppSettings::GetAppLang("open_project"), &fileTaken));
    m_recentMenu->setTitle(withMnemonic(AppSettings::GetAppLang("recent_open"), &fileTaken));
    // Set only in the full kind; the other full-kind items are created with it, so one test covers
    // them all.
    if (m_saveAction) {
        m_saveAction->setText(withMnemonic(AppSettings::GetAppLang("save"), &fileTaken));
        m_saveAsAction->setText(withMnemonic(AppSettings::GetAppLang("save_as"), &fileTaken));
        m_importMenu->setTitle(withMnemonic(AppSettings::GetAppLang("import"), &fileTaken));
        QString importTaken;
        m_importFileAction->setText(withMnemonic(AppSettings::GetAppLang("import_file"), &importTaken));
        m_importFolderAction->setText(withMnemonic(AppSettings::GetAppLang("import_folder"), &importTaken));
        m_exportMenu->setTitle(withMnemonic(AppSettings::GetAppLang("output_media"), &fileTaken));
        QString exportTaken;
        m_exportAudioAction->setText(withMnemonic(AppSettings::GetAppLang("export_as_audio"), &exportTaken));
        m_exportVideoAction->setText(withMnemonic(AppSettings::GetAppLang("export_as_video"), &exportTaken));
        m_exportDeviceAction->setText(withMnemonic(AppSettings::GetAppLang("export_as_device"), &exportTaken));
        // The ellipsis is added after the translated word, since the item opens a window.
        m_settingAction->setText(withMnemonic(AppSettings::GetAppLang("settings") + QStringLiteral("…"), &fileTaken));
    }
    m_quitAction->setText(withMnemonic(AppSettings::GetAppLang("tray_quit"), &fileTaken));
    if (m_editMenu) {
        m_editMenu->setTitle(withMnemonic(AppSettings::GetAppLang("edit"), &barTaken));
        QString editTaken;
        m_cutAction->setText(withMnemonic(AppSettings::GetAppLang("cut"), &editTaken));
        m_copyAction->setText(withMnemonic(AppSettings::GetAppLang("copy"), &editTaken));
        m_pasteAction->setText(withMnemonic(AppSettings::GetAppLang("paste"), &editTaken));
        m_deleteAction->setText(withMnemonic(AppSettings::GetAppLang("delete"), &editTaken));
        m_windowMenu->setTitle(withMnemonic(AppSettings::GetAppLang("window"), &barTaken));
        QString windowTaken;
        m_minimizeAction->setText(withMnemonic(AppSettings::GetAppLang("minimize"), &windowTaken));
        m_zoomAction->setText(withMnemonic(AppSettings::GetAppLang("zoom"), &windowTaken));
        m_hideAction->setText(withMnemonic(AppSettings::GetAppLang("hide"), &windowTaken));
        m_helpMenu->setTitle(withMnemonic(AppSettings::GetAppLang("help"), &barTaken));
        QString helpTaken;
        m_supportAction->setText(withMnemonic(AppSettings::GetAppLang("tech_support"), &helpTaken));
        m_aboutAction->setText(withMnemonic(AppSettings::GetAppLang("about"), &helpTaken));
    }
    // The recent items keep their projects until the next start or a clear; only the clear item's title follows.
    if (QAction *clear = m_recentMenu->findChild<QAction *>(QStringLiteral("clearRecentItem")))
        clear->setText(AppSettings::GetAppLang("clear_recent_open_file"));
    // The window placed the bar at the size of its titles; other titles need
    // another width, or Qt folds the last menus into its overflow button, and
    // another height where their font is taller (Japanese, Chinese), or their
    // lower part is cut. The bar stays centred in the title bar that holds it.
    if (QWidget *holder = parentWidget()) {
        // Example: in a 40-pixel-high holder, a hint 28 high gives y = (40 - 28) / 2 = 6; a hint
        // 48 high is clamped to 40, with y = 0.
        const QSize hint = sizeHint();
        const int barHeight = std::min(hint.height(), holder->height());
        setGeometry(x(), (holder->height() - barHeight) / 2, hint.width(), barHeight);
    }
}

void QMMainMenu::reloadRecentlyMenu()
{
    // Clearing the menu deletes the actions it owns, including the old clear item, so it is
    // rebuilt below.
    m_recentMenu->clear();
    const QStringList paths = QMTrackManager::trackManager().filePathList();
    for (const QString &path : paths) {
        QString title = NSStringExtension::fileName(path);
        // The file name's '&' is doubled so that it shows and does not become a mnemonic: "A&B.ve"
        // is shown as written.
        QAction *item = m_recentMenu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(path);
        item->setToolTip(path);
        // The path is captured by value, so each item opens its own project even after the list
        // changes.
        connect(item, &QAction::triggered, this, [this, path] { openSubFile(path); });
    }
    if (!paths.isEmpty())
        m_recentMenu->addSeparator();
    QAction *clear = m_recentMenu->addAction(AppSettings::GetAppLang("clear_recent_open_file"));
    clear->setObjectName(QStringLiteral("clearRecentItem"));
    // The clear item is always present but disabled when the list is empty; the separator above it
    // appears only when projects are listed.
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, &QMMainMenu::clearSubFile);
}

void QMMainMenu::updateHandOverItems()
{
    // The export items exist only in the full kind. They are usable only while an export opener is
    // set, because exportWithType does nothing without one. The import items are never disabled,
    // since they fall back to an import controller.
    if (m_exportVideoAction) {
        for (QAction *item : {m_exportVideoAction, m_exportDeviceAction, m_exportAudioAction})
            item->setEnabled(bool(exportOpener()));
    }
}

// ---- Projects -----------------------------------------------------------------------------

void QMMainMenu::createNewWorkWithRatio(int ratio)
{
    QMAVEditTools::instance().setOpenWorkType(0);
    if (QMProjectSession *projects = session())
        projects->newProject(ratio);
}

void QMMainMenu::openSubFile(const QString &path)
{
    QMAVEditTools::instance().setOpenWorkType(0);
    if (QMProjectSession *projects = session())
        projects->openChosenProject(path, true);
}

void QMMainMenu::clearSubFile()
{
    if (QMProjectSession *projects = session()) {
        projects->clearRecentProjects(); // every menu of the session follows
        return;
    }
    // With no session, the list is cleared directly, and only this menu is rebuilt.
    QMTrackManager::trackManager().clearFilePath();
    reloadRecentlyMenu();
}

void QMMainMenu::showSheet(QFileDialog *panel, std::function<void(const QStringList &paths)> accepted)
{
    // Only one sheet at a time: the new panel is never shown, and it is deleted here because
    // nothing else owns it.
    if (m_panel && m_panel->isVisible()) {
        // One sheet at a time: the open one comes to the front.
        m_panel->raise();
        m_panel->activateWindow();
        delete panel;
        return;
    }
    // Non-native and window-modal, so the panel can be placed as a sheet over its owner and blocks
    // only that window.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setWindowModality(Qt::WindowModal);
    m_panel = panel;
    connect(panel, &QFileDialog::finished, this, [this, panel, accepted = std::move(accepted)](int result) {
        // The pointer is cleared only if it still refers to this panel, in case another sheet has
        // replaced it.
        if (m_panel == panel)
            m_panel = nullptr;
        QMWindow::returnKeyboardTo(ownerWindow(), panel);
        const QStringList chosen = panel->selectedFiles();
        // Callbacks run only for an accepted, non-empty choice whose first entry is not blank, so
        // every one can use constFirst safely.
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.constFirst().isEmpty())
            accepted(chosen);
    });
    // Sheet placement is done only for QMWindow owners; other owners get the dialog's default
    // position.
    if (auto *owner = qobject_cast<QMWindow *>(ownerWindow()))
        owner->placeSheet(panel);
    // open() returns at once; the choice arrives through finished.
    panel->open();
}

void QMMainMenu::actionOpenFile()
{
    QMAVEditTools::instance().setOpenWorkType(1);
    // The start window answers this signal with its own panel, instead of the sheet below.
    if (isStartWindowMenu()) {
        emit openPanelWanted();
        return;
    }
    // No folder set: the panel opens where file panels open by themselves.
    auto *panel = new QFileDialog(ownerWindow(), AppSettings::GetAppLang("open_project"));
    panel->setObjectName(QStringLiteral("openPanel"));
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    // The filter reads "Ovrin (*.ve)", so only project files can be picked.
    panel->setNameFilter(QStringLiteral("Ovrin (*.") + kProjectExtension + QLatin1Char(')'));
    showSheet(panel, [this](const QStringList &paths) {
        if (QMProjectSession *projects = session())
            projects->openChosenProject(paths.constFirst(), false);
    });
}

QString QMMainMenu::savePanelFolder()
{
    // A panel told a folder that is not there stays where the last panel was.
    const QString desktop = AppSettings::desktopDir();
    // Falls back to the home folder when the desktop path is not an existing folder.
    return QFileInfo(desktop).isDir() ? desktop : StandardFolders::home();
}

void QMMainMenu::showSavePanel(bool onDesktop)
{
    QMAVEditTools::instance().setOpenWorkType(1);
    auto *panel = new QFileDialog(ownerWindow(), AppSettings::GetAppLang(onDesktop ? "save" : "save_as"));
    panel->setObjectName(QStringLiteral("savePanel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    // An untitled project's save starts on the Desktop (at home where there is none); save as where file panels open by themselves.
    if (onDesktop)
        panel->setDirectory(savePanelFolder());
    panel->setNameFilter(QStringLiteral("*.") + kProjectExtension);
    // The suffix is added when the typed name has none, so saved projects always carry the project
    // extension.
    panel->setDefaultSuffix(kProjectExtension);
    panel->selectFile(AppSettings::sorceFileNameCount(1));
    showSheet(panel, [this](const QStringList &chosen) {
        if (QMProjectSession *projects = session())
            projects->saveAs(chosen.constFirst());
    });
}

void QMMainMenu::actionForSaveFile()
{
    QMAVEditTools::instance().setOpenWorkType(1);
    // An untitled project has no file to save in place, so it goes through the panel, starting on
    // the Desktop.
    if (!QMProjectSession::isTitled()) {
        showSavePanel(true);
        return;
    }
    if (QMProjectSession *projects = session())
        projects->saveInPlace();
}

void QMMainMenu::actionForSaveOterFile()
{
    showSavePanel(false);
}

// ---- Import and export ----------------------------------------------------------------------

QMSourceImportController *QMMainMenu::newImportController()
{
    // One controller per import, gone when its import is over; the sheet
    // posts "NotificationReloadResource" itself when it ends.
    auto *controller = new QMSourceImportController(this);
    // The controller is also a child of the menu, so it is freed with the menu if the import never
    // ends.
    connect(controller, &QMSourceImportController::importEnded, controller, &QObject::deleteLater);
    return controller;
}

void QMMainMenu::actionForImportFile()
{
    QMAVEditTools::instance().setOpenWorkType(1);
    // As the library's own import button: several files, from where the last import was.
    auto *panel = new QFileDialog(ownerWindow(), AppSettings::GetAppLang("import_file"), AppSettings::importStartDir());
    panel->setObjectName(QStringLiteral("importPanel"));
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    showSheet(panel, [this](const QStringList &paths) {
        // Remembers the first file's folder, which becomes the start folder of the next import
        // panel.
        AppSettings::setLastImportFolder(QFileInfo(paths.constFirst()).absolutePath());
        // When an import opener is set, it gets the files and a completion that posts the resource
        // reload; otherwise a controller runs the import with empty handlers.
        if (const ImportOpener opener = importOpener())
            opener(ownerWindow(), paths, [] {
                NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
            });
        else
            newImportController()->showForWindow_importFiles_progressHandler_completion(ownerWindow(), paths, {}, {});
    });
}

void QMMainMenu::actionForImportDocument()
{
    QMAVEditTools::instance().setOpenWorkType(1);
    auto *panel = new QFileDialog(ownerWindow(), AppSettings::GetAppLang("import_folder"), AppSettings::importStartDir());
    panel->setObjectName(QStringLiteral("importFolderPanel"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    showSheet(panel, [this](const QStringList &chosen) {
        const QString &folder = chosen.constFirst();
        AppSettings::setLastImportFolder(folder);
        // The folder is expanded into a file list, so both import paths receive plain file paths.
        const QStringList files = AppSettings::getAllFilesAtFolderPath(folder);
        if (const ImportOpener opener = importOpener())
            opener(ownerWindow(), files, [] {
                NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
            });
        else
            newImportController()->showForWindow_importFiles_progressHandler_completion(ownerWindow(), files, {}, {});
    });
}

void QMMainMenu::exportWithType(int type)
{
    // Nothing happens without an export opener; the export items are disabled in that case anyway.
    if (const ExportOpener opener = exportOpener())
        opener(ownerWindow(), type);
}

// ---- Edit -----------------------------------------------------------------------------------

// The timeline's commands act on the selected clip; each refusal is logged there.

void QMMainMenu::actionForCut()
{
    // Cut and delete call the timeline's commands directly, while copy and paste go out as
    // notifications.
    QMTrackManager::trackManager().commands().cutSelected();
}

void QMMainMenu::actionForCopy()
{
    // The timeline's commands observe it and copy the selected clip.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationTrackCopy);
}

void QMMainMenu::actionForPasete()
{
    // The timeline's commands observe it and paste the copied clip.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationTrackPaste);
}

void QMMainMenu::actionForDeleteItem()
{
    QMTrackManager::trackManager().commands().deleteItem();
}

// ---- Application and window -------------------------------------------------------------------

void QMMainMenu::actionForAbout()
{
    if (QWidget *window = ownerWindow())
        QMAboutWindow::showOver(window);
}

void QMMainMenu::actionForSetting()
{
    if (QWidget *window = ownerWindow())
        QMSetWindow::showOver(window, QMSetWindow::kMenuSize);
}

void QMMainMenu::actionForQuit()
{
    // The start window closes, which ends the program without writing a project.
    if (isStartWindowMenu()) {
        if (QWidget *window = ownerWindow())
            window->close();
        return;
    }
    // The session handles quitting, including its questions about a running export or unsaved
    // changes.
    if (QMProjectSession *projects = session())
        projects->quitCommand();
}

void QMMainMenu::actionForHelp()
{
    ToolFile::openFileAtURL(QUrl(AppSettings::getCommAppInfo().urlSupport()));
}

void QMMainMenu::actionForMinimize()
{
    // Minimizes every visible QMWindow, not only the owner; other top-level widgets stay as they
    // are.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && qobject_cast<QMWindow *>(window))
            window->showMinimized();
    }
}

void QMMainMenu::actionForHide()
{
    // Without a host, hiding falls back to minimizing every window.
    if (m_host)
        m_host->hideApplication();
    else
        actionForMinimize();
}

void QMMainMenu::actionForZoom()
{
    // Zoom applies only when the owner is a QMWindow; otherwise the command does nothing.
    if (auto *window = qobject_cast<QMWindow *>(ownerWindow()))
        window->performZoom();
}
