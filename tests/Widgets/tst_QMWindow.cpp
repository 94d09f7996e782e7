/*
 * Qt Test cases for QMWindow, a frameless window with a title bar, close, zoom and minimise
 * buttons, and a content view, tested both as a top-level window and as a child panel inside a
 * plain host widget. Top-level cases get a shown window from shownWindow(). Panel cases let a
 * stack-allocated host own the panel and show the host. Input goes through the WidgetTest helpers
 * (showAndWait, click, drag) and QTest mouse calls. Data-driven cases pair each slot with a _data
 * slot that supplies its rows.
 */
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindow.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Widgets/WidgetTestSupport.h"
#include "TestSupport/TestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>

using namespace WidgetTest;

class tst_QMWindow : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QMWindow> shownWindow(const QRect &frame)
    {
        // Returns null when the window never appears, so every caller checks the result with
        // QVERIFY before using it. The geometry is set before showing so the window opens at that
        // frame.
        auto window = std::make_unique<QMWindow>();
        window->setGeometry(frame);
        if (!showAndWait(*window))
            return nullptr;
        return window;
    }

private slots:
    // The window is never shown, so this checks only the layout done on resize. The content view
    // fills the whole window and the title bar overlaps its top 32 pixels. QRect::right() is x +
    // width - 1, so 399 means the close button ends flush with the 400-wide bar.
    void partsCoverTheWindow()
    {
        QMWindow window;
        window.resize(400, 300);
        window.setTitleBarHeight(32);
        QCOMPARE(window.contextView()->geometry(), QRect(0, 0, 400, 300));
        QCOMPARE(window.titleBar()->geometry(), QRect(0, 0, 400, 32));
        QCOMPARE(window.closeButton()->parentWidget(), window.titleBar());
        QCOMPARE(window.closeButton()->geometry().right(), 399);
    }

    // Checks that the title stays in step both ways: through the window's setter and through the
    // bar's own setter, ending with the same text in the bar label, windowTitle() and title().
    void titleSetsBarAndWindowTitle()
    {
        QMWindow window;
        window.setTitle(QStringLiteral("Holiday.ve"));
        QCOMPARE(window.titleBar()->winTitle()->text(), QStringLiteral("Holiday.ve"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Holiday.ve"));
        window.titleBar()->setTitle(QStringLiteral("untitled"));
        QCOMPARE(window.windowTitle(), QStringLiteral("untitled"));
        QCOMPARE(window.title(), QStringLiteral("untitled"));
    }

    void hiddenButtonsLeaveNoGap_data()
    {
        QTest::addColumn<bool>("hideMin");
        QTest::addColumn<bool>("hideZoom");
        QTest::addColumn<int>("closeRight");
        QTest::addColumn<int>("zoomRight");
        QTest::addColumn<int>("minRight");
        // Right edges of the buttons, each 40 wide, from the bar's right end (400); -1: hidden.
        QTest::newRow("all shown") << false << false << 400 << 360 << 320;
        QTest::newRow("dialog: min and zoom hidden") << true << true << 400 << -1 << -1;
        QTest::newRow("only zoom hidden") << false << true << 400 << -1 << 360;
        QTest::newRow("only min hidden") << true << false << 400 << 360 << -1;
    }

    // Buttons pack leftwards from the bar's right end in the order close, zoom, minimise, and a
    // hidden button gives up its slot. With only zoom hidden, minimise moves into zoom's slot and
    // ends at 360. The window is already shown when buttons are hidden, so the layout must follow
    // visibility changes at run time.
    void hiddenButtonsLeaveNoGap()
    {
        QFETCH(bool, hideMin);
        QFETCH(bool, hideZoom);
        QFETCH(int, closeRight);
        QFETCH(int, zoomRight);
        QFETCH(int, minRight);
        auto window = shownWindow(QRect(50, 50, 400, 300));
        QVERIFY(window);
        window->minButton()->setHidden(hideMin);
        window->zoomButton()->setHidden(hideZoom);
        // One is added to right() to get the exclusive edge used by the data rows, so a button
        // covering pixels 360 to 399 reports 400.
        auto rightOf = [](QMHoverButton *b) { return b->isHidden() ? -1 : b->geometry().right() + 1; };
        QCOMPARE(rightOf(window->closeButton()), closeRight);
        QCOMPARE(rightOf(window->zoomButton()), zoomRight);
        QCOMPARE(rightOf(window->minButton()), minRight);
    }

    void titleBarDragMovesTopLevelWindow()
    {
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        const QPoint start = window->pos();
        // The press at x = 150 lies in the bar, left of the buttons. QTRY_COMPARE waits because
        // the platform may move a top-level window asynchronously.
        drag(window->titleBar(), QPoint(150, 15), QPoint(50, 30));
        QTRY_COMPARE(window->pos(), start + QPoint(50, 30));
    }

    void clickWithoutMovingLeavesWindowInPlace()
    {
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        const QPoint start = window->pos();
        click(window->titleBar(), QPoint(150, 15));
        // The button is already released, so this one-pixel hover must not be treated as a drag.
        QTest::mouseMove(window->windowHandle(), QPoint(151, 16));
        QCOMPARE(window->pos(), start);
    }

    void backgroundDragNeedsMovableByBackground_data()
    {
        QTest::addColumn<bool>("movable");
        QTest::newRow("movable by background") << true;
        QTest::newRow("not movable by background") << false;
    }

    void backgroundDragNeedsMovableByBackground()
    {
        QFETCH(bool, movable);
        // The label ignores presses, so they fall through to the content view. The window moves by
        // the drag only when movable-by-background is on. The label is parented to the content
        // view and is destroyed with the window.
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        window->setMovableByWindowBackground(movable);
        auto *picture = new QLabel(window->contextView()); // takes no presses itself
        picture->setGeometry(50, 100, 200, 100);
        picture->show();
        const QPoint start = window->pos();
        drag(picture, QPoint(20, 20), QPoint(40, 30));
        QCOMPARE(window->pos(), movable ? start + QPoint(40, 30) : start);
    }

    void childPanelDragStaysInsideItsParent_data()
    {
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inside") << QPoint(30, 20) << QPoint(80, 70);
        QTest::newRow("past the bottom right") << QPoint(1000, 1000) << QPoint(400, 300);
        QTest::newRow("past the top left") << QPoint(-1000, -1000) << QPoint(0, 0);
    }

    // Panel drags are clamped so the panel stays inside the host. A drag of (30, 20) moves (50,
    // 50) to (80, 70). Huge drags stop at (0, 0) or at the host size minus the panel size: 600 -
    // 200 = 400 and 400 - 100 = 300.
    void childPanelDragStaysInsideItsParent()
    {
        QFETCH(QPoint, drag);
        QFETCH(QPoint, expected);
        QWidget host;
        host.setGeometry(100, 100, 600, 400);
        auto *panel = new QMWindow(&host);
        panel->setGeometry(50, 50, 200, 100);
        QVERIFY(showAndWait(host));
        // Written as WidgetTest::drag because the fetched QPoint named drag hides the helper
        // function.
        WidgetTest::drag(panel->titleBar(), QPoint(40, 15), drag); // left of the buttons
        QCOMPARE(panel->pos(), expected);
    }

    // A replacement action passed to setAction runs instead of closing, so the window stays
    // visible. A second window with the default action hides when its close button is clicked.
    void closeButtonClosesOrRunsReplacedAction()
    {
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        int asked = 0;
        window->closeButton()->setAction([&asked](QMHoverButton *) { ++asked; });
        click(window->closeButton(), QPoint(20, 15));
        QCOMPARE(asked, 1);
        QVERIFY(window->isVisible());

        auto other = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(other);
        click(other->closeButton(), QPoint(20, 15));
        QVERIFY(!other->isVisible());
    }

    // A second click on zoom must restore the window. isZoomed() follows the maximised state for a
    // top-level window.
    void zoomButtonTogglesMaximised()
    {
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        click(window->zoomButton(), QPoint(20, 15));
        QTRY_VERIFY(window->isMaximized());
        QVERIFY(window->isZoomed());
        click(window->zoomButton(), QPoint(20, 15));
        QTRY_VERIFY(!window->isMaximized());
    }

    void doubleClickOnTitleZoomsUnlessZoomIsHidden_data()
    {
        QTest::addColumn<bool>("zoomHidden");
        QTest::newRow("zoom shown") << false;
        QTest::newRow("zoom hidden") << true;
    }

    // A double-click on the title area zooms only while the zoom button is visible. A hidden zoom
    // button also disables zooming by double-click.
    void doubleClickOnTitleZoomsUnlessZoomIsHidden()
    {
        QFETCH(bool, zoomHidden);
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        window->zoomButton()->setHidden(zoomHidden);
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(150, 15));
        QTRY_COMPARE(window->isMaximized(), !zoomHidden);
    }

    void minButtonMinimises()
    {
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        click(window->minButton(), QPoint(20, 15));
        QTRY_VERIFY(window->windowState() & Qt::WindowMinimized);
    }

    // A zoomed panel fills its host's rect rather than a screen. Zooming again restores the exact
    // geometry it had before.
    void childPanelZoomFillsParentAndGoesBack()
    {
        QWidget host;
        host.resize(600, 400);
        auto *panel = new QMWindow(&host);
        panel->setGeometry(50, 50, 200, 100);
        QVERIFY(showAndWait(host));
        click(panel->zoomButton(), QPoint(20, 15));
        QCOMPARE(panel->geometry(), host.rect());
        QVERIFY(panel->isZoomed());
        click(panel->zoomButton(), QPoint(20, 15));
        QCOMPARE(panel->geometry(), QRect(50, 50, 200, 100));
        QVERIFY(!panel->isZoomed());
    }

    // Closing a panel hides only the panel; the host stays shown.
    void childPanelCloseHidesOnlyThePanel()
    {
        QWidget host;
        host.resize(600, 400);
        auto *panel = new QMWindow(&host);
        panel->setGeometry(50, 50, 200, 100);
        QVERIFY(showAndWait(host));
        click(panel->closeButton(), QPoint(20, 15));
        QVERIFY(!panel->isVisible());
        QVERIFY(host.isVisible());
    }

    // Each grip lies within two pixels of an edge. Bottom right grows the window to 450 by 330.
    // Dragging the left edge 40 to the right gives x = 140 and width 360, keeping the right edge
    // at 500. Dragging the top edge down 250 would leave height 50, but the minimum of 200 stops
    // it at top 200, keeping the bottom at 400.
    void edgesResizeTopLevelWindow_data()
    {
        QTest::addColumn<QPoint>("grip");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<bool>("fixedSize");
        QTest::addColumn<QRect>("expected");
        const QRect start(100, 100, 400, 300);
        QTest::newRow("bottom right") << QPoint(398, 298) << QPoint(50, 30) << false << QRect(100, 100, 450, 330);
        QTest::newRow("left edge") << QPoint(1, 150) << QPoint(40, 0) << false << QRect(140, 100, 360, 300);
        QTest::newRow("top edge, limited by the minimum height")
            << QPoint(200, 1) << QPoint(0, 250) << false << QRect(100, 200, 400, 200);
        QTest::newRow("fixed size does not resize") << QPoint(398, 298) << QPoint(50, 30) << true << start;
    }

    void edgesResizeTopLevelWindow()
    {
        QFETCH(QPoint, grip);
        QFETCH(QPoint, drag);
        QFETCH(bool, fixedSize);
        QFETCH(QRect, expected);
        auto window = shownWindow(QRect(100, 100, 400, 300));
        QVERIFY(window);
        if (fixedSize)
            window->setFixedSize(400, 300);
        else
            window->setMinimumSize(200, 200);
        // The pointer is moved onto the grip before the drag, so the press lands on a spot the
        // window has already seen the pointer hover over.
        QTest::mouseMove(window->windowHandle(), grip);
        WidgetTest::drag(window.get(), grip, drag);
        QTRY_COMPARE(window->geometry(), expected);
    }

    void childPanelBecomesKeyUnlessDisabled_data()
    {
        QTest::addColumn<bool>("keyEnabled");
        QTest::newRow("may become key") << true;
        QTest::newRow("may not become key") << false;
    }

    // The host is activated and focus is parked in the outside field first, so focus can move into
    // the panel's field only through makeKeyWindow(). With the key window disabled, both key state
    // and focus must stay unchanged.
    void childPanelBecomesKeyUnlessDisabled()
    {
        QFETCH(bool, keyEnabled);
        QWidget host;
        host.resize(600, 400);
        auto *outside = new QLineEdit(&host);
        outside->setGeometry(10, 350, 100, 24);
        auto *panel = new QMWindow(&host);
        panel->setGeometry(50, 50, 300, 200);
        auto *field = new QLineEdit(panel->contextView());
        field->setGeometry(20, 60, 100, 24);
        panel->setKeyWindowEnable(keyEnabled);
        QVERIFY(showAndWait(host));
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        outside->setFocus();
        panel->makeKeyWindow();
        QCOMPARE(panel->isKeyWindow(), keyEnabled);
        QCOMPARE(field->hasFocus(), keyEnabled);
    }

    // Parenting decides the role: with a parent the widget is a child panel, and without one it is
    // a frameless top-level window. After setParent(nullptr) the host no longer owns the panel, so
    // the unique_ptr takes it over. Once it is parented to the host again, release() hands
    // ownership back so the panel is deleted exactly once.
    void reparentingSwitchesBetweenPanelAndWindow()
    {
        QWidget host;
        auto *panel = new QMWindow(&host);
        QVERIFY(panel->isChildPanel());
        panel->setParent(nullptr);
        std::unique_ptr<QMWindow> owned(panel);
        QVERIFY(owned->isWindow());
        QVERIFY(owned->windowFlags() & Qt::FramelessWindowHint);
        owned->setParent(&host);
        QVERIFY(owned->isChildPanel());
        owned.release();
    }
};

// The moc output is included after the main macro because the Q_OBJECT test class is declared in
// this source file.
OVRIN_TEST_MAIN(tst_QMWindow)
#include "tst_QMWindow.moc"
