#include "Model/QMReVideoEntity.h"

#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Model/QMMediaTexts.h"
#include "Model/QMModelLog.h"
#include "Platform/Dispatch.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QMReVideoEntity::QMReVideoEntity()
{
    setFileType(FileTypeVideo);
}

QMReVideoEntity::~QMReVideoEntity() = default;

std::shared_ptr<QMReVideoEntity> QMReVideoEntity::initWithFileUrl_progress_completion(const QUrl &fileUrl,
                                                                                      ProgressHandler progress,
                                                                                      CompletionHandler completion)
{
    auto record = std::make_shared<QMReVideoEntity>();
    record->initWithFileUrl(fileUrl);
    record->m_progressHandler = std::move(progress);
    record->m_completionHandler = std::move(completion);

    const QMAVMediaInfo info = QMAVProbeCache::shared().probe(record->filePath());
    if (!info.valid)
        qCInfo(lcModel).noquote() << "media record: no media in" << record->filePath() << ":" << info.error;
    if (info.valid && info.hasVideo) {
        record->m_videoPixFrame = QMMediaTexts::videoPixFrame(info.naturalSize);
        record->m_videoFps = QMMediaTexts::videoFps(info.frameRate);
        record->m_videoBitRate = QMMediaTexts::bitRate(info.videoBitRate);
        // The codec the file really holds, so an HEVC or ProRes clip is not shown as H.264.
        record->m_videoFormat = info.videoCodec;
    }
    if (info.valid && info.hasAudio) {
        record->m_audioFormat = QMMediaTexts::audioFormat(info);
        record->m_audioHz = QMMediaTexts::audioHz(info.sampleRate);
        record->m_audioChannel = QMMediaTexts::audioChannel(info.channels);
        record->m_audioBitRate = QMMediaTexts::bitRate(info.audioBitRate);
    }
    if (info.valid)
        record->m_duration = QMMediaTexts::duration(info.durationSeconds);

    record->generateThumbsWithDuration(info.durationSeconds);

    record->setCoverPath(record->coverPathForFid());
    const QImage cover = AppSettings::getCoverWithAssetUrl(fileUrl);
    if (!cover.isNull())
        AppSettings::saveImage_toPath(cover, record->coverPath());
    return record;
}

QString QMReVideoEntity::thumbnailFolder() const
{
    return QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(filePath()));
}

void QMReVideoEntity::generateThumbsWithDuration(double durationSeconds)
{
    Q_UNUSED(durationSeconds); // the frame thumbnails are made later, when the timeline shows the clip
    makeDir(thumbnailFolder());
    CompletionHandler completion = m_completionHandler;
    if (!completion)
        return;
    // Through the thread pool and back, so the call never happens before the
    // caller has the record, whichever thread built it.
    dispatchGlobal([completion] {
        dispatchAsyncMain(QCoreApplication::instance(), [completion] { completion(true); });
    });
}

bool QMReVideoEntity::makeDir(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return true;
    qCWarning(lcModel).noquote() << QStringLiteral("创建%1’目录失败").arg(folder);
    return false;
}

void QMReVideoEntity::cancelImport()
{
    QMResourceEntity::cancelImport();
    // The cover is read before the record is handed out, so nothing is pending;
    // the thumbnail folder made for it goes again.
    QDir(thumbnailFolder()).removeRecursively();
}
