#pragma once

#include "Model/QMResourceEntity.h"

/**
 * @brief A media-library record of an audio file (`fileType` 1).
 *
 * Its display texts describe the first audio stream; `coverPath` is set only
 * when the file carries artwork.
 */
class QMReAudioEntity : public QMResourceEntity
{
public:
    QMReAudioEntity();
    ~QMReAudioEntity() override;

    /**
     * @brief The record of the audio file at @p fileUrl, read on the calling
     * thread. When the file carries artwork, it becomes the cover
     * (aspect-filled to cover 120 × 120, written in the background);
     * otherwise `coverPath` stays null.
     */
    static std::shared_ptr<QMReAudioEntity> initWithFileUrl(const QUrl &fileUrl);

    QString duration() const { return m_duration; }
    void setDuration(const QString &duration) { m_duration = duration; }
    QString audioFormat() const { return m_audioFormat; }
    void setAudioFormat(const QString &audioFormat) { m_audioFormat = audioFormat; }
    QString audioChannel() const { return m_audioChannel; }
    void setAudioChannel(const QString &audioChannel) { m_audioChannel = audioChannel; }
    QString audioHz() const { return m_audioHz; }
    void setAudioHz(const QString &audioHz) { m_audioHz = audioHz; }
    QString audioBitRate() const { return m_audioBitRate; }
    void setAudioBitRate(const QString &audioBitRate) { m_audioBitRate = audioBitRate; }

private:
    QString m_duration;
    QString m_audioFormat;
    QString m_audioChannel;
    QString m_audioHz;
    QString m_audioBitRate;
};

using QMReAudioEntityPtr = std::shared_ptr<QMReAudioEntity>;
