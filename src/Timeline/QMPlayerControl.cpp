#include "Timeline/QMPlayerControl.h"

#include "Engine/AVEditor/QMAVPlatformPlayer.h"
#include "Engine/AVEditor/QMAVPlayerTimeSource.h"

bool QMPlayerControl::pauseAndSeek(const CMTime &time)
{
    auto *player = dynamic_cast<QMAVPlatformPlayer *>(QMAVPlayerTimeSource::current());
    if (!player)
        return false;
    player->pause();
    player->seekToTime(time);
    return true;
}

bool QMPlayerControl::pauseAndSeekSeconds(double seconds)
{
    return pauseAndSeek(CMTimeMakeWithSeconds(seconds, 600));
}

bool QMPlayerControl::pauseAndScrubSeconds(double seconds)
{
    auto *player = dynamic_cast<QMAVPlatformPlayer *>(QMAVPlayerTimeSource::current());
    if (!player)
        return false;
    player->pause();
    player->scrubToTime(CMTimeMakeWithSeconds(seconds, 600));
    return true;
}

bool QMPlayerControl::pauseAndEndScrubSeconds(double seconds)
{
    auto *player = dynamic_cast<QMAVPlatformPlayer *>(QMAVPlayerTimeSource::current());
    if (!player)
        return false;
    player->pause();
    const CMTime at = CMTimeMakeWithSeconds(seconds, 600);
    if (player->currentTime() != at.convertScale(kEngineTimescale))
        player->seekToTime(at);
    player->endScrub();
    return true;
}
