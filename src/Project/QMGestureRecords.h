#pragma once

#include "Project/QMTimelineEdits.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
 * @brief The open gestures of QMTimelineEdits, innermost last, and what puts
 * each back.
 *
 * A record holds the project as the gesture found it (the tracks, their
 * clips and mutes, the builder's main order, the edit count) and what the
 * gesture keeps (its clips with their archives, the tracks it made). The
 * class writes no track and no builder: it answers what the edit class,
 * the one writer of the tracks, puts back (snapshotsToRestore,
 * registrationsToPutBack). Nesting: a gesture opened inside another keeps
 * the outer one's clips as they are at its open; closing it merges its
 * change and its keeps into the outer one.
 */
class QMGestureRecords
{
public:
    struct Record
    {
        quint64 id = 0;
        QMTimelineEdits::GestureKind kind = QMTimelineEdits::GestureKind::ClipDrag;
        /** @brief The tracks, their clips and mutes, and the builder's main order at the open. */
        QList<QMTrackModelPtr> tracks;
        QList<QList<QMAVBaseItemPtr>> items;
        QList<bool> mutes;
        QList<QMAVBaseItemPtr> mainOrder;
        /** @brief The gesture's clips with their archives at the open (or when kept), and its tracks. */
        QList<QPair<QMAVBaseItemPtr, QByteArray>> kept;
        QList<std::weak_ptr<QMTrackModel>> keptTracks;
        quint64 editCountAtBegin = 0;
        bool changed = false;
    };
    /** @brief How a clip is archived (what a kept clip is compared and put back by). */
    using Archive = std::function<QByteArray(const QMAVBaseItemPtr &)>;
    /** @brief What closing a gesture found: whether it changed anything, and whether it was the outermost. */
    struct Closed
    {
        bool changed = false;
        bool outermost = false;
    };
    /** @brief The builder's registrations a put-back undoes: clips to take out, then clips to add, in track order. */
    struct Registrations
    {
        QList<QMAVBaseItemPtr> removed;
        QList<QMAVBaseItemPtr> added;
    };

    explicit QMGestureRecords(Archive archive);

    /** @brief Opens a gesture over @p tracks and the builder's @p mainOrder at @p editCount; answers its id. */
    quint64 open(QMTimelineEdits::GestureKind kind, const QList<QMTrackModelPtr> &tracks,
                 const QList<QMAVBaseItemPtr> &mainOrder, quint64 editCount);
    /** @brief Forgets every gesture (a load): nothing is put back. */
    void clear() { m_records.clear(); }
    bool empty() const { return m_records.empty(); }
    bool isOpen(quint64 id) const { return indexOf(id) >= 0; }
    /** @brief Whether anything was done through the open gesture @p id. */
    bool changed(quint64 id) const;
    /** @brief The innermost open gesture changed the project. */
    void markInnermostChanged();
    /** @brief Whether @p item is kept by an open gesture. */
    bool keeps(const QMAVBaseItemPtr &item) const;
    void keep(quint64 id, const QMAVBaseItemPtr &item);
    void keepTrack(quint64 id, const QMTrackModelPtr &track);
    /** @brief Runs @p step (an edit of the edit class) as done through the open gesture @p id. */
    QMEditResult run(quint64 id, const std::function<QMEditResult()> &step);
    /** @brief Whether an edit just done of @p item belongs to the innermost open gesture (run by it, or of a kept clip). */
    bool takesEdit(const QMAVBaseItemPtr &item) const;
    /** @brief Closes @p id keeping what it did (gestures inside it merged into it); none when it is not open. */
    std::optional<Closed> close(quint64 id);
    /** @brief Closes @p id and the gestures inside it; answers their records, innermost first, to be put back. */
    std::vector<Record> takeForRollback(quint64 id);

    /** @brief The kept clips of @p record whose archive changed, each with its settings at the open. */
    QList<QPair<QMAVBaseItemPtr, QMAVBaseItemPtr>> snapshotsToRestore(const Record &record) const;
    /** @brief The registrations that take @p now back to @p record's tracks. */
    static Registrations registrationsToPutBack(const Record &record, const QList<QMTrackModelPtr> &now);

    /**
     * @brief The exchanges of the builder's main order (index pairs, done in
     * turn as QMAVBuilder swaps) that take @p now to @p wanted, item by item
     * from the front; an item no longer in the order is passed over.
     */
    static QList<QPair<int, int>> mainOrderExchanges(std::vector<QMAVBaseItemPtr> now, const QList<QMAVBaseItemPtr> &wanted);

private:
    qsizetype indexOf(quint64 id) const;
    Archive m_archive;
    std::vector<Record> m_records;
    quint64 m_nextId = 1;
    int m_runningSteps = 0;
};
