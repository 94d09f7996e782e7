/*
 * Tests the pure geometry behind region boxes on a picture: the height-to-width scale picked from
 * a ratio code, how dragging a handle moves or resizes a box inside a bounding frame with or
 * without a locked ratio, how a locked frame is refitted, and where a newly added box lands so it
 * stays on the picture and off every earlier box's origin. Rectangles are y-up throughout, so a
 * box's top edge is y plus height. Data-driven slots feed each row to one static call and compare
 * through a tolerance helper. The last slot builds its own list of taken frames across sixty
 * calls, with no state shared between slots.
 */
#include "Panels/QMRegionBoxGeometry.h"
#include "Preview/QMDragBoxGeometry.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>


namespace {

// Compares x, y, width and height each within 1e-6 rather than exactly, because locked results
// come from multiplying or dividing by the scale, e.g. 100 / 0.5625 ≈ 177.78, which has no exact
// binary value.
bool sameFrame(const QRectF &a, const QRectF &b)
{
    const double e = 1e-6;
    return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e && std::abs(a.width() - b.width()) < e
           && std::abs(a.height() - b.height()) < e;
}

// Prints a rectangle as (x, y, width, height), the order the rows are written in, so a failure
// shows the got and expected frames side by side.
QString frameText(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Height over width for 16:9, the value code 0 maps to; a locked box 200 wide is 200 × 0.5625 =
// 112.5 high.
constexpr double kScale169 = 0.5625;

} // namespace

class tst_QMRegionBoxGeometry : public QObject
{
    Q_OBJECT

private slots:
    void editScaleForRatio_data();
    void editScaleForRatio();
    void dragFrame_data();
    void dragFrame();
    void aBoxInsideMaxFrameStaysInside_data();
    void aBoxInsideMaxFrameStaysInside();
    void lockedFrame_data();
    void lockedFrame();
    void newBoxFrame_data();
    void newBoxFrame();
    void newBoxesStepOnAndNeverShareAnOrigin();
};

// Codes 0 to 4 index a table of height-over-width scales, so 9:16 gives 16/9 ≈ 1.778. Any code
// outside the table, above or below, falls back to the 16:9 scale of code 0.
void tst_QMRegionBoxGeometry::editScaleForRatio_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("scale");
    QTest::newRow("16:9") << 0 << 0.5625;
    QTest::newRow("9:16") << 1 << 1.7777777777777777;
    QTest::newRow("4:3") << 2 << 0.75;
    QTest::newRow("3:4") << 3 << 1.3333333333333333;
    QTest::newRow("1:1") << 4 << 1.0;
    QTest::newRow("past the table") << 5 << 0.5625;
    QTest::newRow("negative") << -1 << 0.5625;
}

void tst_QMRegionBoxGeometry::editScaleForRatio()
{
    QFETCH(int, code);
    QFETCH(double, scale);
    QCOMPARE(QMRegionBoxGeometry::editScaleForRatio(code), scale);
}

