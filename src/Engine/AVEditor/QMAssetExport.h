#pragma once

#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVEncodingFastPath.h"
#include "Engine/AVEditor/QMAVPictureConverter.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

/**
 * @brief Exports the composition to a movie (MP4, MOV) or a sound file (M4A).
 *
 * The container follows the extension in any letter case: mp4 and mov give
 * H.264 + AAC, m4a gives AAC only (QMAVMovieWriter). The composition is
 * captured when the export starts and rendered on the exporter's own threads
 * at exactly the requested size, 30 fps, 48 kHz stereo, so edits made
 * meanwhile do not reach it.
 *
 * The work is a pipeline, so decoding, composing, converting and encoding
 * overlap: one thread composes the pictures in time order (it owns the
 * decoders, which go forward without seeking), a few converters turn them
 * into the encoder's pictures (QMAVPictureConverter; a clip's own decoded
 * picture goes on as it is where nothing is drawn over it), a thread mixes
 * the sound, and the exporter's worker encodes and writes both in order.
 * The queues between them are bounded, so memory does not grow with the
 * length of the project; the threads of each stage and the pictures held
 * between them are chosen together (QMAVExportBudget). Progress (0…1, rising, about ten times a second)
 * and the completion (exactly once, after the last progress) are queued to
 * the main thread with this object as context. A bad request (extension,
 * relative path, missing folder, empty name, nothing to export, no sound for
 * m4a, an unusable size) completes with an error the same way.
 *
 * pauseExport holds the encoder between two pictures (and the threads ahead
 * of it) until resumeExport; cancelExport ends it at once, also while paused
 * and with the queues full, removes the partial file and
 * completes with a Cancelled error. After the completion, cancel does nothing.
 * The finished file never replaces an existing one.
 */
class QMAssetExport : public QObject
{
    Q_OBJECT
public:
    enum class ErrorCode { InvalidPath, UnsupportedContainer, InvalidSolution, NothingToExport, NoSound, Busy, Encoding, Cancelled };
    struct Error
    {
        ErrorCode code = ErrorCode::Encoding;
        QString message;
    };
    using ProgressHandler = std::function<void(double progress)>;
    /** @brief Receives no error on success. */
    using Completion = std::function<void(const std::optional<Error> &error)>;

    /** @brief What an export renders; the functions run on the worker thread, in time order. */
    struct Source
    {
        double durationSeconds = 0.0;
        bool hasSound = false;
        std::function<QImage(double seconds, QSize size)> frame;
        /** Fills @p frames interleaved stereo 48 kHz float frames, continuing from the last call (from 0). */
        std::function<void(float *out, int frames)> audio;
        /** Optional, in place of frame: the picture as the encoder takes it (QMAVEncodingFastPath::compose). */
        std::function<QMAVEncodingFastPath::Picture(double seconds, QSize size,
                                                      const QMAVPictureConverter::Colour &colour)> picture;
        /** Optional: the colour description of the output (called first, on the worker); BT.709 without it. */
        std::function<QMAVPictureConverter::Colour()> colour;
    };

    explicit QMAssetExport(QObject *parent = nullptr);
    /** @brief Cancels a running export and waits for its worker (no completion is delivered then). */
    ~QMAssetExport() override;

    /** @brief Exports the builder's composition; @p videoSolution is "WxH" (e.g. "1280x720"). Main thread. */
    void asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
        const QString &path, const QString &videoSolution, bool withWaterMark, ProgressHandler progressHandler,
        Completion completion);
    /** @brief The same with a given source (the builder's composition above; tests, tools). */
    void asyncExportSource(Source source, const QString &path, const QString &videoSolution,
                           ProgressHandler progressHandler, Completion completion);

    void pauseExport();
    void resumeExport();
    void cancelExport();

    bool isExporting() const { return m_running.load(); }
    /** @brief The encoder is held by pauseExport right now (nothing more is written until resumeExport). */
    bool isHeld() const { return m_held.load(); }
    /** @brief Pictures encoded so far by the current or last export. */
    int64_t framesWritten() const { return m_frames.load(); }
    /**
     * @brief The media files the last export of the builder's composition did
     * without: its clips' files that were not there when it started or when
     * it came to read them (their pictures black, their sound silent in the
     * file), each once, in the order of the composition's items. Set before
     * its completion is called; empty for an export of a given source.
     */
    QStringList missingFiles() const { return m_missing; }

    static constexpr const char *kCancelMessage = "The export was cancelled";

    /** @brief Sound blocks (one picture's length each) mixed ahead of the encoder at most. */
    static constexpr int kSoundBlocksAhead = 16;
    /** @brief The mixer is woken again once no more than half the blocks ahead are left. */
    static constexpr bool soundWanted(size_t blocksLeft) { return blocksLeft <= size_t(kSoundBlocksAhead / 2); }

private:
    struct Pipeline;
    void run(Source source, QString path, QSize size, ProgressHandler progress, Completion completion);
    void composeLoop(Pipeline &pipeline, const Source &source);
    void convertLoop(Pipeline &pipeline);
    void mixLoop(Pipeline &pipeline, const Source &source);
    /** False when cancelled; waits while paused (marks the encoder held when @p encoder). */
    bool checkpoint(bool encoder);
    void postProgress(const ProgressHandler &progress, double value);
    void complete(const Completion &completion, std::optional<Error> error);
    void joinWorker();
    /** @brief Every waiting thread looks again: a pause, a resume, a cancel or a stop. */
    void wakeEveryone();

    std::thread m_worker;
    std::mutex m_mutex;
    // Each waits for what its threads need; a thread that changes that state wakes only them.
    std::condition_variable m_wake;             ///< pause and resume at the end of an export
    std::condition_variable m_wakeComposer;     ///< room ahead of the encoder
    std::condition_variable m_wakeConverters;   ///< a composed picture, or composing done
    std::condition_variable m_wakeMixer;        ///< room for sound ahead of the encoder
    std::condition_variable m_wakeEncoder;      ///< a converted picture or sound block, or a converter done
    bool m_paused = false;
    bool m_cancelled = false;
    std::atomic_bool m_running{false};
    std::atomic_bool m_abortReads{false};   ///< set by cancel: the compositor and mixer stop reading files
    std::atomic_bool m_held{false};
    std::atomic<int64_t> m_frames{0};
    QStringList m_missing;   ///< main thread only
};
