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
