#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Project/QMTrackModel.h"

#include <QJsonObject>
#include <QList>
#include <QString>

/**
 * @brief The `edit` command of ovrin-bench: what each timeline edit costs the
 * main thread on a large project.
 *
 * It makes a project of N items through the timeline's edit class (a fifth
 * on the main track, the rest spread over picture layers, titles, filters and
 * overlays, each code in one track with small gaps) and times every kind of
 * edit (place, move, trim, split, delete, re-pack) on the main track and on a
 * free track, each repeated and undone where it grows the project. Headless:
 * the lanes are not part of it.
 */
class BenchEdit
{
public:
    /**
     * @brief Answers "items", "runs" and, per edit, {"median_ms", "max_ms",
     * "track_items"} (the items of the track it touched).
     */
    static bool edit(int items, int runs, QJsonObject *result, QString *error);

    /** @brief A clip of @p code, 4 s long, at @p start (timescale 600); its file need not exist. */
    static QMAVBaseItemPtr makeItem(QMAVTrackCode code, int64_t start);
    /**
     * @brief The tracks of a project of about @p items clips: a fifth on the
     * main track side by side, the rest spread evenly over one track of each
     * of @p freeCodes with 0.5 s between clips (at least @p leastPerCode each).
     */
    static QList<QMTrackModelPtr> makeTracks(int items, const QList<QMAVTrackCode> &freeCodes, int leastPerCode = 1);
};
