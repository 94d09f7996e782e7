#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

/**
 * @brief A filter on a filter track: a look (QMAVEffectCodes filter code)
 * applied to the whole picture while it lasts. A new one lasts 2400/600 s.
 */
class QMAVFilterItem : public QMAVBaseItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVFilterItem");

    QMAVFilterItem();

    static std::shared_ptr<QMAVFilterItem> initWithTitle_filterType_atTime(const QString &title, int filterType,
                                                                           const CMTime &atTime);
    static std::shared_ptr<QMAVFilterItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Filter; }
    QString archiveClassName() const override { return kArchiveClassName; }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; bumpRevision(); }
    /** @brief The filter code; above 99 a shader filter. */
    int filterType() const { return m_filterType; }
    void setFilterType(int filterType) { m_filterType = filterType; bumpRevision(); }

    void encodeWithCoder(KeyedArchiver &coder) const override;

protected:
    QMAVFilterItem(const QMAVFilterItem &other) = default;
    QMAVFilterItem &operator=(const QMAVFilterItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;

private:
    QString m_title;
    int m_filterType = 0;
};
