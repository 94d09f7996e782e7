/*
 * Tests the pure geometry in QMDragBoxGeometry: fitting a picture into bounds, hit-testing the
 * eight handles of a box, and dragging a frame by a region with or without a locked ratio. It also
 * covers keeping a box grabbable inside a space, mapping between frame space and a view, and
 * sizing a text field as its text changes. Frame space is y-up. Regions 1–3 lie along the top, at
 * the largest y, and 6–8 lie at y = 0; region 0 is the body.
 */
#include "Preview/QMDragBoxGeometry.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

#include <limits>

using G = QMDragBoxGeometry;
Q_DECLARE_METATYPE(G::TextChange)

class tst_QMDragBoxGeometry : public QObject
{
    Q_OBJECT

private slots:
    void fittedRect_data();
    void fittedRect();
    void dragEdge_data();
    void dragEdge();
    void regionAt_data();
    void regionAt();
    void handlesStraddleTheContentEdge();
    void dragFrame_data();
    void dragFrame();
    void zeroOffsetKeepsTheStartFrame();
    void keepGrabbable_data();
    void keepGrabbable();
    void viewMapping();
    void textChangeBetween_data();
    void textChangeBetween();
    void textFieldWidth_data();
    void textFieldWidth();
    void widenedAroundAlignment_data();
    void widenedAroundAlignment();
};

void tst_QMDragBoxGeometry::fittedRect_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("fitted");
    // The scale is the smaller axis ratio, and the margin is halved and truncated. Fitting 1920 ×
    // 1080 into 800 × 300 gives 300 / 1080, so the width is 533.33, cut to 533. The margin is (800
    // − 533) / 2 = 133.5, cut to 133.
    QTest::newRow("16:9 in a wide box") << QSizeF(1920, 1080) << QRect(0, 0, 800, 300) << QRect(133, 0, 533, 300);
    QTest::newRow("16:9 in a tall box") << QSizeF(1920, 1080) << QRect(10, 20, 320, 400) << QRect(10, 130, 320, 180);
    QTest::newRow("9:16 in a wide box") << QSizeF(1080, 1920) << QRect(0, 0, 600, 320) << QRect(210, 0, 180, 320);
    QTest::newRow("1:1 exact") << QSizeF(500, 500) << QRect(5, 5, 100, 100) << QRect(5, 5, 100, 100);
    // Half a pixel is truncated, never rounded up: the picture and its container agree.
    QTest::newRow("half a pixel, truncated") << QSizeF(1280, 720) << QRect(0, 0, 200, 200) << QRect(0, 44, 200, 112);
    QTest::newRow("ratio multiplier 16:9") << QSizeF(1.0, 0.5625) << QRect(0, 0, 200, 200) << QRect(0, 44, 200, 112);
    QTest::newRow("ratio multiplier 9:16, a hair under whole") << QSizeF(1.0, 16.0 / 9.0) << QRect(0, 0, 900, 320)
                                                              << QRect(360, 0, 180, 320);
    QTest::newRow("ratio multiplier 3:4") << QSizeF(1.0, 4.0 / 3.0) << QRect(0, 0, 300, 300) << QRect(37, 0, 225, 300);
    // 2:1 in 101 × 30 gives 60 × 30 and a margin of 41 / 2 = 20.5, cut to 20. The left margin is
    // 20 and the right margin 21.
    QTest::newRow("odd margin, the odd pixel after") << QSizeF(2, 1) << QRect(0, 0, 101, 30) << QRect(20, 0, 60, 30);
    // Empty bounds, no picture size, or a picture with no height all give an empty result.
    QTest::newRow("empty bounds") << QSizeF(1920, 1080) << QRect(0, 0, 0, 100) << QRect();
    QTest::newRow("no picture") << QSizeF() << QRect(0, 0, 100, 100) << QRect();
    QTest::newRow("picture of no height") << QSizeF(100, 0) << QRect(0, 0, 100, 100) << QRect();
}

