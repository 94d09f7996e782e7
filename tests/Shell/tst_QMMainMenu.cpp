/*
 * Tests the main menu of the main window and of the start window: its layout and titles from the
 * language tables, mnemonic letters, keyboard shortcuts, the recent-projects submenu, the open and
 * save panels, quitting, the dialogs it opens, the import and export hand-over and the
 * missing-media warnings. init() and cleanup() reset the program and the static import and export
 * openers and give each test a fresh, empty Desktop folder. FakeShellPrompts records every
 * message, question and save-changes request in its lists instead of showing it, and
 * FakeSystemServices records each opened URL. File panels are found as visible QFileDialog
 * children of the window and accepted or rejected directly.
 */
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Widgets/QMCheckHoverButton.h"
#include "Widgets/QMHoverButton.h"
#include "Library/QMSourceImportController.h"
#include "Model/QMDatabaseUtil.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/StandardFolders.h"
#include "Preview/QMAVExportWindow.h"
#include "Project/QMTimelineCommands.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMAboutWindow.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSetWindow.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"

#include <QFileDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace ShellFixtures;

namespace {

QString lang(const char *key)
{
    // Looks a title up in the language tables under the given key; the expected titles are
    // compared against this rather than against literal English.
    return AppSettings::GetAppLang(QString::fromLatin1(key));
}

QString plain(QString title)
{
    // Each "&" not followed by another "&" is removed first, then any doubled ampersand left is
    // collapsed; for example "S&ave As…" gives "Save As…" and "A && &B" gives "A & B".
    return title.remove(QRegularExpression(QStringLiteral("&(?!&)"))).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

/** @brief The texts of a menu's items, mnemonics taken out; separators as "-". */
QStringList itemTexts(const QMenu *menu)
{
    // Each separator becomes "-" and every other item its title without mnemonics, in menu order.
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : plain(action->text()));
    return texts;
}

/** @brief The panel's OK, with its own checks (QFileDialog keeps accept() protected). */
void acceptPanel(QFileDialog *panel)
{
    // Calling through the QDialog pointer reaches the dialog's overriding accept() by virtual
    // dispatch, so the panel's own checks and its accept handling still run.
    static_cast<QDialog *>(panel)->accept();
}

} // namespace

class tst_QMMainMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mnemonics_data();
    void mnemonics();
    void menusHoldTheirCommandsWithTitlesFromTheLanguageTables();
    void shortcutsWorkAnywhereInTheWindow_data();
    void shortcutsWorkAnywhereInTheWindow();
    void copyAndPasteAreAnnouncedAndTheCommandsDoThem();
    void keyboardOpensTheMenus();
    void recentSubmenu();
    void recentSubmenuTakesASavedProjectAtTheNextStart();
    void recentProjectThatIsGoneIsDroppedAndReported();
    void replacingTheProjectAsksFirstWhenItWouldBeLost_data();
    void replacingTheProjectAsksFirstWhenItWouldBeLost();
    void newProjectOnAnUnchangedProject();
    void openPanelOpensTheChosenProject();
    void savePanelProposesTheFirstFreeName_data();
    void savePanelProposesTheFirstFreeName();
    void savePanelOfAnUntitledProjectOpensOnTheDesktopOrAtHome_data();
    void savePanelOfAnUntitledProjectOpensOnTheDesktopOrAtHome();
    void openAndSaveAsPanelsSetNoFolder_data();
    void openAndSaveAsPanelsSetNoFolder();
    void saveWritesATitledProjectInPlace();
    void quitAlwaysAsksWhetherToSave_data();
    void quitAlwaysAsksWhetherToSave();
    void dialogsOpenAtTheirMenuSizes();
    void settingsStartWithTheKeyboardOnTheChosenOption_data();
    void settingsStartWithTheKeyboardOnTheChosenOption();
    void webCommandsOpenTheirAddresses();
    void importAndExportHandOver();
    void importMenuTakesEveryKindTheLibraryReads();
    void movedAwayMediaIsNamedAtTheOpenAndBeforeAnExport();
    void startWindowMenu();

private:
    // Shows the main window, optionally attached to the given host, and returns it.
    QMMainWindow *load(QMShellHost *host = nullptr);
    QFileDialog *openSheet(QMMainWindow *window);
    // Both fakes are created before each test and released in cleanup(), so their recorded lists
    // start empty every time.
    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<FakeSystemServices> m_services;
};

void tst_QMMainMenu::init()
{
    // The openers are set to empty functions, so no test inherits one installed by an earlier
    // test.
    resetProgram();
    QMMainMenu::setImportOpener({});
    QMMainMenu::setExportOpener({});
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_services = std::make_unique<FakeSystemServices>();
    // The Desktop folder is emptied and made again; the save proposals and the no-files checks
    // depend on it starting empty.
    QDir(StandardFolders::desktop()).removeRecursively();
    QDir().mkpath(StandardFolders::desktop());
}

void tst_QMMainMenu::cleanup()
{
    QMMainMenu::setImportOpener({});
    QMMainMenu::setExportOpener({});
    m_services.reset();
    m_prompts.reset();
    resetProgram();
    // Puts the dispatch time scale back to normal after any test that changed it.
    setDispatchTimeScale(1.0);
}

QMMainWindow *tst_QMMainMenu::load(QMShellHost *host)
{
    return showMainWindow(host);
}

QFileDialog *tst_QMMainMenu::openSheet(QMMainWindow *window)
{
    // Only a visible panel counts; a hidden panel still among the window's children is skipped,
    // and nullptr means no panel is showing.
    const QList<QFileDialog *> panels = window->findChildren<QFileDialog *>();
    for (QFileDialog *panel : panels) {
        if (panel->isVisible())
            return panel;
    }
    return nullptr;
}

// ---- Titles and keys ---------------------------------------------------------------------------

void tst_QMMainMenu::mnemonics_data()
{
    QTest::addColumn<QString>("title");
    // "taken" holds the letters already used as mnemonics, in lower case; withMnemonic() appends
    // the letter it picks.
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("takenAfter");
    QTest::newRow("first letter") << "File" << "" << "&File" << "f";
    // "S" is taken, and the check ignores case, so the next letter is used: "S&ave As…", and "a"
    // is added to the taken letters.
    QTest::newRow("first letter taken, case-blind") << "Save As…" << "s" << "S&ave As…" << "sa";
    QTest::newRow("digits count") << "16:9" << "" << "&16:9" << "1";
    // The literal ampersand is doubled so it is not read as a mnemonic, "a" is taken, and the next
    // free letter "B" is marked.
    QTest::newRow("ampersand kept literal") << "A & B" << "a" << "A && &B" << "ab";
    QTest::newRow("leading punctuation skipped") << "…Open" << "" << "…&Open" << "o";
    // With every letter taken the title comes back unmarked and the taken letters stay as they
    // were.
    QTest::newRow("everything taken") << "Ab" << "ab" << "Ab" << "ab";
    // A Cyrillic first letter is marked and recorded in lower case.
    QTest::newRow("non-Latin letters") << "Датa" << "" << "&Датa" << "д";
}

