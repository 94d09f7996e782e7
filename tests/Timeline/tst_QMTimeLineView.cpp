/*
 * Checks the timeline ruler's arithmetic and mouse handling. The rows share one mapping: time zero
 * sits at x 64, each tick is 12 points wide and worth lineScale (or the track manager's time
 * scale) seconds, so x = 64 + seconds / scale × 12. The handle is placed by its centre, originX
 * plus half its width, and reads its time back from that centre. QMTrackManager's time scale is
 * process-wide state read by the handle, so init and cleanup reset it around every test. The mouse
 * tests deliver events synchronously and compare what the ruler reports to its delegate.
 */
#include "TestSupport/TestEnvironment.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTimeLineViewDelegate.h"
#include "Timeline/QMTimeShaftView.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

class TestTimeLineView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void labels_data();
    void labels();
    void shaftTimeFromItsCentre_data();
    void shaftTimeFromItsCentre();
    void shaftPlacedByTime_data();
    void shaftPlacedByTime();
    void shaftIgnoresUnusableTimes();
    void rulerStartsWithItsHandleAtTimeZero();
    void labelsOverZooms_data();
    void labelsOverZooms();
    void labelsStandAtTheirTimesAtEveryZoomStep();
    void marksOfAPaintedArea();
    void handleKeepsItsTimeWhenResized();
    void pressesStayWithTheRuler();
    void dragModeEnds_data();
    void dragModeEnds();
};

namespace {

// Stands for the window behind the ruler, which moves on presses nothing took.
class PressRecorder : public QWidget
{
public:
    // Counts of presses and moves that reached this widget; the ruler tests expect both to stay 0,
    // so any event passed up from the ruler shows here.
    int presses = 0;
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
};

// Records each delegate callback as a name plus the point it carried, in order, so a test can
// compare the whole sequence; a press on the handle is told apart by the non-null handle argument.
class RulerDelegate : public QMTimeLineViewDelegate
{
public:
    QStringList calls;
    QList<QPointF> points;
    void timeLineView_timeShaftViewStartDraged(QMTimeLineView *, QMTimeShaftView *handle, const QPointF &p) override
    {
        calls << (handle ? QStringLiteral("start handle") : QStringLiteral("start"));
        points << p;
    }
    void timeLineView_timeShaftViewDraged(QMTimeLineView *, const QPointF &p) override
    {
        calls << QStringLiteral("drag");
        points << p;
    }
    void timeLineView_timeShaftViewEndDraged(QMTimeLineView *, QMTimeShaftView *, const QPointF &p) override
    {
        calls << QStringLiteral("end");
        points << p;
    }
};

// Builds the event from the local point and its screen position via mapToGlobal; sendEvent
// delivers it at once, so its effects can be checked on the next line.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The track manager is shared, so resetting it here means no test starts with a time scale another
// one set.
void TestTimeLineView::init()
{
    QMTrackManager::resetForTests();
}

void TestTimeLineView::cleanup()
{
    QMTrackManager::resetForTests();
}

// The tick strip's labels: lineScale × tick index, in whole seconds.
void TestTimeLineView::labels_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<double>("lineScale");
    QTest::addColumn<QString>("label");

    QTest::newRow("zero") << 0 << 0.45 << "00:00:00";
    QTest::newRow("2.25 s shows 2") << 5 << 0.45 << "00:00:02";
    QTest::newRow("4.5 s shows 4") << 10 << 0.45 << "00:00:04";
    // 5 × 3.1 = 15.5 shows 15, and the 4.5 s row above shows 4, so the fractional part is dropped
    // rather than rounded either way.
    QTest::newRow("after a load") << 5 << 3.1 << "00:00:15";
    QTest::newRow("finest zoom") << 5 << 0.2 << "00:00:01";
    QTest::newRow("widest zoom") << 5 << 6.0 << "00:00:30";
    QTest::newRow("minutes") << 200 << 6.0 << "00:20:00";
    // 1000 × 6 = 6000 s, that is 1 h 40 min, so the hours field is filled too.
    QTest::newRow("hours") << 1000 << 6.0 << "01:40:00";
}

