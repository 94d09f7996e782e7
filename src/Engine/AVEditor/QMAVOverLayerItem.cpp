/*
 * Implements the overlay item: construction at a time, copying, archiving and restoring from a
 * snapshot. The only state beyond the base item is the source name, which is archived under its
 * own key after the base item's fields and read back only when present.
 */
#include "Engine/AVEditor/QMAVOverLayerItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVItemArchive.h"

QMAVOverLayerItem::QMAVOverLayerItem()
{
    // The default constructor places a new item at time zero, and the factories start from it.
    placeNewItem(kCMTimeZero);
}

std::shared_ptr<QMAVOverLayerItem> QMAVOverLayerItem::initWithSourceName_atTime(const QString &sourceName,
                                                                                const CMTime &atTime)
{
    auto item = std::make_shared<QMAVOverLayerItem>();
    // Placed again at the requested time, after the constructor placed it at zero.
    item->placeNewItem(atTime);
    item->m_sourceName = sourceName;
    return item;
}

std::shared_ptr<QMAVOverLayerItem> QMAVOverLayerItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVOverLayerItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVOverLayerItem::copy() const
{
    // make_shared cannot reach the protected copy constructor, so the copy is made with new.
    return QMAVBaseItemPtr(new QMAVOverLayerItem(*this));
}

void QMAVOverLayerItem::encodeWithCoder(KeyedArchiver &coder) const
{
    // The base item's fields are written first, then the name, matching the read order in
    // decodeWithCoder().
    QMAVBaseItem::encodeWithCoder(coder);
    coder.encodeString(QMAVArchiveKeys::sourceName, m_sourceName);
}

void QMAVOverLayerItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    QMAVBaseItem::decodeWithCoder(coder);
    // A missing or unreadable name leaves the current one in place.
    if (const auto value = QMAVItemArchive::readName(coder, QMAVArchiveKeys::sourceName))
        m_sourceName = *value;
}

bool QMAVOverLayerItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    // When sameClass() gives null, nothing is changed and false is returned.
    const QMAVOverLayerItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    // Restoring from itself skips the self-assignment but still runs the restore hook.
    if (same != this)
        *this = *same;
    restoredFromSnapshot();
    return true;
}
