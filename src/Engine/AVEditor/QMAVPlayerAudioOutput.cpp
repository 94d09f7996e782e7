/*
 * Plays a program's sound through Qt's audio sink. A sound thread asks the program for blocks of
 * 48 kHz stereo float frames and writes them into a ring buffer under a mutex, and a main-thread
 * timer copies what is mixed into the device's free space. setProgram and seek raise a generation
 * counter and empty the ring, so a block mixed for the old place is thrown away. resume and
 * suspend start and stop the device. clockSeconds turns the device's processed time, less what
 * still waits in its buffer, into a clock that stands still while suspended.
 */
#include "Engine/AVEditor/QMAVPlayerAudioOutput.h"

#include "Platform/SystemServices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcPlayerAudio, "ovrin.engine.player")

namespace {

constexpr int kChannels = 2;
constexpr int kRate = 48000;

} // namespace

bool QMAVPlayerAudioOutput::isAvailable()
{
    if (qEnvironmentVariable("OVRIN_NO_AUDIO") == QLatin1String("1"))
        return false;
    if (qEnvironmentVariable("QT_AUDIO_BACKEND").compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return false;
    // Tests never reach the machine's sound.
    if (SystemServices::isTesting())
        return false;
    return !QMediaDevices::defaultAudioOutput().isNull();
}

QMAVPlayerAudioOutput::QMAVPlayerAudioOutput(QObject *parent)
    : QObject(parent)
    , m_ring(size_t(kBufferFrames) * kChannels)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Float);
    if (device.isNull() || !device.isFormatSupported(format)) {
        qCInfo(lcPlayerAudio) << "no usable sound device; playing silently";
        return;
    }
    m_sink = new QAudioSink(device, format, this);
    // A tenth of a second of device buffer: 48000 / 10 × 2 channels × 4 bytes = 38400 bytes.
    m_sink->setBufferSize(kRate / 10 * kChannels * int(sizeof(float)));
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError) {
        qCInfo(lcPlayerAudio) << "the sound device did not start; playing silently";
        delete m_sink;
        m_sink = nullptr;
        m_device = nullptr;
        return;
    }
    // The device is started once only to learn that it works, then stopped until the first resume.
    // A failed start leaves m_sink null, so isOpen reports false and no sound thread is made.
    m_sink->stop();
    m_device = nullptr;
    m_feedTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_feedTimer, &QTimer::timeout, this, &QMAVPlayerAudioOutput::feed);
    // The sound thread starts only once the device is known to work, and it sleeps until a program
    // is set.
    m_thread = std::thread([this] { mixLoop(); });
}

QMAVPlayerAudioOutput::~QMAVPlayerAudioOutput()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            // Quit is set under the mutex so that the sound thread's wait predicate sees it. The
            // thread is joined before the members it reads go away.
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    if (m_sink)
        m_sink->stop();
}

void QMAVPlayerAudioOutput::setProgram(QMAVPlaybackProgramPtr program)
{
    {
        std::lock_guard lock(m_mutex);
        m_program = std::move(program);
        // Raising the generation makes the sound thread throw away a block it is mixing for the
        // old program.
        ++m_generation;
        m_ringFrames = 0;
        // A pending seek that leaves m_seekSeconds as it is makes the new program's sound start at
        // the last seek time.
        m_seekPending = true;
    }
    m_wake.notify_all();
}

void QMAVPlayerAudioOutput::seek(double seconds)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_ringFrames = 0;
        m_seekSeconds = seconds;
        m_seekPending = true;
    }
    m_wake.notify_all();
}

// Every resume starts the device afresh, so sound left in its buffer by a
// pause never plays after a seek; the clock goes on from where it stopped.
void QMAVPlayerAudioOutput::resume()
{
    if (!m_sink || m_running)
        return;
    m_device = m_sink->start();
    if (!m_device)
        return;
    // The device's processed count starts again from this reading, so the clock adds only the time
    // played since this start to m_clockBase.
    m_processedAtStart = m_sink->processedUSecs();
    m_running = true;
    // Feeding once before the 10 ms timer starts keeps the fresh device from starting empty.
    feed();
    m_feedTimer.start(10);
}