void TestTimeLineView::labels()
{
    QFETCH(int, tick);
    QFETCH(double, lineScale);
    QFETCH(QString, label);
    QCOMPARE(QMTimeLineView::labelForTick(tick, lineScale), label);
}

void TestTimeLineView::shaftTimeFromItsCentre_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("originX");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<float>("time");

    // Width 5 and originX 61.5 put the centre at 64, which is time zero whatever the scale.
    QTest::newRow("handle at time zero") << 5 << 61.5 << 0.45 << 0.0f;
    QTest::newRow("line at time zero") << 2 << 63.0 << 0.45 << 0.0f;
    // Centre 75 + 1 = 76 is one 12-point tick past 64, so the time is one time scale, 0.45 s.
    QTest::newRow("line one tick on") << 2 << 75.0 << 0.45 << 0.45f;
    // Centre 121.5 + 2.5 = 124, 60 points or 5 ticks past zero, and 5 × 3.1 = 15.5 s.
    QTest::newRow("handle at a label after a load") << 5 << 121.5 << 3.1 << 15.5f;
    // Centre 52 lies 12 points left of 64, so the time is −1 s; times before zero are not clamped.
    QTest::newRow("left of time zero") << 2 << 51.0 << 1.0 << -1.0f;
}

void TestTimeLineView::shaftTimeFromItsCentre()
{
    QFETCH(int, width);
    QFETCH(double, originX);
    QFETCH(double, timeScale);
    QFETCH(float, time);

    // The handle takes its scale from the shared track manager, so it is set before the handle is
    // made and read.
    QMTrackManager::trackManager().setTimeScale(timeScale);
    QMTimeShaftView shaft;
    shaft.resize(width, 20);
    shaft.setOriginX(originX);
    // Compared within 1e-5 since currentTime is a float.
    QVERIFY(qAbs(shaft.currentTime() - time) < 1e-5f);
}

void TestTimeLineView::shaftPlacedByTime_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<float>("time");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("originX");

    // 1 s is 1 / 0.45 ticks of 12 points past 64, and the 2-wide line's origin sits 1 point left
    // of that centre.
    QTest::newRow("one second at the start zoom") << 2 << 1.0f << 0.45 << 64.0 + 12.0 / 0.45 - 1.0;
    QTest::newRow("handle at zero") << 5 << 0.0f << 3.1 << 61.5;
    // 3600 / 0.2 = 18000 ticks, × 12 = 216000 points, checking that a large time still lands on
    // the expected origin.
    QTest::newRow("an hour at the finest zoom") << 2 << 3600.0f << 0.2 << 64.0 + 216000.0 - 1.0;
}

void TestTimeLineView::shaftPlacedByTime()
{
    QFETCH(int, width);
    QFETCH(float, time);
    QFETCH(double, timeScale);
    QFETCH(double, originX);

    QMTrackManager::trackManager().setTimeScale(timeScale);
    QMTimeShaftView shaft;
    shaft.resize(width, 20);
    shaft.setCurrentTime(time);
    QVERIFY2(qAbs(shaft.originX() - originX) < 1e-3, qPrintable(QString::number(shaft.originX())));
    // The widget's integer x is the rounded originX, so the fractional origin is kept apart from
    // the pixel position.
    QCOMPARE(shaft.x(), int(std::lround(shaft.originX())));
    // The tolerance grows with the time: for 3600 s it allows 3.6 s, as float loses absolute
    // precision at large values.
    QVERIFY(qAbs(shaft.currentTime() - time) < 1e-3f * std::max(1.0f, time));
}

