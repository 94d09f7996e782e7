#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Model/QMResourceEntity.h"

#include <QList>
#include <QSet>
#include <QStringList>

/**
 * @brief The media library as data: the imported files' records, the kind
 * shown (0 all, 1 audio, 2 video, 3 image), the sort (name, duration, type or
 * import time, ascending or descending), the removal of a record with its
 * thumbnails and cover, and what an import takes and selects.
 *
 * Records come from the library database (QMDatabaseUtil); the list is the
 * one the library view shows, record i on tile i. A kind chosen alone lists
 * its records in table order; a sort or a reload lists them sorted. The view
 * reads, asks and shows; it holds no records of its own.
 *
 * Imports: the view runs the import sheets; the library says which dropped
 * or chosen paths they take (importPlan) and keeps the files they stored
 * until the last import of a batch has ended, to be selected after the next
 * reload (selectionAfterImports). Main thread only.
 */
class QMMediaLibrary
{
public:
    /** @brief One import sheet's work: a single file, or the files of a folder as a list. */
    struct Import
    {
        bool asList = false;
        QStringList paths;
        bool operator==(const Import &) const = default;
    };

    const QList<QMResourceEntityPtr> &records() const { return m_records; }
    int category() const { return m_category; }
    int sortKey() const { return m_sortKey; }
    /** @brief 0 ascending, 1 descending. */
    int sortMethod() const { return m_sortMethod; }

    /** @brief Lists the records of kind @p kind (0 to 3) in table order; another kind changes nothing. */
    bool showCategory(int kind);
    /** @brief Lists the current kind sorted by @p key (0 to 3) in the current direction. */
    bool sortBy(int key);
    /** @brief 0 ascending, 1 descending; lists again by the current key. */
    bool setSortMethod(int method);
    /** @brief Reads the records again, in the current kind and sort. */
    void reload();

    /** @brief The listed records with the ids @p ids, in the order of @p ids; ids no longer listed are left out. */
    QList<QMResourceEntityPtr> recordsWithIds(const QStringList &ids) const;
    /** @brief The index of the listed record of id @p id, or -1. */
    qsizetype indexOfId(const QString &id) const;

    /** @brief Removes @p record from the database, its thumbnail folder and its cover (only inside the cover folder). */
    static void removeRecord(const QMResourceEntityPtr &record);
    /** @brief removeRecord for each of @p records, taken out of the list too. */
    void remove(const QList<QMResourceEntityPtr> &records);
    /** @brief Removes the first listed record of @p path; false when none is listed. */
    bool removeFirstWithPath(const QString &path);

    /** @brief The track a record is added to: the audio track for a file of an audio extension, else the main track. */
    static QMAVTrackCode trackFor(const QMResourceEntityPtr &record);

    /** @brief The extensions the library imports (lower case). */
    static QStringList supportFileTypes();
    /** @brief The paths of @p paths the library takes: accepted extensions and folders, in their order. */
    static QStringList usableFileList(const QStringList &paths);
    /** @brief The imports a drop of @p paths starts: one per accepted file, one list per folder. */
    static QList<Import> importPlan(const QStringList &paths);

    /** @brief An import sheet started. */
    void importStarted() { ++m_runningImports; }
    /** @brief An import sheet ended having stored @p storedPaths; true when it was the last one running. */
    bool importEnded(const QStringList &storedPaths);
    /**
     * @brief After a reload: the indexes of the records the imports of the batch that ended
     * stored, once no import runs; the files are then forgotten. Empty while imports run.
     */
    QList<qint64> selectionAfterImports();

private:
    void replace(QList<QMResourceEntityPtr> records) { m_records = std::move(records); }

    QList<QMResourceEntityPtr> m_records;
    QSet<QString> m_importedPaths;
    int m_runningImports = 0;
    int m_category = 0;
    int m_sortKey = 3;
    int m_sortMethod = 0;
};
