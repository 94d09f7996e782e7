/*
 * Tests the packing of a track list: laying the clips of one track code over as few
 * non-overlapping tracks as possible, and adding or removing that code's empty tracks. Layouts are
 * written and compared as short text through tracksFromText and textFromTracks, so each data row
 * reads as a before and an after. verifyRowsNumbered checks that each track's indexItem equals its
 * position once a call is done. The expected rows show the rules: touching clips share a track,
 * clips go by start time to the lowest track of their code where they fit, repacked tracks lose
 * their mute mark, and main-video and transition codes are left alone.
 */
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTrackPacking.h"

#include <QtTest>

// Registers the enum with the meta-type system so that QTest data columns can hold it.
Q_DECLARE_METATYPE(QMAVTrackCode)

namespace {

// Tracks written as text: tracks separated by "|", each "code:clips" with
// clips "start-end" in seconds separated by ",", and a trailing "m" for a
// muted track ("4:0-4,5-9|1:0-10m"). The packing reads only the clips'
// times, so every packedClip is a filter item.
QMAVBaseItemPtr packedClip(double start, double end)
{
    auto item = std::make_shared<QMAVFilterItem>();
    item->setStartTime(CMTimeMakeWithSeconds(start, kEngineTimescale));
    // The range starts at zero and lasts end - start, so endTime reads back as end: "2-6" gives
    // start 2 and duration 4.
    item->setTimeRange(CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(end - start, kEngineTimescale)));
    return item;
}

QList<QMTrackModelPtr> tracksFromText(const QString &text)
{
    QList<QMTrackModelPtr> tracks;
    // Without this, splitting an empty text would yield one track with code 0; the "empty list"
    // row relies on getting no tracks.
    if (text.isEmpty())
        return tracks;
    for (QString part : text.split(QLatin1Char('|'))) {
        auto track = std::make_shared<QMTrackModel>();
        // The mute mark is cut off before parsing so the "m" never reaches the code or the last
        // clip's end time.
        if (part.endsWith(QLatin1Char('m'))) {
            track->setMute(true);
            part.chop(1);
        }
        const QStringList codeAndClips = part.split(QLatin1Char(':'));
        track->setTrackType(codeAndClips.at(0).toULongLong());
        // A track written without clips ("4:" or "4") keeps the model built above.
        if (codeAndClips.size() > 1 && !codeAndClips.at(1).isEmpty()) {
            QList<QMAVBaseItemPtr> items;
            for (const QString &span : codeAndClips.at(1).split(QLatin1Char(','))) {
                const QStringList ends = span.split(QLatin1Char('-'));
                items.append(packedClip(ends.at(0).toDouble(), ends.at(1).toDouble()));
            }
            const bool mute = track->Mute();
            // A track with clips is rebuilt through the constructor that takes items; the new
            // object does not carry over the first one's mute and type, so both are set again from
            // the parsed values.
            track = std::make_shared<QMTrackModel>(QMAVTrackCode::None, 0, items);
            track->setMute(mute);
            track->setTrackType(codeAndClips.at(0).toULongLong());
        }
        // Rows are numbered in text order, matching what verifyRowsNumbered expects.
        track->setIndexItem(tracks.size());
        tracks.append(track);
    }
    return tracks;
}

QString textFromTracks(const QList<QMTrackModelPtr> &tracks)
{
    QStringList parts;
    for (const QMTrackModelPtr &track : tracks) {
        QStringList spans;
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            spans << QStringLiteral("%1-%2")
                         .arg(CMTimeGetSeconds(item->startTime()))
                         .arg(CMTimeGetSeconds(item->endTime()));
        }
        // Seconds print in their shortest form, 4.0 as "4", so the output matches hand-written
        // layouts; a muted track gets a trailing "m".
        parts << QStringLiteral("%1:%2%3").arg(track->trackType()).arg(spans.join(QLatin1Char(','))).arg(track->Mute() ? "m" : "");
    }
    return parts.join(QLatin1Char('|'));
}

void verifyRowsNumbered(const QList<QMTrackModelPtr> &tracks)
{
    for (qsizetype i = 0; i < tracks.size(); ++i)
        QCOMPARE(tracks.at(i)->indexItem(), qint64(i));
}

} // namespace

