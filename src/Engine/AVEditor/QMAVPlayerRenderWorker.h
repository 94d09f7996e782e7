#pragma once

#include "Engine/AVEditor/QMAVPlaybackProgram.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

/**
 * @brief The player's render thread: composes the pictures of a program
 * ahead of the playback time, so the main thread only shows them.
 *
 * Work comes in generations: a still (one picture at one time: a pause, a
 * seek, an edit), a near still (a picture near one time made at once, for a
 * dragged pointer: QMAVPlaybackProgram::nearPicture) or a run (pictures at the run's start time and then every
 * 1/30 s, up to kAhead pictures ahead of what the main thread took, stopping
 * before the run's end). Every new request starts a new generation and
 * drops what the old one had made; a request that a newer one replaces
 * before the thread took it is never made. A near still finished after the
 * next near still was asked for is shown all the same: a drag's steps come
 * faster than its pictures. A still not asked for as interruptible is made
 * by QMAVPlaybackProgram::stillPicture, and once nothing else is asked for
 * the program settles (QMAVPlaybackProgram::settle), which any newer request
 * cuts off. A still asked for as interruptible (the exact picture once a
 * dragged pointer rests) is made by picture() and cut off by any newer
 * request, so the next picture of the drag does not wait for it and the drag
 * goes on from its decoders. A run that falls behind the published
 * playback position skips the pictures that are already late (counted).
 *
 * The main thread asks (takeDue) for the latest picture due at the playback
 * time; pictures of the same generation before it were never shown
 * (dropped). The frame-ready callback runs on the render thread after each
 * picture; the player turns it into a queued call.
 */
class QMAVPlayerRenderWorker
{
public:
    struct Frame
    {
        uint64_t generation = 0;
        double seconds = 0.0;
        QImage image;
        bool exact = true;  ///< the picture of its time (a near still may not be)
    };

    static constexpr int kAhead = 6;
    static constexpr double kFrameSeconds = 1.0 / 30.0;
    /** @brief Decoding a near still may spend on each clip's way to its time. */
    static constexpr double kNearDecodeSeconds = 0.02;

    explicit QMAVPlayerRenderWorker(std::function<void()> frameReady);
    ~QMAVPlayerRenderWorker();
    QMAVPlayerRenderWorker(const QMAVPlayerRenderWorker &) = delete;
    QMAVPlayerRenderWorker &operator=(const QMAVPlayerRenderWorker &) = delete;

    void setProgram(QMAVPlaybackProgramPtr program);
    void setSize(QSize size);
    QSize size() const;

    /** @brief One picture at @p seconds; an @p interruptible one is cut off by the next request. */
    uint64_t renderStill(double seconds, bool interruptible = false);
    /** @brief One picture near @p seconds, made at once (QMAVPlaybackProgram::nearPicture). */
    uint64_t renderNear(double seconds);
    /**
     * @brief The exact still of @p seconds, waiting, being made or made and not yet
     * taken, is kept: an interruptible one is no longer cut off. False when there is none.
     */
    bool holdStill(double seconds);
    /** @brief Pictures from @p fromSeconds every 1/30 s while before @p endSeconds. */
    uint64_t startRun(double fromSeconds, double endSeconds);
    /** @brief Nothing more to render. */
    void stop();
    /** @brief The playback time, for skipping late pictures (any thread). */
    void setPlaybackPosition(double seconds) { m_position.store(seconds); }

    /**
     * @brief The latest picture of the current generation due at @p seconds
     * (a still is always due), removing it and those before it; @p dropped
     * gets how many of those were never shown.
     */
    std::optional<Frame> takeDue(double seconds, int *dropped = nullptr);
    /** @brief Pictures a run skipped because they were late before they were made. */
    int skippedFrames() const { return m_skipped.load(); }
    uint64_t generation() const;
    /** @brief Nothing is being made, settled or waiting to be taken for the current generation. */
    bool isIdle() const;
    /**
     * @brief Nothing is being made or settled and nothing may be made until a picture is
     * taken or a new still or run is asked for: the run is ahead by kAhead
     * pictures, has reached its end, or there is no work.
     */
    bool isWaiting() const;

private:
    enum class Mode { Idle, Still, Near, Run };

    void loop();
    /** @brief A picture may be made now (under the lock). */
    bool hasWork() const;
    uint64_t restart(Mode mode, double from, double end, bool interruptible = false);

    std::function<void()> m_frameReady;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    QMAVPlaybackProgramPtr m_program;
    QSize m_size{1280, 720};
    Mode m_mode = Mode::Idle;
    uint64_t m_generation = 0;
    double m_next = 0.0;           ///< time of the next picture of the run
    int64_t m_index = 0;           ///< index of the next picture of the run
    double m_runStart = 0.0;
    double m_runEnd = 0.0;
    bool m_busy = false;
    bool m_interruptible = false;      ///< the still asked for may be cut off
    bool m_busyInterruptible = false;  ///< the picture being made may be cut off
    Mode m_busyMode = Mode::Idle;      ///< what is being made
    Mode m_requestMode = Mode::Idle;   ///< what the latest request asked for
    double m_busySeconds = 0.0;        ///< at which time
    bool m_settlePending = false;      ///< a still was made: the program settles once nothing else is asked for
    bool m_settling = false;           ///< the program is settling (QMAVPlaybackProgram::settle)
    std::atomic_bool m_interrupt{false}; ///< the programs' reads stop while set (setInterruptFlag)
    std::weak_ptr<QMAVPlaybackProgram> m_flagged; ///< the program given m_interrupt
    std::deque<Frame> m_frames;
    std::atomic<double> m_position{0.0};
    std::atomic<int> m_skipped{0};
    std::thread m_thread;
};