void TestTimeLineView::shaftIgnoresUnusableTimes()
{
    QMTrackManager::trackManager().setTimeScale(1.0);
    QMTimeShaftView shaft;
    shaft.resize(2, 20);
    shaft.setCurrentTime(2.0f);
    // At scale 1.0, time 2 puts the centre at 64 + 24 = 88 and originX at 87; NaN, infinity and a
    // zero scale must all leave that unchanged.
    const double placed = shaft.originX();
    shaft.setCurrentTime(std::numeric_limits<float>::quiet_NaN());
    shaft.setCurrentTime(std::numeric_limits<float>::infinity());
    QCOMPARE(shaft.originX(), placed);
    // Without a zoom (the manager's is 0 until a timeline sets it) nothing moves.
    QMTrackManager::trackManager().setTimeScale(0.0);
    shaft.setCurrentTime(5.0f);
    QCOMPARE(shaft.originX(), placed);
}

void TestTimeLineView::rulerStartsWithItsHandleAtTimeZero()
{
    QMTimeLineView ruler;
    ruler.resize(800, QMTimeLineView::kRulerHeight);
    // kRulerHeight is expected to be 35, and the handle is a 5-wide strip the ruler's full height.
    QCOMPARE(ruler.height(), 35);
    QCOMPARE(ruler.timeShaftView()->width(), 5);
    QCOMPARE(ruler.timeShaftView()->height(), 35);
    // Centre 64 is the x of time zero, so a new ruler shows 0 s.
    QCOMPARE(ruler.timeShaftView()->centreX(), 64.0);
}

namespace {

// Checks the marks of [0, toX) at lineScale: every label names the time
// under it, labels follow each other a label step apart with none skipped,
// and ticks stand evenly between them, 3 points long, labelled ones 5.
QString checkMarks(const QList<QMTimeLineView::Mark> &marks, double lineScale)
{
    const double labelStep = QMTimeLineView::labelStepSeconds(lineScale);
    const double tickStep = QMTimeLineView::tickStepSeconds(lineScale);
    // Written negated so a NaN step, which fails every comparison, is rejected too.
    if (!(labelStep >= 1.0) || !(tickStep > 0.0))
        return QStringLiteral("no steps at %1").arg(lineScale);
    // Holds only for ranges starting at x 0, which is how every caller builds the list it checks.
    if (marks.isEmpty() || marks.first().seconds != 0.0 || marks.first().x != 64.0)
        return QStringLiteral("the ruler does not start at time zero");
    // Starting one step before zero lets the first label, at 0 s, pass the spacing test below.
    double lastLabel = -labelStep;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const QMTimeLineView::Mark &mark = marks.at(i);
        // Same mapping as the ruler, e.g. 10 s at scale 1.0 gives 64 + 120 = 184.
        const double xOfTime = 64.0 + mark.seconds / lineScale * 12.0;
        if (qAbs(mark.x - xOfTime) > 1e-6)
            return QStringLiteral("tick at %1 s stands at %2, not %3").arg(mark.seconds).arg(mark.x).arg(xOfTime);
        if (qAbs(mark.seconds - tickStep * double(mark.index)) > 1e-6)
            return QStringLiteral("tick %1 is at %2 s").arg(mark.index).arg(mark.seconds);
        // Neighbouring ticks must lie exactly one tick step apart in points, so no tick is skipped
        // or doubled.
        if (i > 0 && qAbs(mark.x - marks.at(i - 1).x - tickStep / lineScale * 12.0) > 1e-6)
            return QStringLiteral("uneven ticks at %1").arg(mark.x);
        if (mark.length != (mark.label.isEmpty() ? 3 : 5))
            return QStringLiteral("tick length %1 at %2").arg(mark.length).arg(mark.x);
        if (mark.label.isEmpty())
            continue;
        // A label is accepted only at a whole second and spelled hh:mm:ss, e.g. 6000 s as
        // 01:40:00.
        const qint64 whole = qint64(mark.seconds);
        const QString named = QString::asprintf("%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
        if (double(whole) != mark.seconds || mark.label != named)
            return QStringLiteral("label %1 stands at %2 s").arg(mark.label).arg(mark.seconds);
        // Compared without tolerance, so labelStep must itself equal the exact gap between
        // consecutive whole-second labels.
        if (mark.seconds - lastLabel != labelStep)
            return QStringLiteral("label after %1 s is at %2 s").arg(lastLabel).arg(mark.seconds);
        lastLabel = mark.seconds;
    }
    // The spacing floors are checked after the marks, so a zoom that crowds them fails even when
    // every mark is placed right.
    if (labelStep / lineScale * 12.0 < QMTimeLineView::kLabelSpacing
        || tickStep / lineScale * 12.0 < QMTimeLineView::kTickSpacing)
        return QStringLiteral("marks too close at %1").arg(lineScale);
    return QString();
}

} // namespace

