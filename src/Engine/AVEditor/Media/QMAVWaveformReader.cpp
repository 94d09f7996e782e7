#include "Engine/AVEditor/Media/QMAVWaveformReader.h"

#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxWaveformDecodeErrors = 64;

/**
 * One pass over the sound of a file: every decoded frame as planar float
 * samples at the file's rate, handed to a callback.
 */
class SoundPass
{
public:
    using FrameCallback = std::function<void(const float *const *planes, int channels, int samples)>;

    bool run(const QString &path, const std::function<bool()> &shouldStop, const FrameCallback &callback,
             int *sampleRate, QString *error)
    {
        QMAVInputFile input;
        if (!input.open(path, error))
            return false;
        AVFormatContext *context = input.context();
        const int index = QMAVMediaProbe::firstAudioStream(context);
        if (index < 0) {
            *error = QStringLiteral("no audio stream");
            return false;
        }
        for (unsigned i = 0; i < context->nb_streams; ++i)
            context->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        QMAVFFmpeg::CodecContextPtr decoder = QMAVFFmpeg::openDecoder(context->streams[index], 1, error);
        QMAVFFmpeg::PacketPtr packet = QMAVFFmpeg::makePacket();
        QMAVFFmpeg::FramePtr frame = QMAVFFmpeg::makeFrame();
        if (!decoder || !packet || !frame) {
            if (error->isEmpty())
                *error = QStringLiteral("out of memory");
            return false;
        }
        *sampleRate = decoder->sample_rate;
        int errors = 0;
        bool demuxEnded = false;
        for (;;) {
            int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == 0) {
                if (!convert(frame.get(), callback, error))
                    return false;
                av_frame_unref(frame.get());
                continue;
            }
            if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && demuxEnded))
                return true;
            if (rc != AVERROR(EAGAIN)) {
                if (++errors > kMaxWaveformDecodeErrors) {
                    *error = QMAVFFmpeg::errorText("decode", rc);
                    return false;
                }
                continue;
            }
            if (shouldStop && shouldStop()) {
                *error = QStringLiteral("stopped");
                return false;
            }
            // The deadline is per stretch of reading, not for the whole file.
            input.armDeadline();
            rc = av_read_frame(context, packet.get());
            if (rc < 0) {
                if (input.wasInterrupted()) {
                    *error = QStringLiteral("reading took too long");
                    return false;
                }
                demuxEnded = true;
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == index) {
                rc = avcodec_send_packet(decoder.get(), packet.get());
                if (rc < 0 && rc != AVERROR(EAGAIN) && ++errors > kMaxWaveformDecodeErrors) {
                    *error = QMAVFFmpeg::errorText("decode", rc);
                    return false;
                }
            }
            av_packet_unref(packet.get());
        }
    }

private:
    bool convert(const AVFrame *frame, const FrameCallback &callback, QString *error)
    {
        if (frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0)
            return true;
        if (!m_resampler || m_format != frame->format || m_rate != frame->sample_rate
            || m_channels != frame->ch_layout.nb_channels) {
            m_resampler.reset();
            AVChannelLayout layout{};
            av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
            SwrContext *raw = nullptr;
            // Same channels, same rate: only the sample format changes, nothing is mixed.
            int rc = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLTP, frame->sample_rate, &layout,
                                         AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            QMAVFFmpeg::SwrPtr resampler(raw);
            if (rc >= 0)
                rc = swr_init(resampler.get());
            av_channel_layout_uninit(&layout);
            if (rc < 0) {
                *error = QMAVFFmpeg::errorText("sample conversion", rc);
                return false;
            }
            m_resampler = std::move(resampler);
            m_format = frame->format;
            m_rate = frame->sample_rate;
            m_channels = frame->ch_layout.nb_channels;
        }
        const int channels = m_channels;
        m_planes.resize(size_t(channels));
        for (auto &plane : m_planes)
            plane.resize(size_t(frame->nb_samples));
        std::vector<uint8_t *> out(static_cast<size_t>(channels));
        std::vector<const float *> view(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            out[size_t(c)] = reinterpret_cast<uint8_t *>(m_planes[size_t(c)].data());
            view[size_t(c)] = m_planes[size_t(c)].data();
        }
        const int made = swr_convert(m_resampler.get(), out.data(), frame->nb_samples,
                                     const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        if (made < 0) {
            *error = QMAVFFmpeg::errorText("sample conversion", made);
            return false;
        }
        if (made > 0)
            callback(view.data(), channels, made);
        return true;
    }

    QMAVFFmpeg::SwrPtr m_resampler;
    int m_format = -1;
    int m_rate = 0;
    int m_channels = 0;
    std::vector<std::vector<float>> m_planes;
};

} // namespace

