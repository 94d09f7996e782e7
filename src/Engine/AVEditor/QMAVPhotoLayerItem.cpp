/*
 * Builds picture-layer items from a file, from a resource picture name, or from an archive. It
 * adds that name to what the stack-item base class archives and restores. Copying and restoring
 * work on the whole object, so the name goes with every copy and snapshot.
 */
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVItemArchive.h"

QMAVPhotoLayerItem::QMAVPhotoLayerItem()
{
    placeNewItem(kCMTimeZero);
}

std::shared_ptr<QMAVPhotoLayerItem> QMAVPhotoLayerItem::initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime)
{
    auto item = std::make_shared<QMAVPhotoLayerItem>();
    item->setSource(url);
    item->placeNewItem(atTime);
    return item;
}

std::shared_ptr<QMAVPhotoLayerItem> QMAVPhotoLayerItem::initWithImageName(const QString &imageName)
{
    auto item = std::make_shared<QMAVPhotoLayerItem>();
    item->placeNewItem(kCMTimeZero);
    item->m_imageName = imageName;
    item->setFrame(QRectF(QPointF(0, 0), QMAVDefaultSettings::playFrameSize()));
    return item;
}

std::shared_ptr<QMAVPhotoLayerItem> QMAVPhotoLayerItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVPhotoLayerItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVPhotoLayerItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVPhotoLayerItem(*this));
}

void QMAVPhotoLayerItem::encodeWithCoder(KeyedArchiver &coder) const
{
    QMAVBaseStackItem::encodeWithCoder(coder);
    coder.encodeString(QMAVArchiveKeys::imageName, m_imageName);
}

void QMAVPhotoLayerItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    QMAVBaseStackItem::decodeWithCoder(coder);
    // The name changes only when the archive holds one, so an archive without it leaves the name
    // empty, as it is on a new item.
    if (const auto value = QMAVItemArchive::readName(coder, QMAVArchiveKeys::imageName))
        m_imageName = *value;
}

bool QMAVPhotoLayerItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    const QMAVPhotoLayerItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    // Assignment is skipped when the snapshot is this very item; a snapshot of another class
    // leaves the item untouched and reports false.
    if (same != this)
        *this = *same;
    restoredFromSnapshot();
    return true;
}
