#pragma once

#include "Project/QMTrackModel.h"

#include <QList>

/**
 * @brief Which cells of the timeline's old rows each new row takes when the
 * rows are rebuilt, as a plain function: a lane keeps showing the clips it
 * shows, so a re-pack, a lift or a new track moves cells instead of making
 * every clip view again.
 *
 * No views: the caller says which items each old row's lane shows. Beside
 * QMTrackPacking, whose re-packs are what the reuse follows.
 */
class QMRowReuse
{
public:
    QMRowReuse() = delete;

    /** @brief One row as the timeline shows it: its track and the items its lane has views of. */
    struct ShownRow
    {
        QMTrackModelPtr track;
        QList<const QMAVBaseItem *> shown;
    };

    /**
     * @brief For each of @p tracks, the old row (index into @p old) whose
     * cells it takes, or -1 for new cells. A row only takes cells of a row of
     * the same track code, and each old row goes to one row at most. In this
     * order: the row holding @p dragged takes the lane showing it (the
     * pointer's press is held on that clip view); then rows take the lanes
     * that show most of their items, the largest share first; then a row
     * takes the row of the same track, then the row at its own position,
     * then any row of its code left.
     */
    static QList<int> cellSources(const QList<ShownRow> &old, const QList<QMTrackModelPtr> &tracks,
                                  const QMAVBaseItem *dragged);
};
