/*
 * Keeps the listed records and the kind and sort state, rereading the shared database on each
 * change, removes records with their files, and turns paths into import work; importStarted and
 * importEnded count running sheets so selectionAfterImports answers only once a batch has ended.
 */
#include "Model/QMMediaLibrary.h"

#include "Model/QMDatabaseUtil.h"
#include "Utils/AppFolders.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool isInsideFolderCanonically(const QString &path, const QString &folder)
{
    // canonicalFilePath resolves links and "..", and is empty for a missing path, so a missing
    // file or folder is never inside.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

} // namespace

bool QMMediaLibrary::showCategory(int kind)
{
    if (kind < 0 || kind > 3)
        return false;
    // The sort key and direction are kept, but this listing ignores them until the next sortBy,
    // setSortMethod or reload.
    m_category = kind;
    replace(QMDatabaseUtil::instance().getResourceWithType(kind));
    return true;
}

bool QMMediaLibrary::sortBy(int key)
{
    if (key < 0 || key > 3)
        return false;
    m_sortKey = key;
    reload();
    return true;
}

bool QMMediaLibrary::setSortMethod(int method)
{
    if (method < 0 || method > 1)
        return false;
    m_sortMethod = method;
    reload();
    return true;
}

void QMMediaLibrary::reload()
{
    replace(QMDatabaseUtil::instance().getResourceWithType_sortType_asc(m_category, m_sortKey, m_sortMethod == 0));
}

QList<QMResourceEntityPtr> QMMediaLibrary::recordsWithIds(const QStringList &ids) const
{
    QList<QMResourceEntityPtr> found;
    // Each id is a linear search; a repeated id yields its record twice, and an id held by several
    // records yields the first.
    for (const QString &id : ids) {
        const qsizetype index = indexOfId(id);
        if (index >= 0)
            found.append(m_records.at(index));
    }
    return found;
}

qsizetype QMMediaLibrary::indexOfId(const QString &id) const
{
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (m_records.at(i) && m_records.at(i)->fid() == id)
            return i;
    return -1;
}

void QMMediaLibrary::removeRecord(const QMResourceEntityPtr &record)
{
    if (!record)
        return;
    // Removal goes by id in the database and by file in the folders; the listed records are left
    // as they are.
    QMDatabaseUtil::instance().deleteResourceForId(record->fid());
    const QString thumbs = QDir(AppFolders::pathForThumbDir()).filePath(NSStringExtension::md5(record->filePath()));
    QDir(thumbs).removeRecursively();
    // The cover is the record's own file only inside the cover folder; a
    // record without a cover path may still have the cover its id names.
    QString cover = record->coverPath();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // With no cover path and an id not all digits, cover stays empty; e.g. id "42" gives "42.jpg"
    // in the cover folder.
    if (cover.isEmpty() && digits.match(record->fid()).hasMatch())
        cover = QDir(AppFolders::pathForCoverDir()).filePath(record->fid() + QStringLiteral(".jpg"));
    if (!cover.isEmpty() && isInsideFolderCanonically(cover, AppFolders::pathForCoverDir()))
        QFile::remove(cover);
}

void QMMediaLibrary::remove(const QList<QMResourceEntityPtr> &records)
{
    for (const QMResourceEntityPtr &record : records) {
        removeRecord(record);
        // removeOne drops the first entry holding the same object; a record not listed is still
        // removed from the database and folders.
        m_records.removeOne(record);
    }
}

bool QMMediaLibrary::removeFirstWithPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    for (const QMResourceEntityPtr &record : std::as_const(m_records)) {
        if (record && record->filePath() == path) {
            // Returning right after the removal keeps the loop from going on over the changed
            // list.
            remove({record});
            return true;
        }
    }
    return false;
}

QMAVTrackCode QMMediaLibrary::trackFor(const QMResourceEntityPtr &record)
{
    return record && NSStringExtension::isAudioType(record->filePath()) ? QMAVTrackCode::Audio
                                                                         : QMAVTrackCode::MainVideo;
}

QStringList QMMediaLibrary::supportFileTypes()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
            QStringLiteral("apng"), QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mp3"),
            QStringLiteral("aac"), QStringLiteral("m4a"), QStringLiteral("heic"), QStringLiteral("wav"),
            QStringLiteral("aiff"), QStringLiteral("flac"), QStringLiteral("3gp")};
}

QStringList QMMediaLibrary::usableFileList(const QStringList &paths)
{
    const QStringList accepted = supportFileTypes();
    QStringList usable;
    for (const QString &path : paths) {
        // The suffix after the last dot is lower-cased, so "Clip.MP4" passes; folders pass
        // whatever their name.
        if (accepted.contains(QFileInfo(path).suffix().toLower()) || NSStringExtension::isDirPath(path))
            usable.append(path);
    }
    return usable;
}

QList<QMMediaLibrary::Import> QMMediaLibrary::importPlan(const QStringList &paths)
{
    const QStringList accepted = supportFileTypes();
    QList<Import> imports;
    for (const QString &path : paths) {
        if (NSStringExtension::isDirPath(path))
            imports.append({true, AppFolders::getAllFilesAtFolderPath(path)});
        else if (accepted.contains(QFileInfo(path).suffix().toLower()))
            imports.append({false, {path}});
    }
    return imports;
}

bool QMMediaLibrary::importEnded(const QStringList &storedPaths)
{
    // Imports started together (one drop, one choice) select together: the
    // records they stored, once the last of them has ended.
    for (const QString &path : storedPaths)
        m_importedPaths.insert(path);
    // Clamped at zero, so an end without a start leaves no negative count; e.g. after two starts
    // the first end gives 1 and false, the second 0 and true.
    m_runningImports = std::max(0, m_runningImports - 1);
    return m_runningImports == 0;
}

QList<qint64> QMMediaLibrary::selectionAfterImports()
{
    QList<qint64> indexes;
    if (m_importedPaths.isEmpty() || m_runningImports > 0)
        return indexes;
    // Stored paths whose records are not listed, such as under another kind, give no index but are
    // still forgotten below.
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (m_records.at(i) && m_importedPaths.contains(m_records.at(i)->filePath()))
            indexes.append(i);
    m_importedPaths.clear();
    return indexes;
}