void tst_QMMainMenu::mnemonics()
{
    QFETCH(QString, title);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    QFETCH(QString, takenAfter);
    // withMnemonic() both returns the marked title and updates the taken letters through the
    // pointer.
    QCOMPARE(QMMainMenu::withMnemonic(title, &taken), expected);
    QCOMPARE(taken, takenAfter);
}

void tst_QMMainMenu::menusHoldTheirCommandsWithTitlesFromTheLanguageTables()
{
    QMMainWindow *window = load();
    QMMainMenu *menu = window->mainMenu();
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    // In the title bar, clear of the logo and the more button.
    QCOMPARE(menu->parentWidget(), window->titleBar());
    // The menu's right edge must stay to the left of the more button.
    QVERIFY(menu->geometry().right() < window->moreButton()->geometry().left());

    QStringList bar;
    for (const QAction *action : menu->actions())
        bar.append(plain(action->text()));
    // The bar holds exactly four menus, in this order.
    QCOMPARE(bar, (QStringList{lang("file"), lang("edit"), lang("window"), lang("help")}));
    // Separators appear as "-"; the settings item is its table title with an ellipsis added.
    QCOMPARE(itemTexts(menu->fileItem()),
             (QStringList{lang("new_project"), lang("open_project"), lang("recent_open"), "-", lang("save"),
                          lang("save_as"), "-", lang("import"), lang("output_media"), "-",
                          lang("settings") + QStringLiteral("…"), "-", lang("tray_quit")}));
    // The five aspect ratios of a new project; their positions are used elsewhere as ratio numbers
    // 0 to 4, e.g. index 3 for 3:4.
    QCOMPARE(itemTexts(menu->fileNewItem()), (QStringList{"16:9", "9:16", "4:3", "3:4", "1:1"}));
    QCOMPARE(itemTexts(menu->importFileItem()), (QStringList{lang("import_file"), lang("import_folder")}));
    QCOMPARE(itemTexts(menu->exportItem()),
             (QStringList{lang("export_as_video"), lang("export_as_device"), lang("export_as_audio")}));
    QCOMPARE(itemTexts(menu->editItem()), (QStringList{lang("cut"), lang("copy"), lang("paste"), lang("delete")}));
    QCOMPARE(itemTexts(menu->windowItem()), (QStringList{lang("minimize"), lang("zoom"), lang("hide")}));
    QCOMPARE(itemTexts(menu->helpItem()), (QStringList{lang("tech_support"), "-", lang("about")}));

    // A language switch retitles everything, the window menu included.
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    // Posting the language-change notification is what makes the menu retitle itself; setting the
    // language alone is not checked here.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
    QCOMPARE(plain(menu->windowItem()->title()), lang("window"));
    QCOMPARE(plain(menu->fileItem()->title()), lang("file"));
    QCOMPARE(plain(menu->saveOhterFileItem()->text()), lang("save_as"));
    // Confirms the German table really differs, so the retitle checks above cannot pass on
    // unchanged English titles.
    QVERIFY(lang("window") != QStringLiteral("Window"));
}

void tst_QMMainMenu::shortcutsWorkAnywhereInTheWindow_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("copyFirst");
    // The expected clip counts start from two clips on the main track with the first one selected.
    QTest::addColumn<int>("clipsAfterKeys"); // of the two on the main track, the first selected
    QTest::addColumn<int>("clipsAfterMenu");
    QTest::addColumn<bool>("copied");
    // Cut by key leaves one clip and fills the clipboard; the menu's cut then finds nothing
    // selected, so one clip remains.
    QTest::newRow("cut") << QKeySequence(Qt::CTRL | Qt::Key_X) << false << 1 << 1 << true;
    QTest::newRow("copy") << QKeySequence(Qt::CTRL | Qt::Key_C) << false << 2 << 2 << true;
    // Copied first, so the keyboard paste makes three clips and the menu's paste a fourth, with no
    // selection needed.
    QTest::newRow("paste") << QKeySequence(Qt::CTRL | Qt::Key_V) << true << 3 << 4 << true;
    // Delete removes the selected clip without touching the clipboard.
    QTest::newRow("delete") << QKeySequence(Qt::Key_Delete) << false << 1 << 1 << false;
}

void tst_QMMainMenu::shortcutsWorkAnywhereInTheWindow()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, copyFirst);
    QFETCH(int, clipsAfterKeys);
    QFETCH(int, clipsAfterMenu);
    QFETCH(bool, copied);
    QMMainWindow *window = load();
    QMTrackManager &manager = QMTrackManager::trackManager();
    QMTimelineCommands &commands = manager.commands();
    const QString still = MediaFixtures::solidImage(TestEnvironment::home(), QStringLiteral("still.png"), Qt::blue);
    QVERIFY(commands.addMedia(still, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addMedia(still, QMAVTrackCode::MainVideo));
    const QMTrackModelPtr main = manager.edits().firstTrack(QMAVTrackCode::MainVideo);
    commands.select(main->trackItems().first());
    // Only the paste row fills the clipboard in advance.
    if (copyFirst)
        QVERIFY(commands.selectedCopy());
    // Typed over the timeline, far from the menu bar.
    QTest::keySequence(window->trackView(), keys);
    QCOMPARE(main->trackItems().size(), clipsAfterKeys);
    QCOMPARE(!commands.clipBoard().isEmpty(), copied);
    // And chosen with the mouse from the edit menu (a cut or a delete left nothing selected).
    QMMainMenu *menu = window->mainMenu();
    for (QAction *item : menu->editItem()->actions()) {
        // Menu items are matched by their shortcut, not their position, and each match is
        // triggered.
        if (item->shortcut() == keys)
            item->trigger();
    }
    QCOMPARE(main->trackItems().size(), clipsAfterMenu);
}

