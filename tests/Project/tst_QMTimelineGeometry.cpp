/*
 * Checks the pure conversions of timeline geometry: seconds to lane and timeline x and back, x to
 * engine time in units of 600, the zoom slider value to seconds per tick and the single-precision
 * zoom steps, the time observer's rate, the content width and its growth, the content after each
 * kind of change, the scroll that reveals a span, and each track code's row height. Each case is a
 * data row passed through one static call and compared within a tolerance. The rows share one
 * scale: 12 points per tick, a timeline x that is the lane x plus 64, and slider values that map
 * onto 6.2 minus the time scale, clamped to 0.2–6.0.
 */
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineGeometry.h"

#include <QtTest>

#include <cmath>
#include <limits>

using G = QMTimelineGeometry;

namespace {

// NaN and infinity feed the rows that check that non-finite input gives a fixed result instead of
// spreading through the arithmetic.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An absolute comparison. Callers scale the tolerance to the expected magnitude, as 1e-9 × max(1,
// value), so that large positions such as 216000 points are compared relatively and values near
// zero absolutely.
bool near(double a, double b, double tolerance = 1e-9)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace

// QtTest runs each private slot in turn; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestTimelineGeometry : public QObject
{
    Q_OBJECT

private slots:
    void timeAndPosition_data();
    void timeAndPosition();
    void engineTimeForLaneX_data();
    void engineTimeForLaneX();
    void playheadOrigin_data();
    void playheadOrigin();
    void sliderAndTimeScale_data();
    void sliderAndTimeScale();
    void timeScaleToSlider_data();
    void timeScaleToSlider();
    void zoomSteps_data();
    void zoomSteps();
    void zoomStepsStopAtTheEnds();
    void observerRate_data();
    void observerRate();
    void contentWidth_data();
    void contentWidth();
    void growth_data();
    void growth();
    void everyTimeOfTheExtentFitsAtEveryZoom();
    void scrollToReveal_data();
    void scrollToReveal();
    void rowHeights();
    void contentAfterEachChange_data();
    void contentAfterEachChange();
};

// One tick is 12 points, so lane x = seconds / timeScale × 12. For example, 2.25 s at 0.45 s per
// tick is 5 ticks, or 60 points, and an hour at 0.2 is 18000 ticks, or 216000 points. Each row
// named "first label" lands on 60 points.
void TestTimelineGeometry::timeAndPosition_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("laneX");

    QTest::newRow("zero") << 0.0 << 0.45 << 0.0;
    QTest::newRow("one second at the start zoom") << 1.0 << 0.45 << 12.0 / 0.45;
    QTest::newRow("first label at 0.45") << 2.25 << 0.45 << 60.0;
    QTest::newRow("first label after a load") << 15.5 << 3.1 << 60.0;
    QTest::newRow("first label, finest zoom") << 1.0 << 0.2 << 60.0;
    QTest::newRow("first label, widest zoom") << 30.0 << 6.0 << 60.0;
    QTest::newRow("ten minutes at 3.1") << 600.0 << 3.1 << 600.0 / 3.1 * 12.0;
    QTest::newRow("an hour at the finest zoom") << 3600.0 << 0.2 << 216000.0;
}

void TestTimelineGeometry::timeAndPosition()
{
    QFETCH(double, seconds);
    QFETCH(double, timeScale);
    QFETCH(double, laneX);

    // One row checks five functions against each other: the lane x, the timeline x 64 points
    // further right, the width of a duration from zero, and the two inverse conversions.
    QVERIFY(near(G::laneXForTime(seconds, timeScale), laneX, 1e-9 * std::max(1.0, laneX)));
    QVERIFY(near(G::timelineXForTime(seconds, timeScale), laneX + 64.0, 1e-9 * std::max(1.0, laneX)));
    QVERIFY(near(G::widthForDuration(seconds, timeScale), laneX, 1e-9 * std::max(1.0, laneX)));
    QVERIFY(near(G::timeForLaneX(laneX, timeScale), seconds, 1e-9 * std::max(1.0, seconds)));
    QVERIFY(near(G::timeForTimelineX(laneX + 64.0, timeScale), seconds, 1e-9 * std::max(1.0, seconds)));
}

