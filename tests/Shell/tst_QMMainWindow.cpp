/*
 * Checks the main editing window in several areas: the layout of its split panes, library tabs and
 * preview; the title and language handling; the close button and the more menu; and the edit
 * panels that follow the timeline session. Each test loads a fresh window through `load()`, after
 * `init()` has reset the shared program state and created a new prompts fake. The edit-panel tests
 * install `PanelLoaders`, which replace each panel kind's loader with one that builds a plain
 * widget and records what it was asked for. `cleanup()` clears those loaders, restores the link
 * addresses and the dispatch time scale, and then resets the program again.
 */
#include "FakeShellHost.h"
#include "FakeShellPrompts.h"
#include "TestSupport/EditPanelLoaders.h"
#include "Utils/ResourceFolder.h"
#include "ShellFixtures.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMMenu.h"
#include "TestSupport/MenuLook.h"
#include "Widgets/QMMenuItem.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Library/QMAnimationLibraryView.h"
#include "Library/QMFilterLibraryView.h"
#include "Library/QMMediaLibraryView.h"
#include "Library/QMOverLayerLibraryView.h"
#include "Library/QMTextLibraryView.h"
#include "Library/QMTransitionLibraryView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVPreView.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMAboutWindow.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMSetWindow.h"
#include "TestSupport/FakeSystemServices.h"
#include "Shell/QMMainWindow.h"
#include "Project/QMTimelineCommands.h"
#include "Shell/QMSideBar.h"
#include "Shell/QMSideBarContentView.h"
#include "Shell/QMSplitView.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppIdentity.h"

#include <QScreen>
#include <QtTest>

using namespace ShellFixtures;

class tst_QMMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadingGivesFourEmptyTracksAndTheAutoSave();
    void layoutHoldsLibrariesPreviewAndTimeline();
    void splitPanesKeepTheirMinimums();
    void aTallerWindowGrowsTheTimelineTooAndItsDividerCanBeGrabbed();
    void allLibraryTabsShowWhenTheWindowOpens_data();
    void allLibraryTabsShowWhenTheWindowOpens();
    void libraryViewsInTabOrderPinnedToTheirHost();
    void selectingATabShowsOnlyItsLibrary_data();
    void selectingATabShowsOnlyItsLibrary();
    void previewSitsInsideItsHost();
    void titleFollowsTheProject();
    void languageChangeRetitles_data();
    void languageChangeRetitles();
    void initOpenGLGivesTheEngineItsLogsAndStartsIt();
    void openingAnUnusableProjectKeepsTheOpenOne();
    void sheetsHangBelowTheTitleBar();
    void closeButton_data();
    void closeButton();
    void windowAsksItsShellHost();
    void moreMenuHoldsItsItemsInOrder();
    void moreMenuCommands();
    void linksWithoutAUsableAddressDoNothing_data();
    void linksWithoutAUsableAddressDoNothing();
    void languageListSwitchesTheLanguage();
    void moreMenuAndItsListsAreLight();
    void editPanelForItem_data();
    void editPanelForItem();
    void editPanelsFollowTheSession();
    void cropAndBlurStartTheirEditAfterTheOldPanelIsGone_data();
    void cropAndBlurStartTheirEditAfterTheOldPanelIsGone();

private:
    // Builds the main window with no parent and the given host, centres it and shows it. When the
    // window is not exposed it only warns, so the tests still run and any geometry check that
    // depends on exposure fails on its own.
    QMMainWindow *load(QMShellHost *host = nullptr);
    // Rebuilt in each `init()`, so counts of messages and save requests start from nothing in
    // every test.
    std::unique_ptr<FakeShellPrompts> m_prompts;
};

void tst_QMMainWindow::init()
{
    resetProgram();
    m_prompts = std::make_unique<FakeShellPrompts>();
}

void tst_QMMainWindow::cleanup()
{
    // The installed loader lambdas capture a `PanelLoaders` object that is gone by the time
    // cleanup runs, so they are cleared before anything else.
    clearEditPanelLoaders();
    m_prompts.reset();
    // Empty addresses undo what `linksWithoutAUsableAddressDoNothing` set for its rows.
    AppIdentity::setLinkAddressesForTests({}, {});
    resetProgram();
    setDispatchTimeScale(1.0);
}

QMMainWindow *tst_QMMainWindow::load(QMShellHost *host)
{
    QMMainWindow *window = loadForNib<QMMainWindow>(nullptr, host);
    window->center();
    window->makeKeyAndOrderFront();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("main window not exposed");
    return window;
}

void tst_QMMainWindow::loadingGivesFourEmptyTracksAndTheAutoSave()
{
    QMMainWindow *window = load();
    QMTrackManager &manager = QMTrackManager::trackManager();
    QList<quint64> types;
    for (const QMTrackModelPtr &track : manager.tracklists()) {
        types.append(track->trackType());
        QVERIFY(track->trackItems().isEmpty());
    }
    // The order is compared as well as the values, so reordering the default tracks fails here.
    // Each track must also be empty.
    QCOMPARE(types, (QList<quint64>{1, 2, 4, 3}));
    // The auto-save timer is already running right after load, and the fresh project can quit
    // without asking.
    QVERIFY(manager.timer() && manager.timer()->isActive());
    QVERIFY(manager.canQuit());
    // The timeline shows one row per track, four for a new project.
    QCOMPARE(window->trackView()->numberOfRowsInTableView(), 4);
}

