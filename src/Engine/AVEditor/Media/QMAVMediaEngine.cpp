/*
 * Holds the engine's three shared objects in one function-local static, each built on first
 * request under its own once_flag, so any thread may be the first to ask. stop() shuts them down
 * in one fixed order, whichever was made first: the queue, the pending waveform readings, the
 * pool, the parked input files, then the cache's answers. resetForTests() runs stop() and then
 * resets the queue and the pool.
 */
#include "Engine/AVEditor/Media/QMAVMediaEngine.h"

#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Engine/AVEditor/Media/QMAVWaveformReader.h"

#include <mutex>
#include <optional>

namespace {

// Members go in the reverse of their declaration: the queue, then the pool, then the cache,
// whichever was made first.
struct SharedObjects
{
    std::once_flag cacheMade;
    std::once_flag poolMade;
    std::once_flag queueMade;
    std::optional<QMAVProbeCache> cache;
    std::optional<QMAVDecoderPool> pool;
    std::optional<QMAVMediaQueue> queue;
};

SharedObjects &shared()
{
    // A function-local static is constructed on first call without a race, whichever thread calls
    // first.
    static SharedObjects objects;
    return objects;
}

} // namespace

QMAVProbeCache &QMAVMediaEngine::probeCache()
{
    SharedObjects &objects = shared();
    // call_once keeps two threads from constructing the cache twice; the optional then stays
    // engaged for the rest of the process.
    std::call_once(objects.cacheMade, [&objects] { objects.cache.emplace(); });
    return *objects.cache;
}

QMAVDecoderPool &QMAVMediaEngine::pool()
{
    SharedObjects &objects = shared();
    std::call_once(objects.poolMade, [&objects] { objects.pool.emplace(); });
    return *objects.pool;
}

QMAVMediaQueue &QMAVMediaEngine::queue()
{
    SharedObjects &objects = shared();
    std::call_once(objects.queueMade, [&objects] { objects.queue.emplace(); });
    return *objects.queue;
}

void QMAVMediaEngine::stop()
{
    SharedObjects &objects = shared();
    // An object that was never asked for is not made here just to be stopped.
    if (objects.queue)
        objects.queue->stop();
    QMAVWaveformReader::forgetPending();
    if (objects.pool)
        objects.pool->stop();
    QMAVInputFile::closeParked();
    if (objects.cache)
        objects.cache->clear();
}

void QMAVMediaEngine::resetForTests()
{
    stop();
    SharedObjects &objects = shared();
    if (objects.queue)
        objects.queue->resetForTests();
    if (objects.pool)
        objects.pool->resetForTests();
}
