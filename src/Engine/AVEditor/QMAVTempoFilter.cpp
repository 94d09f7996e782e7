/*
 * Time-stretches 48 kHz interleaved stereo float sound through an FFmpeg filter graph. The graph
 * links a buffer source, one atempo stage per split of the speed, an aformat stage and a buffer
 * sink. push copies a block into a frame and feeds it in, then drains the sink into a growing
 * float vector. pull reads from that vector through a moving offset. finish sends end of stream,
 * and build, which reset also calls, tears down and recreates the whole graph and clears all
 * state.
 */
#include "Engine/AVEditor/QMAVTempoFilter.h"

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSampleRate = 48000;
constexpr int kTempoChannels = 2;

} // namespace

// Speeds that are NaN, infinite, zero or negative fall back to 1.0.
QMAVTempoFilter::QMAVTempoFilter(double speed)
    : m_speed(std::isfinite(speed) && speed > 0 ? speed : 1.0)
{
    // A failed build leaves m_graph null, so isValid() is false and error() holds the reason.
    build();
}

QMAVTempoFilter::~QMAVTempoFilter() = default;

std::vector<double> QMAVTempoFilter::stages(double speed)
{
    std::vector<double> result;
    // The !(speed > 0) form also sends NaN here.
    if (!(speed > 0) || !std::isfinite(speed))
        return {1.0};
    // Equal stages: the fewest that keep each within 0.5–2.
    const int count = std::max(1, int(std::ceil(std::abs(std::log2(speed)) - 1e-9)));
    const double each = std::pow(speed, 1.0 / count);
    result.assign(size_t(count), each);
    return result;
}

void QMAVTempoFilter::release()
{
    // The contexts belong to the graph, so the raw pointers are cleared before the graph is freed.
    m_source = nullptr;
    m_sink = nullptr;
    m_graph.reset();
    m_frame.reset();
}

bool QMAVTempoFilter::build()
{
    // The old graph, its pending output and the timestamps are dropped before the new graph is
    // built.
    release();
    m_pts = 0;
    m_finished = false;
    m_sinkEnded = false;
    m_output.clear();
    m_outputOffset = 0;
    m_graph = QMAVFFmpeg::makeFilterGraph();
    m_frame = QMAVFFmpeg::makeFrame();
    if (!m_graph || !m_frame) {
        m_error = QStringLiteral("out of memory");
        release();
        return false;
    }
    // A single filter thread, since the object is used from one thread.
    m_graph->nb_threads = 1;
    // Every failure frees the partly built graph, so a half-linked chain is never left usable.
    auto fail = [this](const char *what, int rc) {
        m_error = QMAVFFmpeg::errorText(what, rc);
        release();
        return false;
    };
    const QByteArray args = QByteArrayLiteral("sample_rate=48000:sample_fmt=flt:channel_layout=stereo:time_base=1/48000");
    int rc = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in", args.constData(),
                                          nullptr, m_graph.get());
    if (rc < 0)
        return fail("tempo input", rc);
    AVFilterContext *previous = m_source;
    int index = 0;
    for (double stage : stages(m_speed)) {
        AVFilterContext *tempo = nullptr;
        const QByteArray name = "tempo" + QByteArray::number(index++);
        const QByteArray options = "tempo=" + QByteArray::number(stage, 'f', 9);
        rc = avfilter_graph_create_filter(&tempo, avfilter_get_by_name("atempo"), name.constData(),
                                          options.constData(), nullptr, m_graph.get());
        if (rc < 0)
            return fail("tempo stage", rc);
        rc = avfilter_link(previous, 0, tempo, 0);
        if (rc < 0)
            return fail("tempo link", rc);
        previous = tempo;
    }
    // aformat pins the sink's output to packed float, 48 kHz stereo, which is the layout drainSink
    // and pull copy from.
    AVFilterContext *format = nullptr;
    rc = avfilter_graph_create_filter(&format, avfilter_get_by_name("aformat"), "format",
                                      "sample_fmts=flt:sample_rates=48000:channel_layouts=stereo", nullptr, m_graph.get());
    if (rc < 0)
        return fail("tempo format", rc);
    rc = avfilter_link(previous, 0, format, 0);
    if (rc < 0)
        return fail("tempo link", rc);
    rc = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, m_graph.get());
    if (rc < 0)
        return fail("tempo output", rc);
    rc = avfilter_link(format, 0, m_sink, 0);
    if (rc < 0)
        return fail("tempo link", rc);
    rc = avfilter_graph_config(m_graph.get(), nullptr);
    if (rc < 0)
        return fail("tempo chain", rc);
    m_error.clear();
    return true;
}

