#include "Project/QMProjectFile.h"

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

struct WriteHooks
{
    QMProjectFile::WriteStepHook hook;
    bool unnamedAllowed = true;
};

WriteHooks &writeHooks()
{
    static WriteHooks hooks;
    return hooks;
}

bool reached(QMProjectFile::WriteStep step, const QString &temporary)
{
    const QMProjectFile::WriteStepHook &hook = writeHooks().hook;
    return !hook || hook(step, temporary);
}

QString errnoText()
{
    return qt_error_string(errno);
}

// Creates the temporary file beside the target, by a name of its own.
int createTemporary(const QString &target, QString *temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *temporary = WriterLeftovers::temporaryPathFor(target, QMProjectFile::kTemporaryInfix);
        const int fd = ::open(QFile::encodeName(*temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const char *bytes, qsizetype left)
{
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
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

// The file a write of @p path replaces: a link is written through, as an
// editor would, so its target gets the new content.
QString writeTargetOf(const QString &path)
{
    const QFileInfo link(path);
    return link.isSymLink() ? link.symLinkTarget() : path;
}

// An unnamed file in the folder of @p target; -1 where the file system has none.
int openUnnamed(const QString &target)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Gives the unnamed file @p fd a temporary name beside @p target.
bool nameUnnamed(int fd, const QString &target, QString *temporary)
{
    const QByteArray byDescriptor = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = WriterLeftovers::temporaryPathFor(target, QMProjectFile::kTemporaryInfix);
        const QByteArray name = QFile::encodeName(candidate);
        int linked = ::linkat(AT_FDCWD, byDescriptor.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
        // Without /proc the descriptor itself can be linked, where that is allowed.
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
        if (linked == 0) {
            *temporary = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

enum class Outcome { Written, Failed, Stopped, NoUnnamedFile };

// One way of writing @p data over @p target: into an unnamed file named only
// at the end, or into a named temporary file from the start.
Outcome writeReplacing(const QString &target, const QByteArray &data, bool unnamed, QString *errorString)
{
    using Step = QMProjectFile::WriteStep;
    QString temporary;
    int fd = unnamed ? openUnnamed(target) : createTemporary(target, &temporary);
    if (fd < 0) {
        if (unnamed)
            return Outcome::NoUnnamedFile;
        setError(errorString, errnoText());
        return Outcome::Failed;
    }
    auto closeFile = [&] {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    };
    auto fail = [&](const QString &text) {
        closeFile();
        if (!temporary.isEmpty())
            ::unlink(QFile::encodeName(temporary).constData());
        setError(errorString, text);
        return Outcome::Failed;
    };
    // Leaves everything as a process killed at this moment would.
    auto stop = [&] {
        closeFile();
        setError(errorString, QStringLiteral("stopped during the write"));
        return Outcome::Stopped;
    };

    if (!reached(Step::Created, temporary))
        return stop();
    const qsizetype half = data.size() / 2;
    if (!writeAll(fd, data.constData(), half))
        return fail(errnoText());
    if (!reached(Step::PartlyWritten, temporary))
        return stop();
    if (!writeAll(fd, data.constData() + half, data.size() - half))
        return fail(errnoText());
    if (!reached(Step::Written, temporary))
        return stop();
    // The project keeps the permissions of the file it replaces.
    struct stat previous {};
    if (::stat(QFile::encodeName(target).constData(), &previous) == 0 && S_ISREG(previous.st_mode))
        ::fchmod(fd, previous.st_mode & 07777);
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(QStringLiteral("the data could not be flushed to the disk: %1").arg(errnoText()));
    if (!reached(Step::Flushed, temporary))
        return stop();
    if (unnamed && !nameUnnamed(fd, target, &temporary)) {
        // The unnamed file goes with its descriptor; the named way is tried instead.
        closeFile();
        return Outcome::NoUnnamedFile;
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errnoText());
    if (!reached(Step::Named, temporary))
        return stop();
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errnoText());
    temporary.clear();
    if (!reached(Step::Replaced, temporary))
        return stop();
    syncFolderOf(target);
    return Outcome::Written;
}

// "archiveRatio" as the project's ratio code; a missing key reads as 0, any
// value that is not an integer from 0 to 4 leaves the ratio unset.
std::optional<int> ratioFromArchive(const QVariantMap &root)
{
    const auto found = root.constFind(QMProjectFile::kArchiveRatioKey);
    if (found == root.constEnd())
        return 0;
    if (!PropertyList::isIntegerType(found->metaType().id()))
        return std::nullopt;
    if (found->metaType().id() == QMetaType::ULongLong || found->metaType().id() == QMetaType::ULong) {
        const qulonglong value = found->toULongLong();
        if (value > static_cast<qulonglong>(QMProjectFile::kLastRatio))
            return std::nullopt;
        return static_cast<int>(value);
    }
    const qlonglong value = found->toLongLong();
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
        if (track)
            list.append(QVariant::fromValue(ArchivablePtr(track)));
    }
    QVariantMap root;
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
    if (path.isEmpty()) {
        setError(errorString, QStringLiteral("no file path"));
        return false;
    }
    return writeEncoded(path, encode(ratio, tracks), errorString);
}

bool QMProjectFile::writeEncoded(const QString &path, const QByteArray &data, QString *errorString)
{
    if (path.isEmpty()) {
        setError(errorString, QStringLiteral("no file path"));
        return false;
    }
    if (data.isEmpty()) {
        setError(errorString, QStringLiteral("the project could not be archived"));
        return false;
    }
    const QString target = writeTargetOf(path);
    Outcome outcome = Outcome::NoUnnamedFile;
    if (writeHooks().unnamedAllowed)
        outcome = writeReplacing(target, data, true, errorString);
    if (outcome == Outcome::NoUnnamedFile)
        outcome = writeReplacing(target, data, false, errorString);
    if (outcome != Outcome::Written)
        return false;
    // Earlier writes of this project that a crash cut short are of no use now.
    WriterLeftovers::removeBeside(target, kTemporaryInfix);
    return true;
}

int QMProjectFile::removeLeftoversOf(const QString &path)
{
    if (path.isEmpty())
        return 0;
    return WriterLeftovers::removeBeside(writeTargetOf(path), kTemporaryInfix);
}

void QMProjectFile::setWriteStepHookForTests(WriteStepHook hook)
{
    writeHooks().hook = std::move(hook);
}

void QMProjectFile::setUnnamedTemporaryFilesForTests(bool allowed)
{
    writeHooks().unnamedAllowed = allowed;
}
std::optional<QMProjectFile::FileStamp> QMProjectFile::stampOfFile(const QString &path)
{
    return FileStamp::ofFile(path);
}

bool QMProjectFile::isUnchangedSinceRead(const QString &path, const Contents &contents)
{
    return contents.stamp && stampOfFile(path) == contents.stamp;
}

std::optional<QMProjectFile::Contents> QMProjectFile::decode(const QByteArray &data, QString *errorString)
{
    // Projects are written as binary property lists only. Another form (an XML property
    // list, whose parser a file of entities keeps busy for many seconds) is refused unread.
    if (!data.startsWith(kBinaryPropertyListMagic)) {
        setError(errorString, QStringLiteral("not a readable archive: not a binary property list"));
        return std::nullopt;
    }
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
        track->setTrackItems(items);
        contents.tracks.append(std::move(track));
    }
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
    if (::fstat(file.handle(), &info) != 0) {
        setError(errorString, errnoText());
        return std::nullopt;
    }
    if (file.size() > KeyedUnarchiver::kMaxArchiveBytes) {
        setError(errorString, QStringLiteral("the file is larger than a project can be"));
        return std::nullopt;
    }
    // Read, not mapped: a mapped file that another program shortens while it
    // is parsed would end the program (a bus error) instead of being refused.
    // One buffer of the file's size, filled by one read. A file shortened
    // meanwhile is read short, and the archive's checks refuse it.
    const qint64 size = file.size();
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    const qint64 got = size > 0 ? file.read(data.data(), size) : 0;
    if (got < 0 || file.error() != QFileDevice::NoError) {
        setError(errorString, file.errorString());
        return std::nullopt;
    }
    data.truncate(qsizetype(got));
    std::optional<Contents> contents = decode(data, errorString);
    if (contents)
        contents->stamp = FileStamp::fromStat(info);
    return contents;
}
