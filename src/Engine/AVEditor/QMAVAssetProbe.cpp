/*
 * Answers what an item's source file holds. probe() copies the installed provider under a mutex
 * and calls it outside the lock, or falls back to defaultProbe. defaultProbe turns the cached
 * media probe into a QMAVAssetInfo at the engine's timescale.
 */
#include "Engine/AVEditor/QMAVAssetProbe.h"

#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_providerMutex;
QMAVAssetProbe::Provider g_provider;

} // namespace

QMAVAssetInfo QMAVAssetProbe::probe(const QString &localPath)
{
    if (localPath.isEmpty())
        return {};
    // The provider is copied out so that it runs without the mutex held: a slow provider does not
    // block setProvider, and a provider that calls setProvider does not lock the mutex twice.
    Provider provider;
    {
        QMutexLocker locker(&g_providerMutex);
        provider = g_provider;
    }
    return provider ? provider(localPath) : defaultProbe(localPath);
}

void QMAVAssetProbe::setProvider(Provider provider)
{
    QMutexLocker locker(&g_providerMutex);
    g_provider = std::move(provider);
}

void QMAVAssetProbe::resetProvider()
{
    setProvider({});
}

QMAVAssetInfo QMAVAssetProbe::defaultProbe(const QString &localPath)
{
    const QMAVMediaInfo media = QMAVProbeCache::shared().probe(localPath);
    QMAVAssetInfo info;
    if (!media.valid)
        return info;
    info.valid = true;
    const CMTime length = CMTimeMakeWithSeconds(media.durationSeconds, kEngineTimescale);
    // Stills, invalid lengths and lengths that round to zero units of 1/600 s keep the default
    // zero duration.
    if (!media.isStill && length.isValid() && length.value > 0)
        info.duration = length;
    info.hasVideo = media.hasVideo;
    info.hasAudio = media.hasAudio;
    info.isStill = media.isStill;
    info.naturalSize = media.naturalSize;
    info.rotationDegrees = media.rotationDegrees;
    return info;
}