// Region 0 is the body, 1 to 3 the top row left to right, 4 and 5 the middle sides, 6 to 8 the
// bottom row; any other code leaves the frame as it began. Unlocked, a handle moves only its own
// edges, each edge clamps to maxFrame, and an edge pushed past its opposite stops 8 points from
// it.
void tst_QMRegionBoxGeometry::dragFrame_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QRectF>("begin");
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QRectF>("expected");

    // maxFrame is (0, 0, 400, 300) in every row; y grows upwards.
    const QRectF b(100, 100, 100, 80); // right edge 200, top 180
    // Lock off.
    QTest::newRow("body moves") << 0 << b << 10.f << 20.f << false << QRectF(110, 120, 100, 80);
    QTest::newRow("body far left stops on the left edge") << 0 << b << -500.f << 0.f << false << QRectF(0, 100, 100, 80);
    QTest::newRow("body far up stops on the top edge") << 0 << b << 0.f << 500.f << false << QRectF(100, 220, 100, 80);
    QTest::newRow("body far down-right") << 0 << b << 500.f << -500.f << false << QRectF(300, 0, 100, 80);
    // Traced: dx 5 puts x at -45, the right edge 455 passes 400, so x becomes 400 - 500 = -100;
    // the right edge is honoured and the left is left outside.
    QTest::newRow("body wider than maxFrame ends on its right edge")
        << 0 << QRectF(-50, 10, 500, 100) << 5.f << 0.f << false << QRectF(-100, 10, 500, 100);
    QTest::newRow("left-top") << 1 << b << -20.f << 30.f << false << QRectF(80, 100, 120, 110);
    // Traced: the left edge goes to 250, past the fixed right edge 200, so width becomes 8 and x
    // 192; the top drops from 180 to 80, below the fixed bottom 100, so height becomes 8.
    QTest::newRow("left-top past the right and bottom edges: 8 each way")
        << 1 << b << 150.f << -100.f << false << QRectF(192, 100, 8, 8);
    QTest::newRow("left-top far out is bounded left and top")
        << 1 << b << -500.f << 500.f << false << QRectF(0, 100, 200, 200);
    QTest::newRow("mid-top far down: 8 high, bottom kept") << 2 << b << 33.f << -500.f << false << QRectF(100, 100, 100, 8);
    QTest::newRow("mid-top") << 2 << b << 0.f << 15.f << false << QRectF(100, 100, 100, 95);
    QTest::newRow("right-top") << 3 << b << 30.f << 10.f << false << QRectF(100, 100, 130, 90);
    QTest::newRow("right-top far out") << 3 << b << 500.f << 500.f << false << QRectF(100, 100, 300, 200);
    QTest::newRow("mid-left") << 4 << b << -30.f << 99.f << false << QRectF(70, 100, 130, 80);
    QTest::newRow("mid-left past the right edge") << 4 << b << 300.f << 0.f << false << QRectF(192, 100, 8, 80);
    QTest::newRow("mid-right") << 5 << b << 50.f << -7.f << false << QRectF(100, 100, 150, 80);
    QTest::newRow("mid-right past the left edge") << 5 << b << -200.f << 0.f << false << QRectF(100, 100, 8, 80);
    QTest::newRow("left-bottom") << 6 << b << 10.f << -20.f << false << QRectF(110, 80, 90, 100);
    QTest::newRow("left-bottom past the top: 8 high, top kept") << 6 << b << 0.f << 500.f << false << QRectF(100, 172, 100, 8);
    QTest::newRow("left-bottom far down stops on the bottom") << 6 << b << 0.f << -500.f << false << QRectF(100, 0, 100, 180);
    QTest::newRow("mid-bottom") << 7 << b << 12.f << -30.f << false << QRectF(100, 70, 100, 110);
    QTest::newRow("right-bottom") << 8 << b << 20.f << -20.f << false << QRectF(100, 80, 120, 100);
    QTest::newRow("right-bottom far out") << 8 << b << 500.f << -500.f << false << QRectF(100, 0, 300, 180);

    // Lock on at 16:9: the driving dimension sets the other.
    QTest::newRow("locked mid-right to a width of 200") << 5 << b << 100.f << 40.f << true << QRectF(100, 100, 200, 112.5);
    // Traced: width 100 + 200 = 300 gives height 168.75, whose top 368.75 passes 300; height is
    // cut to 300 - 200 = 100 and width recomputed as 100 / 0.5625 ≈ 177.78.
    QTest::newRow("locked mid-right cut at the top, the width follows")
        << 5 << QRectF(100, 200, 100, 56.25) << 200.f << 0.f << true << QRectF(100, 200, 100 / kScale169, 100);
    // With a top or bottom handle locked, the height drives: dy 20 makes it 100, the width
    // follows, and dx 999 is ignored.
    QTest::newRow("locked mid-top: the width follows the height")
        << 2 << b << 999.f << 20.f << true << QRectF(100, 100, 100 / kScale169, 100);
    QTest::newRow("locked mid-top cut at the top, then at the right")
        << 2 << b << 0.f << 200.f << true << QRectF(100, 100, 300, 300 * kScale169);
    QTest::newRow("locked mid-bottom") << 7 << b << 0.f << -20.f << true << QRectF(100, 80, 100 / kScale169, 100);
    QTest::newRow("locked mid-bottom cut at the bottom, then at the right, top kept")
        << 7 << b << 0.f << -200.f << true << QRectF(100, 180 - 300 * kScale169, 300, 300 * kScale169);
    QTest::newRow("locked right-bottom ignores the horizontal offset")
        << 8 << b << 999.f << -20.f << true << QRectF(100, 80, 100 / kScale169, 100);
    QTest::newRow("locked left-top ignores the vertical offset")
        << 1 << b << -20.f << 999.f << true << QRectF(80, 100, 120, 67.5);
    // Traced: dx -100 gives width 200 and height 112.5; the top 312.5 is cut to 300, so height 100
    // and width 177.78, and x is set back from the kept right edge 200.
    QTest::newRow("locked left-top cut at the top keeps the right edge")
        << 1 << QRectF(100, 200, 100, 50) << -100.f << 0.f << true << QRectF(200 - 100 / kScale169, 200, 100 / kScale169, 100);
    QTest::newRow("locked left-top narrower than 8") << 1 << b << 150.f << 0.f << true << QRectF(192, 100, 8, 8 * kScale169);
    QTest::newRow("locked right-top") << 3 << b << 20.f << -999.f << true << QRectF(100, 100, 120, 67.5);
    QTest::newRow("locked mid-left") << 4 << b << -20.f << 0.f << true << QRectF(80, 100, 120, 67.5);
    QTest::newRow("locked left-bottom keeps the top") << 6 << b << -20.f << 999.f << true << QRectF(80, 112.5, 120, 67.5);
    QTest::newRow("locked left-bottom cut at the bottom keeps the right edge")
        << 6 << QRectF(100, 10, 100, 80) << -100.f << 0.f << true << QRectF(40, 0, 160, 90);
    QTest::newRow("locked left-bottom far left stops on the left edge")
        << 6 << b << -500.f << 0.f << true << QRectF(0, 180 - 200 * kScale169, 200, 200 * kScale169);
    // Traced: the right edge is 3 and the left would reach -4; locked, it is bounded at 0, leaving
    // width 3 and height 1.6875 under the 8 minimum. The unlocked row below instead raises width 7
    // to 8 from the right edge, giving x -5.
    QTest::newRow("locked left-bottom at the left edge: the bound before the minimum")
        << 6 << QRectF(-3, 100, 6, 20) << -1.f << 0.f << true << QRectF(0, 120 - 3 * kScale169, 3, 3 * kScale169);
    QTest::newRow("unlocked left-bottom at the left edge: the minimum before the bound")
        << 6 << QRectF(-3, 100, 6, 20) << -1.f << 0.f << false << QRectF(-5, 100, 8, 20);
    QTest::newRow("locked body moves as unlocked") << 0 << b << -500.f << 0.f << true << QRectF(0, 100, 100, 80);
    QTest::newRow("unknown region keeps the frame") << 9 << b << 10.f << 10.f << false << b;
}

