/*
 * Checks QMSnapRules, the arithmetic behind dragging clips on the timeline lanes: collecting snap
 * lines from tracks, finding the line nearest a dragged frame and whether its guide shows, turning
 * a released move or trim into a start or end time in 1/600 s units, keeping live frames at or
 * after time zero and at least one second wide, converting lane x to time and back, placing a
 * dropped start, the distance at which neighbours swap, and main-track trims. Each test calls one
 * QMSnapRules function on numbers, frames or tracks made in place. At kScale 1.0 a second is 12
 * points and 600 units, so one point is 50 units, and most expected values follow from that.
 */
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMSnapRules.h"

#include <QtTest>

namespace S = QMSnapRules;
using Kind = S::DragKind;
// Registered so the enum and the line struct can be QTest data columns.
Q_DECLARE_METATYPE(S::DragKind)
Q_DECLARE_METATYPE(S::Line)

namespace {

// A filter item starting at start seconds whose time range runs from zero for end minus start
// seconds, so it ends at end.
QMAVBaseItemPtr clip(double start, double end)
{
    auto item = std::make_shared<QMAVFilterItem>();
    item->setStartTime(CMTimeMakeWithSeconds(start, kEngineTimescale));
    item->setTimeRange(CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(end - start, kEngineTimescale)));
    return item;
}

// At one second per tick: 12 points a second, so a 4 s clip is 48 points wide.
constexpr double kScale = 1.0;

/** Lines of other clips at 0–4 s (x 0–48) and 10–14 s (x 120–168). */
QList<S::Line> twoClips()
{
    // Each line is {lane x, time in 1/600 s}: 48 points is 4 s, which is 2400 units.
    return {{0.0, 0}, {48.0, 2400}, {120.0, 6000}, {168.0, 8400}};
}

} // namespace

class TestSnapRules : public QObject
{
    Q_OBJECT
private slots:
    void linesSkipTheDraggedClipAndRepeats();
    void nearestAndTheSnapLine_data();
    void nearestAndTheSnapLine();
    void releasedMove_data();
    void releasedMove();
    void releasedTrims_data();
    void releasedTrims();
    void liveTrimFramesKeepOneSecondAndTimeZero_data();
    void liveTrimFramesKeepOneSecondAndTimeZero();
    void movedFrameNeverLeavesTimeZero_data();
    void movedFrameNeverLeavesTimeZero();
    void laneXAndEngineTime();
    void droppedStartTouchesAClipItShowsTouching_data();
    void droppedStartTouchesAClipItShowsTouching();
    void swapDistance_data();
    void swapDistance();
    void mainTrims_data();
    void mainTrims();
};

void TestSnapRules::linesSkipTheDraggedClipAndRepeats()
{
    const QMAVBaseItemPtr dragged = clip(20, 24);
    const QMAVBaseItemPtr lower = clip(4, 8);
    const QMAVBaseItemPtr upperA = clip(0, 4);
    const QMAVBaseItemPtr upperB = clip(30, 31.5);
    const QList<QMTrackModelPtr> tracks = {
        std::make_shared<QMTrackModel>(QMAVTrackCode::MainVideo, 0, QList<QMAVBaseItemPtr>{upperA, upperB}),
        std::make_shared<QMTrackModel>(QMAVTrackCode::Filter, 1, QList<QMAVBaseItemPtr>{lower, dragged}),
    };
    // The last track first; 4 s (x 24) is listed once though two clips touch there.
    const QList<S::Line> lines = S::lines(tracks, dragged.get(), 2.0);
    QList<double> xs;
    QList<int64_t> times;
    for (const S::Line &line : lines) {
        xs << line.x;
        times << line.at600;
    }
    // At scale 2.0 a second is 6 points: the lower track gives 24 and 48 (4 s and 8 s), the upper
    // gives 0, its 24 again (skipped), then 180 and 189 for 30 s and 31.5 s; the dragged clip's
    // 120 and 144 never appear.
    QCOMPARE(xs, (QList<double>{24.0, 48.0, 0.0, 180.0, 189.0}));
    QCOMPARE(times, (QList<int64_t>{2400, 4800, 0, 18000, 18900}));
}