QMAVWaveform QMAVWaveformReader::read(const QString &path, int pointCount, const std::function<bool()> &shouldStop)
{
    QMAVWaveform result;
    if (pointCount <= 0) {
        result.error = QStringLiteral("no points asked for");
        return result;
    }
    // Pass 1: how many samples the sound has, so the slices can be equal.
    int64_t total = 0;
    int channels = 0;
    int rate = 0;
    QString error;
    SoundPass counting;
    const bool counted = counting.run(path, shouldStop, [&](const float *const *, int frameChannels, int samples) {
        total += samples;
        channels = std::max(channels, std::min(frameChannels, kMaxChannels));
    }, &rate, &error);
    if (!counted || total <= 0 || channels <= 0) {
        result.error = !error.isEmpty() ? error : QStringLiteral("no sound");
        qCInfo(lcMedia).noquote() << "no waveform for" << path << "-" << result.error;
        return result;
    }

    // Pass 2: sums of squares per slice and channel.
    std::vector<std::vector<double>> sums(size_t(channels), std::vector<double>(size_t(pointCount), 0.0));
    std::vector<int64_t> counts(size_t(pointCount), 0);
    int64_t index = 0;
    SoundPass measuring;
    const bool measured = measuring.run(path, shouldStop, [&](const float *const *planes, int frameChannels, int samples) {
        const int used = std::min(frameChannels, channels);
        for (int i = 0; i < samples; ++i, ++index) {
            // A second decode may give a few more samples than the first; they join the last slice.
            const int64_t slice = std::min<int64_t>(pointCount - 1, index < total ? index * pointCount / total : pointCount - 1);
            ++counts[size_t(slice)];
            for (int c = 0; c < used; ++c) {
                const double v = planes[c][i];
                sums[size_t(c)][size_t(slice)] += v * v;
            }
        }
    }, &rate, &error);
    if (!measured) {
        result.error = error;
        qCInfo(lcMedia).noquote() << "no waveform for" << path << "-" << error;
        return result;
    }

    result.valid = true;
    result.sampleRate = rate;
    result.frames = total;
    for (int c = 0; c < channels; ++c) {
        QVector<float> points(pointCount, 0.0f);
        for (int k = 0; k < pointCount; ++k) {
            if (counts[size_t(k)] > 0)
                points[k] = float(std::min(1.0, std::sqrt(sums[size_t(c)][size_t(k)] / double(counts[size_t(k)]))));
        }
        result.channels << points;
    }
    return result;
}

void QMAVWaveformReader::readAsync(const QString &path, int pointCount, QObject *context, Completion completion)
{
    // The guard is only read, never followed, off the main thread; the flag
    // tells the queue that the context is gone.
    const QPointer<QObject> guard(context);
    const auto gone = std::make_shared<std::atomic_bool>(context == nullptr);
    if (context)
        QObject::connect(context, &QObject::destroyed, [gone] { gone->store(true); });
    QMAVMediaQueue::Job job;
    job.priority = [gone] { return gone->load() ? -1 : QMAVMediaQueue::kPriorityNormal; };
    job.run = [path, pointCount, guard, gone, completion = std::move(completion)]() {
        QMAVWaveform waveform;
        {
            // The reading's decoder counts in the engine's bound of open decoders.
            QMAVDecoderPool::Lease slot = QMAVDecoderPool::shared().borrow(path, QMAVDecoderPool::Stream::Audio, gone.get());
            if (!slot)
                return;
            slot.discard(); // one pass over the file: nothing to reuse
            waveform = read(path, pointCount, [gone] { return gone->load(); });
        }
        if (gone->load() || !QCoreApplication::instance())
            return;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, completion, waveform] {
            if (guard && completion)
                completion(waveform);
        }, Qt::QueuedConnection);
    };
    if (!QMAVMediaQueue::shared().enqueue(std::move(job)))
        qCInfo(lcMedia) << "waveform not read, queue full:" << path;
}
