// The main window as a user meets it: keys, presses, panes and file panels.

#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMLibraryPaneView.h"
#include "Library/QMMediaLibraryView.h"
#include "Library/QMSourceImportController.h"
#include "Platform/StandardFolders.h"
#include "Preview/QMAVPreView.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSetWindow.h"
#include "Shell/QMSideBar.h"
#include "Shell/QMSideBarButtonCell.h"
#include "Shell/QMSplitView.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/MediaFixtures.h"
#include "Timeline/QMTrackView.h"
#include "Timeline/QMTimeShaftView.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMImageCollectionViewItem.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMSlider.h"
#include <QScrollBar>
#include "Timeline/QMTrackScrollView.h"
#include "Utils/AppSettings.h"

#include <QFileDialog>
#include <algorithm>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;

namespace {

// A key as the window system delivers it: through the window's shortcuts to the focused widget.
void typeKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    // Both a press and a release go in, in that order, so handlers that act on either one see a
    // whole keystroke. The text argument carries the typed character, as the space and "s" calls
    // below pass it.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(window->windowHandle(), type, key, modifiers, text);
}

// Returns the first visible file dialog among the window's descendants, or null when none shows.
// Hidden dialogs left from earlier opens are skipped, so a panel that has closed does not count.
QFileDialog *openPanel(QWidget *window)
{
    for (QFileDialog *panel : window->findChildren<QFileDialog *>()) {
        if (panel->isVisible())
            return panel;
    }
    // Null lets callers QVERIFY that a panel opened, or QTRY_VERIFY that it went away, as the
    // import test does after each reject.
    return nullptr;
}

// Creates an empty file, or truncates an existing one, since WriteOnly implies Truncate. Only the
// path matters here; the contents never do.
void touch(const QString &path)
{
    QFile file(path);
    // A failure only logs a warning; the test goes on and fails later at whatever expected the
    // file.
    if (!file.open(QIODevice::WriteOnly))
        qWarning("cannot write %s", qUtf8Printable(path));
}

} // namespace

// Each slot drives a newly shown main window through events or its own actions and checks what a
// user would see. init and cleanup bracket every test, so the import opener and the fake prompts
// and services start afresh each time.
class tst_QMMainWindowUse : public QObject
{
    Q_OBJECT

private slots:
    // Runs once and makes the ten-second blue clip shared by every test that needs media.
    void initTestCase();
    void init();
    void cleanup();
    void spaceBarPlaysInThePreviewAndSEverywhere();
    void keyboardComesBackWhenASheetOrDialogCloses_data();
    void keyboardComesBackWhenASheetOrDialogCloses();
    void pressesOnTheBackgroundMoveTheWindow_data();
    void pressesOnTheBackgroundMoveTheWindow();
    void everySideBarTabStaysReachable();
    void importPanelsTakeSeveralFilesFromTheLastFolder_data();
    void importPanelsTakeSeveralFilesFromTheLastFolder();
    void fiveRowsShowAtTheDefaultSize();
    void everyStartOpensWithTheSamePanes();
    void zoomKeepsThePlayheadsTimeAndTheScrollAndTheFilmStrips();
    void afterAnOpenTheTimeShowsTheSameEverywhere();
    void theFirstPlusOfAnOverlayTileAddsIt();

private:
    // Shows the main window through showMainWindow, passing host on. Tests call it either bare or
    // with an AppDelegate whose exits they count.
    QMMainWindow *load(QMShellHost *host = nullptr);
    // Records the prompts the window asks for, such as the save-changes question the quit test
    // counts.
    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<FakeSystemServices> m_services;
    // Holds the generated clip, the saved project and the holiday folder, all removed with the
    // test object.
    QTemporaryDir m_media;
    // Path of the clip made in initTestCase. If it is empty, generation failed and initTestCase
    // fails the whole case.
    QString m_clip;
};

