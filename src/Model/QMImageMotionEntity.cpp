/*
 * Builds motion preset tiles from a catalogue dictionary, adding the integer motionType key to the
 * base tile's keys.
 */
#include "Model/QMImageMotionEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"

QMImageMotionEntity::QMImageMotionEntity() = default;

std::shared_ptr<QMImageMotionEntity> QMImageMotionEntity::initWithDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMImageMotionEntity>();
    // The base loop calls setValue_forKey virtually on the finished object, so motionType reaches
    // the override below.
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

bool QMImageMotionEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    if (!value.isValid())
        return false;
    if (key == QMAVCatalogueKeys::motionType) {
        if (const auto number = QMCatalogueValue::integer(value)) {
            m_motionType = *number;
            return true;
        }
        // A motionType that gives no integer is refused here rather than passed to the base.
        refuse(key, value);
        return false;
    }
    return QMEditBasicEntity::setValue_forKey(value, key);
}
