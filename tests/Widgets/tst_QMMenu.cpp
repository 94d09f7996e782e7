/*
 * Exercises a popup menu made of clickable rows and separator rows: its layout, choosing rows by
 * mouse and keyboard, hover highlighting, placement at a point or beside an anchor view, submenus,
 * and deleting itself on close. laneMenu builds the same five-row menu for each case, and each
 * row's action is a recorder lambda that appends to m_chosen while it runs. init clears that list,
 * so each case starts with nothing chosen. Menus pop up over one shared window made in
 * initTestCase. Most cases flush DeferredDelete events to confirm that a closed menu released
 * itself; menus set to be kept after closing are deleted by the test.
 */
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Widgets/QMMenuSeparatorItem.h"
#include "Widgets/WidgetTestSupport.h"
#include "TestSupport/TestEnvironment.h"

#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

using namespace WidgetTest;

class tst_QMMenu : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    /** What each action saw, taken while it ran: the menu deletes its rows soon after. */
    struct Choice {
        QMMenuItem *item;
        int tag;
        QString title;
        // Equality ignores title, so a choice compares by row and tag alone.
        bool operator==(const Choice &other) const { return item == other.item && tag == other.tag; }
    };
    QList<Choice> m_chosen;
    
    // Returns a new lambda for each row; all of them capture this and append to the same m_chosen
    // list.
    auto recorder()
    {
        return [this](QMMenuItem *item) { m_chosen.append({item, item->tag(), item->title()}); };
    }

    /** The lane context menu: copy, paste, separator, edit, and a disabled split. */
    QMMenu *laneMenu()
    {
        QMMenu *menu = QMMenu::NewMenu();
        menu->setRowHeight(30);
        menu->setRadius(4);
        QFont font;
        font.setPixelSize(12);
        menu->setItemFont(font);
        menu->setBackgroundColor(Qt::white);
        menu->setXOffsetBetweenIconTitle(-20);
        // The empty string marks where a separator goes, not a row with an empty title.
        const QStringList titles{QStringLiteral("copy"), QStringLiteral("paste"), QString(),
                                 QStringLiteral("edit"), QStringLiteral("split")};
        // Tags count only real rows, so copy, paste, edit and split get 0, 1, 2 and 3, and the
        // separator gets none.
        int tag = 0;
        for (const QString &title : titles) {
            if (title.isEmpty()) {
                QMMenuSeparatorItem *separator = QMMenuSeparatorItem::SeparatorItem();
                separator->setLineWidth(0.5);
                separator->setLineColor(QColor(225, 225, 225));
                menu->addItem(separator);
                continue;
            }
            QMMenuItem *item = QMMenuItem::NewMenuItem(title);
            item->setTag(tag++);
            item->setHoverBackgroundColor(QColor(24, 119, 225));
            item->setTitleColor(QColor(51, 51, 51));
            item->setTitleHoverColor(Qt::white);
            item->setTitleDownColor(Qt::white);
            item->setAction(recorder());
            menu->addItem(item);
        }
        // split is the last item added, so it is the only disabled row.
        menu->items().last()->setEnabled(false);
        return menu;
    }