void tst_QMMainWindow::layoutHoldsLibrariesPreviewAndTimeline()
{
    QMMainWindow *window = load();
    // Upper area over the timeline; libraries beside the preview.
    QCOMPARE(window->horSplitView()->orientation(), Qt::Vertical);
    QCOMPARE(window->horSplitView()->widget(0), window->verSplitView());
    QCOMPARE(window->horSplitView()->widget(1), window->trackBackgoundView());
    QCOMPARE(window->verSplitView()->orientation(), Qt::Horizontal);
    QCOMPARE(window->verSplitView()->widget(0), window->leftBackgoundview());
    QCOMPARE(window->verSplitView()->widget(1), window->preBgView());
    QVERIFY(window->leftBackgoundview()->isAncestorOf(window->sideBar()));
    QVERIFY(window->leftBackgoundview()->isAncestorOf(window->sideContentBgView()));
    // The timeline view fills its host exactly, with its geometry equal to the host's rect.
    QCOMPARE(window->trackView()->parentWidget(), window->trackBackgoundView());
    QCOMPARE(window->trackView()->geometry(), window->trackBackgoundView()->rect());
    // Everything lies below the title bar.
    const QPoint splitTop = window->horSplitView()->mapTo(window, QPoint(0, 0));
    // The split view's top, mapped into window coordinates, equals the title bar height, so the
    // split area neither overlaps the bar nor leaves a gap.
    QCOMPARE(splitTop.y(), window->titleBar()->height());
    QCOMPARE(window->contextView()->color(), QColor(24, 24, 25));
    QCOMPARE(window->titleBar()->color(), QColor(46, 46, 47));
    QCOMPARE(window->leftBackgoundview()->color(), QColor(15, 15, 15));
    QCOMPARE(window->preBgView()->color(), QColor(15, 15, 15));
}

void tst_QMMainWindow::splitPanesKeepTheirMinimums()
{
    QMMainWindow *window = load();
    // Shrinking to `kMinimumSize` first means the limits below come from the panes' own minimums,
    // not from spare room.
    window->resize(QMMainWindow::kMinimumSize);
    QTRY_COMPARE(window->size(), QMMainWindow::kMinimumSize);
    QMSplitView *hor = window->horSplitView();
    QMSplitView *ver = window->verSplitView();
    // Dragging the divider up to 10 stops at the side bar's height, worked as 6 × 80 − 2 = 478.
    hor->moveDivider(0, 10);
    QCOMPARE(hor->sizes().at(0), 6 * 80 - 2); // the six tabs of the side bar, more than 420
    QCOMPARE(window->sideBar()->height(), hor->sizes().at(0));
    // Dragging far down stops with the timeline pane at 200. In the other split, the library
    // column keeps 300 and the preview keeps 400.
    hor->moveDivider(0, 100000);
    QCOMPARE(hor->sizes().at(1), 200);
    ver->moveDivider(0, 10);
    QCOMPARE(ver->sizes().at(0), 300);
    ver->moveDivider(0, 100000);
    QCOMPARE(ver->sizes().at(1), 400);
}

void tst_QMMainWindow::aTallerWindowGrowsTheTimelineTooAndItsDividerCanBeGrabbed()
{
    QMMainWindow *window = load();
    window->resize(1280, 800);
    QTRY_COMPARE(window->size(), QSize(1280, 800));
    // Growing the height by 300 must give the timeline at least 100 of it, not hand all the extra
    // height to the upper pane.
    const int before = window->trackBackgoundView()->height();
    window->resize(1280, 1100);
    QTRY_COMPARE(window->size(), QSize(1280, 1100));
    QTRY_VERIFY2(window->trackBackgoundView()->height() >= before + 100,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(window->trackBackgoundView()->height())));
    // `QSplitter` keeps `handle(0)` hidden, so `handle(1)` is the visible divider between the two
    // panes. It must be at least `kMinimumDividerThickness` thick to be grabbed.
    QSplitterHandle *divider = window->horSplitView()->handle(1);
    QVERIFY(divider);
    QVERIFY2(divider->height() >= QMSplitView::kMinimumDividerThickness, qPrintable(QString::number(divider->height())));
    QVERIFY(window->verSplitView()->handle(1)->width() >= QMSplitView::kMinimumDividerThickness);
}

void tst_QMMainWindow::allLibraryTabsShowWhenTheWindowOpens_data()
{
    QTest::addColumn<bool>("smallest");
    QTest::newRow("as it opens") << false;
    QTest::newRow("at its smallest") << true;
}

