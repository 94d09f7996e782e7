/*
 * Finds the media files that project clips point at but that are no longer on disk, and words the
 * notices about them. Only items usesMediaFile accepts are checked. The file test is an Exists
 * function the caller may pass, which falls back to ToolFile::isFileExistsAtPath. missingFiles
 * collects each path once in order of first clip, and each notice fills the {0} placeholder of an
 * app-language string with the file names.
 */
#include "Project/QMMissingMedia.h"

#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Utils/AppSettings.h"
#include "Utils/ToolFile.h"

#include <QFileInfo>
#include <QSet>

bool QMMissingMedia::usesMediaFile(const QMAVBaseItemPtr &item)
{
    if (!item)
        return false;
    // Items with a timed source count, and photo and photo-layer items count whatever
    // hasTimedSource says.
    return item->hasTimedSource() || std::dynamic_pointer_cast<QMAVPhotoItem>(item)
        || std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item);
}

namespace {

QMMissingMedia::Exists existsOrOnDisk(const QMMissingMedia::Exists &exists)
{
    // An empty std::function falls back to the disk check, which is what lets the default {}
    // arguments work.
    return exists ? exists : [](const QString &path) { return ToolFile::isFileExistsAtPath(path); };
}

} // namespace

bool QMMissingMedia::fileGone(const QString &path, const Exists &exists)
{
    // An empty path counts as gone without calling exists.
    return path.isEmpty() || !existsOrOnDisk(exists)(path);
}

QString QMMissingMedia::missingPath(const QMAVBaseItemPtr &item, const Exists &exists)
{
    if (!usesMediaFile(item))
        return {};
    const QString path = item->assetPath();
    // Unlike fileGone, an empty asset path gives an empty answer here, so a clip with no path is
    // never reported missing.
    return !path.isEmpty() && fileGone(path, exists) ? path : QString();
}

bool QMMissingMedia::fileMissing(const QMAVBaseItemPtr &item, const Exists &exists)
{
    return !missingPath(item, exists).isEmpty();
}

QStringList QMMissingMedia::missingFiles(const QList<QMTrackModelPtr> &tracks, const Exists &exists)
{
    // Resolved once before the loop, not once per path.
    const Exists there = existsOrOnDisk(exists);
    QStringList missing;
    QSet<QString> seen;
    for (const QMTrackModelPtr &track : tracks) {
        if (!track)
            continue;
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            if (!usesMediaFile(item))
                continue;
            const QString path = item->assetPath();
            // Null tracks are skipped above. A path already seen is skipped whether or not it is
            // gone, so each is tested and listed once, in order of its first clip.
            if (path.isEmpty() || seen.contains(path))
                continue;
            seen.insert(path);
            if (fileGone(path, there))
                missing.append(path);
        }
    }
    return missing;
}

QString QMMissingMedia::fileNames(const QStringList &missing)
{
    QStringList names;
    for (const QString &path : missing)
        names.append(QFileInfo(path).fileName());
    // Example: ["/a/x.mov", "/b/y.mp3"] gives "x.mov, y.mp3"; an empty list gives an empty string.
    return names.join(QStringLiteral(", "));
}

QString QMMissingMedia::openNotice(const QStringList &missing)
{
    // QString::replace fills every "{0}" in the text; a text without one comes back unchanged.
    return AppSettings::GetAppLang(QStringLiteral("project_media_missing"))
        .replace(QStringLiteral("{0}"), fileNames(missing));
}

QString QMMissingMedia::exportQuestion(const QStringList &missing)
{
    return AppSettings::GetAppLang(QStringLiteral("export_media_missing"))
        .replace(QStringLiteral("{0}"), fileNames(missing));
}

QString QMMissingMedia::exportDoneNotice(const QStringList &missing)
{
    return AppSettings::GetAppLang(QStringLiteral("export_done_media_missing"))
        .replace(QStringLiteral("{0}"), fileNames(missing));
}
