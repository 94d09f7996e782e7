/*
 * Builds a loudness outline of a file's sound. SoundPass decodes the first audio stream into
 * planar float frames. read() counts samples in a first pass, then takes the root mean square of
 * each of pointCount equal slices per channel, from memory for a short sound or by decoding again.
 * readAsync() runs read() on the media queue under a decoder-pool lease. It shares one reading
 * among callers asking for the same file and point count, and delivers the result on the main
 * thread to callers whose context object still exists.
 */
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
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Decode errors tolerated in one pass, counted over both receiving and sending; one more ends the
// pass with an error.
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
        if (!input.open(path, error, QMAVInputFile::Streams::FirstSound))
            return false;
        AVFormatContext *context = input.context();
        const int index = QMAVMediaProbe::firstAudioStream(context);
        if (index < 0) {
            *error = QStringLiteral("no audio stream");
            return false;
        }
        // Every other stream is set to discard so the demuxer drops its packets.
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
            // Frames are drained before the next packet is read; EAGAIN means the decoder wants
            // more input.
            int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == 0) {
                if (!convert(frame.get(), callback, error))
                    return false;
                av_frame_unref(frame.get());
                continue;
            }
            // EOF after the flush, or EAGAIN once the input has ended, means the whole sound has
            // been delivered.
            if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && demuxEnded))
                return true;
            if (rc != AVERROR(EAGAIN)) {
                if (++errors > kMaxWaveformDecodeErrors) {
                    *error = QMAVFFmpeg::errorText("decode", rc);
                    return false;
                }
                continue;
            }
            // The stop request is checked only when more input is needed, so frames already
            // decoded are still handed over.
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
                // A read failure that was not the deadline is taken as the end of input. The null
                // packet flushes the decoder so its buffered frames come out before AVERROR_EOF.
                demuxEnded = true;
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == index) {
                rc = avcodec_send_packet(decoder.get(), packet.get());
                // EAGAIN from sending is not counted; other failures are, and the packet is
                // dropped.
                if (rc < 0 && rc != AVERROR(EAGAIN) && ++errors > kMaxWaveformDecodeErrors) {
                    *error = QMAVFFmpeg::errorText("decode", rc);
                    return false;
                }
            }
            // Every packet is released, including those of other streams.
            av_packet_unref(packet.get());
        }
    }

