#pragma once

#include <QJsonObject>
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
};
