/*
 * Implements CMTime arithmetic on exact rationals. Products and sums are formed in 128-bit
 * integers, and a result outside int64, an invalid operand or a bad timescale gives kCMTimeInvalid
 * instead of wrapping. Changes of timescale round half away from zero, and sums first convert both
 * sides to the larger timescale. Comparisons cross-multiply instead of converting, so they never
 * round. Invalid times equal each other and sort after every valid time.
 */
#include "Platform/CMTime.h"

#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

constexpr Wide kInt64Max = std::numeric_limits<int64_t>::max();
constexpr Wide kInt64Min = std::numeric_limits<int64_t>::min();

// numerator / denominator, rounded half away from zero; denominator > 0.
Wide divideRounded(Wide numerator, Wide denominator)
{
    // Integer division truncates toward zero, so the remainder carries the numerator's sign; its
    // doubled magnitude decides the rounding. Example: 7/2 gives 3 remainder 1, and 2 >= 2, so 4;
    // -7/2 gives -3 remainder -1, so -4.
    Wide quotient = numerator / denominator;
    const Wide remainder = numerator % denominator;
    const Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice >= denominator)
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

bool fitsInt64(Wide v)
{
    return v >= kInt64Min && v <= kInt64Max;
}

// A double to an integer value, rounded half away from zero; nothing that
// does not fit reaches the integer conversion.
bool roundedToInt64(long double x, int64_t &out)
{
    if (!std::isfinite(x))
        return false;
    const long double rounded = std::round(x);
    // 2^63 is exact in long double; the range check is on the closed-open interval.
    constexpr long double limit = 9223372036854775808.0L;
    if (!(rounded >= -limit && rounded < limit))
        return false;
    out = static_cast<int64_t>(rounded);
    return true;
}

