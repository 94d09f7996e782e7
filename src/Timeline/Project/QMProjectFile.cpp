/*
 * Turns a project's ratio and track models into keyed-archive bytes and back, and writes and reads
 * them as a file. On write, encode builds the root map; the bytes then go to a new temporary file
 * beside the target, which is flushed, given the old file's permissions and renamed over the
 * target. On read, the file is opened only if it is a regular file, its stat is taken for a stamp,
 * its size is bounded and the bytes are handed to decode. Decode filters out unusable or repeated
 * tracks and items. isUnchangedSinceRead compares a stored stamp with the file's current one.
 */
#include "Timeline/Project/QMProjectFile.h"

#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Platform/PropertyList.h"
#include "Platform/RegularFile.h"
#include "Platform/WriterLeftovers.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMProjectFile::BeforeRenameHook &beforeRenameHook()
{
    // A function-local static that is empty by default, so write never stops before the rename
    // unless a hook has been set.
    static QMProjectFile::BeforeRenameHook hook;
    return hook;
}

QString errnoText()
{
    return qt_error_string(errno);
}

// Creates the temporary file beside the target, by a name of its own.
int createTemporary(const QString &target, QString *temporary)
{
    // Up to 16 names are tried. O_EXCL turns a name that is already taken into EEXIST, and only
    // that error leads to another try. Any other error returns -1 at once with errno still set.
    for (int attempt = 0; attempt < 16; ++attempt) {
        *temporary = WriterLeftovers::temporaryPathFor(target, QMProjectFile::kTemporaryInfix);
        // O_NOFOLLOW refuses a symbolic link planted at the temporary name; mode 0666 is further
        // reduced by the umask.
        const int fd = ::open(QFile::encodeName(*temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *bytes = data.constData();
    qsizetype left = data.size();
    // Loops over partial writes. For 10000 bytes and a first write of 4096, the pointer moves 4096
    // bytes and 5904 bytes remain. EINTR retries the write, and a write of zero bytes is reported
    // as ENOSPC so the caller gets a message.
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes += written;
        left -= written;
    }
    return true;
}

void setError(QString *errorString, const QString &text)
{
    if (errorString)
        *errorString = text;
}

// Makes the rename that replaced the file last through a power cut.
void syncFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder is ignored, because the file has already been renamed into place.
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

// "archiveRatio" as the project's ratio code; a missing key reads as 0, any
// value that is not an integer from 0 to 4 leaves the ratio unset.
std::optional<int> ratioFromArchive(const QVariantMap &root)
{
    // A missing key gives 0, and a non-integer gives no ratio.
    const auto found = root.constFind(QMProjectFile::kArchiveRatioKey);
    if (found == root.constEnd())
        return 0;
    if (!PropertyList::isIntegerType(found->metaType().id()))
        return std::nullopt;
    // Unsigned values are compared as unsigned, because converting the largest qulonglong to a
    // signed value would give -1 and could pass the range check.
    if (found->metaType().id() == QMetaType::ULongLong || found->metaType().id() == QMetaType::ULong) {
        const qulonglong value = found->toULongLong();
        if (value > static_cast<qulonglong>(QMProjectFile::kLastRatio))
            return std::nullopt;
        return static_cast<int>(value);
    }
    const qlonglong value = found->toLongLong();
    // A signed -1 or 5 gives no ratio, while 3 gives 3.
    if (value < QMProjectFile::kFirstRatio || value > QMProjectFile::kLastRatio)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

QByteArray QMProjectFile::encode(qint64 ratio, const QList<QMTrackModelPtr> &tracks)
{
    QVariantList list;
    list.reserve(tracks.size());
    for (const QMTrackModelPtr &track : tracks) {
        // Null tracks are left out of the archive.
        if (track)
            list.append(QVariant::fromValue(ArchivablePtr(track)));
    }
    QVariantMap root;
    // The ratio is stored as it is given; only reading checks that it lies between 0 and 4.
    root.insert(kArchiveRatioKey, QVariant::fromValue(ratio));
    root.insert(kArchiveListKey, list);
    return KeyedArchiver::archivedDataWithRootObject(root);
}

bool QMProjectFile::write(const QString &path, qint64 ratio, const QList<QMTrackModelPtr> &tracks,
                          QString *errorString)
{
    if (path.isEmpty()) {
        setError(errorString, QStringLiteral("no file path"));
        return false;
    }
    const QByteArray data = encode(ratio, tracks);
    // Empty bytes from the archiver are taken as a failure to archive.
    if (data.isEmpty()) {
        setError(errorString, QStringLiteral("the project could not be archived"));
        return false;
    }
    // A link is written through, as an editor would: its target gets the new content.
    QString target = path;
    const QFileInfo link(path);
    // The link itself stays in place; only the file it points to is replaced.
    if (link.isSymLink())
        target = link.symLinkTarget();

    // The archive goes to a temporary file beside the target and is renamed
    // over it only once it is complete and on the disk, so a crash or a full
    // disk leaves the previous file as it was.
    QString temporary;
    // Being beside the target keeps the temporary file on the same filesystem, which rename needs
    // in order to replace the target.
    const int fd = createTemporary(target, &temporary);
    if (fd < 0) {
        setError(errorString, errnoText());
        return false;
    }
    // Every failure from here on closes the descriptor and removes the temporary file before
    // reporting.
    auto abandon = [&](const QString &text) {
        ::close(fd);
        ::unlink(QFile::encodeName(temporary).constData());
        setError(errorString, text);
        return false;
    };
    if (!writeAll(fd, data))
        return abandon(errnoText());
    // The project keeps the permissions of the file it replaces.
    struct stat previous {};
    // Permissions are copied only from an existing regular file; a new project keeps the creation
    // mode minus the umask.
    if (::stat(QFile::encodeName(target).constData(), &previous) == 0 && S_ISREG(previous.st_mode))
        ::fchmod(fd, previous.st_mode & 07777);
    // EINVAL and ENOTSUP mean the file cannot be synced, so the write goes on without the flush.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return abandon(QStringLiteral("the data could not be flushed to the disk: %1").arg(errnoText()));
    // The descriptor counts as closed even when close fails, so abandon, which would close it a
    // second time, is not used here.
    if (::close(fd) != 0) {
        ::unlink(QFile::encodeName(temporary).constData());
        setError(errorString, errnoText());
        return false;
    }
    // A hook that returns false leaves the complete temporary file in place. A later successful
    // write removes it through removeBeside.
    if (const BeforeRenameHook &hook = beforeRenameHook(); hook && !hook(temporary)) {
        // Left where it is, as a process killed at this moment leaves it.
        setError(errorString, QStringLiteral("stopped before the rename"));
        return false;
    }
    // rename replaces the target in one step, so a reader sees either the old project or the new
    // one.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString text = errnoText();
        ::unlink(QFile::encodeName(temporary).constData());
        setError(errorString, text);
        return false;
    }
    syncFolderOf(target);
    // Earlier writes of this project that a crash cut short are of no use now.
    WriterLeftovers::removeBeside(target, kTemporaryInfix);
    return true;
}

void QMProjectFile::setBeforeRenameHookForTests(BeforeRenameHook hook)
{
    beforeRenameHook() = std::move(hook);
}

std::optional<QMProjectFile::FileStamp> QMProjectFile::stampOfFile(const QString &path)
{
    return FileStamp::ofFile(path);
}

bool QMProjectFile::isUnchangedSinceRead(const QString &path, const Contents &contents)
{
    // Contents without a stamp, such as those from decode alone, never count as unchanged.
    return contents.stamp && stampOfFile(path) == contents.stamp;
}

std::optional<QMProjectFile::Contents> QMProjectFile::decode(const QByteArray &data, QString *errorString)
{
    // The unarchiver accepts only the registered classes: the track model and the engine item
    // classes.
    KeyedUnarchiver unarchiver;
    unarchiver.registerClass(QMTrackModel::kArchiveClassName,
                             [](KeyedUnarchiver &coder) -> ArchivablePtr { return QMTrackModel::initWithCoder(coder); });
    QMAVItemArchive::registerItemClasses(unarchiver);

    const QVariant root = unarchiver.decodeRoot(data);
    if (!root.isValid()) {
        setError(errorString, QStringLiteral("not a readable archive: %1").arg(unarchiver.errorString()));
        return std::nullopt;
    }

    Contents contents;
    QVariantList list;
    // The map form carries the ratio. The bare-list form leaves contents.ratio empty.
    if (root.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = root.toMap();
        const QVariant archiveList = map.value(kArchiveListKey);
        if (archiveList.metaType() != QMetaType::fromType<QVariantList>()) {
            setError(errorString, QStringLiteral("the archive holds no track list"));
            return std::nullopt;
        }
        list = archiveList.toList();
        contents.ratio = ratioFromArchive(map);
    } else if (root.metaType() == QMetaType::fromType<QVariantList>()) {
        list = root.toList();
    } else {
        setError(errorString, QStringLiteral("the archive holds no project"));
        return std::nullopt;
    }

    // One object may be referenced from several places of an archive; on the
    // timeline every track and item must be its own.
    QSet<const void *> taken;
    for (const QVariant &element : std::as_const(list)) {
        QMTrackModelPtr track = QMTrackModel::fromVariant(element);
        if (!track || !track->hasValidTrackType() || taken.contains(track.get())) {
            ++contents.droppedTracks;
            continue;
        }
        taken.insert(track.get());
        QList<QMAVBaseItemPtr> items;
        for (const QMAVBaseItemPtr &item : std::as_const(track->trackItems())) {
            if (!item || !track->itemFitsTrack(*item) || taken.contains(item.get())) {
                ++contents.droppedItems;
                continue;
            }
            taken.insert(item.get());
            items.append(item);
        }
        // The filtered list replaces the track's items, so the returned tracks hold only the items
        // that were kept.
        track->setTrackItems(items);
        contents.tracks.append(std::move(track));
    }
    // An archive with an empty track list decodes to an empty project. Three tracks that are all
    // dropped give "none of the 3 tracks can be used".
    if (!list.isEmpty() && contents.tracks.isEmpty()) {
        setError(errorString, QStringLiteral("none of the %1 tracks can be used").arg(list.size()));
        return std::nullopt;
    }
    return contents;
}

std::optional<QMProjectFile::Contents> QMProjectFile::read(const QString &path, QString *errorString)
{
    if (path.isEmpty()) {
        setError(errorString, QStringLiteral("no file path"));
        return std::nullopt;
    }
    // A pipe or a device under a project name would block or never end.
    QFile file;
    QString reason;
    if (!RegularFile::open(&file, path, &reason)) {
        setError(errorString, reason);
        return std::nullopt;
    }
    struct stat info {};
    // The stat is taken on the open handle, so the stamp describes the file that is read even if
    // the path is replaced meanwhile.
    if (::fstat(file.handle(), &info) != 0) {
        setError(errorString, errnoText());
        return std::nullopt;
    }
    if (file.size() > KeyedUnarchiver::kMaxArchiveBytes) {
        setError(errorString, QStringLiteral("the file is larger than a project can be"));
        return std::nullopt;
    }
    // Reads at most one byte more than the limit, in case the file grew after the size check.
    const QByteArray data = file.read(KeyedUnarchiver::kMaxArchiveBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        setError(errorString, file.errorString());
        return std::nullopt;
    }
    std::optional<Contents> contents = decode(data, errorString);
    if (contents)
        contents->stamp = FileStamp::fromStat(info);
    return contents;
}