void tst_QMMainWindow::allLibraryTabsShowWhenTheWindowOpens()
{
    QFETCH(bool, smallest);
    QMMainWindow *window = load();
    if (smallest) {
        window->resize(QMMainWindow::kMinimumSize);
        QTRY_COMPARE(window->size(), QMMainWindow::kMinimumSize);
    }
    // The offscreen screen is smaller than the default size: the window fits it, never below its minimum.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY(window->width() <= std::max(screen.width(), QMMainWindow::kMinimumSize.width()));
    QVERIFY(window->height() <= std::max(screen.height(), QMMainWindow::kMinimumSize.height()));
    QVERIFY(window->width() >= QMMainWindow::kMinimumSize.width());
    QVERIFY(window->height() >= QMMainWindow::kMinimumSize.height());
    // Polled, so the side bar's height is checked after the pending layout work has run. It must
    // reach `kLibraryTabsHeight` both at the opening size and at the minimum size.
    QTRY_VERIFY2(window->sideBar()->height() >= QMMainWindow::kLibraryTabsHeight,
                 qPrintable(QString::number(window->sideBar()->height())));
    const QRect sideBar(window->sideBar()->mapTo(window, QPoint(0, 0)), window->sideBar()->size());
    const QRect timeline(window->trackBackgoundView()->mapTo(window, QPoint(0, 0)),
                         window->trackBackgoundView()->size());
    // The side bar ends above the timeline, so no tab sits behind it, and the timeline keeps at
    // least `kTimelineMinHeight`.
    QVERIFY(sideBar.bottom() < timeline.top());
    QVERIFY(timeline.height() >= QMMainWindow::kTimelineMinHeight);
}

void tst_QMMainWindow::libraryViewsInTabOrderPinnedToTheirHost()
{
    QMMainWindow *window = load();
    const QList<QWidget *> views = window->libraryViews();
    // Six views are expected, in tab order. Each one is shown and events are processed before its
    // geometry is compared, so its resize has been applied.
    QCOMPARE(views.size(), 6);
    QCOMPARE(views.at(0), window->mediaLibraryView());
    QCOMPARE(views.at(1), window->textLibraryView());
    QCOMPARE(views.at(2), window->filterLibraryView());
    QCOMPARE(views.at(3), window->overLayerLibraryView());
    QCOMPARE(views.at(4), window->transitionLibraryView());
    QCOMPARE(views.at(5), window->animationLibraryView());
    for (QWidget *view : views) {
        QCOMPARE(view->parentWidget(), window->sideContentBgView());
        view->show();
        QCoreApplication::processEvents();
        QCOMPARE(view->geometry(), window->sideContentBgView()->rect());
    }
    // Tab 0 is the one selected at load.
    QCOMPARE(window->sideBar()->selectedIndex(), 0);
}

void tst_QMMainWindow::selectingATabShowsOnlyItsLibrary_data()
{
    // Rows 0 to 5 each show their own view. Rows 6 and −1 are out of range, so `i == index` is
    // false for every view and all six must be hidden.
    QTest::addColumn<int>("index");
    for (int i = 0; i < 6; ++i)
        QTest::addRow("tab %d", i) << i;
    QTest::newRow("outside the six hides all") << 6;
    QTest::newRow("negative hides all") << -1;
}

void tst_QMMainWindow::selectingATabShowsOnlyItsLibrary()
{
    QFETCH(int, index);
    QMMainWindow *window = load();
    QCOMPARE(window->libraryViews().at(0)->isVisible(), true);
    // The side-bar delegate method is called directly rather than clicking, so out-of-range
    // indexes can be passed.
    window->sideBar_didSelectButton(window->sideBar(), index);
    const QList<QWidget *> views = window->libraryViews();
    for (int i = 0; i < views.size(); ++i) {
        QCOMPARE(views.at(i)->isVisible(), i == index);
        QCOMPARE(views.at(i)->parentWidget(), window->sideContentBgView()); // hidden, not removed
    }
}

void tst_QMMainWindow::previewSitsInsideItsHost()
{
    QMMainWindow *window = load();
    QMAVPreView *preview = window->preView();
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), window->preBgView());
    const QRect host = window->preBgView()->rect();
    // `adjusted(1, 5, 0, -4)` insets the preview 1 from the left, 5 from the top and 4 from the
    // bottom, and leaves the right edge flush. For example, a host of 800×600 gives a preview at
    // (1, 5) sized 799×591.
    QCOMPARE(preview->geometry(), host.adjusted(1, 5, 0, -4));
}

void tst_QMMainWindow::titleFollowsTheProject()
{
    // The space in the file name checks that the title drops only the `.ve` suffix and keeps the
    // rest of the name.
    const QString trip = writeProject(QStringLiteral("Road Trip.ve"));
    QMTrackManager::trackManager().setCurrentFileName(trip);
    QMMainWindow *window = load();
    QCOMPARE(window->title(), QStringLiteral("Road Trip"));

    // A new project has no file name, so the title falls back to Untitled.
    QMTrackManager::trackManager().openNewProjectWithRatioType(1);
    QCOMPARE(window->title(), QStringLiteral("Untitled"));

    // Reopening through the host's session restores the name, which shows the title follows later
    // session changes and not only the state at load.
    QVERIFY(window->host().session().openProjectFile(trip));
    QCOMPARE(window->title(), QStringLiteral("Road Trip"));
}

void tst_QMMainWindow::languageChangeRetitles_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("untitled project") << false;
    QTest::newRow("named project keeps its name") << true;
}