// Engine time uses a timescale of 600 and truncates towards zero. At 0.45, 12 points is one tick,
// 0.45 s, or 270 units. One point is 22.5 units, stored as 22, and −1 point is stored as −22.
// Values that are not finite or are beyond the engine's range, such as 1e300 points at 6.0, become
// 0.
void TestTimelineGeometry::engineTimeForLaneX_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<qint64>("value");

    QTest::newRow("zero") << 0.0 << 0.45 << qint64(0);
    QTest::newRow("one tick") << 12.0 << 0.45 << qint64(270);
    QTest::newRow("truncated, not rounded") << 1.0 << 0.45 << qint64(22);   // 22.5
    QTest::newRow("just below a unit") << 0.03 << 0.2 << qint64(0);         // 0.3
    QTest::newRow("one tick at 6.0") << 12.0 << 6.0 << qint64(3600);
    QTest::newRow("left of zero truncates towards zero") << -1.0 << 0.45 << qint64(-22);
    QTest::newRow("not a number") << kNaN << 0.45 << qint64(0);
    QTest::newRow("infinite") << kInf << 0.45 << qint64(0);
    QTest::newRow("beyond any engine time") << 1e300 << 6.0 << qint64(0);
}

void TestTimelineGeometry::engineTimeForLaneX()
{
    QFETCH(double, x);
    QFETCH(double, timeScale);
    QFETCH(qint64, value);

    const CMTime time = G::engineTimeForLaneX(x, timeScale);
    // The timescale stays 600 whatever the input, including the rows that fall back to 0.
    QCOMPARE(time.timescale, 600);
    QCOMPARE(qint64(time.value), value);
    // The unrounded units the drop snaps with are the same conversion: truncated, they are the time.
    const double units = G::engineUnitsForLaneX(x, timeScale);
    // Below about 9.0e15 (just under 2^53) a double still holds every integer, so truncating to
    // qint64 is exact. The NaN, infinite and 1e300 rows skip both checks.
    if (std::isfinite(units) && std::fabs(units) < 9.0e15)
        QCOMPARE(qint64(std::trunc(units)), value);
    // Seconds and units agree: a lane x is one time however it is asked for.
    if (std::isfinite(units) && std::fabs(units) < 9.0e15)
        QVERIFY(near(G::timeForLaneX(x, timeScale) * 600.0, units, 1e-9 * std::max(1.0, std::fabs(units))));
}

// The origin is the bar's left edge: the timeline x of the time minus half the bar width. A
// 5-point handle at zero therefore starts at 64 − 2.5 = 61.5, and a 2-point line at 63.
void TestTimelineGeometry::playheadOrigin_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("barWidth");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("originX");

    QTest::newRow("ruler handle at zero") << 0.0 << 5.0 << 0.45 << 61.5;
    QTest::newRow("line at zero") << 0.0 << 2.0 << 0.45 << 63.0;
    QTest::newRow("line at one second") << 1.0 << 2.0 << 0.45 << 64.0 + 12.0 / 0.45 - 1.0;
    QTest::newRow("handle at a label") << 15.5 << 5.0 << 3.1 << 124.0 - 2.5;
}

void TestTimelineGeometry::playheadOrigin()
{
    QFETCH(double, seconds);
    QFETCH(double, barWidth);
    QFETCH(double, timeScale);
    QFETCH(double, originX);

    QVERIFY(near(G::playheadOriginX(seconds, barWidth, timeScale), originX, 1e-9));
    // Converting the bar's centre back must give the time, so the bar is centred on the time
    // rather than starting at it.
    QVERIFY(near(G::timeForTimelineX(originX + barWidth / 2.0, timeScale), seconds, 1e-9));
}

// The slider runs opposite to the time scale. Its low end, 0.2, is the widest zoom at 6.0 seconds
// per tick, and its high end, 6.0, is the finest at 0.2. Values outside the range clamp to the
// nearer end, and NaN reads as the low end.
void TestTimelineGeometry::sliderAndTimeScale_data()
{
    QTest::addColumn<double>("slider");
    QTest::addColumn<double>("timeScale");

    QTest::newRow("low end") << 0.2 << 6.0;
    QTest::newRow("high end") << 6.0 << 0.2;
    QTest::newRow("start") << 5.75 << 0.45;
    QTest::newRow("after a load") << 3.1 << 3.1;
    QTest::newRow("below the range") << -1.0 << 6.0;
    QTest::newRow("above the range") << 7.0 << 0.2;
    QTest::newRow("not a number") << kNaN << 6.0;
}

