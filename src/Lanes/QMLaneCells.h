#pragma once

class QMTrackView;

/**
 * @brief Installs the lane classes into the timeline: each row of a track
 * kind that has a lane class gets a lane of it, configured in the timeline's
 * order (delegate, scroll view, track type, track model). Rows of other kinds
 * keep the timeline's empty lane.
 */
namespace QMLaneCells {

void installInto(QMTrackView *trackView);

} // namespace QMLaneCells
