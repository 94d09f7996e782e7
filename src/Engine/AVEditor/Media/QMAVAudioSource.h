#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaInfo.h"
#include "Platform/CMTime.h"

#include <QString>
#include <atomic>
#include <vector>

/**
 * @brief The sound of one media file as 48 kHz stereo float, from any source time.
 *
 * Reads go on sequentially from the last seek (or from time 0). A seek lands
 * on the exact sample: the file is entered a little before the time, decoded,
 * and everything before the time is dropped, so a read after seek(t) gives
 * the samples that reading from 0 gives at t. Times before the sound begins
 * read as silence; past the end a read comes back short and the rest of the
 * buffer is silence. Mono sound plays at full level in both channels; other
 * layouts are mixed down by libswresample.
 *
 * Threads: not locked inside; one thread at a time (the mixer's worker).
 */
class QMAVAudioSource
{
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    explicit QMAVAudioSource(const QString &path);
    ~QMAVAudioSource();
    QMAVAudioSource(const QMAVAudioSource &) = delete;
    QMAVAudioSource &operator=(const QMAVAudioSource &) = delete;

    /** @brief Opens the file; reads open on first use too. False with @p error when it has no sound. */
    bool open(QString *error = nullptr);
    bool isValid() const { return m_opened && m_valid; }
    const QString &path() const { return m_path; }
    /** The file as its sound is read: the picture streams' details may be only what the header gives. */
    const QMAVMediaInfo &info() const { return m_info; }
    /** @brief While @p flag is set, reads stop. The flag must outlive the source. */
    void setAbortFlag(const std::atomic_bool *flag) { m_input.setAbortFlag(flag); }

    /** @brief The next read starts at @p seconds from the file's start (negative: silence first). */
    bool seek(double seconds, QString *error = nullptr);
    bool seek(const CMTime &time, QString *error = nullptr);

    /**
     * @brief Fills @p frames interleaved stereo frames (2 × @p frames floats) at @p out.
     * @return how many frames came from the file; the rest of the buffer is silence.
     */
    int read(float *out, int frames, QString *error = nullptr);

    /** @brief Source time of the next frame read, seconds. */
    double positionSeconds() const { return double(m_position) / kSampleRate; }
    /** @brief True once every sample of the file has been read. */
    bool atEnd() const;

private:
    bool openAudio(QString *error);
    bool prepareStream(QString *error);
    bool startAt(double seconds, QString *error);
    /** Decodes and converts until the buffer holds @p frames or the sound ends. */
    bool fill(int frames, QString *error);
    bool decodeFrame(QString *error);
    bool convertFrame(const AVFrame *frame, QString *error);
    bool ensureResampler(const AVFrame *frame, QString *error);
    void flushResampler();
    void appendSilence(int64_t frames);
    int buffered() const { return int((m_buffer.size() - m_bufferOffset) / kChannels); }

    QString m_path;
    bool m_opened = false;
    bool m_valid = false;
    QString m_openError;
    QMAVMediaInfo m_info;

    QMAVInputFile m_input;
    QMAVFFmpeg::CodecContextPtr m_decoder;
    QMAVFFmpeg::PacketPtr m_packet;
    QMAVFFmpeg::FramePtr m_frame;
    QMAVFFmpeg::SwrPtr m_resampler;
    AVChannelLayout m_resamplerLayout{};
    int m_resamplerRate = 0;
    int m_resamplerFormat = -1;
    int m_streamIndex = -1;
    AVRational m_timeBase{1, 1};
    int64_t m_streamStart = 0;
    double m_fileStartSeconds = 0.0;

    std::vector<float> m_buffer;    ///< converted frames not yet read
    size_t m_bufferOffset = 0;      ///< floats of m_buffer already read
    int64_t m_position = 0;         ///< output frames from time 0 to the next read

    // Trimming after a seek: input before m_cutSeconds is dropped, then m_dropOutput output frames.
    bool m_trimming = false;
    bool m_fromStreamStart = true;
    double m_cutSeconds = 0.0;
    double m_targetSeconds = 0.0;
    int64_t m_dropOutput = 0;
    double m_expectedSeconds = 0.0; ///< start of the next decoded frame when it carries no time
    bool m_demuxEnded = false;
    bool m_decoderEnded = false;
    bool m_resamplerFlushed = false;
};