void tst_QMDragBoxGeometry::fittedRect()
{
    QFETCH(QSizeF, picture);
    QFETCH(QRect, bounds);
    QFETCH(QRect, fitted);
    const QRect result = QMDragBoxGeometry::fittedRect(picture, bounds);
    QCOMPARE(result, fitted);
    // Any non-empty result must also lie wholly inside the bounds.
    if (!result.isEmpty())
        QVERIFY(bounds.contains(result));
}

void tst_QMDragBoxGeometry::regionAt_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("region");
    // Box 100 × 60 with 8 × 8 handles, y-up. Left-top spans x 0–8 and y 52–60. Mid-top starts at x
    // (100 − 8) / 2 = 46, and mid-left at y (60 − 8) / 2 = 26. A handle's left and bottom edges
    // count as inside and its right and top edges do not, as the outside rows show.
    const QSizeF box(100, 60);
    QTest::newRow("left-top corner") << box << QPointF(0, 52) << 1;
    QTest::newRow("left-top right edge is outside") << box << QPointF(8, 55) << 0;
    QTest::newRow("left-top top edge is outside") << box << QPointF(3, 60) << 0;
    QTest::newRow("mid-top") << box << QPointF(46, 55) << 2;
    QTest::newRow("right-top") << box << QPointF(96, 59.9) << 3;
    QTest::newRow("mid-left") << box << QPointF(2, 26) << 4;
    QTest::newRow("mid-left top edge is outside") << box << QPointF(2, 34) << 0;
    QTest::newRow("mid-right") << box << QPointF(95, 30) << 5;
    QTest::newRow("left-bottom origin") << box << QPointF(0, 0) << 6;
    QTest::newRow("mid-bottom") << box << QPointF(50, 3) << 7;
    QTest::newRow("right-bottom") << box << QPointF(99, 7) << 8;
    QTest::newRow("right-bottom top edge is outside") << box << QPointF(99, 8) << 0;
    QTest::newRow("body") << box << QPointF(50, 30) << 0;
    // In a small box the handles overlap and the test order decides.
    QTest::newRow("overlap: left-top wins over mid-top") << QSizeF(12, 12) << QPointF(3, 6) << 1;
    QTest::newRow("overlap: mid-top past the left-top edge") << QSizeF(12, 12) << QPointF(9, 6) << 2;
    QTest::newRow("overlap: mid-left wins over left-bottom") << QSizeF(12, 12) << QPointF(1, 3) << 4;
}

void tst_QMDragBoxGeometry::regionAt()
{
    QFETCH(QSizeF, size);
    QFETCH(QPointF, point);
    QFETCH(int, region);
    QCOMPARE(G::regionAt(point, size), region);
}

void tst_QMDragBoxGeometry::handlesStraddleTheContentEdge()
{
    // A frame is its content grown by 4; each handle has 4 points inside the content and 4 outside.
    const QRectF content(10, 20, 100, 50);
    // Content (10, 20, 100, 50) grows by 4 on each side to (6, 16, 108, 58), and contentForFrame
    // undoes this exactly.
    const QRectF frame = G::frameForContent(content);
    QCOMPARE(frame, QRectF(6, 16, 108, 58));
    QCOMPARE(G::contentForFrame(frame), content);
    // Handle rects are in frame-local, y-up coordinates. Left-top is at y 58 − 8 = 50, mid-top at
    // x (108 − 8) / 2 = 50, and mid-left at y (58 − 8) / 2 = 25. Regions 0 and 9 have no handle
    // and give a null rect.
    QCOMPARE(G::handleRect(G::LeftTop, frame.size()), QRectF(0, 50, 8, 8));
    QCOMPARE(G::handleRect(G::MidTop, frame.size()), QRectF(50, 50, 8, 8));
    QCOMPARE(G::handleRect(G::RightBottom, frame.size()), QRectF(100, 0, 8, 8));
    QCOMPARE(G::handleRect(G::MidLeft, frame.size()), QRectF(0, 25, 8, 8));
    QVERIFY(G::handleRect(0, frame.size()).isNull());
    QVERIFY(G::handleRect(9, frame.size()).isNull());
    // An item with an empty frame gets an 8 × 8 box at (-4, -4).
    QCOMPARE(G::frameForContent(QRectF()), QRectF(-4, -4, 8, 8));
}

