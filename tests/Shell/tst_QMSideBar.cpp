/*
 * Drives QMSideBar and its cells inside a freshly shown host window, checking their defaults,
 * layout, click routing, selection, title updates and painting. init makes a new host before each
 * test and cleanup drops it. Bars from makeBar are created as children of the host's context view
 * and are never deleted by the tests themselves. RecordingDelegate logs every delegate call, so a
 * test can tell a delegate notification apart from a tab's own target action. Pixel checks use
 * WidgetTest::renderAlone to paint a single widget on its own.
 */
#include "Shell/QMSideBar.h"
#include "Shell/QMSideBarButtonCell.h"
#include "Shell/QMSideBarContentView.h"
#include "Shell/QMSideBarDelegate.h"
#include "TestSupport/TestEnvironment.h"
#include "Controls/DialogTestSupport.h"

using namespace DialogTest;

namespace {
// Appends to both lists on every call, so indices[i] always pairs with bars[i], in call order.
class RecordingDelegate : public QMSideBarDelegate
{
public:
    void sideBar_didSelectButton(QMSideBar *sideBar, int index) override
    {
        bars.append(sideBar);
        indices.append(index);
    }
    QList<QMSideBar *> bars;
    QList<int> indices;
};

// Filled 24×24 images compare equal exactly when their fill colours match, which lets the
// drawnImage checks tell the two images apart.
QImage filled(const QColor &colour)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}
} // namespace

class tst_QMSideBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;

    // Makes a bar 84 wide at y 40 with tabs titled "Tab 0", "Tab 1" and so on. Showing it gives
    // the cells real geometry, so they can be clicked.
    QMSideBar *makeBar(int tabs, int height = 600)
    {
        auto *bar = new QMSideBar(m_host->contextView());
        bar->setGeometry(0, 40, 84, height);
        for (int i = 0; i < tabs; ++i)
            bar->addButtonWithTitle(QStringLiteral("Tab %1").arg(i));
        bar->show();
        return bar;
    }