void TestSnapRules::nearestAndTheSnapLine_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("lineX");
    QTest::addColumn<bool>("shows");
    // The left edge at 57 is 9 points after the line at 48; the right edge at 105 is 15 before
    // 120, so 48 wins.
    QTest::newRow("move: left edge 9 points after an end") << 57.0 << 48.0 << Kind::Move << 48.0 << true;
    QTest::newRow("move: right edge 9 points before a start") << 63.0 << 48.0 << Kind::Move << 120.0 << true;
    // 9.9 points stays under the 10-point reach once truncated, so the guide shows.
    QTest::newRow("move: 9.9 points truncates to 9") << 57.9 << 48.0 << Kind::Move << 48.0 << true;
    // The left edge is 10 from 48 and the right edge at 106 is 14 from 120: nearest still reports
    // 48, but no guide shows.
    QTest::newRow("move: exactly 10 points from every line") << 58.0 << 48.0 << Kind::Move << 48.0 << false;
    QTest::newRow("left trim near its own edge") << 52.0 << 30.0 << Kind::LeftTrim << 48.0 << true;
    // The right edge at 115 is 5 from 120, but a left trim measures only its left edge, 22 from
    // 48, so no guide.
    QTest::newRow("left trim: only the right edge near a line") << 70.0 << 45.0 << Kind::LeftTrim << 48.0 << false;
    QTest::newRow("right trim: its right edge decides") << 50.0 << 66.0 << Kind::RightTrim << 120.0 << true;
    // The right edge at 112 is 8 from 120; the left edge lying on 48 does not take the snap.
    QTest::newRow("right trim whose left edge sits on a line still snaps its right edge")
        << 48.0 << 64.0 << Kind::RightTrim << 120.0 << true;
    // The left edge is 2 from 48, but only the right edge at 80 counts, and it is 32 from 48 and
    // 40 from 120.
    QTest::newRow("right trim: only the left edge near a line") << 50.0 << 30.0 << Kind::RightTrim << 48.0 << false;
}

void TestSnapRules::nearestAndTheSnapLine()
{
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(Kind, kind);
    QFETCH(double, lineX);
    QFETCH(bool, shows);
    const S::Nearest nearest = S::nearest(twoClips(), left, left + width, kind);
    QCOMPARE(nearest.line.x, lineX);
    QCOMPARE(S::showsLine(nearest, kind), shows);
}

void TestSnapRules::releasedMove_data()
{
    QTest::addColumn<QList<S::Line>>("lines");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<bool>("snapped");
    // A left edge on a line starts exactly there: the two clips touch, with no gap.
    QTest::newRow("left edge onto an end") << twoClips() << 57.0 << 48.0 << qint64(2400) << true;
    // A right edge on a line ends exactly there: the start is the line minus the length.
    QTest::newRow("right edge onto a start") << twoClips() << 63.0 << 48.0 << qint64(3600) << true;
    // 58 is 10 points from 48 and the right edge at 106 is 14 from 120, so the clip starts where
    // released: 58 × 50 = 2900.
    QTest::newRow("10 points away: where it was let go") << twoClips() << 58.0 << 48.0 << qint64(2900) << false;
    // With no lines time zero acts as the only line, so a left edge at 7 starts at 0 and counts as
    // snapped.
    QTest::newRow("alone on the timeline: time zero is the line") << QList<S::Line>{} << 7.0 << 48.0 << qint64(0) << true;
    // The right edge at 48 is 8 from the line at 40 (2000), which would start the clip at 2000 −
    // 2400; the start is held at 0.
    QTest::newRow("a right-edge snap never starts before 0")
        << QList<S::Line>{{40.0, 2000}} << 0.0 << 48.0 << qint64(0) << true;
    // The line at 600 is far away, so 100.13 points give 100.13 × 50 = 5006.5 units, cut to 5006.
    QTest::newRow("truncated to whole 1/600 s") << QList<S::Line>{{600.0, 30000}} << 100.13 << 48.0 << qint64(5006)
                                                << false;
}