private:
    bool convert(const AVFrame *frame, const FrameCallback &callback, QString *error)
    {
        // Frames with no samples or no channels are skipped without error.
        if (frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0)
            return true;
        // The converter is rebuilt only when format, rate or channel count changes between frames,
        // e.g. a stream switching from s16 to fltp.
        if (!m_resampler || m_format != frame->format || m_rate != frame->sample_rate
            || m_channels != frame->ch_layout.nb_channels) {
            m_resampler.reset();
            AVChannelLayout layout{};
            // Input and output take the same default layout for the channel count, so the channel
            // order is kept.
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
        // The planes are resized and reused for each frame, so the pointers the callback gets are
        // valid only during that call.
        m_planes.resize(size_t(channels));
        for (auto &plane : m_planes)
            plane.resize(size_t(frame->nb_samples));
        std::vector<uint8_t *> out(static_cast<size_t>(channels));
        std::vector<const float *> view(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            out[size_t(c)] = reinterpret_cast<uint8_t *>(m_planes[size_t(c)].data());
            view[size_t(c)] = m_planes[size_t(c)].data();
        }
        // With equal rates, at most nb_samples samples come out per frame.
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
    // Pass 1: how many samples the sound has, so the slices can be equal. A short
    // sound is kept as it is decoded and measured from memory; a longer one is
    // decoded a second time, so memory stays a few frames whatever its length.
    int64_t total = 0;
    int channels = 0;
    int rate = 0;
    QString error;
    std::vector<std::vector<float>> kept;
    bool keeping = true;
    SoundPass counting;
    // Counts every sample and keeps the first part of the sound for measuring from memory.
    const bool counted = counting.run(path, shouldStop, [&](const float *const *planes, int frameChannels, int samples) {
        total += samples;
        const int used = std::min(frameChannels, kMaxChannels);
        // Samples are kept only while each frame has the first frame's channel count and total ×
        // channels (this frame included) stays within kSamplesKeptForOnePass.
        if (keeping && (kept.empty() || int(kept.size()) == used)
            && (total * used) <= kSamplesKeptForOnePass) {
            kept.resize(size_t(used));
            for (int c = 0; c < used; ++c)
                kept[size_t(c)].insert(kept[size_t(c)].end(), planes[c], planes[c] + samples);
        } else if (keeping) {
            keeping = false; // too long, or the channels changed: measured in a second pass
            // Swapping with an empty vector frees the memory, which clear() would keep.
            std::vector<std::vector<float>>().swap(kept);
        }
        // Channels is the most seen in any frame, capped at kMaxChannels.
        channels = std::max(channels, used);
    }, &rate, &error);
    if (!counted || total <= 0 || channels <= 0) {
        result.error = !error.isEmpty() ? error : QStringLiteral("no sound");
        qCInfo(lcMedia).noquote() << "no waveform for" << path << "-" << result.error;
        return result;
    }

    // Sums of squares per slice and channel.
    std::vector<std::vector<double>> sums(size_t(channels), std::vector<double>(size_t(pointCount), 0.0));
    // One sample count per slice, shared by all channels.
    std::vector<int64_t> counts(size_t(pointCount), 0);
    int64_t index = 0;
    const auto measure = [&](const float *const *planes, int frameChannels, int samples) {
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
    };
    if (keeping) {
        std::vector<const float *> planes;
        for (const std::vector<float> &plane : kept)
            planes.push_back(plane.data());
        measure(planes.data(), int(kept.size()), int(total));
    } else {
        SoundPass measuring;
        // A second decode of the whole file; the rate it reports replaces the first pass's.
        if (!measuring.run(path, shouldStop, measure, &rate, &error)) {
            result.error = error;
            qCInfo(lcMedia).noquote() << "no waveform for" << path << "-" << error;
            return result;
        }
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

namespace {

// Readings under way, by file and point count: a second view of the same file
// waits for the first reading instead of reading again. Main thread only.
struct PendingWaveform
{
    // Whether any waiter is in view, asked on the queue's threads.
    struct Seen
    {
        mutable std::mutex mutex;
        // One flag per waiter, added in the order the waiters arrived.
        std::vector<QMAVWaveformReader::InView> flags; // a null flag: always in view

        bool any() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            return std::any_of(flags.begin(), flags.end(), [](const QMAVWaveformReader::InView &flag) {
                return !flag || flag->load();
            });
        }
    };

    std::vector<std::pair<QPointer<QObject>, QMAVWaveformReader::Completion>> waiters;
    // Raised for each waiter and lowered when that waiter's context is destroyed; at 0 nobody is
    // left to deliver to.
    std::shared_ptr<std::atomic_int> alive = std::make_shared<std::atomic_int>(0); // waiters not destroyed
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

QHash<QPair<QString, int>, std::shared_ptr<PendingWaveform>> &pendingWaveforms()
{
    // One map for the program, used on the main thread only.
    static QHash<QPair<QString, int>, std::shared_ptr<PendingWaveform>> pending;
    return pending;
}

void addWaiter(PendingWaveform &pending, QObject *context, QMAVWaveformReader::Completion completion,
               QMAVWaveformReader::InView inView)
{
    {
        std::lock_guard<std::mutex> lock(pending.seen->mutex);
        // Added under the lock because any() reads the flags on queue threads.
        pending.seen->flags.push_back(std::move(inView));
    }
    pending.waiters.emplace_back(QPointer<QObject>(context), std::move(completion));
    pending.alive->fetch_add(1);
    // readAsync refuses a null context, so each waiter added through it gets this hook.
    if (context)
        QObject::connect(context, &QObject::destroyed, [alive = pending.alive] { alive->fetch_sub(1); });
}

} // namespace

void QMAVWaveformReader::readAsync(const QString &path, int pointCount, QObject *context, Completion completion,
                                   InView inView)
{
    if (!context)
        return; // nobody to deliver to
    const QPair<QString, int> key(path, pointCount);
    auto &pending = pendingWaveforms();
    // Joins the reading under way for this file and point count instead of starting another.
    if (const auto found = pending.constFind(key); found != pending.constEnd()) {
        addWaiter(**found, context, std::move(completion), std::move(inView));
        return;
    }
    auto reading = std::make_shared<PendingWaveform>();
    addWaiter(*reading, context, std::move(completion), std::move(inView));
    pending.insert(key, reading);
    const std::shared_ptr<std::atomic_int> alive = reading->alive;
    const auto gone = std::make_shared<std::atomic_bool>(false);
    // Delivered on the main thread to whoever still waits; the entry goes either way.
    const auto finish = [key, reading](const QMAVWaveform *waveform) {
        auto &map = pendingWaveforms();
        // The identity check leaves alone a newer reading that took the key after forgetPending().
        if (map.value(key) == reading)
            map.remove(key);
        if (!waveform)
            return;
        // A waiter whose context was destroyed has a null QPointer and is skipped.
        for (const auto &[guard, done] : reading->waiters)
            if (guard && done)
                done(*waveform);
    };
    QMAVMediaQueue::Job job;
    // Out of view the reading waits behind every other work; a waiter coming into view moves it up.
    job.priority = [alive, seen = reading->seen] {
        // -1 once every waiter's context has been destroyed.
        if (alive->load() <= 0)
            return -1;
        return seen->any() ? QMAVMediaQueue::kPriorityNormal : QMAVMediaQueue::kPriorityBackground;
    };
    // A dropped job still posts finish, so the entry is removed on the main thread.
    job.dropped = [finish] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [finish] { finish(nullptr); }, Qt::QueuedConnection);
    };
    job.run = [path, pointCount, alive, gone, finish]() {
        QMAVWaveform waveform;
        bool read = false;
        {
            // The reading's decoder counts in the engine's bound of open decoders.
            gone->store(alive->load() <= 0);
            QMAVDecoderPool::Lease slot = QMAVDecoderPool::shared().borrow(path, QMAVDecoderPool::Stream::Audio, gone.get());
            if (slot) {
                slot.discard(); // one pass over the file: nothing to reuse
                // The reading stops early once every waiter has gone.
                waveform = QMAVWaveformReader::read(path, pointCount, [alive] { return alive->load() <= 0; });
                // Only a reading that still has a waiter is delivered; otherwise finish gets null
                // and only removes the entry.
                read = alive->load() > 0;
            }
        }
        QCoreApplication *app = QCoreApplication::instance();
        // Without an application object nothing can be posted, and the entry stays in the map.
        if (!app)
            return;
        // The waveform is copied into the posted call, so it outlives this job.
        QMetaObject::invokeMethod(app, [finish, waveform, read] { finish(read ? &waveform : nullptr); },
                                  Qt::QueuedConnection);
    };
    if (!QMAVMediaQueue::shared().enqueue(std::move(job))) {
        // A refused job removes the entry at once; its waiters are not called.
        pending.remove(key);
        qCInfo(lcMedia) << "waveform not read, queue full:" << path;
    }
}

void QMAVWaveformReader::forgetPending()
{
    // Readings still running will find their key gone, or taken by another reading, and will not
    // remove a newer entry.
    pendingWaveforms().clear();
}

int QMAVWaveformReader::pendingCount()
{
    return int(pendingWaveforms().size());
}
