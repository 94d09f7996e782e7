/*
 * Table-driven checks of GVGridLayout's static geometry. Each test builds a Metrics value through
 * the local helper, calls one layout function and compares the result with the expected column.
 * The rows cover tile counts, tile rectangles and grid places, hit testing within an inner zone of
 * each tile, the visible item range for a scroll offset, the content height, the clamping of a
 * band frame and the tiles a band covers. Every case uses 100 × 100 tiles, so each expected number
 * can be traced by dividing by 100.
 */
#include "Library/GVGridLayout.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

namespace {
// Fills only the fields these tests vary; contentInset is not set here, so the centring case
// assigns it afterwards.
GVGridLayout::Metrics metrics(double clipWidth, double clipHeight, qint64 items, QSizeF item = QSizeF(100, 100),
                              double leftInset = 0)
{
    GVGridLayout::Metrics m;
    m.itemSize = item;
    m.clipWidth = clipWidth;
    m.clipHeight = clipHeight;
    m.numberOfItems = items;
    m.leftInset = leftInset;
    return m;
}
constexpr qint64 kNone = GVGridLayout::kNotFound;
} // namespace

class tst_GVGridLayout : public QObject
{
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void tileRectanglesAndPlaces();
    void hitTest_data();
    void hitTest();
    void visibleRange_data();
    void visibleRange();
    void refreshedHeight_data();
    void refreshedHeight();
    void selectionFrameIsClamped_data();
    void selectionFrameIsClamped();
    void bandCoversTiles_data();
    void bandCoversTiles();
};

void tst_GVGridLayout::counts_data()
{
    QTest::addColumn<double>("clipWidth");
    QTest::addColumn<double>("clipHeight");
    QTest::addColumn<qint64>("items");
    QTest::addColumn<double>("leftInset");
    QTest::addColumn<quint64>("columns");
    QTest::addColumn<quint64>("rows");
    QTest::addColumn<quint64>("visibleRows");
    // 300 / 100 gives 3 columns, and 7 items need ceil(7 / 3) = 3 rows; at 250 high the partly
    // shown third row is counted as visible.
    QTest::newRow("seven in three columns") << 300.0 << 250.0 << qint64(7) << 0.0 << quint64(3) << quint64(3) << quint64(3);
    QTest::newRow("narrower than one tile") << 40.0 << 100.0 << qint64(4) << 0.0 << quint64(1) << quint64(4) << quint64(1);
    // The inset of 20 leaves 280, room for only two columns, so six items take three rows.
    QTest::newRow("left inset takes a column") << 300.0 << 100.0 << qint64(6) << 20.0 << quint64(2) << quint64(3) << quint64(1);
    // No items give zero rows, yet the expected visible row count stays one.
    QTest::newRow("empty") << 300.0 << 100.0 << qint64(0) << 0.0 << quint64(3) << quint64(0) << quint64(1);
    // Just under 300 wide fits only two columns, so nine items need five rows.
    QTest::newRow("exact fit") << 299.99 << 300.0 << qint64(9) << 0.0 << quint64(2) << quint64(5) << quint64(3);
}

void tst_GVGridLayout::counts()
{
    QFETCH(double, clipWidth);
    QFETCH(double, clipHeight);
    QFETCH(qint64, items);
    QFETCH(double, leftInset);
    const auto m = metrics(clipWidth, clipHeight, items, QSizeF(100, 100), leftInset);
    QTEST(GVGridLayout::columns(m), "columns");
    QTEST(GVGridLayout::allOverRows(m), "rows");
    QTEST(GVGridLayout::visibleRows(m), "visibleRows");
}

void tst_GVGridLayout::tileRectanglesAndPlaces()
{
    // 340 less the inset of 20 leaves 320, three columns; index 4 is row 1, column 1, so x = 20 +
    // 100 and y = 100.
    auto m = metrics(340, 300, 10, QSizeF(100, 100), 20);
    // Three columns after the inset of 20.
    QCOMPARE(GVGridLayout::rectForItemAtIndex(m, 0), QRectF(20, 0, 100, 100));
    QCOMPARE(GVGridLayout::rectForItemAtIndex(m, 4), QRectF(120, 100, 100, 100));
    // The expected places are one-based column then row: index 4 is {2, 2}, and index 9 (row 3,
    // column 0) is {1, 4}.
    QCOMPARE(GVGridLayout::locationForItemAtIndex(m, 4), (GVItemPoint{2, 2}));
    QCOMPARE(GVGridLayout::locationForItemAtIndex(m, 9), (GVItemPoint{1, 4}));
    // Centring: the free width is shared on both sides, and at the top.
    m = metrics(350, 300, 10, QSizeF(100, 100));
    // Three columns of 100 leave 50 of 350 free, so 25 goes to each side; index 3 (row 1, column
    // 0) then starts at 25 across and 100 + 25 down.
    m.contentInset = GVGridLayout::centringInset(m, true);
    QCOMPARE(m.contentInset, 25.0);
    QCOMPARE(GVGridLayout::rectForItemAtIndex(m, 3), QRectF(25, 125, 100, 100));
    QCOMPARE(GVGridLayout::centringInset(m, false), 0.0);
}

