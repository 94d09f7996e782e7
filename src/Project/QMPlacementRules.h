#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QList>

/**
 * @brief Where a new clip goes in a lane: pure rules over a lane's clips,
 * beside QMTrackPacking's rules over the tracks. The edit class's add paths
 * (QMTimelineEdits::placeInGap, detachAudio) ask them.
 */
class QMPlacementRules
{
public:
    /** @brief Where the gap search puts a new clip: the index in the lane and the clip it follows (null: none). */
    struct GapPlace
    {
        qsizetype index = 0;
        QMAVBaseItemPtr previous;
    };

    /**
     * @brief The gap search of the add paths: walking @p items in lane order,
     * the first item whose start lies more than @p thresholdSeconds after the
     * end of the one before gives the index; otherwise the item count, after
     * the last item. The space before the first item is never used; an empty
     * lane gives (0, null).
     */
    static GapPlace gapSearch(const QList<QMAVBaseItemPtr> &items, double thresholdSeconds);
};
