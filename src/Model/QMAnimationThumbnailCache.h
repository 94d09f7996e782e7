#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

/**
 * @brief The small pictures of the animation clips, fetched in the
 * background from their addresses and kept in memory.
 *
 * imageForUrl() answers at once: the picture when it is here, else a null
 * image while the fetch runs; thumbnailReady() tells when it arrived. An
 * address that failed (no answer, too large, not a picture) is not asked
 * for again in this run. Pictures are decoded with a size limit and kept
 * within a memory budget. Main thread only.
 */
class QMAnimationThumbnailCache : public QObject
{
    Q_OBJECT
public:
    /** @brief The largest picture decoded, in pixels per side. */
    static constexpr int kMaxSide = 2048;

    static QMAnimationThumbnailCache &sharedCache();
    /** @brief Tests: forgets the shared cache. */
    static void resetForTests();

    /** @brief The picture of @p url, or a null image (and a fetch starts unless one ran). */
    QImage imageForUrl(const QString &url);
    /** @brief Whether the picture of @p url is here. */
    bool contains(const QString &url) const { return m_images.contains(url); }

    /** @brief A picture read from @p data, or a null image when it is none or too large. Any thread. */
    static QImage decode(const QByteArray &data);

signals:
    void thumbnailReady(const QString &url);

private:
    QMAnimationThumbnailCache();

    QCache<QString, QImage> m_images;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};
