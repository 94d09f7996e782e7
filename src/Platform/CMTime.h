#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>

/**
 * @brief A media time: a rational number of seconds, value / timescale.
 *
 * Engine times cross the engine boundary at timescale 600. Arithmetic between
 * two times of different timescales converts to the larger timescale; results
 * that do not fit exactly are rounded half away from zero. An invalid time
 * (timescale 0) compares unequal to every valid one and converts to 0 seconds.
 */
struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;

    constexpr bool isValid() const { return timescale > 0; }
    double seconds() const;

    /** @brief The same instant expressed at @p newTimescale, rounded half away from zero. */
    CMTime convertScale(int32_t newTimescale) const;

    QString description() const;

    friend bool operator==(const CMTime &a, const CMTime &b);
    friend bool operator!=(const CMTime &a, const CMTime &b) { return !(a == b); }
    friend bool operator<(const CMTime &a, const CMTime &b);
    friend bool operator<=(const CMTime &a, const CMTime &b) { return !(b < a); }
    friend bool operator>(const CMTime &a, const CMTime &b) { return b < a; }
    friend bool operator>=(const CMTime &a, const CMTime &b) { return !(a < b); }
    friend CMTime operator+(const CMTime &a, const CMTime &b);
    friend CMTime operator-(const CMTime &a, const CMTime &b);
};

/** @brief The engine's timescale: 600 units a second. */
inline constexpr int32_t kEngineTimescale = 600;

constexpr CMTime CMTimeMake(int64_t value, int32_t timescale) { return CMTime{value, timescale}; }
/** @brief @p seconds at @p timescale, rounded half away from zero; non-finite input gives an invalid time. */
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);
double CMTimeGetSeconds(const CMTime &time);
CMTime CMTimeAdd(const CMTime &a, const CMTime &b);
CMTime CMTimeSubtract(const CMTime &a, const CMTime &b);
/** @brief @p time × @p multiplier at the time's own timescale, rounded half away from zero. */
CMTime CMTimeMultiplyByFloat64(const CMTime &time, double multiplier);
/** @brief -1, 0 or 1 as a is before, at or after b. */
int CMTimeCompare(const CMTime &a, const CMTime &b);
CMTime CMTimeMinimum(const CMTime &a, const CMTime &b);
CMTime CMTimeMaximum(const CMTime &a, const CMTime &b);
inline constexpr CMTime kCMTimeZero{0, 1};
inline constexpr CMTime kCMTimeInvalid{0, 0};

/** @brief A range of media time: a start and a duration. */
struct CMTimeRange
{
    CMTime start = kCMTimeZero;
    CMTime duration = kCMTimeZero;

    CMTime end() const { return start + duration; }
    bool isValid() const { return start.isValid() && duration.isValid() && duration.value >= 0; }
    bool isEmpty() const { return !isValid() || duration.value == 0; }
    /** @brief start <= time < end. */
    bool containsTime(const CMTime &time) const;

    friend bool operator==(const CMTimeRange &a, const CMTimeRange &b)
    {
        return a.start == b.start && a.duration == b.duration;
    }
    friend bool operator!=(const CMTimeRange &a, const CMTimeRange &b) { return !(a == b); }
};

inline CMTimeRange CMTimeRangeMake(const CMTime &start, const CMTime &duration) { return CMTimeRange{start, duration}; }
CMTimeRange CMTimeRangeFromTimeToTime(const CMTime &start, const CMTime &end);
CMTime CMTimeRangeGetEnd(const CMTimeRange &range);
bool CMTimeRangeContainsTime(const CMTimeRange &range, const CMTime &time);
/** @brief The overlap of two ranges; an empty range at a's start when they do not meet. */
CMTimeRange CMTimeRangeGetIntersection(const CMTimeRange &a, const CMTimeRange &b);
inline constexpr CMTimeRange kCMTimeRangeZero{kCMTimeZero, kCMTimeZero};

Q_DECLARE_METATYPE(CMTime)
Q_DECLARE_METATYPE(CMTimeRange)
