#pragma once

#include "Engine/AVEditor/QMAVAssetThumbHolder.h"
#include "Engine/AVEditor/QMAVMainItem.h"

class QMAVAudioItem;

/**
 * @brief A video clip of the main track.
 *
 * A new item covers its whole file at normal speed. Its sound can be split
 * off into an audio item (separateAudio); from then on the clip itself plays
 * no sound and `isSeparatedAudio` is set.
 */
class QMAVVideoItem : public QMAVMainItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVVideoItem");

    QMAVVideoItem();

    /** @brief A clip of @p url (a local file) starting at @p atTime on the timeline. */
    static std::shared_ptr<QMAVVideoItem> initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime);
    static std::shared_ptr<QMAVVideoItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    bool hasTimedSource() const override { return true; }
    QString archiveClassName() const override { return kArchiveClassName; }

    /** @brief The frame source of the item's file (made on first use); null without a file. */
    QMAVAssetThumb *assetThumb() const { return m_assetThumb.thumbForPath(assetPath()); }

    bool isSeparatedAudio() const { return m_isSeparatedAudio; }
    void setIsSeparatedAudio(bool separated);

    /**
     * @brief The clip's sound as a new, unregistered audio item: same file,
     * start, range, speed, volume and fades. Marks the clip as separated.
     * Null when the sound was separated already or the file has no sound.
     */
    std::shared_ptr<QMAVAudioItem> separateAudio();

    void encodeWithCoder(KeyedArchiver &coder) const override;

protected:
    QMAVVideoItem(const QMAVVideoItem &other) = default;
    QMAVVideoItem &operator=(const QMAVVideoItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
    void decodeWithCoder(const KeyedUnarchiver &coder) override;

private:
    QMAVAssetThumbHolder m_assetThumb;
    bool m_isSeparatedAudio = false;
};
