/*
 * Sets the three properties of a choice tile from catalogue values keyed by name; subclasses add
 * their own keys by overriding setValue_forKey and falling back to this one.
 */
#include "Model/QMEditBasicEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"
#include "Model/QMModelLog.h"

QMEditBasicEntity::QMEditBasicEntity() = default;
QMEditBasicEntity::~QMEditBasicEntity() = default;

bool QMEditBasicEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    // An absent value returns false before any key test, so it writes no log line.
    if (!value.isValid())
        return false;
    if (key == QMAVCatalogueKeys::imageName) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_imageName = *text;
            return true;
        }
    } else if (key == QMAVCatalogueKeys::title) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_title = *text;
            return true;
        }
    } else if (key == QMAVCatalogueKeys::selected) {
        if (const auto flag = QMCatalogueValue::flag(value)) {
            m_selected = *flag;
            return true;
        }
    }
    // Reached for an unknown key and for a known key whose value gave no text or flag.
    refuse(key, value);
    return false;
}

void QMEditBasicEntity::setValuesForKeysWithDictionary(const QVariantMap &dictionary)
{
    // Return values are dropped, so a refused key is only logged and the remaining keys are still
    // set.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        setValue_forKey(it.value(), it.key());
}

void QMEditBasicEntity::refuse(const QString &key, const QVariant &value) const
{
    qCWarning(lcModel).noquote() << "choice catalogue: refuses the key" << key << "with a value of kind"
                                 << value.metaType().name();
}
