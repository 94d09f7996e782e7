#include "Timeline/Project/QMProjectFile.h"

#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Platform/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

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
    const QByteArray data = encode(ratio, tracks);
    if (data.isEmpty()) {
        setError(errorString, QStringLiteral("the project could not be archived"));
        return false;
    }
    // Unbuffered, so that a write cut short (a full disk, a file size limit)
    // shows in the count instead of vanishing in a later flush that QSaveFile
    // does not check; the data is on the disk before the rename makes it the file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(errorString, file.errorString());
        return false;
    }
    const qint64 written = file.write(data);
    if (written != data.size()) {
        setError(errorString, written < 0 ? file.errorString()
                                          : QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(data.size()));
        file.cancelWriting();
        return false;
    }
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        setError(errorString, QStringLiteral("the data could not be flushed to the disk: %1").arg(qt_error_string(errno)));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(errorString, file.errorString());
        return false;
    }
    syncFolderOf(path);
    return true;
}

std::optional<QMProjectFile::Contents> QMProjectFile::decode(const QByteArray &data, QString *errorString)
{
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
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        setError(errorString, QStringLiteral("no file at %1").arg(path));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(errorString, file.errorString());
        return std::nullopt;
    }
    if (file.size() > KeyedUnarchiver::kMaxArchiveBytes) {
        setError(errorString, QStringLiteral("the file is larger than a project can be"));
        return std::nullopt;
    }
    const QByteArray data = file.read(KeyedUnarchiver::kMaxArchiveBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        setError(errorString, file.errorString());
        return std::nullopt;
    }
    return decode(data, errorString);
}