void tst_QMMainWindow::languageChangeRetitles()
{
    QFETCH(bool, named);
    if (named)
        QMTrackManager::trackManager().setCurrentFileName(writeProject(QStringLiteral("Trip.ve")));
    QMMainWindow *window = load();
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    // The window retitles on the language-change notification, posted here after the language is
    // switched.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
    QCOMPARE(window->title(), named ? QStringLiteral("Trip") : AppSettings::GetAppLang(QStringLiteral("untitled")));
    // Checked in both rows: in the untitled case, it proves the German text actually replaced
    // Untitled.
    QCOMPARE(window->title() == QStringLiteral("Untitled"), false);
}

void tst_QMMainWindow::initOpenGLGivesTheEngineItsLogsAndStartsIt()
{
    QMMainWindow *window = load();
    // Loading alone does not start the engine; only `initOpenGL` does.
    QVERIFY(!QMAVBuilder::isOpenGLDrawing());
    window->initOpenGL();
    QVERIFY(QMAVBuilder::isOpenGLDrawing());
    const QFileInfo edit(QMAVEditLog::editLogPath());
    const QFileInfo render(QMAVEditLog::openGLLogPath());
    QCOMPARE(edit.fileName(), QStringLiteral("editLog.log"));
    QCOMPARE(render.fileName(), QStringLiteral("openGlLog.log"));
    // Both logs go into one folder under the test home directory.
    QCOMPARE(edit.absolutePath(), render.absolutePath());
    QVERIFY(edit.absolutePath().startsWith(TestEnvironment::home()));
    // Drawing is stopped and the log paths are reset, so later tests load without a running
    // engine.
    QMAVBuilder::UninitOpenGLDraw();
    QMAVEditLog::resetForTests();
}

void tst_QMMainWindow::openingAnUnusableProjectKeepsTheOpenOne()
{
    const QString current = writeProject(QStringLiteral("Current.ve"));
    QMMainWindow *window = load();
    QVERIFY(window->host().session().openProjectFile(current));
    const QString broken = writeDamagedProject(QStringLiteral("Broken.ve"));
    // Both the damaged file and the missing one fail, each with its own message (2 in all). The
    // project that was open keeps its title and file name.
    QVERIFY(!window->host().session().openProjectFile(broken));
    QVERIFY(!window->host().session().openProjectFile(TestEnvironment::home() + QStringLiteral("/projects/Gone.ve")));
    QCOMPARE(m_prompts->messages.size(), 2);
    QCOMPARE(window->title(), QStringLiteral("Current"));
    QCOMPARE(QMTrackManager::trackManager().currentFileName(), current);
}

void tst_QMMainWindow::sheetsHangBelowTheTitleBar()
{
    QMMainWindow *window = load();
    const QRect sheet(100, 0, 400, 300);
    // The sheet keeps its x, width and height, and only its top moves down to the title bar
    // height. For example, (100, 0, 400, 300) becomes (100, h, 400, 300) for a bar h tall.
    QCOMPARE(window->window_willPositionSheet_usingRect(window, nullptr, sheet),
             QRect(100, window->titleBar()->height(), 400, 300));
}

void tst_QMMainWindow::closeButton_data()
{
    QTest::addColumn<bool>("exitProgram");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("asksToSave");
    // With exit on, an unchanged project ends the program at once, while a changed one asks to
    // save and does not end. With exit off, the window only hides and never asks, changed or not.
    QTest::newRow("exit on, unchanged: saves and ends") << true << false << true << false;
    QTest::newRow("exit on, changed: asks") << true << true << false << true;
    QTest::newRow("exit off: hides, keeps running") << false << false << false << false;
    QTest::newRow("exit off, changed: hides without asking") << false << true << false << false;
}

void tst_QMMainWindow::closeButton()
{
    QFETCH(bool, exitProgram);
    QFETCH(bool, changed);
    QFETCH(bool, ends);
    QFETCH(bool, asksToSave);

    AppDelegate delegate;
    int exits = 0;
    // Exits are counted instead of ending the program, so the rows can compare 0 or 1.
    delegate.setExitFunction([&exits] { ++exits; });
    AppSettings::setCloseWindowExitProgra(exitProgram);
    QMMainWindow *window = load(&delegate);
    // Marks the project changed or unchanged after load, so the close button sees the row's state.
    QMTrackManager::trackManager().setProjectChange(changed);
    window->closeButton()->click();

    QCOMPARE(exits, ends ? 1 : 0);
    QCOMPARE(m_prompts->saveChangesRequests.size(), asksToSave ? 1 : 0);
    if (!exitProgram)
        QTRY_VERIFY(window->isMinimized() || delegate.isHiddenToTray());
    if (ends) // the auto-save wrote the untitled project, and the unchanged project needs no recovery
        QVERIFY(storedRecoveryPointer().isEmpty());
}

