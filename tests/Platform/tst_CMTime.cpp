/*
 * Checks the rational time value made of a 64-bit count and an int timescale: building it from
 * seconds, rescaling, adding and subtracting, ordering, scaling by a double, reading back seconds,
 * half-open ranges and their intersection, and passing it through a QVariant. Each data-driven
 * slot pairs a _data table with a body that fetches one row and compares. Value and timescale are
 * compared only when a valid result is expected, so the tests claim nothing about the fields of an
 * invalid time. Rounding in the rows is to nearest with halves away from zero, and each overflow
 * row expects an invalid result rather than a wrapped one.
 */
#include "Platform/CMTime.h"

#include "TestSupport/TestEnvironment.h"

#include <cmath>
#include <limits>

namespace {
// Largest count; rows built on it push rescaling, sums, products and comparisons past the 64-bit
// range.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// Non-finite inputs, which the conversion and multiplication rows below expect to give an invalid
// time.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

class CMTimeTest : public QObject
{
    Q_OBJECT

private slots:
    void makeWithSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("timescale");
        // In rows where valid is false, the value column is never compared.
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("one second") << 1.0 << 600 << true << qint64(600);
        QTest::newRow("zero") << 0.0 << 600 << true << qint64(0);
        QTest::newRow("one unit") << 1.0 / 600 << 600 << true << qint64(1);
        // Halves go away from zero. At timescale 1, 0.5 gives 1 and -0.5 gives -1, and 2.5 gives 3
        // rather than the even 2, so this is not round-half-to-even.
        QTest::newRow("half rounds up") << 0.5 << 1 << true << qint64(1);
        QTest::newRow("negative half rounds down") << -0.5 << 1 << true << qint64(-1);
        QTest::newRow("two and a half") << 2.5 << 1 << true << qint64(3);
        QTest::newRow("minus two and a half") << -2.5 << 1 << true << qint64(-3);
        QTest::newRow("below half") << 0.49 << 1 << true << qint64(0);
        QTest::newRow("quarter at 2") << 0.25 << 2 << true << qint64(1);
        // 0.1 is not exact in binary, yet 0.1 × 600 must still land on 60.
        QTest::newRow("tenth at 600") << 0.1 << 600 << true << qint64(60);
        // 1e15 × 600 = 6e17 fits below about 9.22e18, while 1e17 × 600 = 6e19 in a later row does
        // not.
        QTest::newRow("long but valid") << 1e15 << 600 << true << qint64(600000000000000000);
        QTest::newRow("not a number") << kNaN << 600 << false << qint64(0);
        QTest::newRow("infinite") << kInf << 600 << false << qint64(0);
        QTest::newRow("minus infinite") << -kInf << 600 << false << qint64(0);
        // 9.3e18 is already outside int64 at timescale 1, before any scaling.
        QTest::newRow("beyond 64 bits") << 9.3e18 << 1 << false << qint64(0);
        QTest::newRow("below 64 bits") << -9.3e18 << 1 << false << qint64(0);
        QTest::newRow("beyond after scaling") << 1e17 << 600 << false << qint64(0);
        QTest::newRow("huge") << 1e300 << 600 << false << qint64(0);
        // A zero or negative timescale makes the result invalid whatever the seconds.
        QTest::newRow("zero timescale") << 1.0 << 0 << false << qint64(0);
        QTest::newRow("negative timescale") << 1.0 << -600 << false << qint64(0);
    }