// Compares a and b as rationals; both valid.
int compareValid(const CMTime &a, const CMTime &b)
{
    // An int64 times an int32 fits in 128 bits, so this cross-multiplication is exact. Example:
    // 1/2 against 300/600 gives 600 against 600, which is equal.
    const Wide left = Wide(a.value) * b.timescale;
    const Wide right = Wide(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

CMTime addValid(const CMTime &a, const CMTime &b, bool subtract)
{
    // Converting to the larger scale can still round the other operand, or fail when its value no
    // longer fits. Example: 1/3 + 1/1000 converts 1/3 to 333/1000, so the sum is 334/1000.
    const int32_t timescale = std::max(a.timescale, b.timescale);
    const CMTime left = a.convertScale(timescale);
    const CMTime right = b.convertScale(timescale);
    if (!left.isValid() || !right.isValid())
        return kCMTimeInvalid;
    const Wide result = subtract ? Wide(left.value) - right.value : Wide(left.value) + right.value;
    if (!fitsInt64(result))
        return kCMTimeInvalid;
    return CMTime{int64_t(result), timescale};
}

} // namespace

double CMTime::seconds() const
{
    // An invalid time reads as 0 seconds, the same as a zero time.
    if (!isValid())
        return 0.0;
    return double(value) / double(timescale);
}

CMTime CMTime::convertScale(int32_t newTimescale) const
{
    if (!isValid() || newTimescale <= 0)
        return kCMTimeInvalid;
    // An equal scale skips the multiply and divide. Otherwise value × new / old is used. Example:
    // 301/600 to scale 2 is 602/600, which rounds to 1/2.
    if (newTimescale == timescale)
        return *this;
    const Wide converted = divideRounded(Wide(value) * newTimescale, timescale);
    if (!fitsInt64(converted))
        return kCMTimeInvalid;
    return CMTime{int64_t(converted), newTimescale};
}

QString CMTime::description() const
{
    if (!isValid())
        return QStringLiteral("{INVALID}");
    return QStringLiteral("{%1/%2 = %3}")
        .arg(value)
        .arg(timescale)
        .arg(QString::number(seconds(), 'f', 3));
}

bool operator==(const CMTime &a, const CMTime &b)
{
    // An invalid operand equals only another invalid one, whatever the values are.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return compareValid(a, b) == 0;
}

bool operator<(const CMTime &a, const CMTime &b)
{
    return CMTimeCompare(a, b) < 0;
}

CMTime operator+(const CMTime &a, const CMTime &b)
{
    if (!a.isValid() || !b.isValid())
        return kCMTimeInvalid;
    return addValid(a, b, false);
}

CMTime operator-(const CMTime &a, const CMTime &b)
{
    if (!a.isValid() || !b.isValid())
        return kCMTimeInvalid;
    return addValid(a, b, true);
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    int64_t value = 0;
    // Example: 1.5 seconds at 600 gives 900/600. A non-finite product, or one beyond int64, gives
    // an invalid time.
    if (!roundedToInt64(static_cast<long double>(seconds) * timescale, value))
        return kCMTimeInvalid;
    return CMTime{value, timescale};
}

double CMTimeGetSeconds(const CMTime &time)
{
    return time.seconds();
}

CMTime CMTimeAdd(const CMTime &a, const CMTime &b)
{
    return a + b;
}

CMTime CMTimeSubtract(const CMTime &a, const CMTime &b)
{
    return a - b;
}

CMTime CMTimeMultiplyByFloat64(const CMTime &time, double multiplier)
{
    if (!time.isValid())
        return kCMTimeInvalid;
    int64_t value = 0;
    // The timescale is kept, so a fraction of a unit is rounded away. Example: 1/600 × 0.5 gives
    // 0.5, which rounds to 1/600.
    if (!roundedToInt64(static_cast<long double>(time.value) * multiplier, value))
        return kCMTimeInvalid;
    return CMTime{value, time.timescale};
}

int CMTimeCompare(const CMTime &a, const CMTime &b)
{
    // Invalid times are equal to each other and after every valid time.
    if (!a.isValid() || !b.isValid()) {
        if (a.isValid() == b.isValid())
            return 0;
        return a.isValid() ? -1 : 1;
    }
    return compareValid(a, b);
}

CMTime CMTimeMinimum(const CMTime &a, const CMTime &b)
{
    // On a tie the first argument is returned, keeping its timescale. Because invalid times sort
    // last, Minimum prefers a valid operand.
    return CMTimeCompare(b, a) < 0 ? b : a;
}

CMTime CMTimeMaximum(const CMTime &a, const CMTime &b)
{
    // On a tie the first argument is returned. Because invalid times sort last, Maximum prefers an
    // invalid operand.
    return CMTimeCompare(b, a) > 0 ? b : a;
}

bool CMTimeRange::containsTime(const CMTime &time) const
{
    if (!isValid() || !time.isValid())
        return false;
    const CMTime rangeEnd = end();
    // If the end overflows, it is invalid and nothing is contained. The range is half-open, so the
    // end itself is outside it.
    return rangeEnd.isValid() && CMTimeCompare(start, time) <= 0 && CMTimeCompare(time, rangeEnd) < 0;
}

CMTimeRange CMTimeRangeFromTimeToTime(const CMTime &start, const CMTime &end)
{
    // An end before the start gives a negative duration, which CMTimeRange::isValid rejects.
    return CMTimeRange{start, end - start};
}

CMTime CMTimeRangeGetEnd(const CMTimeRange &range)
{
    return range.end();
}

bool CMTimeRangeContainsTime(const CMTimeRange &range, const CMTime &time)
{
    return range.containsTime(time);
}

CMTimeRange CMTimeRangeGetIntersection(const CMTimeRange &a, const CMTimeRange &b)
{
    if (!a.isValid() || !b.isValid())
        return CMTimeRange{kCMTimeInvalid, kCMTimeInvalid};
    const CMTime aEnd = a.end();
    const CMTime bEnd = b.end();
    // Invalid inputs, or ends that overflow, give a range whose start and duration are both
    // invalid.
    if (!aEnd.isValid() || !bEnd.isValid())
        return CMTimeRange{kCMTimeInvalid, kCMTimeInvalid};
    const CMTime start = CMTimeMaximum(a.start, b.start);
    const CMTime end = CMTimeMinimum(aEnd, bEnd);
    // Ranges that only touch count as not meeting. Example: [0,2) and [2,3) in seconds give a zero
    // duration at a's start and timescale.
    if (CMTimeCompare(end, start) <= 0)
        return CMTimeRange{a.start, CMTime{0, a.start.timescale}};
    return CMTimeRangeFromTimeToTime(start, end);
}
