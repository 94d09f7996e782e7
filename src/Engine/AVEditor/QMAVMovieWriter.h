#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"
#include "Engine/AVEditor/QMAVPictureConverter.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

struct AVAudioFifo;

/**
 * @brief Encodes pushed pictures and sound into an MP4, MOV or M4A file.
 *
 * Pictures: H.264 (libx264, yuv420p) at exactly the configured size, 30 fps,
 * quality-based rate control (crf) with a speed preset, tagged with the
 * configured colour description; pictures come ready (QMAVPictureConverter)
 * or as QImages, which are scaled and converted here. Sound: AAC 48 kHz stereo from
 * interleaved float blocks of any length (libswresample to the encoder's
 * sample format, encoder-sized frames through an AVAudioFifo). The file is
 * written with "+faststart" so players can start before it is fully read.
 *
 * The file is written to a temporary file beside the target and moved into
 * place by finish() only when everything succeeded; an existing file at the
 * target is never replaced (finish fails when the target appeared
 * meanwhile). abandon(), or destruction before finish(), removes the
 * temporary file.
 *
 * Every call returns false with a readable error text on failure; after a
 * failure only abandon() is meaningful. Threads: one thread at a time.
 */
class QMAVMovieWriter
{
public:
    enum class Container { MP4, MOV, M4A };

    static constexpr const char *kDefaultPreset = "veryfast";
    static constexpr int kDefaultCrf = 23;
    static constexpr int kFramesPerSecond = 30;
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    struct Settings
    {
        QString targetPath;          ///< absolute path of the finished file
        Container container = Container::MP4;
        QSize size;                  ///< pictures in pixels (even); ignored for M4A
        bool withAudio = true;       ///< M4A always has sound and no pictures
        QString preset = QString::fromLatin1(kDefaultPreset);
        int crf = kDefaultCrf;
        int audioBitRate = 160000;
        int threadCount = 0;         ///< encoder threads; 0: by the machine
        /** How the pictures' samples are to be read; the stream is tagged with it. */
        QMAVPictureConverter::Colour colour;
    };

    /** @brief The container for a file name's extension, any letter case; false for others. */
    static bool containerForPath(const QString &path, Container *container);

    QMAVMovieWriter();
    ~QMAVMovieWriter();
    QMAVMovieWriter(const QMAVMovieWriter &) = delete;
    QMAVMovieWriter &operator=(const QMAVMovieWriter &) = delete;

    /** @brief Opens encoders and the temporary file. */
    bool open(const Settings &settings, QString *error);
    bool hasVideo() const { return m_video != nullptr; }
    bool hasAudio() const { return m_audio != nullptr; }
    const Settings &settings() const { return m_settings; }
    /** @brief The temporary file being written (empty before open and after finish). */
    const QString &temporaryPath() const { return m_tempPath; }

    /** @brief Appends one picture (the next 1/30 s). */
    bool writeVideoFrame(const QImage &image, QString *error);
    /**
     * @brief Appends one picture in the encoder's format (QMAVPictureConverter
     * of the configured size and colour). Its time stamp and frame type are set here.
     */
    bool writeVideoFrame(AVFrame *frame, QString *error);
    /** @brief Appends @p frames interleaved stereo float frames at 48 kHz. */
    bool writeAudio(const float *interleaved, int frames, QString *error);

    int64_t videoFramesWritten() const { return m_videoFrames; }
    int64_t audioFramesWritten() const { return m_audioSamplesIn; }

    /** @brief Flushes the encoders, writes the trailer and moves the file into place. */
    bool finish(QString *error);
    /** @brief Stops writing and removes the temporary file; the target is not touched. */
    void abandon();

private:
    struct AudioFifoDeleter { void operator()(AVAudioFifo *p) const; };
    struct OutputDeleter { void operator()(AVFormatContext *p) const; };

    bool openVideo(QString *error);
    bool openAudio(QString *error);
    bool encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame, QString *error);
    bool drainAudioFifo(bool final, QString *error);
    bool fail(QString *error, const QString &text);
    void closeOutput();

    Settings m_settings;
    QString m_tempPath;
    std::unique_ptr<AVFormatContext, OutputDeleter> m_format;
    bool m_headerWritten = false;
    bool m_failed = false;

    QMAVFFmpeg::CodecContextPtr m_videoCodec;
    AVStream *m_video = nullptr;
    std::unique_ptr<QMAVPictureConverter> m_converter;
    int64_t m_videoFrames = 0;

    QMAVFFmpeg::CodecContextPtr m_audioCodec;
    AVStream *m_audio = nullptr;
    QMAVFFmpeg::SwrPtr m_resampler;
    std::unique_ptr<AVAudioFifo, AudioFifoDeleter> m_fifo;
    QMAVFFmpeg::FramePtr m_audioFrame;
    int64_t m_audioSamplesIn = 0;
    int64_t m_audioPts = 0;

    QMAVFFmpeg::PacketPtr m_packet;
};