void TestTimeLineView::labelsOverZooms_data()
{
    QTest::addColumn<double>("lineScale");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<double>("secondX");

    // The first four labels of a ruler from time zero, and where the second stands.
    QTest::newRow("start zoom") << 0.45 << QStringList{"00:00:00", "00:00:05", "00:00:10", "00:00:15"} << 64.0 + 5.0 / 0.45 * 12.0;
    // 30 / 3.1 × 12 ≈ 116.1 points from time zero to the second label.
    QTest::newRow("after a load") << 3.1 << QStringList{"00:00:00", "00:00:30", "00:01:00", "00:01:30"} << 64.0 + 30.0 / 3.1 * 12.0;
    // At these four scales the second label stands five ticks, 60 points, after 64: 1 s / 0.2, 30
    // s / 6, 5 s / 1 and 18000 s / 3600 each give 5.
    QTest::newRow("finest, 1 s apart") << 0.2 << QStringList{"00:00:00", "00:00:01", "00:00:02", "00:00:03"} << 124.0;
    QTest::newRow("widest, 30 s apart") << 6.0 << QStringList{"00:00:00", "00:00:30", "00:01:00", "00:01:30"} << 124.0;
    QTest::newRow("one second a tick") << 1.0 << QStringList{"00:00:00", "00:00:05", "00:00:10", "00:00:15"} << 124.0;
    QTest::newRow("an hour a tick") << 3600.0 << QStringList{"00:00:00", "05:00:00", "10:00:00", "15:00:00"} << 124.0;
}

