/*
 * Tracks whether decoded pictures follow each other exactly one constant duration apart; after
 * kPairsToTrust such pairs covers answers alone, and one mismatch disables it for good.
 */
#include "Engine/AVEditor/Media/QMAVFrameDurations.h"

void QMAVFrameDurations::observe(int64_t pts, int64_t duration, int64_t nextPts)
{
    if (m_broken)
        return;
    if (duration <= 0 || nextPts - pts != duration || (m_held > 0 && duration != m_duration)) {
        m_broken = true;
        return;
    }
    m_duration = duration;
    if (m_held < kPairsToTrust)
        ++m_held;
}

bool QMAVFrameDurations::covers(int64_t pts, int64_t duration, int64_t time) const
{
    return trusted() && duration == m_duration && pts <= time && time - pts < duration;
}
