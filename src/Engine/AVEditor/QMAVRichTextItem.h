#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVTextItem.h"

#include <QList>

class QMAVPhotoLayerItem;
class QMAVTextLayerItem;

/**
 * @brief A title on a text track: text layers over an optional background picture.
 *
 * `textArray` holds the title's text layers in drawing order, `photoLayer`
 * its background picture layer (null when the template has none). The layers
 * belong to the title: copy makes new layers with the same values, in the
 * same order. A new title lasts 2400/600 s.
 */
class QMAVRichTextItem : public QMAVBaseItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVRichTextItem");

    QMAVRichTextItem();

    /**
     * @brief A title named @p title with one text layer per element of @p textArray
     * and, when @p bgImageName is not empty, a background layer of that resource picture.
     */
    static std::shared_ptr<QMAVRichTextItem> initWithTitle_bgImageName_textArray_atTime(
        const QString &title, const QString &bgImageName, const QList<QMAVTextItemPtr> &textArray, const CMTime &atTime);
    static std::shared_ptr<QMAVRichTextItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Text; }
    QString archiveClassName() const override { return kArchiveClassName; }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; bumpRevision(); }
    QString bgImageName() const { return m_bgImageName; }

    QList<std::shared_ptr<QMAVTextLayerItem>> textArray() const { return m_textArray; }
    /** @brief Null entries are left out. */
    void setTextArray(const QList<std::shared_ptr<QMAVTextLayerItem>> &layers);
    std::shared_ptr<QMAVPhotoLayerItem> photoLayer() const { return m_photoLayer; }
    void setPhotoLayer(const std::shared_ptr<QMAVPhotoLayerItem> &layer) { m_photoLayer = layer; bumpRevision(); }

    /** @brief The largest revision of the title and its layers. */
    quint64 revision() const override;

    void encodeWithCoder(KeyedArchiver &coder) const override;

protected:
    QMAVRichTextItem(const QMAVRichTextItem &other);
    QMAVRichTextItem &operator=(const QMAVRichTextItem &other) = delete;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;

private:
    QString m_title;
    QString m_bgImageName;
    QList<std::shared_ptr<QMAVTextLayerItem>> m_textArray;
    std::shared_ptr<QMAVPhotoLayerItem> m_photoLayer;
};
