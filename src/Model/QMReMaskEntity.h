#pragma once

#include "Model/QMEditBasicEntity.h"

/** @brief A mask shape tile: `sourceName` is the mask picture name written into a picture layer (empty: no mask). */
class QMReMaskEntity : public QMEditBasicEntity
{
public:
    QMReMaskEntity();
    static std::shared_ptr<QMReMaskEntity> initWithDictionary(const QVariantMap &dictionary);

    QString sourceName() const { return m_sourceName; }
    void setSourceName(const QString &sourceName) { m_sourceName = sourceName; }

    bool setValue_forKey(const QVariant &value, const QString &key) override;

private:
    QString m_sourceName;
};

using QMReMaskEntityPtr = std::shared_ptr<QMReMaskEntity>;
