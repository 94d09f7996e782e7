#include "Timeline/Project/QMClipDragEdit.h"

#include "Timeline/Project/QMSnapRules.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackPacking.h"

#include <algorithm>
#include <utility>

namespace {

bool offMainTrack(QMAVTrackCode code)
{
    return isTimelineTrackCode(code) && code != QMAVTrackCode::MainVideo;
}

QMEditResult refuseDrag(QMEditResult::Refusal refusal, const QString &reason)
{
    return QMEditResult::refused(refusal, reason);
}

} // namespace

QMClipDragEdit::QMClipDragEdit(QMTimelineEdits &edits, QObject *parent)
    : QObject(parent)
    , m_edits(edits)
{
    // A load ends any drag: nothing of the old tracks is put back.
    connect(&m_edits, &QMTimelineEdits::replacingTracks, this, [this] { m_drag = Drag{}; });
}

bool QMClipDragEdit::swapped(const Drag &drag) const
{
    return drag.item && m_edits.m_heldMoves == drag.item && m_edits.m_heldMovesRan;
}

// ---- A clip drag -------------------------------------------------------------------------------------

QMEditResult QMClipDragEdit::beginDrag(const QMAVBaseItemPtr &item)
{
    if (m_drag.item)
        return refuseDrag(QMEditResult::Refusal::NothingToDo, QStringLiteral("another clip is being dragged"));
    QMTrackModelPtr track;
    QMEditResult known = m_edits.checkItem(item, &track, nullptr);
    if (!known)
        return known;
    m_drag = Drag{};
    m_drag.item = item;
    m_drag.editCountAtStart = m_edits.editCount();
    const qsizetype row = m_edits.rowOf(track);
    if (!offMainTrack(track->trackCode())) {
        m_drag.mainOrderBefore = track->trackItems();
        m_edits.holdMovesOf(item);
        return QMEditResult::done(item, row);
    }
    if (track->trackItems().size() < 2)
        return QMEditResult::done(item, row);
    m_drag.lifted = true;
    m_drag.tracksBefore = m_edits.list();
    m_drag.track = track;
    m_drag.itemsBefore = track->trackItems();
    QMTimelineEdits::itemsOf(track).removeOne(item);
    auto own = std::make_shared<QMTrackModel>(track->trackCode(), row);
    QMTimelineEdits::itemsOf(own).append(item);
    m_edits.list().insert(row, own);
    const QMEditResult lifted = QMEditResult::done(item, row);
    m_edits.commitQuietly(lifted);
    return lifted;
}

QMEditResult QMClipDragEdit::finishDrag(Release edit, CMTime at)
{
    const QMAVBaseItemPtr item = m_drag.item;
    if (!item)
        return refuseDrag(QMEditResult::Refusal::UnknownItem, QStringLiteral("no clip is being dragged"));
    // A main-track move is its swaps, ended by endDrag; its trims end here.
    if (!offMainTrack(item->trackCode()) && (edit == Release::Move || swapped(m_drag))) {
        cancelDrag();
        return refuseDrag(QMEditResult::Refusal::WrongTrackCode, QStringLiteral("main-track moves end with endDrag"));
    }
    if (!at.isValid()) {
        cancelDrag();
        return refuseDrag(QMEditResult::Refusal::TimeOutside, QStringLiteral("no usable time"));
    }
    const int64_t wanted = QMSnapRules::at600Of(at);
    const int64_t now = QMSnapRules::at600Of(edit == Release::TrimEnd ? item->endTime() : item->startTime());
    if (wanted == now) {
        cancelDrag();
        return refuseDrag(QMEditResult::Refusal::NothingToDo, QStringLiteral("the clip is where it was"));
    }
    // The edit re-packs the code: the lifted track goes back into the packing with it.
    const Drag drag = std::exchange(m_drag, Drag{});
    m_edits.holdMovesOf(nullptr);
    QMEditResult result;
    switch (edit) {
    case Release::Move:
        result = m_edits.moveFree(item, at);
        break;
    case Release::TrimStart:
        result = m_edits.trimStart(item, at);
        break;
    case Release::TrimEnd:
        result = m_edits.trimEnd(item, at);
        break;
    }
    if (!result)
        putBack(drag);
    return result;
}

