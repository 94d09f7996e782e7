#include "TestSupport/TestEnvironment.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTimeLineViewDelegate.h"
#include "Timeline/QMTimeShaftView.h"
#include "Timeline/Project/QMTrackManager.h"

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
    void tickLengths_data();
    void tickLengths();
    void shaftTimeFromItsCentre_data();
    void shaftTimeFromItsCentre();
    void shaftPlacedByTime_data();
    void shaftPlacedByTime();
    void shaftIgnoresUnusableTimes();
    void rulerStartsWithItsHandleAtTimeZero();
    void labelsOverZooms_data();
    void labelsOverZooms();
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
    int presses = 0;
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
};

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

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

void TestTimeLineView::init()
{
    QMTrackManager::resetForTests();
}

void TestTimeLineView::cleanup()
{
    QMTrackManager::resetForTests();
}

void TestTimeLineView::labels_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<double>("lineScale");
    QTest::addColumn<QString>("label");

    QTest::newRow("zero") << 0 << 0.45 << "00:00:00";
    QTest::newRow("2.25 s shows 2") << 5 << 0.45 << "00:00:02";
    QTest::newRow("4.5 s shows 4") << 10 << 0.45 << "00:00:04";
    QTest::newRow("after a load") << 5 << 3.1 << "00:00:15";
    QTest::newRow("finest zoom") << 5 << 0.2 << "00:00:01";
    QTest::newRow("widest zoom") << 5 << 6.0 << "00:00:30";
    QTest::newRow("minutes") << 200 << 6.0 << "00:20:00";
    QTest::newRow("hours") << 1000 << 6.0 << "01:40:00";
}

void TestTimeLineView::labels()
{
    QFETCH(int, tick);
    QFETCH(double, lineScale);
    QFETCH(QString, label);
    QCOMPARE(QMTimeLineView::labelForTick(tick, lineScale), label);
}

void TestTimeLineView::tickLengths_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<int>("length");

    QTest::newRow("labelled zero") << 0 << 5;
    for (int i = 1; i <= 4; ++i)
        QTest::addRow("tick %d", i) << i << 3;
    QTest::newRow("labelled five") << 5 << 5;
    QTest::newRow("after a label") << 6 << 3;
    QTest::newRow("labelled hundred") << 100 << 5;
}

void TestTimeLineView::tickLengths()
{
    QFETCH(int, tick);
    QFETCH(int, length);
    QCOMPARE(QMTimeLineView::tickLength(tick), length);
}

void TestTimeLineView::shaftTimeFromItsCentre_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("originX");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<float>("time");

    QTest::newRow("handle at time zero") << 5 << 61.5 << 0.45 << 0.0f;
    QTest::newRow("line at time zero") << 2 << 63.0 << 0.45 << 0.0f;
    QTest::newRow("line one tick on") << 2 << 75.0 << 0.45 << 0.45f;
    QTest::newRow("handle at a label after a load") << 5 << 121.5 << 3.1 << 15.5f;
    QTest::newRow("left of time zero") << 2 << 51.0 << 1.0 << -1.0f;
}

void TestTimeLineView::shaftTimeFromItsCentre()
{
    QFETCH(int, width);
    QFETCH(double, originX);
    QFETCH(double, timeScale);
    QFETCH(float, time);

    QMTrackManager::trackManager().setTimeScale(timeScale);
    QMTimeShaftView shaft;
    shaft.resize(width, 20);
    shaft.setOriginX(originX);
    QVERIFY(qAbs(shaft.currentTime() - time) < 1e-5f);
}

void TestTimeLineView::shaftPlacedByTime_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<float>("time");
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("originX");

    QTest::newRow("one second at the start zoom") << 2 << 1.0f << 0.45 << 64.0 + 12.0 / 0.45 - 1.0;
    QTest::newRow("handle at zero") << 5 << 0.0f << 3.1 << 61.5;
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
    QCOMPARE(shaft.x(), int(std::lround(shaft.originX())));
    QVERIFY(qAbs(shaft.currentTime() - time) < 1e-3f * std::max(1.0f, time));
}

void TestTimeLineView::shaftIgnoresUnusableTimes()
{
    QMTrackManager::trackManager().setTimeScale(1.0);
    QMTimeShaftView shaft;
    shaft.resize(2, 20);
    shaft.setCurrentTime(2.0f);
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
    QCOMPARE(ruler.height(), 35);
    QCOMPARE(ruler.timeShaftView()->width(), 5);
    QCOMPARE(ruler.timeShaftView()->height(), 35);
    QCOMPARE(ruler.timeShaftView()->centreX(), 64.0);
}

void TestTimeLineView::labelsOverZooms_data()
{
    QTest::addColumn<double>("lineScale");
    QTest::addColumn<QStringList>("labels");

    // The first four labels of a ruler from time zero, 12 points a tick.
    QTest::newRow("start zoom, 2.25 s apart") << 0.45 << QStringList{"00:00:00", "00:00:02", "00:00:04", "00:00:06"};
    QTest::newRow("after a load, 15.5 s apart") << 3.1 << QStringList{"00:00:00", "00:00:15", "00:00:31", "00:00:46"};
    QTest::newRow("finest, 1 s apart") << 0.2 << QStringList{"00:00:00", "00:00:01", "00:00:02", "00:00:03"};
    QTest::newRow("widest, 30 s apart") << 6.0 << QStringList{"00:00:00", "00:00:30", "00:01:00", "00:01:30"};
    QTest::newRow("one second a tick") << 1.0 << QStringList{"00:00:00", "00:00:05", "00:00:10", "00:00:15"};
}

