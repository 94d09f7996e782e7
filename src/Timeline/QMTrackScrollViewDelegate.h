#pragma once

/** @brief What the timeline's scroll view reports: the end of a scroll-wheel gesture. */
class QMTrackScrollViewDelegate
{
public:
    virtual ~QMTrackScrollViewDelegate() = default;
    virtual void videoTrackScrollViewWithScrollWheel() = 0;
};
