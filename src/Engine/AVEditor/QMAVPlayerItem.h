#pragma once

#include "Platform/CMTime.h"

#include <QPointer>

class QMAVPlatformPlayer;

/**
 * @brief What the platform player is playing: its length and its place.
 *
 * Made and owned by QMAVPlatformPlayer (its currentItem); a new item is made
 * whenever the player is given something else to play (the project, a
 * preview); edits of the project change the range of the same item. `duration` is the end
 * of what plays: the end of the composition, of a previewed file, or, in the
 * single-item edit mode, the end of the edited clip on the timeline. Playback
 * and seeks stay inside (minimumTime, duration). Main thread only.
 */
class QMAVPlayerItem
{
public:
    QMAVPlayerItem(QMAVPlatformPlayer *player, const CMTime &minimumTime, const CMTime &duration);

    /** @brief End of what plays, at timescale 600. */
    CMTime duration() const { return m_duration; }
    /** @brief Earliest time playback and seeks reach (0 unless a single clip is edited). */
    CMTime minimumTime() const { return m_minimumTime; }
    /** @brief The player's time while this is its current item; the minimum time otherwise. */
    CMTime currentTime() const;

private:
    friend class QMAVPlatformPlayer;
    void setRange(const CMTime &minimumTime, const CMTime &duration);

    QPointer<QMAVPlatformPlayer> m_player;
    CMTime m_minimumTime;
    CMTime m_duration;
};
