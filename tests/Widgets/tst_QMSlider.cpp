/*
 * Tests a slider whose cell holds the knob, the track and the drawing settings, and reports the
 * start and end of each drag to a delegate. Host builds a 210-wide slider ranging from 0 to 100,
 * with a Listener delegate that records every start and stop call. The cases press, move and
 * release through the window, then compare the resulting value, the recorded callbacks and the
 * valueChangedByUser signal. Other cases cover clamping of values set in code, keyboard stepping
 * through the static steppedValue, vertical orientation, the delegate's lifetime and the painted
 * track colours.
 */
#include "Widgets/QMSlider.h"
#include "Widgets/QMSliderCell.h"
#include "Widgets/QMSliderCellDelegate.h"
#include "Widgets/WidgetTestSupport.h"
#include "TestSupport/TestEnvironment.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <cmath>

using namespace WidgetTest;

namespace {
// Derives from QObject as well as from the delegate interface; destroyedDelegateIsNotCalled
// deletes one and expects the cell's delegate to read back as null.
class Listener : public QObject, public QMSliderCellDelegate
{
public:
    // One stop call: the cell, where the drag began and ended in slider coordinates, the view, and
    // whether a mouse release ended it.
    struct Stop {
        QMSliderCell *cell;
        QPointF start;
        QPointF end;
        QWidget *view;
        bool mouseIsUp;
    };
    QList<QPair<QMSliderCell *, QPointF>> starts;
    QList<Stop> stops;

    void SliderCell_startTrackAt(QMSliderCell *cell, const QPointF &point) override { starts.append({cell, point}); }
    void SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *cell, const QPointF &start, const QPointF &end,
                                                     QWidget *view, bool mouseIsUp) override
    {
        stops.append({cell, start, end, view, mouseIsUp});
    }
};

/** Stop callback only: the start callback is optional. */
class StopOnly : public QMSliderCellDelegate
{
public:
    int stops = 0;
    void SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *, const QPointF &, const QPointF &, QWidget *,
                                                     bool) override
    {
        ++stops;
    }
};
} // namespace

class tst_QMSlider : public QObject
{
    Q_OBJECT

    // A 210 × 20 slider with a 10 × 10 knob: the knob centre travels from x 5 to x 205,
    // so x = 5 + 2 × value for the range 0 to 100.
    struct Host {
        QWidget window;
        QMSlider *slider;
        Listener listener;
        Host()
            : slider(new QMSlider(&window))
        {
            window.resize(300, 100);
            slider->setGeometry(20, 20, 210, 20);
            slider->cell()->setKnobSize(QSizeF(10, 10));
            slider->setMinValue(0);
            slider->setMaxValue(100);
            slider->cell()->setDelegate(&listener);
        }
    };

private slots:
    void dragIsReportedToTheDelegate()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        QSignalSpy byUser(host.slider, &QMSlider::valueChangedByUser);
        QMSlider *slider = host.slider;

        // A press at x 105 gives (105 − 5) / 2 = 50, and that point is reported as the track
        // start.
        press(slider, QPoint(105, 10));
        QCOMPARE(host.listener.starts.size(), 1);
        QCOMPARE(host.listener.starts[0].first, slider->cell());
        QCOMPARE(host.listener.starts[0].second, QPointF(105, 10));
        QVERIFY(slider->isTracking());
        QCOMPARE(slider->doubleValue(), 50.0);
        QVERIFY(host.listener.stops.isEmpty());

        // Moving to x 155 gives (155 − 5) / 2 = 75 while tracking continues.
        QTest::mouseMove(handleOf(slider), inWindow(slider, QPoint(155, 10)));
        QCOMPARE(slider->doubleValue(), 75.0);
        release(slider, QPoint(155, 10));

