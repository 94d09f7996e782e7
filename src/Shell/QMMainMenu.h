#pragma once

#include "Widgets/QMNibView.h"

#include <QMenuBar>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QFileDialog;
class QMProjectSession;
class QMShellHost;
class QMSourceImportController;
class QMenu;

/**
 * @brief The program's menu bar: it belongs to one window (the main window,
 * or the start window with the commands that make sense there) and sits just
 * under that window's title bar.
 *
 * File: new project per ratio, open, recent projects, save, save as, import
 * a file or a folder, export (video, device, audio), settings, quit. Edit:
 * cut, copy, paste, delete (the timeline's commands). Window: minimise, zoom, hide.
 * Help: technical support, about. The start window's menu holds new project,
 * open, recent projects and quit. Titles come from the language tables and
 * follow "NotificationLangrageChange"; every title has a mnemonic, Alt opens
 * the bar, and the shortcuts (Ctrl+N/O/S, Ctrl+Shift+S, Ctrl+I, Ctrl+E,
 * Ctrl+X/C/V, Del, Ctrl+Q) work anywhere in the window.
 *
 * Recent items carry their project's path. The recent submenu is rebuilt at
 * start, after clearing and when an item whose file is gone was dropped;
 * projects saved or opened later appear in it at the next start (the tray's
 * recent items are built each time they show). File panels are
 * window-modal sheets placed below the window's title bar.
 *
 * The project commands (new, open, recent, save, save as, quit) go to the
 * project session of the shell host its window gives it; the start window's
 * Open is its window's own panel (openPanelWanted), and its Quit closes it.
 *
 * Import goes through the library's import sheet (or an installed import
 * opener); export hands over to the export dialog through its opener, and
 * while none is installed the export commands are disabled. Main thread only.
 */
class QMMainMenu : public QMenuBar, public QMNibView
{
    Q_OBJECT
public:
    /** @brief Imports @p paths into the media library over @p window, then calls @p completion. */
    using ImportOpener = std::function<void(QWidget *window, const QStringList &paths, std::function<void()> completion)>;
    /** @brief Opens the export dialog over @p window for @p exportType (0 video file, 1 device preset, 2 audio only). */
    using ExportOpener = std::function<void(QWidget *window, int exportType)>;

    /** @brief Which window the bar belongs to, and so which commands it holds. */
    enum class Kind { MainWindow, StartWindow };

    explicit QMMainMenu(QWidget *parent = nullptr, QMShellHost *host = nullptr, Kind kind = Kind::MainWindow);
    ~QMMainMenu() override;

    /** @brief Installs another import than the library's import sheet (empty: the import sheet). */
    static void setImportOpener(ImportOpener opener);
    /** @brief Installs the export dialog's opener (empty: export disabled). */
    static void setExportOpener(ExportOpener opener);

    /** @brief Where the save panel of an untitled project opens: the Desktop, or the home folder where there is none. */
    static QString savePanelFolder();
    /** @brief The window the menu works for: the main window, or the start window it was made in. */
    QWidget *ownerWindow() const;
    bool isStartWindowMenu() const { return m_kind == Kind::StartWindow; }
    /** @brief What the bar asks of the application; null once that host is gone. */
    QMShellHost *shellHost() const { return m_host; }

    /** @brief Titles of every item from the language tables, with mnemonics. */
    void langrageChange();
    /** @brief Rebuilds the recent submenu: one item per recent project, then the clear item. */
    void reloadRecentlyMenu();

    void actionForDeleteItem();
    void actionForCut();
    void actionForCopy();
    void actionForPasete();
    void actionForNewWork169Ratio() { createNewWorkWithRatio(0); }
    void actionForNewWork916Ratio() { createNewWorkWithRatio(1); }
    void actionForNewWork43Ratio() { createNewWorkWithRatio(2); }
    void actionForNewWork34Ratio() { createNewWorkWithRatio(3); }
    void actionForNewWork11Ratio() { createNewWorkWithRatio(4); }
    void actionForAbout();
    void actionForMinimize();
    void actionForSetting();
    void actionForHide();
    void actionForQuit();
    void actionForHelp();
    void actionForZoom();
    /** @brief New project of ratio code @p ratio (0 16:9, 1 9:16, 2 4:3, 3 3:4, 4 1:1). */
    void createNewWorkWithRatio(int ratio);
    /** @brief Opens the recent project at @p path; a file that is gone is reported and dropped from the list. */
    void openSubFile(const QString &path);
    void clearSubFile();
    void actionForSaveOterFile();
    void actionForSaveFile();
    void actionOpenFile();
    void actionForImportFile();
    void actionForImportDocument();
    void actionForExportVideo() { exportWithType(0); }
    void actionForExportDevice() { exportWithType(1); }
    void actionForExportAudio() { exportWithType(2); }
    void exportWithType(int type);

