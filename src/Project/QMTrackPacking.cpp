/*
 * Rearranges the tracks of one code other than main video into as few rows as their items need
 * without overlap. gather takes every track of the code out of the list and returns their items
 * sorted by start. pack refills rows from the gathered list's first row greedily, and renumber
 * resets each track's indexItem to its position. offerTrack, removeEmptyTracks and
 * tidyAfterDeletion keep rows tidy around edits by adding an empty track, dropping empty ones or
 * repacking.
 */
#include "Project/QMTrackPacking.h"

#include <algorithm>
#include <limits>

namespace {

bool packable(QMAVTrackCode trackType)
{
    // Main video is never packed, nor is any code that does not form a track.
    return isTimelineTrackCode(trackType) && trackType != QMAVTrackCode::MainVideo;
}

// The start as a count of 1/600 s, the key of the packing's order.
int64_t startKey(const QMAVBaseItem &item)
{
    const CMTime start = item.startTime();
    // An invalid start sorts as 0, with the first items.
    if (!start.isValid())
        return 0;
    if (start.timescale == kEngineTimescale)
        return start.value;
    // Other timescales go through seconds: 1 s at timescale 1000 (value 1000) becomes 600.
    return CMTimeMakeWithSeconds(CMTimeGetSeconds(start), kEngineTimescale).value;
}

} // namespace

bool QMTrackPacking::overlaps(const QMAVBaseItem &a, const QMAVBaseItem &b)
{
    const CMTimeRange common = CMTimeRangeGetIntersection(a.insertRange(), b.insertRange());
    // Ranges that only touch, one ending where the next starts, have a zero-length intersection
    // and do not overlap.
    return common.isValid() && CMTimeGetSeconds(common.duration) > 0.0;
}

bool QMTrackPacking::overlapsAny(const QMAVBaseItemPtr &item, const QList<QMAVBaseItemPtr> &items)
{
    if (!item)
        return false;
    return std::any_of(items.cbegin(), items.cend(), [&item](const QMAVBaseItemPtr &other) {
        // The item itself is skipped by pointer, so an item already in the list never clashes with
        // itself.
        return other && other != item && overlaps(*other, *item);
    });
}

QList<QMAVBaseItemPtr> QMTrackPacking::sortedByStart(QList<QMAVBaseItemPtr> items)
{
    items.removeAll(nullptr);
    // A stable sort keeps equal starts in list order, which gather makes the row order.
    std::stable_sort(items.begin(), items.end(), [](const QMAVBaseItemPtr &a, const QMAVBaseItemPtr &b) {
        return startKey(*a) < startKey(*b);
    });
    return items;
}

QList<QMAVBaseItemPtr> QMTrackPacking::gather(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType, qsizetype &firstRow)
{
    firstRow = -1;
    QList<QMAVBaseItemPtr> items;
    // The walk goes bottom-up, so removals never shift rows not yet visited. Each track's items
    // are put in front, and firstRow ends as the topmost row of the code, where the packed tracks
    // go back.
    for (qsizetype i = tracks.size() - 1; i >= 0; --i) {
        const QMTrackModelPtr track = tracks.at(i);
        if (!track || track->trackCode() != trackType)
            continue;
        tracks.removeAt(i);
        // Row order, top track first, so that clips starting together keep their rows.
        items = track->trackItems() + items;
        firstRow = i;
    }
    return sortedByStart(items);
}