void tst_QMDragBoxGeometry::dragFrame_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QRectF>("expected");
    // Start frame (100, 100, 200, 100): right edge 300, top edge 200.
    QTest::newRow("body") << 0 << 10.0 << -5.0 << false << QRectF(110, 95, 200, 100);
    QTest::newRow("body, locked ratio") << 0 << 10.0 << -5.0 << true << QRectF(110, 95, 200, 100);
    // Unlocked, a corner moves its two edges. Left-top with dx 20 and dy 10 moves the left edge to
    // 120 (width 180) and the top to 210 (height 110), keeping the bottom at 100.
    QTest::newRow("left-top") << 1 << 20.0 << 10.0 << false << QRectF(120, 100, 180, 110);
    QTest::newRow("left-top past the right edge") << 1 << 250.0 << 0.0 << false << QRectF(292, 100, 8, 100);
    QTest::newRow("left-top below the minimum height") << 1 << 0.0 << -99.0 << false << QRectF(100, 100, 200, 8);
    QTest::newRow("mid-top below the minimum") << 2 << 0.0 << -95.0 << false << QRectF(100, 100, 200, 8);
    QTest::newRow("right-top") << 3 << 10.0 << 10.0 << false << QRectF(100, 100, 210, 110);
    QTest::newRow("mid-left") << 4 << -30.0 << 40.0 << false << QRectF(70, 100, 230, 100);
    QTest::newRow("mid-right past the left edge") << 5 << -300.0 << 0.0 << false << QRectF(100, 100, 8, 100);
    QTest::newRow("left-bottom") << 6 << 10.0 << 20.0 << false << QRectF(110, 120, 190, 80);
    QTest::newRow("left-bottom past the top edge") << 6 << 0.0 << 150.0 << false << QRectF(100, 192, 200, 8);
    QTest::newRow("mid-bottom down") << 7 << 5.0 << -20.0 << false << QRectF(100, 80, 200, 120);
    QTest::newRow("mid-bottom past the top edge") << 7 << 0.0 << 150.0 << false << QRectF(100, 192, 200, 8);
    QTest::newRow("right-bottom") << 8 << 10.0 << -20.0 << false << QRectF(100, 80, 210, 120);
    QTest::newRow("right-bottom past both") << 8 << -300.0 << 150.0 << false << QRectF(100, 192, 8, 8);
    // The locked rows come out at 16:9, not the start frame's 2:1, even with no offset: mid-right
    // with 0, 0 gives 200 × 112.5. Left-top, right-top, mid-left, mid-right and left-bottom take
    // the width from dx, so 180 gives a height of 101.25. Mid-top, mid-bottom and right-bottom
    // take the height from dy; mid-bottom with dy 10 gives 90 high and 160 wide. Edges opposite
    // the handle stay: left-bottom keeps the top at 200, so y is 110. The minimum width applies
    // before the ratio, which allows a height of 4.5.
    QTest::newRow("locked left-top") << 1 << 20.0 << 50.0 << true << QRectF(120, 100, 180, 101.25);
    QTest::newRow("locked mid-top") << 2 << 0.0 << 12.5 << true << QRectF(100, 100, 200, 112.5);
    QTest::newRow("locked right-top") << 3 << -40.0 << 70.0 << true << QRectF(100, 100, 160, 90);
    QTest::newRow("locked mid-left") << 4 << 40.0 << 0.0 << true << QRectF(140, 100, 160, 90);
    QTest::newRow("locked mid-right") << 5 << 0.0 << 0.0 << true << QRectF(100, 100, 200, 112.5);
    QTest::newRow("locked left-bottom keeps the top") << 6 << 40.0 << 99.0 << true << QRectF(140, 110, 160, 90);
    QTest::newRow("locked left-bottom past the right edge") << 6 << 300.0 << 0.0 << true << QRectF(292, 195.5, 8, 4.5);
    QTest::newRow("locked mid-bottom") << 7 << 0.0 << 10.0 << true << QRectF(100, 110, 160, 90);
    QTest::newRow("locked right-bottom") << 8 << 77.0 << 10.0 << true << QRectF(100, 110, 160, 90);
}