void TestTimelineGeometry::sliderAndTimeScale()
{
    QFETCH(double, slider);
    QFETCH(double, timeScale);
    QVERIFY(near(G::timeScaleForSliderValue(slider), timeScale, 1e-12));
}

// The inverse clamps the same way: a time scale wider than 6.0 gives 0.2 and zero gives 6.0. NaN
// gives 5.75, the slider value of the start zoom 0.45.
void TestTimelineGeometry::timeScaleToSlider_data()
{
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("slider");

    QTest::newRow("start") << 0.45 << 5.75;
    QTest::newRow("after a load") << 3.1 << 3.1;
    QTest::newRow("finest") << 0.2 << 6.0;
    QTest::newRow("widest") << 6.0 << 0.2;
    QTest::newRow("wider than the range") << 10.0 << 0.2;
    QTest::newRow("zero") << 0.0 << 6.0;
    QTest::newRow("not a number") << kNaN << 5.75;
}

void TestTimelineGeometry::timeScaleToSlider()
{
    QFETCH(double, timeScale);
    QFETCH(double, slider);
    QVERIFY(near(G::sliderValueForTimeScale(timeScale), slider, 1e-12));
}

// Each step moves by 0.29 and stops at the ends. From 5.75, a step up would reach 6.04 and gives
// 6.0; from 0.3, a step down would reach 0.01 and gives 0.2.
void TestTimelineGeometry::zoomSteps_data()
{
    QTest::addColumn<double>("slider");
    QTest::addColumn<double>("down");
    QTest::addColumn<double>("up");

    // The step is taken in single precision, as the slider's cell does.
    QTest::newRow("start") << 5.75 << double(5.75f - 0.29f) << 6.0;
    QTest::newRow("after a load") << 3.1 << double(3.1f - 0.29f) << double(3.1f + 0.29f);
    QTest::newRow("near the low end") << 0.3 << 0.2 << double(0.3f + 0.29f);
    QTest::newRow("low end") << 0.2 << 0.2 << double(0.2f + 0.29f);
    QTest::newRow("near the high end") << 5.9 << double(5.9f - 0.29f) << 6.0;
    QTest::newRow("high end") << 6.0 << double(6.0f - 0.29f) << 6.0;
}

void TestTimelineGeometry::zoomSteps()
{
    QFETCH(double, slider);
    QFETCH(double, down);
    QFETCH(double, up);
    // The expected values are rounded through float, so a step computed wholly in double precision
    // would not match rows such as 3.1 − 0.29.
    QCOMPARE(G::sliderValueAfterStepDown(slider), down);
    QCOMPARE(G::sliderValueAfterStepUp(slider), up);
}

// At 0.29 a step, about 20 steps cross the whole range, so 40 are more than enough. Each step must
// move strictly towards the end or already sit on it, and each walk must finish exactly on 0.2 or
// 6.0, with that end's time scale.
void TestTimelineGeometry::zoomStepsStopAtTheEnds()
{
    double value = 5.75;
    for (int i = 0; i < 40; ++i) {
        const double next = G::sliderValueAfterStepDown(value);
        QVERIFY(next < value || next == 0.2);
        QVERIFY(next >= 0.2);
        value = next;
    }
    QCOMPARE(value, 0.2);
    QCOMPARE(G::timeScaleForSliderValue(value), 6.0);
    for (int i = 0; i < 40; ++i) {
        const double next = G::sliderValueAfterStepUp(value);
        QVERIFY(next > value || next == 6.0);
        QVERIFY(next <= 6.0);
        value = next;
    }
    QCOMPARE(value, 6.0);
    QVERIFY(near(G::timeScaleForSliderValue(value), 0.2, 1e-12));
}

