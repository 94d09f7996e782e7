#pragma once

#include "Project/QMTrackModel.h"

#include <QList>
#include <QStringList>

class QMAVBuilder;

/**
 * @brief The consistency check of the timeline's copies: the track model and
 * the builder. Tests run it after every step; the lane views add their own
 * part (QMTimelineViewCheck).
 *
 * Faults found (each one line of text; none when all agree): a null track or
 * item; an item on a track of another code, or on two tracks; an item not
 * registered with the builder, or a registered item on no track; the
 * builder's main order not the main track's; a gap or an overlap on the main
 * track, or a main track not starting at 0; two overlapping clips on one
 * other track; a row whose indexItem is not its position; the builder's
 * picture layer order not the tracks' (bottom row first); a clip of a track
 * with sound whose engine track is muted while the track is not, or the
 * other way round; two tracks with sound sharing an engine track.
 */
class QMTimelineCheck
{
public:
    QMTimelineCheck() = delete;

    static QStringList faults(const QList<QMTrackModelPtr> &tracks, const QMAVBuilder &builder);
};
