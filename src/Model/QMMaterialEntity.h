#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

/**
 * @brief One template of the effect libraries (text, filter, overlay,
 * transition, animation clip), made from a catalogue dictionary.
 *
 * Each key of the dictionary is set on the property of that name
 * (setValue_forKey). A key no property has, or a value of the wrong kind, is
 * no valid catalogue content: it is left out with a log line. Entities are
 * shared (QMMaterialEntityPtr) and are not changed after loading, except
 * `resourceIndex`, which the template store sets once.
 */
class QMMaterialEntity
{
public:
    virtual ~QMMaterialEntity();

    /**
     * @brief The shown title: the text of the stored title key (lower-cased) in
     * the current language, else the stored title as it stands. Main thread.
     */
    QString title() const;
    /** @brief The title as the catalogue stores it (a text key). */
    QString storedTitle() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    /** @brief Name of the thumbnail among the application's images. */
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName) { m_imageName = imageName; }
    /** @brief What the library's preview shows; for text templates an image name. */
    virtual QString previewPath() const { return m_previewPath; }
    void setPreviewPath(const QString &previewPath) { m_previewPath = previewPath; }
    /** @brief Position of the template in its list of the template store. */
    qint64 resourceIndex() const { return m_resourceIndex; }
    void setResourceIndex(qint64 resourceIndex) { m_resourceIndex = resourceIndex; }

    /**
     * @brief Sets @p value on the property named @p key.
     * @return false (with a log line) for an unknown key or a value of the wrong kind.
     */
    virtual bool setValue_forKey(const QVariant &value, const QString &key);

protected:
    QMMaterialEntity();
    /** @brief Sets every key of @p dictionary, in the dictionary's order. */
    void setValuesForKeysWithDictionary(const QVariantMap &dictionary);
    /** @brief Logs a refused catalogue value. */
    void refuse(const QString &key, const QVariant &value) const;
    /** @brief For log lines: which kind of template this is. */
    virtual const char *kindName() const = 0;

private:
    QString m_title;
    QString m_imageName;
    QString m_previewPath;
    qint64 m_resourceIndex = 0;
};

using QMMaterialEntityPtr = std::shared_ptr<QMMaterialEntity>;

Q_DECLARE_METATYPE(QMMaterialEntityPtr)
