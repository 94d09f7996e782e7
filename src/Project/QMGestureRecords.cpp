/*
 * Keeps a stack of open gesture records, innermost at the back, each with an id from a counter
 * starting at 1. open snapshots the tracks, their items and mutes, the main order and the edit
 * count. keep stores a clip with its bytes from the injected Archive function. close pops nested
 * records into their outer one, and takeForRollback hands records back innermost first. The
 * put-back helpers only compute: snapshots by comparing archives, registrations by pointer sets,
 * and main-order swaps.
 */
#include "Project/QMGestureRecords.h"

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Platform/KeyedUnarchiver.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// Linear search by pointer equality.
bool holds(const QList<QPair<QMAVBaseItemPtr, QByteArray>> &kept, const QMAVBaseItemPtr &item)
{
    return std::any_of(kept.cbegin(), kept.cend(), [&item](const auto &k) { return k.first == item; });
}

// Uses a fresh unarchiver with the item classes registered. If fromVariant cannot turn the decoded
// root into an item but something was decoded, it retries through the object under "root". Returns
// null when both fail.
QMAVBaseItemPtr decode(const QByteArray &archive)
{
    KeyedUnarchiver unarchiver;
    QMAVItemArchive::registerItemClasses(unarchiver);
    const QVariant root = unarchiver.decodeRoot(archive);
    QMAVBaseItemPtr snapshot = QMAVBaseItem::fromVariant(root);
    if (!snapshot && root.isValid())
        snapshot = std::dynamic_pointer_cast<QMAVBaseItem>(unarchiver.decodeObject(QStringLiteral("root")));
    return snapshot;
}

} // namespace

QMGestureRecords::QMGestureRecords(Archive archive)
    : m_archive(std::move(archive))
{
}

quint64 QMGestureRecords::open(QMTimelineEdits::GestureKind kind, const QList<QMTrackModelPtr> &tracks,
                               const QList<QMAVBaseItemPtr> &mainOrder, quint64 editCount)
{
    Record record;
    // m_nextId only grows, so the id of a closed gesture never matches a later one.
    record.id = m_nextId++;
    record.kind = kind;
    record.tracks = tracks;
    for (const QMTrackModelPtr &track : tracks) {
        // A null track still gets an empty list and a false mute, so items.at(i) and mutes.at(i)
        // stay parallel to tracks.at(i).
        record.items.append(track ? track->trackItems() : QList<QMAVBaseItemPtr>{});
        record.mutes.append(track && track->Mute());
    }
    record.mainOrder = mainOrder;
    record.editCountAtBegin = editCount;
    // A nested gesture puts back the clips of the gestures around it as they are now.
    for (const Record &outer : m_records) {
        // Example: an outer gesture keeps clip A at speed 1, sets it to 2, then opens an inner
        // one. The inner rollback puts A back to 2, not 1, because the archive is taken now.
        for (const auto &kept : outer.kept)
            record.kept.append({kept.first, m_archive(kept.first)});
    }
    m_records.push_back(std::move(record));
    return m_records.back().id;
}

qsizetype QMGestureRecords::indexOf(quint64 id) const
{
    for (qsizetype i = 0; i < qsizetype(m_records.size()); ++i) {
        if (m_records.at(size_t(i)).id == id)
            return i;
    }
    return -1;
}

bool QMGestureRecords::changed(quint64 id) const
{
    const qsizetype index = indexOf(id);
    return index >= 0 && m_records.at(size_t(index)).changed;
}

void QMGestureRecords::markInnermostChanged()
{
    if (!m_records.empty())
        m_records.back().changed = true;
}

bool QMGestureRecords::keeps(const QMAVBaseItemPtr &item) const
{
    return item
           && std::any_of(m_records.cbegin(), m_records.cend(), [&item](const Record &record) { return holds(record.kept, item); });
}

void QMGestureRecords::keep(quint64 id, const QMAVBaseItemPtr &item)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !item)
        return;
    Record &record = m_records.at(size_t(index));
    // Keeping an item twice keeps the first archive, so a rollback returns to the settings at the
    // first keep.
    if (!holds(record.kept, item))
        record.kept.append({item, m_archive(item)});
}

void QMGestureRecords::keepTrack(quint64 id, const QMTrackModelPtr &track)
{
    const qsizetype index = indexOf(id);
    if (index >= 0 && track)
        m_records.at(size_t(index)).keptTracks.append(track);
}

QMEditResult QMGestureRecords::run(quint64 id, const std::function<QMEditResult()> &step)
{
    if (!isOpen(id) || !step)
        return QMEditResult::refused(QMEditResult::Refusal::NothingToDo, QStringLiteral("the gesture is over"));
    // This is a counter, not a flag, so nested run calls keep takesEdit true until the outermost
    // step returns.
    ++m_runningSteps;
    const QMEditResult result = step();
    --m_runningSteps;
    return result;
}