void TestTimeLineView::labelsOverZooms()
{
    QFETCH(double, lineScale);
    QFETCH(QStringList, labels);

    const QList<QMTimeLineView::Mark> marks = QMTimeLineView::marksForRange(0, 64 + 12 * 16, lineScale);
    QStringList shown;
    QList<double> labelX;
    QList<double> labelSeconds;
    for (const QMTimeLineView::Mark &mark : marks) {
        QCOMPARE(mark.x, 64.0 + 12.0 * double(mark.index));
        QCOMPARE(mark.length, mark.index % 5 == 0 ? 5 : 3);
        QCOMPARE(mark.label.isEmpty(), mark.index % 5 != 0);
        if (!mark.label.isEmpty()) {
            shown << mark.label;
            labelX << mark.x;
            labelSeconds << mark.seconds;
        }
    }
    QCOMPARE(marks.first().index, 0);
    QCOMPARE(shown, labels);
    for (qsizetype i = 1; i < labelX.size(); ++i) {
        QCOMPARE(labelX.at(i) - labelX.at(i - 1), 60.0);
        QVERIFY(qAbs(labelSeconds.at(i) - labelSeconds.at(i - 1) - 5.0 * lineScale) < 1e-9);
    }
}

void TestTimeLineView::marksOfAPaintedArea()
{
    // An area starting just after a label still draws that label, which reaches into it.
    const QList<QMTimeLineView::Mark> marks = QMTimeLineView::marksForRange(64 + 12 * 11, 64 + 12 * 14, 1.0);
    QList<long long> indexes;
    for (const QMTimeLineView::Mark &mark : marks)
        indexes << mark.index;
    QCOMPARE(indexes, (QList<long long>{10, 11, 12, 13}));
    QCOMPARE(marks.first().label, QStringLiteral("00:00:10"));
    QVERIFY(QMTimeLineView::marksForRange(100, 100, 1.0).isEmpty());
    QVERIFY(QMTimeLineView::marksForRange(0, 500, 0.0).isEmpty());
    QVERIFY(QMTimeLineView::marksForRange(0, 500, std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

void TestTimeLineView::handleKeepsItsTimeWhenResized()
{
    QMTrackManager::trackManager().setTimeScale(0.45);
    QMTimeLineView ruler;
    ruler.resize(800, QMTimeLineView::kRulerHeight);
    ruler.timeShaftView()->setCurrentTime(3.0f);
    const float before = ruler.timeShaftView()->currentTime();
    QVERIFY(qAbs(before - 3.0f) < 1e-3f);
    for (int width : {300, 1600, 64, 900}) {
        ruler.resize(width, QMTimeLineView::kRulerHeight);
        QCOMPARE(ruler.timeShaftView()->currentTime(), before);
    }
}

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
    sendMouse(ruler, QEvent::MouseMove, QPoint(340, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(ruler, QEvent::MouseButtonRelease, QPoint(350, 20), Qt::LeftButton, Qt::NoButton);
    // On the handle, which passes its press to the ruler.
    QMTimeShaftView *handle = ruler->timeShaftView();
    sendMouse(handle, QEvent::MouseButtonPress, QPoint(2, 20), Qt::LeftButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, QPoint(30, 20), Qt::LeftButton, Qt::NoButton);

    QCOMPARE(window.presses, 0);
    QCOMPARE(window.moves, 0);
    QCOMPARE(delegate.calls, (QStringList{"start", "drag", "end", "start handle", "drag", "end"}));
    QCOMPARE(delegate.points.at(1).x() - delegate.points.at(0).x(), 40.0);
    QCOMPARE(delegate.points.at(2).x() - delegate.points.at(0).x(), 50.0);
    QCOMPARE(delegate.points.at(4).x() - delegate.points.at(3).x(), 28.0);
}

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

    sendMouse(&ruler, QEvent::MouseButtonPress, QPoint(200, 20), Qt::LeftButton, Qt::LeftButton);
    if (how == "release") {
        sendMouse(&ruler, QEvent::MouseButtonRelease, QPoint(200, 20), Qt::LeftButton, Qt::NoButton);
    } else if (how == "move") {
        sendMouse(&ruler, QEvent::MouseMove, QPoint(260, 20), Qt::NoButton, Qt::NoButton);
    } else {
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&ruler, &focusOut);
    }
    QCOMPARE(delegate.calls, (QStringList{"start", "end"}));
    // Ended once: later moves and releases report nothing.
    sendMouse(&ruler, QEvent::MouseMove, QPoint(300, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(&ruler, QEvent::MouseButtonRelease, QPoint(300, 20), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(delegate.calls, (QStringList{"start", "end"}));
}

OVRIN_TEST_MAIN(TestTimeLineView)
#include "tst_QMTimeLineView.moc"
