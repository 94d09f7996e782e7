#pragma once

#include "Model/QMResourceEntity.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

/**
 * @brief The media library's database: one SQLite file "VORuduzo.sqlite" in
 * the database folder with one table `Library`, one row per imported file.
 *
 * The only code that touches the database. Callable from any thread: one lock
 * is held around each unit of work (a listing, a look-up, a write), so units
 * run one at a time. Statements are prepared once and kept; every value is
 * bound to a "?" placeholder, and the only words put into statement texts are
 * the table name and a sort column and direction from fixed lists.
 *
 * Failures are never raised: a database that cannot be opened leaves every
 * operation without effect (listings empty, look-ups false or null, writes
 * false), and each failure writes a log line with SQLite's message.
 */
class QMDatabaseUtil
{
public:
    /** @brief The shared database, opened (and its table created) on first use. */
    static QMDatabaseUtil &instance();
    /**
     * @brief Tests: closes the shared database; the next instance() opens it
     * again from the database folder as it is then.
     */
    static void resetForTests();

    ~QMDatabaseUtil();
    QMDatabaseUtil(const QMDatabaseUtil &) = delete;
    QMDatabaseUtil &operator=(const QMDatabaseUtil &) = delete;

    /** @brief Sort codes of getResourceWithType_sortType_asc. */
    enum SortType : int { SortByFileName = 0, SortByDuration = 1, SortByType = 2, SortByImportTime = 3 };

    /** @brief The records of kind @p type (0: every kind), in table order. */
    QList<QMResourceEntityPtr> getResourceWithType(int type);
    /**
     * @brief The records of kind @p type ordered by the column of @p sortType,
     * ascending or descending. A sort code outside 0 to 3 gives the records
     * unsorted (and a log line).
     */
    QList<QMResourceEntityPtr> getResourceWithType_sortType_asc(int type, int sortType, bool ascending);
    /**
     * @brief Stores @p record unless its `filePath` is already in the table
     * (then true without writing). The look-up and the insert are one unit of
     * work, so two imports of one file leave one row.
     */
    bool insertResource(const QMResourceEntityPtr &record);
    /** @brief Deletes the rows of record id @p fid; true when the statement ran, also when nothing matched. */
    bool deleteResourceForId(const QString &fid);
    /** @brief Sets the shown file name of @p record's row; false at once for a null or empty name. The record is not changed. */
    bool renameResource_newName(const QMResourceEntityPtr &record, const QString &newName);
    /** @brief True when a row holds @p path. */
    bool isSourceExistWithPath(const QString &path);
    /** @brief The record of the first row holding @p path (any kind), null when there is none. */
    QMResourceEntityPtr getImageEntityWithFilePath(const QString &path);

    /** @brief The file the database lives in. */
    QString databasePath() const { return m_databasePath; }
    /** @brief False when the file could not be opened or the table not made. */
    bool isOpen() const { return m_db != nullptr; }
    /**
     * @brief Tests: how many statements SQLite holds prepared on the database.
     * Each distinct statement text is prepared once and kept, so this grows with
     * the kinds of work done, never with how often it was done.
     */
    int preparedStatementCount() const;

private:
    QMDatabaseUtil();

    class Statement;

    void makeDB();
    bool db_createTable(sqlite3 *db, const QString &statement);
    bool db_insertResources(sqlite3 *db, const QList<QMResourceEntityPtr> &records);
    bool existsPathLocked(const QString &path);
    QList<QMResourceEntityPtr> listLocked(const QString &statement, int type);
    /** @brief The cached statement for @p sql, prepared on first use; null on failure. */
    sqlite3_stmt *statementFor(const QString &sql);
    void logError(const char *what, const QString &sql) const;
    static QMResourceEntityPtr entityFromResult(sqlite3_stmt *row);

    mutable QMutex m_lock;
    sqlite3 *m_db = nullptr;
    QString m_databasePath;
    QHash<QString, sqlite3_stmt *> m_statements;
};
