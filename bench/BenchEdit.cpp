/*
 * Times timeline edits on a synthetic project with no views. makeTracks and makeItem build the
 * tracks, which are loaded into the shared track manager in one replaceTracks call and checked
 * with QMTimelineCheck. Each run makes pairs of edits on the main track and on the Filter track:
 * one edit of each pair is timed, and the other, untimed, undoes it, so each run meets nearly the
 * same project. Any refused edit, or a consistency fault before or after the runs, fails the whole
 * call with a message in error.
 */
#include "BenchEdit.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Values are ticks of kEngineTimescale; the constants below read it as 600 per second, so 2400
// ticks is 4 s.
CMTime at600(int64_t value)
{
    return CMTimeMake(value, kEngineTimescale);
}

constexpr int64_t kLength = 2400; // 4 s
constexpr int64_t kGap = 300;     // 0.5 s between clips off the main track

// Holds the samples of one edit name, and the item count of the track it touched after its latest
// timed run.
struct Timing
{
    std::vector<double> ms;
    qsizetype trackItems = 0;
};

// Takes the values by copy, so sorting leaves the caller's order alone. For an even count it picks
// the upper middle: {1,2,3,4} gives index 2, which is 3. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

QMAVBaseItemPtr BenchEdit::makeItem(QMAVTrackCode code, int64_t start)
{
    // The files need not exist: the edits never read them.
    const QUrl picture = QUrl::fromLocalFile(QStringLiteral("bench-still.png"));
    QMAVBaseItemPtr item;
    // Any code not listed falls to the overlay default, including Overlay itself.
    switch (code) {
    case QMAVTrackCode::MainVideo: item = QMAVPhotoItem::initWithAssetURL_atTime(picture, at600(start)); break;
    case QMAVTrackCode::OverlayPicture: item = QMAVPhotoLayerItem::initWithAssetURL_atTime(picture, at600(start)); break;
    case QMAVTrackCode::Audio:
        item = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(QStringLiteral("bench-sound.wav")), at600(start));
        break;
    case QMAVTrackCode::Text:
        item = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
            QStringLiteral("Title"), QString(),
            {QMAVTextItem::initWithDictionary({{QStringLiteral("text"), QStringLiteral("Title")}})}, at600(start));
        break;
    case QMAVTrackCode::Filter: item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("Filter"), 1, at600(start)); break;
    default: item = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("overlay_snow"), at600(start)); break;
    }
    // Every item's own range starts at 0 and lasts kLength; start sets only where it sits on the
    // timeline.
    if (item)
        item->setTimeRange(CMTimeRangeMake(at600(0), at600(kLength)));
    return item;
}

QList<QMTrackModelPtr> BenchEdit::makeTracks(int items, const QList<QMAVTrackCode> &freeCodes, int leastPerCode)
{
    QList<QMTrackModelPtr> tracks;
    QList<QMAVBaseItemPtr> main;
    // A fifth of the items go on the main track, with at least one, placed back to back. For
    // example, 100 items give 20 clips at 0, 2400, and so on up to 45600.
    const int mainCount = std::max(1, items / 5);
    for (int i = 0; i < mainCount; ++i)
        main << makeItem(QMAVTrackCode::MainVideo, i * kLength);
    tracks << std::make_shared<QMTrackModel>(QMAVTrackCode::MainVideo, 0, main);
    // The rest is split evenly by integer division but never below leastPerCode: 100 items over 4
    // codes give (100-20)/4 = 20 each, while 3 items give 0, which is raised to 1. The code count
    // is clamped to 1, so an empty freeCodes does not divide by zero.
    const int perCode = std::max(leastPerCode, (items - mainCount) / int(std::max<qsizetype>(1, freeCodes.size())));
    for (QMAVTrackCode code : freeCodes) {
        QList<QMAVBaseItemPtr> lane;
        for (int i = 0; i < perCode; ++i)
            lane << makeItem(code, i * (kLength + kGap));
        // Each track's index is its place in the list, with the main track at 0.
        tracks << std::make_shared<QMTrackModel>(code, tracks.size(), lane);
    }
    return tracks;
}

