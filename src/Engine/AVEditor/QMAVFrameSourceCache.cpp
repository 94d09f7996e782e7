#include "Engine/AVEditor/QMAVFrameSourceCache.h"

#include "Engine/AVEditor/QMAVEditLog.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A source whose last picture lies this little before a request continues without seeking.
constexpr double kContinueSeconds = 2.0;

} // namespace

QMAVFrameSourceCache::QMAVFrameSourceCache(int maximumSources)
    : m_maximumSources(std::max(2, maximumSources))
{
}

QMAVFrameSourceCache::~QMAVFrameSourceCache() = default;

void QMAVFrameSourceCache::setAbortFlag(const std::atomic_bool *flag)
{
    m_abort = flag;
    for (Entry &entry : m_entries)
        entry.source->setAbortFlag(flag);
}

void QMAVFrameSourceCache::setForwardOnly(bool forward)
{
    m_forwardOnly = forward;
    for (Entry &entry : m_entries)
        entry.source->setForwardOnly(forward);
}

void QMAVFrameSourceCache::beginFrame()
{
    ++m_frame;
    for (Entry &entry : m_entries)
        entry.inUse = false;
    const qint64 idleFrames = m_forwardOnly ? 1 : kIdleFrames;
    const auto idle = [this, idleFrames](const Entry &entry) { return m_frame - entry.lastFrame > idleFrames; };
    for (const Entry &entry : m_entries)
        if (idle(entry))
            m_closedSeeks += entry.source->statistics().seeks;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), idle), m_entries.end());
}

bool QMAVFrameSourceCache::settle()
{
    bool settled = true;
    for (Entry &entry : m_entries) {
        if (m_abort && m_abort->load())
            return false;
        // One that cannot (a damaged file) leaves the others to settle all the same.
        if (!entry.source->settle())
            settled = false;
    }
    return settled;
}

int QMAVFrameSourceCache::totalSeeks() const
{
    int seeks = m_closedSeeks;
    for (const Entry &entry : m_entries)
        seeks += entry.source->statistics().seeks;
    return seeks;
}

int QMAVFrameSourceCache::keptPictures() const
{
    int kept = 0;
    for (const Entry &entry : m_entries)
        kept += entry.source->keptPictures();
    return kept;
}

int QMAVFrameSourceCache::mostKeptBySource() const
{
    int most = 0;
    for (const Entry &entry : m_entries)
        most = std::max(most, entry.source->keptPictures());
    return most;
}

bool QMAVFrameSourceCache::knownToFail(const QString &path) const
{
    const auto it = m_failures.constFind(path);
    if (it == m_failures.constEnd())
        return false;
    const QFileInfo file(path);
    return file.size() == it->size && file.lastModified() == it->modified;
}

QMAVFrameSource *QMAVFrameSourceCache::acquire(const QString &path, double sourceSeconds)
{
    if (path.isEmpty() || knownToFail(path))
        return nullptr;
    if (!std::isfinite(sourceSeconds))
        sourceSeconds = 0.0;

    // The free source of this file that continues best: its last picture just before the time.
    Entry *best = nullptr;
    double bestCost = std::numeric_limits<double>::max();
    for (Entry &entry : m_entries) {
        if (entry.inUse || entry.path != path)
            continue;
        const double ahead = sourceSeconds - entry.lastSeconds;
        const double cost = (ahead >= 0.0 && ahead <= kContinueSeconds) ? ahead : 1000.0 + std::abs(ahead);
        if (cost < bestCost) {
            bestCost = cost;
            best = &entry;
        }
    }
    // A free source of the file is used even when it has to seek: opening another
    // decoder costs more than the seek (the file is read and a picture decoded to
    // open it) and spares nothing for this picture. Another decoder of the file opens
    // only when each one is showing a picture of this frame.
    if (!best) {
        auto source = std::make_unique<QMAVFrameSource>(path);
        source->setDecoderThreadCount(m_threadCount);
        source->setAbortFlag(m_abort);
        source->setForwardOnly(m_forwardOnly);
        QString error;
        if (!source->open(&error)) {
            // Cut off by the abort flag: the file is tried again next time.
            if (m_abort && m_abort->load())
                return nullptr;
            const QFileInfo file(path);
            m_failures.insert(path, Failure{file.exists() ? file.size() : -1, file.lastModified()});
            if (!file.exists() && !m_missing.contains(path))
                m_missing.append(path);
            QMAVEditLog::openGLLog(QStringLiteral("no picture from %1: %2").arg(path, error));
            return nullptr;
        }
        m_failures.remove(path);
        if (int(m_entries.size()) >= m_maximumSources) {
            // Make room: the source unused the longest that is free in this frame.
            auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
                return (a.inUse ? 1 : 0) < (b.inUse ? 1 : 0)
                       || ((a.inUse == b.inUse) && a.lastFrame < b.lastFrame);
            });
            if (oldest != m_entries.end() && !oldest->inUse) {
                m_closedSeeks += oldest->source->statistics().seeks;
                m_entries.erase(oldest);
            }
        }
        m_entries.push_back(Entry{path, std::move(source), -1.0, m_frame, false});
        best = &m_entries.back();
    }
    best->inUse = true;
    best->lastSeconds = sourceSeconds;
    best->lastFrame = m_frame;
    return best->source.get();
}