        QCOMPARE(host.listener.stops.size(), 1);
        const Listener::Stop stop = host.listener.stops[0];
        QCOMPARE(stop.cell, slider->cell());
        QCOMPARE(stop.start, QPointF(105, 10));
        QCOMPARE(stop.end, QPointF(155, 10));
        QCOMPARE(stop.view, slider);
        QVERIFY(stop.mouseIsUp);
        QVERIFY(!slider->isTracking());
        // The press and the move each count as a user change; the release adds none, since the
        // value stays at 75.
        QCOMPARE(byUser.count(), 2);
        QCOMPARE(byUser.at(0).at(0).toDouble(), 50.0);
        QCOMPARE(byUser.at(1).at(0).toDouble(), 75.0);
        // Neither moving nor releasing reports a second start.
        QCOMPARE(host.listener.starts.size(), 1);
    }

    void valueAtPressPoint_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("value");
        // Presses beyond the knob-centre span clamp: x 0 gives 0 and x 209 gives 100, while x 55
        // gives (55 − 5) / 2 = 25.
        QTest::newRow("left edge") << 0 << 0.0;
        QTest::newRow("knob centre at the minimum") << 5 << 0.0;
        QTest::newRow("a quarter") << 55 << 25.0;
        QTest::newRow("knob centre at the maximum") << 205 << 100.0;
        QTest::newRow("right edge") << 209 << 100.0;
    }

    void valueAtPressPoint()
    {
        QFETCH(int, x);
        QFETCH(double, value);
        Host host;
        host.slider->setMinValue(0);
        // Starting at 40 makes every expected value a change from the start.
        host.slider->setDoubleValue(40);
        QVERIFY(showAndWait(host.window));
        click(host.slider, QPoint(x, 10));
        QCOMPARE(host.slider->doubleValue(), value);
        // pointForValue maps back to the knob centre, which is the pressed x clamped to the range
        // 5 to 205.
        QCOMPARE(host.slider->pointForValue(value).x(), qBound(5.0, double(x), 205.0));
    }

    void mouseNotExitDecidesOutsideTracking_data()
    {
        QTest::addColumn<bool>("notExit");
        QTest::addColumn<double>("value");
        // The pointer moves to (155, 50), 30 pixels below the 20-high slider; with notExit the
        // value follows x to 75, and without it the value stays at the pressed 50.
        QTest::newRow("follows the pointer outside") << true << 75.0;
        QTest::newRow("holds while the pointer is outside") << false << 50.0;
    }

    void mouseNotExitDecidesOutsideTracking()
    {
        QFETCH(bool, notExit);
        QFETCH(double, value);
        Host host;
        host.slider->setMouseNotExit(notExit);
        QVERIFY(showAndWait(host.window));
        press(host.slider, QPoint(105, 10));
        const QPoint outside(155, 50);
        QTest::mouseMove(handleOf(host.slider), inWindow(host.slider, outside));
        QCOMPARE(host.slider->doubleValue(), value);
        release(host.slider, outside);
        QCOMPARE(host.listener.stops.size(), 1);
        // Releasing outside the slider still counts as ending the drag by mouse-up.
        QVERIFY(host.listener.stops[0].mouseIsUp);
    }

    void hidingDuringADragEndsItWithoutMouseUp()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        press(host.slider, QPoint(105, 10));
        // Hiding the slider mid-drag ends tracking at once and reports it with mouseIsUp false.
        host.slider->hide();
        QCOMPARE(host.listener.stops.size(), 1);
        QVERIFY(!host.listener.stops[0].mouseIsUp);
        QVERIFY(!host.slider->isTracking());
        // Window point (125, 30) is slider point (105, 10); this late release reports no second
        // stop.
        QTest::mouseRelease(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(125, 30));
        QCOMPARE(host.listener.stops.size(), 1);
    }

    void destroyedDelegateIsNotCalled()
    {
        Host host;
        auto *gone = new Listener;
        host.slider->cell()->setDelegate(gone);
        delete gone;
        QCOMPARE(host.slider->cell()->delegate(), nullptr);
        QVERIFY(showAndWait(host.window));
        click(host.slider, QPoint(105, 10)); // must not touch the deleted delegate
        // The click still sets the value when there is no delegate.
        QCOMPARE(host.slider->doubleValue(), 50.0);
    }

    void startCallbackIsOptional()
    {
        Host host;
        StopOnly listener;
        host.slider->cell()->setDelegate(&listener);
        QVERIFY(showAndWait(host.window));
        click(host.slider, QPoint(105, 10));
        // StopOnly does not override the start callback, yet a click still produces exactly one
        // stop.
        QCOMPARE(listener.stops, 1);
    }

    void programmaticValuesStayInRange()
    {
        QMSlider slider;
        QSignalSpy changed(&slider, &QMSlider::valueChanged);
        QSignalSpy byUser(&slider, &QMSlider::valueChangedByUser);
        slider.setMinValue(0.2);
        slider.setMaxValue(6.0);
        // The range is 0.2 to 6.0; QCOMPARE on doubles allows tiny rounding error, so 6.2 − 0.45
        // matches 5.75.
        slider.setDoubleValue(6.2 - 0.45);
        QCOMPARE(slider.doubleValue(), 5.75);
        slider.setDoubleValue(9);
        QCOMPARE(slider.doubleValue(), 6.0);
        // NaN is rejected and the value stays at 6.
        slider.setDoubleValue(std::nan(""));
        QCOMPARE(slider.doubleValue(), 6.0);
        // Lowering the maximum to 3 pulls the value down to 3.
        slider.setMaxValue(3);
        QCOMPARE(slider.doubleValue(), 3.0);
        slider.setMinValue(4); // a minimum above the maximum carries the maximum along
        QCOMPARE(slider.maxValue(), 4.0);
        QCOMPARE(slider.doubleValue(), 4.0);
        // The changes to 5.75, 6, 3 and 4 give at least four valueChanged emissions, and none of
        // them counts as a user change.
        QVERIFY(changed.count() >= 4);
        QCOMPARE(byUser.count(), 0);
    }

    void verticalSliderRunsUpwards()
    {
        QWidget window;
        window.resize(100, 300);
        auto *slider = new QMSlider(&window);
        slider->setVertical(true);
        slider->setGeometry(20, 20, 20, 210);
        slider->cell()->setKnobSize(QSizeF(10, 10));
        slider->setMaxValue(100);
        QVERIFY(showAndWait(window));
        // The value rises upward: y 205 is the lowest knob centre and gives 0, and y 55 gives (205
        // − 55) / 2 = 75.
        click(slider, QPoint(10, 205));
        QCOMPARE(slider->doubleValue(), 0.0);
        click(slider, QPoint(10, 55));
        QCOMPARE(slider->doubleValue(), 75.0);
    }

    void keysStepTheValue()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        host.slider->setDoubleValue(50);
        QSignalSpy byUser(host.slider, &QMSlider::valueChangedByUser);
        // Right adds one step to reach 51, and Home jumps to the minimum; both count as user
        // changes.
        QTest::keyClick(host.slider, Qt::Key_Right);
        QCOMPARE(host.slider->doubleValue(), 51.0);
        QTest::keyClick(host.slider, Qt::Key_Home);
        QCOMPARE(host.slider->doubleValue(), 0.0);
        QCOMPARE(byUser.count(), 2);
    }

    void keyStepsFollowTheStepGrid_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("expected");
        // Speed: 0.1 to 5.0 in tenths.
        QTest::newRow("on the grid, up") << 1.0 << 0.1 << 1 << 1.1;
        QTest::newRow("on the grid, down") << 1.0 << 0.1 << -1 << 0.9;
        QTest::newRow("decimals stay exact") << 0.2 << 0.1 << 1 << 0.3;
        QTest::newRow("a drag's 1.73 up") << 1.73 << 0.1 << 1 << 1.8;
        QTest::newRow("a drag's 1.73 down") << 1.73 << 0.1 << -1 << 1.7;
        QTest::newRow("a hair under 2.0 counts as on it") << 1.9999999999 << 0.1 << 1 << 2.1;
        QTest::newRow("page up") << 1.0 << 0.1 << 10 << 2.0;
        QTest::newRow("page down from off the grid") << 2.05 << 0.1 << -10 << 1.1;
        QTest::newRow("stops at the top") << 4.95 << 0.1 << 10 << 5.0;
        QTest::newRow("stops at the bottom") << 0.3 << 0.1 << -10 << 0.1;
        QTest::newRow("no step") << 1.23 << 0.0 << 1 << 1.23;
    }

    void keyStepsFollowTheStepGrid()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(int, steps);
        // QTEST compares the result with the expected column; the range 0.1 to 5.0 is fixed here
        // for every row.
        QTEST(QMSlider::steppedValue(value, 0.1, 5.0, step, steps), "expected");
    }

    void aPressGivesTheKeyboardAndPagesMoveTenSteps()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        auto *field = new QLineEdit(&host.window);
        field->setGeometry(20, 60, 100, 24);
        field->show();
        // The text field takes focus first, so the later click has to move focus to the slider.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        host.slider->setDoubleValue(50);
        // The click lands on the knob at 50, so the press moves focus without a large change of
        // value.
        click(host.slider, host.slider->pointForValue(50).toPoint());
        QVERIFY(host.slider->hasFocus());
        // Reset to 50 so paging starts from a known value.
        host.slider->setDoubleValue(50);
        // Keys go to the window, so they reach whichever widget has focus: PageUp adds ten steps
        // of 1 to give 60, and two PageDown presses give 40.
        QTest::keyClick(host.window.windowHandle(), Qt::Key_PageUp);
        QCOMPARE(host.slider->doubleValue(), 60.0);
        QTest::keyClick(host.window.windowHandle(), Qt::Key_PageDown);
        QTest::keyClick(host.window.windowHandle(), Qt::Key_PageDown);
        QCOMPARE(host.slider->doubleValue(), 40.0);
        host.slider->setIncrement(5);
        // After the increment is set to 5, Up adds 5, taking 40 to 45.
        QTest::keyClick(host.window.windowHandle(), Qt::Key_Up);
        QCOMPARE(host.slider->doubleValue(), 45.0);
    }

    void trackIsColouredOnEachSideOfTheKnob()
    {
        QMSlider slider;
        slider.resize(210, 20);
        slider.cell()->setKnobSize(QSizeF(10, 10));
        slider.cell()->setTrackThickness(4);
        slider.cell()->setLeftTrackColor(QColor(99, 168, 235));
        slider.cell()->setRightTrackColor(QColor(15, 15, 15));
        slider.setMaxValue(100);
        slider.setDoubleValue(50); // knob centre at x 105
        const QImage image = renderAlone(slider);
        // y 10 is the middle of the track: x 40 lies left of the knob at 105 and shows the left
        // colour, while x 170 lies right of it and shows the right colour.
        QCOMPARE(QColor(image.pixel(40, 10)), QColor(99, 168, 235));
        QCOMPARE(QColor(image.pixel(170, 10)), QColor(15, 15, 15));
        // The 10-wide knob covers x 100 to 110 and paints white over the track.
        QCOMPARE(QColor(image.pixel(105, 10)), QColor(Qt::white));
    }
};

OVRIN_TEST_MAIN(tst_QMSlider)
#include "tst_QMSlider.moc"
