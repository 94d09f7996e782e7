/*
 * Wraps file-system and desktop operations in static functions that report failure through their
 * return values. Writing, moving, copying and removing first require isFileExistsAtPath, and
 * return false without logging when it fails. Failures after that point build a ToolError with
 * makeError and pass it to fail, which logs it with ToolLogError and copies it to the caller's
 * pointer when there is one. Desktop actions go through SystemServices, listings recurse through
 * collectBelow, and the date and size getters all read the map built by
 * getFileAttributesAtPath_error.
 */
#include "Utils/ToolFile.h"

#include "Platform/RegularFile.h"
#include "Platform/SystemServices.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"
#include "Utils/ToolString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

namespace {

const QString kErrorDomain = QStringLiteral("ToolFileErrorDomain");

// The path goes into userInfo under "path" and into the description as "<operation> failed:
// <path>"; the reason text is kept as given.
ToolError makeError(const QString &operation, const QString &path, const QString &reason, qint64 code)
{
    ToolError error;
    error.domain = kErrorDomain;
    error.code = code;
    error.userInfo.insert(QStringLiteral("path"), path);
    error.localizedDescription = QStringLiteral("%1 failed: %2").arg(operation, path);
    error.localizedFailureReason = reason;
    return error;
}

/** Dumps @p error and hands it to the caller's place when there is one; always false. */
bool fail(const ToolError &error, ToolError *place)
{
    ToolLogError(error);
    if (place)
        *place = error;
    return false;
}

void collectBelow(const QString &root, const QString &relative, QStringList &out)
{
    // An empty relative path stands for the root itself; deeper levels add "/" and the relative
    // path.
    const QDir dir(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        out.append(name);
        // Links to folders are listed but not entered, so a link that points back up the tree
        // cannot make the recursion endless.
        if (entry.isDir() && !entry.isSymLink())
            collectBelow(root, name, out);
    }
}

} // namespace

// ---- Writing ----------------------------------------------------------------

bool ToolFile::writeData_toFile_append(const QByteArray &data, const QString &path, bool append)
{
    // The existence check comes first in both modes, so this never creates a file.
    if (!isFileExistsAtPath(path))
        return false;
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        // Appending is not atomic: a short write returns false and leaves the written part in the
        // file.
        return file.write(data) == data.size();
    }
    // QSaveFile writes a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old content in place. Empty data empties the file, which is how
    // ToolOpenLogFile shrinks a large log.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ToolFile::writeImage_toFile(const QImage &image, const QString &path)
{
    if (image.isNull() || path.isEmpty())
        return false;
    // The format is always PNG, whatever extension the path has.
    return image.save(path, "PNG");
}

// ---- Desktop ---------------------------------------------------------------------

bool ToolFile::showFileInFinder(const QString &path)
{
    if (path.isEmpty())
        return false;
    return SystemServices::instance().revealInFileManager(path);
}

bool ToolFile::showMultipleFilesInFinder(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        // Non-file URLs and file URLs with an empty local path are dropped without a log; the call
        // fails only when none is left.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return false;
    return SystemServices::instance().revealFilesInFileManager(paths);
}

bool ToolFile::openFileAtURL_withApplication(const QString &path, const QString &applicationName)
{
    if (path.isEmpty())
        return false;
    // An unknown application name is logged here; a failed start shows only in SystemServices'
    // return value.
    const std::optional<DesktopEntries::Entry> application = DesktopEntries::findApplication(applicationName);
    if (!application) {
        ToolLog(QStringLiteral("no installed application called ") + applicationName);
        return false;
    }
    return SystemServices::instance().openFileWithApplication(path, *application);
}

bool ToolFile::openFileAtURL(const QUrl &url)
{
    // The scheme is compared in lower case, so "HTTPS" passes; every other scheme, file included,
    // is refused and logged.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        ToolLog(QStringLiteral("refusing to open a non-web address: ") + url.toDisplayString());
        return false;
    }
    return SystemServices::instance().openUrl(url);
}

// ---- Existence and changes --------------------------------------------------------

bool ToolFile::isFileExistsAtPath(const QString &path)
{
    // A pipe, socket or device is no file to open, show or write: it counts
    // as missing, so that a clip or a project on such a path is treated as gone.
    return RegularFile::check(path);
}

bool ToolFile::isFolderExistsAtPath(const QString &path)
{
    // QFileInfo follows links, so a link to a folder counts as a folder.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool ToolFile::createFileAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    // NewOnly makes the open fail when anything already exists at the path. The parent folder is
    // not created, and the file is closed when the QFile goes out of scope.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool ToolFile::createFolderAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (isFolderExistsAtPath(path))
        return true;
    // The folder is checked again after mkpath instead of relying on mkpath's result alone.
    if (QDir().mkpath(path) && isFolderExistsAtPath(path))
        return true;
    const QString reason = QFileInfo::exists(path) ? QStringLiteral("a file is in the way")
                                                   : QStringLiteral("the folder could not be created");
    // Without an error parameter the error is only logged, with code 1; the reason says whether
    // something else already occupies the path.
    return fail(makeError(QStringLiteral("create folder"), path, reason, 1), nullptr);
}

bool ToolFile::moveFileFromPath_toPath_error(const QString &from, const QString &to, ToolError *error)
{
    // A missing source returns false without logging and without filling error.
    if (!isFileExistsAtPath(from))
        return false;
    QFile file(from);
    // QFile::rename does not replace an existing target, so a taken "to" path ends in the logged
    // failure below, with QFile's error number as the code.
    if (file.rename(to))
        return true;
    return fail(makeError(QStringLiteral("move to ") + to, from, file.errorString(), file.error()), error);
}

