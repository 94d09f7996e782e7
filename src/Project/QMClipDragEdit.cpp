#include "Project/QMClipDragEdit.h"

#include "Project/QMSnapRules.h"
#include "Project/QMTrackPacking.h"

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
    // A load ends every gesture: the drags' handles are left with nothing to put back.
    connect(&m_edits, &QMTimelineEdits::replacingTracks, this, [this] {
        m_drag = Drag{};
        m_offer = {};
        m_offeredTrack.reset();
    });
}

bool QMClipDragEdit::swapped() const
{
    if (!m_drag.item || offMainTrack(m_drag.item->trackCode()))
        return false;
    return m_drag.gesture.hasChanges();
}

// ---- A clip drag -------------------------------------------------------------------------------------

QMEditResult QMClipDragEdit::beginDrag(const QMAVBaseItemPtr &item)
{
    if (m_drag.item)
        return refuseDrag(QMEditResult::Refusal::NothingToDo, QStringLiteral("another clip is being dragged"));
    const QMTrackModelPtr track = item ? m_edits.trackOf(item) : nullptr;
    if (!track)
        return refuseDrag(QMEditResult::Refusal::UnknownItem, QStringLiteral("the item lies on no track of the project"));
    m_drag.item = item;
    m_drag.gesture = m_edits.begin(QMTimelineEdits::GestureKind::ClipDrag);
    // The clip's swaps, lift and release are done through the drag's gesture.
    m_drag.gesture.keep(item);
    const qsizetype row = m_edits.rowOf(track);
    if (!offMainTrack(track->trackCode())) {
        m_drag.mainOrderBefore = track->trackItems();
        return QMEditResult::done(item, row);
    }
    if (track->trackItems().size() < 2)
        return QMEditResult::done(item, row);
    return m_drag.gesture.run([this, &item] { return m_edits.liftIntoOwnTrack(item); });
}

QMEditResult QMClipDragEdit::finishDrag(Release edit, CMTime at)
{
    const QMAVBaseItemPtr item = m_drag.item;
    if (!item)
        return refuseDrag(QMEditResult::Refusal::UnknownItem, QStringLiteral("no clip is being dragged"));
    // A main-track move is its swaps, ended by endDrag; its trims end here.
    if (!offMainTrack(item->trackCode()) && (edit == Release::Move || swapped())) {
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
    Drag drag = std::exchange(m_drag, Drag{});
    const QMEditResult result = drag.gesture.run([this, edit, &item, at] {
        switch (edit) {
        case Release::Move:
            return m_edits.moveFree(item, at);
        case Release::TrimStart:
            return m_edits.trimStart(item, at);
        case Release::TrimEnd:
            break;
        }
        return m_edits.trimEnd(item, at);
    });
    if (result)
        drag.gesture.commit();
    else
        drag.gesture.rollback();
    return result;
}

QMEditResult QMClipDragEdit::endDrag()
{
    const bool ran = swapped();
    Drag drag = std::exchange(m_drag, Drag{});
    if (!drag.item)
        return refuseDrag(QMEditResult::Refusal::UnknownItem, QStringLiteral("no clip is being dragged"));
    const QMTrackModelPtr main = m_edits.firstTrack(QMAVTrackCode::MainVideo);
    if (!ran || !main || main->trackItems() == drag.mainOrderBefore) {
        drag.gesture.rollback();
        return refuseDrag(QMEditResult::Refusal::NothingToDo, offMainTrack(drag.item->trackCode())
                              ? QStringLiteral("the drag made no edit")
                              : QStringLiteral("the clip is where it was"));
    }
    drag.gesture.commit();
    return QMEditResult::done(drag.item, m_edits.rowOf(m_edits.firstTrack(QMAVTrackCode::MainVideo)));
}

void QMClipDragEdit::cancelDrag()
{
    // The swaps of a main-track drag stay; they are its one edit.
    if (swapped()) {
        endDrag();
        return;
    }
    Drag drag = std::exchange(m_drag, Drag{});
    drag.gesture.rollback();
}

// ---- A template drag ---------------------------------------------------------------------------------

QMEditResult QMClipDragEdit::offerTrack(QMAVTrackCode code)
{
    if (code != QMAVTrackCode::Text && code != QMAVTrackCode::Filter && code != QMAVTrackCode::Overlay)
        return refuseDrag(QMEditResult::Refusal::WrongTrackCode, QStringLiteral("only template tracks are offered"));
    if (m_edits.firstTrack(code))
        return refuseDrag(QMEditResult::Refusal::NothingToDo, QStringLiteral("a track of code %1 exists").arg(int(code)));
    // An offer still out for another code stays as it is shown.
    m_offer.release();
    // Shown while the drag runs, no edit of its own: the drag's end
    // (dropEmptyTracks) rolls back an offer nothing filled; a drop into it
    // is the drag's one edit, and the offered track stays with it.
    m_offer = m_edits.begin(QMTimelineEdits::GestureKind::TemplateDrag);
    const QMEditResult offered = m_offer.run([this, code] { return m_edits.addTrack(code, 1); });
    if (!offered) {
        m_offer.rollback();
        return offered;
    }
    m_offeredTrack = m_edits.tracks().value(offered.row());
    m_offer.keepTrack(m_offeredTrack.lock());
    return offered;
}

QMEditResult QMClipDragEdit::dropEmptyTracks(QMAVTrackCode code)
{
    // The end of a template drag: what it offered is no longer offered, whatever happens here.
    const QMTrackModelPtr offered = std::exchange(m_offeredTrack, {}).lock();
    QMTimelineEdits::Gesture offer = std::exchange(m_offer, {});
    const QList<QMTrackModelPtr> &tracks = m_edits.tracks();
    const auto emptyOfCode = [code](const QMTrackModelPtr &track) {
        return track && track->trackCode() == code && track->trackItems().isEmpty();
    };
    // Only the empty track offered for the drag goes: the project is as before the drag.
    const bool onlyOffered = offer.isOpen() && offered && offered->trackCode() == code
        && offered->trackItems().isEmpty() && tracks.contains(offered)
        && std::count_if(tracks.cbegin(), tracks.cend(), emptyOfCode) == 1;
    if (onlyOffered) {
        const qsizetype row = m_edits.rowOf(offered);
        offer.rollback();
        return QMEditResult::done(nullptr, row);
    }
    // Filled by the drop (its one edit), or taken out with the other empty tracks as one edit.
    offer.release();
    return m_edits.dropEmptyTracks(code);
}
