/*
 * Keeps a mutex-guarded snapshot pointer that the picture calls and the sound calls share. Each
 * picture call copies the shared pointer under the lock and composes from that copy, so a
 * concurrent setSnapshot cannot free the snapshot while it is being composed. The sound side
 * compares a revision counter with the one it last gave the mixer, and hands over a new snapshot
 * only when the two differ.
 */
#include "Engine/AVEditor/QMAVProjectProgram.h"

#include <QMutexLocker>

QMAVProjectProgram::QMAVProjectProgram(QMAVRenderSnapshotPtr snapshot)
    : m_snapshot(snapshot ? std::move(snapshot) : QMAVRenderSnapshot::empty())
    , m_mixer(m_snapshot)
{
}

void QMAVProjectProgram::setSnapshot(QMAVRenderSnapshotPtr snapshot)
{
    QMutexLocker lock(&m_mutex);
    // A null snapshot becomes the empty one, so snapshot() never answers null; the revision rises
    // on every call, even when the pointer is the same.
    m_snapshot = snapshot ? std::move(snapshot) : QMAVRenderSnapshot::empty();
    ++m_revision;
}

QMAVRenderSnapshotPtr QMAVProjectProgram::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_snapshot;
}

double QMAVProjectProgram::durationSeconds() const
{
    return snapshot()->totalEnd();
}

QImage QMAVProjectProgram::picture(double seconds, QSize size)
{
    const QMAVRenderSnapshotPtr current = snapshot();
    return m_compositor.compose(*current, seconds, size);
}

QImage QMAVProjectProgram::nearPicture(double seconds, QSize size, double decodeSeconds, bool *exact)
{
    const QMAVRenderSnapshotPtr current = snapshot();
    return m_compositor.composeNear(*current, seconds, size, decodeSeconds, exact);
}

QImage QMAVProjectProgram::stillPicture(double seconds, QSize size)
{
    const QMAVRenderSnapshotPtr current = snapshot();
    return m_compositor.composeStill(*current, seconds, size);
}

bool QMAVProjectProgram::settle()
{
    return m_compositor.settle();
}

void QMAVProjectProgram::setInterruptFlag(const std::atomic_bool *flag)
{
    m_compositor.setAbortFlag(flag);
}

void QMAVProjectProgram::takeSnapshotForSound()
{
    QMAVRenderSnapshotPtr current;
    {
        QMutexLocker lock(&m_mutex);
        // An unchanged revision means the mixer already has this snapshot.
        if (m_revision == m_mixerRevision)
            return;
        m_mixerRevision = m_revision;
        current = m_snapshot;
    }
    // The mixer gets the snapshot after the lock is released, so setSnapshot never waits on the
    // mixer.
    m_mixer.setSnapshot(std::move(current));
}

void QMAVProjectProgram::seekSound(double seconds)
{
    takeSnapshotForSound();
    m_mixer.seek(seconds);
}

void QMAVProjectProgram::readSound(float *out, int frames)
{
    takeSnapshotForSound();
    m_mixer.read(out, frames);
}
