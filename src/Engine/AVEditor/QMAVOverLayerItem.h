/*
 * Declares the overlay item, a base item that also names the overlay look to draw. It reports the
 * overlay track code and its archive class name. Copies are made only through copy(), and
 * restoring goes through restoreFrom().
 */
#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

/**
 * @brief An overlay on an overlay track: an animated look over the whole
 * picture, named by `sourceName` (QMAVEffectCodes overlay names). A new one
 * lasts 2400/600 s.
 */
class QMAVOverLayerItem : public QMAVBaseItem
{
public:
    /* Returned by archiveClassName(), so the archive can record which class wrote the entry. */
    static inline const QString kArchiveClassName = QStringLiteral("QMAVOverLayerItem");

    QMAVOverLayerItem();

    static std::shared_ptr<QMAVOverLayerItem> initWithSourceName_atTime(const QString &sourceName,
                                                                        const CMTime &atTime);
    static std::shared_ptr<QMAVOverLayerItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Overlay; }
    QString archiveClassName() const override { return kArchiveClassName; }

    QString sourceName() const { return m_sourceName; }
    /* Every change to the name goes through bumpRevision(). */
    void setSourceName(const QString &sourceName) { m_sourceName = sourceName; bumpRevision(); }

    void encodeWithCoder(KeyedArchiver &coder) const override;

protected:
    /* The copy operations are protected, so outside code copies only through copy(). Being
       defaulted, they copy the base item's state as well. */
    QMAVOverLayerItem(const QMAVOverLayerItem &other) = default;
    QMAVOverLayerItem &operator=(const QMAVOverLayerItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;

private:
    QString m_sourceName;
};
