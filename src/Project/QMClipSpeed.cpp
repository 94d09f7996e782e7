#include "Project/QMClipSpeed.h"

#include <algorithm>
#include <cmath>

double QMClipSpeed::fastest(int64_t lengthAt600, double currentSpeed)
{
    if (lengthAt600 <= 0 || !(currentSpeed > 0))
        return currentSpeed;
    // The source part stays the same: length × speed is kept by a speed change.
    const double sourceUnits = double(lengthAt600) * currentSpeed;
    return std::min(sourceUnits / double(kShortestClipAt600), kMaximum);
}

double QMClipSpeed::allowed(double requested, int64_t lengthAt600, double currentSpeed)
{
    if (!std::isfinite(requested) || requested <= 0)
        return currentSpeed;
    // The panels show one decimal: the speed is the one shown.
    double speed = std::clamp(std::round(requested * 10) / 10, kMinimum, kMaximum);
    if (lengthAt600 > 0) {
        const double most = fastest(lengthAt600, currentSpeed);
        if (most < kMinimum)
            return currentSpeed; // not even the slowest speed leaves a whole frame
        speed = std::min(speed, most);
    }
    return speed;
}

bool QMClipSpeed::accepts(double speed, int64_t lengthAt600, double currentSpeed)
{
    if (!std::isfinite(speed) || speed < kMinimum || speed > kMaximum)
        return false;
    return lengthAt600 <= 0 || speed <= fastest(lengthAt600, currentSpeed);
}
