/*
 * Implements the title item. Its text layers and its optional background layer are owned values:
 * the copy constructor and copy() duplicate them, they are archived with the title, and they are
 * restored from a snapshot. A title's revision is the largest of its own and its layers'
 * revisions, so a change in any layer shows as a change of the title. Restoring keeps the existing
 * layer objects when the layer counts match and each layer restores in place; otherwise it
 * replaces them with copies.
 */
#include "Engine/AVEditor/QMAVRichTextItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"

#include <algorithm>

QMAVRichTextItem::QMAVRichTextItem()
{
    placeNewItem(kCMTimeZero);
}

QMAVRichTextItem::QMAVRichTextItem(const QMAVRichTextItem &other)
    : QMAVBaseItem(other)
    , m_title(other.m_title)
    , m_bgImageName(other.m_bgImageName)
{
    for (const auto &layer : other.m_textArray)
        m_textArray.append(std::static_pointer_cast<QMAVTextLayerItem>(layer->copy()));
    if (other.m_photoLayer)
        m_photoLayer = std::static_pointer_cast<QMAVPhotoLayerItem>(other.m_photoLayer->copy());
}

std::shared_ptr<QMAVRichTextItem> QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
    const QString &title, const QString &bgImageName, const QList<QMAVTextItemPtr> &textArray, const CMTime &atTime)
{
    auto item = std::make_shared<QMAVRichTextItem>();
    // Placement runs again with the requested time after the constructor placed the item at zero.
    item->placeNewItem(atTime);
    item->m_title = title;
    item->m_bgImageName = bgImageName;
    for (const QMAVTextItemPtr &element : textArray)
        if (element)
            item->m_textArray.append(QMAVTextLayerItem::initWithTextItem(*element));
    // A background layer is made only for a non-empty image name.
    if (!bgImageName.isEmpty())
        item->m_photoLayer = QMAVPhotoLayerItem::initWithImageName(bgImageName);
    return item;
}

std::shared_ptr<QMAVRichTextItem> QMAVRichTextItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVRichTextItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVRichTextItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVRichTextItem(*this));
}

void QMAVRichTextItem::setTextArray(const QList<std::shared_ptr<QMAVTextLayerItem>> &layers)
{
    m_textArray.clear();
    // The list is replaced, not merged, with null layers dropped, and the revision rises once for
    // the whole change.
    for (const auto &layer : layers)
        if (layer)
            m_textArray.append(layer);
    bumpRevision();
}

quint64 QMAVRichTextItem::revision() const
{
    quint64 latest = QMAVBaseItem::revision();
    // Layers keep their own revisions, so an edit inside a layer raises the title's revision
    // without the title being touched.
    for (const auto &layer : m_textArray)
        latest = std::max(latest, layer->revision());
    if (m_photoLayer)
        latest = std::max(latest, m_photoLayer->revision());
    return latest;
}

void QMAVRichTextItem::encodeWithCoder(KeyedArchiver &coder) const
{
    namespace K = QMAVArchiveKeys;
    QMAVBaseItem::encodeWithCoder(coder);
    coder.encodeString(K::title, m_title);
    coder.encodeString(K::bgImageName, m_bgImageName);
    QVariantList layers;
    for (const auto &layer : m_textArray)
        layers.append(QVariant::fromValue(ArchivablePtr(layer)));
    coder.encodeValue(K::textArray, layers);
    if (m_photoLayer)
        coder.encodeObject(K::photoLayer, m_photoLayer);
}

void QMAVRichTextItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    namespace K = QMAVArchiveKeys;
    using A = QMAVItemArchive;
    QMAVBaseItem::decodeWithCoder(coder);
    if (const auto value = A::readName(coder, K::title))
        m_title = *value;
    if (const auto value = A::readName(coder, K::bgImageName))
        m_bgImageName = *value;
    const QVariant layers = coder.decodeValue(K::textArray);
    // A value that is not a list adds no layers, and elements that do not decode as text layers
    // are skipped.
    if (layers.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &element : layers.toList())
            if (auto layer = QMAVBaseItem::fromVariantAs<QMAVTextLayerItem>(element))
                m_textArray.append(layer);
    }
    m_photoLayer = coder.decodeObjectOfClass<QMAVPhotoLayerItem>(K::photoLayer);
}

bool QMAVRichTextItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    const QMAVRichTextItem *same = sameClass(*this, snapshot);
    // A snapshot of another class restores nothing and answers false.
    if (!same)
        return false;
    // Restoring from itself changes nothing and counts as success.
    if (same == this)
        return true;
    QMAVBaseItem::operator=(*same);
    m_title = same->m_title;
    m_bgImageName = same->m_bgImageName;
    // The layers stay the same objects where they can (the picture's boxes
    // hold them); each takes the settings of its snapshot.
    bool inPlace = m_textArray.size() == same->m_textArray.size();
    for (qsizetype i = 0; inPlace && i < m_textArray.size(); ++i)
        inPlace = static_cast<QMAVBaseItem &>(*m_textArray.at(i)).restoreFrom(*same->m_textArray.at(i));
    // Any mismatch replaces every layer with a fresh copy, including layers that already restored
    // in place.
    if (!inPlace) {
        m_textArray.clear();
        for (const auto &layer : same->m_textArray)
            m_textArray.append(std::static_pointer_cast<QMAVTextLayerItem>(layer->copy()));
    }
    // The background layer follows the snapshot: it is removed when the snapshot has none,
    // restored in place when that works, and copied otherwise.
    if (!same->m_photoLayer)
        m_photoLayer.reset();
    else if (!m_photoLayer || !static_cast<QMAVBaseItem &>(*m_photoLayer).restoreFrom(*same->m_photoLayer))
        m_photoLayer = std::static_pointer_cast<QMAVPhotoLayerItem>(same->m_photoLayer->copy());
    restoredFromSnapshot();
    return true;
}