void tst_QMDragBoxGeometry::dragFrame()
{
    QFETCH(int, region);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, lock);
    QFETCH(QRectF, expected);
    const QRectF result = G::dragFrame(region, QRectF(100, 100, 200, 100), float(dx), float(dy), lock);
    QVERIFY2(std::abs(result.x() - expected.x()) < 1e-4 && std::abs(result.y() - expected.y()) < 1e-4
                 && std::abs(result.width() - expected.width()) < 1e-4
                 && std::abs(result.height() - expected.height()) < 1e-4,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(result.x()).arg(result.y()).arg(result.width()).arg(result.height())));
}

void tst_QMDragBoxGeometry::zeroOffsetKeepsTheStartFrame()
{
    // Each region from 0 to 8, with zero offset and no lock, returns the start frame unchanged.
    // This includes an 8 × 8 frame and fractional origins.
    for (const QRectF &start : {QRectF(100, 100, 200, 100), QRectF(-4, -4, 8, 8), QRectF(0.5, 3.25, 8, 40)})
        for (int region = 0; region <= 8; ++region)
            QCOMPARE(G::dragFrame(region, start, 0.0f, 0.0f, false), start);
}

void tst_QMDragBoxGeometry::keepGrabbable_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("inside") << QRectF(100, 100, 200, 100) << QRectF(100, 100, 200, 100);
    // In 1280 × 720, at least 16 points of the box must stay inside on each axis. Gone to the
    // left, x becomes 16 − 100 = −84. Gone up and right, x becomes 1280 − 16 = 1264 and y becomes
    // 720 − 16 = 704. An 8 × 8 box is brought fully inside instead.
    QTest::newRow("partly out, enough left") << QRectF(-150, 650, 200, 100) << QRectF(-150, 650, 200, 100);
    QTest::newRow("gone to the left") << QRectF(-500, 10, 100, 50) << QRectF(-84, 10, 100, 50);
    QTest::newRow("gone up and right") << QRectF(1300, 800, 100, 50) << QRectF(1264, 704, 100, 50);
    QTest::newRow("gone below") << QRectF(20, -900, 100, 50) << QRectF(20, -34, 100, 50);
    QTest::newRow("small box stays whole") << QRectF(-20, -20, 8, 8) << QRectF(0, 0, 8, 8);
}

void tst_QMDragBoxGeometry::keepGrabbable()
{
    QFETCH(QRectF, frame);
    QFETCH(QRectF, expected);
    QCOMPARE(G::keepGrabbable(frame, QSizeF(1280, 720)), expected);
    // An empty space leaves any frame as it is.
    QCOMPARE(G::keepGrabbable(frame, QSizeF()), frame);
}

void tst_QMDragBoxGeometry::viewMapping()
{
    const QSizeF space(1280, 720);
    const QRectF area(10, 5, 640, 360);
    // Mapping 1280 × 720 onto area (10, 5, 640, 360) scales by 0.5 and flips y. Frame (0, 0, 100,
    // 100) has its top at 100, so the view y is 5 + 360 − 100 × 0.5 = 315.
    QCOMPARE(G::viewRectForFrame(QRectF(0, 0, 1280, 720), space, area), area);
    // y-up: a frame at the bottom of the picture lies at the bottom of the view.
    QCOMPARE(G::viewRectForFrame(QRectF(0, 0, 100, 100), space, area), QRectF(10, 315, 50, 50));
    QCOMPARE(G::viewRectForFrame(QRectF(1180, 620, 100, 100), space, area), QRectF(600, 5, 50, 50));
    // This is the inverse mapping. View point (10, 365), the area's bottom-left corner, maps to
    // frame (0, 0). View point (330, 185) gives x (330 − 10) × 2 = 640 and y (365 − 185) × 2 =
    // 360. A round trip must land back within 1e-9.
    QCOMPARE(G::framePointForViewPoint(QPointF(10, 365), space, area), QPointF(0, 0));
    QCOMPARE(G::framePointForViewPoint(QPointF(330, 185), space, area), QPointF(640, 360));
    const QPointF back = G::framePointForViewPoint(QPointF(123.5, 77.25), space, area);
    const QRectF there = G::viewRectForFrame(QRectF(back, QSizeF(0, 0)), space, area);
    QVERIFY(std::abs(there.x() - 123.5) < 1e-9 && std::abs(there.y() - 77.25) < 1e-9);
}

