/*
 * Compares the track list against the builder and returns one line of text per disagreement, or an
 * empty list when they agree. A single pass over the rows checks each track and its items, and
 * fills three records: the row that holds each item, the row that first used each engine sound
 * track, and the main track's items in order. After that pass, the picture overlay items are
 * gathered from the last row to the first. The builder's registered assets, main order and layer
 * order are then compared with what was recorded.
 */
#include "Project/QMTimelineCheck.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Project/QMTrackPacking.h"

#include <QHash>
#include <QSet>

namespace {

QString itemName(const QMAVBaseItemPtr &item)
{
    // Raw time values without their timescales, so the text is only comparable between items of
    // the same timescale.
    return QStringLiteral("%1 at %2+%3")
        .arg(item->archiveClassName())
        .arg(item->startTime().value)
        .arg(item->timeRange().duration.value);
}

} // namespace

QStringList QMTimelineCheck::faults(const QList<QMTrackModelPtr> &tracks, const QMAVBuilder &builder)
{
    QStringList found;
    // Keyed by the item's raw pointer: a shared item on two rows is reported at its second row,
    // and any builder asset missing from this map lies on no track.
    QHash<const QMAVBaseItem *, qsizetype> rowOfItem;
    std::vector<QMAVBaseItemPtr> mainItems;
    std::vector<QMAVBaseItemPtr> layers;
    int mainTracks = 0;
    QHash<QMAVTrackID, qsizetype> rowOfEngineTrack;
    for (qsizetype row = 0; row < tracks.size(); ++row) {
        const QMTrackModelPtr &track = tracks.at(row);
        if (!track) {
            found << QStringLiteral("row %1: no track").arg(row);
            continue;
        }
        if (track->indexItem() != row)
            found << QStringLiteral("row %1: indexItem is %2").arg(row).arg(track->indexItem());
        const bool main = track->trackCode() == QMAVTrackCode::MainVideo;
        if (main)
            ++mainTracks;
        const QList<QMAVBaseItemPtr> &items = track->trackItems();
        // Reset for each track, so each main track is checked on its own for clips that follow one
        // another from time 0; e.g. items 0+300 and 350+100 report the second, since 350 is not
        // 300.
        int64_t mainEnd = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QMAVBaseItemPtr &item = items.at(i);
            if (!item) {
                found << QStringLiteral("row %1 item %2: null").arg(row).arg(i);
                continue;
            }
            if (rowOfItem.contains(item.get()))
                found << QStringLiteral("row %1 item %2: also on row %3").arg(row).arg(i).arg(rowOfItem.value(item.get()));
            rowOfItem.insert(item.get(), row);
            if (!track->itemFitsTrack(*item))
                found << QStringLiteral("row %1 item %2: %3 on a track of code %4")
                             .arg(row).arg(i).arg(itemName(item)).arg(track->trackType());
            if (!builder.containsAsset(item))
                found << QStringLiteral("row %1 item %2: %3 not registered with the builder").arg(row).arg(i).arg(itemName(item));
            if (hasSoundTrackCode(track->trackCode())) {
                const QMAVTrackID id = item->trackID();
                if (builder.isAudioTrackMuted(id) != track->Mute())
                    found << QStringLiteral("row %1 item %2: the track is %3, its engine track %4 is %5")
                                 .arg(row).arg(i).arg(track->Mute() ? "muted" : "audible").arg(id)
                                 .arg(builder.isAudioTrackMuted(id) ? "muted" : "audible");
                // The row first seen with this engine track, or this row itself when none was;
                // several items of one row sharing an id are no fault.
                const qsizetype other = rowOfEngineTrack.value(id, row);
                if (other != row)
                    found << QStringLiteral("rows %1 and %2 share the engine track %3").arg(other).arg(row).arg(id);
                rowOfEngineTrack.insert(id, row);
            }
            if (main) {
                mainItems.push_back(item);
                if (item->startTime().value != mainEnd)
                    found << QStringLiteral("main track item %1: starts at %2, the clip before ends at %3")
                                 .arg(i).arg(item->startTime().value).arg(mainEnd);
                mainEnd = item->endTime().value;
            } else {
                // Each item is tested against every earlier non-null item of its row, so each
                // overlapping pair is reported once, at the later index.
                for (qsizetype k = 0; k < i; ++k) {
                    if (items.at(k) && QMTrackPacking::overlaps(*items.at(k), *item))
                        found << QStringLiteral("row %1: items %2 and %3 overlap").arg(row).arg(k).arg(i);
                }
            }
        }
    }
    if (mainTracks > 1)
        found << QStringLiteral("%1 main tracks").arg(mainTracks);
    // Walking from the last row to the first, the expected layer order lists the last row's items
    // first, each row's items in their own order.
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it) {
        if (*it && (*it)->trackCode() == QMAVTrackCode::OverlayPicture)
            layers.insert(layers.end(), (*it)->trackItems().cbegin(), (*it)->trackItems().cend());
    }
    for (const QMAVBaseItemPtr &item : builder.assets()) {
        if (!rowOfItem.contains(item.get()))
            found << QStringLiteral("builder: %1 is registered but on no track").arg(itemName(item));
    }
    // Only the sizes go into the text; the comparison is element by element on the shared
    // pointers.
    if (builder.mainTrackItems() != mainItems)
        found << QStringLiteral("builder: main order of %1 items differs from the main track's %2")
                     .arg(builder.mainTrackItems().size())
                     .arg(mainItems.size());
    if (builder.layerOrder() != layers)
        found << QStringLiteral("builder: picture layer order differs from the tracks'");
    return found;
}