bool QMGestureRecords::takesEdit(const QMAVBaseItemPtr &item) const
{
    if (m_records.empty())
        return false;
    // While a step runs, any edit belongs to the gesture; outside a step, only edits of kept clips
    // do.
    return m_runningSteps > 0 || keeps(item);
}

std::optional<QMGestureRecords::Closed> QMGestureRecords::close(quint64 id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    // Gestures still open inside it end with it, merged.
    while (qsizetype(m_records.size()) > index + 1) {
        // Example: records [A, B, C] and closing A: C is popped and its changed flag is ORed into
        // B, then B's into A. Only the flags move outward here.
        const bool changed = m_records.back().changed;
        m_records.pop_back();
        m_records.back().changed = m_records.back().changed || changed;
    }
    const Record record = std::move(m_records.back());
    m_records.pop_back();
    // The outermost close tells the caller to count one edit.
    if (m_records.empty())
        return Closed{record.changed, true};
    Record &outer = m_records.back();
    outer.changed = outer.changed || record.changed;
    // A clip the outer record already keeps stays with the outer, older archive.
    for (const auto &kept : record.kept) {
        if (!holds(outer.kept, kept.first))
            outer.kept.append(kept);
    }
    outer.keptTracks.append(record.keptTracks);
    return Closed{record.changed, false};
}

std::vector<QMGestureRecords::Record> QMGestureRecords::takeForRollback(quint64 id)
{
    std::vector<Record> taken;
    const qsizetype index = indexOf(id);
    if (index < 0)
        return taken;
    // Pops down to and including the gesture's own record, so taken.front() is the innermost and
    // taken.back() is @p id's record.
    while (qsizetype(m_records.size()) > index) {
        taken.push_back(std::move(m_records.back()));
        m_records.pop_back();
    }
    return taken;
}

QList<QPair<QMAVBaseItemPtr, QMAVBaseItemPtr>> QMGestureRecords::snapshotsToRestore(const Record &record) const
{
    QList<QPair<QMAVBaseItemPtr, QMAVBaseItemPtr>> snapshots;
    for (const auto &kept : record.kept) {
        // Clips whose archive did not change are skipped, and so is a clip whose archive does not
        // decode.
        if (m_archive(kept.first) == kept.second)
            continue;
        if (const QMAVBaseItemPtr snapshot = decode(kept.second))
            snapshots.append({kept.first, snapshot});
    }
    return snapshots;
}

QMGestureRecords::Registrations QMGestureRecords::registrationsToPutBack(const Record &record,
                                                                         const QList<QMTrackModelPtr> &now)
{
    Registrations registrations;
    // Membership is by raw pointer identity, not by item settings.
    QSet<QMAVBaseItem *> before;
    for (const QList<QMAVBaseItemPtr> &items : record.items) {
        for (const QMAVBaseItemPtr &item : items)
            before.insert(item.get());
    }
    QSet<QMAVBaseItem *> present;
    for (const QMTrackModelPtr &track : now) {
        // Each track of now is dereferenced, so now must hold no null track.
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            present.insert(item.get());
            // On a track now but on none at the open: the gesture added it, so the put-back takes
            // it out.
            if (!before.contains(item.get()))
                registrations.removed.append(item);
        }
    }
    // On a track at the open but on none now: it goes to added, in recorded track order. Null
    // recorded tracks are passed over.
    for (qsizetype i = 0; i < record.tracks.size(); ++i) {
        if (!record.tracks.at(i))
            continue;
        for (const QMAVBaseItemPtr &item : record.items.at(i)) {
            if (!present.contains(item.get()))
                registrations.added.append(item);
        }
    }
    return registrations;
}

QList<QPair<int, int>> QMGestureRecords::mainOrderExchanges(std::vector<QMAVBaseItemPtr> now,
                                                           const QList<QMAVBaseItemPtr> &wanted)
{
    QList<QPair<int, int>> exchanges;
    for (int i = 0; i < int(wanted.size()); ++i) {
        // Example: now [A,B,C], wanted [C,A,B]. At i=0, C is at 2, giving [C,B,A] and (0,2). At
        // i=1, A is at 2, giving [C,A,B] and (1,2). At i=2, nothing changes. A missing item gives
        // at == now.size() and is passed over.
        const int at = int(std::find(now.begin(), now.end(), wanted.at(i)) - now.begin());
        if (at != i && at < int(now.size()) && i < int(now.size())) {
            std::swap(now[size_t(i)], now[size_t(at)]);
            exchanges.append({i, at});
        }
    }
    return exchanges;
}