class TestTrackPacking : public QObject
{
    Q_OBJECT

private slots:
    void overlap_data();
    void overlap();
    void overlapsAnyIgnoresTheItemItself();
    void repack_data();
    void repack();
    void clipsStartingTogetherKeepTheirGatheredOrder();
    void packingAnEmptyListMakesOneEmptyTrack();
    void offeredTracks_data();
    void offeredTracks();
    void tidyAfterDeletion_data();
    void tidyAfterDeletion();
};

void TestTrackPacking::overlap_data()
{
    QTest::addColumn<double>("aStart");
    QTest::addColumn<double>("aEnd");
    QTest::addColumn<double>("bStart");
    QTest::addColumn<double>("bEnd");
    QTest::addColumn<bool>("overlapping");

    // Touching ends are not an overlap: a clip ending at 4 and one starting at 4 can share a
    // track.
    QTest::newRow("touching") << 0.0 << 4.0 << 4.0 << 8.0 << false;
    QTest::newRow("touching, other order") << 4.0 << 8.0 << 0.0 << 4.0 << false;
    // Sharing any time at all, here 0.01 s, counts as an overlap.
    QTest::newRow("one frame shared") << 0.0 << 4.0 << 3.99 << 8.0 << true;
    QTest::newRow("inside") << 0.0 << 10.0 << 2.0 << 3.0 << true;
    QTest::newRow("apart") << 0.0 << 1.0 << 5.0 << 6.0 << false;
    QTest::newRow("same span") << 2.0 << 6.0 << 2.0 << 6.0 << true;
    // A zero-length clip overlaps nothing, even inside another clip's span.
    QTest::newRow("empty packedClip inside another") << 0.0 << 10.0 << 5.0 << 5.0 << false;
}

void TestTrackPacking::overlap()
{
    QFETCH(double, aStart);
    QFETCH(double, aEnd);
    QFETCH(double, bStart);
    QFETCH(double, bEnd);
    QFETCH(bool, overlapping);
    QCOMPARE(QMTrackPacking::overlaps(*packedClip(aStart, aEnd), *packedClip(bStart, bEnd)), overlapping);
}

void TestTrackPacking::overlapsAnyIgnoresTheItemItself()
{
    const QMAVBaseItemPtr item = packedClip(0, 4);
    // The item is never compared with itself, and a clip that only touches it is no overlap;
    // adding 3-5 makes one.
    QVERIFY(!QMTrackPacking::overlapsAny(item, {item, packedClip(4, 8)}));
    QVERIFY(QMTrackPacking::overlapsAny(item, {item, packedClip(4, 8), packedClip(3, 5)}));
    QVERIFY(!QMTrackPacking::overlapsAny(item, {}));
}

void TestTrackPacking::repack_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QMAVTrackCode>("trackType");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("after");

    // Worked example: sorted by start, 0-4 opens the first text track, 2-6 overlaps it and opens a
    // second, and 5-9 fits after 0-4 on the first.
    QTest::newRow("three texts into two tracks") << "1:0-20|4:0-4,2-6,5-9" << QMAVTrackCode::Text << true
                                                 << "1:0-20|4:0-4,5-9|4:2-6";
    QTest::newRow("touching clips share a track") << "1:|4:0-4|4:4-8" << QMAVTrackCode::Text << true << "1:|4:0-4,4-8";
    // The two text tracks at rows 2 and 5 merge at row 2, and the empty row 5 goes, leaving the
    // other codes in place.
    QTest::newRow("scattered tracks join at the lowest row")
        << "1:|3:|4:0-4|5:0-1|2:|4:10-14" << QMAVTrackCode::Text << true << "1:|3:|4:0-4,10-14|5:0-1|2:";
    // Clips are gathered from every audio track and sorted by start, so "8-9,0-2" comes out as
    // "0-2,8-9".
    QTest::newRow("sorted by start whatever the lanes")
        << "1:|3:8-9,0-2|3:1-3" << QMAVTrackCode::Audio << true << "1:|3:0-2,8-9|3:1-3";
    QTest::newRow("three overlapping make three tracks") << "1:|6:0-10,1-9,2-8" << QMAVTrackCode::Overlay << true
                                                          << "1:|6:0-10|6:1-9|6:2-8";
    QTest::newRow("a later track takes what the first could not")
        << "1:|2:0-5,1-2,3-4,6-7" << QMAVTrackCode::OverlayPicture << true << "1:|2:0-5,6-7|2:1-2,3-4";
    // The muted audio track comes back from packing unmuted.
    QTest::newRow("mute flag is not kept") << "1:|3:0-4m" << QMAVTrackCode::Audio << true << "1:|3:0-4";
    // When there is no track of the asked code, false comes back and every track, mute included,
    // is left as it was.
    QTest::newRow("other codes untouched") << "1:0-3m|5:0-4,1-2" << QMAVTrackCode::Text << false << "1:0-3m|5:0-4,1-2";
    // Two empty text tracks collapse into one empty track rather than vanishing.
    QTest::newRow("emptied tracks become one") << "1:|4:|4:" << QMAVTrackCode::Text << true << "1:|4:";
    // The main-video and transition codes report no change even when their clips overlap.
    QTest::newRow("main track never packed") << "1:0-4,2-6" << QMAVTrackCode::MainVideo << false << "1:0-4,2-6";
    QTest::newRow("transitions form no track") << "1:|7:0-4,2-6" << QMAVTrackCode::Transition << false << "1:|7:0-4,2-6";
}