void tst_GVGridLayout::hitTest_data()
{
    QTest::addColumn<double>("leftInset");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<qint64>("index");
    // Media library: 100 × 100 tiles, left inset 20; the vertical zone lies 20 lower.
    QTest::newRow("media: middle of tile 0") << 20.0 << QPointF(70, 50) << qint64(0);
    // Only an inner zone of each tile hits: with the inset of 20 it runs from x 30 to 110 and y 20
    // to 92, and these rows probe just inside and outside each edge.
    QTest::newRow("media: just below the top edge") << 20.0 << QPointF(70, 19) << kNone;
    QTest::newRow("media: 20 below the top") << 20.0 << QPointF(70, 20.5) << qint64(0);
    QTest::newRow("media: 92 below the top") << 20.0 << QPointF(70, 91.5) << qint64(0);
    QTest::newRow("media: title strip") << 20.0 << QPointF(70, 93) << kNone;
    QTest::newRow("media: outer tenth left") << 20.0 << QPointF(29, 50) << kNone;
    QTest::newRow("media: 10 right of the left edge") << 20.0 << QPointF(30.5, 50) << qint64(0);
    QTest::newRow("media: outer tenth right") << 20.0 << QPointF(111, 50) << kNone;
    QTest::newRow("media: left of the first column") << 20.0 << QPointF(10, 50) << kNone;
    QTest::newRow("media: second row, second column") << 20.0 << QPointF(170, 150) << qint64(4);
    QTest::newRow("right of the columns") << 0.0 << QPointF(305, 50) << kNone;
    // (150, 350) lies in row 3, column 1, which is index 10, one past the ten items.
    QTest::newRow("past the last item") << 0.0 << QPointF(150, 350) << kNone;
    // Without an inset the zone ends at y 72, so y 80 misses tile 0.
    QTest::newRow("lower 28 % of a tile") << 0.0 << QPointF(50, 80) << kNone;
}

void tst_GVGridLayout::hitTest()
{
    QFETCH(double, leftInset);
    QFETCH(QPointF, point);
    // Ten items; three columns in both set-ups.
    const auto m = metrics(leftInset > 0 ? 340 : 300, 400, 10, QSizeF(100, 100), leftInset);
    QTEST(GVGridLayout::indexForItemAtPoint(m, point), "index");
}

void tst_GVGridLayout::visibleRange_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<qint64>("items");
    QTest::addColumn<qint64>("location");
    QTest::addColumn<qint64>("length");
    // Three columns, two rows fit: one row more is placed.
    QTest::newRow("top") << 0.0 << qint64(30) << qint64(0) << qint64(9);
    QTest::newRow("within the first row") << 100.0 << qint64(30) << qint64(0) << qint64(9);
    // An offset of 300 gives ceil(3) − 1 = row 2, so the range starts at item 6.
    QTest::newRow("exactly three rows down") << 300.0 << qint64(30) << qint64(6) << qint64(9);
    QTest::newRow("half a row down") << 150.0 << qint64(30) << qint64(3) << qint64(9);
    // At 800 the range starts at row 7, item 21, and its nine items end exactly at item 30.
    QTest::newRow("end of the list") << 800.0 << qint64(30) << qint64(21) << qint64(9);
    QTest::newRow("fewer than fit") << 0.0 << qint64(4) << qint64(0) << qint64(4);
    // With only 5 items the start, row 8 × 3 = 24, lies past the end, so the length is 0 rather
    // than negative.
    QTest::newRow("list shrank below the offset") << 900.0 << qint64(5) << qint64(24) << qint64(0);
}

