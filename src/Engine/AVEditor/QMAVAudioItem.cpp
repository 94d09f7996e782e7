/*
 * Builds sound clips. A new one starts at time zero on the default audio track; the factories then
 * set its source and place it, or decode it from an archive. copy() and restoreFrom() rely on the
 * protected member-wise copy.
 */
#include "Engine/AVEditor/QMAVAudioItem.h"

QMAVAudioItem::QMAVAudioItem()
{
    placeNewItem(kCMTimeZero);
    setTrackID(kDefaultTrackID);
}

std::shared_ptr<QMAVAudioItem> QMAVAudioItem::initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime)
{
    auto item = std::make_shared<QMAVAudioItem>();
    item->setSource(url);
    item->placeNewItem(atTime);
    return item;
}

std::shared_ptr<QMAVAudioItem> QMAVAudioItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVAudioItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVAudioItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVAudioItem(*this));
}

bool QMAVAudioItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    const QMAVAudioItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    // Assignment is skipped when the snapshot is this item itself; restoredFromSnapshot() runs in
    // both cases.
    if (same != this)
        *this = *same;
    restoredFromSnapshot();
    return true;
}
