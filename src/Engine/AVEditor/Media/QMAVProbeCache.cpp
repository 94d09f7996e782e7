/*
 * Caches the media probe's answers under each file's absolute, cleaned path, each tagged with the
 * file stamp it was probed under. Entries sit in a most-recently-used list with a hash index into
 * it. probe() holds one mutex for lookup and bookkeeping but releases it while the prober opens
 * the file. An entry marked started makes later askers for the same stamp wait on a condition
 * until the result is stored. Invalid results go to those waiters and are then dropped, so the
 * next ask probes again.
 */
#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include "Engine/AVEditor/Media/QMAVMediaEngine.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Platform/FileStamp.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <list>
#include <optional>

namespace {

// One probe of one file state. The first asker runs it; others wait until it is done.
struct Entry
{
    // An entry answers only askers whose file still has this stamp; any other stamp replaces the
    // entry.
    FileStamp stamp;
    // Set by the one asker that runs the probe; done is set once info is stored, and both are read
    // and written only under the mutex.
    bool started = false;
    bool done = false;
    QMAVMediaInfo info;
};

} // namespace

struct QMAVProbeCache::State
{
    Prober prober;
    int maxEntries = kDefaultMaxEntries;
    mutable QMutex mutex;
    QWaitCondition probed;
    int waiting = 0; ///< askers waiting for another's probe of their file
    // Most recently used first; the index finds a path's place in it.
    std::list<std::pair<QString, std::shared_ptr<Entry>>> order;
    // Points into order so a path's node can be moved or erased in constant time; every change to
    // one is made to the other under the mutex.
    QHash<QString, decltype(order)::iterator> index;
    std::atomic<quint64> probesRun{0};

    QMAVMediaInfo run(const QString &path)
    {
        // Counted on every run, including empty paths and stampless files that bypass the cache.
        probesRun.fetch_add(1, std::memory_order_relaxed);
        return prober ? prober(path) : QMAVMediaProbe::probe(path);
    }

    void forgetLocked(const QString &path, const std::shared_ptr<Entry> &entry)
    {
        const auto found = index.constFind(path);
        // The identity check leaves alone a newer entry that replaced this one while its probe
        // ran, e.g. after the file changed or clear() was called.
        if (found != index.constEnd() && (*found)->second == entry) {
            order.erase(*found);
            index.erase(found);
        }
    }
};

QMAVProbeCache::QMAVProbeCache(int maxEntries, Prober prober)
    : d(std::make_unique<State>())
{
    d->prober = std::move(prober);
    // Clamped so that 0 or a negative size still keeps one file.
    d->maxEntries = std::max(1, maxEntries);
}

QMAVProbeCache::~QMAVProbeCache() = default;

QMAVProbeCache &QMAVProbeCache::shared()
{
    return QMAVMediaEngine::probeCache();
}

QMAVMediaInfo QMAVProbeCache::probe(const QString &path)
{
    if (path.isEmpty())
        return d->run(path);
    // With a fixed working directory, "a/../b.mp4" and "b.mp4" map to one key.
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const std::optional<FileStamp> stamp = FileStamp::ofFile(key);
    // A missing or unreadable file has no stamp: it is probed directly and nothing is stored.
    if (!stamp)
        return d->run(path);

    std::shared_ptr<Entry> entry;
    QMutexLocker locker(&d->mutex);
    const auto found = d->index.constFind(key);
    if (found != d->index.constEnd() && (*found)->second->stamp == *stamp) {
        entry = (*found)->second;
        // splice relinks the node, so the iterator held in the index stays valid.
        d->order.splice(d->order.begin(), d->order, *found);
    } else {
        if (found != d->index.constEnd()) {
            d->order.erase(*found);
            d->index.erase(found);
        }
        entry = std::make_shared<Entry>();
        entry->stamp = *stamp;
        d->order.emplace_front(key, entry);
        d->index.insert(key, d->order.begin());
        // An evicted entry whose probe is still running lives on through the askers' shared_ptr
        // and still wakes them.
        while (int(d->order.size()) > d->maxEntries) {
            d->index.remove(d->order.back().first);
            d->order.pop_back();
        }
    }
    if (entry->started) {
        ++d->waiting;
        while (!entry->done)
            d->probed.wait(&d->mutex);
        --d->waiting;
        return entry->info;
    }
    entry->started = true;
    // Unlocked during the probe so asks for other files are not held up by this file's I/O.
    locker.unlock();
    QMAVMediaInfo info = d->run(key);
    locker.relock();
    entry->info = info;
    entry->done = true;
    // A refusal serves only the askers that waited for it.
    if (!info.valid)
        d->forgetLocked(key, entry);
    // Wakes waiters on every entry; each loops until its own entry is done.
    d->probed.wakeAll();
    return info;
}

int QMAVProbeCache::askersWaiting() const
{
    QMutexLocker locker(&d->mutex);
    return d->waiting;
}

void QMAVProbeCache::clear()
{
    QMutexLocker locker(&d->mutex);
    d->index.clear();
    d->order.clear();
}

int QMAVProbeCache::count() const
{
    QMutexLocker locker(&d->mutex);
    return int(d->order.size());
}

int QMAVProbeCache::maxEntries() const
{
    return d->maxEntries;
}

quint64 QMAVProbeCache::probesRun() const
{
    return d->probesRun.load(std::memory_order_relaxed);
}
