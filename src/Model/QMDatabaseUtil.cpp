/*
 * Keeps the media library in one SQLite table, behind a singleton that opens or creates the
 * database file when it is first built. Every query goes through statementFor, which prepares each
 * distinct SQL text once and caches it. The Statement wrapper resets and unbinds the cached
 * statement when its unit of work ends. The listing, insert, delete, rename and lookup methods
 * take m_lock and then call helpers that expect the lock to be held. Rows come back as audio,
 * video or image records chosen by their stored type column. If opening the file or creating the
 * table fails, m_db stays null, and each query logs and returns empty or false.
 */
#include "Model/QMDatabaseUtil.h"

#include "Model/QMModelLog.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QMutexLocker>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace {

const QString kDatabaseFileName = QStringLiteral("VORuduzo.sqlite");
const QString kTableName = QStringLiteral("Library");

// The only words that may enter a statement text besides the table name.
const QStringList kSortColumns = {
    QStringLiteral("filename"), QStringLiteral("duration"), QStringLiteral("type"), QStringLiteral("fid"),
};
const QString kAscending = QStringLiteral("asc");
const QString kDescending = QStringLiteral("desc");

// Only constant statement texts pass through here; values always enter through "?" bindings.
QString withTable(const QString &format)
{
    return format.arg(kTableName);
}

// This lock guards only the creation and reset of the singleton; database work is guarded by
// m_lock.
QMutex g_instanceLock;
std::unique_ptr<QMDatabaseUtil> g_instance;

} // namespace

/**
 * A cached statement in use: binds values by position and, when it goes out of
 * scope, resets the statement and clears its bindings so the next unit of work
 * starts clean (and no value outlives its unit).
 */
