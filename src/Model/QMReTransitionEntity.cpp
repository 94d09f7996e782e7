/*
 * Builds transition templates from catalogue dictionaries. setValue_forKey keeps transitionType
 * itself and passes every other key to the material base.
 */
#include "Model/QMReTransitionEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"

QMReTransitionEntity::QMReTransitionEntity() = default;

std::shared_ptr<QMReTransitionEntity> QMReTransitionEntity::initWithDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMReTransitionEntity>();
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

bool QMReTransitionEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    if (key == QMAVCatalogueKeys::transitionType) {
        if (const auto number = QMCatalogueValue::integer(value)) {
            m_transitionType = *number;
            return true;
        }
        // When the value is not an integer, it is reported and transitionType keeps its previous
        // value.
        refuse(key, value);
        return false;
    }
    return QMMaterialEntity::setValue_forKey(value, key);
}