void tst_QMDragBoxGeometry::textChangeBetween_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<G::TextChange>("change");
    // The change is what remains after stripping the common prefix and suffix: hello → hXo keeps h
    // and o and replaces ell (start 1, length 3). For aa → aaa the prefix is taken as long as it
    // can be, so the insertion is at 2, not 0.
    QTest::newRow("typed in the middle") << "abc" << "abXc" << G::TextChange{2, 0, "X"};
    QTest::newRow("deleted") << "abc" << "ac" << G::TextChange{1, 1, ""};
    QTest::newRow("selection replaced") << "hello" << "hXo" << G::TextChange{1, 3, "X"};
    QTest::newRow("first character") << "" << "a" << G::TextChange{0, 0, "a"};
    QTest::newRow("repeated letter") << "aa" << "aaa" << G::TextChange{2, 0, "a"};
    QTest::newRow("all cleared") << "abc" << "" << G::TextChange{0, 3, ""};
}

void tst_QMDragBoxGeometry::textChangeBetween()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(G::TextChange, change);
    const G::TextChange found = G::textChangeBetween(before, after);
    QCOMPARE(found.start, change.start);
    QCOMPARE(found.length, change.length);
    QCOMPARE(found.replacement, change.replacement);
    // Whatever the split, applying it to before must give after.
    QCOMPARE(QString(before).replace(found.start, found.length, found.replacement), after);
}

void tst_QMDragBoxGeometry::textFieldWidth_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<G::TextChange>("change");
    QTest::addColumn<double>("width");
    // Every character is 10 points wide.
    QTest::newRow("first character keeps 100") << "" << G::TextChange{0, 0, "a"} << 100.0;
    QTest::newRow("up to 92 keeps 100") << "12345678" << G::TextChange{8, 0, "a"} << 100.0;
    QTest::newRow("wider: text plus 4") << "123456789" << G::TextChange{9, 0, "a"} << 104.0;
    QTest::newRow("deleted to a short word leaves 105") << "abcdefghijkl" << G::TextChange{1, 11, ""} << 105.0;
    QTest::newRow("deleted, still wide: text plus 5") << "abcdefghijkl" << G::TextChange{11, 1, ""} << 115.0;
    // Three selected characters replaced by one: measured with only the first two removed.
    QTest::newRow("replaced selection") << "abcdefghijkl" << G::TextChange{0, 3, "X"} << 110.0;
    QTest::newRow("replaced selection, short") << "abcd" << G::TextChange{0, 3, "X"} << 100.0;
}

void tst_QMDragBoxGeometry::textFieldWidth()
{
    QFETCH(QString, current);
    QFETCH(G::TextChange, change);
    QFETCH(double, width);
    // Each character is 10 wide, so every expected width can be checked by counting characters.
    const auto tenEach = [](const QString &text) { return 10.0 * text.size(); };
    QCOMPARE(G::textFieldWidth(current, change, tenEach), width);
}