// The rate falls with the slider value, from 6 at the finest zoom to 1 at the widest. Slider
// values between whole numbers take the next whole number up: slider 3.1 and slider 3.5 (time
// scale 2.7) both give 4. A time scale beyond 6.0 clamps to 1, and NaN gives 6.
void TestTimelineGeometry::observerRate_data()
{
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<int>("rate");

    QTest::newRow("finest") << 0.2 << 6;
    QTest::newRow("start") << 0.45 << 6;
    QTest::newRow("after a load") << 3.1 << 4;
    QTest::newRow("widest") << 6.0 << 1;
    QTest::newRow("slider at 5.0") << 6.2 - 5.0 << 5;
    QTest::newRow("slider at 2.0") << 6.2 - 2.0 << 2;
    QTest::newRow("slider at 1.0") << 6.2 - 1.0 << 1;
    QTest::newRow("between whole numbers") << 2.7 << 4;
    QTest::newRow("start step") << 6.2 - double(5.75f - 0.29f) << 6;
    QTest::newRow("beyond the widest") << 100.0 << 1;
    QTest::newRow("not a number") << kNaN << 6;
}

void TestTimelineGeometry::observerRate()
{
    QFETCH(double, timeScale);
    QFETCH(int, rate);
    QCOMPARE(G::observerRate(timeScale), rate);
    // The interval must be exactly 1/rate seconds, so the two calls always agree.
    QCOMPARE(G::observerInterval(timeScale), CMTimeMake(1, rate));
}

// Width = totalTime × 1.1 / timeScale × 12 + 64. Ten seconds at 1 s per tick is 11 ticks, or 132
// points, plus 64 makes 196. The visible time converts the whole width back, the 64 points
// included: 196 / 12 × 1.0 = 10 × 1.1 + 64/12 s.
void TestTimelineGeometry::contentWidth_data()
{
    QTest::addColumn<double>("totalTime");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("visibleTime");

    QTest::newRow("empty") << 0.0 << 0.45 << 64.0 << 64.0 / 12.0 * 0.45;
    QTest::newRow("ten seconds at one per tick") << 10.0 << 1.0 << 196.0 << 10.0 * 1.1 + 64.0 / 12.0;
    QTest::newRow("loaded project") << 36.0 << 3.1 << 36.0 * 1.1 / 3.1 * 12.0 + 64.0 << 36.0 * 1.1 + 64.0 / 12.0 * 3.1;
    QTest::newRow("an hour, finest") << 3600.0 << 0.2 << 3600.0 * 1.1 / 0.2 * 12.0 + 64.0
                                     << 3600.0 * 1.1 + 64.0 / 12.0 * 0.2;
}

void TestTimelineGeometry::contentWidth()
{
    QFETCH(double, totalTime);
    QFETCH(double, timeScale);
    QFETCH(double, width);
    QFETCH(double, visibleTime);

    QVERIFY(near(G::contentWidthForTotalTime(totalTime, timeScale), width, 1e-9 * width));
    QVERIFY(near(G::timeForLaneWidth(width, timeScale), visibleTime, 1e-9 * std::max(1.0, visibleTime)));
}

// The extent must reach 200 ticks past the clip's end, in seconds. At 0.45 a clip ending at 10 s
// needs 10 + 200 × 0.45 = 100 s, so an extent of 50 grows to 100 while 150 stays. At 6.0 a clip
// ending at 600.5 needs 600.5 + 1200 = 1800.5. An end that is NaN, infinite or negative leaves the
// extent as it is.
void TestTimelineGeometry::growth_data()
{
    QTest::addColumn<double>("totalTime");
    QTest::addColumn<double>("clipEnd");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("grown");

    QTest::newRow("room enough already") << 150.0 << 10.0 << 0.45 << 150.0;
    QTest::newRow("exactly enough") << 100.0 << 10.0 << 0.45 << 100.0; // 10 + 200 × 0.45
    QTest::newRow("needs room") << 50.0 << 10.0 << 0.45 << 100.0;
    QTest::newRow("long clip, wide zoom") << 50.0 << 600.5 << 6.0 << 1800.5;
    QTest::newRow("not a number") << 5.0 << kNaN << 0.45 << 5.0;
    QTest::newRow("infinite") << 5.0 << kInf << 0.45 << 5.0;
    QTest::newRow("negative") << 5.0 << -3.0 << 0.45 << 5.0;
}

void TestTimelineGeometry::growth()
{
    QFETCH(double, totalTime);
    QFETCH(double, clipEnd);
    QFETCH(double, timeScale);
    QFETCH(double, grown);
    QVERIFY(near(G::totalTimeGrownForClipEnd(totalTime, clipEnd, timeScale), grown, 1e-9 * grown));
}

