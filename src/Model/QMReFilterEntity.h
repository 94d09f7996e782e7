/*
 * Declares the filter template, a material whose only field of its own is the engine filter code
 * read from the catalogue.
 */
#pragma once

#include "Model/QMMaterialEntity.h"

/** @brief A filter template: `filterType` is the engine's filter code (QMAVEffectCodes::Filter). */
class QMReFilterEntity : public QMMaterialEntity
{
public:
    QMReFilterEntity();
    static std::shared_ptr<QMReFilterEntity> initWithDictionary(const QVariantMap &dictionary);

    qint64 filterType() const { return m_filterType; }
    void setFilterType(qint64 filterType) { m_filterType = filterType; }

    bool setValue_forKey(const QVariant &value, const QString &key) override;

protected:
    const char *kindName() const override { return "filter"; }

private:
    /* Stays zero until a setter or the catalogue gives an integer for this key. */
    qint64 m_filterType = 0;
};

using QMReFilterEntityPtr = std::shared_ptr<QMReFilterEntity>;
