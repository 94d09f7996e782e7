/*
 * Declares the overlay template, a material whose own field is the engine overlay name and whose
 * kind name is "overlay".
 */
#pragma once

#include "Model/QMMaterialEntity.h"

/** @brief An overlay template: `sourceName` is the engine's overlay name (QMAVEffectCodes overlays). */
class QMReOverLayerEntity : public QMMaterialEntity
{
public:
    QMReOverLayerEntity();
    static std::shared_ptr<QMReOverLayerEntity> initWithDictionary(const QVariantMap &dictionary);

    QString sourceName() const { return m_sourceName; }
    void setSourceName(const QString &sourceName) { m_sourceName = sourceName; }

    bool setValue_forKey(const QVariant &value, const QString &key) override;

protected:
    const char *kindName() const override { return "overlay"; }

private:
    /* Stays empty until a setter or the catalogue gives a text value for this key. */
    QString m_sourceName;
};

using QMReOverLayerEntityPtr = std::shared_ptr<QMReOverLayerEntity>;