// Sweeps the slider over its range in steps of 0.01. The 1.1 factor and the 64-point margin of the
// content width keep each end's lane x at or inside the width, for extents from zero up to a
// thousand hours.
void TestTimelineGeometry::everyTimeOfTheExtentFitsAtEveryZoom()
{
    // Whatever the zoom, the end of the extent lies inside the content column:
    // the extent is seconds, and both sides convert with the same zoom.
    for (double slider = 0.2; slider <= 6.0; slider += 0.01) {
        const double timeScale = G::timeScaleForSliderValue(slider);
        for (double end : {0.0, 0.001, 0.5, 1.0, 37.3, 600.0, 3599.9, 3600000.0}) {
            const double width = G::contentWidthForTotalTime(end, timeScale);
            QVERIFY2(G::laneXForTime(end, timeScale) <= width,
                     qPrintable(QStringLiteral("end %1 s at %2 s per tick").arg(end).arg(timeScale)));
        }
    }
}

// A grow past the extent sets it to the end plus 200 ticks and recomputes the width. An end inside
// the extent keeps both as they were, even a width that does not follow the formula. A reload sets
// the extent to any end past it and recomputes the width. A zoom recomputes the width at the new
// scale and widens the extent to reach the end.
void TestTimelineGeometry::contentAfterEachChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<double>("totalTime");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("laneWidth");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("nextTotalTime");
    QTest::addColumn<double>("nextWidth");

    using C = G::ContentChange;
    // w repeats the content-width formula from contentWidth_data, so that rows can give expected
    // widths as extents.
    const auto w = [](double totalTime, double timeScale) { return totalTime * 1.1 / timeScale * 12.0 + 64.0; };
    // An add, a drop and an edit keep 200 ticks after the clip, in seconds: a clip
    // ending at 10 s at 3.1 s per tick gives 630 s, not 10 / 3.1 + 200.
    QTest::newRow("grow: a clip ending at 10 s at 3.1")
        << int(C::Grow) << 5.0 << w(5, 3.1) << 10.0 << 500.0 << 3.1 << 630.0 << w(630, 3.1);
    QTest::newRow("grow: an end inside the extent keeps it") << int(C::Grow) << 100.0 << 1384.0 << 90.0 << 500.0
                                                             << 1.0 << 100.0 << 1384.0;
    QTest::newRow("grow: room enough already") << int(C::Grow) << 700.0 << 2000.0 << 10.0 << 500.0 << 3.1 << 700.0
                                               << 2000.0;
    QTest::newRow("grow: no usable end") << int(C::Grow) << 100.0 << 800.0 << kNaN << 500.0 << 1.0 << 100.0 << 800.0;
    QTest::newRow("reload: the end lies inside") << int(C::Reload) << 100.0 << 900.0 << 50.0 << 400.0 << 1.0 << 100.0
                                                 << 900.0;
    QTest::newRow("reload: the end lies past") << int(C::Reload) << 100.0 << 900.0 << 150.0 << 400.0 << 1.0 << 150.0
                                               << w(150, 1);
    QTest::newRow("reload: a negative end is none") << int(C::Reload) << 100.0 << 900.0 << -50.0 << 400.0 << 1.0
                                                    << 100.0 << 900.0;
    QTest::newRow("zoom: the width follows the zoom") << int(C::Zoom) << 100.0 << 900.0 << 50.0 << 400.0 << 0.5
                                                      << 100.0 << w(100, 0.5);
    QTest::newRow("zoom: the extent reaches the end") << int(C::Zoom) << 100.0 << 900.0 << 300.0 << 400.0 << 6.0
                                                      << 300.0 << w(300, 6);
    // At 1 s per tick the 1200-point lane area spans 100 s. The extent widens to 100 s and the
    // width to the lane area, since w(10, 1) is only 196.
    QTest::newRow("zoom: the visible lanes decide") << int(C::Zoom) << 10.0 << 900.0 << 0.0 << 1200.0 << 1.0 << 100.0
                                                    << 1200.0;
    // With a time scale of 0 the extent takes the end, 10 s, and the width takes the lane area's
    // 300 points.
    QTest::newRow("zoom not known yet") << int(C::Zoom) << 0.0 << 0.0 << 10.0 << 300.0 << 0.0 << 10.0 << 300.0;
    // A fit gives up an extent far past the end and returns to the end itself.
    QTest::newRow("fit: a wide extent is given up") << int(C::Fit) << 4000.0 << 99999.0 << 500.5 << 400.0 << 1.0
                                                    << 500.5 << w(500.5, 1);
    // With no end, 1210 points at 1 s per tick span 100.8 s, and the extent keeps only the whole
    // seconds, 100.
    QTest::newRow("fit: whole visible seconds for an empty project")
        << int(C::Fit) << 4000.0 << 99999.0 << 0.0 << 1210.0 << 1.0 << 100.0 << w(100, 1);
    // A resize widens content narrower than the lane area, as a zoom does; a narrower view leaves
    // both the extent and the width alone.
    QTest::newRow("resize: a wider view") << int(C::Resize) << 10.0 << 200.0 << 0.0 << 1200.0 << 1.0 << 100.0
                                          << 1200.0;
    QTest::newRow("resize: a narrower view keeps the width")
        << int(C::Resize) << 100.0 << 1384.0 << 0.0 << 500.0 << 1.0 << 100.0 << 1384.0;
}