void TestTimeLineView::labelsOverZooms()
{
    QFETCH(double, lineScale);
    QFETCH(QStringList, labels);
    QFETCH(double, secondX);

    // The range runs from x 0 to 200 ticks past time zero.
    const QList<QMTimeLineView::Mark> marks = QMTimeLineView::marksForRange(0, 64 + 12 * 200, lineScale);
    QStringList shown;
    QList<double> labelX;
    for (const QMTimeLineView::Mark &mark : marks) {
        if (!mark.label.isEmpty()) {
            shown << mark.label;
            labelX << mark.x;
        }
    }
    QCOMPARE(shown.mid(0, 4), labels);
    // The tolerance is tight because the label's x comes from the same formula the rows use.
    QVERIFY(qAbs(labelX.at(1) - secondX) < 1e-9);
    const QString fault = checkMarks(marks, lineScale);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestTimeLineView::labelsStandAtTheirTimesAtEveryZoomStep()
{
    // Every zoom the "+" and "−" buttons reach from the start zoom, then the
    // slider's range in fine steps; each drawn whole and in painted strips,
    // as a scrolled ruler is, which must give the same marks.
    QList<double> scales;
    // Steps down from the start zoom until the slider value no longer changes, collecting each
    // scale the buttons reach.
    for (double value = QMTimelineGeometry::sliderValueForTimeScale(QMTimelineGeometry::kStartTimeScale);;) {
        scales << QMTimelineGeometry::timeScaleForSliderValue(value);
        const double next = QMTimelineGeometry::sliderValueAfterStepDown(value);
        if (next == value)
            break;
        value = next;
    }
    // The same walk upward; the start scale was already added by the first loop, so it is only
    // added after each step.
    for (double value = QMTimelineGeometry::sliderValueForTimeScale(QMTimelineGeometry::kStartTimeScale);;) {
        const double next = QMTimelineGeometry::sliderValueAfterStepUp(value);
        if (next == value)
            break;
        value = next;
        scales << QMTimelineGeometry::timeScaleForSliderValue(value);
    }
    // More than 10 entries shows the walks actually moved the slider.
    QVERIFY(scales.size() > 10);
    // Then every 0.01 across 0.2 to 6.0, covering scales between button steps.
    for (double scale = 0.2; scale <= 6.0; scale += 0.01)
        scales << scale;

    const double width = 64 + 12 * 400;
    for (double lineScale : scales) {
        const QList<QMTimeLineView::Mark> whole = QMTimeLineView::marksForRange(0, width, lineScale);
        const QString fault = checkMarks(whole, lineScale);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QList<QMTimeLineView::Mark> strips;
        // Strips 37 points wide, which do not line up with the 12-point ticks, so strip edges fall
        // between marks.
        for (double from = 0; from < width; from += 37) {
            for (const QMTimeLineView::Mark &mark : QMTimeLineView::marksForRange(from, std::min(width, from + 37), lineScale)) {
                // A mark can come back from two neighbouring strips, as a label reaching into the
                // next area does; keeping only rising indexes drops those repeats.
                if (strips.isEmpty() || strips.last().index < mark.index)
                    strips << mark;
            }
        }
        // The joined strips must match the single pass mark for mark, so a scrolled ruler neither
        // adds, drops nor shifts any mark.
        QVERIFY2(strips == whole, qPrintable(QString::number(lineScale)));
    }
}

void TestTimeLineView::marksOfAPaintedArea()
{
    // An area starting just after a label still draws that label, which reaches into it.
    const QList<QMTimeLineView::Mark> marks = QMTimeLineView::marksForRange(64 + 12 * 11, 64 + 12 * 14, 1.0);
    // The area spans ticks 11 to 14 at 1 s a tick; tick 10's label at 10 s begins left of it.
    QList<long long> indexes;
    for (const QMTimeLineView::Mark &mark : marks)
        indexes << mark.index;
    // Tick 10 is included through its reaching label, and tick 14 is left out because the range
    // ends at its x.
    QCOMPARE(indexes, (QList<long long>{10, 11, 12, 13}));
    QCOMPARE(marks.first().label, QStringLiteral("00:00:10"));
    // An empty range, a zero scale and a NaN scale all give no marks, and the step functions give
    // 0 for negative or infinite scales.
    QVERIFY(QMTimeLineView::marksForRange(100, 100, 1.0).isEmpty());
    QVERIFY(QMTimeLineView::marksForRange(0, 500, 0.0).isEmpty());
    QVERIFY(QMTimeLineView::marksForRange(0, 500, std::numeric_limits<double>::quiet_NaN()).isEmpty());
    QCOMPARE(QMTimeLineView::labelStepSeconds(-1.0), 0.0);
    QCOMPARE(QMTimeLineView::tickStepSeconds(std::numeric_limits<double>::infinity()), 0.0);
}

void TestTimeLineView::handleKeepsItsTimeWhenResized()
{
    QMTrackManager::trackManager().setTimeScale(0.45);
    QMTimeLineView ruler;
    ruler.resize(800, QMTimeLineView::kRulerHeight);
    ruler.timeShaftView()->setCurrentTime(3.0f);
    const float before = ruler.timeShaftView()->currentTime();
    QVERIFY(qAbs(before - 3.0f) < 1e-3f);
    // 64 leaves only the space up to time zero; the time must stay exactly equal, not merely
    // close, through shrinking and growing.
    for (int width : {300, 1600, 64, 900}) {
        ruler.resize(width, QMTimeLineView::kRulerHeight);
        QCOMPARE(ruler.timeShaftView()->currentTime(), before);
    }
}

// The ruler sits in a PressRecorder so any press or move passed up to its parent gets counted.
void TestTimeLineView::pressesStayWithTheRuler()
{
    QMTrackManager::trackManager().setTimeScale(0.45);
    PressRecorder window;
    window.resize(900, 100);
    auto *ruler = new QMTimeLineView(&window);
    ruler->resize(800, QMTimeLineView::kRulerHeight);
    RulerDelegate delegate;
    ruler->setDelegate(&delegate);
    window.show();

    // On the ruler itself.
    sendMouse(ruler, QEvent::MouseButtonPress, QPoint(300, 20), Qt::LeftButton, Qt::LeftButton);
    // button is NoButton but buttons holds LeftButton, the shape of a move during a held press.
    sendMouse(ruler, QEvent::MouseMove, QPoint(340, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(ruler, QEvent::MouseButtonRelease, QPoint(350, 20), Qt::LeftButton, Qt::NoButton);
    // On the handle, which passes its press to the ruler.
    QMTimeShaftView *handle = ruler->timeShaftView();
    sendMouse(handle, QEvent::MouseButtonPress, QPoint(2, 20), Qt::LeftButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, QPoint(30, 20), Qt::LeftButton, Qt::NoButton);

    // Both counts staying 0 shows the ruler accepted every event, including those first sent to
    // the handle.
    QCOMPARE(window.presses, 0);
    QCOMPARE(window.moves, 0);
    // The press on the ruler reports a start with no handle; the press on the handle reaches the
    // ruler as a start that names it.
    QCOMPARE(delegate.calls, (QStringList{"start", "drag", "end", "start handle", "drag", "end"}));
    // Only differences are compared: 340 − 300 = 40, and the release's 350 − 300 = 50 shows the
    // end carries the release's own point, not the last move's.
    QCOMPARE(delegate.points.at(1).x() - delegate.points.at(0).x(), 40.0);
    QCOMPARE(delegate.points.at(2).x() - delegate.points.at(0).x(), 50.0);
    // 30 − 2 = 28, the handle's local travel, arrives as the same distance although the handle
    // passed its events to the ruler.
    QCOMPARE(delegate.points.at(4).x() - delegate.points.at(3).x(), 28.0);
}

// Three ways a press must end without a drag: a release with no move, a move with no button held
// any more, and the ruler losing focus.
void TestTimeLineView::dragModeEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("release without a move") << "release";
    QTest::newRow("a move with the button already up") << "move";
    QTest::newRow("focus lost") << "focus";
}

void TestTimeLineView::dragModeEnds()
{
    QFETCH(QString, how);
    QMTimeLineView ruler;
    ruler.resize(800, QMTimeLineView::kRulerHeight);
    RulerDelegate delegate;
    ruler.setDelegate(&delegate);

    // Every case starts with a press, reported as "start".
    sendMouse(&ruler, QEvent::MouseButtonPress, QPoint(200, 20), Qt::LeftButton, Qt::LeftButton);
    if (how == "release") {
        sendMouse(&ruler, QEvent::MouseButtonRelease, QPoint(200, 20), Qt::LeftButton, Qt::NoButton);
    } else if (how == "move") {
        sendMouse(&ruler, QEvent::MouseMove, QPoint(260, 20), Qt::NoButton, Qt::NoButton);
    } else {
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&ruler, &focusOut);
    }
    // Each way yields exactly one "end" and no "drag".
    QCOMPARE(delegate.calls, (QStringList{"start", "end"}));
    // Ended once: later moves and releases report nothing.
    sendMouse(&ruler, QEvent::MouseMove, QPoint(300, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(&ruler, QEvent::MouseButtonRelease, QPoint(300, 20), Qt::LeftButton, Qt::NoButton);
    // The later move holds the left button and would count as a drag if the press were still live.
    QCOMPARE(delegate.calls, (QStringList{"start", "end"}));
}

OVRIN_TEST_MAIN(TestTimeLineView)
#include "tst_QMTimeLineView.moc"