void tst_QMMainWindowUse::initTestCase()
{
    // Without a writable temporary folder no media can be made, so everything stops here.
    QVERIFY(m_media.isValid());
    // A tiny 32 by 18 clip keeps generation and decoding quick. Later tests rely on its length:
    // sixteen copies give the zoom test's 160 s, and two give the 20.00 s shown after an open.
    m_clip = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("clip.mp4"), Qt::blue, 10.0, QSize(32, 18),
                                       false);
    QVERIFY(!m_clip.isEmpty());
}

void tst_QMMainWindowUse::init()
{
    // The program goes back to its starting state, and the import opener to an empty function, so
    // one test's hook never reaches the next.
    resetProgram();
    QMMainMenu::setImportOpener({});
    // Fresh fakes per test, so counts such as saveChangesRequests start at zero.
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_services = std::make_unique<FakeSystemServices>();
}

void tst_QMMainWindowUse::cleanup()
{
    // The opener is cleared first because the import test's hook captures that test's locals by
    // reference, and those are gone once the test returns.
    QMMainMenu::setImportOpener({});
    m_services.reset();
    m_prompts.reset();
    resetProgram();
    // Puts the dispatch time scale back to 1.0 in case a test changed it.
    setDispatchTimeScale(1.0);
}

QMMainWindow *tst_QMMainWindowUse::load(QMShellHost *host)
{
    return showMainWindow(host);
}