void tst_QMRegionBoxGeometry::dragFrame()
{
    QFETCH(int, region);
    QFETCH(QRectF, begin);
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(bool, locked);
    QFETCH(QRectF, expected);
    const QRectF got = QMRegionBoxGeometry::dragFrame(region, begin, dx, dy, locked, kScale169, QRectF(0, 0, 400, 300));
    QVERIFY2(sameFrame(got, expected), qPrintable(frameText(got) + QStringLiteral(" expected ") + frameText(expected)));
}

void tst_QMRegionBoxGeometry::aBoxInsideMaxFrameStaysInside_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<double>("scale");
    QTest::newRow("unlocked") << false << 0.5625;
    QTest::newRow("locked 16:9") << true << 0.5625;
    QTest::newRow("locked 9:16") << true << 1.7777777777777777;
    QTest::newRow("locked 1:1") << true << 1.0;
}

// 41 offsets each way from -700 to 700 in steps of 35, nine regions and three starts make 45,387
// drags per row; the second start fills maxFrame exactly and the third sits near its right and top
// corner, so every side's clamp is reached.
void tst_QMRegionBoxGeometry::aBoxInsideMaxFrameStaysInside()
{
    // Every handle, every offset on a grid: a box that starts inside stays
    // inside, so the area it reports is always on the picture.
    QFETCH(bool, locked);
    QFETCH(double, scale);
    const QRectF maxFrame(-4, -4, 328, 188);
    const QList<QRectF> starts{QRectF(10, 10, 100, 60), QRectF(-4, -4, 328, 188), QRectF(300, 160, 20, 20)};
    const double e = 1e-9;
    for (const QRectF &start : starts) {
        for (int region = 0; region <= 8; ++region) {
            for (int dx = -700; dx <= 700; dx += 35) {
                for (int dy = -700; dy <= 700; dy += 35) {
                    const QRectF r = QMRegionBoxGeometry::dragFrame(region, start, float(dx), float(dy), locked, scale, maxFrame);
                    // Containment allows 1e-9 for rounding, and a zero or negative width or height
                    // fails too, so a box squeezed flat by clamping is caught.
                    const bool inside = r.left() >= maxFrame.left() - e && r.right() <= maxFrame.right() + e
                                        && r.top() >= maxFrame.top() - e && r.bottom() <= maxFrame.bottom() + e;
                    if (!inside || r.width() <= 0 || r.height() <= 0)
                        QFAIL(qPrintable(QStringLiteral("region %1 from %2 by (%3, %4) gave %5")
                                             .arg(region)
                                             .arg(frameText(start))
                                             .arg(dx)
                                             .arg(dy)
                                             .arg(frameText(r))));
                }
            }
        }
    }
}

