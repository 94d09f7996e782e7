#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

/** @brief Loudness outline of a file's sound: per channel, the RMS of equal consecutive slices. */
struct QMAVWaveform
{
    bool valid = false;
    QString error;                 ///< why there are no points (no sound, unreadable file, stopped)
    int sampleRate = 0;            ///< of the decoded sound
    int64_t frames = 0;            ///< decoded samples per channel
    QList<QVector<float>> channels; ///< per channel, one value in [0, 1] per slice; empty when not valid

    /** @brief The points of @p channel, or none. */
    QVector<float> channel(int index) const { return index >= 0 && index < channels.size() ? channels[index] : QVector<float>(); }
};

Q_DECLARE_METATYPE(QMAVWaveform)

/**
 * @brief Reads the waveform of an audio or video file.
 *
 * Slice k of n holds samples [k·N/n, (k+1)·N/n) of the N decoded samples of
 * each channel, at the file's own rate. A sound within
 * kSamplesKeptForOnePass is decoded once and measured from memory; a longer
 * one is streamed twice, once to count N and once to measure, so memory stays
 * a few frames whatever the file's length. read() works on the calling thread; readAsync() is a job of the
 * engine's media queue (after the visible thumbnails, and after everything
 * else while no asker is in view), counts in the decoder
 * pool's bound while it reads, and delivers on the main thread.
 */
class QMAVWaveformReader
{
public:
    static constexpr int kDefaultPointCount = 1024;
    /** @brief Channels measured at most; further channels are left out. */
    static constexpr int kMaxChannels = 16;
    /**
     * @brief Samples of all channels together that a reading keeps while it counts
     * (16 MB, about 43 s of stereo at 48 kHz): a sound within it is decoded once.
     */
    static constexpr int64_t kSamplesKeptForOnePass = int64_t(4) << 20;

    using Completion = std::function<void(const QMAVWaveform &)>;
    /** @brief Set by the asker while what shows the waveform is in view; null: always in view. */
    using InView = std::shared_ptr<const std::atomic_bool>;

    /** @brief Reads the waveform now; @p shouldStop, when given, is asked between frames. */
    static QMAVWaveform read(const QString &path, int pointCount = kDefaultPointCount,
                             const std::function<bool()> &shouldStop = {});

    /**
     * @brief Reads in the background and calls @p completion on the main thread.
     * Nothing is delivered once @p context is gone, and the reading stops early.
     * While none of the askers of a file is in view (@p inView), its reading
     * waits behind all other work of the queue.
     */
    static void readAsync(const QString &path, int pointCount, QObject *context, Completion completion,
                          InView inView = {});

    /**
     * @brief Forgets the readings under way (main thread; the engine's stop,
     * after the media queue has stopped): their askers get nothing, and a
     * new request reads again.
     */
    static void forgetPending();
    /** @brief Files being read for askers now (main thread). */
    static int pendingCount();
};
