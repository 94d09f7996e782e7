#pragma once

#include <cstdint>

/**
 * @brief Whether the durations a file's decoded pictures carry tell where each
 * picture ends, so that the picture of a time is known as soon as it is
 * decoded, without waiting for the one after it.
 *
 * The picture of time t is the one whose presentation time p satisfies
 * p <= t < p(next). A picture's own duration d (the packet's, as the
 * container gives it) only stands for p(next) - p where the file proves it:
 * after kPairsToTrust pictures in a row were followed by the next at exactly
 * p + d, every d the same. One pair that was not (a file of varying frame
 * rate, where the container's durations go in decoding order, or a lost
 * picture) and the durations are not trusted again for the file; a picture of
 * another duration is never taken as ending by it.
 *
 * Times in stream ticks. Not locked: one per frame source, on its thread.
 */
class QMAVFrameDurations
{
public:
    /** @brief Pairs that must hold, in a row, before a duration tells where a picture ends. */
    static constexpr int kPairsToTrust = 8;

    /**
     * @brief A picture at @p pts of @p duration was followed by the next one
     * decoded, at @p nextPts, with none left out between.
     */
    void observe(int64_t pts, int64_t duration, int64_t nextPts);

    /**
     * @brief Whether the picture at @p pts of @p duration is the one shown at
     * @p time by its duration alone: the durations are trusted, this one is
     * the file's, and pts <= time < pts + duration.
     */
    bool covers(int64_t pts, int64_t duration, int64_t time) const;

    bool trusted() const { return !m_broken && m_held >= kPairsToTrust; }
    /** @brief The duration every picture of the file has had, once trusted; 0 before. */
    int64_t trustedDuration() const { return trusted() ? m_duration : 0; }

private:
    int64_t m_duration = 0; ///< the duration every pair held with
    int m_held = 0;
    bool m_broken = false;
};
