#pragma once

#include "Model/QMMaterialEntity.h"

#include <QJsonObject>

/**
 * @brief A downloadable animation clip of the animation library.
 *
 * Made from one item of the web service's catalogue (initWithDictionary) or
 * from one dictionary of the cached list "animation.plist" of the Animation
 * folder, whose dictionaries use the property names as keys. The clip's local
 * file (`previewPath`) follows its shown name, so it is computed, not stored;
 * the name comes from the service or a language table and is made into one
 * safe file name (safeFileStem), so the file always lies in the Animation
 * folder.
 */
class QMReAnimationEntity : public QMMaterialEntity
{
public:
    QMReAnimationEntity();
    /** @brief An entity from one dictionary of the cached list. */
    static std::shared_ptr<QMReAnimationEntity> initWithCacheDictionary(const QVariantMap &dictionary);
    /**
     * @brief An entity from one clip object of the catalogue: "name" and "file"
     * (texts, the file an http or https address), "thumbnails" "small", "meta"
     * "width", "height" and "size". Null, with the reason in @p why, when a
     * field has the wrong kind, the address is not fetchable or the name gives
     * no file name.
     */
    static std::shared_ptr<QMReAnimationEntity> initWithDictionary(const QJsonObject &item, QString *why = nullptr);
    /**
     * @brief @p name made into one file name without extension: no path
     * separators, control characters or characters file systems refuse, no
     * leading or trailing dots and blanks, at most 120 characters (and 200
     * bytes of UTF-8); empty when nothing usable is left (".." gives nothing).
     */
    static QString safeFileStem(const QString &name);

    /** @brief The dictionary of the cached list: every property with a value, by its name. Main thread. */
    QVariantMap cacheDictionary() const;

    /** @brief The text of the stored name without extension, lower-cased, else the stored name. Main thread. */
    QString sourceName() const;
    QString storedSourceName() const { return m_sourceName; }
    void setSourceName(const QString &sourceName) { m_sourceName = sourceName; }
    QString downFileUrl() const { return m_downFileUrl; }
    void setDownFileUrl(const QString &url) { m_downFileUrl = url; }
    QString videoFormat() const { return m_videoFormat; }
    void setVideoFormat(const QString &videoFormat) { m_videoFormat = videoFormat; }
    QString videoSize() const { return m_videoSize; }
    void setVideoSize(const QString &videoSize) { m_videoSize = videoSize; }
    QString smallThumbnailPath() const { return m_smallThumbnailPath; }
    void setSmallThumbnailPath(const QString &path) { m_smallThumbnailPath = path; }
    QString duration() const { return m_duration; }
    void setDuration(const QString &duration) { m_duration = duration; }
    /** @brief The clip's size in bytes as the catalogue gave it; -1 when unknown (the cache does not keep it). */
    qint64 byteCount() const { return m_byteCount; }
    void setByteCount(qint64 bytes) { m_byteCount = bytes; }
    /** @brief Whether the clip's local file exists. */
    bool checkLocalFile() const;

    /**
     * @brief The Animation folder / safeFileStem(the name's text, else the stored
     * name without extension) + ".mp4", whether or not the file exists; empty
     * when the name gives no file name.
     */
    QString previewPath() const override;

    /** @brief Also takes "checkLocalFile", whose value is computed and so not kept. */
    bool setValue_forKey(const QVariant &value, const QString &key) override;

protected:
    const char *kindName() const override { return "animation"; }

private:
    QString m_sourceName;
    QString m_downFileUrl;
    QString m_videoFormat;
    QString m_videoSize;
    QString m_smallThumbnailPath;
    QString m_duration;
    qint64 m_byteCount = -1;
};

using QMReAnimationEntityPtr = std::shared_ptr<QMReAnimationEntity>;