void TestTrackPacking::repack()
{
    QFETCH(QString, before);
    QFETCH(QMAVTrackCode, trackType);
    QFETCH(bool, changed);
    QFETCH(QString, after);

    QList<QMTrackModelPtr> tracks = tracksFromText(before);
    // The list is rewritten in place; the return says whether it changed.
    QCOMPARE(QMTrackPacking::repack(tracks, trackType), changed);
    QCOMPARE(textFromTracks(tracks), after);
    verifyRowsNumbered(tracks);
    for (const QMTrackModelPtr &track : tracks) {
        // Each clip on a repacked track of the asked code must overlap none of its track-mates.
        if (track->trackCode() == trackType && changed) {
            for (const QMAVBaseItemPtr &item : track->trackItems())
                QVERIFY(!QMTrackPacking::overlapsAny(item, track->trackItems()));
        }
    }
}

void TestTrackPacking::clipsStartingTogetherKeepTheirGatheredOrder()
{
    // Of two clips starting together the one of the upper track keeps the
    // first row, however often the tracks are packed.
    QList<QMTrackModelPtr> tracks = tracksFromText(QStringLiteral("1:|4:0-4|4:0-2"));
    const QMAVBaseItemPtr upper = tracks.at(1)->trackItems().first();
    const QMAVBaseItemPtr lower = tracks.at(2)->trackItems().first();
    // Three passes show the layout is stable: packing again keeps each clip on its track, though
    // repack still reports a change.
    for (int pass = 0; pass < 3; ++pass) {
        QVERIFY(QMTrackPacking::repack(tracks, QMAVTrackCode::Text));
        QCOMPARE(tracks.size(), 3);
        QCOMPARE(tracks.at(1)->trackItems(), QList<QMAVBaseItemPtr>{upper});
        QCOMPARE(tracks.at(2)->trackItems(), QList<QMAVBaseItemPtr>{lower});
    }
}

void TestTrackPacking::packingAnEmptyListMakesOneEmptyTrack()
{
    QList<QMTrackModelPtr> tracks = tracksFromText(QStringLiteral("1:|3:"));
    // With no clips, pack still inserts one empty track of the code at row 1, so "1:|3:" becomes
    // "1:|4:|3:"; the return is the number of tracks made, 1 here and 1 again below where the row
    // is 3.
    QCOMPARE(QMTrackPacking::pack(tracks, {}, 1, QMAVTrackCode::Text), 1);
    QCOMPARE(textFromTracks(tracks), QStringLiteral("1:|4:|3:"));
    // A row past the end is kept inside the list.
    QCOMPARE(QMTrackPacking::pack(tracks, {packedClip(0, 1)}, 99, QMAVTrackCode::Filter), 1);
    // Row 99 is held to the end of the list, so the filter track lands at row 3.
    QCOMPARE(textFromTracks(tracks), QStringLiteral("1:|4:|3:|5:0-1"));
}

