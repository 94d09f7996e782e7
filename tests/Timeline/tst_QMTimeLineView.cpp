#include "TestSupport/TestEnvironment.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTimeShaftView.h"
#include "Timeline/Project/QMTrackManager.h"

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
};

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

OVRIN_TEST_MAIN(TestTimeLineView)
#include "tst_QMTimeLineView.moc"