void tst_QMDragBoxGeometry::dragEdge_data()
{
    QTest::addColumn<double>("delta");
    QTest::addColumn<bool>("movesStart");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("boundFirst");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("length");

    // A span from 100 to 200, at least 8 long.
    constexpr double none = std::numeric_limits<double>::infinity();
    // The span runs from 100 to 200 with a minimum length of 8, and infinity stands for no bound.
    // Moving the start keeps the end at 200: a delta of −30 gives start 70 and length 130. Past
    // the end, the start stops at 200 − 8 = 192. A low bound of 20 stops a −150 drag at 20, length
    // 180. A low bound of 195 loses to the minimum, giving 192.
    QTest::newRow("start edge out") << -30.0 << true << -none << none << false << 70.0 << 130.0;
    QTest::newRow("start edge in, the end kept") << 40.0 << true << -none << none << false << 140.0 << 60.0;
    QTest::newRow("start edge past the end: the minimum at the end") << 150.0 << true << -none << none << false << 192.0 << 8.0;
    QTest::newRow("start edge stops at the low bound") << -150.0 << true << 20.0 << none << false << 20.0 << 180.0;
    QTest::newRow("the minimum wins over the bound") << 150.0 << true << 195.0 << none << false << 192.0 << 8.0;
    QTest::newRow("end edge out") << 30.0 << false << -none << none << false << 100.0 << 130.0;
    QTest::newRow("end edge past the start: the minimum") << -150.0 << false << -none << none << false << 100.0 << 8.0;
    QTest::newRow("end edge stops at the high bound") << 300.0 << false << 0.0 << 250.0 << false << 100.0 << 150.0;
    // Both limits passed: the minimum first, or the bound first.
    QTest::newRow("start edge past both, minimum first") << 95.0 << true << 198.0 << none << false << 192.0 << 8.0;
    QTest::newRow("start edge past both, bound first") << 95.0 << true << 198.0 << none << true << 198.0 << 2.0;
    QTest::newRow("end edge past both, minimum first") << -95.0 << false << -none << 104.0 << false << 100.0 << 8.0;
    QTest::newRow("end edge past both, bound first") << -95.0 << false << -none << 104.0 << true << 100.0 << 4.0;
    QTest::newRow("bound first, only the minimum passed") << 150.0 << true << -none << none << true << 192.0 << 8.0;
    QTest::newRow("bound first, only the bound passed") << -150.0 << true << 20.0 << none << true << 20.0 << 180.0;
}

void tst_QMDragBoxGeometry::dragEdge()
{
    QFETCH(double, delta);
    QFETCH(bool, movesStart);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, boundFirst);
    QFETCH(double, start);
    QFETCH(double, length);

    const G::EdgeOrder order = boundFirst ? G::EdgeOrder::BoundFirst : G::EdgeOrder::MinimumFirst;
    // The span starts as {100, 100}. 8 is the minimum length, and order chooses which limit wins
    // when both are passed.
    const G::Span span = G::dragEdge({100.0, 100.0}, delta, movesStart, 8.0, low, high, order);
    QCOMPARE(span.start, start);
    QCOMPARE(span.length, length);
}

void tst_QMDragBoxGeometry::widenedAroundAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("width");
    QTest::addColumn<QRectF>("expected");
    // Box (100, 50, 120 × 40). Centred widens around x 160: 160 wide gives x 80, and 100 wide
    // gives x 110. Right keeps the edge at 220, so 150 wide gives x 70. Left, Natural and
    // Justified keep x at 100. Height and y never change in these rows.
    const auto A = [](QMAVTextAlignment a) { return int(a); };
    // The box (100, 50, 120 × 40): centre x 160, right edge 220.
    QTest::newRow("centred grows both ways") << A(QMAVTextAlignment::Center) << 160.0 << QRectF(80, 50, 160, 40);
    QTest::newRow("centred narrows both ways") << A(QMAVTextAlignment::Center) << 100.0 << QRectF(110, 50, 100, 40);
    QTest::newRow("right keeps its right edge") << A(QMAVTextAlignment::Right) << 150.0 << QRectF(70, 50, 150, 40);
    QTest::newRow("left keeps its left edge") << A(QMAVTextAlignment::Left) << 150.0 << QRectF(100, 50, 150, 40);
    QTest::newRow("natural is left to right") << A(QMAVTextAlignment::Natural) << 90.0 << QRectF(100, 50, 90, 40);
    QTest::newRow("justified one line starts left") << A(QMAVTextAlignment::Justified) << 150.0
                                                     << QRectF(100, 50, 150, 40);
}

void tst_QMDragBoxGeometry::widenedAroundAlignment()
{
    QFETCH(int, alignment);
    QFETCH(double, width);
    QFETCH(QRectF, expected);
    QCOMPARE(G::widenedAroundAlignment(QRectF(100, 50, 120, 40), width, QMAVTextAlignment(alignment)), expected);
}

OVRIN_TEST_MAIN(tst_QMDragBoxGeometry)
#include "tst_QMDragBoxGeometry.moc"
