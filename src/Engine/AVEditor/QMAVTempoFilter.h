#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"

#include <QString>

#include <vector>

/**
 * @brief Changes the speed of 48 kHz stereo float sound without changing its
 * pitch: libavfilter's "atempo" filters in a chain.
 *
 * Speeds outside 0.5–2 are split into several stages inside that span (the
 * span where atempo sounds best), so any speed of the engine (0.01–100)
 * works. Sound goes in by push() and comes out by pull(), about
 * 1 / speed as many frames as went in. reset() forgets everything in the
 * chain (after a seek).
 *
 * Threads: one thread at a time (the mixer's).
 */
class QMAVTempoFilter
{
public:
    explicit QMAVTempoFilter(double speed);
    ~QMAVTempoFilter();
    QMAVTempoFilter(const QMAVTempoFilter &) = delete;
    QMAVTempoFilter &operator=(const QMAVTempoFilter &) = delete;

    bool isValid() const { return m_graph != nullptr; }
    const QString &error() const { return m_error; }
    double speed() const { return m_speed; }

    /** @brief Feeds @p frames interleaved stereo frames; false on a failure of the chain. */
    bool push(const float *samples, int frames);
    /** @brief No more input: what is left in the chain comes out. */
    bool finish();
    /** @brief True once finish() was called and every frame has been pulled. */
    bool isDrained() const { return m_finished && m_sinkEnded && available() == 0; }
    /** @brief Frames ready to pull. */
    int available() const { return int((m_output.size() - m_outputOffset) / 2); }
    /** @brief Moves up to @p frames frames to @p out; returns how many. */
    int pull(float *out, int frames);
    /** @brief Empties the chain for input that does not follow the last (a seek). */
    bool reset();

    /** @brief The stage tempos of @p speed, each within 0.5–2, whose product is the speed. */
    static std::vector<double> stages(double speed);

private:
    bool build();
    void release();
    bool drainSink();

    double m_speed = 1.0;
    QString m_error;
    QMAVFFmpeg::FilterGraphPtr m_graph;
    AVFilterContext *m_source = nullptr; // owned by m_graph
    AVFilterContext *m_sink = nullptr;   // owned by m_graph
    QMAVFFmpeg::FramePtr m_frame;
    int64_t m_pts = 0;
    bool m_finished = false;
    bool m_sinkEnded = false;
    std::vector<float> m_output;
    size_t m_outputOffset = 0;
};