void TestSnapRules::releasedMove()
{
    QFETCH(QList<S::Line>, lines);
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(qint64, start);
    QFETCH(bool, snapped);
    // Starting the out-parameter at the opposite of the expected value shows the call writes it
    // either way.
    bool onLine = !snapped;
    // The clip's length comes from its width: 48 points are 4 s, 2400 units.
    QCOMPARE(S::releasedMoveStart(lines, QRectF(left, 0, width, 32), int64_t(width / 12.0 * 600.0), kScale, &onLine),
             int64_t(start));
    QCOMPARE(onLine, snapped);
}

void TestSnapRules::releasedTrims_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");
    QTest::addColumn<qint64>("edge");
    QTest::addColumn<bool>("snapped");
    // 52 is 4 from the end at 48, so the new start takes that line's 2400.
    QTest::newRow("left trim onto an end takes its exact time") << Kind::LeftTrim << 52.0 << 30.0 << qint64(2400)
                                                                << true;
    // Only the left edge counts for a left trim; at 70 it is 22 from 48, so the start is 70 × 50 =
    // 3500.
    QTest::newRow("left trim whose right edge is near ends unsnapped") << Kind::LeftTrim << 70.0 << 45.0
                                                                       << qint64(3500) << false;
    // The right edge at 116 is 4 from the start at 120, so the end takes 6000.
    QTest::newRow("right trim onto a start") << Kind::RightTrim << 50.0 << 66.0 << qint64(6000) << true;
    // The right edge at 110 is 10 from 120: the end is the 2500 start passed below plus the
    // 60-point width as 3000 units.
    QTest::newRow("right trim 10 points short of a start") << Kind::RightTrim << 50.0 << 60.0 << qint64(2500 + 3000)
                                                           << false;
}

void TestSnapRules::releasedTrims()
{
    QFETCH(Kind, kind);
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(qint64, edge);
    QFETCH(bool, snapped);
    const QRectF frame(left, 0, width, 32);
    bool onLine = !snapped;
    const int64_t got = kind == Kind::LeftTrim ? S::releasedLeftTrimStart(twoClips(), frame, kScale, &onLine)
                                               : S::releasedRightTrimEnd(twoClips(), frame, 2500, kScale, &onLine);
    QCOMPARE(got, int64_t(edge));
    QCOMPARE(onLine, snapped);
}

void TestSnapRules::liveTrimFramesKeepOneSecondAndTimeZero_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QRectF>("frame");
    // The clip starts at x 24, 48 points wide; one second is 12 points.
    QTest::newRow("left trim 10 points out") << Kind::LeftTrim << -10.0 << QRectF(14, 0, 58, 32);
    // Dragging 100 points left would put x at −76; x stops at 0 and the width grows to 72 so the
    // right edge stays at 72.
    QTest::newRow("left trim past time zero stops at 0, right edge kept") << Kind::LeftTrim << -100.0
                                                                         << QRectF(0, 0, 72, 32);
    // The left edge stops 12 points, one second, short of the right edge at 72, so x is 60.
    QTest::newRow("left trim past the right edge keeps one second") << Kind::LeftTrim << 100.0
                                                                    << QRectF(60, 0, 12, 32);
    QTest::newRow("right trim 10 points out") << Kind::RightTrim << 10.0 << QRectF(24, 0, 58, 32);
    // The width stops at the 12-point minimum while the left edge stays at 24.
    QTest::newRow("right trim past the left edge keeps one second") << Kind::RightTrim << -100.0
                                                                    << QRectF(24, 0, 12, 32);
}

void TestSnapRules::liveTrimFramesKeepOneSecondAndTimeZero()
{
    QFETCH(Kind, kind);
    QFETCH(double, offset);
    QFETCH(QRectF, frame);
    const QRectF start(24, 0, 48, 32);
    const double minimum = S::minimumWidth(kScale);
    // At scale 1.0 the minimum width is one second, 12 points.
    QCOMPARE(minimum, 12.0);
    const QRectF got = kind == Kind::LeftTrim ? S::leftTrimFrame(start, offset, minimum)
                                              : S::rightTrimFrame(start, offset, minimum);
    QCOMPARE(got, frame);
}

