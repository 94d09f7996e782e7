/*
 * Pauses the platform player behind the current time source, then moves it to a time as a seek, a
 * scrub step or the end of a scrub. Every entry goes through pausedPlayer, so the pause always
 * comes first. Each entry answers false and does nothing when no platform player is behind the
 * source.
 */
#include "Timeline/QMPlayerControl.h"

#include "Engine/AVEditor/QMAVPlatformPlayer.h"
#include "Engine/AVEditor/QMAVPlayerTimeSource.h"

namespace {

/** The platform player behind the current time source, paused; null when the source is another. */
QMAVPlatformPlayer *pausedPlayer()
{
    auto *player = dynamic_cast<QMAVPlatformPlayer *>(QMAVPlayerTimeSource::current());
    if (player)
        player->pause();
    return player;
}

} // namespace

bool QMPlayerControl::pauseAndSeek(const CMTime &time)
{
    QMAVPlatformPlayer *player = pausedPlayer();
    if (!player)
        return false;
    player->seekToTime(time);
    return true;
}

bool QMPlayerControl::pauseAndSeekSeconds(double seconds)
{
    return pauseAndSeek(CMTimeMakeWithSeconds(seconds, 600));
}

bool QMPlayerControl::pauseAndScrubSeconds(double seconds)
{
    QMAVPlatformPlayer *player = pausedPlayer();
    if (!player)
        return false;
    player->scrubToTime(CMTimeMakeWithSeconds(seconds, 600));
    return true;
}

bool QMPlayerControl::pauseAndEndScrubSeconds(double seconds)
{
    QMAVPlatformPlayer *player = pausedPlayer();
    if (!player)
        return false;
    const CMTime at = CMTimeMakeWithSeconds(seconds, 600);
    // The times are compared at the engine's timescale, so a scrub that already reached this time
    // skips a second seek before endScrub.
    if (player->currentTime() != at.convertScale(kEngineTimescale))
        player->seekToTime(at);
    player->endScrub();
    return true;
}
