/*
 * Makes still-picture items for the main track, either new from a file at a given time or read
 * back from an archive, and copies or restores them whole from a snapshot of the same class.
 */
#include "Engine/AVEditor/QMAVPhotoItem.h"

QMAVPhotoItem::QMAVPhotoItem()
{
    placeNewItem(kCMTimeZero);
}

std::shared_ptr<QMAVPhotoItem> QMAVPhotoItem::initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime)
{
    auto item = std::make_shared<QMAVPhotoItem>();
    item->setSource(url);
    item->placeNewItem(atTime);
    return item;
}

std::shared_ptr<QMAVPhotoItem> QMAVPhotoItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVPhotoItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVPhotoItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVPhotoItem(*this));
}

bool QMAVPhotoItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    const QMAVPhotoItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    // Assignment is skipped when the snapshot is this very item, but restoredFromSnapshot runs in
    // both cases.
    if (same != this)
        *this = *same;
    restoredFromSnapshot();
    return true;
}
