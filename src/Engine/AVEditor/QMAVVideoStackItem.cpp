/*
 * Creates overlay video items (empty, from a file at a time, or from an archive) and copies or
 * restores them through the class's own copy constructor and assignment.
 */
#include "Engine/AVEditor/QMAVVideoStackItem.h"

QMAVVideoStackItem::QMAVVideoStackItem()
{
    placeNewItem(kCMTimeZero);
}

std::shared_ptr<QMAVVideoStackItem> QMAVVideoStackItem::initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime)
{
    auto item = std::make_shared<QMAVVideoStackItem>();
    item->setSource(url);
    // The constructor already placed the item at zero; placing it again after setSource puts it at
    // the requested time.
    item->placeNewItem(atTime);
    return item;
}

std::shared_ptr<QMAVVideoStackItem> QMAVVideoStackItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVVideoStackItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVVideoStackItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVVideoStackItem(*this));
}

bool QMAVVideoStackItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    const QMAVVideoStackItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    if (same != this)
        *this = *same;
    restoredFromSnapshot();
    return true;
}
