#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Project/QMTrackModel.h"

#include <QList>

/**
 * @brief The timeline's track packing as plain functions over a track list.
 *
 * Off the main video track, clips of one code may overlap in time, but
 * overlapping clips never share a track. After clips of a code moved, changed
 * length or were deleted, every track of that code is taken out of the list,
 * their items are sorted by start and laid again, greedily, into as few
 * consecutive tracks as needed, from the lowest row one of the old tracks had.
 * The main video track (code 1) never takes part.
 *
 * Tracks made by the packing carry their code, row and items only (their
 * mute flag is off). Callers renumber the list (QMTrackManager::reloadIndex)
 * after a change; the functions here renumber only where said. No state, no
 * views; the list belongs to the caller.
 */
class QMTrackPacking
{
public:
    QMTrackPacking() = delete;

    /**
     * @brief The items' spans on the timeline (insertRange) share more than
     * an instant. Ranges that only touch do not overlap.
     */
    static bool overlaps(const QMAVBaseItem &a, const QMAVBaseItem &b);
    /** @brief Some element of @p items other than @p item itself overlaps it. */
    static bool overlapsAny(const QMAVBaseItemPtr &item, const QList<QMAVBaseItemPtr> &items);

    /** @brief @p items in start order; items starting at the same time keep their order. */
    static QList<QMAVBaseItemPtr> sortedByStart(QList<QMAVBaseItemPtr> items);

    /**
     * @brief Takes every track of @p trackType out of @p tracks and answers
     * their items in start order. @p firstRow receives the lowest position any
     * of them had, or -1 when there was none (the list is then unchanged).
     * Before the stable sort the items are in row order (the top track's
     * first), so clips that start together keep the rows they had and packing
     * a packed list changes nothing.
     */
    static QList<QMAVBaseItemPtr> gather(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType, qsizetype &firstRow);

    /**
     * @brief Lays @p items (in start order) into new tracks of @p trackType
     * inserted at @p row, row + 1, …: each track takes, in order, every item
     * left that overlaps none it already holds. An empty list still makes one
     * empty track. @p row is kept inside 0 … size of the list. Answers the
     * number of tracks made.
     */
    static qsizetype pack(QList<QMTrackModelPtr> &tracks, const QList<QMAVBaseItemPtr> &items, qsizetype row,
                          QMAVTrackCode trackType);

    /**
     * @brief Gathers and packs @p trackType from its lowest row, then
     * renumbers the list. Does nothing and answers false for the main video
     * track, for codes that form no track and when no track of the code exists.
     */
    static bool repack(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType);

    /** @brief Gives every track its position in the list as indexItem. */
    static void renumber(QList<QMTrackModelPtr> &tracks);

    /**
     * @brief The empty track offered while a template of @p trackType is
     * dragged over the timeline: inserted at row 1 (under the main track) when
     * no track of the code exists and the code forms a track other than the
     * main one. Answers the inserted row, or -1 when nothing was inserted.
     * The list is not renumbered.
     */
    static qsizetype offerTrack(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType);

    /**
     * @brief Removes every track of @p trackType without items, as when a
     * template drag ended, then renumbers. Answers the lowest removed row, or
     * -1 when none was removed.
     */
    static qsizetype removeEmptyTracks(QList<QMTrackModelPtr> &tracks, QMAVTrackCode trackType);

    /**
     * @brief The tidy-up after a clip of @p track was deleted: a filter or
     * overlay track (codes 5 and 6) left without items is removed; any other
     * track off the main one has its code repacked (an emptied track of codes
     * 2 to 4 stays as one empty track). The list is renumbered. Answers the
     * removed row, or -1 when no row was removed.
     */
    static qsizetype tidyAfterDeletion(QList<QMTrackModelPtr> &tracks, const QMTrackModelPtr &track);
};
