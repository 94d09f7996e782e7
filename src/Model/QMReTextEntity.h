#pragma once

#include "Engine/AVEditor/QMAVTextItem.h"
#include "Model/QMMaterialEntity.h"

#include <QList>

/**
 * @brief A text template: its text elements (`textArray`, one engine text
 * element per catalogue dictionary, in order) and the name of its background
 * picture (`textBgImageName`, empty for none).
 */
class QMReTextEntity : public QMMaterialEntity
{
public:
    QMReTextEntity();
    static std::shared_ptr<QMReTextEntity> initWithDictionary(const QVariantMap &dictionary);

    /**
     * @brief The text elements, each sample text in the current language:
     * like the template's title it is looked up by its text in lower case
     * ("Your Title Here" → "your title here") and kept when no table has it.
     * Elements with a translation are copies; the stored ones stay as read.
     */
    QList<QMAVTextItemPtr> textArray() const;
    void setTextArray(const QList<QMAVTextItemPtr> &textArray) { m_textArray = textArray; }
    QString textBgImageName() const { return m_textBgImageName; }
    void setTextBgImageName(const QString &name) { m_textBgImageName = name; }

    /**
     * @brief An absent value is ignored. "textArray" takes a list of
     * dictionaries and makes one engine element of each (entries that are not
     * dictionaries are left out); every other key goes to the base.
     */
    bool setValue_forKey(const QVariant &value, const QString &key) override;

protected:
    const char *kindName() const override { return "text"; }

private:
    QList<QMAVTextItemPtr> m_textArray;
    QString m_textBgImageName;
};

using QMReTextEntityPtr = std::shared_ptr<QMReTextEntity>;
