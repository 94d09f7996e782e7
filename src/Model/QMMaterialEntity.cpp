/*
 * Holds what all effect templates share and fills it from a catalogue dictionary; subclasses give
 * kindName for the log lines and may override setValue_forKey, which the dictionary loop calls
 * virtually.
 */
#include "Model/QMMaterialEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"
#include "Model/QMModelLog.h"
#include "Utils/AppSettings.h"

QMMaterialEntity::QMMaterialEntity() = default;
QMMaterialEntity::~QMMaterialEntity() = default;

QString QMMaterialEntity::title() const
{
    // The lower-cased stored title is the language key, e.g. "Fade" is looked up as "fade"; only a
    // null result falls back to the stored title, so an empty text found for the key is shown as
    // empty.
    const QString text = AppSettings::GetAppLang(m_title.toLower());
    return text.isNull() ? m_title : text;
}

bool QMMaterialEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    if (key == QMAVCatalogueKeys::title) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_title = *text;
            return true;
        }
    } else if (key == QMAVCatalogueKeys::imageName) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_imageName = *text;
            return true;
        }
    } else if (key == QMAVCatalogueKeys::previewPath) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_previewPath = *text;
            return true;
        }
    } else if (key == QMAVCatalogueKeys::resourceIndex) {
        if (const auto number = QMCatalogueValue::integer(value)) {
            m_resourceIndex = *number;
            return true;
        }
    }
    // Unknown keys and values that gave no text or integer both end here with false.
    refuse(key, value);
    return false;
}

void QMMaterialEntity::setValuesForKeysWithDictionary(const QVariantMap &dictionary)
{
    // A QVariantMap keeps its keys sorted, so keys are set in that order, and a refused key does
    // not stop the rest.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        setValue_forKey(it.value(), it.key());
}

void QMMaterialEntity::refuse(const QString &key, const QVariant &value) const
{
    qCWarning(lcModel).noquote() << "template catalogue:" << kindName() << "refuses the key" << key
                                 << "with a value of kind" << value.metaType().name();
}