void tst_QMMainWindow::windowAsksItsShellHost()
{
    using Source = QMShellDecisions::TerminationSource;
    // Held in a `unique_ptr`, so the host can be destroyed midway and the window seen acting
    // without it.
    auto host = std::make_unique<FakeShellHost>();
    QMMainWindow *window = load(host.get());
    QCOMPARE(window->shellHost(), host.get());
    QCOMPARE(host->loaded.size(), 1);
    QCOMPARE(host->loaded.constFirst(), window);

    // Closing without ending the program hides it, as the host does it.
    AppSettings::setCloseWindowExitProgra(false);
    // With a host, hiding goes to the host, which counts it. The window is not minimized and no
    // termination is requested.
    window->closeButton()->click();
    QCOMPARE(host->hides, 1);
    QVERIFY(!window->isMinimized());
    QVERIFY(host->terminations.isEmpty());
    // The menu's hide item takes the same host path, which raises the count to 2.
    window->mainMenu()->hideItem()->trigger();
    QCOMPARE(host->hides, 2);

    // Ending the program is the host's to decide.
    AppSettings::setCloseWindowExitProgra(true);
    window->closeButton()->click();
    // With exit on, the window only asks the host to terminate, with source `User`, and stays
    // visible itself.
    QCOMPARE(host->terminations, QList<Source>{Source::User});
    QVERIFY(window->isVisible());

    // A host that goes first leaves the window on its own.
    host.reset();
    // Destroying the host clears the window's pointer to it, so the next close minimizes the
    // window directly.
    QVERIFY(!window->shellHost());
    AppSettings::setCloseWindowExitProgra(false);
    window->closeButton()->click();
    QTRY_VERIFY(window->isMinimized());
}

namespace {

/** @brief Chooses the item at @p path (an index per menu level) with the keyboard, as a user would. */
void chooseWithKeys(QMMenu *menu, const QList<int> &path)
{
    // On the top menu the first Down lands on row 0, so row n takes n + 1 presses. A submenu
    // opened with Right starts on its row 0, so it takes n presses. For example, {2, 1} means 3
    // Downs, Right, 1 Down, then Return. If no submenu opens, the function stops without choosing.
    QMMenu *current = menu;
    for (qsizetype level = 0; level < path.size(); ++level) {
        const int steps = path.at(level) + (level == 0 ? 1 : 0);
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(current, Qt::Key_Down);
        if (level + 1 < path.size()) {
            QTest::keyClick(current, Qt::Key_Right);
            current = current->openSubMenu();
            if (!current)
                return;
        }
    }
    QTest::keyClick(current, Qt::Key_Return);
}

} // namespace

// ---- More menu --------------------------------------------------------------------------------

