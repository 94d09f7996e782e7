/*
 * Picks a lane index for a new clip: before the first clip that starts more than the threshold
 * after the previous clip ends, or else after the last clip.
 */
#include "Project/QMPlacementRules.h"

#include "Platform/CMTime.h"

QMPlacementRules::GapPlace QMPlacementRules::gapSearch(const QList<QMAVBaseItemPtr> &items, double thresholdSeconds)
{
    GapPlace place;
    qsizetype index = 0;
    for (const QMAVBaseItemPtr &item : items) {
        if (item && place.previous) {
            const double gap = CMTimeGetSeconds(item->insertRange().start) - CMTimeGetSeconds(place.previous->endTime());
            if (gap > thresholdSeconds) {
                place.index = index;
                return place;
            }
        }
        // Null entries still count toward the index but never become the previous clip.
        if (item)
            place.previous = item;
        ++index;
    }
    place.index = items.size();
    return place;
}