// The origin is kept and height set to width × scale; if the top passes maxFrame's top the height
// is cut to fit and the width derived back, e.g. (100, 250, 200, 10) needs 112.5 but only 50 fits
// under 300, so width becomes 50 / 0.5625 ≈ 88.9.
void tst_QMRegionBoxGeometry::lockedFrame_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("16:9, origin kept") << QRectF(100, 100, 200, 50) << 0.5625 << QRectF(100, 100, 200, 112.5);
    QTest::newRow("cut at maxFrame's top, the width follows")
        << QRectF(100, 250, 200, 10) << 0.5625 << QRectF(100, 250, 50 / 0.5625, 50);
    QTest::newRow("9:16 taller than wide") << QRectF(0, 0, 90, 90) << 1.7777777777777777 << QRectF(0, 0, 90, 160);
}

void tst_QMRegionBoxGeometry::lockedFrame()
{
    QFETCH(QRectF, frame);
    QFETCH(double, scale);
    QFETCH(QRectF, expected);
    const QRectF got = QMRegionBoxGeometry::lockedFrame(frame, scale, QRectF(0, 0, 400, 300));
    QVERIFY2(sameFrame(got, expected), qPrintable(frameText(got) + QStringLiteral(" expected ") + frameText(expected)));
}

// The candidate is the 120 × 100 box centred in the picture area; the bounds
// are the picture's outset frame in the area's points.
void tst_QMRegionBoxGeometry::newBoxFrame_data()
{
    // The candidate moves only when its exact origin is already taken; it then steps 10 points on
    // both axes, each axis held once the box would leave the bounds, and a box larger than the
    // bounds shrinks to them.
    QTest::addColumn<QRectF>("candidate");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QList<QRectF>>("taken");
    QTest::addColumn<QRectF>("expected");
    const QRectF area(0, 0, 600, 400);
    const QRectF centred(240, 150, 120, 100);
    QTest::newRow("first: centred") << centred << area << QList<QRectF>{} << centred;
    QTest::newRow("second: 10 points further along both axes")
        << centred << area << QList<QRectF>{centred} << QRectF(250, 160, 120, 100);
    QTest::newRow("third: 20 points")
        << centred << area << QList<QRectF>{centred, QRectF(250, 160, 120, 100)} << QRectF(260, 170, 120, 100);
    QTest::newRow("a box elsewhere leaves it centred")
        << centred << area << QList<QRectF>{QRectF(0, 0, 120, 100)} << centred;
    QTest::newRow("boxes that overlap it without its origin leave it centred")
        << centred << area << QList<QRectF>{QRectF(245, 155, 120, 100)} << centred;
    // A wide picture low in the area: the centred box lies above it, and is put on it.
    const QRectF wide(0, 280, 600, 110);
    // The candidate's y 150 is less than the bounds' 280, so y is raised to 280; x 240 already
    // fits and is kept.
    QTest::newRow("centred off the picture: moved onto it") << centred << wide << QList<QRectF>{} << QRectF(240, 280, 120, 100);
    QTest::newRow("the steps kept on the picture: the free axis goes on")
        << centred << wide << QList<QRectF>{QRectF(240, 280, 120, 100)} << QRectF(250, 290, 120, 100);
    // The bounds run from y 280 to 390 and the box is 100 high, so y can reach no more than 290;
    // the third box keeps y 290 and only x advances to 260.
    QTest::newRow("at the picture's lower edge only x moves on")
        << centred << wide << QList<QRectF>{QRectF(240, 280, 120, 100), QRectF(250, 290, 120, 100)}
        << QRectF(260, 290, 120, 100);
    QTest::newRow("a picture smaller than the box: the box shrinks to it")
        << centred << QRectF(260, 170, 60, 40) << QList<QRectF>{} << QRectF(260, 170, 60, 40);
    // Only origins with x and y each 0 or 10 fit; (0, 0) and (10, 10) are taken and the next
    // diagonal step clamps onto (10, 10), so the search over the grid returns (10, 0) ahead of (0,
    // 10).
    QTest::newRow("the diagonal held at both edges: the first free origin of the grid")
        << QRectF(0, 0, 120, 100) << QRectF(0, 0, 130, 110)
        << QList<QRectF>{QRectF(0, 0, 120, 100), QRectF(10, 10, 120, 100)} << QRectF(10, 0, 120, 100);
    // The single origin that fits is taken, yet it is returned anyway rather than an empty or
    // outside frame.
    QTest::newRow("no origin left at all: the first step")
        << centred << QRectF(0, 0, 120, 100) << QList<QRectF>{QRectF(0, 0, 120, 100)} << QRectF(0, 0, 120, 100);
}