private slots:
    void init()
    {
        m_host = shownHost();
        QVERIFY(m_host);
    }

    void cleanup()
    {
        m_host.reset();
    }

    void startsWithItsLook()
    {
        // Built without a parent or tabs, so these are the untouched defaults, including no
        // selection (-1).
        QMSideBar bar;
        QCOMPARE(bar.backgroundColor(), QColor(15, 15, 15));
        QCOMPARE(bar.buttonsHeight(), 80.0);
        QCOMPARE(bar.borderWidth(), 2.0);
        QCOMPARE(bar.selectedIndex(), -1);
        QMSideBarButtonCell cell;
        QCOMPARE(cell.borderWidth(), 2.0);
        QCOMPARE(cell.textColor(), QColor(Qt::white));
        QCOMPARE(cell.font().pixelSize(), 11);
        QVERIFY(!cell.hasRealTargetAction());
    }

    void tabsHangFromTheTopEdge_data()
    {
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("rowHeight");
        QTest::newRow("six tabs of 80 in a short bar") << 200 << 6 << 80;
        QTest::newRow("six tabs of 80 in a tall bar") << 700 << 6 << 80;
        QTest::newRow("two tabs of 60") << 500 << 2 << 60;
    }

    void tabsHangFromTheTopEdge()
    {
        QFETCH(int, barHeight);
        QFETCH(int, tabs);
        QFETCH(int, rowHeight);
        // For example, six rows of 80 give a 480-high column even in the 200-high bar. The later
        // resize only widens the column to 120 and leaves its height alone.
        QMSideBar *bar = makeBar(tabs, barHeight);
        bar->setButtonsHeight(rowHeight);
        // The column is as high as its rows and stands 2 above the bar's top, whatever the bar's height.
        QCOMPARE(bar->matrix()->geometry(), QRect(0, -2, 84, tabs * rowHeight));
        for (int row = 0; row < tabs; ++row)
            QCOMPARE(bar->cellForItem(row)->geometry(), QRect(0, row * rowHeight, 84, rowHeight));
        bar->resize(120, barHeight + 50);
        QCOMPARE(bar->matrix()->geometry(), QRect(0, -2, 120, tabs * rowHeight));
    }

    // Tab 2 gets its own action, and tab 1 does not. Clicking tab 1 selects it and notifies the
    // delegate. Clicking tab 2 runs only the lambda. Clicking the already selected tab notifies
    // again, so repeated clicks are not filtered out.
    void clickTellsTheDelegateUnlessTheTabHasItsOwnAction()
    {
        QMSideBar *bar = makeBar(3);
        RecordingDelegate delegate;
        bar->setSidebarDelegate(&delegate);
        QObject target;
        int ownActions = 0;
        bar->setTarget_withSelector_atIndex(&target, [&ownActions, bar](QMSideBar *sender) {
            QCOMPARE(sender, bar);
            ++ownActions;
        }, 2);

        clickCentre(bar->cellForItem(1));
        QCOMPARE(bar->selectedIndex(), 1);
        QCOMPARE(delegate.indices, QList<int>{1});
        QCOMPARE(delegate.bars, QList<QMSideBar *>{bar});

        clickCentre(bar->cellForItem(2));
        QCOMPARE(ownActions, 1);
        QCOMPARE(delegate.indices, QList<int>{1}); // not told

        clickCentre(bar->cellForItem(1)); // clicking the selected tab tells again
        QCOMPARE(delegate.indices, (QList<int>{1, 1}));
        QCOMPARE(bar->selectedIndex(), 1);
    }

    // The target is destroyed at the end of the inner block, so its action must not run. The click
    // falls back to the delegate. ownActions outlives the lambda that captures it.
    void aTabWhoseTargetIsGoneTellsTheDelegate()
    {
        QMSideBar *bar = makeBar(2);
        RecordingDelegate delegate;
        bar->setSidebarDelegate(&delegate);
        int ownActions = 0;
        {
            QObject target;
            bar->setTarget_withSelector_atIndex(&target, [&ownActions](QMSideBar *) { ++ownActions; }, 0);
        }
        clickCentre(bar->cellForItem(0));
        QCOMPARE(ownActions, 0);
        QCOMPARE(delegate.indices, QList<int>{0});
    }

    void selectingARowTurnsTheOthersOff_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("selected");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << 5 << 5;
        QTest::newRow("one past the last") << 6 << 0;
        QTest::newRow("far past") << 60 << 0;
        QTest::newRow("negative") << -1 << 0;
    }

    // Row 3 is selected first, so each row shows the second call really moves the selection.
    // Out-of-range requests (6, 60, -1) land on row 0 rather than keeping row 3. Exactly one cell
    // ends up checked.
    void selectingARowTurnsTheOthersOff()
    {
        QFETCH(int, asked);
        QFETCH(int, selected);
        QMSideBar *bar = makeBar(6);
        RecordingDelegate delegate;
        bar->setSidebarDelegate(&delegate);
        bar->selectButtonAtRow(3);
        bar->selectButtonAtRow(asked);
        QCOMPARE(bar->selectedIndex(), selected);
        for (int row = 0; row < 6; ++row)
            QCOMPARE(bar->cellForItem(row)->isChecked(), row == selected);
        QVERIFY(delegate.indices.isEmpty()); // selecting in code tells nobody
    }

    // cellForItem gives null for any index outside 0 to count-1, including negative ones.
    void cellsOutsideTheRowsAreNone()
    {
        QMSideBar *bar = makeBar(2);
        QVERIFY(bar->cellForItem(0));
        QVERIFY(bar->cellForItem(1));
        QVERIFY(!bar->cellForItem(2));
        QVERIFY(!bar->cellForItem(-1));
    }

    // A list shorter than the tab count renames only the first entries. The third tab keeps its
    // original title.
    void titlesAreUpdatedWhereThereIsAnEntry()
    {
        QMSideBar *bar = makeBar(3);
        bar->updateUIWithTitleArray({QStringLiteral("Medien"), QStringLiteral("Text")});
        QCOMPARE(bar->cellForItem(0)->text(), QStringLiteral("Medien"));
        QCOMPARE(bar->cellForItem(1)->text(), QStringLiteral("Text"));
        QCOMPARE(bar->cellForItem(2)->text(), QStringLiteral("Tab 2"));
    }

    // The bar is built by hand because the image-taking add methods are needed. A selected tab
    // draws its main image in blue. Once deselected it draws the alternate image with a grey
    // title. A tab without an alternate image draws its main image while unselected.
    void selectedTabShowsItsImageAndBlueTitle()
    {
        auto *bar = new QMSideBar(m_host->contextView());
        bar->setGeometry(0, 40, 84, 300);
        const QImage image = filled(Qt::white);
        const QImage alternate = filled(Qt::gray);
        bar->addButtonWithTitle_image_alternateImage(QStringLiteral("Media"), image, alternate);
        bar->addButtonWithTitle_image(QStringLiteral("Text"), image);
        bar->show();
        bar->selectButtonAtRow(0);
        QMSideBarButtonCell *on = bar->cellForItem(0);
        QMSideBarButtonCell *off = bar->cellForItem(1);
        QCOMPARE(on->drawnTitleColor(), QColor(92, 159, 228));
        QCOMPARE(on->drawnImage(), image);
        QCOMPARE(off->drawnImage(), image); // no alternate image
        bar->selectButtonAtRow(1);
        QCOMPARE(on->drawnImage(), alternate);
        QCOMPARE(on->drawnTitleColor(), QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3));

        // The selected tab is a shade lighter than the bar.
        const QImage picture = WidgetTest::renderAlone(*off);
        QCOMPARE(picture.pixelColor(40, 2).rgb(), QColor(24, 24, 25).rgb());
        const QImage unselected = WidgetTest::renderAlone(*on);
        QCOMPARE(unselected.pixelColor(40, 2).rgb(), QColor(15, 15, 15).rgb());
    }

    // Defaults are an invalid colour and radius 0. With a 4-wide line, red appears at the top,
    // bottom and right (sampled at x 95), while the left edge and the centre show only the fill.
    void contentViewOutlineIsOpenOnTheLeft()
    {
        QMSideBarContentView view;
        QVERIFY(!view.color().isValid());
        QCOMPARE(view.radius(), 0.0);
        view.resize(100, 60);
        view.setColor(QColor(24, 24, 24));
        view.setBorderColor(Qt::red);
        view.setBorderLineWith(4);
        const QImage picture = WidgetTest::renderAlone(view);
        QCOMPARE(picture.pixelColor(50, 1), QColor(Qt::red));    // top
        QCOMPARE(picture.pixelColor(50, 58), QColor(Qt::red));   // bottom
        QCOMPARE(picture.pixelColor(95, 30), QColor(Qt::red));   // right, inset by the line width
        QCOMPARE(picture.pixelColor(1, 30), QColor(24, 24, 24)); // open on the left
        QCOMPARE(picture.pixelColor(50, 30), QColor(24, 24, 24));
    }
};

OVRIN_TEST_MAIN(tst_QMSideBar)
#include "tst_QMSideBar.moc"
