#pragma once

#include "Model/QMEditBasicEntity.h"

/** @brief A motion preset tile: `motionType` is the preset code handed to an item's `setAnimationType` (0: none). */
class QMImageMotionEntity : public QMEditBasicEntity
{
public:
    QMImageMotionEntity();
    static std::shared_ptr<QMImageMotionEntity> initWithDictionary(const QVariantMap &dictionary);

    qint64 motionType() const { return m_motionType; }
    void setMotionType(qint64 motionType) { m_motionType = motionType; }

    bool setValue_forKey(const QVariant &value, const QString &key) override;

private:
    qint64 m_motionType = 0;
};

using QMImageMotionEntityPtr = std::shared_ptr<QMImageMotionEntity>;
