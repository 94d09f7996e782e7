#pragma once

#include "Engine/AVEditor/QMAVAudioMixer.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVPlaybackProgram.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"

#include <QMutex>

#include <cstdint>

/**
 * @brief The project as the player plays it: the latest snapshot of the
 * composition, composed by its own compositor and mixed by its own mixer.
 *
 * The player hands in a new snapshot (main thread) whenever the project may
 * have changed; the next picture and the next block of sound use it, so
 * edits show without a restart. The sound keeps its place and its decoders
 * across snapshots (QMAVAudioMixer::setSnapshot).
 */
class QMAVProjectProgram : public QMAVPlaybackProgram
{
public:
    explicit QMAVProjectProgram(QMAVRenderSnapshotPtr snapshot);

    void setSnapshot(QMAVRenderSnapshotPtr snapshot);
    QMAVRenderSnapshotPtr snapshot() const;

    double durationSeconds() const override;
    QImage picture(double seconds, QSize size) override;
    QImage nearPicture(double seconds, QSize size, double decodeSeconds, bool *exact) override;
    QImage stillPicture(double seconds, QSize size) override;
    bool settle() override;
    void setInterruptFlag(const std::atomic_bool *flag) override;
    void seekSound(double seconds) override;
    void readSound(float *out, int frames) override;

private:
    void takeSnapshotForSound();

    mutable QMutex m_mutex;
    QMAVRenderSnapshotPtr m_snapshot;
    uint64_t m_revision = 0;

    // Render thread
    QMAVCompositor m_compositor;
    // Sound thread
    QMAVAudioMixer m_mixer;
    uint64_t m_mixerRevision = 0;
};