class QMDatabaseUtil::Statement
{
public:
    // Does not own the statement: the cache keeps it, and the utility's destructor finalizes it.
    explicit Statement(sqlite3_stmt *statement) : m_statement(statement) {}
    ~Statement()
    {
        // A null statement is allowed, so a failed statementFor yields a Statement that tests
        // false.
        if (m_statement) {
            // The reset is needed before the cached statement can run again; clearing the bindings
            // keeps values from one call out of the next.
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt *get() const { return m_statement; }

    /** Binds @p value as text, a null text as NULL; false when SQLite refuses. */
    bool bindText(int position, const QString &value)
    {
        // A null QString is bound as NULL, while an empty but non-null one is bound as empty text.
        if (value.isNull())
            return sqlite3_bind_null(m_statement, position) == SQLITE_OK;
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when this returns.
        return sqlite3_bind_text(m_statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
               == SQLITE_OK;
    }
    bool bindInt(int position, qint64 value)
    {
        return sqlite3_bind_int64(m_statement, position, value) == SQLITE_OK;
    }
    /** Binds the texts in order from position @p first; false at the first refusal. */
    bool bindTexts(int first, const QStringList &values)
    {
        // SQLite positions count from 1, so callers pass first as 1 or higher.
        for (int i = 0; i < values.size(); ++i) {
            if (!bindText(first + i, values.at(i)))
                return false;
        }
        return true;
    }
    int step() { return sqlite3_step(m_statement); }

private:
    sqlite3_stmt *m_statement;
};

QMDatabaseUtil &QMDatabaseUtil::instance()
{
    // The lock makes two threads that ask at once build only one instance.
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance)
        g_instance.reset(new QMDatabaseUtil());
    return *g_instance;
}

void QMDatabaseUtil::resetForTests()
{
    QMutexLocker locker(&g_instanceLock);
    g_instance.reset();
}

QMDatabaseUtil::QMDatabaseUtil()
{
    // A failed open leaves m_db null instead of throwing; every later query then refuses.
    makeDB();
}

QMDatabaseUtil::~QMDatabaseUtil()
{
    // Cached statements are finalized before the close, because sqlite3_close refuses a connection
    // that still has unfinalized statements.
    QMutexLocker locker(&m_lock);
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void QMDatabaseUtil::makeDB()
{
    QMutexLocker locker(&m_lock);
    m_databasePath = QDir(AppSettings::pathForDBDir()).filePath(kDatabaseFileName);
    sqlite3 *db = nullptr;
    // FULLMUTEX opens the connection in serialized mode; CREATE makes the file when it is missing.
    const int rc = sqlite3_open_v2(QFile::encodeName(m_databasePath).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        qCWarning(lcModel).noquote() << "library database: cannot open" << m_databasePath << ":"
                                     << (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // Closing frees the handle SQLite may have allocated even though the open failed; on null
        // it does nothing.
        sqlite3_close(db);
        return;
    }
    // The results compared here are SQLITE_OK, SQLITE_ROW and SQLITE_DONE, which extended codes
    // leave unchanged.
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the program may hold the file for a moment.
    sqlite3_busy_timeout(db, 5000);

    const QString create = withTable(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS %1 (linkid INTEGER PRIMARY KEY AUTOINCREMENT, fid text, filename text, "
        "filesize text, filepath text, type integer, duration text, imageformat text, imagepix text, "
        "videoformat text, videopix text, videofps text, videorate text, audioformat text, audiochannel text, "
        "audiohz text, audiorate text, coverpath text)"));
    // m_db is set before the table is created, because statementFor refuses while it is null.
    m_db = db;
    // The create statement may already be cached when only its step failed, so the cache is
    // finalized before the handle closes.
    if (!db_createTable(db, create)) {
        // Not a database, read-only or damaged: behave as if it could not be opened.
        for (sqlite3_stmt *statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
        sqlite3_close(db);
        m_db = nullptr;
    }
}

bool QMDatabaseUtil::db_createTable(sqlite3 *db, const QString &statement)
{
    Q_UNUSED(db);
    // The db argument is unused; the statement runs through m_db and the cache.
    Statement create(statementFor(statement));
    if (!create)
        return false;
    // CREATE TABLE IF NOT EXISTS also returns SQLITE_DONE when the table already exists.
    if (create.step() != SQLITE_DONE) {
        logError("cannot create the table", statement);
        return false;
    }
    return true;
}

// The caller must hold m_lock. The key is the full SQL text, so each sort column and direction
// pair gets its own cached statement.
sqlite3_stmt *QMDatabaseUtil::statementFor(const QString &sql)
{
    if (!m_db) {
        // Every unit of work starts here, so each one a closed database refuses leaves a line.
        qCWarning(lcModel).noquote() << "library database: not open, not run: \"" + sql + "\"";
        return nullptr;
    }
    // value() returns null when the text has not been prepared yet.
    if (sqlite3_stmt *cached = m_statements.value(sql))
        return cached;
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // The explicit byte length means the text needs no terminating zero; SQLITE_PREPARE_PERSISTENT
    // marks the statement as one that is kept for long.
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
            != SQLITE_OK
        || !statement) {
        logError("cannot prepare", sql);
        // Finalizing a null statement does nothing, so this is fine when prepare gave none.
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.insert(sql, statement);
    return statement;
}

int QMDatabaseUtil::preparedStatementCount() const
{
    QMutexLocker locker(&m_lock);
    if (!m_db)
        return 0;
    int count = 0;
    // Counts every statement the connection holds, which includes the cached ones.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(m_db, nullptr); statement;
         statement = sqlite3_next_stmt(m_db, statement))
        ++count;
    return count;
}

void QMDatabaseUtil::logError(const char *what, const QString &sql) const
{
    // sqlite3_errmsg describes the most recent failing call on the handle.
    qCWarning(lcModel).noquote() << "library database:" << what << "\"" + sql + "\":"
                                 << (m_db ? sqlite3_errmsg(m_db) : "not open");
}

QList<QMResourceEntityPtr> QMDatabaseUtil::getResourceWithType(int type)
{
    QMutexLocker locker(&m_lock);
    // FileTypeAll lists every row with no where clause, so nothing is bound.
    if (type == QMResourceEntity::FileTypeAll)
        return listLocked(withTable(QStringLiteral("select * from %1")), type);
    return listLocked(withTable(QStringLiteral("select * from %1 where type = ?")), type);
}

QList<QMResourceEntityPtr> QMDatabaseUtil::getResourceWithType_sortType_asc(int type, int sortType, bool ascending)
{
    // sortType indexes kSortColumns: 0 filename, 1 duration, 2 type, 3 fid. For example 4 or -1
    // falls back to the unsorted list, and this happens before locking because getResourceWithType
    // takes the lock itself.
    if (sortType < 0 || sortType >= kSortColumns.size()) {
        qCWarning(lcModel) << "library database: unknown sort code" << sortType << "- listing unsorted";
        return getResourceWithType(type);
    }
    // Only words from the fixed lists enter the statement text, never caller text.
    const QString &column = kSortColumns.at(sortType);
    const QString &direction = ascending ? kAscending : kDescending;
    QMutexLocker locker(&m_lock);
    if (type == QMResourceEntity::FileTypeAll)
        return listLocked(QStringLiteral("select * from %1 order BY %2 %3 ").arg(kTableName, column, direction),
                          type);
    return listLocked(QStringLiteral("select * from %1 where type = ? order BY %2 %3").arg(kTableName, column, direction),
                      type);
}

// The caller must hold m_lock, and sql must have a "type = ?" placeholder exactly when type is not
// FileTypeAll, because the kind is bound at position 1 only then.
QList<QMResourceEntityPtr> QMDatabaseUtil::listLocked(const QString &sql, int type)
{
    QList<QMResourceEntityPtr> records;
    Statement query(statementFor(sql));
    if (!query)
        return records;
    if (type != QMResourceEntity::FileTypeAll && !query.bindInt(1, type)) {
        logError("cannot bind the kind of", sql);
        return records;
    }
    // Reads rows until SQLITE_DONE; an error partway keeps the rows read so far and logs it.
    for (;;) {
        const int rc = query.step();
        if (rc == SQLITE_ROW) {
            records.append(entityFromResult(query.get()));
        } else {
            if (rc != SQLITE_DONE)
                logError("listing stopped in", sql);
            break;
        }
    }
    return records;
}

bool QMDatabaseUtil::insertResource(const QMResourceEntityPtr &record)
{
    if (!record) {
        qCWarning(lcModel) << "library database: no record to insert";
        return false;
    }
    QMutexLocker locker(&m_lock);
    // A record whose path is already stored counts as success and writes nothing.
    if (existsPathLocked(record->filePath()))
        return true;
    return db_insertResources(m_db, {record});
}

bool QMDatabaseUtil::db_insertResources(sqlite3 *db, const QList<QMResourceEntityPtr> &records)
{
    Q_UNUSED(db);
    for (const QMResourceEntityPtr &record : records) {
        QString sql;
        // The base values bind at positions 1 to 4, the kind at 5 and the tail from 6, in the
        // order of each column list below.
        QStringList values{record->fid(), record->fileName(), record->fileSize(), record->filePath()};
        QStringList tail;
        // The record's dynamic class picks the column list and the tail values.
        if (const auto video = std::dynamic_pointer_cast<QMReVideoEntity>(record)) {
            sql = withTable(QStringLiteral(
                "INSERT OR REPLACE INTO %1 (fid, filename, filesize, filepath, type, duration,videoformat, "
                "videopix,videofps,videorate,coverpath,audioformat, audiochannel,audiohz,audiorate) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            tail = {video->duration(), video->videoFormat(), video->videoPixFrame(), video->videoFps(),
                    video->videoBitRate(), video->coverPath(), video->audioFormat(), video->audioChannel(),
                    video->audioHz(), video->audioBitRate()};
        } else if (const auto audio = std::dynamic_pointer_cast<QMReAudioEntity>(record)) {
            sql = withTable(QStringLiteral(
                "INSERT OR REPLACE INTO %1 (fid, filename, filesize, filepath, type, duration,audioformat, "
                "audiochannel,audiohz,audiorate,coverpath) VALUES(?,?,?,?,?,?,?,?,?,?,?)"));
            tail = {audio->duration(), audio->audioFormat(), audio->audioChannel(), audio->audioHz(),
                    audio->audioBitRate(), audio->coverPath()};
        } else if (const auto image = std::dynamic_pointer_cast<QMReImageEntity>(record)) {
            sql = withTable(QStringLiteral(
                "INSERT OR REPLACE INTO %1 (fid, filename, filesize, filepath, type, imageformat,imagepix, "
                "coverpath) VALUES(?,?,?,?,?,?,?,?)"));
            tail = {image->imageFormat(), image->imagePix(), image->coverPath()};
        } else {
            // A record of none of the three kinds is skipped without failing the call.
            continue;
        }
        // Each kind's SQL text is constant, so each of the three is prepared once and then reused.
        Statement insert(statementFor(sql));
        if (!insert)
            return false;
        // For an image this fills 4 base values, the kind at 5 and 3 tail values at 6 to 8, which
        // matches its 8 placeholders.
        if (!insert.bindTexts(1, values) || !insert.bindInt(5, record->fileType()) || !insert.bindTexts(6, tail)) {
            logError("cannot bind the values of", sql);
            return false;
        }
        // A failure stops the loop; records earlier in the list stay written, since no transaction
        // wraps them.
        if (insert.step() != SQLITE_DONE) {
            logError("cannot run", sql);
            return false;
        }
    }
    return true;
}

bool QMDatabaseUtil::deleteResourceForId(const QString &fid)
{
    QMutexLocker locker(&m_lock);
    // Removes every row with that fid; a fid that matches no row still finishes with SQLITE_DONE
    // and returns true.
    const QString sql = withTable(QStringLiteral("DELETE FROM %1 WHERE fid = ?"));
    Statement remove(statementFor(sql));
    if (!remove)
        return false;
    if (!remove.bindText(1, fid) || remove.step() != SQLITE_DONE) {
        logError("cannot run", sql);
        return false;
    }
    return true;
}

bool QMDatabaseUtil::renameResource_newName(const QMResourceEntityPtr &record, const QString &newName)
{
    // An empty name or a missing record is refused before the lock is taken.
    if (newName.isEmpty() || !record)
        return false;
    QMutexLocker locker(&m_lock);
    const QString sql = withTable(QStringLiteral("UPDATE %1 set filename = ? where fid = ?"));
    Statement update(statementFor(sql));
    if (!update)
        return false;
    // A fid that matches no row still succeeds.
    if (!update.bindText(1, newName) || !update.bindText(2, record->fid()) || update.step() != SQLITE_DONE) {
        logError("cannot run", sql);
        return false;
    }
    return true;
}

bool QMDatabaseUtil::isSourceExistWithPath(const QString &path)
{
    QMutexLocker locker(&m_lock);
    return existsPathLocked(path);
}

bool QMDatabaseUtil::existsPathLocked(const QString &path)
{
    const QString sql = withTable(QStringLiteral("select * from %1 where filepath = ?"));
    Statement query(statementFor(sql));
    if (!query)
        return false;
    if (!query.bindText(1, path)) {
        logError("cannot bind the path of", sql);
        return false;
    }
    // Only the first step matters: SQLITE_ROW means at least one row has the path.
    const int rc = query.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        logError("cannot run", sql);
    // A failing query reads as the path being absent.
    return rc == SQLITE_ROW;
}

QMResourceEntityPtr QMDatabaseUtil::getImageEntityWithFilePath(const QString &path)
{
    QMutexLocker locker(&m_lock);
    const QString sql = withTable(QStringLiteral("select * from %1 where filepath = ?"));
    Statement query(statementFor(sql));
    if (!query)
        return {};
    if (!query.bindText(1, path)) {
        logError("cannot bind the path of", sql);
        return {};
    }
    const int rc = query.step();
    // Only the first matching row comes back, built as whatever kind it stores.
    if (rc == SQLITE_ROW)
        return entityFromResult(query.get());
    if (rc != SQLITE_DONE)
        logError("cannot run", sql);
    return {};
}

QMResourceEntityPtr QMDatabaseUtil::entityFromResult(sqlite3_stmt *row)
{
    // Columns are found by name, so the readers below do not depend on the column order of "select
    // *"; a column that is missing reads as null.
    QHash<QByteArray, int> columns;
    const int count = sqlite3_column_count(row);
    for (int i = 0; i < count; ++i)
        columns.insert(QByteArray(sqlite3_column_name(row, i)), i);

    const auto text = [&](const char *name) -> QString {
        const int index = columns.value(QByteArray(name), -1);
        // A missing or NULL column gives a null QString.
        if (index < 0 || sqlite3_column_type(row, index) == SQLITE_NULL)
            return QString();
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(row, index));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(row, index));
    };
    const int typeIndex = columns.value(QByteArrayLiteral("type"), -1);
    // A row without a type column reads as kind 0.
    const qint64 type = typeIndex < 0 ? 0 : sqlite3_column_int64(row, typeIndex);

    const QString fid = text("fid");
    const QString fileName = text("filename");
    const QString fileSize = text("filesize");
    const QString filePath = text("filepath");
    const QString coverPath = text("coverpath");

    const auto fillBase = [&](QMResourceEntity &record, int fileType) {
        record.setFid(fid);
        record.setFileName(fileName);
        record.setFileSize(fileSize);
        record.setFilePath(filePath);
        record.setCoverPath(coverPath);
        record.setFileType(fileType);
    };

    // The stored kind picks the class: audio, video, or a picture for anything else.
    if (type == QMResourceEntity::FileTypeAudio) {
        auto audio = std::make_shared<QMReAudioEntity>();
        fillBase(*audio, QMResourceEntity::FileTypeAudio);
        audio->setDuration(text("duration"));
        audio->setAudioFormat(text("audioformat"));
        audio->setAudioChannel(text("audiochannel"));
        audio->setAudioHz(text("audiohz"));
        audio->setAudioBitRate(text("audiorate"));
        return audio;
    }
    if (type == QMResourceEntity::FileTypeVideo) {
        auto video = std::make_shared<QMReVideoEntity>();
        fillBase(*video, QMResourceEntity::FileTypeVideo);
        video->setDuration(text("duration"));
        video->setVideoFormat(text("videoformat"));
        video->setVideoPixFrame(text("videopix"));
        video->setVideoFps(text("videofps"));
        video->setVideoBitRate(text("videorate"));
        video->setAudioFormat(text("audioformat"));
        video->setAudioChannel(text("audiochannel"));
        video->setAudioHz(text("audiohz"));
        video->setAudioBitRate(text("audiorate"));
        return video;
    }
    auto image = std::make_shared<QMReImageEntity>();
    // Any other kind reads as a picture that keeps the stored kind.
    fillBase(*image, int(std::clamp<qint64>(type, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    image->setImageFormat(text("imageformat"));
    image->setImagePix(text("imagepix"));
    return image;
}
