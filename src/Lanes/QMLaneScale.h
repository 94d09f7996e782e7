#pragma once

#include "Project/QMTimelineGeometry.h"

class QMTimelineCommands;
class QMTimelineEdits;

/**
 * @brief The lanes' shared conversion between seconds and points and their
 * way to the edit and the command class: 12 points per `timeScale` seconds, the scale being
 * the track manager's (never 0).
 */
class QMLaneScale
{
public:
    static constexpr double kPointsPerTick = QMTimelineGeometry::kTickWidth;

    /** @brief The track manager's seconds per tick; 1 while it has none. */
    static double timeScale();
    /** @brief The width in points of @p seconds at the current scale. */
    static double secondsToPoints(double seconds);
    /** @brief The engine time (timescale 600, truncated) of lane position @p x at the current scale. */
    static CMTime pointsToTime(double x);
    /** @brief The project's edit class. */
    static QMTimelineEdits &edits();
    /** @brief The project's commands (the selection, deletes, splits). */
    static QMTimelineCommands &commands();
};
