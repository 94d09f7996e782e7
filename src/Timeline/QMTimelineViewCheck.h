#pragma once

#include <QStringList>

class QMTrackView;

/**
 * @brief The consistency check of the timeline's views, beside
 * QMTimelineCheck (the track model and the builder), whose faults it
 * includes: one row per track, in order; a row header's mute button showing
 * its track's Mute; each lane that shows clips holding one clip view per item
 * of its track, in the track's order, at the x of the item's start, drawn
 * selected exactly when the timeline's commands hold it selected. Tests
 * run it after their steps; the program never does.
 */
class QMTimelineViewCheck
{
public:
    QMTimelineViewCheck() = delete;

    /** @brief Every fault found, one line each; empty when the views, the track model and the builder agree. */
    static QStringList faults(const QMTrackView &view);
};
