#pragma once

#include <cstdint>

/**
 * @brief The one range rule of a clip's speed, as pure functions: what the
 * speed sliders offer and what the edit class takes.
 *
 * A speed lies in [kMinimum, kMaximum] and never makes the clip shorter than
 * one frame of the 30 fps grid (kShortestClipAt600 units): a speed change
 * keeps the part of the source the clip plays (length × speed), so the
 * fastest speed is that part ÷ one frame. The panels show a speed to a tenth
 * and ask allowed() for the one they show; the edit class refuses what
 * accepts() does not take. (The engine item reads any speed a file holds
 * within its own wider bounds.)
 */
class QMClipSpeed
{
public:
    QMClipSpeed() = delete;

    static constexpr double kMinimum = 0.1;
    static constexpr double kMaximum = 5.0;
    /** @brief A speed the panels set is a whole number of tenths: the slider's key step. */
    static constexpr double kStep = 0.1;
    /** @brief One frame of the 30 fps grid at timescale 600: the shortest clip a speed may leave. */
    static constexpr int64_t kShortestClipAt600 = 20;

    /** @brief The fastest speed a clip of @p lengthAt600 at @p currentSpeed can take (kMaximum at most). */
    static double fastest(int64_t lengthAt600, double currentSpeed);
    /**
     * @brief The speed a clip of @p lengthAt600 at @p currentSpeed takes when
     * @p requested is asked for: to a tenth, within the range and never so fast
     * that the clip would become shorter than one frame. A request that is not
     * a positive number, or a clip that has no room to change, keeps @p currentSpeed.
     * A length of 0 (unknown) leaves the range only.
     */
    static double allowed(double requested, int64_t lengthAt600, double currentSpeed);
    /** @brief @p speed is one a clip of @p lengthAt600 at @p currentSpeed may take: a number in the range, not past fastest. */
    static bool accepts(double speed, int64_t lengthAt600, double currentSpeed);
};
