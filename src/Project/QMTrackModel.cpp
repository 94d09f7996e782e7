/*
 * Reads and writes a track in a keyed archive, makes deep copies of a track, and gets a track back
 * from a QVariant. Both numbers pass through low32Bits on reading and on writing, so a value that
 * does not fit in 32 bits comes back changed.
 */
#include "Project/QMTrackModel.h"

#include <QVariantList>

namespace {

const QString kIndexItemKey = QStringLiteral("indexItem");
const QString kTrackTypeKey = QStringLiteral("trackType");
const QString kMuteKey = QStringLiteral("Mute");
const QString kTrackItemsKey = QStringLiteral("trackItems");

// The archive keeps both numbers as 32-bit integers: the low 32 bits on
// writing, widened with their sign on reading.
qint64 low32Bits(quint64 value)
{
    // For example, 0x100000005 gives 5, and 0xFFFFFFFF gives -1.
    return static_cast<qint32>(static_cast<quint32>(value & 0xffffffffu));
}

} // namespace

QMTrackModelPtr QMTrackModel::initWithCoder(const KeyedUnarchiver &coder)
{
    auto track = std::make_shared<QMTrackModel>();
    track->m_indexItem = low32Bits(static_cast<quint64>(coder.decodeInt(kIndexItemKey, 0)));
    track->m_trackType = static_cast<QMAVTrackCodeValue>(low32Bits(static_cast<quint64>(coder.decodeInt(kTrackTypeKey, 0))));
    track->m_Mute = coder.decodeBool(kMuteKey, false);
    const QVariant items = coder.decodeValue(kTrackItemsKey);
    // A value that is not a list reads as no items; elements that are not engine items are dropped
    // one by one.
    if (items.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant &element : items.toList()) {
            if (QMAVBaseItemPtr item = QMAVBaseItem::fromVariant(element))
                track->m_trackItems.append(std::move(item));
        }
    }
    return track;
}

void QMTrackModel::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeInt(kIndexItemKey, low32Bits(static_cast<quint64>(m_indexItem)));
    coder.encodeInt(kTrackTypeKey, low32Bits(m_trackType));
    coder.encodeBool(kMuteKey, m_Mute);
    QVariantList items;
    items.reserve(m_trackItems.size());
    for (const QMAVBaseItemPtr &item : m_trackItems) {
        // Null items are skipped, so the archive can hold fewer items than the list.
        if (item)
            items.append(QVariant::fromValue(ArchivablePtr(item)));
    }
    coder.encodeValue(kTrackItemsKey, items);
}

bool QMTrackModel::itemFitsTrack(const QMAVBaseItem &item) const
{
    return hasValidTrackType() && item.trackCode() == trackCode();
}

QMTrackModelPtr QMTrackModel::copy() const
{
    // The copy constructor shares the item pointers. The loop then replaces each one with its own
    // copy, so edits to the original never reach this copy.
    auto track = std::make_shared<QMTrackModel>(*this);
    for (QMAVBaseItemPtr &item : track->m_trackItems) {
        if (item)
            item = item->copy();
    }
    return track;
}

QVariant QMTrackModel::toVariant(const QMTrackModelPtr &track)
{
    return QVariant::fromValue(track);
}

QMTrackModelPtr QMTrackModel::fromVariant(const QVariant &value)
{
    // The carried pointer is taken directly; an archived object is accepted only if it really is a
    // QMTrackModel.
    if (value.metaType() == QMetaType::fromType<QMTrackModelPtr>())
        return value.value<QMTrackModelPtr>();
    if (value.metaType() == QMetaType::fromType<ArchivablePtr>())
        return std::dynamic_pointer_cast<QMTrackModel>(value.value<ArchivablePtr>());
    return nullptr;
}