void TestSnapRules::movedFrameNeverLeavesTimeZero_data()
{
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QRectF>("frame");
    // The pointer's offset from the press moves the clip's left edge; width, top and height stay.
    QTest::newRow("right") << QRectF(24, 0, 48, 32) << 30.0 << QRectF(54, 0, 48, 32);
    QTest::newRow("left, still after time zero") << QRectF(24, 0, 48, 32) << -20.0 << QRectF(4, 0, 48, 32);
    QTest::newRow("left onto time zero") << QRectF(24, 0, 48, 32) << -24.0 << QRectF(0, 0, 48, 32);
    // x would be −6; it is held at 0 and the width is kept, unlike a left trim, which grows the
    // width instead.
    QTest::newRow("left past time zero stops there") << QRectF(24, 0, 48, 32) << -30.0 << QRectF(0, 0, 48, 32);
    QTest::newRow("a clip at time zero dragged left stays") << QRectF(0, 0, 12, 32) << -5.0 << QRectF(0, 0, 12, 32);
    QTest::newRow("no offset") << QRectF(37.5, 0, 48, 32) << 0.0 << QRectF(37.5, 0, 48, 32);
    QTest::newRow("top and height kept") << QRectF(24, 3, 48, 40) << 6.0 << QRectF(30, 3, 48, 40);
    // The left edge is taken in single precision, as the pointer's offsets are.
    QTest::newRow("a part of a point") << QRectF(24, 0, 48, 32) << 0.1 << QRectF(double(float(24.1)), 0, 48, 32);
}

void TestSnapRules::movedFrameNeverLeavesTimeZero()
{
    QFETCH(QRectF, start);
    QFETCH(double, offset);
    QFETCH(QRectF, frame);
    const QRectF got = S::movedFrame(start, offset);
    QCOMPARE(got, frame);
    QCOMPARE(got.x(), frame.x());
}

void TestSnapRules::laneXAndEngineTime()
{
    // Engine times of lane x and back, at 2 s per tick.
    QCOMPARE(S::at600Of(30.0, 2.0), int64_t(3000));
    // 3000 units are 5 s; at 2 s per tick a second is 6 points, so 30 points, the inverse of the
    // at600Of call above.
    QCOMPARE(S::laneXOf(3000, 2.0), 30.0);
}

void TestSnapRules::droppedStartTouchesAClipItShowsTouching_data()
{
    QTest::addColumn<double>("laneX");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<QList<int64_t>>("ends");
    QTest::addColumn<qint64>("start");
    // At the start zoom some clip ends, shown in points, read back as 0.999… units short of themselves.
    const double scale = 0.45;
    // Scans ends from 1 unit up for the first whose lane x at scale 0.45 does not convert back to
    // the same time.
    int64_t end = 1;
    while (end < 600 && S::at600Of(S::laneXOf(end, scale), scale) == end)
        ++end;
    // The rows below rely on such an end existing under 600 units.
    QVERIFY(end < 600);
    const double endX = S::laneXOf(end, scale);
    QTest::newRow("at an end that reads back a unit short: on the end") << endX << scale << QList<int64_t>{end}
                                                                        << qint64(end);
    // Without a clip ending there, the x's own time is used, which reads back one unit short.
    QTest::newRow("the same x, no clip there: the x's own time") << endX << scale << QList<int64_t>{} << qint64(end - 1);
    // A clip ending at end + 1 lies a whole unit past this x, so the start stays at end − 1 rather
    // than jumping to that end.
    QTest::newRow("inside a clip by a whole unit: stays inside") << S::laneXOf(end - 1, scale) << scale
                                                                 << QList<int64_t>{end + 1} << qint64(end - 1);
    // Both ends lie near the x; the later one, end, is chosen.
    QTest::newRow("two clips end there: the later end") << endX << scale << QList<int64_t>{end - 1, end} << qint64(end);
    // At scale 1 x 6 is 0.5 s, 300 units, far from the end at 600.
    QTest::newRow("well inside a clip: where it was let go") << 6.0 << 1.0 << QList<int64_t>{600} << qint64(300);
    // 12.6 points are 630 units, 30 past the end at 600, and the start stays there.
    QTest::newRow("after an end: where it was let go") << 12.6 << 1.0 << QList<int64_t>{600} << qint64(630);
    // A negative x gives time 0.
    QTest::newRow("before time zero: at 0") << -5.0 << 1.0 << QList<int64_t>{} << qint64(0);
}

