#pragma once

#include "Model/QMMaterialEntity.h"

/**
 * @brief A downloadable animation clip of the animation library.
 *
 * Read here from the cached list "animation.plist" of the Animation folder,
 * whose dictionaries use the property names as keys. The clip's local file
 * (`previewPath`) follows its shown name, so it is computed, not stored.
 */
class QMReAnimationEntity : public QMMaterialEntity
{
public:
    QMReAnimationEntity();
    /** @brief An entity from one dictionary of the cached list. */
    static std::shared_ptr<QMReAnimationEntity> initWithCacheDictionary(const QVariantMap &dictionary);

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
    /** @brief Whether the clip's local file exists. */
    bool checkLocalFile() const;

    /** @brief The Animation folder / (the name's text, else the stored name without extension) + ".mp4", whether or not the file exists. */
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
};

using QMReAnimationEntityPtr = std::shared_ptr<QMReAnimationEntity>;
