/*
 * Keeps an item's range at the engine timescale, and answers the item's time from the player only
 * while the player still holds this item as current.
 */
#include "Engine/AVEditor/QMAVPlayerItem.h"

#include "Engine/AVEditor/QMAVPlatformPlayer.h"

QMAVPlayerItem::QMAVPlayerItem(QMAVPlatformPlayer *player, const CMTime &minimumTime, const CMTime &duration)
    : m_player(player)
    , m_minimumTime(minimumTime.convertScale(kEngineTimescale))
    , m_duration(duration.convertScale(kEngineTimescale))
{
}

void QMAVPlayerItem::setRange(const CMTime &minimumTime, const CMTime &duration)
{
    m_minimumTime = minimumTime.convertScale(kEngineTimescale);
    m_duration = duration.convertScale(kEngineTimescale);
}

CMTime QMAVPlayerItem::currentTime() const
{
    // QPointer reads null once the player is destroyed, so an item that outlives its player gives
    // its minimum time.
    if (m_player && m_player->currentItem().get() == this)
        return m_player->currentTime();
    return m_minimumTime;
}
