#pragma once

#include "Engine/AVEditor/QMAVMainItem.h"

/**
 * @brief A still picture on the main track. A new one lasts 2400/600 s.
 */
class QMAVPhotoItem : public QMAVMainItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVPhotoItem");

    QMAVPhotoItem();

    /** @brief A still of @p url (a local picture file) starting at @p atTime. */
    static std::shared_ptr<QMAVPhotoItem> initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime);
    static std::shared_ptr<QMAVPhotoItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    QString archiveClassName() const override { return kArchiveClassName; }

protected:
    QMAVPhotoItem(const QMAVPhotoItem &other) = default;
    QMAVPhotoItem &operator=(const QMAVPhotoItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
};