void tst_QMMainWindow::moreMenuHoldsItsItemsInOrder()
{
    QMMainWindow *window = load();
    QVERIFY(window->moreButton()->isVisible());
    // The more button sits left of the minimize button.
    QVERIFY(window->moreButton()->geometry().right() < window->minButton()->geometry().left());
    window->moreButton()->click();
    auto *menu = window->findChild<QMMenu *>(QStringLiteral("moreMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QStringList titles;
    QList<int> tags;
    for (QMMenuItem *item : menu->items()) {
        titles.append(item->title());
        tags.append(item->tag());
    }
    QCOMPARE(titles, (QStringList{AppSettings::GetAppLang("settings"), AppSettings::GetAppLang("languages"),
                                  AppSettings::GetAppLang("help"), AppSettings::GetAppLang("check_update"),
                                  AppSettings::GetAppLang("about")}));
    // Tags are checked for every row except the languages row: settings is 0, and help,
    // check-update and about are 4, 5 and 6.
    QCOMPARE(tags.at(0), 0);
    QCOMPARE(tags.mid(2), (QList<int>{4, 5, 6}));
    // The languages row (index 1) and the help row (index 2) both carry submenus.
    QVERIFY(menu->items().at(1)->subMenu());
    QMMenu *help = menu->items().at(2)->subMenu();
    QVERIFY(help);
    // Exactly technical support and feedback, whatever link addresses the build has.
    QVERIFY(!AppIdentity::helpPageAddress().isEmpty() && !AppIdentity::videoChannelAddress().isEmpty());
    QStringList helpTitles;
    for (QMMenuItem *item : help->items())
        helpTitles.append(item->title());
    QCOMPARE(helpTitles, (QStringList{AppSettings::GetAppLang("tech_support"), AppSettings::GetAppLang("feedback")}));
    // The message button sits left of the more button.
    QVERIFY(window->messgeBtn()->isVisible());
    QVERIFY(window->messgeBtn()->geometry().right() < window->moreButton()->geometry().left());
}

void tst_QMMainWindow::moreMenuCommands()
{
    FakeSystemServices services;
    QMMainWindow *window = load();
    // Path {0} chooses Settings and {4} chooses About. Each panel is found among the window's open
    // panels, checked for size and deleted so the next choice starts clean.
    chooseWithKeys(window->actionForMore(), {0});
    QMSetWindow *settings = QMBaseWindow::openPanelOfClass<QMSetWindow>(window);
    QVERIFY(settings);
    QCOMPARE(settings->size(), QMSetWindow::kMoreMenuSize);
    delete settings;

    chooseWithKeys(window->actionForMore(), {4});
    QMAboutWindow *about = QMBaseWindow::openPanelOfClass<QMAboutWindow>(window);
    QVERIFY(about);
    QCOMPARE(about->size(), QMAboutWindow::kSize);
    delete about;

    const CommAppInfo info = AppSettings::getCommAppInfo();
    chooseWithKeys(window->actionForMore(), {2, 0}); // technical support
    chooseWithKeys(window->actionForMore(), {2, 1}); // feedback
    chooseWithKeys(window->actionForMore(), {3});    // update check
    // `onForum` opens without a result to check. The two link methods return true when they open
    // an address.
    window->onForum();
    QVERIFY(window->onTutorial());
    QVERIFY(window->onLeanVideo());
    window->messgeBtn()->click();
    const QUrl helpPage(AppIdentity::helpPageAddress());
    const QUrl videoChannel(AppIdentity::videoChannelAddress());
    // The two build addresses must be https, because the link test below shows other schemes open
    // nothing.
    QVERIFY(helpPage.scheme() == QLatin1String("https") && videoChannel.scheme() == QLatin1String("https"));
    // The list follows the call order. Technical support and feedback both open `urlSupport`, the
    // update check opens `urlProduct`, then come the forum, the help page and the video channel,
    // and the message button opens the help page again.
    QCOMPARE(services.openedUrls, (QList<QUrl>{QUrl(info.urlSupport()), QUrl(info.urlSupport()),
                                               QUrl(info.urlProduct()), QUrl(info.urlForum()), helpPage,
                                               videoChannel, helpPage}));
}

void tst_QMMainWindow::linksWithoutAUsableAddressDoNothing_data()
{
    QTest::addColumn<QString>("helpPage");
    QTest::addColumn<QString>("videoChannel");
    QTest::addColumn<bool>("shown"); // the message button
    // Empty or blank addresses hide the message button, while non-https schemes leave it shown. In
    // every row, nothing opens and no URL is recorded.
    QTest::newRow("no addresses") << "" << "" << false;
    QTest::newRow("blanks only") << "  " << " " << false;
    QTest::newRow("not web addresses") << "file:///etc/passwd" << "javascript:alert(1)" << true;
    QTest::newRow("other schemes") << "ftp://example.org/help" << "x-handler:run" << true;
}

void tst_QMMainWindow::linksWithoutAUsableAddressDoNothing()
{
    QFETCH(QString, helpPage);
    QFETCH(QString, videoChannel);
    QFETCH(bool, shown);
    AppIdentity::setLinkAddressesForTests(helpPage, videoChannel);
    FakeSystemServices services;
    QMMainWindow *window = load();
    QCOMPARE(window->messgeBtn()->isVisible(), shown);
    QMMenu *menu = window->actionForMore();
    QMMenu *help = menu->items().at(2)->subMenu();
    QVERIFY(help);
    // The help list keeps both rows even when the link addresses are unusable.
    QCOMPARE(help->items().size(), 2);
    menu->close();
    // With no usable address, `actionForMessage` returns null and both link methods return false.
    QVERIFY(!window->actionForMessage());
    QVERIFY(!window->onTutorial());
    QVERIFY(!window->onLeanVideo());
    window->messgeBtn()->click();
    QVERIFY(services.openedUrls.isEmpty());
}

void tst_QMMainWindow::languageListSwitchesTheLanguage()
{
    QMMainWindow *window = load();
    QMMenu *menu = window->actionForMore();
    QMMenu *languages = menu->items().at(1)->subMenu();
    // Each `.txt` table in the program's `Lan` folder becomes one row, so the row count equals the
    // file count.
    const QStringList tables = QDir(ResourceFolder::programFolder() + QStringLiteral("/Lan")).entryList({"*.txt"}, QDir::Files);
    QCOMPARE(languages->items().size(), tables.size());
    const QStringList infos = AppSettings::getAppLangInfos();
    int german = -1;
    // Rows follow the `getAppLangInfos` order. Each row is titled with its language's name and
    // tagged with its index, and the index of `de` is kept for the key choice below.
    for (qsizetype i = 0; i < infos.size(); ++i) {
        const QString code = QFileInfo(infos.at(i)).completeBaseName();
        QCOMPARE(languages->items().at(i)->title(), AppSettings::getLangrageName(code));
        QCOMPARE(languages->items().at(i)->tag(), int(i));
        if (code == QLatin1String("de"))
            german = int(i);
    }
    QVERIFY(german >= 0);
    // Opens the languages row and picks German. The File menu title, with its `&` mnemonic
    // removed, and the untitled window title must switch at once.
    chooseWithKeys(menu, {1, german});
    QCOMPARE(AppSettings::GetAppLang("file"), QStringLiteral("Datei"));
    QCOMPARE(window->mainMenu()->fileItem()->title().remove(QLatin1Char('&')), QStringLiteral("Datei"));
    QCOMPARE(window->title(), AppSettings::GetAppLang("untitled"));
}

// ---- Edit panels --------------------------------------------------------------------------------

void tst_QMMainWindow::editPanelForItem_data()
{
    using Panel = QMMainWindow::EditPanel;
    // Video and video-stack clips share the Video panel, and photos and photo layers share the
    // Image panel. Audio and rich text each have their own. Filters, overlays and a null item get
    // none.
    QTest::addColumn<QMAVBaseItemPtr>("item");
    QTest::addColumn<Panel>("panel");
    QTest::newRow("video") << QMAVBaseItemPtr(std::make_shared<QMAVVideoItem>()) << Panel::Video;
    QTest::newRow("video stack") << QMAVBaseItemPtr(std::make_shared<QMAVVideoStackItem>()) << Panel::Video;
    QTest::newRow("photo") << QMAVBaseItemPtr(std::make_shared<QMAVPhotoItem>()) << Panel::Image;
    QTest::newRow("photo layer") << QMAVBaseItemPtr(std::make_shared<QMAVPhotoLayerItem>()) << Panel::Image;
    QTest::newRow("audio") << QMAVBaseItemPtr(std::make_shared<QMAVAudioItem>()) << Panel::Audio;
    QTest::newRow("rich text") << QMAVBaseItemPtr(std::make_shared<QMAVRichTextItem>()) << Panel::Text;
    QTest::newRow("filter") << QMAVBaseItemPtr(std::make_shared<QMAVFilterItem>()) << Panel::None;
    QTest::newRow("overlay") << QMAVBaseItemPtr(std::make_shared<QMAVOverLayerItem>()) << Panel::None;
    QTest::newRow("nothing") << QMAVBaseItemPtr() << Panel::None;
}

void tst_QMMainWindow::editPanelForItem()
{
    QFETCH(QMAVBaseItemPtr, item);
    QFETCH(QMMainWindow::EditPanel, panel);
    // A static mapping, so it is tested without loading a window.
    QCOMPARE(QMMainWindow::editPanelForItem(item), panel);
}

namespace {

/** @brief Installs loaders that make a plain panel per kind and count what they made. */
struct PanelLoaders
{
    // Installs a loader for each of the six kinds in the list. Each loader makes a child widget of
    // the host, named `panel` plus the kind's number, and appends the kind and item to `made`.
    PanelLoaders()
    {
        using Panel = QMMainWindow::EditPanel;
        for (Panel kind : {Panel::Video, Panel::Image, Panel::Audio, Panel::Text, Panel::Cut, Panel::Gauss}) {
            // Captures `this`, so the object must outlive every panel creation in the test;
            // `cleanup()` clears the loaders afterwards.
            QMMainWindow::setEditPanelLoader(kind, [this, kind](QWidget *host, const QMAVBaseItemPtr &item) {
                auto *panel = new QWidget(host);
                panel->setObjectName(QStringLiteral("panel%1").arg(int(kind)));
                made.append({kind, item});
                return panel;
            });
        }
    }
    QList<QPair<QMMainWindow::EditPanel, QMAVBaseItemPtr>> made;
};

} // namespace

void tst_QMMainWindow::editPanelsFollowTheSession()
{
    using Panel = QMMainWindow::EditPanel;
    PanelLoaders loaders;
    QMMainWindow *window = load();
    QMTimelineCommands &session = QMTrackManager::trackManager().commands();
    const QMAVBaseItemPtr video = std::make_shared<QMAVVideoItem>();
    const QMAVBaseItemPtr text = std::make_shared<QMAVRichTextItem>();
    const QMAVBaseItemPtr audio = std::make_shared<QMAVAudioItem>();
    const QMAVBaseItemPtr filter = std::make_shared<QMAVFilterItem>();
    QList<QMTrackModelPtr> tracks = QMTrackManager::trackManager().tracklists();
    // Tracks 0, 2 and 3 are replaced with one clip each, and a filter track is appended as index
    // 4. This puts every clip used below on a track.
    tracks[0] = std::make_shared<QMTrackModel>(QMAVTrackCode::MainVideo, 0, QList<QMAVBaseItemPtr>{video});
    tracks[2] = std::make_shared<QMTrackModel>(QMAVTrackCode::Text, 2, QList<QMAVBaseItemPtr>{text});
    tracks[3] = std::make_shared<QMTrackModel>(QMAVTrackCode::Audio, 3, QList<QMAVBaseItemPtr>{audio});
    tracks.append(std::make_shared<QMTrackModel>(QMAVTrackCode::Filter, 4, QList<QMAVBaseItemPtr>{filter}));
    QMTrackManager::trackManager().edits().replaceTracks(tracks);

    // A clip on no track gets no panel.
    window->editTrack(std::make_shared<QMAVVideoItem>());
    QCOMPARE(window->editPanelKind(), Panel::None);
    // No loader ran, so the on-track check happens before any panel is made.
    QVERIFY(loaders.made.isEmpty());

    window->editTrack(video);
    QCOMPARE(window->editPanelKind(), Panel::Video);
    // Guarded, so the test can tell when the panel is destroyed.
    QPointer<QWidget> panel = window->editPanel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->parentWidget(), window->leftBackgoundview());
    QCOMPARE(panel->geometry(), window->leftBackgoundview()->rect());
    QCOMPARE(window->editItem(), video);
    // The window and the timeline session both report the same edited item.
    QCOMPARE(session.editedItem(), video);

    // The same clip again: its panel stays.
    window->editTrack(video);
    // Still only one panel made: editing the same item again does not reload it.
    QCOMPARE(loaders.made.size(), 1);
    QCOMPARE(window->editPanel(), panel.data());

    // Neither a selection nor a cleared one touches the edit.
    session.select(text);
    session.clearSelection();
    QCOMPARE(window->editItem(), video);
    QCOMPARE(window->editPanel(), panel.data());

    // Another clip's edit replaces the panel.
    window->editTrack(text);
    QCOMPARE(window->editPanelKind(), Panel::Text);
    // The old panel may be deleted after the call returns, so the guarded pointer is polled until
    // it clears.
    QTRY_VERIFY(!panel);
    QCOMPARE(window->editItem(), text);

    // A filter has no panel: the open one goes and nothing opens.
    QPointer<QWidget> textPanel = window->editPanel();
    window->editTrack(filter);
    QCOMPARE(window->editPanelKind(), Panel::None);
    QTRY_VERIFY(!textPanel);
    QVERIFY(!window->editItem());
    // `made` stays at 2 (video, then text), because the filter opened nothing.
    QCOMPARE(loaders.made.size(), 2);

    // The end of another clip's edit leaves the panel; the end of its own removes it.
    window->editTrack(audio);
    QCOMPARE(window->editPanelKind(), Panel::Audio);
    // `endEdit` returns false for an item that is not being edited and leaves the panel alone. It
    // returns true for the edited item and closes its panel.
    QVERIFY(!session.endEdit(video));
    QCOMPARE(window->editPanelKind(), Panel::Audio);
    QVERIFY(session.endEdit(audio));
    QCOMPARE(window->editPanelKind(), Panel::None);
    QVERIFY(!window->editItem());
}

void tst_QMMainWindow::cropAndBlurStartTheirEditAfterTheOldPanelIsGone_data()
{
    QTest::addColumn<bool>("crop");
    QTest::newRow("crop") << true;
    QTest::newRow("blur") << false;
}

void tst_QMMainWindow::cropAndBlurStartTheirEditAfterTheOldPanelIsGone()
{
    QFETCH(bool, crop);
    using Panel = QMMainWindow::EditPanel;
    PanelLoaders loaders;
    QMMainWindow *window = load();
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    QList<QMTrackModelPtr> tracks = QMTrackManager::trackManager().tracklists();
    const QMAVBaseItemPtr first = std::make_shared<QMAVVideoItem>();
    const QMAVBaseItemPtr second = std::make_shared<QMAVPhotoItem>();
    // Two clips on the main track: a video first, then a photo.
    tracks[0] = std::make_shared<QMTrackModel>(QMAVTrackCode::MainVideo, 0, QList<QMAVBaseItemPtr>{first, second});
    QMTrackManager::trackManager().edits().replaceTracks(tracks);

    // Crop and blur open on a main-track clip, nothing else.
    window->cutEditTrack({});
    window->cutEditTrack(std::make_shared<QMAVVideoItem>()); // on no track
    window->guassFileEdit(std::make_shared<QMAVAudioItem>());
    QCOMPARE(window->editPanelKind(), Panel::None);
    QVERIFY(!builder.editItem());

    // The first clip's blur panel, in the engine's edit mode for that clip.
    window->guassFileEdit(first);
    QPointer<QWidget> old = window->editPanel();
    QVERIFY(old);
    QCOMPARE(builder.editItem(), first);

    // The second clip's panel replaces it, and the engine edits the second clip.
    if (crop)
        window->cutEditTrack(second);
    else
        window->guassFileEdit(second);
    QCOMPARE(window->editPanelKind(), crop ? Panel::Cut : Panel::Gauss);
    // The last loader call received the second clip; the old panel's destruction is then polled
    // for.
    QCOMPARE(loaders.made.constLast().second, second);
    QTRY_VERIFY(!old);
    QCOMPARE(builder.editItem(), second);
    QCOMPARE(window->editItem(), second);

    // Deleting the first clip leaves the edit alone; deleting the second ends it, panel and engine mode.
    QVERIFY(QMTrackManager::trackManager().commands().deleteClip(first));
    QCOMPARE(window->editItem(), second);
    QCOMPARE(builder.editItem(), second);
    // Deleting the edited clip ends both the panel and the engine's edit mode.
    QVERIFY(QMTrackManager::trackManager().commands().deleteClip(second));
    QCOMPARE(window->editPanelKind(), Panel::None);
    QVERIFY(!builder.editItem());
}

// The more menu, its language list and its help list: white rows, titles
// 51, 51, 51 turning white on 92, 159, 228.
void tst_QMMainWindow::moreMenuAndItsListsAreLight()
{
    QMMainWindow *window = load();
    QMMenu *menu = window->actionForMore();
    QVERIFY(menu);
    const MenuLook look{Qt::white, QColor(51, 51, 51), Qt::white, QColor(92, 159, 228), QColor()};
    const struct
    {
        const char *name;
        const QMMenu *menu;
    } rows[] = {{"more menu", menu}, {"language list", menu->items().at(1)->subMenu()},
                {"help list", menu->items().at(2)->subMenu()}};
    // Faults from all three menus are collected together, each prefixed with its menu's name, so
    // one run shows every mismatch.
    QStringList faults;
    for (const auto &row : rows)
        for (const QString &fault : menuLookFaults(row.menu, look))
            faults << QStringLiteral("%1: %2").arg(QLatin1String(row.name), fault);
    // Closed before the verdict, because a failing `QVERIFY2` returns from the test and would
    // leave the menu open.
    menu->close();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

OVRIN_TEST_MAIN(tst_QMMainWindow)
#include "tst_QMMainWindow.moc"