    /**
     * @brief The title with a mnemonic: an '&' before its first letter or
     * digit not in @p taken (which receives it, lower-cased); literal '&'s
     * are doubled. No mnemonic when every letter is taken.
     */
    static QString withMnemonic(const QString &title, QString *taken);

    QMenu *fileItem() const { return m_fileMenu; }
    QMenu *fileNewItem() const { return m_newMenu; }
    QMenu *recentlyOpenFileItem() const { return m_recentMenu; }
    QMenu *importFileItem() const { return m_importMenu; }
    QMenu *exportItem() const { return m_exportMenu; }
    QMenu *editItem() const { return m_editMenu; }
    QMenu *windowItem() const { return m_windowMenu; }
    QMenu *helpItem() const { return m_helpMenu; }
    QAction *openFileItem() const { return m_openAction; }
    QAction *saveFileItem() const { return m_saveAction; }
    QAction *saveOhterFileItem() const { return m_saveAsAction; }
    QAction *importFileSubItem() const { return m_importFileAction; }
    QAction *importDocumentSubItem() const { return m_importFolderAction; }
    QAction *exportVideoItem() const { return m_exportVideoAction; }
    QAction *exportDeviceItem() const { return m_exportDeviceAction; }
    QAction *exportAudioItem() const { return m_exportAudioAction; }
    QAction *cutItem() const { return m_cutAction; }
    QAction *subCopyItem() const { return m_copyAction; }
    QAction *pasteItem() const { return m_pasteAction; }
    QAction *deleteItem() const { return m_deleteAction; }
    QAction *settingItem() const { return m_settingAction; }
    QAction *quitItem() const { return m_quitAction; }
    QAction *aboutItem() const { return m_aboutAction; }
    QAction *supportItem() const { return m_supportAction; }
    QAction *minimizeItem() const { return m_minimizeAction; }
    QAction *zoomItem() const { return m_zoomAction; }
    QAction *hideItem() const { return m_hideAction; }
    /** @brief The new-project items in ratio-code order (16:9, 9:16, 4:3, 3:4, 1:1). */
    QList<QAction *> newProjectItems() const { return m_newActions; }

signals:
    /** @brief The start window's Open: its window shows its own open panel. */
    void openPanelWanted();

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    /** @brief The host's project session; null once the host is gone. */
    QMProjectSession *session() const;
    /** @brief Shows @p panel as a window-modal sheet below the owner's title bar; @p accepted gets the chosen paths (never none). */
    void showSheet(QFileDialog *panel, std::function<void(const QStringList &paths)> accepted);
    void showSavePanel(bool onDesktop);
    void updateHandOverItems();
    QMSourceImportController *newImportController();
    QAction *addItem(QMenu *menu, void (QMMainMenu::*action)(), const QKeySequence &shortcut = {});

    QMenu *m_fileMenu = nullptr;
    QMenu *m_newMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_importMenu = nullptr;
    QMenu *m_exportMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QList<QAction *> m_newActions;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_importFileAction = nullptr;
    QAction *m_importFolderAction = nullptr;
    QAction *m_exportVideoAction = nullptr;
    QAction *m_exportDeviceAction = nullptr;
    QAction *m_exportAudioAction = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_settingAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_supportAction = nullptr;
    QAction *m_minimizeAction = nullptr;
    QAction *m_zoomAction = nullptr;
    QAction *m_hideAction = nullptr;
    QPointer<QFileDialog> m_panel;
    QPointer<QMShellHost> m_host;
    Kind m_kind = Kind::MainWindow;
};
