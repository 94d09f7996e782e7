#pragma once

/**
 * @brief Hours, minutes and whole seconds of a duration, each truncated toward
 * zero, as the duration texts show them.
 *
 * The seconds are clamped first: NaN and negative values count as 0, and
 * values whose hour count would not fit an int (including +infinity) count as
 * the largest such duration, so no conversion to int is ever out of range.
 */
struct DurationParts
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    static DurationParts fromSeconds(double seconds);
    /** @brief @p seconds clamped to [0, the largest duration with an int hour count]. */
    static double clampedSeconds(double seconds);
};
