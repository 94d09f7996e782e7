/*
 * Builds overlay templates from catalogue dictionaries. sourceName is taken here as text, and
 * every other key goes through the material base.
 */
#include "Model/QMReOverLayerEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"

QMReOverLayerEntity::QMReOverLayerEntity() = default;

std::shared_ptr<QMReOverLayerEntity> QMReOverLayerEntity::initWithDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMReOverLayerEntity>();
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

bool QMReOverLayerEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    if (key == QMAVCatalogueKeys::sourceName) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_sourceName = *text;
            return true;
        }
        // When the value is not text, it is reported and the name keeps its previous value; no
        // separate check for an absent value comes first.
        refuse(key, value);
        return false;
    }
    return QMMaterialEntity::setValue_forKey(value, key);
}
