/*
 * Builds mask tiles from catalogue dictionaries. setValue_forKey keeps sourceName itself and hands
 * every other key to the edit base, not to the material base.
 */
#include "Model/QMReMaskEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"

QMReMaskEntity::QMReMaskEntity() = default;

std::shared_ptr<QMReMaskEntity> QMReMaskEntity::initWithDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMReMaskEntity>();
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

bool QMReMaskEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    // An invalid QVariant is dropped before any key is tested, so it is neither stored nor
    // reported, and the call returns false.
    if (!value.isValid())
        return false;
    if (key == QMAVCatalogueKeys::sourceName) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_sourceName = *text;
            return true;
        }
        refuse(key, value);
        return false;
    }
    return QMEditBasicEntity::setValue_forKey(value, key);
}
