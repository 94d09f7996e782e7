/*
 * Builds a media-library audio record from a file. The base fills the file fields first, then one
 * probe of the file gives the audio texts and the duration. Embedded artwork, when there is any,
 * is scaled to a cover 120 on a side and saved under the record's cover path.
 */
#include "Model/QMReAudioEntity.h"

#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Model/QMMediaTexts.h"
#include "Model/QMModelLog.h"
#include "Utils/AppSettings.h"
#include "Utils/NSImageExtension.h"

namespace {
constexpr double kCoverSide = 120.0;
}

QMReAudioEntity::QMReAudioEntity()
{
    setFileType(FileTypeAudio);
}

QMReAudioEntity::~QMReAudioEntity() = default;

std::shared_ptr<QMReAudioEntity> QMReAudioEntity::initWithFileUrl(const QUrl &fileUrl)
{
    auto record = std::make_shared<QMReAudioEntity>();
    // The base's initWithFileUrl is called by its qualified name on the new object, so that
    // filePath is set before the probe reads it.
    record->QMResourceEntity::initWithFileUrl(fileUrl);

    const QMAVMediaInfo info = QMAVProbeCache::shared().probe(record->filePath());
    if (!info.valid)
        qCInfo(lcModel).noquote() << "media record: no media in" << record->filePath() << ":" << info.error;
    // A file without an audio stream still gets its duration; its audio texts stay null.
    if (info.valid && info.hasAudio) {
        record->m_audioFormat = QMMediaTexts::audioFormat(info);
        record->m_audioHz = QMMediaTexts::audioHz(info.sampleRate);
        record->m_audioChannel = QMMediaTexts::audioChannel(info.channels);
        record->m_audioBitRate = QMMediaTexts::bitRate(info.audioBitRate);
    }
    if (info.valid)
        record->m_duration = QMMediaTexts::duration(info.durationSeconds);

    if (info.valid && !info.artwork.isNull()) {
        const QImage cover = NSImageExtension::adjuectWithNewSize(info.artwork, QSizeF(kCoverSide, kCoverSide));
        if (!cover.isNull()) {
            // The cover path is set only when a scaled image exists, so a record without artwork
            // keeps a null coverPath.
            record->setCoverPath(record->coverPathForFid());
            AppSettings::saveImage_toPath(cover, record->coverPath());
        }
    }
    return record;
}
