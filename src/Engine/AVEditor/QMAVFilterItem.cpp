/*
 * A filter item adds a title and a filter code to the base item, writes them to and reads them
 * from keyed archives, and copies them back when restored from a snapshot of the same class.
 */
#include "Engine/AVEditor/QMAVFilterItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVItemArchive.h"

QMAVFilterItem::QMAVFilterItem()
{
    placeNewItem(kCMTimeZero);
}

std::shared_ptr<QMAVFilterItem> QMAVFilterItem::initWithTitle_filterType_atTime(const QString &title, int filterType,
                                                                                const CMTime &atTime)
{
    auto item = std::make_shared<QMAVFilterItem>();
    // Placed again at atTime, replacing the constructor's placement at zero.
    item->placeNewItem(atTime);
    item->m_title = title;
    item->m_filterType = filterType;
    return item;
}

std::shared_ptr<QMAVFilterItem> QMAVFilterItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVFilterItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVFilterItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVFilterItem(*this));
}

void QMAVFilterItem::encodeWithCoder(KeyedArchiver &coder) const
{
    QMAVBaseItem::encodeWithCoder(coder);
    coder.encodeString(QMAVArchiveKeys::title, m_title);
    coder.encodeInt(QMAVArchiveKeys::filterType, m_filterType);
}

void QMAVFilterItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    QMAVBaseItem::decodeWithCoder(coder);
    if (const auto value = QMAVItemArchive::readName(coder, QMAVArchiveKeys::title))
        m_title = *value;
    // A stored value outside the int range is ignored, leaving the code as it was (0 for a new
    // item).
    if (const auto value = QMAVItemArchive::readInt(coder, QMAVArchiveKeys::filterType);
        value && *value >= INT32_MIN && *value <= INT32_MAX)
        m_filterType = int(*value);
}

bool QMAVFilterItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    // A snapshot of another class returns false and leaves this item unchanged.
    const QMAVFilterItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    // Restoring from itself skips the self-assignment but still runs restoredFromSnapshot().
    if (same != this)
        *this = *same;
    restoredFromSnapshot();
    return true;
}