qsizetype QMTrackPacking::pack(QList<QMTrackModelPtr> &tracks, const QList<QMAVBaseItemPtr> &items, qsizetype row,
                               QMAVTrackCode trackType)
{
    // A row past the end clamps to an append; a negative row clamps to the top.
    row = std::clamp<qsizetype>(row, 0, tracks.size());
    QList<QMAVBaseItemPtr> left = items;
    left.removeAll(nullptr);
    qsizetype made = 0;
    // Each pass fills one track. Example: A [0,10), B [5,15), C [10,20). The first pass takes A
    // (reach 10), sends B to the rest (5 < 10) and takes C (10 is not < 10). The second pass takes
    // B. An empty list still makes one empty track.
    do {
        QList<QMAVBaseItemPtr> taken;
        QList<QMAVBaseItemPtr> rest;
        // In start order an item overlaps a taken one exactly when it has a
        // length and starts before the latest end taken so far: one comparison
        // in place of a walk over the track (thousands of clips per code).
        int64_t reach = std::numeric_limits<int64_t>::min();
        int64_t lastStart = std::numeric_limits<int64_t>::min();
        bool inStartOrder = true;
        for (const QMAVBaseItemPtr &item : left) {
            const int64_t start = startKey(*item);
            const int64_t end = start + item->timeRange().duration.value;
            // Once an item starts before the one before it, the rest of this pass uses the full
            // overlap test.
            inStartOrder = inStartOrder && start >= lastStart;
            lastStart = start;
            const bool clash = inStartOrder ? (end > start && start < reach) : overlapsAny(item, taken);
            // The first item is always taken, so each pass shrinks the list and the loop ends. An
            // item of zero length never clashes in order and does not extend the reach.
            if (taken.isEmpty() || !clash) {
                taken.append(item);
                if (end > start)
                    reach = std::max(reach, end);
            } else {
                rest.append(item);
            }
        }
        auto track = std::make_shared<QMTrackModel>();
        track->setTrackType(trackType);
        track->setIndexItem(row + made);
        track->setTrackItems(taken);
        tracks.insert(row + made, track);
        ++made;
        left = rest;
    } while (!left.isEmpty());
    return made;
}

bool QMTrackPacking::repack(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType)
{
    if (!packable(trackType))
        return false;
    qsizetype firstRow = -1;
    const QList<QMAVBaseItemPtr> items = gather(tracks, trackType, firstRow);
    // No track of the code means nothing was removed, and the list is left unchanged.
    if (firstRow < 0)
        return false;
    pack(tracks, items, firstRow, trackType);
    renumber(tracks);
    return true;
}

void QMTrackPacking::renumber(QList<QMTrackModelPtr> &tracks)
{
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        if (tracks.at(i))
            tracks.at(i)->setIndexItem(i);
    }
}

qsizetype QMTrackPacking::offerTrack(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType)
{
    // An empty track is added only when no track of the code exists. It goes in row 1, below the
    // top row, or row 0 in an empty list. Rows are not renumbered here.
    if (!packable(trackType))
        return -1;
    const bool exists = std::any_of(tracks.cbegin(), tracks.cend(), [trackType](const QMTrackModelPtr &track) {
        return track && track->trackCode() == trackType;
    });
    if (exists)
        return -1;
    auto track = std::make_shared<QMTrackModel>();
    track->setTrackType(trackType);
    track->setIndexItem(1);
    const qsizetype row = std::min<qsizetype>(1, tracks.size());
    tracks.insert(row, track);
    return row;
}

qsizetype QMTrackPacking::removeEmptyTracks(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType)
{
    qsizetype lowest = -1;
    // A bottom-up walk keeps unvisited rows in place. The result is the smallest removed row, or
    // -1 when none was removed.
    for (qsizetype i = tracks.size() - 1; i >= 0; --i) {
        const QMTrackModelPtr &track = tracks.at(i);
        if (track && track->trackCode() == trackType && track->trackItems().isEmpty()) {
            tracks.removeAt(i);
            lowest = i;
        }
    }
    renumber(tracks);
    return lowest;
}

qsizetype QMTrackPacking::tidyAfterDeletion(QList<QMTrackModelPtr> &tracks, const QMTrackModelPtr &track)
{
    const qsizetype row = track ? tracks.indexOf(track) : -1;
    if (row < 0)
        return -1;
    const QMAVTrackCode code = track->trackCode();
    // An empty filter or overlay track is removed and its row returned. Any other case repacks the
    // whole code and answers -1; main video is left as it is, since repack refuses it.
    if ((code == QMAVTrackCode::Filter || code == QMAVTrackCode::Overlay) && track->trackItems().isEmpty()) {
        tracks.removeAt(row);
        renumber(tracks);
        return row;
    }
    repack(tracks, code);
    return -1;
}
