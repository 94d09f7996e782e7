/*
 * Checks QMClipSpeed's two rules for a clip's speed, one table each: allowed turns a requested
 * speed into the one to apply, and accepts says whether a given speed may be applied. Each row
 * gives the clip's length in 600ths of a second at its current speed, so 6000 is a 10 s clip, and
 * 0 stands for an unknown length. The allowed test feeds every changed result back into accepts,
 * so the two must agree.
 */
#include "TestSupport/TestEnvironment.h"
#include "Project/QMClipSpeed.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestClipSpeed : public QObject
{
    Q_OBJECT

private slots:
    void allowed_data();
    void allowed();
    void accepts_data();
    void accepts();
};

void TestClipSpeed::allowed_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<qint64>("lengthAt600");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("expected");
    // Rows where the request cannot be a speed at all expect the current speed back, not a clamped
    // one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("2 on a 10 s clip") << 2.0 << qint64(6000) << 1.0 << 2.0;
    QTest::newRow("0.5 on a 10 s clip") << 0.5 << qint64(6000) << 1.0 << 0.5;
    QTest::newRow("zero is impossible") << 0.0 << qint64(6000) << 1.5 << 1.5;
    QTest::newRow("negative is impossible") << -2.0 << qint64(6000) << 1.5 << 1.5;
    QTest::newRow("not a number is impossible") << nan << qint64(6000) << 1.5 << 1.5;
    // Finite requests outside the range are clamped to its nearer end instead of being refused.
    QTest::newRow("above the range") << 9.0 << qint64(6000) << 1.0 << QMClipSpeed::kMaximum;
    QTest::newRow("below the range") << 0.01 << qint64(6000) << 1.0 << QMClipSpeed::kMinimum;
    // 1.96 comes back as 2.0, the nearest tenth.
    QTest::newRow("to the tenth the panel shows") << 1.96 << qint64(6000) << 1.0 << 2.0;
    // At 2.0 the 40-unit clip becomes 40 * 1.0 / 2.0 = 20 units, and the row expects that as the
    // fastest this clip may go, whatever was asked.
    QTest::newRow("a 2-frame clip goes at most 2x") << 4.0 << qint64(40) << 1.0 << 2.0;
    // At current speed 2.0 a 20-unit clip covers 40 units of source, the same as the row above, so
    // it is also held at 2.0, which is its current speed.
    QTest::newRow("the source part counts, not the length") << 4.0 << qint64(20) << 2.0 << 2.0;
    // The row expects the current rate back for a 1-unit clip.
    QTest::newRow("a clip shorter than a frame at the slowest speed keeps its rate")
        << 1.0 << qint64(1) << 1.0 << 1.0;
    QTest::newRow("unknown length: the range only") << 3.0 << qint64(0) << 1.0 << 3.0;
}

void TestClipSpeed::allowed()
{
    QFETCH(double, requested);
    QFETCH(qint64, lengthAt600);
    QFETCH(double, current);
    QFETCH(double, expected);
    const double speed = QMClipSpeed::allowed(requested, lengthAt600, current);
    QCOMPARE(speed, expected);
    // Only a known length with a changed speed is checked: the source part divided by the new
    // speed, rounded, must not fall under kShortestClipAt600.
    if (lengthAt600 > 0 && speed != current)
        QVERIFY(std::llround(double(lengthAt600) * current / speed) >= QMClipSpeed::kShortestClipAt600);
    // What the panels are allowed the edit class takes: one rule, not two.
    if (speed != current)
        QVERIFY(QMClipSpeed::accepts(speed, lengthAt600, current));
}

void TestClipSpeed::accepts_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("lengthAt600");
    QTest::addColumn<double>("current");
    QTest::addColumn<bool>("accepted");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("the slowest") << QMClipSpeed::kMinimum << qint64(6000) << 1.0 << true;
    QTest::newRow("the fastest") << QMClipSpeed::kMaximum << qint64(6000) << 1.0 << true;
    // accepts does not require a speed in tenths, so 0.25 passes.
    QTest::newRow("not a tenth, inside") << 0.25 << qint64(6000) << 1.0 << true;
    // These two are refused by the range alone.
    QTest::newRow("below the range, which the engine would take") << 0.05 << qint64(6000) << 1.0 << false;
    QTest::newRow("above the range, which the engine would take") << 10.0 << qint64(6000) << 1.0 << false;
    QTest::newRow("zero") << 0.0 << qint64(6000) << 1.0 << false;
    QTest::newRow("negative") << -1.0 << qint64(6000) << 1.0 << false;
    QTest::newRow("not a number") << nan << qint64(6000) << 1.0 << false;
    // Infinity is refused like NaN, zero and negative speeds.
    QTest::newRow("infinite") << inf << qint64(6000) << 1.0 << false;
    QTest::newRow("a 2-frame clip at 2x") << 2.0 << qint64(40) << 1.0 << true;
    // 40 * 1.0 / 2.1 is about 19 units, shorter than the 20 that 2x gives, so 2.1 is refused.
    QTest::newRow("a 2-frame clip past 2x") << 2.1 << qint64(40) << 1.0 << false;
    // With length 0 only the range is checked, so 5.0 is accepted.
    QTest::newRow("unknown length: the range only") << 5.0 << qint64(0) << 1.0 << true;
}

void TestClipSpeed::accepts()
{
    QFETCH(double, speed);
    QFETCH(qint64, lengthAt600);
    QFETCH(double, current);
    QFETCH(bool, accepted);
    QCOMPARE(QMClipSpeed::accepts(speed, lengthAt600, current), accepted);
}

OVRIN_TEST_MAIN(TestClipSpeed)
#include "tst_QMClipSpeed.moc"
