#include "Engine/AVEditor/Media/QMAVFrameDurations.h"
#include "TestSupport/TestEnvironment.h"

#include <QTest>

#include <vector>

namespace {

// A picture followed by the next one decoded: its time, its duration, the next one's time.
struct Pair
{
    int64_t pts;
    int64_t duration;
    int64_t nextPts;
};
using Pairs = std::vector<Pair>;

// Pictures of 512 ticks each (30 fps at 1/15360) from @p from on, each followed by the next at its end.
Pairs regular(int count, int64_t from = 0, int64_t duration = 512)
{
    Pairs pairs;
    for (int i = 0; i < count; ++i)
        pairs.push_back({from + i * duration, duration, from + (i + 1) * duration});
    return pairs;
}

Pairs joined(Pairs first, const Pairs &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

Q_DECLARE_METATYPE(Pairs)

class FrameDurationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Whether the picture at 10240 (512 ticks long) is the one of a time, after the pairs seen.
    void covers_data()
    {
        QTest::addColumn<Pairs>("seen");
        QTest::addColumn<int64_t>("pts");
        QTest::addColumn<int64_t>("duration");
        QTest::addColumn<int64_t>("time");
        QTest::addColumn<bool>("covers");
        const int enough = QMAVFrameDurations::kPairsToTrust;

        QTest::newRow("nothing seen yet: the next picture tells") << Pairs{} << int64_t(10240) << int64_t(512)
                                                                  << int64_t(10240) << false;
        QTest::newRow("one pair short of trust") << regular(enough - 1) << int64_t(10240) << int64_t(512)
                                                 << int64_t(10300) << false;
        QTest::newRow("trusted: its own time") << regular(enough) << int64_t(10240) << int64_t(512)
                                               << int64_t(10240) << true;
        QTest::newRow("trusted: its last tick") << regular(enough) << int64_t(10240) << int64_t(512)
                                                << int64_t(10751) << true;
        QTest::newRow("trusted: where the next begins") << regular(enough) << int64_t(10240) << int64_t(512)
                                                        << int64_t(10752) << false;
        QTest::newRow("trusted: before it") << regular(enough) << int64_t(10240) << int64_t(512)
                                            << int64_t(10239) << false;
        QTest::newRow("a picture longer than the file's") << regular(enough) << int64_t(10240) << int64_t(1024)
                                                          << int64_t(10800) << false;
        QTest::newRow("a picture without a duration") << regular(enough) << int64_t(10240) << int64_t(0)
                                                      << int64_t(10240) << false;
        // A file of varying rate, whose durations go in decoding order: the next picture came
        // sooner than the duration said, once, among many that held.
        QTest::newRow("one pair came sooner")
            << joined(regular(enough), joined(Pairs{{4096, 512, 4352}}, regular(enough, 4352)))
            << int64_t(10240) << int64_t(512) << int64_t(10240) << false;
        QTest::newRow("one pair came later (a lost picture)")
            << joined(regular(enough), joined(Pairs{{4096, 512, 5120}}, regular(enough, 5120)))
            << int64_t(10240) << int64_t(512) << int64_t(10240) << false;
        QTest::newRow("durations that change, each pair holding")
            << joined(regular(enough), regular(enough, enough * 512, 256)) << int64_t(10240) << int64_t(512)
            << int64_t(10240) << false;
        QTest::newRow("pairs without durations") << Pairs(size_t(enough), Pair{0, 0, 0}) << int64_t(10240)
                                                 << int64_t(0) << int64_t(10240) << false;
    }

    void covers()
    {
        QFETCH(Pairs, seen);
        QFETCH(int64_t, pts);
        QFETCH(int64_t, duration);
        QFETCH(int64_t, time);
        QFETCH(bool, covers);
        QMAVFrameDurations durations;
        for (const Pair &pair : seen)
            durations.observe(pair.pts, pair.duration, pair.nextPts);
        QCOMPARE(durations.covers(pts, duration, time), covers);
        // Trusted, the file's one duration is known; otherwise none is.
        QCOMPARE(durations.trustedDuration(), durations.trusted() ? int64_t(seen.back().duration) : int64_t(0));
    }
};

OVRIN_TEST_MAIN(FrameDurationsTest)
#include "tst_QMAVFrameDurations.moc"