void TestTrackPacking::offeredTracks_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QMAVTrackCode>("trackType");
    QTest::addColumn<qsizetype>("offeredRow");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<qsizetype>("removedRow");
    QTest::addColumn<QString>("afterDrag");

    // A filter track is offered at row 1 under the main track, and removeEmptyTracks takes it away
    // again at row 1 once the drag ends.
    QTest::newRow("filter offered under the main track")
        << "1:0-4|3:|4:" << QMAVTrackCode::Filter << qsizetype(1) << "1:0-4|5:|3:|4:" << qsizetype(1) << "1:0-4|3:|4:";
    // A code that already has a track gets no new one (-1), yet its empty track is still removed
    // when the drag ends.
    QTest::newRow("an existing code offers none; its empty track goes when the drag ends")
        << "1:|4:|3:0-2" << QMAVTrackCode::Text << qsizetype(-1) << "1:|4:|3:0-2" << qsizetype(1) << "1:|3:0-2";
    QTest::newRow("track with clips stays") << "1:|5:0-1" << QMAVTrackCode::Filter << qsizetype(-1) << "1:|5:0-1"
                                            << qsizetype(-1) << "1:|5:0-1";
    QTest::newRow("transition adds no track") << "1:" << QMAVTrackCode::Transition << qsizetype(-1) << "1:" << qsizetype(-1)
                                              << "1:";
    // With no tracks at all, the offered overlay track takes row 0 and is removed again, leaving
    // an empty list.
    QTest::newRow("empty list") << "" << QMAVTrackCode::Overlay << qsizetype(0) << "6:" << qsizetype(0) << "";
}

void TestTrackPacking::offeredTracks()
{
    QFETCH(QString, before);
    QFETCH(QMAVTrackCode, trackType);
    QFETCH(qsizetype, offeredRow);
    QFETCH(QString, offered);
    QFETCH(qsizetype, removedRow);
    QFETCH(QString, afterDrag);

    QList<QMTrackModelPtr> tracks = tracksFromText(before);
    // offerTrack returns the new track's row or -1, and removeEmptyTracks returns the removed row
    // or -1.
    QCOMPARE(QMTrackPacking::offerTrack(tracks, trackType), offeredRow);
    QCOMPARE(textFromTracks(tracks), offered);
    QCOMPARE(QMTrackPacking::removeEmptyTracks(tracks, trackType), removedRow);
    QCOMPARE(textFromTracks(tracks), afterDrag);
    verifyRowsNumbered(tracks);
}

void TestTrackPacking::tidyAfterDeletion_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<qsizetype>("removedRow");
    QTest::addColumn<QString>("after");

    // An emptied filter or overlay track is removed after a deletion, and its row is returned.
    QTest::newRow("emptied filter track goes") << "1:|5:|3:0-1" << 1 << qsizetype(1) << "1:|3:0-1";
    QTest::newRow("emptied overlay track goes") << "1:|3:|6:" << 2 << qsizetype(2) << "1:|3:";
    // An emptied text track is kept, so -1 comes back.
    QTest::newRow("emptied text track stays") << "1:|4:|3:" << 1 << qsizetype(-1) << "1:|4:|3:";
    // Tracks that still hold clips are repacked instead: here 5-6 and 0-4 fold into one track
    // sorted by start, and no row is removed.
    QTest::newRow("audio repacked after a deletion") << "1:|3:5-6|3:0-4" << 1 << qsizetype(-1) << "1:|3:0-4,5-6";
    QTest::newRow("filter with clips repacked") << "1:|5:3-4|5:0-1" << 2 << qsizetype(-1) << "1:|5:0-1,3-4";
}

void TestTrackPacking::tidyAfterDeletion()
{
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(qsizetype, removedRow);
    QFETCH(QString, after);

    QList<QMTrackModelPtr> tracks = tracksFromText(before);
    // The track is fetched before the call because tidyAfterDeletion is handed the track rather
    // than its row.
    const QMTrackModelPtr track = tracks.at(row);
    QCOMPARE(QMTrackPacking::tidyAfterDeletion(tracks, track), removedRow);
    QCOMPARE(textFromTracks(tracks), after);
    verifyRowsNumbered(tracks);

    // A track no longer in the list changes nothing.
    const QString unchanged = textFromTracks(tracks);
    // A track not in the list yields -1 and leaves the layout as it was.
    QCOMPARE(QMTrackPacking::tidyAfterDeletion(tracks, std::make_shared<QMTrackModel>()), qsizetype(-1));
    QCOMPARE(textFromTracks(tracks), unchanged);
}

OVRIN_TEST_MAIN(TestTrackPacking)
#include "tst_QMTrackPacking.moc"
