#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

/**
 * @brief A sound clip of an audio track: an audio file, the sound of a video
 * file, or the separated sound of a main-track video. A new one covers its
 * whole file at normal speed. Its `trackID` is QMAVTrackIDs::audio unless the owner sets another.
 */
class QMAVAudioItem : public QMAVBaseItem
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMAVAudioItem");
    static constexpr QMAVTrackID kDefaultTrackID = QMAVTrackIDs::audio;

    QMAVAudioItem();

    static std::shared_ptr<QMAVAudioItem> initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime);
    static std::shared_ptr<QMAVAudioItem> initWithCoder(const KeyedUnarchiver &coder);

    QMAVBaseItemPtr copy() const override;
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Audio; }
    bool hasTimedSource() const override { return true; }
    QString archiveClassName() const override { return kArchiveClassName; }

protected:
    QMAVAudioItem(const QMAVAudioItem &other) = default;
    QMAVAudioItem &operator=(const QMAVAudioItem &other) = default;
    bool restoreFrom(const QMAVBaseItem &snapshot) override;
};
