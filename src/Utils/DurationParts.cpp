#include "Utils/DurationParts.h"

#include <cmath>
#include <limits>

namespace {
// INT_MAX hours in seconds; exact in a double.
constexpr double kMaxSeconds = double(std::numeric_limits<int>::max()) * 3600.0;
} // namespace

double DurationParts::clampedSeconds(double seconds)
{
    if (std::isnan(seconds) || seconds <= 0.0)
        return 0.0;
    return seconds > kMaxSeconds ? kMaxSeconds : seconds;
}

DurationParts DurationParts::fromSeconds(double seconds)
{
    const double s = clampedSeconds(seconds);
    DurationParts parts;
    const double hours = std::trunc(s / 3600.0);
    const double rest = s - hours * 3600.0;
    const double minutes = std::trunc(rest / 60.0);
    // Rounding in the subtraction can leave a hair outside [0, 60); keep the fields in range.
    double wholeSeconds = std::trunc(rest - minutes * 60.0);
    if (wholeSeconds < 0.0)
        wholeSeconds = 0.0;
    parts.hours = int(hours);
    parts.minutes = int(minutes < 0.0 ? 0.0 : (minutes > 59.0 ? 59.0 : minutes));
    parts.seconds = int(wholeSeconds > 59.0 ? 59.0 : wholeSeconds);
    return parts;
}