void TestTimelineGeometry::contentAfterEachChange()
{
    QFETCH(int, change);
    QFETCH(double, totalTime);
    QFETCH(double, width);
    QFETCH(double, end);
    QFETCH(double, laneWidth);
    QFETCH(double, timeScale);
    QFETCH(double, nextTotalTime);
    QFETCH(double, nextWidth);

    // The change travels through the data column as its int value and is cast back here;
    // {totalTime, width} builds the current Content.
    const G::Content next = G::contentAfter(G::ContentChange(change), {totalTime, width}, end, laneWidth, timeScale);
    QVERIFY2(near(next.totalTime, nextTotalTime, 1e-9 * std::max(1.0, nextTotalTime)),
             qPrintable(QString::number(next.totalTime)));
    QVERIFY2(near(next.width, nextWidth, 1e-9 * std::max(1.0, nextWidth)), qPrintable(QString::number(next.width)));
    // Whatever the change, the latest end lies inside the content once the extent covers it.
    if (timeScale > 0.0 && std::isfinite(end) && end <= next.totalTime)
        QVERIFY(G::laneXForTime(end, timeScale) <= next.width);
}

// The margin is 24 points, two seconds at this scale. A span that starts left of the view, or is
// wider than the view, is scrolled so its start sits 24 points inside the left edge. A span that
// ends right of the view is scrolled so its end sits 24 points inside the right edge: 160 s is
// 1920 points, giving 1920 + 24 − 600 = 1344. The result never goes below 0.
void TestTimelineGeometry::scrollToReveal_data()
{
    QTest::addColumn<double>("scroll");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("expected");
    // A lane area 600 points wide at 1 s per tick (12 points a second), scrolled to 1200 (100 s).
    QTest::newRow("in view: the scroll stays") << 1200.0 << 110.0 << 120.0 << 1200.0;
    QTest::newRow("starts before the view: its start, with room") << 1200.0 << 90.0 << 95.0 << 1080.0 - 24.0;
    QTest::newRow("ends after the view: its end, with room") << 1200.0 << 140.0 << 160.0 << 1920.0 + 24.0 - 600.0;
    QTest::newRow("wider than the view: its start") << 1200.0 << 110.0 << 170.0 << 1320.0 - 24.0;
    QTest::newRow("near time zero: never before 0") << 1200.0 << 1.0 << 2.0 << 0.0;
}

void TestTimelineGeometry::scrollToReveal()
{
    QFETCH(double, scroll);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, expected);
    QCOMPARE(QMTimelineGeometry::scrollToReveal(scroll, 600.0, start, end, 1.0), expected);
}

// The main video track and a track with no code are 62 points high, the overlay-picture track 48,
// and each other listed code 32.
void TestTimelineGeometry::rowHeights()
{
    using C = QMAVTrackCode;
    const QList<QPair<C, int>> table{{C::MainVideo, 62}, {C::OverlayPicture, 48}, {C::Audio, 32}, {C::Text, 32},
                                     {C::Filter, 32},    {C::Overlay, 32},        {C::None, 62}};
    for (const auto &[code, height] : table)
        QCOMPARE(QMTimelineGeometry::rowHeight(code), height);
}

OVRIN_TEST_MAIN(TestTimelineGeometry)
#include "tst_QMTimelineGeometry.moc"