bool BenchEdit::edit(int items, int runs, QJsonObject *result, QString *error)
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    manager.openNewProjectWithRatioType(0);
    QMTimelineEdits &edits = manager.edits();

    // The project: built as the edit class builds tracks, then made the project in one load.
    const QList<QMAVTrackCode> freeCodes{QMAVTrackCode::OverlayPicture, QMAVTrackCode::Text, QMAVTrackCode::Filter,
                                         QMAVTrackCode::Overlay};
    QList<QMTrackModelPtr> tracks = makeTracks(items, freeCodes);
    // An empty Audio track is appended after the free tracks.
    tracks << std::make_shared<QMTrackModel>(QMAVTrackCode::Audio, tracks.size());
    const int mainCount = int(tracks.first()->trackItems().size());
    // Every free track holds the same count, so the OverlayPicture track's size also gives the
    // Filter track's size.
    const int perCode = int(tracks.at(1)->trackItems().size());
    edits.replaceTracks(tracks);
    if (const QStringList faults = QMTimelineCheck::faults(manager.tracklists(), QMAVBuilder::sharedInstance());
        !faults.isEmpty()) {
        *error = QStringLiteral("the generated project is not consistent: %1").arg(faults.first());
        return false;
    }

    QMap<QString, Timing> timings;
    // Runs one edit and records its wall time only if the edit was done. A refused edit adds no
    // sample, but it returns false, which clears the caller's ok.
    const auto time = [&](const QString &name, QMAVTrackCode code, const std::function<bool()> &edit) {
        QElapsedTimer timer;
        timer.start();
        const bool done = edit();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!done)
            return false;
        Timing &timing = timings[name];
        timing.ms.push_back(ms);
        // The size is read after the edit, from the first track of that code, or 0 if there is
        // none.
        timing.trackItems = edits.firstTrack(code) ? edits.firstTrack(code)->trackItems().size() : 0;
        return true;
    };
    const auto mainItem = [&](qsizetype index) { return edits.firstTrack(QMAVTrackCode::MainVideo)->trackItems().at(index); };
    const auto filterItem = [&](qsizetype index) { return edits.firstTrack(QMAVTrackCode::Filter)->trackItems().at(index); };
    // The middle main clip; 20 main clips give index 10.
    const qsizetype middle = mainCount / 2;

    for (int run = 0; run < runs; ++run) {
        bool ok = true;
        // Place: on the main track's end, and into a free track's gap (there is none long enough: its end).
        QMAVBaseItemPtr placed = makeItem(QMAVTrackCode::MainVideo, 0);
        // Each timed edit is followed by its untimed undo, so the main track is back to mainCount
        // clips before the next edit.
        ok &= time(QStringLiteral("place_main"), QMAVTrackCode::MainVideo, [&] { return edits.placeMain(placed, middle).isDone(); });
        ok &= edits.remove(placed).isDone();
        QMAVBaseItemPtr free = makeItem(QMAVTrackCode::Filter, 0);
        ok &= time(QStringLiteral("place_free"), QMAVTrackCode::Filter, [&] { return edits.placeInGap(free, 4.0).isDone(); });
        ok &= edits.remove(free).isDone();
        // Move: a main clip one place on and back; a filter later and back.
        const QMAVBaseItemPtr m = mainItem(middle);
        ok &= time(QStringLiteral("move_main"), QMAVTrackCode::MainVideo, [&] { return edits.moveMain(m, middle + 1).isDone(); });
        ok &= edits.moveMain(m, middle).isDone();
        const QMAVBaseItemPtr f = filterItem(perCode / 2);
        const CMTime start = f->startTime();
        // The filter moves 150 ticks (0.25 s) later, then is moved back to its recorded start.
        ok &= time(QStringLiteral("move_free"), QMAVTrackCode::Filter, [&] { return edits.moveFree(f, at600(start.value + 150)).isDone(); });
        ok &= edits.moveFree(f, start).isDone();
        // Trim: a main clip's end, a filter's start, and back.
        ok &= time(QStringLiteral("trim_main"), QMAVTrackCode::MainVideo, [&] { return edits.trimEnd(m, at600(m->endTime().value - 600)).isDone(); });
        ok &= edits.trimEnd(m, at600(m->endTime().value + 600)).isDone();
        ok &= time(QStringLiteral("trim_free"), QMAVTrackCode::Filter, [&] { return edits.trimStart(f, at600(start.value + 600)).isDone(); });
        ok &= edits.trimStart(f, start).isDone();
        // Split: a main clip in two, then the second half deleted again (timed as the delete).
        QMEditResult half;
        // The split falls 1200 ticks in, halfway through a 2400-tick clip. The part it returns is
        // deleted in the next timed step, and trimEnd then gives m back its full kLength for the
        // next run.
        ok &= time(QStringLiteral("split_main"), QMAVTrackCode::MainVideo, [&] { half = edits.split(m, at600(m->startTime().value + 1200)); return half.isDone(); });
        ok &= time(QStringLiteral("delete_main"), QMAVTrackCode::MainVideo, [&] { return edits.remove(half.item()).isDone(); });
        ok &= edits.trimEnd(m, at600(m->startTime().value + kLength)).isDone();
        ok &= time(QStringLiteral("split_free"), QMAVTrackCode::Filter, [&] { half = edits.split(f, at600(start.value + 1200)); return half.isDone(); });
        ok &= time(QStringLiteral("delete_free"), QMAVTrackCode::Filter, [&] { return edits.remove(half.item()).isDone(); });
        ok &= edits.trimEnd(f, at600(start.value + kLength)).isDone();
        // A re-pack of packed clips is refused: a filter lifted into a track of its own gives it work.
        ok &= edits.liftIntoOwnTrack(f).isDone();
        ok &= time(QStringLiteral("repack"), QMAVTrackCode::Filter, [&] { return edits.repack(QMAVTrackCode::Filter).isDone(); });
        if (!ok) {
            *error = QStringLiteral("an edit of run %1 was refused").arg(run);
            return false;
        }
    }
    if (const QStringList faults = QMTimelineCheck::faults(manager.tracklists(), QMAVBuilder::sharedInstance());
        !faults.isEmpty()) {
        *error = QStringLiteral("the project is not consistent after the edits: %1").arg(faults.first());
        return false;
    }

    QJsonObject edited;
    double worst = 0.0;
    for (auto it = timings.cbegin(); it != timings.cend(); ++it) {
        // Entries are made only in time(), right before a push_back, so no entry is empty and
        // max_element always has a value.
        const double max = *std::max_element(it->ms.begin(), it->ms.end());
        worst = std::max(worst, max);
        edited.insert(it.key(), QJsonObject{{QStringLiteral("median_ms"), median(it->ms)},
                                            {QStringLiteral("max_ms"), max},
                                            {QStringLiteral("track_items"), double(it->trackItems)}});
    }
    int total = 0;
    // The total is taken after all runs, over every track, including the Audio track.
    for (const QMTrackModelPtr &track : manager.tracklists())
        total += int(track->trackItems().size());
    *result = QJsonObject{{QStringLiteral("items"), total},
                          {QStringLiteral("runs"), runs},
                          {QStringLiteral("worst_ms"), worst},
                          {QStringLiteral("edits"), edited}};
    return true;
}
