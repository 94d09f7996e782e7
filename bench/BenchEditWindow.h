#pragma once

#include <QJsonObject>
#include <QString>

/**
 * @brief The `edit ITEMS --window` command of ovrin-bench: what a timeline
 * edit costs with the views.
 *
 * The real timeline (QMTrackView with its lanes) is shown offscreen on a
 * project of ITEMS items over every lane: a fifth on the main track, the
 * rest spread over picture layers, titles, filters, overlays and sounds. A
 * fixed-seed series of moves, trims, splits and deletes, on the main track
 * and off it, goes through the calls the widgets make (a drag's
 * beginDrag/finishDrag, the main lane's swap, a clip view's trim, the split
 * and delete of the lane menu); each is timed from the call until the views
 * are up to date (the posted layouts done and the event queue empty). The
 * start of a drag off the main track (the press, which lifts the clip into a
 * row of its own) is no edit: it is timed apart, as "drag_start".
 */
class BenchEditWindow
{
public:
    /**
     * @brief Answers "items_at_start", "items_at_end", "steps", "seed",
     * "p50_ms", "p95_ms" and "worst_ms" over the edits, per kind {"count",
     * "p50_ms", "call_p50_ms" (until the call returned; the rest is the event
     * loop's), "worst_ms"}, and "drag_start" {"count", "p50_ms", "worst_ms"}.
     */
    static bool edit(int items, int steps, QJsonObject *result, QString *error);
};