void tst_QMMainMenu::copyAndPasteAreAnnouncedAndTheCommandsDoThem()
{
    QMMainWindow *window = load();
    QMTrackManager &manager = QMTrackManager::trackManager();
    QMTimelineCommands &commands = manager.commands();
    const QString still = MediaFixtures::solidImage(TestEnvironment::home(), QStringLiteral("still.png"), Qt::blue);
    QVERIFY(commands.addMedia(still, QMAVTrackCode::MainVideo));
    const QMTrackModelPtr main = manager.edits().firstTrack(QMAVTrackCode::MainVideo);
    commands.select(main->trackItems().first());
    // What the menu posts.
    QObject owner;
    QStringList posts;
    // Both names are observed with the same owner, so the single removeObserver call at the end
    // detaches both.
    for (const QString &name : {QString(NotificationNames::NotificationTrackCopy), QString(NotificationNames::NotificationTrackPaste)})
        NotificationCenter::defaultCenter().addObserver(&owner, name, [&](const Notification &n) {
            posts.append(n.name);
            // The menu posts these notifications without an object.
            QVERIFY(!n.object.isValid());
        });
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    for (QAction *item : window->mainMenu()->editItem()->actions()) {
        if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_C))
            copy = item;
        if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_V))
            paste = item;
    }
    // Both items must have been found by their shortcuts before they are triggered.
    QVERIFY(copy && paste);
    copy->trigger();
    QCOMPARE(posts, QStringList{NotificationNames::NotificationTrackCopy});
    QVERIFY(!commands.clipBoard().isEmpty());
    paste->trigger();
    QCOMPARE(posts, (QStringList{NotificationNames::NotificationTrackCopy, NotificationNames::NotificationTrackPaste}));
    // The commands, observing the posts, did the work: the paste once.
    QCOMPARE(main->trackItems().size(), 2);
    NotificationCenter::defaultCenter().removeObserver(&owner);
}

