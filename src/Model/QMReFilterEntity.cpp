/*
 * Builds filter templates from catalogue dictionaries. Each key goes through setValue_forKey,
 * which keeps filterType itself and passes every other key to the material base.
 */
#include "Model/QMReFilterEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"

QMReFilterEntity::QMReFilterEntity() = default;

std::shared_ptr<QMReFilterEntity> QMReFilterEntity::initWithDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMReFilterEntity>();
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

bool QMReFilterEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    if (key == QMAVCatalogueKeys::filterType) {
        if (const auto number = QMCatalogueValue::integer(value)) {
            m_filterType = *number;
            return true;
        }
        // When the value is not an integer, it is reported and filterType keeps its previous
        // value.
        refuse(key, value);
        return false;
    }
    return QMMaterialEntity::setValue_forKey(value, key);
}