QMEditResult QMClipDragEdit::endDrag()
{
    const bool ran = swapped(m_drag);
    const Drag drag = std::exchange(m_drag, Drag{});
    if (!drag.item)
        return refuseDrag(QMEditResult::Refusal::UnknownItem, QStringLiteral("no clip is being dragged"));
    m_edits.holdMovesOf(nullptr);
    if (offMainTrack(drag.item->trackCode())) {
        putBack(drag);
        return refuseDrag(QMEditResult::Refusal::NothingToDo, QStringLiteral("the drag made no edit"));
    }
    const QMTrackModelPtr main = m_edits.firstTrack(QMAVTrackCode::MainVideo);
    if (!ran || !main || main->trackItems() == drag.mainOrderBefore)
        return refuseDrag(QMEditResult::Refusal::NothingToDo, QStringLiteral("the clip is where it was"));
    m_edits.countGesture();
    return QMEditResult::done(drag.item, m_edits.rowOf(main));
}

void QMClipDragEdit::cancelDrag()
{
    // The swaps of a main-track drag stay; they are its one edit.
    if (m_drag.item && !offMainTrack(m_drag.item->trackCode()) && swapped(m_drag)) {
        endDrag();
        return;
    }
    const Drag drag = std::exchange(m_drag, Drag{});
    if (drag.item)
        m_edits.holdMovesOf(nullptr);
    putBack(drag);
}

void QMClipDragEdit::putBack(const Drag &drag)
{
    if (!drag.item || !drag.lifted)
        return;
    // Put back bit for bit when nothing else changed the tracks meanwhile;
    // otherwise the code is packed again, as any edit of it would.
    const QMTrackModelPtr now = m_edits.trackOf(drag.item);
    const bool untouched = m_edits.editCount() == drag.editCountAtStart && now && now->trackItems().size() == 1
        && m_edits.list().size() == drag.tracksBefore.size() + 1;
    if (untouched) {
        m_edits.list() = drag.tracksBefore;
        QMTimelineEdits::itemsOf(drag.track) = drag.itemsBefore;
    } else {
        m_edits.repackCode(drag.item->trackCode());
    }
    m_edits.commitQuietly(QMEditResult::done(drag.item, m_edits.rowOf(m_edits.trackOf(drag.item))));
}

// ---- A template drag ---------------------------------------------------------------------------------

QMEditResult QMClipDragEdit::offerTrack(QMAVTrackCode code)
{
    if (code != QMAVTrackCode::Text && code != QMAVTrackCode::Filter && code != QMAVTrackCode::Overlay)
        return refuseDrag(QMEditResult::Refusal::WrongTrackCode, QStringLiteral("only template tracks are offered"));
    const qsizetype row = QMTrackPacking::offerTrack(m_edits.list(), code);
    if (row < 0)
        return refuseDrag(QMEditResult::Refusal::NothingToDo, QStringLiteral("a track of code %1 exists").arg(int(code)));
    // Shown while the drag runs, no edit of its own: the drop that fills it
    // is the drag's one edit, and dropEmptyTracks takes it back quietly.
    m_offeredTrack = m_edits.list().value(row);
    const QMEditResult offered = QMEditResult::done(nullptr, row);
    m_edits.commitQuietly(offered);
    return offered;
}

QMEditResult QMClipDragEdit::dropEmptyTracks(QMAVTrackCode code)
{
    // The end of a template drag: what it offered is no longer offered, whatever happens here.
    const QMTrackModelPtr offered = std::exchange(m_offeredTrack, {}).lock();
    const QList<QMTrackModelPtr> &tracks = m_edits.tracks();
    const auto emptyOfCode = [code](const QMTrackModelPtr &track) {
        return track && track->trackCode() == code && track->trackItems().isEmpty();
    };
    // Only the empty track offered for the drag goes: the project is as before the drag.
    const bool onlyOffered = offMainTrack(code) && offered && offered->trackCode() == code
        && offered->trackItems().isEmpty() && tracks.contains(offered)
        && std::count_if(tracks.cbegin(), tracks.cend(), emptyOfCode) == 1;
    if (!onlyOffered)
        return m_edits.dropEmptyTracks(code);
    const QMEditResult dropped = QMEditResult::done(nullptr, QMTrackPacking::removeEmptyTracks(m_edits.list(), code));
    m_edits.commitQuietly(dropped);
    return dropped;
}
