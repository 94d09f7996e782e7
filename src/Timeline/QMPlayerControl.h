#pragma once

#include "Platform/CMTime.h"

/**
 * @brief What the timeline asks of the engine's player: stop and show a time.
 * The one place that reaches from the current time source
 * (QMAVPlayerTimeSource::current) to the platform player that plays. Main
 * thread only.
 */
class QMPlayerControl
{
public:
    QMPlayerControl() = delete;

    /**
     * @brief Pauses the current player and seeks it to @p time. Answers false
     * (and does nothing) while there is no platform player, as in tests that
     * install a time source of their own.
     */
    static bool pauseAndSeek(const CMTime &time);
    /** @brief pauseAndSeek at @p seconds, at timescale 600. */
    static bool pauseAndSeekSeconds(double seconds);
    /** @brief Pauses and moves the time to @p seconds for a dragged pointer (QMAVPlatformPlayer::scrubToTime). */
    static bool pauseAndScrubSeconds(double seconds);
    /**
     * @brief The drag ends at @p seconds: the time goes there when it is not there
     * already, and the drag ends (QMAVPlatformPlayer::endScrub), so the exact picture shows.
     */
    static bool pauseAndEndScrubSeconds(double seconds);
};
