#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

/**
 * @brief The tests' door to an item's timing writers.
 *
 * In the program only the timeline's edit class changes the timing of an
 * item on the timeline; engine tests and fixtures set up items directly
 * through this, naming it at every call.
 */
struct QMAVItemTimingAccess
{
    static bool updateStartTime(QMAVBaseItem &item, const CMTime &startTime) { return item.updateStartTime(startTime); }
    static bool updateTimeRange(QMAVBaseItem &item, const CMTimeRange &timeRange) { return item.updateTimeRange(timeRange); }
    static bool updateSpeed(QMAVBaseItem &item, double speed) { return item.updateSpeed(speed); }
    static bool restoreFrom(QMAVBaseItem &item, const QMAVBaseItem &snapshot) { return item.restoreFrom(snapshot); }
};