void TestSnapRules::droppedStartTouchesAClipItShowsTouching()
{
    QFETCH(double, laneX);
    QFETCH(double, timeScale);
    QFETCH(QList<int64_t>, ends);
    QFETCH(qint64, start);
    QCOMPARE(qint64(S::droppedStart(laneX, timeScale, ends)), start);
}

void TestSnapRules::swapDistance_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("hasNeighbour");
    QTest::addColumn<double>("answer");
    // Widths 100 (dragged) and 60 (neighbour): the half-width sum is 80.
    QTest::newRow("right, not far enough") << 79.0 << true << 0.0;
    // An offset equal to the half-width sum, 100/2 + 60/2 = 80, does not swap; only a larger one
    // does.
    QTest::newRow("right, exactly the sum") << 80.0 << true << 0.0;
    // Past the sum the answer is the sum itself, with the offset's sign.
    QTest::newRow("right, past the sum") << 80.5 << true << 80.0;
    QTest::newRow("left, past the sum") << -81.0 << true << -80.0;
    QTest::newRow("left, exactly") << -80.0 << true << 0.0;
    // Without a neighbour there is no swap however far the drag goes.
    QTest::newRow("no neighbour") << 500.0 << false << 0.0;
    QTest::newRow("no offset") << 0.0 << true << 0.0;
}

void TestSnapRules::swapDistance()
{
    QFETCH(double, offset);
    QFETCH(bool, hasNeighbour);
    QFETCH(double, answer);
    QCOMPARE(S::swapDistance(offset, 100.0, 60.0, hasNeighbour), answer);
}

void TestSnapRules::mainTrims_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("width");
    QTest::addColumn<qint64>("edge");
    // A clip at 2 s (x 24) lasting 4 s (48 points): its left edge stays at x 24 on both trims.
    QTest::newRow("left trim 24 points in: 2 s long, starting 2 s later") << Kind::LeftTrim << 24.0 << 24.0
                                                                       << qint64(2400);
    // 12 points out is one second earlier: 1200 − 600 = 600, and the width grows from 48 to 60.
    QTest::newRow("left trim 12 points out: 5 s long, starting 1 s earlier") << Kind::LeftTrim << -12.0 << 60.0
                                                                           << qint64(600);
    // The width stops at 12 points; the start is the end, 1200 + 2400, less one second: 3000.
    QTest::newRow("left trim past the right edge keeps one second") << Kind::LeftTrim << 100.0 << 12.0
                                                                    << qint64(1200 + 2400 - 600);
    // 66 points are 3300 units, so the end is the 1200 start plus 3300.
    QTest::newRow("right trim 18 points out ends 1.5 s later") << Kind::RightTrim << 18.0 << 66.0
                                                             << qint64(1200 + 3300);
    // The 12-point minimum leaves one second: 1200 + 600.
    QTest::newRow("right trim past the left edge keeps one second") << Kind::RightTrim << -100.0 << 12.0
                                                                    << qint64(1200 + 600);
}

void TestSnapRules::mainTrims()
{
    QFETCH(Kind, kind);
    QFETCH(double, offset);
    QFETCH(double, width);
    QFETCH(qint64, edge);
    const QRectF start(24, 0, 48, 62);
    const QRectF live = S::mainTrimFrame(start, offset, kind, S::minimumWidth(kScale));
    QCOMPARE(live, QRectF(24, 0, width, 62));
    // releasedMainTrim takes the live frame with the clip's start 1200 and length 2400 in 1/600 s
    // and gives the new start for a left trim or the new end for a right trim.
    QCOMPARE(S::releasedMainTrim(live, 1200, 2400, kind, kScale), int64_t(edge));
}

OVRIN_TEST_MAIN(TestSnapRules)
#include "tst_QMSnapRules.moc"
