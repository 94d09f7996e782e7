// The playhead's drag on the ruler: where the handle goes for a series of
// pointer positions, and what the release places.

#include "TestSupport/TestEnvironment.h"
#include "Timeline/QMPlayheadDrag.h"

#include <QtTest>

// Each row presses at one point with the handle at an origin, and expects every later position to
// place the handle at origin plus the horizontal travel since the press; the rows expect the
// vertical part to change nothing.
class tst_QMPlayheadDrag : public QObject
{
    Q_OBJECT

private slots:
    void theHandleFollowsTheHorizontalTravel_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<double>("origin");
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<QList<double>>("placed");
        QTest::addColumn<QPointF>("release");
        QTest::addColumn<double>("placedAtRelease"); // NaN: nothing is placed at the release

        // NaN works as the marker because the test body compares has_value() against !qIsNaN, so
        // any real number, even 0, means a placement is expected.
        const double none = qQNaN();
        QTest::newRow("press and release, no move") << QPointF(300, 40) << 120.0 << QList<QPointF>{} << QList<double>{}
                                                     << QPointF(300, 40) << none;
        // Worked through: 120 + (310 − 300) = 130, then 120 + 50 = 170, then 120 − 10 = 110; the
        // release at 290 repeats 110.
        QTest::newRow("right, then back") << QPointF(300, 40) << 120.0
                                          << QList<QPointF>{{310, 40}, {350, 40}, {290, 40}}
                                          << QList<double>{130, 170, 110} << QPointF(290, 40) << 110.0;
        QTest::newRow("up and down do not count") << QPointF(300, 40) << 120.0
                                                  << QList<QPointF>{{300, 90}, {305, -20}} << QList<double>{120, 125}
                                                  << QPointF(305, 500) << 125.0;
        // The release is measured from the press, not from the last move: 64 + (25 − 0) = 89,
        // while the move at 10 gave 74.
        QTest::newRow("a release away from the last move") << QPointF(0, 0) << 64.0 << QList<QPointF>{{10, 0}}
                                                           << QList<double>{74} << QPointF(25, 3) << 89.0;
        // 80 + (400 − 500) = −20, so the result is expected to go below time zero without being
        // clamped.
        QTest::newRow("left of where it began") << QPointF(500, 10) << 80.0 << QList<QPointF>{{400, 10}}
                                                << QList<double>{-20} << QPointF(400, 10) << -20.0;
        // 64.1 + 0.25 is rounded through float, so the expected value matches a placement kept in
        // single precision and QCOMPARE on the doubles can hold exactly.
        QTest::newRow("fractions kept as the ruler keeps them")
            << QPointF(100.25, 0) << 64.1 << QList<QPointF>{{100.5, 0}} << QList<double>{double(float(64.1 + 0.25))}
            << QPointF(100.5, 0) << double(float(64.1 + 0.25));
    }
    // Walks one press through begin, each moveTo and end: the state must be Pressed after begin
    // and Moving after every move, and once ended the drag is no longer active.
    void theHandleFollowsTheHorizontalTravel()
    {
        QFETCH(QPointF, press);
        QFETCH(double, origin);
        QFETCH(QList<QPointF>, moves);
        QFETCH(QList<double>, placed);
        QFETCH(QPointF, release);
        QFETCH(double, placedAtRelease);

        QMPlayheadDrag drag;
        QVERIFY(!drag.isActive());
        drag.begin(press, origin);
        QCOMPARE(drag.state(), QMPlayheadDrag::State::Pressed);
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const std::optional<double> at = drag.moveTo(moves.at(i));
            QVERIFY(at.has_value());
            QCOMPARE(*at, placed.at(i));
            QCOMPARE(drag.state(), QMPlayheadDrag::State::Moving);
        }
        // end gives a value only when at least one move came before it; the row with no moves
        // expects nothing.
        const std::optional<double> last = drag.end(release);
        QCOMPARE(last.has_value(), !qIsNaN(placedAtRelease));
        if (last)
            QCOMPARE(*last, placedAtRelease);
        QVERIFY(!drag.isActive());
    }

    // Outside a press both calls return an empty optional rather than a position, and the same
    // holds once end has closed a drag.
    void nothingMovesWithoutAPress()
    {
        QMPlayheadDrag drag;
        QVERIFY(!drag.moveTo(QPointF(10, 10)).has_value());
        QVERIFY(!drag.end(QPointF(10, 10)).has_value());
        // After a release the next moves belong to no drag either.
        drag.begin(QPointF(0, 0), 64);
        QVERIFY(drag.moveTo(QPointF(5, 0)).has_value());
        QVERIFY(drag.end(QPointF(5, 0)).has_value());
        QVERIFY(!drag.moveTo(QPointF(50, 0)).has_value());
        QVERIFY(!drag.end(QPointF(50, 0)).has_value());
    }

    // A second begin replaces the unfinished drag: it returns to Pressed, and since no move
    // follows, end at 260 places nothing even though it lies 60 to the right of the press.
    void aNewPressStartsAfresh()
    {
        QMPlayheadDrag drag;
        drag.begin(QPointF(100, 0), 64);
        // 64 + (140 − 100) = 104.
        QCOMPARE(*drag.moveTo(QPointF(140, 0)), 104.0);
        // A press without a release in between (the release went to another window).
        drag.begin(QPointF(200, 0), 300);
        QCOMPARE(drag.state(), QMPlayheadDrag::State::Pressed);
        QVERIFY(!drag.end(QPointF(260, 0)).has_value());
    }
};

OVRIN_TEST_MAIN(tst_QMPlayheadDrag)
#include "tst_QMPlayheadDrag.moc"
