/*
 * Checks QMTimelineCheck::faults, which lists inconsistencies between a project's tracks and the
 * shared builder as text. soundTimeline builds a consistent project, registers each of its items
 * with the builder and sets the picture layer order; each data row then breaks it in one way
 * through a Break function and expects a fault text naming that break, or no fault at all for the
 * untouched row. The image and tone files are made once per run in a temporary folder, and the
 * builder is reset before every row so registrations from one row never reach the next.
 */
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/ItemTimingAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMTimelineCheck.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using ProjectFixtures::at600;

namespace {

// A range from time zero lasting length whole seconds, length × 600 units.
CMTimeRange seconds(int64_t length)
{
    return CMTimeRangeMake(at600(0), at600(length * 600));
}

} // namespace

/**
 * The consistency check shown timelines broken in each way it names: every
 * break is found, and the sound timeline it starts from passes.
 */
class TestTimelineCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void findsEveryKindOfBreak_data();
    void findsEveryKindOfBreak();

private:
    /** @brief A sound timeline: two main photos, a layer, two filters apart, a sound; all registered. */
    QList<QMTrackModelPtr> soundTimeline();
    // A photo item of the test image starting at startAt600 units.
    QMAVBaseItemPtr photo(int64_t startAt600 = 0) const;
    QMAVBaseItemPtr layer() const;
    QMAVBaseItemPtr filter(int64_t start) const;
    QMAVBaseItemPtr sound() const;

    // Holds the generated media for the test object's life; m_image and m_tone are paths inside
    // it.
    QTemporaryDir m_folder;
    QString m_image;
    QString m_tone;
};

using Break = std::function<void(QList<QMTrackModelPtr> &tracks)>;
// Registered so a std::function can be a QTest data column.
Q_DECLARE_METATYPE(Break)

void TestTimelineCheck::initTestCase()
{
    m_image = MediaFixtures::solidImage(m_folder.path(), QStringLiteral("still.png"), Qt::blue);
    m_tone = MediaFixtures::tone(m_folder.path(), QStringLiteral("tone.wav"), 1.0);
    // Every row needs both files, so the test case stops if either path is empty.
    QVERIFY(!m_image.isEmpty() && !m_tone.isEmpty());
}

void TestTimelineCheck::init()
{
    // soundTimeline registers items in the shared builder; without the reset, items from an
    // earlier row would stay registered.
    QMAVBuilder::resetSharedInstanceForTests();
}

QMAVBaseItemPtr TestTimelineCheck::photo(int64_t startAt600) const
{
    return QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_image), at600(startAt600));
}

QMAVBaseItemPtr TestTimelineCheck::layer() const
{
    return QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_image), at600(0));
}

QMAVBaseItemPtr TestTimelineCheck::filter(int64_t start) const
{
    // Starts at start whole seconds and lasts 2 s, so filter(0) and filter(3) cover 0–2 s and 3–5
    // s with a gap between.
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("filter"), 101, at600(start * 600));
    item->setTimeRange(seconds(2));
    return item;
}

QMAVBaseItemPtr TestTimelineCheck::sound() const
{
    return QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_tone), at600(0));
}

QList<QMTrackModelPtr> TestTimelineCheck::soundTimeline()
{
    // Rows 0 to 3 with codes 1, 2, 5 and 3; the second photo starts at 2400, where the first ends,
    // so the main track has no gap.
    QList<QMTrackModelPtr> tracks{
        ProjectFixtures::track(1, 0, {photo(), photo(2400)}),
        ProjectFixtures::track(2, 1, {layer()}),
        ProjectFixtures::track(5, 2, {filter(0), filter(3)}),
        ProjectFixtures::track(3, 3, {sound()}),
    };
    // Every item is registered, since the check reports an item it does not find registered.
    for (const QMTrackModelPtr &track : tracks)
        for (const QMAVBaseItemPtr &item : track->trackItems())
            builder().addAsset(item);
    // The layer order lists the one layer clip, matching track 1.
    builder().setLayerOrder({tracks.at(1)->trackItems().first()});
    return tracks;
}