    void makeWithSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(int, timescale);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const CMTime t = CMTimeMakeWithSeconds(seconds, timescale);
        QCOMPARE(t.isValid(), valid);
        if (valid) {
            QCOMPARE(t.value, value);
            QCOMPARE(t.timescale, timescale);
        }
    }

    void convertScale_data()
    {
        QTest::addColumn<CMTime>("time");
        QTest::addColumn<int>("timescale");
        QTest::addColumn<CMTime>("expected");
        // Rescaling multiplies the count by the new scale over the old: 1/3 at 600 is exactly 200.
        QTest::newRow("exact") << CMTimeMake(1, 3) << 600 << CMTimeMake(200, 600);
        // 1/7 × 600 = 85.71…, rounded to 86; the negative row checks the same rounding gives -86.
        QTest::newRow("rounded up") << CMTimeMake(1, 7) << 600 << CMTimeMake(86, 600);
        QTest::newRow("negative rounded away") << CMTimeMake(-1, 7) << 600 << CMTimeMake(-86, 600);
        // 1/1200 is half a unit at 600, so it goes to 1 and to -1, again away from zero.
        QTest::newRow("half up") << CMTimeMake(1, 1200) << 600 << CMTimeMake(1, 600);
        QTest::newRow("negative half") << CMTimeMake(-1, 1200) << 600 << CMTimeMake(-1, 600);
        QTest::newRow("same scale") << CMTimeMake(7, 600) << 600 << CMTimeMake(7, 600);
        // kMax × 600 overflows, so the result is invalid. Going to a smaller scale still works:
        // kMax / 600 = 15372286728091293 with remainder 7, under half a unit.
        QTest::newRow("overflow") << CMTimeMake(kMax, 1) << 600 << kCMTimeInvalid;
        QTest::newRow("large without overflow") << CMTimeMake(kMax, 600) << 1 << CMTimeMake(kMax / 600, 1);
        // An invalid input stays invalid, and a target timescale of zero is refused.
        QTest::newRow("invalid stays invalid") << kCMTimeInvalid << 600 << kCMTimeInvalid;
        QTest::newRow("to zero timescale") << CMTimeMake(1, 1) << 0 << kCMTimeInvalid;
    }

    void convertScale()
    {
        QFETCH(CMTime, time);
        QFETCH(int, timescale);
        QFETCH(CMTime, expected);
        const CMTime converted = time.convertScale(timescale);
        QCOMPARE(converted.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(converted.value, expected.value);
            QCOMPARE(converted.timescale, expected.timescale);
        }
    }

    void arithmetic_data()
    {
        QTest::addColumn<CMTime>("a");
        QTest::addColumn<CMTime>("b");
        QTest::addColumn<CMTime>("sum");
        QTest::addColumn<CMTime>("difference");
        // The result takes the larger of the two timescales.
        QTest::newRow("same scale") << CMTimeMake(600, 600) << CMTimeMake(300, 600) << CMTimeMake(900, 600)
                                    << CMTimeMake(300, 600);
        // 1 s is 600/600, so the sum is 601/600 and the difference 599/600.
        QTest::newRow("to the larger scale") << CMTimeMake(1, 1) << CMTimeMake(1, 600) << CMTimeMake(601, 600)
                                             << CMTimeMake(599, 600);
        // At timescale 3, 1/2 is 1.5 units, rounded to 2, so 2 + 1 gives 3/3 and 2 − 1 gives 1/3.
        QTest::newRow("rounded on conversion") << CMTimeMake(1, 2) << CMTimeMake(1, 3) << CMTimeMake(3, 3)
                                               << CMTimeMake(1, 3);
        // An invalid operand makes both the sum and the difference invalid.
        QTest::newRow("invalid operand") << kCMTimeInvalid << CMTimeMake(1, 600) << kCMTimeInvalid << kCMTimeInvalid;
        // kMax + kMax overflows, so the sum is invalid, while the difference of equal values is a
        // valid zero.
        QTest::newRow("overflow") << CMTimeMake(kMax, 600) << CMTimeMake(kMax, 600) << kCMTimeInvalid
                                  << CMTimeMake(0, 600);
    }

    void arithmetic()
    {
        QFETCH(CMTime, a);
        QFETCH(CMTime, b);
        QFETCH(CMTime, sum);
        QFETCH(CMTime, difference);
        const CMTime s = CMTimeAdd(a, b);
        const CMTime d = CMTimeSubtract(a, b);
        QCOMPARE(s.isValid(), sum.isValid());
        QCOMPARE(d.isValid(), difference.isValid());
        if (sum.isValid()) {
            QCOMPARE(s.value, sum.value);
            QCOMPARE(s.timescale, sum.timescale);
        }
        if (difference.isValid()) {
            QCOMPARE(d.value, difference.value);
            QCOMPARE(d.timescale, difference.timescale);
        }
    }

    void compare_data()
    {
        QTest::addColumn<CMTime>("a");
        QTest::addColumn<CMTime>("b");
        QTest::addColumn<int>("order");
        // Times are ordered by the instant they stand for, so 1/2 equals 300/600.
        QTest::newRow("equal across scales") << CMTimeMake(1, 2) << CMTimeMake(300, 600) << 0;
        QTest::newRow("before") << CMTimeMake(299, 600) << CMTimeMake(1, 2) << -1;
        QTest::newRow("after") << CMTimeMake(2, 1) << CMTimeMake(1199, 600) << 1;
        QTest::newRow("negative") << CMTimeMake(-1, 600) << kCMTimeZero << -1;
        // Cross-multiplying kMax/1 against kMax/2 would overflow int64, so this row needs the
        // comparison to work without it.
        QTest::newRow("large values do not overflow") << CMTimeMake(kMax, 1) << CMTimeMake(kMax, 2) << 1;
        // Invalid times sort after every valid one, even the largest. Two invalid times compare
        // equal, and 5/0 counts as invalid through its zero timescale.
        QTest::newRow("invalid after valid") << kCMTimeInvalid << CMTimeMake(kMax, 1) << 1;
        QTest::newRow("valid before invalid") << kCMTimeZero << kCMTimeInvalid << -1;
        QTest::newRow("invalid equals invalid") << kCMTimeInvalid << CMTimeMake(5, 0) << 0;
    }

    void compare()
    {
        QFETCH(CMTime, a);
        QFETCH(CMTime, b);
        QFETCH(int, order);
        QCOMPARE(CMTimeCompare(a, b), order);
        // Each row is checked in both orders, so the result must flip sign when the arguments
        // swap. All five operators must agree with CMTimeCompare.
        QCOMPARE(CMTimeCompare(b, a), -order);
        QCOMPARE(a == b, order == 0);
        QCOMPARE(a < b, order < 0);
        QCOMPARE(a > b, order > 0);
        QCOMPARE(a <= b, order <= 0);
        QCOMPARE(a >= b, order >= 0);
        // Minimum and maximum follow the same order, so against an invalid time the valid one is
        // the minimum.
        QCOMPARE(CMTimeMinimum(a, b) == (order <= 0 ? a : b), true);
        QCOMPARE(CMTimeMaximum(a, b) == (order >= 0 ? a : b), true);
    }

    void multiply_data()
    {
        QTest::addColumn<CMTime>("time");
        QTest::addColumn<double>("factor");
        QTest::addColumn<CMTime>("expected");
        // Only the count is scaled and the timescale stays 600. The product rounds half away from
        // zero, so 1 × 0.5 gives 1 and -1 × 0.5 gives -1.
        QTest::newRow("one and a half") << CMTimeMake(600, 600) << 1.5 << CMTimeMake(900, 600);
        QTest::newRow("half a unit rounds up") << CMTimeMake(1, 600) << 0.5 << CMTimeMake(1, 600);
        QTest::newRow("negative half a unit") << CMTimeMake(-1, 600) << 0.5 << CMTimeMake(-1, 600);
        QTest::newRow("by zero") << CMTimeMake(123, 600) << 0.0 << CMTimeMake(0, 600);
        QTest::newRow("not a number") << CMTimeMake(600, 600) << kNaN << kCMTimeInvalid;
        QTest::newRow("infinite") << CMTimeMake(600, 600) << kInf << kCMTimeInvalid;
        // (kMax / 2) × 4 is about twice kMax, so the product is invalid.
        QTest::newRow("overflow") << CMTimeMake(kMax / 2, 1) << 4.0 << kCMTimeInvalid;
        QTest::newRow("invalid") << kCMTimeInvalid << 2.0 << kCMTimeInvalid;
    }

    void multiply()
    {
        QFETCH(CMTime, time);
        QFETCH(double, factor);
        QFETCH(CMTime, expected);
        const CMTime product = CMTimeMultiplyByFloat64(time, factor);
        QCOMPARE(product.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(product.value, expected.value);
            QCOMPARE(product.timescale, expected.timescale);
        }
    }

    void seconds()
    {
        // 150/600 is exactly 0.25. An invalid time reads as 0.0 seconds.
        QCOMPARE(CMTimeGetSeconds(CMTimeMake(150, 600)), 0.25);
        QCOMPARE(CMTimeGetSeconds(kCMTimeInvalid), 0.0);
        QCOMPARE(CMTimeGetSeconds(CMTimeMake(-900, 600)), -1.5);
    }

    void rangeContainsTime_data()
    {
        QTest::addColumn<CMTimeRange>("range");
        QTest::addColumn<CMTime>("time");
        QTest::addColumn<bool>("contained");
        // Start 1 s and duration 2 s, so the range is [1 s, 3 s): the start is included and the
        // end excluded.
        const CMTimeRange oneToThree = CMTimeRangeMake(CMTimeMake(600, 600), CMTimeMake(1200, 600));
        QTest::newRow("start is inside") << oneToThree << CMTimeMake(1, 1) << true;
        // 1199/600 is just under 2 s.
        QTest::newRow("middle") << oneToThree << CMTimeMake(1199, 600) << true;
        QTest::newRow("end is outside") << oneToThree << CMTimeMake(3, 1) << false;
        QTest::newRow("just before start") << oneToThree << CMTimeMake(599, 600) << false;
        // A zero or negative duration contains no time, not even its start.
        QTest::newRow("empty range") << CMTimeRangeMake(CMTimeMake(1, 1), kCMTimeZero) << CMTimeMake(1, 1) << false;
        QTest::newRow("invalid time") << oneToThree << kCMTimeInvalid << false;
        QTest::newRow("negative duration")
            << CMTimeRangeMake(CMTimeMake(3, 1), CMTimeMake(-1, 1)) << CMTimeMake(2, 1) << false;
    }

    void rangeContainsTime()
    {
        QFETCH(CMTimeRange, range);
        QFETCH(CMTime, time);
        QFETCH(bool, contained);
        QCOMPARE(CMTimeRangeContainsTime(range, time), contained);
    }

    void rangeIntersection_data()
    {
        QTest::addColumn<CMTimeRange>("a");
        QTest::addColumn<CMTimeRange>("b");
        QTest::addColumn<CMTimeRange>("expected");
        // Builds a range from two counts at timescale 600; for example, range(300, 900) is 0.5 s
        // to 1.5 s.
        auto range = [](int64_t from, int64_t to) {
            return CMTimeRangeFromTimeToTime(CMTimeMake(from, 600), CMTimeMake(to, 600));
        };
        QTest::newRow("overlap") << range(0, 600) << range(300, 900) << range(300, 600);
        QTest::newRow("inside") << range(0, 1200) << range(300, 600) << range(300, 600);
        // When the ranges meet at a point or not at all, the expected result is a zero-duration
        // range at a's start (0 here and 900 in the next row), not at the later start.
        QTest::newRow("touching") << range(0, 600) << range(600, 900)
                                  << CMTimeRangeMake(CMTimeMake(0, 600), CMTimeMake(0, 600));
        QTest::newRow("apart") << range(900, 1200) << range(0, 300)
                               << CMTimeRangeMake(CMTimeMake(900, 600), CMTimeMake(0, 600));
        // 1–3 s against 1.5–5 s gives 1.5–3 s, expressed at the finer timescale 600.
        QTest::newRow("across scales")
            << CMTimeRangeMake(CMTimeMake(1, 1), CMTimeMake(2, 1)) << range(900, 3000) << range(900, 1800);
    }

    void rangeIntersection()
    {
        QFETCH(CMTimeRange, a);
        QFETCH(CMTimeRange, b);
        QFETCH(CMTimeRange, expected);
        const CMTimeRange overlap = CMTimeRangeGetIntersection(a, b);
        QVERIFY2(overlap == expected, qPrintable(overlap.start.description() + overlap.duration.description()));
        // Even an empty overlap must be a valid range; the next test shows that only an invalid
        // input range makes the result invalid.
        QVERIFY(overlap.isValid());
    }

    void intersectionWithInvalidRangeIsInvalid()
    {
        const CMTimeRange valid = CMTimeRangeMake(kCMTimeZero, CMTimeMake(1, 1));
        const CMTimeRange invalid = CMTimeRangeMake(kCMTimeInvalid, CMTimeMake(1, 1));
        QVERIFY(!CMTimeRangeGetIntersection(valid, invalid).isValid());
        QVERIFY(!CMTimeRangeGetIntersection(invalid, valid).isValid());
    }

    void rangeEnd()
    {
        // 1/2 + 300/600 = 1 s, and the end carries the larger timescale, 600.
        const CMTimeRange r = CMTimeRangeMake(CMTimeMake(1, 2), CMTimeMake(300, 600));
        QVERIFY(CMTimeRangeGetEnd(r) == CMTimeMake(1, 1));
        QCOMPARE(CMTimeRangeGetEnd(r).timescale, 600);
    }

    void travelsInAVariant()
    {
        // CMTime must work as a QVariant type; the QFETCH columns of CMTime above rely on the same
        // thing.
        const QVariant v = QVariant::fromValue(CMTimeMake(7, 600));
        QCOMPARE(v.value<CMTime>().value, 7);
        QCOMPARE(v.value<CMTime>().timescale, 600);
    }
};

OVRIN_TEST_MAIN(CMTimeTest)
#include "tst_CMTime.moc"
