#pragma once

#include "Engine/AVEditor/QMAVPlaybackProgram.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QAudioSink;
class QIODevice;

/**
 * @brief The player's sound: a program's sound mixed on a sound thread into
 * a bounded buffer and handed to the default output device through Qt
 * Multimedia's audio sink (48 kHz stereo float).
 *
 * Its clock (seconds of sound the device has taken, stopping while
 * suspended) drives the player's time. Without a usable device
 * (isAvailable() false) the player does not make one and runs on a
 * monotonic clock. The main thread only copies mixed samples to the device;
 * decoding and mixing happen on the sound thread.
 */
class QMAVPlayerAudioOutput : public QObject
{
    Q_OBJECT
public:
    /**
     * @brief False when sound is turned off (OVRIN_NO_AUDIO=1, QT_AUDIO_BACKEND=none,
     * the test environment) or there is no default output device.
     */
    static bool isAvailable();

    explicit QMAVPlayerAudioOutput(QObject *parent = nullptr);
    ~QMAVPlayerAudioOutput() override;

    /** @brief The device could be opened; false: the caller falls back to a monotonic clock. */
    bool isOpen() const { return m_sink != nullptr; }

    void setProgram(QMAVPlaybackProgramPtr program);
    /** @brief Drops the mixed sound and mixes on from @p seconds. */
    void seek(double seconds);
    void resume();
    void suspend();
    /** @brief Linear gain 0–1. */
    void setVolume(double volume);
    /** @brief Seconds of sound played since the output was made; stands still while suspended. */
    double clockSeconds() const;

    static constexpr int kBufferFrames = 48000 / 4;   ///< mixed ahead: a quarter of a second
    static constexpr int kBlockFrames = 1024;

private:
    void mixLoop();
    void feed();

    QAudioSink *m_sink = nullptr;
    QIODevice *m_device = nullptr;
    QTimer m_feedTimer;
    bool m_running = false;
    double m_clockBase = 0.0;          ///< clock when the device last stopped
    qint64 m_processedAtStart = 0;     ///< the device's count when it last started
    mutable double m_lastClock = 0.0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    QMAVPlaybackProgramPtr m_program;
    uint64_t m_generation = 0;
    double m_seekSeconds = 0.0;
    bool m_seekPending = true;
    std::vector<float> m_ring;     ///< interleaved stereo, m_ringFrames frames from m_readFrame
    size_t m_readFrame = 0;
    size_t m_ringFrames = 0;
    std::thread m_thread;
};