void tst_QMRegionBoxGeometry::newBoxFrame()
{
    QFETCH(QRectF, candidate);
    QFETCH(QRectF, bounds);
    QFETCH(QList<QRectF>, taken);
    QFETCH(QRectF, expected);
    const QRectF got = QMRegionBoxGeometry::newBoxFrame(candidate, bounds, taken);
    QVERIFY2(sameFrame(got, expected), qPrintable(frameText(got) + QStringLiteral(" expected ") + frameText(expected)));
}

// Added one after another on a picture low in its area, boxes step on by 10
// points, stay on the picture, and no two share an origin (an area never lies
// exactly on an earlier one), also once the diagonal has met the picture's corner.
void tst_QMRegionBoxGeometry::newBoxesStepOnAndNeverShareAnOrigin()
{
    // These bounds span y 230 to 470 and x 0 to 700, so a 120 × 100 box fits origins up to y 370
    // and x 580.
    const QRectF centred(240, 150, 120, 100);
    const QRectF bounds(0, 230, 700, 240);
    QList<QRectF> taken;
    // Box 0 is lifted to (240, 230); boxes 1 to 14 step diagonally to y 370, boxes 15 to 34 step
    // in x alone to 580, and boxes 35 to 59 have both axes held, yet each is still checked against
    // every earlier origin.
    for (int i = 0; i < 60; ++i) {
        const QRectF frame = QMRegionBoxGeometry::newBoxFrame(centred, bounds, taken);
        QVERIFY2(bounds.contains(frame), qPrintable(frameText(frame)));
        for (const QRectF &other : std::as_const(taken))
            QVERIFY2(other.topLeft() != frame.topLeft(), qPrintable(QStringLiteral("box %1 on %2").arg(i).arg(frameText(frame))));
        if (i >= 1 && i <= 14) // from (240, 230) on, the picture's lower edge reached at y 370
            QCOMPARE(frame.topLeft() - taken.last().topLeft(), QPointF(10, 10));
        else if (i > 14 && i <= 34) // then along x alone, to the right edge at 580
            QCOMPARE(frame.topLeft() - taken.last().topLeft(), QPointF(10, 0));
        // Appended only after the checks, so taken.last() is the previous box when the next step
        // is measured.
        taken.append(frame);
    }
}

OVRIN_TEST_MAIN(tst_QMRegionBoxGeometry)
#include "tst_QMRegionBoxGeometry.moc"
