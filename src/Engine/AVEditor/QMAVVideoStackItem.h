#pragma once

#include "Engine/AVEditor/QMAVAssetThumbHolder.h"
#include "Engine/AVEditor/QMAVBaseStackItem.h"

/**
 * @brief A video laid over the picture (overlay picture track). A new one
 * covers its whole file at normal speed.
 */
class QMAVVideoStackItem : public QMAVBaseStackItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVVideoStackItem");

    QMAVVideoStackItem();

    static std::shared_ptr<QMAVVideoStackItem> initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime);
    static std::shared_ptr<QMAVVideoStackItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    bool hasTimedSource() const override { return true; }
    QString archiveClassName() const override { return kArchiveClassName; }

    /** @brief The frame source of the item's file (made on first use); null without a file. */
    QMAVAssetThumb *assetThumb() const { return m_assetThumb.thumbForPath(assetPath()); }

protected:
    QMAVVideoStackItem(const QMAVVideoStackItem &other) = default;
    QMAVVideoStackItem &operator=(const QMAVVideoStackItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;

private:
    QMAVAssetThumbHolder m_assetThumb;
};
