/*
 * Keeps decoded key-frame pictures in one mutex-guarded list, most recently used first, and trims
 * the list to kBudgetBytes on every keep(). A picture is matched by the size and format of the
 * requests it answers, while its image is stored at keptSize() of that size, so lookups compare
 * request sizes, not image sizes. nearest() moves its answer to the front, and that is what makes
 * the trimming in keep() drop the least recently used pictures.
 */
#include "Engine/AVEditor/Media/QMAVKeyPictures.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Example: 1280x720 has at least 640*360 pixels, so it is kept at 640x360. 1279x719 also becomes
// 640x360, because odd sides round up. 320x180 stays as it is. The product is taken in qint64 so
// that large sides cannot overflow int.
QSize QMAVKeyPictures::keptSize(QSize size)
{
    if (qint64(size.width()) * size.height() < qint64(640) * 360)
        return size;
    return QSize(std::max(1, (size.width() + 1) / 2), std::max(1, (size.height() + 1) / 2));
}

int QMAVKeyPictures::capacity(QSize size)
{
    const QSize kept = keptSize(size);
    // Counts four bytes a pixel and at least 1, so an empty size cannot divide by zero. Example:
    // 1280x720 is kept at 640x360, which is 921600 bytes, and 25165824 / 921600 gives 27.
    const qsizetype bytes = std::max<qsizetype>(1, qsizetype(kept.width()) * kept.height() * 4);
    return int(std::clamp<qsizetype>(kBudgetBytes / bytes, 1, std::numeric_limits<int>::max()));
}

std::optional<QMAVKeyPictures::Picture> QMAVKeyPictures::nearest(double seconds, QSize size, QImage::Format format)
{
    std::lock_guard lock(m_mutex);
    auto nearest = m_pictures.end();
    double best = std::numeric_limits<double>::infinity();
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        if (it->size != size || it->format != format)
            continue;
        const double distance = std::abs(it->seconds - seconds);
        if (distance < best) {
            best = distance;
            nearest = it;
        }
    }
    if (nearest == m_pictures.end())
        return std::nullopt;
    // splice relinks the node to the front without copying it, so the picture becomes the most
    // recently used; the copy is returned under the same lock.
    m_pictures.splice(m_pictures.begin(), m_pictures, nearest);
    return m_pictures.front();
}

bool QMAVKeyPictures::holds(double from, double to, QSize size, QImage::Format format) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_pictures.begin(), m_pictures.end(), [&](const Picture &picture) {
        // The range is half-open, so a picture that lies exactly on the boundary between two key
        // frames' ranges counts only for the later one.
        return picture.size == size && picture.format == format && picture.seconds >= from && picture.seconds < to;
    });
}

void QMAVKeyPictures::keep(double seconds, QSize size, QImage::Format format, const QImage &image)
{
    const QSize kept = keptSize(size);
    // Scaled outside the lock: the other thread only waits for the list.
    const QImage picture = image.size() == kept
                               ? image
                               : image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A null picture is dropped without touching the list.
    if (picture.isNull())
        return;
    std::lock_guard lock(m_mutex);
    // A picture of the same time, size and format is replaced, so repeated keeps of one key frame
    // never hold it twice.
    const auto same = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture &held) {
        return held.seconds == seconds && held.size == size && held.format == format;
    });
    if (same != m_pictures.end())
        m_pictures.erase(same);
    m_pictures.push_front(Picture{seconds, size, format, picture});
    // Sums image bytes from the newest picture on; the first picture past the budget and every
    // older one are erased. The newest is never erased, even when it alone exceeds the budget.
    qsizetype bytes = 0;
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        bytes += it->image.sizeInBytes();
        if (it != m_pictures.begin() && bytes > kBudgetBytes) {
            m_pictures.erase(it, m_pictures.end());
            return;
        }
    }
}

int QMAVKeyPictures::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_pictures.size());
}

void QMAVKeyPictures::clear()
{
    std::lock_guard lock(m_mutex);
    m_pictures.clear();
}
