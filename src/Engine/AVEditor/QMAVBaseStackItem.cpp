/*
 * Gives overlay layers and title layers a picture rectangle that defaults from the source's size,
 * plus a mask name and a motion preset, and archives these after the base item's fields. The
 * constructor and every source change recompute the default frame. A frame read from an archive or
 * set by an edit therefore has to be applied after the source.
 */
#include "Engine/AVEditor/QMAVBaseStackItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVItemArchive.h"

#include <algorithm>
#include <cmath>

QMAVBaseStackItem::QMAVBaseStackItem()
    : m_frame(defaultFrameForSize(QSizeF()))
{
    setTrackID(QMAVTrackIDs::overlayPicture);
}

QRectF QMAVBaseStackItem::defaultFrameForSize(const QSizeF &naturalSize)
{
    const QSizeF picture = QMAVDefaultSettings::playFrameSize();
    const QSizeF box(picture.width() / 2.0, picture.height() / 2.0);
    QSizeF size = box;
    if (naturalSize.width() > 0 && naturalSize.height() > 0)
        size = naturalSize.scaled(box, Qt::KeepAspectRatio);
    // Centres the fitted size in the picture. For a 1920×1080 picture the box is 960×540: a
    // 1000×1000 source scales to 540×540 at (690, 270), and an unknown size takes the whole box at
    // (480, 270).
    return QRectF((picture.width() - size.width()) / 2.0, (picture.height() - size.height()) / 2.0, size.width(),
                  size.height());
}

void QMAVBaseStackItem::sourceDidChange()
{
    QSizeF natural(asset().naturalSize);
    // A quarter-turn rotation swaps width and height, so the frame follows the proportions as
    // shown.
    if (asset().rotationDegrees == 90 || asset().rotationDegrees == 270)
        natural.transpose();
    m_frame = defaultFrameForSize(natural);
}

void QMAVBaseStackItem::setFrame(const QRectF &frame)
{
    if (std::isfinite(frame.x()) && std::isfinite(frame.y()) && std::isfinite(frame.width())
        && std::isfinite(frame.height())) {
        m_frame = frame;
        bumpRevision();
    }
}

void QMAVBaseStackItem::encodeWithCoder(KeyedArchiver &coder) const
{
    namespace K = QMAVArchiveKeys;
    QMAVBaseItem::encodeWithCoder(coder);
    coder.encodeString(K::frame, QMAVItemArchive::rectToString(m_frame));
    coder.encodeString(K::maskImageName, m_maskImageName);
    coder.encodeInt(K::animationType, m_animationType);
}

void QMAVBaseStackItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    namespace K = QMAVArchiveKeys;
    using A = QMAVItemArchive;
    // Base decoding calls setSource, which resets the frame through sourceDidChange, so the
    // archived frame has to be read afterwards.
    QMAVBaseItem::decodeWithCoder(coder);
    if (const auto value = A::readRect(coder, K::frame))
        setFrame(*value);
    if (const auto value = A::readName(coder, K::maskImageName))
        m_maskImageName = *value;
    // Checked against the 32-bit range before the narrowing conversion.
    if (const auto value = A::readInt(coder, K::animationType); value && *value >= INT32_MIN && *value <= INT32_MAX)
        m_animationType = int(*value);
}