void tst_QMMainWindowUse::spaceBarPlaysInThePreviewAndSEverywhere()
{
    QMMainWindow *window = load();
    CompositionTestSupport::appendMainClip(m_clip);
    // Waits until the builder has no update scheduled after the append, so no key is pressed
    // before the player has the composition.
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QMAVPreView *preview = window->preView();
    QVERIFY(!preview->isPlaying());
    // The preview's flag and the shared player must agree, so a key that toggles only one of them
    // fails.
    const auto playing = [preview](bool on) {
        return preview->isPlaying() == on && QMAVVideoPlayer::sharedInstance().isPlaying() == on;
    };

    // The focus in the timeline, then in the library: the space bar is not theirs
    // to play with; "s", the play button's key, plays and pauses from anywhere.
    for (QWidget *focus : {static_cast<QWidget *>(window->trackView()), static_cast<QWidget *>(window->mediaLibraryView())}) {
        // A focus policy that accepts setFocus is needed for the focus to land there. The
        // QTRY_COMPARE then waits until the application reports it.
        focus->setFocusPolicy(Qt::StrongFocus);
        focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focus);
        typeKey(window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(playing(false));
        // Two presses of "s": the first plays and the second pauses. Each pass therefore ends
        // paused, and the next focus starts from the same state.
        typeKey(window, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        QVERIFY(playing(true));
        typeKey(window, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        QVERIFY(playing(false));
    }

    // A click on the picture gives the preview the keyboard: the space bar plays and pauses.
    QWidget *picture = preview->pictureView();
    // A click in the picture's middle. The check below accepts focus on any descendant of the
    // preview, not only the picture.
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
    QTRY_VERIFY(QApplication::focusWidget() && preview->isAncestorOf(QApplication::focusWidget()));
    typeKey(window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QVERIFY(playing(true));
    typeKey(window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QVERIFY(playing(false));
}

void tst_QMMainWindowUse::keyboardComesBackWhenASheetOrDialogCloses_data()
{
    // Each row names the panel or dialog to open. After it closes, the test checks that the main
    // window gets the keyboard back.
    QTest::addColumn<QString>("what");
    QTest::newRow("save panel") << "save";
    QTest::newRow("import panel") << "import";
    QTest::newRow("library's import panel") << "libraryImport";
    QTest::newRow("settings dialog") << "settings";
    QTest::newRow("import sheet's closing list, by Return") << "importSheet";
}

void tst_QMMainWindowUse::keyboardComesBackWhenASheetOrDialogCloses()
{
    QFETCH(QString, what);
    // A local delegate as host. Its exit function only counts, so a quit that went through shows
    // as exits above zero instead of ending the run.
    AppDelegate delegate;
    int exits = 0;
    delegate.setExitFunction([&exits] { ++exits; });
    QMMainWindow *window = load(&delegate);

    if (what == QLatin1String("importSheet")) {
        // A folder whose one file the library does not take: the sheet stays to say so.
        const QString folder = TestEnvironment::home() + QStringLiteral("/not-media");
        // mkpath succeeds even if the folder exists from an earlier run, and touch then only
        // truncates the file.
        QDir().mkpath(folder);
        touch(folder + QStringLiteral("/notes.txt"));
        window->mainMenu()->importDocumentSubItem()->trigger();
        QFileDialog *panel = openPanel(window);
        QVERIFY(panel);
        // The folder path itself is selected, so the import works on a whole folder.
        panel->selectFile(folder);
        // The cast reaches accept through QDialog's public slot. The call still dispatches to the
        // file dialog's own accept, which takes the selection.
        static_cast<QDialog *>(panel)->accept();
        // QPointer reads null once the controller is deleted, which is how the last wait sees the
        // sheet go.
        QPointer<QMSourceImportController> sheet;
        // The assignment inside the condition looks the controller up again on every retry, until
        // one exists and reports it is finished.
        QTRY_VERIFY((sheet = window->findChild<QMSourceImportController *>()) && sheet->isFinished());
        QVERIFY(sheet->isSheetOpen());
        // Return is sent only once the sheet's window is active, so the key reaches the sheet and
        // not the main window.
        QTRY_COMPARE(QApplication::activeWindow(), sheet->window());
        typeKey(sheet->window(), Qt::Key_Return);
        QTRY_VERIFY(!sheet);
    } else if (what == QLatin1String("settings")) {
        window->mainMenu()->settingItem()->trigger();
        // openPanelOfClass returns the window's open settings panel, or null.
        QMSetWindow *settings = QMBaseWindow::openPanelOfClass<QMSetWindow>(window);
        QVERIFY(settings);
        // The settings panel must first take the keyboard, so the return of focus below is a real
        // hand-back.
        QTRY_VERIFY(settings->isAncestorOf(QApplication::focusWidget()));
        settings->closeButton()->click();
        QTRY_VERIFY(!QMBaseWindow::openPanelOfClass<QMSetWindow>(window));
    } else {
        // The other three rows each open a file panel: the menu's save item, the menu's import
        // item, or the library's import with argument 0.
        if (what == QLatin1String("save"))
            window->mainMenu()->saveFileItem()->trigger();
        else if (what == QLatin1String("import"))
            window->mainMenu()->importFileSubItem()->trigger();
        else
            window->mediaLibraryView()->onImportFile(0);
        QFileDialog *panel = openPanel(window);
        QVERIFY(panel);
        // The panel is rejected only once it is the active window. That proves the main window
        // really lost activation before the checks below.
        QTRY_COMPARE(QApplication::activeWindow(), panel);
        panel->reject();
    }

    // The window has the keyboard again: Ctrl+Q works without a click first.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // Besides being active, the window must have a focused widget inside it, or the shortcut below
    // would have no target.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->window(), window);
    // Ctrl+Q through the window's shortcuts. The one recorded question shows the key reached
    // quitting, and exits staying zero shows the run was not ended.
    typeKey(window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(m_prompts->saveChangesRequests.size(), 1); // the quit's question, also for an unchanged project
    QCOMPARE(exits, 0);
}

void tst_QMMainWindowUse::pressesOnTheBackgroundMoveTheWindow_data()
{
    // where picks the widget to press on; moves says whether the drag must move the window.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("moves");
    // Nothing takes a press there: the window moves with it.
    QTest::newRow("the preview host's margin") << "previewMargin" << true;
    // A control takes it: the window stays.
    QTest::newRow("a library tab") << "tab" << false;
    QTest::newRow("the main row's empty lane space") << "lane" << false;
    QTest::newRow("the divider over the timeline") << "divider" << false;
}

void tst_QMMainWindowUse::pressesOnTheBackgroundMoveTheWindow()
{
    QFETCH(QString, where);
    QFETCH(bool, moves);
    QMMainWindow *window = load();
    QWidget *target = nullptr;
    QPoint local;
    if (where == QLatin1String("previewMargin")) {
        target = window->preBgView();
        local = QPoint(target->width() / 2, 2); // above the preview, which starts 5 points down
    } else if (where == QLatin1String("tab")) {
        // Row 2's tab cell is the control under the press.
        target = window->sideBar()->cellForItem(2);
        local = target->rect().center();
    } else if (where == QLatin1String("lane")) {
        // 20 points in from the right of row 0's lane, at mid-height, is used as empty lane space.
        target = window->trackView()->laneViewAtRow(0);
        local = QPoint(target->width() - 20, target->height() / 2);
    } else {
        // Handle 1 lies between the splitter's first and second panes; QSplitter never shows
        // handle 0.
        target = window->horSplitView()->handle(1);
        local = target->rect().center();
    }
    QVERIFY(target && target->isVisible());
    // childAt must return the target itself. Otherwise a child lying over that point would take
    // the press, and the test would measure that child instead.
    QCOMPARE(window->childAt(target->mapTo(window, local)), target);
    const QPoint before = window->pos();
    const QSize size = window->size();
    // A press, then four moves of (30, 20) each reaching (120, 80), then the release there: a drag
    // far longer than any start distance.
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(target, local + QPoint(30 * step, 20 * step));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(120, 80));
    // A move is awaited with QTRY because the window system may apply the new position later. A
    // still window is compared at once.
    if (moves)
        QTRY_VERIFY(window->pos() != before);
    else
        QCOMPARE(window->pos(), before);
    // The window's size never changes: the drag moves it, it does not resize it.
    QCOMPARE(window->size(), size);
    // The flag stays on in every row, so the rows that do not move are held by the control under
    // the press, not by this setting.
    QVERIFY(window->isMovableByWindowBackground());
}

void tst_QMMainWindowUse::everySideBarTabStaysReachable()
{
    QMMainWindow *window = load();
    QMSideBar *bar = window->sideBar();
    // Six tabs, rows 0 to 5; the click at the end uses the last one.
    QCOMPARE(bar->numberOfRows(), 6);
    // The shortest window, the library pane dragged as short as it goes.
    window->resize(window->minimumSize());
    // The minimum size plus the first divider pulled to 0 gives the side bar the least room it can
    // get.
    window->horSplitView()->moveDivider(0, 0);
    // Lets the layout run before any positions are read.
    QCoreApplication::processEvents();
    for (int row = 0; row < bar->numberOfRows(); ++row) {
        QMSideBarButtonCell *tab = bar->cellForItem(row);
        const QRect inBar(tab->mapTo(bar, QPoint(0, 0)), tab->size());
        // The allowed rectangle runs from y = -2 to the bar's last row. A tab starting at -2
        // passes; one starting at -3, or ending below the bar, fails.
        QVERIFY2(QRect(QPoint(0, -2), bar->size() + QSize(0, 2)).contains(inBar),
                 qPrintable(QStringLiteral("tab %1 at %2..%3 in a bar %4 high")
                                .arg(row).arg(inBar.top()).arg(inBar.bottom()).arg(bar->height())));
    }
    // The last tab still answers a click.
    QTest::mouseClick(bar->cellForItem(5), Qt::LeftButton);
    QCOMPARE(bar->selectedIndex(), 5);
    // libraryViews is indexed like the tabs, so tab 5 must show view 5.
    QVERIFY(window->libraryViews().at(5)->isVisible());
}

void tst_QMMainWindowUse::importPanelsTakeSeveralFilesFromTheLastFolder_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("File > Import Files") << true;
    QTest::newRow("the library's import button") << false;
}

void tst_QMMainWindowUse::importPanelsTakeSeveralFilesFromTheLastFolder()
{
    QFETCH(bool, fromMenu);
    const QString videos = StandardFolders::videos();
    // The Videos folder is emptied and made again, so the first panel opens in a folder that
    // exists.
    QDir(videos).removeRecursively();
    QVERIFY(QDir().mkpath(videos));
    const QString elsewhere = QDir(m_media.path()).filePath(QStringLiteral("holiday"));
    QVERIFY(QDir().mkpath(elsewhere));
    // One video and one picture. They are empty files; only their names and folder matter.
    const QStringList chosen{elsewhere + QStringLiteral("/a.mp4"), elsewhere + QStringLiteral("/b.png")};
    for (const QString &path : chosen)
        touch(path);

    QStringList imported;
    // The hook records the chosen paths and calls completion at once, so the import ends within
    // the accept call.
    QMMainMenu::setImportOpener([&](QWidget *, const QStringList &paths, std::function<void()> completion) {
        imported += paths;
        completion();
    });
    QMMainWindow *window = load();
    // Opens the import panel from the opener this row tests and returns it, or null.
    auto openImport = [&] {
        if (fromMenu)
            window->mainMenu()->importFileSubItem()->trigger();
        else
            window->mediaLibraryView()->onImportFile(0);
        return openPanel(window);
    };

    // First time: the Videos folder; several files at once.
    QFileDialog *panel = openImport();
    QVERIFY(panel);
    // Both sides are canonical, so links or separators in the Videos path cannot fail the compare.
    QCOMPARE(QDir(panel->directory()).canonicalPath(), QDir(videos).canonicalPath());
    // ExistingFiles lets the panel select several existing files at once.
    QCOMPARE(panel->fileMode(), QFileDialog::ExistingFiles);
    panel->setDirectory(elsewhere);
    // Several quoted names in one string are how a file dialog's line takes more than one file.
    panel->selectFile(QStringLiteral("\"a.mp4\" \"b.png\""));
    static_cast<QDialog *>(panel)->accept();
    // Only the menu row compares the hook's paths, in the order they were chosen.
    if (fromMenu)
        QCOMPARE(imported, chosen);

    // Then where the last import was, from either opener.
    for (bool menu : {true, false}) {
        // The comma operator triggers the opener first, then yields the panel it showed.
        QFileDialog *next = menu ? (window->mainMenu()->importFileSubItem()->trigger(), openPanel(window))
                                 : (window->mediaLibraryView()->onImportFile(0), openPanel(window));
        QVERIFY(next);
        QCOMPARE(QDir(next->directory()).canonicalPath(), QDir(elsewhere).canonicalPath());
        next->reject();
        // Waits until the rejected panel is hidden, so the next pass's openPanel cannot pick it
        // up.
        QTRY_VERIFY(!openPanel(window));
    }
}

void tst_QMMainWindowUse::fiveRowsShowAtTheDefaultSize()
{
    QMMainWindow *window = load();
    window->resize(QMMainWindow::kDefaultSize); // the screen of the tests may be smaller
    QTRY_COMPARE(window->size(), QMMainWindow::kDefaultSize);
    QMTimelineCommands &commands = QMTrackManager::trackManager().commands();
    // Six rows: main video, overlay picture, text, filter, overlay, audio.
    QVERIFY(commands.addTemplate(0, QMAVTrackCode::Filter));
    QVERIFY(commands.addTemplate(0, QMAVTrackCode::Overlay));
    QMTrackView *timeline = window->trackView();
    QTRY_COMPARE(timeline->numberOfRowsInTableView(), 6);
    QScrollBar *down = timeline->scrollView()->verticalScrollBar();
    // Scrolled to the top, so row positions count from the view's top edge.
    down->setValue(0);
    const int viewHeight = timeline->scrollView()->viewport()->height();
    // Rows 0 to 4 must end above the viewport's bottom; the sixth may lie below and need
    // scrolling.
    for (int row = 0; row < 5; ++row)
        QVERIFY2(timeline->rowRect(row).bottom() < viewHeight,
                 qPrintable(QStringLiteral("row %1 ends at %2 in a view %3 high")
                                .arg(row).arg(timeline->rowRect(row).bottom()).arg(viewHeight)));
}

void tst_QMMainWindowUse::everyStartOpensWithTheSamePanes()
{
    QMMainWindow *window = load();
    window->resize(QMMainWindow::kDefaultSize);
    QTRY_COMPARE(window->size(), QMMainWindow::kDefaultSize);
    // The sizes at the first start, taken at the default size, are what the next start must show.
    const QList<int> first = window->horSplitView()->sizes();
    const QList<int> firstAcross = window->verSplitView()->sizes();
    // With two panes, divider 0 is the only one.
    QCOMPARE(first.size(), 2);
    // The user drags both dividers: the timeline 60 shorter, the library wider; they stay for this run.
    window->horSplitView()->moveDivider(0, first.at(0) + 60);
    window->verSplitView()->moveDivider(0, 560);
    QCoreApplication::processEvents();
    QCOMPARE(window->horSplitView()->sizes().at(1), first.at(1) - 60);
    QCOMPARE(window->verSplitView()->sizes().at(0), 560);
    // Deleting the window ends this start; the next load builds a new window.
    delete window;

    // The next start opens with the panes of the first.
    QMMainWindow *next = load();
    next->resize(QMMainWindow::kDefaultSize);
    QTRY_COMPARE(next->size(), QMMainWindow::kDefaultSize);
    // (The panes share out the divider's own few points as the splitter lays them out.)
    const int divider = next->horSplitView()->handleWidth();
    QVERIFY2(std::abs(next->horSplitView()->sizes().at(1) - first.at(1)) <= divider,
             qPrintable(QStringLiteral("%1, first %2").arg(next->horSplitView()->sizes().at(1)).arg(first.at(1))));
    QVERIFY2(std::abs(next->verSplitView()->sizes().at(0) - firstAcross.at(0)) <= divider,
             qPrintable(QStringLiteral("%1, first %2").arg(next->verSplitView()->sizes().at(0)).arg(firstAcross.at(0))));
}

void tst_QMMainWindowUse::zoomKeepsThePlayheadsTimeAndTheScrollAndTheFilmStrips()
{
    QMMainWindow *window = load();
    window->resize(QMMainWindow::kDefaultSize);
    QMTimelineCommands &commands = QMTrackManager::trackManager().commands();
    // 160 s of clips: longer than the view at every zoom the steps reach.
    const int clipCount = 16;
    for (int i = 0; i < clipCount; ++i)
        QVERIFY(commands.addMedia(m_clip, QMAVTrackCode::MainVideo));
    QMTrackView *timeline = window->trackView();
    QScrollBar *across = timeline->scrollView()->horizontalScrollBar();
    // The closest zoom, the playhead at 60 s, 300 points into the view.
    while (QMTrackManager::trackManager().timeScale() > QMTimelineGeometry::kZoomSum - QMTimelineGeometry::kSliderMaxValue + 1e-6)
        QTest::mouseClick(timeline->zoomInBtn(), Qt::LeftButton);
    // Waits until the lanes are wider than the view, so there is something to scroll.
    QTRY_VERIFY(across->maximum() > 0);
    timeline->setPlayheadTime(60.0f);
    // Puts the time shaft 300 points from the view's left edge. For example, a shaft at x 2700
    // gives a scroll value of 2400.
    across->setValue(timeline->timeShaftView()->x() - 300);
    // A positive value shows the playhead lay more than 300 points in, so the min checks below
    // have a real scroll to keep.
    QVERIFY(across->value() > 0);

    // Zoom out three times, then in three times, with the buttons: the
    // playhead stays on 60 s wherever that lies now, and the scroll bar stays
    // where it was as far as the lanes' new width lets it.
    QList<QMHoverButton *> steps;
    for (int i = 0; i < 3; ++i)
        steps.append(timeline->zoomOutBtn());
    for (int i = 0; i < 3; ++i)
        steps.append(timeline->zoomInBtn());
    for (QMHoverButton *button : std::as_const(steps)) {
        const int scroll = across->value();
        const double before = QMTrackManager::trackManager().timeScale();
        QTest::mouseClick(button, Qt::LeftButton);
        const double now = QMTrackManager::trackManager().timeScale();
        // Starting at the closest zoom, three outs and three ins never reach a limit, so a click
        // that leaves the scale unchanged fails.
        QVERIFY(now != before);
        QVERIFY(std::abs(timeline->playheadTime() - 60.0f) < 0.01f);
        // The shaft's centre must sit at timelineXForTime(60, new scale), within 0.01 points.
        QVERIFY2(std::abs(timeline->timeShaftView()->centreX() - QMTimelineGeometry::timelineXForTime(60.0, now)) < 0.01,
                 qPrintable(QStringLiteral("%1 vs %2").arg(timeline->timeShaftView()->centreX()).arg(QMTimelineGeometry::timelineXForTime(60.0, now))));
        // The scroll is kept unless the new maximum is smaller. For example, 2400 before with a
        // maximum of 1800 after must read 1800.
        QVERIFY2(across->value() == std::min(scroll, across->maximum()),
                 qPrintable(QStringLiteral("scroll %1 -> %2 (maximum %3) at %4 s per tick")
                                .arg(scroll).arg(across->value()).arg(across->maximum()).arg(now)));
    }

    // Fully zoomed out: every video clip in view shows its film strip.
    while (QMTrackManager::trackManager().timeScale() < QMTimelineGeometry::kZoomSum - QMTimelineGeometry::kSliderMinValue - 1e-6)
        QTest::mouseClick(timeline->zoomOutBtn(), Qt::LeftButton);
    const auto clips = timeline->findChildren<QMVideoTrackPreviewView *>();
    // One preview view per clip, so sixteen.
    QCOMPARE(clips.size(), clipCount);
    // Fully zoomed out the whole project is in view.
    for (QMVideoTrackPreviewView *clip : clips) {
        QVERIFY(clip->isVisible());
        // Every cell must have an object to show and be visible within its window. Cells may take
        // time to fill, hence waits of up to 20000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!clip->cells().isEmpty() && std::all_of(clip->cells().cbegin(), clip->cells().cend(),
                                     [](const QMImageCollectionViewItem *cell) {
                                         return !cell->representedObject().isNull() && cell->isVisibleTo(cell->window());
                                     }), 20000);
    }
}

void tst_QMMainWindowUse::afterAnOpenTheTimeShowsTheSameEverywhere()
{
    QMMainWindow *window = load();
    QMTimelineCommands &commands = QMTrackManager::trackManager().commands();
    // Two ten-second clips make a 20 s project, the total the label shows.
    QVERIFY(commands.addMedia(m_clip, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addMedia(m_clip, QMAVTrackCode::MainVideo));
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    QMAVPreView *preview = window->preView();
    QMTrackView *timeline = window->trackView();
    // -1 means no picture has been shown yet. The connection writes the time of each picture as it
    // is shown.
    double shownAt = -1.0;
    // With preview as the context object, the connection is dropped when the preview is deleted.
    connect(&player, &QMAVVideoPlayer::pictureShown, preview,
            [&shownAt](const QImage &, double seconds) { shownAt = seconds; });

    // The playhead at 13.7 s, the project saved.
    player.seekToTime(CMTimeMake(8220, 600));
    QTRY_COMPARE(preview->timeField()->text(), QStringLiteral("00:00:13.14 / 00:00:20.00"));
    QTRY_VERIFY(std::abs(timeline->playheadTime() - 13.7f) < 0.01f);
    QTRY_VERIFY(std::abs(shownAt - 13.7) < 0.05);
    // Saved inside the temporary media folder, so it is removed with the test.
    const QString path = QDir(m_media.path()).filePath(QStringLiteral("Street.ve"));
    QVERIFY(QMTrackManager::trackManager().saveCurrentVallueWithFilePath(path));

    // File > Open, the same file.
    QTest::keySequence(timeline, QKeySequence::Open);
    QFileDialog *panel = openPanel(window);
    QVERIFY(panel);
    panel->selectFile(path);
    static_cast<QDialog *>(panel)->accept();
    // currentFileName turning to path shows the open has finished.
    QTRY_COMPARE(QMTrackManager::trackManager().currentFileName(), path);

    // The label, the slider, the playhead, the player and its picture: the start, all of them.
    QTRY_COMPARE(preview->timeField()->text(), QStringLiteral("00:00:00.00 / 00:00:20.00"));
    // A value of 0 is time zero whatever the timescale.
    QTRY_COMPARE(player.currentPlayer()->currentTime().value, 0);
    // After the open the player must have shown the first picture, not kept the one at 13.7 s.
    QTRY_COMPARE(shownAt, 0.0);
    QTRY_COMPARE(timeline->playheadTime(), 0.0f);
    QCOMPARE(preview->progressSlider()->doubleValue(), 0.0);
    // The open must leave the preview paused.
    QVERIFY(!preview->isPlaying());
}

void tst_QMMainWindowUse::theFirstPlusOfAnOverlayTileAddsIt()
{
    QMMainWindow *window = load();
    QMTimelineCommands &commands = QMTrackManager::trackManager().commands();
    QVERIFY(commands.addMedia(m_clip, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addTemplate(0, QMAVTrackCode::Filter));
    // Tab 3's view is libraryViews().at(3), the overlay tiles.
    QTest::mouseClick(window->sideBar()->cellForItem(3), Qt::LeftButton);
    // qobject_cast gives null if the view at 3 is not a library pane, and the next line then
    // fails.
    auto *overlays = qobject_cast<QMLibraryPaneView *>(window->libraryViews().at(3));
    QVERIFY(overlays);
    QTRY_VERIFY(overlays->isVisible());
    GVGridView *grid = overlays->gridView();
    // Waits until index 1 has a placed tile; that tile is the one the test adds.
    QTRY_VERIFY(grid->placedItemAtIndex(1));
    GVGridViewItem *tile = grid->placedItemAtIndex(1);
    // The tab's tiles move to their places; the pointer goes onto the tile where it is seen, and onto its "+".
    QTRY_COMPARE(window->childAt(tile->mapTo(window, tile->rect().center())), static_cast<QWidget *>(tile));
    // Moves go to the native window, as the window system delivers them, so the hover handling
    // gets enter and move events.
    QWindow *handle = window->windowHandle();
    QTest::mouseMove(handle, tile->mapTo(window, tile->rect().center()));
    // The "+" must be showing before the pointer goes onto it.
    QTRY_VERIFY(tile->centerButton()->isVisible());
    const QPoint onPlus = tile->centerButton()->mapTo(window, tile->centerButton()->rect().center());
    // The pointer moves onto the "+" before clicking, so the button sees it arrive first.
    QTest::mouseMove(handle, onPlus);
    QTest::mouseClick(handle, Qt::LeftButton, {}, onPlus);

    // One click: the overlay track and its clip, shown in its row and selected.
    QList<QMAVBaseItemPtr> added;
    // Collects the items of every overlay track. Exactly one must exist, so a second track or clip
    // from one click fails.
    for (const QMTrackModelPtr &track : QMTrackManager::trackManager().tracklists())
        if (track->trackCode() == QMAVTrackCode::Overlay)
            added += track->trackItems();
    QCOMPARE(added.size(), 1);
    // The new clip must be the selected item.
    QCOMPARE(commands.selectedItem(), added.first());
    // Some track view in the timeline must hold that item and be visible within the window.
    QTRY_VERIFY(std::any_of(window->trackView()->findChildren<QMBasicTrackView *>().cbegin(),
                            window->trackView()->findChildren<QMBasicTrackView *>().cend(),
                            [&](QMBasicTrackView *view) {
                                return view->trackItem() == added.first() && view->isVisibleTo(window);
                            }));
    // Any fault listed fails the test, and the list is printed one fault per line.
    QVERIFY2(window->trackView()->consistencyFaults().isEmpty(),
             qPrintable(window->trackView()->consistencyFaults().join('\n')));
}

OVRIN_TEST_MAIN(tst_QMMainWindowUse)
#include "tst_QMMainWindowUse.moc"
