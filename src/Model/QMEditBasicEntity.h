#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

/**
 * @brief One choice tile of the edit panels (a mask shape or a motion preset).
 *
 * Made from a catalogue dictionary like the templates; the title is shown
 * as stored. The entities live as long as the template store, so the `selected`
 * mark set in one panel is seen by every panel showing the same list. Main
 * thread.
 */
class QMEditBasicEntity
{
public:
    virtual ~QMEditBasicEntity();

    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName) { m_imageName = imageName; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    /**
     * @brief Sets @p value on the property named @p key; an absent value is ignored.
     * @return false (with a log line) for an unknown key or a value of the wrong kind.
     */
    virtual bool setValue_forKey(const QVariant &value, const QString &key);
    /** @brief As setValue_forKey; these entities have no nested properties. */
    bool setValue_forKeyPath(const QVariant &value, const QString &keyPath) { return setValue_forKey(value, keyPath); }

protected:
    QMEditBasicEntity();
    void setValuesForKeysWithDictionary(const QVariantMap &dictionary);
    void refuse(const QString &key, const QVariant &value) const;

private:
    QString m_imageName;
    QString m_title;
    bool m_selected = false;
};

using QMEditBasicEntityPtr = std::shared_ptr<QMEditBasicEntity>;

Q_DECLARE_METATYPE(QMEditBasicEntityPtr)
