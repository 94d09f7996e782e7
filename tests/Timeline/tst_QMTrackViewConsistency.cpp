/*
 * Checks that the timeline view's consistency check names each kind of view that missed an edit.
 * Before each row, init shows a timeline with three photos on the main track and reloads it, so
 * rows, lanes and headers start in step with the project. Each data row carries one edit, made
 * while the edit class's signals are blocked, and the fault text the check should report for it.
 * After the check has found that text, reloading the view must clear every fault.
 */
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Widgets/QMCheckHoverButton.h"
#include "Lanes/QMLaneCells.h"
#include "Platform/Dispatch.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackHeaderView.h"
#include "Timeline/QMTrackView.h"
#include "Timeline/ShownTimeline.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

} // namespace

using Break = std::function<void(QMTrackView &view)>;
// QTest::addColumn needs a registered metatype, so this registration lets a callable be a column
// of the data table.
Q_DECLARE_METATYPE(Break)

/**
 * The timeline's own part of the consistency check, shown views that missed
 * an edit in each way it names: the edit is made while the edit class's
 * edited() is blocked, so the rows, lanes and headers keep the old state.
 */
class TestTrackViewConsistency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void findsEveryViewThatMissedAnEdit_data();
    void findsEveryViewThatMissedAnEdit();

private:
    // Gives a new photo of the fixture image that starts at startAt600 / 600 seconds; for example,
    // 2400 gives 4 s.
    QMAVBaseItemPtr photo(int64_t startAt600 = 0) const
    {
        return QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_image), CMTimeMake(startAt600, 600));
    }

    QTemporaryDir m_dir;
    QString m_image;
    // A QPointer reads as null once the view is deleted, so a view already gone is not used
    // afterwards.
    QPointer<QMTrackView> m_view;
};

void TestTrackViewConsistency::initTestCase()
{
    // Writes one image for every row into the temporary folder; an empty path means the image
    // could not be made.
    m_image = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("still.png"), Qt::darkCyan);
    QVERIFY(!m_image.isEmpty());
}

void TestTrackViewConsistency::init()
{
    // The view is shown before any clip is placed, and it is reloaded once all three are in.
    m_view = ShownTimeline::show(QSize(900, 300));
    QVERIFY(m_view);
    // Three photos start at 0, 4 s and 8 s (i × 2400 / 600).
    for (int i = 0; i < 3; ++i)
        QVERIFY(edits().placeMain(photo(i * 2400)));
    m_view->reloadData();
}

void TestTrackViewConsistency::cleanup()
{
    ShownTimeline::takeDown(m_view);
}

void TestTrackViewConsistency::findsEveryViewThatMissedAnEdit_data()
{
    QTest::addColumn<Break>("missed");
    QTest::addColumn<QString>("fault");

    // Reads the main track's items when a row runs rather than when the table is built, so it sees
    // the three photos that init placed.
    const auto mainItems = [] { return manager().tracklists().at(0)->trackItems(); };
    // An empty fault means the check must find nothing, so this row guards against faults reported
    // after no edit.
    QTest::newRow("none missed") << Break([](QMTrackView &) {}) << QString();
    QTest::newRow("a track more than rows") << Break([](QMTrackView &) { QVERIFY(edits().addTrack(QMAVTrackCode::Filter, 1)); })
                                            << "timeline: 4 rows for 5 tracks";
    QTest::newRow("a row showing another track")
        << Break([](QMTrackView &) { edits().replaceTracks(QMTimelineEdits::defaultTracks()); })
        << "timeline row 0 shows another track";
    // Captures this for photo(); a fourth photo at 0 leaves the lane's three views behind the
    // track's four items.
    QTest::newRow("a clip more than clip views")
        << Break([this](QMTrackView &) { QVERIFY(edits().placeMain(photo())); }) << "lane 0: 3 clip views for 4 items";
    QTest::newRow("a clip view showing another item")
        << Break([mainItems](QMTrackView &) { QVERIFY(edits().moveMain(mainItems().at(0), 2)); })
        << "lane 0 clip 0 shows another item";
    // The expected text gives the clip view's old x and the x its item's new start gives.
    QTest::newRow("a clip view at an old place")
        << Break([mainItems](QMTrackView &) { QVERIFY(edits().trimEnd(mainItems().at(0), CMTimeMake(1200, 600))); })
        << "lane 0 clip 1: x 48, its start gives 24";
    QTest::newRow("a mute button showing an old state")
        << Break([](QMTrackView &) { QVERIFY(edits().setTrackMuted(0, true)); })
        << "timeline row 0: the mute button differs from the track's Mute";
}

void TestTrackViewConsistency::findsEveryViewThatMissedAnEdit()
{
    QFETCH(Break, missed);
    QFETCH(QString, fault);
    // The view must be consistent before the edit, so any fault found afterwards comes from the
    // edit that was not heard.
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
    {
        // Blocks only inside this scope; signals flow again at the closing brace, so the next
        // reload and cleanup hear edits as usual.
        const QSignalBlocker unheard(&edits());
        missed(*m_view);
    }
    const QStringList found = m_view->consistencyFaults();
    if (fault.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        return;
    }
    // The found faults must contain the expected text, but they may name more than that one fault.
    QVERIFY2(found.join('\n').contains(fault), qPrintable(QStringLiteral("looked for \"%1\" in: %2").arg(fault, found.join("; "))));
    // The same timeline shown again is consistent: the check blamed the view, not the project.
    m_view->reloadData();
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
}

OVRIN_TEST_MAIN(TestTrackViewConsistency)
#include "tst_QMTrackViewConsistency.moc"