void tst_GVGridLayout::visibleRange()
{
    QFETCH(double, offset);
    QFETCH(qint64, items);
    const auto range = GVGridLayout::visibleItemRange(metrics(300, 200, items), offset);
    QTEST(range.location, "location");
    QTEST(range.length, "length");
}

void tst_GVGridLayout::refreshedHeight_data()
{
    QTest::addColumn<qint64>("items");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("scrollHeight");
    QTest::addColumn<double>("height");
    // Ten items in three columns make four rows, 400 high, which exceeds the scroll view's 250.
    QTest::newRow("content taller than the scroll view") << qint64(10) << 0.0 << 250.0 << 400.0;
    QTest::newRow("empty grid takes the scroll view's height") << qint64(0) << 500.0 << 250.0 << 250.0;
    // 400.8 differs from the computed 400 by less than a point, so the current height is kept.
    QTest::newRow("within a point stays") << qint64(10) << 400.8 << 250.0 << 400.8;
    QTest::newRow("short content fills the scroll view") << qint64(2) << 0.0 << 250.0 << 250.0;
}

void tst_GVGridLayout::refreshedHeight()
{
    QFETCH(qint64, items);
    QFETCH(double, current);
    QFETCH(double, scrollHeight);
    QTEST(GVGridLayout::refreshedHeight(metrics(300, 250, items), current, scrollHeight), "height");
}

void tst_GVGridLayout::selectionFrameIsClamped_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QRectF>("frame");
    // Three columns of 100 (300 wide), visible area (0, 100, 320, 200).
    QTest::newRow("down and right") << QPointF(20, 120) << QPointF(120, 220) << QRectF(20, 120, 100, 100);
    QTest::newRow("right past the columns") << QPointF(20, 120) << QPointF(400, 150) << QRectF(20, 120, 279, 30);
    QTest::newRow("below the visible area") << QPointF(20, 120) << QPointF(60, 500) << QRectF(20, 120, 40, 180);
    // Dragging up and left yields a frame from the clamped pointer (0, 100) to the anchor, with
    // positive width and height.
    QTest::newRow("up and left past the area") << QPointF(50, 150) << QPointF(-30, 40) << QRectF(0, 100, 50, 50);
    QTest::newRow("no width") << QPointF(50, 150) << QPointF(50, 180) << QRectF(50, 150, 0, 30);
}

void tst_GVGridLayout::selectionFrameIsClamped()
{
    QFETCH(QPointF, anchor);
    QFETCH(QPointF, pointer);
    const auto m = metrics(320, 200, 30);
    QTEST(GVGridLayout::selectionFrame(m, anchor, pointer, QRectF(0, 100, 320, 200)), "frame");
}

void tst_GVGridLayout::bandCoversTiles_data()
{
    QTest::addColumn<QRectF>("band");
    QTest::addColumn<qint64>("items");
    QTest::addColumn<QList<qint64>>("covered");
    // Three columns of 100: row 0 is 0 1 2, row 1 is 3 4 5, row 2 is 6 7 (with 8 items).
    QTest::newRow("inside one tile") << QRectF(20, 20, 30, 30) << qint64(8) << QList<qint64>{0};
    // The band from 50 to 150 on both axes reaches into two columns and two rows.
    QTest::newRow("two by two") << QRectF(50, 50, 100, 100) << qint64(8) << QList<qint64>{0, 1, 3, 4};
    // Column 2 across rows 0 to 2 would be 2, 5 and 8, but only eight items exist, so 8 is left
    // out.
    QTest::newRow("a column down three rows") << QRectF(210, 10, 20, 250) << qint64(8) << QList<qint64>{2, 5};
    QTest::newRow("past the columns' right") << QRectF(150, 150, 400, 10) << qint64(8) << QList<qint64>{4, 5};
    QTest::newRow("below the last item") << QRectF(10, 210, 280, 200) << qint64(8) << QList<qint64>{6, 7};
    QTest::newRow("no height") << QRectF(20, 20, 200, 0) << qint64(8) << QList<qint64>{};
    QTest::newRow("no items") << QRectF(20, 20, 200, 200) << qint64(0) << QList<qint64>{};
}

void tst_GVGridLayout::bandCoversTiles()
{
    QFETCH(QRectF, band);
    QFETCH(qint64, items);
    QTEST(GVGridLayout::indexesCoveredBy(metrics(320, 200, items), band), "covered");
}

OVRIN_TEST_MAIN(tst_GVGridLayout)
#include "tst_GVGridLayout.moc"
