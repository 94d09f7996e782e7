/*
 * Passes the lanes' seconds-to-points conversions and their edit and command access through to the
 * track manager singleton.
 */
#include "Lanes/QMLaneScale.h"

#include "Project/QMTrackManager.h"

double QMLaneScale::timeScale()
{
    const double scale = QMTrackManager::trackManager().timeScale();
    // A scale of 0 or less reads as 1. For example, a manager scale of 0 gives 12 points for one
    // second.
    return scale > 0.0 ? scale : 1.0;
}

double QMLaneScale::secondsToPoints(double seconds)
{
    return QMTimelineGeometry::laneXForTime(seconds, timeScale());
}

CMTime QMLaneScale::pointsToTime(double x)
{
    return QMTimelineGeometry::engineTimeForLaneX(x, timeScale());
}

QMTimelineEdits &QMLaneScale::edits()
{
    return QMTrackManager::trackManager().edits();
}

QMTimelineCommands &QMLaneScale::commands()
{
    return QMTrackManager::trackManager().commands();
}
