#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

/**
 * @brief The benchmarks' door to an item's timing writers: the project maker
 * gives the clips of a made project their speeds before they are placed, as
 * a saved project would hold them.
 */
struct QMAVItemTimingAccess
{
    static bool updateSpeed(QMAVBaseItem &item, double speed) { return item.updateSpeed(speed); }
};
