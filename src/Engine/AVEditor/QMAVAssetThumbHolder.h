#pragma once

#include "Engine/AVEditor/Media/QMAVAssetThumb.h"

#include <QString>

#include <memory>

/**
 * @brief The frame source an item holds for its file (`assetThumb`), made on
 * first use.
 *
 * A copy of an item gets a holder of its own (the copy makes its own frame
 * source when it is asked), so two items never share pending requests and
 * cancelling one clip's strip leaves the other's alone. A new path (an item
 * whose source changed) replaces the frame source. Main thread only, as
 * QMAVAssetThumb itself.
 */
class QMAVAssetThumbHolder
{
public:
    QMAVAssetThumbHolder() = default;
    QMAVAssetThumbHolder(const QMAVAssetThumbHolder &) {}
    QMAVAssetThumbHolder &operator=(const QMAVAssetThumbHolder &) { return *this; }

    /** @brief The frame source of @p path; null for an empty path. */
    QMAVAssetThumb *thumbForPath(const QString &path) const
    {
        if (path.isEmpty())
            return nullptr;
        if (!m_thumb || m_thumb->path() != path)
            m_thumb = std::make_unique<QMAVAssetThumb>(path);
        return m_thumb.get();
    }

private:
    mutable std::unique_ptr<QMAVAssetThumb> m_thumb;
};