bool ToolFile::copyFileFormPath_toPath_error(const QString &from, const QString &to, ToolError *error)
{
    if (!isFileExistsAtPath(from))
        return false;
    QFile file(from);
    // Like the move, copy() fails instead of overwriting when "to" is taken.
    if (file.copy(to))
        return true;
    return fail(makeError(QStringLiteral("copy to ") + to, from, file.errorString(), file.error()), error);
}

bool ToolFile::removeFileAtPath_error(const QString &path, ToolError *error)
{
    if (!isFileExistsAtPath(path))
        return false;
    QFile file(path);
    if (file.remove())
        return true;
    return fail(makeError(QStringLiteral("remove"), path, file.errorString(), file.error()), error);
}

// ---- Listings ------------------------------------------------------------------------

QStringList ToolFile::subFileNamesWithFolderPath(const QString &folder)
{
    QStringList names;
    if (!isFolderExistsAtPath(folder))
        return names;
    // Starting with an empty relative path makes every name relative to folder.
    collectBelow(folder, QString(), names);
    return names;
}

QStringList ToolFile::subFilePathsWithFolderPath(const QString &folder)
{
    QStringList paths = subFileNamesWithFolderPath(folder);
    for (QString &name : paths)
        name = NSStringExtension::stringByAppendingPathComponent(folder, name);
    return paths;
}

// ---- Attributes -----------------------------------------------------------------------

std::optional<QVariantMap> ToolFile::getFileAttributesAtPath_error(const QString &path, ToolError *error)
{
    if (path.isEmpty())
        return std::nullopt;
    QFileInfo info(path);
    // A broken link still is an item: describe the link itself.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // With caching off, each query below reads the file system again instead of an earlier
    // snapshot.
    info.setCaching(false);
    QVariantMap attributes;
    QString type = QStringLiteral("other");
    // The link test comes first, so a link to a file or folder is typed "link".
    if (info.isSymLink())
        type = QStringLiteral("link");
    else if (info.isDir())
        type = QStringLiteral("folder");
    else if (info.isFile())
        type = QStringLiteral("file");
    attributes.insert(kFileType, type);
    // Folders report size 0 instead of their directory entry's size.
    attributes.insert(kFileSize, info.isDir() ? qint64(0) : info.size());
    attributes.insert(kFileModificationDate, info.lastModified());
    if (info.birthTime().isValid())
        attributes.insert(kFileCreationDate, info.birthTime());
    attributes.insert(kFilePermissions, int(info.permissions()));
    // An item without a modification time counts as unreadable: the map is discarded, and the
    // error, code 2, is logged and handed back.
    if (!info.lastModified().isValid()) {
        fail(makeError(QStringLiteral("read attributes"), path, QStringLiteral("the item cannot be examined"), 2), error);
        return std::nullopt;
    }
    return attributes;
}

QDateTime ToolFile::fileCreateDateAtPath_error(const QString &path, ToolError *error)
{
    const std::optional<QVariantMap> attributes = getFileAttributesAtPath_error(path, error);
    // value() of an absent key gives an invalid variant, so an unknown birth time ends as an
    // invalid QDateTime.
    return attributes ? attributes->value(kFileCreationDate).toDateTime() : QDateTime();
}

QDateTime ToolFile::fileModificationDateAtPath_error(const QString &path, ToolError *error)
{
    const std::optional<QVariantMap> attributes = getFileAttributesAtPath_error(path, error);
    return attributes ? attributes->value(kFileModificationDate).toDateTime() : QDateTime();
}

qint64 ToolFile::fileSizeAtPath_error(const QString &path, ToolError *error)
{
    const std::optional<QVariantMap> attributes = getFileAttributesAtPath_error(path, error);
    return attributes ? attributes->value(kFileSize).toLongLong() : 0;
}

QString ToolFile::fileSizeFormatterToString(qint64 bytes)
{
    // Two decimals, e.g. 1500 bytes gives "1.50 KB".
    return ToolString::formatSizeFromByte_withDecimalCount(bytes, 2);
}

// ---- Name pieces -------------------------------------------------------------------------

QString ToolFile::fileExtensionAtPath(const QString &path)
{
    const QString name = NSStringExtension::lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Example: "a/archive.tar.gz" gives "gz" and ".profile" gives "profile"; "README" has no dot
    // and comes back whole.
    return dot < 0 ? name : name.mid(dot + 1);
}

QString ToolFile::fileNameAtPath(const QString &path)
{
    return NSStringExtension::fileName(path);
}

QString ToolFile::fileTypeIdentifierAtURL(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    if (!QFileInfo::exists(path))
        return QString();
    // The database is built once and shared by every call.
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path);
    return type.isValid() ? type.name() : QString();
}

void ToolFile::playSoundWithName(const QString &name)
{
    // A resource name, never a path: nothing outside the resource folder plays.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.startsWith(QLatin1Char('.'))) {
        // The leading-dot test also rejects "..", so the name cannot climb out of the resource
        // folder.
        ToolLog(QStringLiteral("no sound resource named ") + name);
        return;
    }
    const QString fileName = name + QStringLiteral(".wav");
    // The "Sounds" subfolder is tried before the resource folder itself: "click" looks for
    // "Sounds/click.wav" first.
    for (const QString &candidate : {QStringLiteral("Sounds/") + fileName, fileName}) {
        const QString path = ResourceFolder::filePath(candidate);
        if (isFileExistsAtPath(path)) {
            SystemServices::instance().playSound(path);
            return;
        }
    }
    // Reached only when neither candidate exists.
    ToolLog(QStringLiteral("no sound resource named ") + name);
}
