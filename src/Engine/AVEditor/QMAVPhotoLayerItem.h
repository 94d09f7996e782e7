#pragma once

#include "Engine/AVEditor/QMAVBaseStackItem.h"

/**
 * @brief A still picture laid over the picture: on the overlay picture track,
 * or as the background picture of a title (QMAVRichTextItem::photoLayer).
 *
 * Its picture is a local file (`assetUrl`) or, for a title's background, a
 * picture of the application's resources named by `imageName`. A new one
 * lasts 2400/600 s.
 */
class QMAVPhotoLayerItem : public QMAVBaseStackItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVPhotoLayerItem");

    QMAVPhotoLayerItem();

    static std::shared_ptr<QMAVPhotoLayerItem> initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime);
    /** @brief A layer showing the resource picture @p imageName, covering the whole picture. */
    static std::shared_ptr<QMAVPhotoLayerItem> initWithImageName(const QString &imageName);
    static std::shared_ptr<QMAVPhotoLayerItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    QString archiveClassName() const override { return kArchiveClassName; }

    /** @brief Resource picture shown when the layer has no file; empty otherwise. */
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName) { m_imageName = imageName; bumpRevision(); }

    void encodeWithCoder(KeyedArchiver &coder) const override;

protected:
    QMAVPhotoLayerItem(const QMAVPhotoLayerItem &other) = default;
    QMAVPhotoLayerItem &operator=(const QMAVPhotoLayerItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;

private:
    QString m_imageName;
};