void TestTimelineCheck::findsEveryKindOfBreak_data()
{
    QTest::addColumn<Break>("breakIt");
    QTest::addColumn<QString>("fault");

    // Direct writes stand for a writer that went around the edit class.
    const auto items = [](const QMTrackModelPtr &track) { return track->trackItems(); };
    // Replaces the pointer in the list with a new track of the same code, index and mute state
    // holding the given items, so later steps read the new track.
    const auto setItems = [](QMTrackModelPtr &track, const QList<QMAVBaseItemPtr> &list) {
        track = ProjectFixtures::track(track->trackType(), track->indexItem(), list, track->Mute());
    };

    QTest::newRow("sound") << Break([](QList<QMTrackModelPtr> &) {}) << QString();
    // Inserted at position 2, so the filter and sound tracks shift down a place.
    QTest::newRow("null track") << Break([](QList<QMTrackModelPtr> &t) { t.insert(2, nullptr); }) << "no track";
    // Appends a null item to the filter track.
    QTest::newRow("null item") << Break([=](QList<QMTrackModelPtr> &t) { setItems(t[2], items(t[2]) << nullptr); })
                               << "null";
    QTest::newRow("item on a track of another code")
        << Break([=](QList<QMTrackModelPtr> &t) {
               QList<QMAVBaseItemPtr> sounds = items(t[3]);
               QList<QMAVBaseItemPtr> filters = items(t[2]);
               // Moves the only sound onto the filter track, code 5, leaving the sound track
               // empty.
               filters << sounds.takeFirst();
               setItems(t[2], filters);
               setItems(t[3], sounds);
           })
        << "on a track of code 5";
    QTest::newRow("item on two tracks")
        << Break([=](QList<QMTrackModelPtr> &t) {
               // A new row 4 of code 3 holds the same sound object as row 3.
               t.append(ProjectFixtures::track(3, 4, {items(t[3]).first()}));
           })
        << "also on row 3";
    QTest::newRow("item not registered")
        << Break([=](QList<QMTrackModelPtr> &t) { builder().removeAsset(items(t[2]).first()); }) << "not registered";
    // The filter track keeps only its first filter; the second stays registered.
    QTest::newRow("registered item on no track")
        << Break([=](QList<QMTrackModelPtr> &t) { setItems(t[2], {items(t[2]).first()}); })
        << "registered but on no track";
    QTest::newRow("builder main order not the track's")
        << Break([=](QList<QMTrackModelPtr> &t) {
               QList<QMAVBaseItemPtr> main = items(t[0]);
               main.swapItemsAt(0, 1);
               // Starts follow the new order, so only the order differs.
               QMAVItemTimingAccess::updateStartTime(*main[0], at600(0));
               QMAVItemTimingAccess::updateStartTime(*main[1], main[0]->endTime());
               setItems(t[0], main);
           })
        << "main order";
    QTest::newRow("gap on the main track")
        << Break([=](QList<QMTrackModelPtr> &t) {
               // The second photo moves to 9000 while the first ends at 2400, opening a gap.
               QMAVItemTimingAccess::updateStartTime(*items(t[0]).at(1), at600(9000));
           })
        << "the clip before ends at 2400";
    QTest::newRow("main track not starting at 0")
        << Break([=](QList<QMTrackModelPtr> &t) {
               const QMAVBaseItemPtr first = items(t[0]).first();
               // The first photo starts at 60 and the second follows it, so only the main track's
               // start is wrong.
               QMAVItemTimingAccess::updateStartTime(*first, at600(60));
               QMAVItemTimingAccess::updateStartTime(*items(t[0]).at(1), first->endTime());
           })
        << "starts at 60, the clip before ends at 0";
    // The second filter moves to 600 units, inside the first filter's 0 to 1200.
    QTest::newRow("overlap inside a track")
        << Break([=](QList<QMTrackModelPtr> &t) { QMAVItemTimingAccess::updateStartTime(*items(t[2]).at(1), at600(600)); })
        << "items 0 and 1 overlap";
    // The filter track at position 2 claims index 7.
    QTest::newRow("row not numbered") << Break([](QList<QMTrackModelPtr> &t) { t[2]->setIndexItem(7); })
                                      << "indexItem is 7";
    // A second track of code 1, at row 4.
    QTest::newRow("two main tracks")
        << Break([=](QList<QMTrackModelPtr> &t) { t.append(ProjectFixtures::track(1, 4, {})); }) << "2 main tracks";
    // Empties the builder's layer order while the layer track still holds a clip.
    QTest::newRow("picture layer order not the tracks'")
        << Break([](QList<QMTrackModelPtr> &) { builder().setLayerOrder({}); }) << "picture layer order";
    // Mutes only the sound track's model; the builder's engine track for it is not touched.
    QTest::newRow("muted track still heard")
        << Break([](QList<QMTrackModelPtr> &t) { t[3]->setMute(true); }) << "the track is muted, its engine track 11 is audible";
    // Mutes the builder's main video audio while the main track is not muted.
    QTest::newRow("audible track silenced")
        << Break([](QList<QMTrackModelPtr> &) { builder().setAudioWithTrackId_isMuted(QMAVTrackIDs::mainVideo, true); })
        << "the track is audible, its engine track 1 is muted";
    // A second registered sound on a new code-3 row 4; the check reports both rows sharing one
    // engine track.
    QTest::newRow("two sound tracks on one engine track")
        << Break([this](QList<QMTrackModelPtr> &t) {
               const QMAVBaseItemPtr other = sound();
               builder().addAsset(other);
               t.append(ProjectFixtures::track(3, 4, {other}));
           })
        << "rows 3 and 4 share the engine track 11";
}

void TestTimelineCheck::findsEveryKindOfBreak()
{
    QFETCH(Break, breakIt);
    QFETCH(QString, fault);
    QList<QMTrackModelPtr> tracks = soundTimeline();
    // The unbroken timeline must pass first, so any fault found after the break comes from it; on
    // failure the faults are printed.
    QVERIFY2(QMTimelineCheck::faults(tracks, builder()).isEmpty(),
             qPrintable(QMTimelineCheck::faults(tracks, builder()).join('\n')));
    breakIt(tracks);
    const QStringList found = QMTimelineCheck::faults(tracks, builder());
    // Only the "sound" row expects no fault at all.
    if (fault.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        return;
    }
    // A substring of the joined faults is enough, so other faults found alongside do not fail the
    // row.
    QVERIFY2(found.join('\n').contains(fault), qPrintable(QStringLiteral("looked for \"%1\" in: %2").arg(fault, found.join("; "))));
}

OVRIN_TEST_MAIN(TestTimelineCheck)
#include "tst_QMTimelineCheck.moc"
