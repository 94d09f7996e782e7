#pragma once

#include <QJsonObject>
#include <QString>

/**
 * @brief The `idle` command of ovrin-bench: what an open project costs the
 * main thread while nothing happens.
 *
 * It registers a project of N items of every kind (main-track stills,
 * picture layers, titles, filters, overlays) with the builder, starts the
 * editor's player paused on it, lets the event loop run idle for a while on
 * the real clock and reads the main thread's processor time meanwhile: the
 * player's watch for settings changes is what runs there.
 */
class BenchIdle
{
public:
    /**
     * @brief Answers "items", "seconds" (idle wall time), "main_thread_cpu_ms"
     * (processor time of the main thread over that time) and
     * "main_thread_cpu_ms_per_second", and "picture_updates" (pictures shown
     * meanwhile: 0 when nothing was rendered again for nothing).
     */
    static bool idle(int items, double seconds, QJsonObject *result, QString *error);
};
