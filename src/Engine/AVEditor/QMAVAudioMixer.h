#pragma once

#include "Engine/AVEditor/QMAVRenderSnapshot.h"

#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QMAVAudioSource;
class QMAVTempoFilter;

/**
 * @brief The sound of a composition: every audible item mixed to 48 kHz stereo float.
 *
 * For each sound of the snapshot (main clips that are not muted, separated
 * or on a muted track, video layers, audio items) the source is read from
 * in-point + (t − start) × speed; other speeds keep their pitch (atempo
 * chain); the gain is 2 × volume with linear fades in and out over the
 * timeline; everything is summed and clipped to −1…1.
 *
 * Reading is sequential: read() continues where the last one ended, from
 * the last seek(), with every sound's decoder kept open and in place, so
 * playback and export never seek between blocks. Outside every sound, and
 * for a file that cannot be read (logged once), the result is silence.
 *
 * Threads: one thread at a time (the player's audio worker, an export).
 * The snapshot may be shared with other threads.
 */
class QMAVAudioMixer
{
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    explicit QMAVAudioMixer(QMAVRenderSnapshotPtr snapshot = {});
    ~QMAVAudioMixer();
    QMAVAudioMixer(const QMAVAudioMixer &) = delete;
    QMAVAudioMixer &operator=(const QMAVAudioMixer &) = delete;

    /**
     * @brief Mixes @p snapshot from now on, at the same position. Sounds that
     * stay in place keep their decoders; a changed volume or fade applies at once.
     */
    void setSnapshot(QMAVRenderSnapshotPtr snapshot);
    const QMAVRenderSnapshotPtr &snapshot() const { return m_snapshot; }
    /** @brief Reads stop while @p flag is set; the flag must outlive the mixer. */
    void setAbortFlag(const std::atomic_bool *flag);

    /** @brief The next read starts at @p seconds of the timeline (rounded to a sample). */
    void seek(double seconds);
    /** @brief Timeline position of the next read, in seconds and in frames. */
    double positionSeconds() const { return double(m_position) / kSampleRate; }
    int64_t positionFrames() const { return m_position; }

    /** @brief Fills @p frames interleaved stereo frames at @p out and moves the position on. */
    void read(float *out, int frames);
    /** @brief The sound of @p frames frames from @p seconds (seek, then read). */
    std::vector<float> soundAt(double seconds, int frames);
    /** @brief The files that could not be opened because nothing was at their path, each once, in the order found. */
    const QStringList &missingFiles() const { return m_missing; }

private:
    struct Voice;

    void rebuildVoices(std::vector<std::unique_ptr<Voice>> reusable);
    bool placeVoice(Voice &voice, int64_t frame);
    void produce(Voice &voice, float *out, int frames);

    QMAVRenderSnapshotPtr m_snapshot;
    const std::atomic_bool *m_abort = nullptr;
    int64_t m_position = 0;
    std::vector<std::unique_ptr<Voice>> m_voices;
    std::vector<float> m_mix;
    QStringList m_missing;
};
