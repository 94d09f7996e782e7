/*
 * Declares the transition template, a material whose only field of its own is the engine
 * transition code read from the catalogue.
 */
#pragma once

#include "Model/QMMaterialEntity.h"

/** @brief A transition template: `transitionType` is the engine's transition code (QMAVEffectCodes::Transition). */
class QMReTransitionEntity : public QMMaterialEntity
{
public:
    QMReTransitionEntity();
    static std::shared_ptr<QMReTransitionEntity> initWithDictionary(const QVariantMap &dictionary);

    qint64 transitionType() const { return m_transitionType; }
    void setTransitionType(qint64 transitionType) { m_transitionType = transitionType; }

    bool setValue_forKey(const QVariant &value, const QString &key) override;

protected:
    const char *kindName() const override { return "transition"; }

private:
    /* Stays zero until a setter or the catalogue gives an integer for this key. */
    qint64 m_transitionType = 0;
};

using QMReTransitionEntityPtr = std::shared_ptr<QMReTransitionEntity>;