private slots:
    void initTestCase()
    {
        m_window = new QWidget;
        m_window->setGeometry(20, 20, 300, 200);
        QVERIFY(showAndWait(*m_window));
        // Shown and activated so menus popped over it have a visible, active window to open from.
        m_window->activateWindow();
    }
    void cleanupTestCase() { delete m_window; }
    void init() { m_chosen.clear(); }

    void rowsAreLaidOutByTheMenu()
    {
        QMMenu *menu = laneMenu();
        menu->popMenuToMouseLocation(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QSize size = menu->size();
        // 4 rows of 30, a separator of 1 + 8, and 4 above and below inside the rounded corners.
        QCOMPARE(size.height(), 4 * 30 + 9 + 8);
        QVERIFY(size.width() >= 120);
        // Rows stack from y 4: copy at 4, paste at 34, the 9-high separator at 64, edit at 73 and
        // split at 103, ending at 133; the bottom 4 brings the height to 137.
        QCOMPARE(menu->items().at(0)->geometry(), QRect(0, 4, size.width(), 30));
        QCOMPARE(menu->items().at(2)->geometry(), QRect(0, 64, size.width(), 9));
        QCOMPARE(menu->items().at(3)->geometry().top(), 73);
        menu->close();
    }

    void deletingAMenuOrAnItemKeepsTheListSound()
    {
        QMMenu *menu = laneMenu();
        // Deleting paste directly removes it from items(), so the separator moves up to index 1.
        delete menu->items().at(1);
        QCOMPARE(menu->items().size(), 4);
        QCOMPARE(menu->items().at(1)->isSeparator(), true);
        delete menu; // its items go with it
    }

    void choosingARowCallsItsActionWithTheItem_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expectedTag"); // -1: nothing chosen, the menu stays open
        QTest::newRow("copy") << 0 << 0;
        QTest::newRow("paste") << 1 << 1;
        QTest::newRow("separator") << 2 << -1;
        // edit is the fourth row but has tag 2, because the separator takes no tag.
        QTest::newRow("edit") << 3 << 2;
        QTest::newRow("disabled split") << 4 << -1;
    }

    void choosingARowCallsItsActionWithTheItem()
    {
        QFETCH(int, row);
        QFETCH(int, expectedTag);
        QPointer<QMMenu> menu = laneMenu();
        menu->popMenuToMouseLocation(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QMMenuItem *item = menu->items().at(row);
        QList<QMMenuItem *> signalled;
        // The triggered signal is counted apart from the action, so both must fire exactly once
        // with the clicked item.
        connect(item, &QMMenuItem::triggered, this, [&signalled](QMMenuItem *sender) { signalled << sender; });

        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, item->geometry().center());

        if (expectedTag < 0) {
            QVERIFY(m_chosen.isEmpty());
            QVERIFY(signalled.isEmpty());
            QVERIFY(menu && menu->isVisible());
            menu->close();
        } else {
            QCOMPARE(m_chosen.size(), 1);
            QCOMPARE(m_chosen.first().item, item);
            QCOMPARE(m_chosen.first().tag, expectedTag);
            QCOMPARE(signalled, QList<QMMenuItem *>({item}));
            // Choosing a row closes the menu, which may already be deleted here, so the QPointer
            // is tested before the menu is used.
            QVERIFY(menu.isNull() || !menu->isVisible());
        }
        // The flush covers both paths: the menu closed by the test above and the one closed by
        // choosing a row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(menu.isNull(), "a closed menu deletes itself");
    }

    void hoverLightsOneRowAtATime()
    {
        // The menu is kept after closing, so unique_ptr frees it at the end of the test.
        std::unique_ptr<QMMenu> owned(laneMenu());
        QMMenu *menu = owned.get();
        menu->setReleasedWhenClosed(false); // looked at after closing
        menu->popMenuToMouseLocation(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QMMenuItem *copy = menu->items().at(0);
        QMMenuItem *paste = menu->items().at(1);
        QTest::mouseMove(menu->windowHandle(), copy->geometry().center());
        // controlState returns an int, so the enum is cast for the comparison.
        QCOMPARE(copy->controlState(), int(QMMenuItem::Hover));
        QCOMPARE(copy->drawnBackgroundColor(), QColor(24, 119, 225));
        QCOMPARE(copy->drawnTitleColor(), QColor(Qt::white));
        QTest::mouseMove(menu->windowHandle(), paste->geometry().center());
        QCOMPARE(copy->controlState(), int(QMMenuItem::Normal));
        QCOMPARE(copy->drawnTitleColor(), QColor(51, 51, 51));
        QCOMPARE(paste->controlState(), int(QMMenuItem::Hover));
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
        // Closing with Escape returns the lit row to Normal.
        QCOMPARE(paste->controlState(), int(QMMenuItem::Normal));
    }

    void keyboardChoosesTheLitRow()
    {
        QMMenu *menu = laneMenu();
        menu->popMenuToMouseLocation(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Starting with no row lit, Down lights copy, then paste, then passes over the separator
        // to edit.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down); // skips the separator
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(m_chosen.size(), 1);
        QCOMPARE(m_chosen.first().title, QStringLiteral("edit"));
    }

    void popsAtTheMouseLocationKeptOnScreen()
    {
        QMMenu *menu = laneMenu();
        const QPoint at = m_window->mapToGlobal(QPoint(40, 40));
        menu->popMenuToMouseLocation(at);
        // Away from the screen edges, the menu's top-left lands exactly on the requested point.
        QCOMPARE(menu->pos(), at);
        QCOMPARE(menu->parentWidget(), m_window);
        menu->close();

        QMMenu *nearEdge = laneMenu();
        const QRect screen = m_window->screen()->availableGeometry();
        // A point 5 pixels inside the bottom-right corner leaves no room for the menu there, so it
        // has to be moved to lie inside the available geometry.
        nearEdge->popMenuToMouseLocation(screen.bottomRight() - QPoint(5, 5));
        QVERIFY(screen.contains(nearEdge->geometry()));
        nearEdge->close();
    }

    void joinsAnAnchorView_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QPoint>("expected"); // relative to the anchor's global top-left
        // Anchor 40 × 20; menu size from sizeHint (w × h), offset (14, 10).
        QTest::newRow("below") << int(QMMenu::JoinBelow) << QPoint(14, 30);
        QTest::newRow("above") << int(QMMenu::JoinAbove) << QPoint(14, -10000);
        QTest::newRow("right") << int(QMMenu::JoinRight) << QPoint(54, 10);
        QTest::newRow("left") << int(QMMenu::JoinLeft) << QPoint(-10000, 10);
    }

    void joinsAnAnchorView()
    {
        QFETCH(int, direction);
        QFETCH(QPoint, expected);
        QWidget window;
        window.setGeometry(200, 200, 400, 300);
        auto *anchor = new QWidget(&window);
        // The anchor is 40 × 20 at window point (250, 150), so below adds its height of 20 to the
        // offset's y of 10, giving 30, and right adds its width of 40 to the offset's x of 14,
        // giving 54.
        anchor->setGeometry(250, 150, 40, 20);
        QVERIFY(showAndWait(window));
        QMMenu *menu = laneMenu();
        menu->setRowHeight(20); // small enough to fit above the anchor on the test screen
        const QSize size = menu->sizeHint();
        // For above, y becomes minus the menu height minus 10, so the menu's bottom sits 10 pixels
        // above the anchor's top; for left, x becomes minus the menu width minus 14.
        if (expected.y() == -10000)
            expected.setY(-size.height() - 10);
        if (expected.x() == -10000)
            expected.setX(-size.width() - 14);
        menu->popMenuToView_offset_withJoinDirection(anchor, QPointF(14, 10), direction);
        QCOMPARE(menu->pos(), anchor->mapToGlobal(QPoint(0, 0)) + expected);
        // The menu attaches to the anchor's window, not to the shared m_window.
        QCOMPARE(menu->parentWidget(), &window);
        menu->close();
    }

    void submenuOpensOnHoverAndItsRowClosesEverything()
    {
        QMMenu *menu = laneMenu();
        // The submenu is created with plain new rather than NewMenu; the test expects it to be
        // deleted together with the row that holds it.
        QMMenu *languages = new QMMenu;
        QMMenuItem *french = QMMenuItem::NewMenuItem(QStringLiteral("Français"));
        french->setTag(3);
        french->setAction(recorder());
        languages->addItem(QMMenuItem::NewMenuItem(QStringLiteral("English")));
        languages->addItem(french);
        QMMenuItem *parentRow = QMMenuItem::NewMenuItem(QStringLiteral("languages"));
        // With the indicator on and a submenu set, hovering over this row opens languages.
        parentRow->setIndicatorEnable(true);
        parentRow->setSubMenu(languages);
        menu->addItem(parentRow);
        QPointer<QMMenu> guard(menu);
        QPointer<QMMenu> subGuard(languages);

        menu->popMenuToMouseLocation(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseMove(menu->windowHandle(), parentRow->geometry().center());
        // The check polls until the submenu appears.
        QTRY_VERIFY(languages->isVisible());
        QCOMPARE(menu->openSubMenu(), languages);
        QCOMPARE(languages->parentMenu(), menu);
        // The submenu opens to the right, overlapping the parent's right edge by at most 2 pixels.
        QVERIFY(languages->x() >= menu->geometry().right() - 2);

        // Clicking a submenu row runs that row's action with its item and closes both menus.
        QTest::mouseClick(languages->windowHandle(), Qt::LeftButton, {}, french->geometry().center());
        QCOMPARE(m_chosen.size(), 1);
        QCOMPARE(m_chosen.first().item, french);
        QCOMPARE(m_chosen.first().tag, 3);
        QVERIFY(subGuard.isNull() || !languages->isVisible());
        QVERIFY(guard.isNull() || !menu->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After the flush both menus are gone: the parent released itself on close, and the
        // submenu went with its row.
        QVERIFY(guard.isNull());
        QVERIFY2(subGuard.isNull(), "the submenu belongs to its row");
    }

    void keptMenusCanBeShownAgain()
    {
        QMMenu *menu = laneMenu();
        menu->setReleasedWhenClosed(false);
        QPointer<QMMenu> guard(menu);
        // Two rounds show that a kept menu can be popped up and chosen from again; each round
        // clicks paste.
        for (int round = 0; round < 2; ++round) {
            menu->popMenuToMouseLocation(m_window->mapToGlobal(QPoint(40, 40)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->items().at(1)->geometry().center());
            // The flush shows that nothing deleted the kept menu.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!guard.isNull());
        }
        QCOMPARE(m_chosen.size(), 2);
        // A menu kept after closing is freed by its caller.
        delete menu;
    }

    void pressOutsideClosesTheMenu()
    {
        QPointer<QMMenu> menu = laneMenu();
        menu->popMenuToMouseLocation(m_window->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The closed menu deletes itself, possibly already inside the click.
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, QPoint(menu->width() + 50, 10));
        // The press lies 50 pixels past the menu's width in its own coordinates, so the menu
        // closes without choosing a row.
        QVERIFY(menu.isNull() || !menu->isVisible());
        QVERIFY(m_chosen.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(menu.isNull(), "a closed menu deletes itself");
    }
};

OVRIN_TEST_MAIN(tst_QMMenu)
#include "tst_QMMenu.moc"
