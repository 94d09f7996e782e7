/*
 * Builds text templates from catalogue dictionaries and serves their elements translated.
 * setValue_forKey turns the catalogue list into engine text items and keeps the background picture
 * name. textArray looks every element up in the language tables on each call, so the stored list
 * is never changed.
 */
#include "Model/QMReTextEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"
#include "Model/QMModelLog.h"
#include "Utils/AppSettings.h"

QMReTextEntity::QMReTextEntity() = default;

std::shared_ptr<QMReTextEntity> QMReTextEntity::initWithDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMReTextEntity>();
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

QList<QMAVTextItemPtr> QMReTextEntity::textArray() const
{
    QList<QMAVTextItemPtr> elements;
    elements.reserve(m_textArray.size());
    for (const QMAVTextItemPtr &element : m_textArray) {
        // A null element gets a null text and is passed through without being dereferenced.
        const QString text = element ? AppSettings::GetAppLang(element->text.toLower()) : QString();
        // A null result keeps the stored element itself. Only translated elements are copied, so a
        // stored element's text is never overwritten.
        if (text.isNull()) {
            elements.append(element);
            continue;
        }
        auto translated = std::make_shared<QMAVTextItem>(*element);
        translated->text = text;
        elements.append(translated);
    }
    return elements;
}

bool QMReTextEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    if (!value.isValid())
        return false;
    if (key == QMAVCatalogueKeys::textArray) {
        if (value.metaType().id() != QMetaType::QVariantList) {
            refuse(key, value);
            return false;
        }
        QList<QMAVTextItemPtr> elements;
        for (const QVariant &entry : value.toList()) {
            if (entry.metaType().id() != QMetaType::QVariantMap) {
                qCWarning(lcModel) << "template catalogue: a text element that is no dictionary is left out";
                continue;
            }
            elements.append(QMAVTextItem::initWithDictionary(entry.toMap()));
        }
        // The list is replaced whole, and only after every entry has been read; a list holding no
        // dictionaries leaves it empty.
        m_textArray = elements;
        return true;
    }
    if (key == QMAVCatalogueKeys::textBgImageName) {
        if (const auto text = QMCatalogueValue::text(value)) {
            m_textBgImageName = *text;
            return true;
        }
        refuse(key, value);
        return false;
    }
    return QMMaterialEntity::setValue_forKey(value, key);
}