void QMAVPlayerAudioOutput::suspend()
{
    if (!m_sink || !m_running)
        return;
    // The clock is read while m_running is still true, so it keeps the place reached and stands
    // there while suspended.
    m_clockBase = clockSeconds();
    m_running = false;
    m_feedTimer.stop();
    m_sink->stop();
    m_device = nullptr;
}

void QMAVPlayerAudioOutput::setVolume(double volume)
{
    if (m_sink)
        m_sink->setVolume(std::clamp(volume, 0.0, 1.0));
}

// What the device has taken minus what still waits in its buffer: the sound
// being heard. Never goes back (the two readings are not taken at once).
double QMAVPlayerAudioOutput::clockSeconds() const
{
    if (!m_sink || !m_running)
        return m_clockBase;
    const double bytesPerSecond = double(kRate) * kChannels * sizeof(float);
    // Bytes taken but not yet played are bufferSize minus bytesFree, at 384000 bytes a second; for
    // example, 19200 queued bytes hold the clock back by 0.05 s.
    const double queued = double(std::max<qsizetype>(0, m_sink->bufferSize() - m_sink->bytesFree())) / bytesPerSecond;
    const double played = m_clockBase + double(m_sink->processedUSecs() - m_processedAtStart) / 1e6 - queued;
    m_lastClock = std::max(m_lastClock, played);
    return m_lastClock;
}

// Main thread: copies what the sound thread mixed into the device's free space.
void QMAVPlayerAudioOutput::feed()
{
    if (!m_device || !m_sink)
        return;
    const qsizetype freeBytes = m_sink->bytesFree();
    // Free bytes are turned into whole 8-byte frames; a remainder smaller than one frame waits for
    // the next tick.
    const size_t wanted = size_t(std::max<qsizetype>(0, freeBytes)) / (sizeof(float) * kChannels);
    if (wanted == 0)
        return;
    std::vector<float> block;
    {
        std::lock_guard lock(m_mutex);
        // No more is taken than is mixed; when the ring is empty, nothing is written this tick.
        const size_t frames = std::min(wanted, m_ringFrames);
        block.resize(frames * kChannels);
        for (size_t i = 0; i < frames; ++i) {
            const size_t at = ((m_readFrame + i) % size_t(kBufferFrames)) * kChannels;
            block[i * 2] = m_ring[at];
            block[i * 2 + 1] = m_ring[at + 1];
        }
        m_readFrame = (m_readFrame + frames) % size_t(kBufferFrames);
        m_ringFrames -= frames;
    }
    // Taking frames frees ring space, which may be what the sound thread waits for before it mixes
    // a whole block.
    m_wake.notify_all();
    if (!block.empty())
        m_device->write(reinterpret_cast<const char *>(block.data()), qint64(block.size() * sizeof(float)));
}

// Sound thread: keeps the buffer full of the program's sound from the last seek.
void QMAVPlayerAudioOutput::mixLoop()
{
    std::vector<float> block(size_t(kBlockFrames) * kChannels);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] {
            // The thread wakes to quit, to seek, or when a whole 1024-frame block fits: with room
            // for 12000 frames, it mixes while at most 10976 are held.
            return m_quit || (m_program && (m_seekPending || m_ringFrames + kBlockFrames <= size_t(kBufferFrames)));
        });
        if (m_quit)
            return;
        const QMAVPlaybackProgramPtr program = m_program;
        const uint64_t generation = m_generation;
        const bool seek = m_seekPending;
        const double seekSeconds = m_seekSeconds;
        m_seekPending = false;
        // The program is read with the lock released, so seeks and new programs can arrive while a
        // block is being made.
        lock.unlock();
        if (seek)
            program->seekSound(seekSeconds);
        program->readSound(block.data(), kBlockFrames);
        lock.lock();
        // A seek or program change during the read has emptied the ring and raised the generation,
        // so this block belongs to the old place and is dropped.
        if (generation != m_generation)
            continue;
        // The block goes right after the frames still unread, wrapping at kBufferFrames.
        const size_t writeAt = (m_readFrame + m_ringFrames) % size_t(kBufferFrames);
        for (int i = 0; i < kBlockFrames; ++i) {
            const size_t at = ((writeAt + size_t(i)) % size_t(kBufferFrames)) * kChannels;
            m_ring[at] = block[size_t(i) * 2];
            m_ring[at + 1] = block[size_t(i) * 2 + 1];
        }
        m_ringFrames += kBlockFrames;
    }
}