bool QMAVTempoFilter::reset()
{
    return build();
}

bool QMAVTempoFilter::push(const float *samples, int frames)
{
    if (!m_graph || m_finished)
        return false;
    if (frames <= 0)
        return true;
    av_frame_unref(m_frame.get());
    // Packed float, so data[0] holds the samples interleaved, two floats per frame.
    m_frame->format = AV_SAMPLE_FMT_FLT;
    m_frame->sample_rate = kSampleRate;
    m_frame->nb_samples = frames;
    av_channel_layout_default(&m_frame->ch_layout, kTempoChannels);
    // The pts counts frames, matching the 1/48000 time base given to the source.
    m_frame->pts = m_pts;
    int rc = av_frame_get_buffer(m_frame.get(), 0);
    if (rc < 0) {
        m_error = QMAVFFmpeg::errorText("tempo buffer", rc);
        return false;
    }
    std::memcpy(m_frame->data[0], samples, size_t(frames) * kTempoChannels * sizeof(float));
    m_pts += frames;
    rc = av_buffersrc_add_frame(m_source, m_frame.get()); // takes the frame's buffer
    if (rc < 0) {
        m_error = QMAVFFmpeg::errorText("tempo input", rc);
        return false;
    }
    return drainSink();
}

bool QMAVTempoFilter::finish()
{
    if (!m_graph)
        return false;
    if (!m_finished) {
        // Marked finished first, so further push calls are refused even if sending end of stream
        // fails.
        m_finished = true;
        const int rc = av_buffersrc_add_frame(m_source, nullptr);
        if (rc < 0) {
            m_error = QMAVFFmpeg::errorText("tempo end", rc);
            // On failure the sink is marked ended too, so isDrained() can still become true once
            // the output is pulled.
            m_sinkEnded = true;
            return false;
        }
    }
    return drainSink();
}

bool QMAVTempoFilter::drainSink()
{
    // Space already read is given back before the buffer grows.
    if (m_outputOffset > 0 && m_outputOffset * 2 >= m_output.size()) {
        m_output.erase(m_output.begin(), m_output.begin() + std::ptrdiff_t(m_outputOffset));
        m_outputOffset = 0;
    }
    for (;;) {
        av_frame_unref(m_frame.get());
        const int rc = av_buffersink_get_frame(m_sink, m_frame.get());
        // EAGAIN means the graph needs more input; EOF comes only after finish.
        if (rc == AVERROR(EAGAIN))
            return true;
        if (rc == AVERROR_EOF) {
            m_sinkEnded = true;
            return true;
        }
        if (rc < 0) {
            m_error = QMAVFFmpeg::errorText("tempo output", rc);
            m_sinkEnded = true;
            return false;
        }
        const auto *data = reinterpret_cast<const float *>(m_frame->data[0]);
        m_output.insert(m_output.end(), data, data + size_t(m_frame->nb_samples) * kTempoChannels);
    }
}

int QMAVTempoFilter::pull(float *out, int frames)
{
    // available() is the number of unread floats divided by two, the stereo channel count.
    const int count = std::min(frames, available());
    if (count <= 0)
        return 0;
    std::memcpy(out, m_output.data() + m_outputOffset, size_t(count) * kTempoChannels * sizeof(float));
    m_outputOffset += size_t(count) * kTempoChannels;
    // Once everything has been read, the buffer is emptied so it does not keep growing.
    if (m_outputOffset == m_output.size()) {
        m_output.clear();
        m_outputOffset = 0;
    }
    return count;
}
