/*
 * Caches decoded thumbnails in a QCache whose cost is counted in kilobytes, alongside two sets:
 * addresses being fetched and addresses that failed. imageForUrl returns the cached picture or
 * starts one fetch through the shared HTTP client. The callback decodes the data, then either
 * stores the picture and emits thumbnailReady or marks the address as failed.
 */
#include "Model/QMAnimationThumbnailCache.h"

#include "Engine/Comm/QMHTTPClient.h"
#include "Model/QMModelLog.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

namespace {
std::unique_ptr<QMAnimationThumbnailCache> g_cache;
/** The memory budget of the pictures, in kilobytes (QCache's cost unit here). */
constexpr int kBudgetKilobytes = 48 * 1024;
} // namespace

QMAnimationThumbnailCache &QMAnimationThumbnailCache::sharedCache()
{
    if (!g_cache)
        g_cache.reset(new QMAnimationThumbnailCache);
    return *g_cache;
}

void QMAnimationThumbnailCache::resetForTests()
{
    g_cache.reset();
}

// The QCache's maximum cost is the budget in kilobytes, so about 48 MB of pixel data.
QMAnimationThumbnailCache::QMAnimationThumbnailCache()
    : m_images(kBudgetKilobytes)
{
}

QImage QMAnimationThumbnailCache::decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // size() reads only the header, so a picture that is too large or unreadable is refused before
    // its pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return QImage();
    return reader.read();
}

QImage QMAnimationThumbnailCache::imageForUrl(const QString &url)
{
    if (url.isEmpty())
        return QImage();
    if (const QImage *image = m_images.object(url))
        return *image;
    // A pending address does not start a second fetch; a failed one stays refused until the cache
    // is dropped.
    if (m_pending.contains(url) || m_failed.contains(url))
        return QImage();
    m_pending.insert(url);
    QPointer<QMAnimationThumbnailCache> self(this);
    QMHTTPClient::sharedClient().getData(url, [self, url](const QString &error, const QByteArray &data) {
        if (!self)
            return;
        self->m_pending.remove(url);
        const QImage image = error.isEmpty() ? decode(data) : QImage();
        if (image.isNull()) {
            if (error.isEmpty())
                qCWarning(lcModel).noquote() << "animation thumbnail" << url << "is no usable picture";
            self->m_failed.insert(url);
            return;
        }
        // The cost is the size in kilobytes, at least 1; for example a 100x100 ARGB32 picture
        // takes 40000 bytes, which costs 39.
        self->m_images.insert(url, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
        emit self->thumbnailReady(url);
    });
    return QImage();
}
