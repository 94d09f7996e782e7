#include "Model/QMLibraryImport.h"

#include "Model/QMDatabaseUtil.h"
#include "Model/QMMediaCheck.h"
#include "Model/QMModelLog.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/RegularFile.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QUrl>

namespace {

/** True when @p path lies inside @p folder (not merely starts with the same letters). */
bool isInsideFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString cleanPath = QDir::cleanPath(path);
    return cleanPath.startsWith(cleanFolder + QLatin1Char('/'));
}

} // namespace

void QMLibraryImport::importFileWithSourcePath(const QString &path)
{
    // A pipe, a device or a folder under a media name is no media file.
    QString reason;
    if (!RegularFile::check(path, &reason)) {
        qCInfo(lcModel).noquote() << "media library: not imported:" << reason;
        return;
    }
    QMDatabaseUtil &library = QMDatabaseUtil::instance();
    if (library.isSourceExistWithPath(path))
        return;
    // Downloaded animation clips play from their own folder and are never library records.
    if (isInsideFolder(path, AppSettings::pathForSourceAnimation()))
        return;

    const QUrl url = QUrl::fromLocalFile(path);
    QMResourceEntityPtr record;
    const QMMediaCheck::Answer checked = QMMediaCheck::check(path);
    if (checked.verdict != QMMediaCheck::Verdict::WrongKind && !checked.usable())
        qCInfo(lcModel).noquote() << "media library: not imported:" << path << checked.reason();
    else if (NSStringExtension::isVideoType(path))
        record = QMReVideoEntity::initWithFileUrl_progress_completion(url, nullptr, nullptr);
    else if (NSStringExtension::isAudioType(path))
        record = QMReAudioEntity::initWithFileUrl(url);
    else if (NSStringExtension::isImageType(path))
        record = QMReImageEntity::initWithFileUrl(url);
    else
        qCInfo(lcModel).noquote() << "media library: not a media kind it keeps:" << path;

    if (record && !library.insertResource(record))
        qCWarning(lcModel).noquote() << "media library: could not store" << path;
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
}

QImage QMLibraryImport::thumbImageWithImagePath(const QString &path)
{
    const QMResourceEntityPtr record = QMDatabaseUtil::instance().getImageEntityWithFilePath(path);
    if (!record || record->coverPath().isEmpty())
        return QImage();
    // The cover folder is the user's to change: only a regular file is read.
    QFile file;
    if (!RegularFile::open(&file, record->coverPath()))
        return QImage();
    QImageReader reader(&file);
    return reader.read();
}