void tst_QMMainMenu::keyboardOpensTheMenus()
{
    QMMainWindow *window = load();
    QMMainMenu *menu = window->mainMenu();
    // Alt with the mnemonic letter opens that menu.
    QTest::keyClick(window->trackView(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(menu->fileItem()->isVisible());
    // Escape closes the open File menu; the next Escape, on the bar, leaves the bar.
    QTest::keyClick(menu->fileItem(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->fileItem()->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);

    // Alt alone goes to the bar; the arrow keys go on from there.
    QTest::keyClick(window->trackView(), Qt::Key_Alt, Qt::NoModifier);
    // Alt alone gives the bar an active item without opening a menu.
    QTRY_VERIFY(menu->activeAction() != nullptr);
    // Right moves from File to Edit and Down opens it.
    QTest::keyClick(menu, Qt::Key_Right);
    QTest::keyClick(menu, Qt::Key_Down);
    QTRY_VERIFY(menu->editItem()->isVisible());
    // The menu opens on its first item: Return cuts.
    QSignalSpy cuts(menu->cutItem(), &QAction::triggered);
    QCOMPARE(menu->editItem()->activeAction(), menu->cutItem());
    QTest::keyClick(menu->editItem(), Qt::Key_Return);
    QTRY_COMPARE(cuts.count(), 1);
}

// ---- Recent projects ------------------------------------------------------------------------------

void tst_QMMainMenu::recentSubmenu()
{
    QMMainWindow *window = load();
    QMMainMenu *menu = window->mainMenu();
    // With no recent projects only the clear item shows, and it is disabled.
    QCOMPARE(itemTexts(menu->recentlyOpenFileItem()), QStringList{lang("clear_recent_open_file")});
    QVERIFY(!menu->recentlyOpenFileItem()->actions().constFirst()->isEnabled());

    const QString first = writeProject(QStringLiteral("Summer & Sea.ve"));
    const QString second = writeProject(QStringLiteral("Birthday.ve"));
    // The recent list is set directly and the submenu is rebuilt by hand with
    // reloadRecentlyMenu().
    QMTrackManager::trackManager().setFilePathList({first, second});
    menu->reloadRecentlyMenu();
    const QList<QAction *> items = menu->recentlyOpenFileItem()->actions();
    QCOMPARE(itemTexts(menu->recentlyOpenFileItem()),
             (QStringList{"Summer & Sea", "Birthday", "-", lang("clear_recent_open_file")}));
    QCOMPARE(items.at(0)->data().toString(), first);
    QCOMPARE(items.at(1)->data().toString(), second);
    // Index 3 is the clear item, after the two projects and the separator; it is enabled now that
    // the list is not empty.
    QVERIFY(items.at(3)->isEnabled());

    // The items carry their path: a list that changed under them still opens the right one.
    QMTrackManager::trackManager().setFilePathList({second});
    // The first item is triggered after the list no longer holds its path, and the path stored in
    // its data() is what opens.
    items.at(0)->trigger();
    QCOMPARE(QMTrackManager::trackManager().currentFileName(), first);
    QCOMPARE(window->title(), QStringLiteral("Summer & Sea"));

    // The last item is the clear item; it empties both the stored list and the submenu.
    menu->recentlyOpenFileItem()->actions().constLast()->trigger();
    QVERIFY(QMTrackManager::trackManager().filePathList().isEmpty());
    QCOMPARE(itemTexts(menu->recentlyOpenFileItem()), QStringList{lang("clear_recent_open_file")});
    AppDelegate delegate;
    // The dock menu is built when asked for, so it already reflects the cleared list.
    std::unique_ptr<QMenu> dock(delegate.applicationDockMenu());
    QVERIFY(dock->actions().isEmpty());
}

void tst_QMMainMenu::recentSubmenuTakesASavedProjectAtTheNextStart()
{
    QMMainWindow *window = load();
    // Ctrl+S on an untitled project opens the save panel.
    QTest::keySequence(window->trackView(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    // A name without an extension: the project is written to the Desktop as "Kept.ve".
    panel->selectFile(QStringLiteral("Kept"));
    acceptPanel(panel);
    const QString saved = QDir(StandardFolders::desktop()).filePath(QStringLiteral("Kept.ve"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(QMTrackManager::trackManager().filePathList(), QStringList{saved});

    // This run's submenu stays as it was built at start, in any language; the
    // tray's recent items, built as they show, hold it at once.
    QMenu *recent = window->mainMenu()->recentlyOpenFileItem();
    // The submenu built at start is not rebuilt by the save, so it still holds only the disabled
    // clear item.
    QCOMPARE(itemTexts(recent), QStringList{lang("clear_recent_open_file")});
    QVERIFY(!recent->actions().constLast()->isEnabled());
    const QString english = lang("clear_recent_open_file");
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    // Whatever happens below, the guard sets the language back to English on the way out.
    const auto backToEnglish = qScopeGuard([] { AppSettings::SetAppLanguage(QStringLiteral("en")); });
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
    // The language change retitles the clear item but still adds no project to the submenu.
    QCOMPARE(itemTexts(recent), QStringList{lang("clear_recent_open_file")});
    QVERIFY(lang("clear_recent_open_file") != english);
    {
        AppDelegate delegate;
        std::unique_ptr<QMenu> dock(delegate.applicationDockMenu());
        QStringList paths;
        for (const QAction *item : dock->actions())
            paths << item->data().toString();
        // The tray's recent items are built on demand and already hold the saved project.
        QCOMPARE(paths, QStringList{saved});
    }

    // The next run: a new track manager reads the list from the settings, and the submenu shows it.
    delete window;
    // Resetting the track manager stands for a new run: it reads the recent list back from the
    // settings.
    QMTrackManager::resetForTests();
    window = load();
    QStringList paths;
    for (const QAction *item : window->mainMenu()->recentlyOpenFileItem()->actions())
        paths << item->data().toString();
    // The separator and the clear item carry no data, hence the two empty strings after the saved
    // path.
    QCOMPARE(paths, (QStringList{saved, QString(), QString()})); // the project, the separator, the clear item
    QCOMPARE(plain(window->mainMenu()->recentlyOpenFileItem()->actions().constFirst()->text()), QStringLiteral("Kept"));
    QVERIFY(window->mainMenu()->recentlyOpenFileItem()->actions().constLast()->isEnabled());
}

void tst_QMMainMenu::recentProjectThatIsGoneIsDroppedAndReported()
{
    QMMainWindow *window = load();
    const QString kept = writeProject(QStringLiteral("Kept.ve"));
    const QString gone = writeProject(QStringLiteral("Gone.ve"));
    // The project to be removed comes first, so it is the first submenu item triggered below.
    QMTrackManager::trackManager().setFilePathList({gone, kept});
    window->mainMenu()->reloadRecentlyMenu();
    QFile::remove(gone);

    window->mainMenu()->recentlyOpenFileItem()->actions().constFirst()->trigger();
    // Exactly one message, naming the file that is gone.
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY(m_prompts->messages.constFirst().contains(QStringLiteral("Gone.ve")));
    // The missing project is dropped from the list and the submenu is rebuilt without it.
    QCOMPARE(QMTrackManager::trackManager().filePathList(), QStringList{kept});
    QCOMPARE(itemTexts(window->mainMenu()->recentlyOpenFileItem()),
             (QStringList{"Kept", "-", lang("clear_recent_open_file")}));
    // Nothing was opened.
    QVERIFY(QMTrackManager::trackManager().currentFileName().isEmpty());
    // Stored: the next run does not offer it either.
    QMTrackManager::resetForTests();
    QCOMPARE(QMTrackManager::trackManager().filePathList(), QStringList{kept});

    // The tray's recent items do the same.
    QMTrackManager::trackManager().setFilePathList({gone, kept});
    AppDelegate delegate;
    std::unique_ptr<QMenu> dock(delegate.applicationDockMenu());
    dock->actions().constFirst()->trigger();
    QCOMPARE(m_prompts->messages.size(), 2);
    QCOMPARE(QMTrackManager::trackManager().filePathList(), QStringList{kept});
}

void tst_QMMainMenu::replacingTheProjectAsksFirstWhenItWouldBeLost_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changed");
    // restored means the project was opened from the recovery file, which the test sets up by
    // calling setCanQuit(false).
    QTest::addColumn<bool>("restored"); // opened from the recovery file, canQuit NO
    QTest::addColumn<bool>("pointer");  // the recovery pointer still set
    QTest::addColumn<bool>("asks");
    // Each of the four ways to replace the project is run against the same four states, 16 rows in
    // all.
    const QStringList commands{"new", "open", "recent", "tray"};
    for (const QString &command : commands) {
        const QByteArray name = command.toLatin1();
        // A changed project always asks.
        QTest::newRow(name + ", changed") << command << true << false << false << true;
        // A restored project asks only while the recovery pointer is still set; once it is gone
        // nothing would be lost.
        QTest::newRow(name + ", restored, untouched") << command << false << true << true << true;
        QTest::newRow(name + ", restored, pointer gone") << command << false << true << false << false;
        QTest::newRow(name + ", unchanged") << command << false << false << true << false;
    }
}

void tst_QMMainMenu::replacingTheProjectAsksFirstWhenItWouldBeLost()
{
    QFETCH(QString, command);
    QFETCH(bool, changed);
    QFETCH(bool, restored);
    QFETCH(bool, pointer);
    QFETCH(bool, asks);
    AppDelegate delegate;
    QMMainWindow *window = load(&delegate);
    QMTrackManager &manager = QMTrackManager::trackManager();
    // The project that open, recent and tray all try to load; it is the only entry in the recent
    // list.
    const QString other = writeProject(QStringLiteral("Other.ve"), 1);
    manager.setFilePathList({other});
    window->mainMenu()->reloadRecentlyMenu();
    manager.setProjectChange(changed);
    manager.setCanQuit(!restored);
    // With a pointer, a project copied to the recovery path gives that pointer a real file to
    // point at.
    if (pointer) {
        const QString recovery = QMTrackManager::recoveryFilePath();
        QDir().mkpath(QFileInfo(recovery).absolutePath());
        QVERIFY(QFile::copy(writeProject(QStringLiteral("Restored.ve")), recovery));
    }
    // The setting holds the recovery path or an empty string, matching the pointer column.
    AppSettings::setDefoultSavework(pointer ? QMTrackManager::recoveryFilePath() : QString());

    if (command == QLatin1String("new")) {
        // Index 3 is the 3:4 item, ratio number 3.
        window->mainMenu()->newProjectItems().at(3)->trigger(); // 3:4
    } else if (command == QLatin1String("open")) {
        window->mainMenu()->openFileItem()->trigger();
        QFileDialog *panel = openSheet(window);
        QVERIFY(panel);
        panel->selectFile(other);
        acceptPanel(panel);
    } else if (command == QLatin1String("recent")) {
        window->mainMenu()->recentlyOpenFileItem()->actions().constFirst()->trigger();
    } else {
        std::unique_ptr<QMenu> dock(delegate.applicationDockMenu());
        dock->actions().constFirst()->trigger();
    }

    QCOMPARE(m_prompts->saveChangesRequests.size(), asks ? 1 : 0);
    if (asks) {
        const QMShellPrompts::SaveChangesRequest &request = m_prompts->saveChangesRequests.constFirst();
        QVERIFY(request.openNewProject);
        // A new project carries no path and its ratio number; the other commands carry the path
        // and -1.
        QCOMPARE(request.openNewUrl, command == QLatin1String("new") ? QString() : other);
        QCOMPARE(request.preViewRatio, command == QLatin1String("new") ? 3 : -1);
        QCOMPARE(m_prompts->saveChangesWindows.constFirst(), window);
        // While the question is open the current project is not yet replaced.
        QVERIFY(manager.currentFileName().isEmpty()); // nothing replaced yet
    } else if (command == QLatin1String("new")) {
        QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 3);
    } else {
        // QTRY waits for the open, which may finish only after the event loop has run.
        QTRY_COMPARE(manager.currentFileName(), other);
        QCOMPARE(window->title(), QStringLiteral("Other"));
    }
    // Only the open command, which goes through a file panel, leaves openWorkType at 1.
    QCOMPARE(QMAVEditTools::instance().openWorkType(), command == QLatin1String("open") ? 1 : 0);
}

void tst_QMMainMenu::newProjectOnAnUnchangedProject()
{
    QMMainWindow *window = load();
    QMTrackManager &manager = QMTrackManager::trackManager();
    // Untitled: nothing is written anywhere.
    QTest::keySequence(window->trackView(), QKeySequence::New);
    QVERIFY(m_prompts->saveChangesRequests.isEmpty());
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 0);
    // An untitled project is not written to the Desktop, nor to the recovery path.
    QVERIFY(QDir(StandardFolders::desktop()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFile::exists(QMTrackManager::recoveryFilePath()));

    // Titled: saved in place first, then the new untitled project.
    const QString path = writeProject(QStringLiteral("Titled.ve"));
    QVERIFY(window->host().session().openProjectFile(path));
    // The file is removed after opening, so its reappearance below proves the new-project command
    // saved in place.
    QFile::remove(path);
    // Index 4 is the 1:1 item, ratio number 4.
    window->mainMenu()->newProjectItems().at(4)->trigger(); // 1:1
    QVERIFY(QMProjectFile::read(path).has_value());
    QVERIFY(manager.currentFileName().isEmpty());
    QCOMPARE(window->title(), lang("untitled"));
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 4);
}

// ---- File panels -----------------------------------------------------------------------------------

void tst_QMMainMenu::openPanelOpensTheChosenProject()
{
    QMMainWindow *window = load();
    const QString path = writeProject(QStringLiteral("Chosen.ve"));
    QTest::keySequence(window->trackView(), QKeySequence::Open);
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    QCOMPARE(panel->windowModality(), Qt::WindowModal);
    QCOMPARE(panel->fileMode(), QFileDialog::ExistingFile);
    // A sheet hangs below the window's title bar.
    QCOMPARE(panel->geometry().top(), window->mapToGlobal(QPoint()).y() + window->titleBar()->height());
    // One sheet at a time.
    window->mainMenu()->openFileItem()->trigger();
    // Triggering open again while the sheet shows must not add a second panel.
    QCOMPARE(window->findChildren<QFileDialog *>().size(), 1);

    panel->selectFile(path);
    acceptPanel(panel);
    QCOMPARE(QMTrackManager::trackManager().currentFileName(), path);
    QCOMPARE(window->title(), QStringLiteral("Chosen"));

    // Cancel does nothing.
    window->mainMenu()->openFileItem()->trigger();
    panel = openSheet(window);
    QVERIFY(panel);
    // reject() is the panel's Cancel.
    panel->reject();
    QCOMPARE(QMTrackManager::trackManager().currentFileName(), path);
    QVERIFY(m_prompts->messages.isEmpty());
}

void tst_QMMainMenu::savePanelProposesTheFirstFreeName_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("save, empty desktop") << false << QStringList{} << "VideoEdit_1";
    // VideoEdit_1 and VideoEdit_3 exist, so the first free number is 2.
    QTest::newRow("save, first taken") << false << QStringList{"VideoEdit_1.ve", "VideoEdit_3.ve"} << "VideoEdit_2";
    // Save As on a named project still proposes the first free Desktop name, not the project's
    // own.
    QTest::newRow("save as, named project") << true << QStringList{"VideoEdit_1.ve"} << "VideoEdit_2";
}

void tst_QMMainMenu::savePanelProposesTheFirstFreeName()
{
    QFETCH(bool, saveAs);
    QFETCH(QStringList, existing);
    QFETCH(QString, proposal);
    QMMainWindow *window = load();
    for (const QString &name : existing) {
        // Opening for writing creates an empty file, which is enough to take the name.
        QFile file(QDir(StandardFolders::desktop()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (saveAs)
        QVERIFY(window->host().session().openProjectFile(writeProject(QStringLiteral("Named.ve"))));
    QTest::keySequence(window->trackView(),
                       saveAs ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) : QKeySequence::Save);
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    QCOMPARE(panel->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(panel->selectedFiles().size(), 1);
    // The proposal is checked without its extension.
    QCOMPARE(QFileInfo(panel->selectedFiles().constFirst()).completeBaseName(), proposal);
    QCOMPARE(QMAVEditTools::instance().openWorkType(), 1);

    if (saveAs) // save as opens where file panels open by themselves: written on the Desktop here
        panel->setDirectory(StandardFolders::desktop());
    acceptPanel(panel);
    const QString written = QMTrackManager::trackManager().currentFileName();
    // The written file has the proposed name plus the .ve extension.
    QCOMPARE(QFileInfo(written).fileName(), proposal + QStringLiteral(".ve"));
    QVERIFY(QMProjectFile::read(written).has_value());
    QCOMPARE(window->title(), proposal);
    // After the save the project no longer counts as changed.
    QVERIFY(!QMTrackManager::trackManager().projectChange());
}

void tst_QMMainMenu::savePanelOfAnUntitledProjectOpensOnTheDesktopOrAtHome_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("a Desktop folder") << true;
    QTest::newRow("no Desktop folder") << false;
}

void tst_QMMainMenu::savePanelOfAnUntitledProjectOpensOnTheDesktopOrAtHome()
{
    QFETCH(bool, desktop);
    QMMainWindow *window = load();
    if (!desktop)
        QVERIFY(QDir(StandardFolders::desktop()).removeRecursively());
    // A file panel was last in another folder (an import, say).
    const QString elsewhere = QDir(TestEnvironment::home()).filePath(QStringLiteral("Imports"));
    QVERIFY(QDir().mkpath(elsewhere));
    {
        // Opening a non-native panel in another folder makes that the folder a panel would show
        // next by default.
        QFileDialog visited(window, QString(), elsewhere);
        visited.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(QDir::cleanPath(visited.directory().absolutePath()), QDir::cleanPath(elsewhere));
    }
    QTest::keySequence(window->trackView(), QKeySequence::Save);
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    const QString expected = desktop ? StandardFolders::desktop() : StandardFolders::home();
    QCOMPARE(QDir::cleanPath(panel->directory().absolutePath()), QDir::cleanPath(expected));
    // savePanelFolder() reports the same folder the panel opened in.
    QCOMPARE(QMMainMenu::savePanelFolder(), expected);
    panel->reject();
    QVERIFY(QMTrackManager::trackManager().currentFileName().isEmpty());
}

void tst_QMMainMenu::openAndSaveAsPanelsSetNoFolder_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("open") << false;
    QTest::newRow("save as of a named project") << true;
}

void tst_QMMainMenu::openAndSaveAsPanelsSetNoFolder()
{
    QFETCH(bool, saveAs);
    QMMainWindow *window = load();
    const QString named = writeProject(QStringLiteral("Named.ve"));
    QVERIFY(window->host().session().openProjectFile(named));
    // The folder a file panel last showed, neither the Desktop nor the project's own.
    const QString elsewhere = TestEnvironment::home() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QString byItself;
    {
        // The probe visits the other folder, and a panel made right after shows what panels open
        // in by default.
        QFileDialog probe;
        probe.setOption(QFileDialog::DontUseNativeDialog);
        probe.setDirectory(elsewhere);
        QFileDialog fresh;
        fresh.setOption(QFileDialog::DontUseNativeDialog);
        byItself = QDir(fresh.directory()).canonicalPath();
    }
    // The default is the other folder, and below it is shown to differ from both the project's
    // folder and the Desktop, so the panels' folder proves neither was set.
    QCOMPARE(byItself, QDir(elsewhere).canonicalPath());
    QVERIFY(QDir(QFileInfo(named).absolutePath()).canonicalPath() != byItself);
    QVERIFY(QDir(StandardFolders::desktop()).canonicalPath() != byItself);

    QTest::keySequence(window->trackView(), saveAs ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) : QKeySequence::Open);
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    QCOMPARE(QDir(panel->directory()).canonicalPath(), byItself);
    panel->reject();
    QCOMPARE(QMTrackManager::trackManager().currentFileName(), named);
}

void tst_QMMainMenu::saveWritesATitledProjectInPlace()
{
    QMMainWindow *window = load();
    // The 0 is passed through to writeProject() for this project.
    const QString path = writeProject(QStringLiteral("InPlace.ve"), 0);
    QVERIFY(window->host().session().openProjectFile(path));
    QFile::remove(path);
    QMTrackManager::trackManager().setProjectChange(true);
    window->mainMenu()->saveFileItem()->trigger();
    // No panel opens for a project that already has a path.
    QVERIFY(!openSheet(window));
    QVERIFY(QMProjectFile::read(path).has_value());
    QVERIFY(!QMTrackManager::trackManager().projectChange());

    // A save that fails is told, and the project stays changed.
    QFile::remove(path);
    // With a folder at the project's path the file cannot be written there, so the save fails.
    QDir().mkpath(path); // a folder where the file should go
    QMTrackManager::trackManager().setProjectChange(true);
    window->mainMenu()->saveFileItem()->trigger();
    // The failure is told with the session's own text, once.
    QCOMPARE(m_prompts->messages, QStringList{QMProjectSession::saveFailedText()});
    QVERIFY(QMTrackManager::trackManager().projectChange());
}

// ---- Quit, dialogs, web ---------------------------------------------------------------------------------

void tst_QMMainMenu::quitAlwaysAsksWhetherToSave_data()
{
    // The row says what was done after an edit and before Ctrl+Q; changed is what projectChange()
    // must then be.
    QTest::addColumn<QString>("before"); // what the user did last before Ctrl+Q
    QTest::addColumn<bool>("changed");
    QTest::newRow("an edit") << "edit" << true;
    QTest::newRow("an edit, then a save") << "save" << false;
    QTest::newRow("an edit, then a save as") << "saveAs" << false;
    QTest::newRow("an edit, then opening a project") << "open" << false;
    QTest::newRow("an edit, then a new project") << "new" << false;
}

void tst_QMMainMenu::quitAlwaysAsksWhetherToSave()
{
    QFETCH(QString, before);
    QFETCH(bool, changed);
    AppDelegate delegate;
    int exits = 0;
    delegate.setExitFunction([&exits] { ++exits; });
    QMMainWindow *window = load(&delegate);
    QMTrackManager &manager = QMTrackManager::trackManager();
    manager.setProjectChange(true);
    if (before == QLatin1String("save") || before == QLatin1String("saveAs")) {
        QTest::keySequence(window->trackView(), before == QLatin1String("save")
                                                    ? QKeySequence(Qt::CTRL | Qt::Key_S)
                                                    : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QFileDialog *panel = openSheet(window);
        QVERIFY(panel);
        panel->selectFile(QDir(StandardFolders::desktop()).filePath(QStringLiteral("kept.ve")));
        acceptPanel(panel);
        QVERIFY(QFile::exists(QDir(StandardFolders::desktop()).filePath(QStringLiteral("kept.ve"))));
    } else if (before == QLatin1String("open")) {
        QVERIFY(manager.openFile(writeProject(QStringLiteral("other.ve"))));
    } else if (before == QLatin1String("new")) {
        // Starts a new untitled project with ratio number 0.
        manager.openNewProjectWithRatioType(0);
    }
    QCOMPARE(manager.projectChange(), changed);

    // Changed or not, the quit asks whether to save; nothing ends before the answer.
    QTest::keySequence(window->trackView(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // One save-changes request whatever the change state; the fake does not answer it.
    QCOMPARE(m_prompts->saveChangesRequests.size(), 1);
    for (const QMShellPrompts::SaveChangesRequest &request : m_prompts->saveChangesRequests) {
        // A quit request carries no new project and no path.
        QVERIFY(!request.openNewProject);
        QVERIFY(request.openNewUrl.isEmpty());
    }
    // The exit function is never called while the question is unanswered.
    QCOMPARE(exits, 0);
}

void tst_QMMainMenu::dialogsOpenAtTheirMenuSizes()
{
    QMMainWindow *window = load();
    window->mainMenu()->settingItem()->trigger();
    // Finds the settings panel the item opened over the window.
    QMSetWindow *settings = QMBaseWindow::openPanelOfClass<QMSetWindow>(window);
    QVERIFY(settings);
    QCOMPARE(settings->size(), QMSetWindow::kMenuSize);
    delete settings;

    window->mainMenu()->aboutItem()->trigger();
    QMAboutWindow *about = QMBaseWindow::openPanelOfClass<QMAboutWindow>(window);
    QVERIFY(about);
    QCOMPARE(about->size(), QMAboutWindow::kSize);
}

void tst_QMMainMenu::settingsStartWithTheKeyboardOnTheChosenOption_data()
{
    QTest::addColumn<bool>("quitOnClose");
    QTest::addColumn<int>("ratio");
    QTest::newRow("quit, no ratio") << true << -1;
    // Hide-on-close with ratio number 1, the 9:16 item.
    QTest::newRow("hide, 9 : 16") << false << 1;
}

void tst_QMMainMenu::settingsStartWithTheKeyboardOnTheChosenOption()
{
    QFETCH(bool, quitOnClose);
    QFETCH(int, ratio);
    AppSettings::setCloseWindowExitProgra(quitOnClose);
    AppSettings::setDefaultFrameRatio(ratio);
    QMMainWindow *window = load();
    window->mainMenu()->settingItem()->trigger();
    QMSetWindow *settings = QMBaseWindow::openPanelOfClass<QMSetWindow>(window);
    QVERIFY(settings);
    QMCheckHoverButton *chosen = quitOnClose ? settings->extitBtn() : settings->hideTaskbarNotification();
    // Focus must land on the option that matches the stored setting.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(chosen));
    // The first keys a user presses change nothing.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Space}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(AppSettings::closeWindowExitProgram(), quitOnClose);
        QCOMPARE(AppSettings::defaultFrameRatio(), ratio);
        QCOMPARE(settings->extitBtn()->state() == QMCheckHoverButton::On, quitOnClose);
        QCOMPARE(settings->hideTaskbarNotification()->state() == QMCheckHoverButton::On, !quitOnClose);
    }
    delete settings;
}

void tst_QMMainMenu::webCommandsOpenTheirAddresses()
{
    QMMainWindow *window = load();
    window->mainMenu()->supportItem()->trigger();
    // Exactly one URL, the support address from the app info, opened through the fake services.
    QCOMPARE(m_services->openedUrls, QList<QUrl>{QUrl(AppSettings::getCommAppInfo().urlSupport())});
    QCOMPARE(m_services->openedUrls.constFirst().scheme(), QStringLiteral("https"));
}

void tst_QMMainMenu::importAndExportHandOver()
{
    QMMainWindow *window = load();
    QMMainMenu *menu = window->mainMenu();
    // Export waits for its dialog's opener.
    for (QAction *item : {menu->exportVideoItem(), menu->exportDeviceItem(), menu->exportAudioItem()})
        QVERIFY(!item->isEnabled());
    QVERIFY(menu->importFileSubItem()->isEnabled());
    QVERIFY(menu->importDocumentSubItem()->isEnabled());

    QList<QPair<QWidget *, QStringList>> imports;
    // The fake opener records the window and the paths and calls the completion at once.
    QMMainMenu::setImportOpener([&](QWidget *over, const QStringList &paths, std::function<void()> completion) {
        imports.append({over, paths});
        completion();
    });
    QList<int> exports;
    QMMainMenu::setExportOpener([&](QWidget *over, int type) {
        QCOMPARE(over, window);
        exports.append(type);
    });
    int reloads = 0;
    QObject observer;
    // Counts reload notifications; each finished import is expected to post one.
    NotificationCenter::defaultCenter().addObserver(&observer, NotificationNames::NotificationReloadResource,
                                                    [&](const Notification &) { ++reloads; });

    const QString folder = TestEnvironment::home() + QStringLiteral("/media");
    QDir().mkpath(folder + QStringLiteral("/inner"));
    // The hidden file and the inner folder are in the media folder but must not be imported.
    for (const char *name : {"a.mp4", "b.png", ".hidden.mp3"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QTest::keySequence(window->trackView(), QKeySequence(Qt::CTRL | Qt::Key_I));
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    panel->selectFile(folder + QStringLiteral("/a.mp4"));
    acceptPanel(panel);
    QCOMPARE(imports.size(), 1);
    QCOMPARE(imports.at(0).first, window);
    // A file import hands over exactly the chosen path, over the main window.
    QCOMPARE(imports.at(0).second, QStringList{folder + QStringLiteral("/a.mp4")});
    QCOMPARE(reloads, 1);

    menu->importDocumentSubItem()->trigger();
    panel = openSheet(window);
    QVERIFY(panel);
    // The folder import panel picks folders, not files.
    QCOMPARE(panel->fileMode(), QFileDialog::Directory);
    panel->selectFile(folder);
    acceptPanel(panel);
    QCOMPARE(imports.size(), 2);
    QStringList files = imports.at(1).second;
    // Sorted before the compare, as nothing here fixes the order of the files handed over.
    files.sort();
    // Only the two visible files at the top level; the hidden file and the inner folder are left
    // out.
    QCOMPARE(files, (QStringList{folder + QStringLiteral("/a.mp4"), folder + QStringLiteral("/b.png")}));
    QCOMPARE(reloads, 2);

    QTest::keySequence(window->trackView(), QKeySequence(Qt::CTRL | Qt::Key_E));
    menu->exportDeviceItem()->trigger();
    menu->exportAudioItem()->trigger();
    // Ctrl+E, then the device and audio items, pass the types 0, 1 and 2 in that order.
    QCOMPARE(exports, (QList<int>{0, 1, 2}));
}

void tst_QMMainMenu::importMenuTakesEveryKindTheLibraryReads()
{
    QMMainWindow *window = load();
    const QString folder = TestEnvironment::home() + QStringLiteral("/kinds");
    QDir(folder).removeRecursively();
    const QString m4a = MediaFixtures::tone(folder, QStringLiteral("tone.m4a"), 1.0);
    const QString caf = MediaFixtures::tone(folder, QStringLiteral("tone.caf"), 1.0);
    const QString apng = MediaFixtures::animatedPng(folder, QStringLiteral("moving.apng"), Qt::red, Qt::blue);
    QVERIFY(!m4a.isEmpty() && !caf.isEmpty() && !apng.isEmpty());
    QFile other(folder + QStringLiteral("/wallpaper.webp"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    // Only header bytes of a WebP file, enough to give the file its kind.
    other.write("RIFF\0\0\0\0WEBPVP8 ");
    other.close();
    // Returns the window's import controller, or nullptr once it has gone.
    auto running = [window] { return window->findChild<QMSourceImportController *>(); };

    // Import Files with the menu's own sheet.
    QTest::keySequence(window->trackView(), QKeySequence(Qt::CTRL | Qt::Key_I));
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    panel->selectFile(m4a);
    acceptPanel(panel);
    // The file import waits up to 20 s for the source to reach the database; the controller must
    // then go away.
    QTRY_VERIFY_WITH_TIMEOUT(QMDatabaseUtil::instance().isSourceExistWithPath(m4a), 20000);
    QTRY_VERIFY(!running());

    // Import Folder: every kind the library reads is taken, and the one it
    // refuses is named with the kinds it takes.
    window->mainMenu()->importDocumentSubItem()->trigger();
    panel = openSheet(window);
    QVERIFY(panel);
    panel->selectFile(folder);
    acceptPanel(panel);
    QTRY_VERIFY(running());
    // The QPointer turns null once the controller is deleted, which the last check uses.
    QPointer<QMSourceImportController> sheet = running();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->isFinished(), 20000);
    QVERIFY(QMDatabaseUtil::instance().isSourceExistWithPath(caf));
    QVERIFY(QMDatabaseUtil::instance().isSourceExistWithPath(apng));
    QCOMPARE(sheet->summaryText(),
             QStringLiteral("2 of 4 imported; skipped: tone.m4a, already in the library; wallpaper.webp, not a kind "
                            "the library takes; the library takes mov, mp4, mp3, caf, wav, aac, aiff, flac, m4a, "
                            "jpg, jpeg, png, gif, apng, heic"));
    sheet->cancelButton()->click();
    QTRY_VERIFY(!sheet);
}

void tst_QMMainMenu::movedAwayMediaIsNamedAtTheOpenAndBeforeAnExport()
{
    QMMainWindow *window = load();
    AppDelegate::installOpeners();
    // Clears the track edit bar's export opener on the way out, since installOpeners() set it.
    const auto openers = qScopeGuard([] { QMTrackEditBar::setExportOpener({}); });
    const QString folder = TestEnvironment::home() + QStringLiteral("/street");
    QDir(folder).removeRecursively();
    QDir(folder + QStringLiteral("-moved")).removeRecursively();
    const QString clip = MediaFixtures::solidVideo(folder, QStringLiteral("corner.mov"), Qt::darkGray, 1.0,
                                                   QSize(64, 36), false);
    const QString sound = MediaFixtures::tone(folder, QStringLiteral("rain.flac"), 1.0);
    // The photo lives in the home folder, so it stays in place when the street folder is moved.
    const QString photo = MediaFixtures::solidImage(TestEnvironment::home(), QStringLiteral("kept.png"), Qt::red);
    QVERIFY(!clip.isEmpty() && !sound.isEmpty() && !photo.isEmpty());
    QMTimelineCommands &commands = QMTrackManager::trackManager().commands();
    QVERIFY(commands.addMedia(clip, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addMedia(photo, QMAVTrackCode::MainVideo));
    // The clip is added twice, so the missing file occurs on two clips.
    QVERIFY(commands.addMedia(clip, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addMedia(sound, QMAVTrackCode::Audio));
    const QString path = QDir(StandardFolders::desktop()).filePath(QStringLiteral("Street.ve"));
    QVERIFY(QMTrackManager::trackManager().saveCurrentVallueWithFilePath(path));
    // The saved bytes are kept to prove below that nothing rewrites the project file.
    const QByteArray saved = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!saved.isEmpty());
    // The folder is moved away.
    QVERIFY(QDir().rename(folder, folder + QStringLiteral("-moved")));

    // File > Open: one message names the two files that are gone, each once.
    QTest::keySequence(window->trackView(), QKeySequence::Open);
    QFileDialog *panel = openSheet(window);
    QVERIFY(panel);
    panel->selectFile(path);
    acceptPanel(panel);
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    // One message naming the two missing files, each once, even though the clip appears twice.
    QCOMPARE(m_prompts->messages.constFirst(),
             QStringLiteral("Media files of this project are missing: corner.mov, rain.flac. Their clips show black "
                            "and play no sound until the files are back where they were."));
    // True while all four clips remain and the project is not marked changed.
    const auto unchanged = [&] {
        int clips = 0;
        for (const QMTrackModelPtr &track : QMTrackManager::trackManager().tracklists())
            clips += int(track->trackItems().size());
        return clips == 4 && !QMTrackManager::trackManager().projectChange();
    };
    QVERIFY(unchanged());

    // An export names them first; Cancel exports nothing.
    window->mainMenu()->exportVideoItem()->trigger();
    QCOMPARE(m_prompts->questions.size(), 1);
    QCOMPARE(m_prompts->questions.constFirst(),
             QStringLiteral("Media files of this project are missing: corner.mov, rain.flac. Their clips would be "
                            "black and silent in the export. Export anyway?"));
    QVERIFY(!QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window));
    // Answering no leaves no export dialog open.
    m_prompts->answerQuestion(false);
    QVERIFY(!QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window));
    // Going on opens the export dialog.
    window->mainMenu()->exportVideoItem()->trigger();
    // Each export trigger asks again while files are missing, so this is the second question.
    QCOMPARE(m_prompts->questions.size(), 2);
    m_prompts->answerQuestion(true);
    QMAVExportWindow *dialog = QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window);
    QVERIFY(dialog);
    delete dialog;
    QVERIFY(unchanged());
    // Still the single message from the open; the exports asked questions instead.
    QCOMPARE(m_prompts->messages.size(), 1);
    // Neither touched the file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);

    // With the files back, an export asks nothing.
    QVERIFY(QDir().rename(folder + QStringLiteral("-moved"), folder));
    window->mainMenu()->exportVideoItem()->trigger();
    // Still two questions: with the files back the export asks nothing.
    QCOMPARE(m_prompts->questions.size(), 2);
    dialog = QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window);
    QVERIFY(dialog);
    delete dialog;
}

void tst_QMMainMenu::startWindowMenu()
{
    // Creates the start window with no host.
    auto *start = loadForNib<QMMainSelectWindow>(nullptr);
    start->makeKeyAndOrderFront();
    QVERIFY(QTest::qWaitForWindowActive(start));
    QMMainMenu *menu = start->mainMenu();
    QVERIFY(menu);
    // The start window's menu has only a File menu with new, open, recent and quit.
    QVERIFY(menu->isStartWindowMenu());
    QStringList bar;
    for (const QAction *action : menu->actions())
        bar.append(plain(action->text()));
    QCOMPARE(bar, QStringList{lang("file")});
    QCOMPARE(itemTexts(menu->fileItem()),
             (QStringList{lang("new_project"), lang("open_project"), lang("recent_open"), "-", lang("tray_quit")}));

    // Ctrl+N starts a 16:9 project in the main window.
    QTest::keySequence(start, QKeySequence::New);
    QTRY_VERIFY(start->mainWindow() != nullptr);
    // Ctrl+N on the start window gives ratio number 0, 16:9, and hands over to the main window.
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 0);
    QVERIFY(!start->isVisible());
}

OVRIN_TEST_MAIN(tst_QMMainMenu)
#include "tst_QMMainMenu.moc"
