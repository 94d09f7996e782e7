#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Platform/CMTime.h"
#include "Project/QMEditResult.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackModel.h"

#include <QList>
#include <QObject>

#include <memory>

/**
 * @brief The transaction of one drag over the timeline, as one edit or none:
 * a clip dragged (begin, the moves shown while it runs, the release's one
 * edit, or given up and rolled back) and a template dragged over the lanes
 * (the empty track offered for it, taken back at its end).
 *
 * Each drag is one gesture of the edit class (QMTimelineEdits::begin): the
 * lift, the swaps and the release's edit are done through it (the dragged
 * clip is kept by it), and so is the track offered for a template and the
 * drop into it. What a drag shows while it runs counts in
 * QMTimelineEdits::editCount only when the gesture commits; a drag given up
 * rolls it back and leaves the project as it was, byte for byte. A load
 * (QMTimelineEdits::replaceTracks) ends a running drag, putting nothing back.
 *
 * Owned by the track manager (QMTrackManager::clipDrag()); main thread only.
 */
class QMClipDragEdit : public QObject
{
    Q_OBJECT
public:
    /** @brief What the release of a clip drag does. */
    enum class Release { Move, TrimStart, TrimEnd };
    Q_ENUM(Release)

    explicit QMClipDragEdit(QMTimelineEdits &edits, QObject *parent = nullptr);

    // ---- A clip drag -------------------------------------------------------------------------

    /**
     * @brief A clip off the main track starts being dragged: when it shares
     * its track it is lifted into a track of its own at that track's row, so
     * its lane shows it alone while it follows the pointer. The lift is no
     * edit of its own: it does not count in editCount and is undone by
     * cancelDrag (the project is then its file again, unchanged), or becomes
     * part of the one edit finishDrag makes. edited(Change::Tracks) tells the
     * views. A main-track clip is not lifted; its swaps (moveMain of the
     * dragged clip) until endDrag count as one edit there, any other edit
     * meanwhile as an edit of its own. Refused for an unknown item and while
     * another drag runs.
     */
    QMEditResult beginDrag(const QMAVBaseItemPtr &item);
    /**
     * @brief Ends the drag of beginDrag with its one edit: moveFree,
     * trimStart or trimEnd with @p at (the new start, or the new end for
     * TrimEnd), which re-packs the code; a main-track clip's trims end here
     * too (its moves end with endDrag). When @p at leaves the clip where it
     * was, or the edit is refused, the drag is cancelled (cancelDrag) and the
     * refusal answered: the project is then as before the drag.
     */
    QMEditResult finishDrag(Release edit, CMTime at);
    /**
     * @brief Ends a main-track drag: its swaps (moveMain while the drag
     * runs, shown to the views at once) count as one edit, and mark the
     * project changed, only when the main order is not what it was at
     * beginDrag. A drag off the main track ends as with cancelDrag.
     */
    QMEditResult endDrag();
    /** @brief Ends the drag without an edit: the tracks are put back as they were before beginDrag (the swaps of a main-track drag end as with endDrag). */
    void cancelDrag();
    /** @brief The clip of the running drag; null when none runs. */
    QMAVBaseItemPtr draggedItem() const { return m_drag.item; }

    // ---- A template drag ---------------------------------------------------------------------

    /**
     * @brief While a template of @p code is dragged: an empty track at row 1
     * when none of the code exists. No edit: it does not count in editCount;
     * the drop into it is the drag's edit, and dropEmptyTracks at the drag's
     * end removes it again without one. Refused for codes other than 4 to 6
     * and when a track of the code exists.
     */
    QMEditResult offerTrack(QMAVTrackCode code);
    /**
     * @brief The end of a template drag: every empty track of @p code goes
     * (QMTimelineEdits::dropEmptyTracks, an edit), except when the one empty
     * track of the code is the one offerTrack offered: that goes without an
     * edit. Whatever happens, nothing is offered any more.
     */
    QMEditResult dropEmptyTracks(QMAVTrackCode code);

private:
    /** @brief The running clip drag. */
    struct Drag
    {
        QMAVBaseItemPtr item;
        /** @brief Main-track drag: the order at its start. */
        QList<QMAVBaseItemPtr> mainOrderBefore;
        QMTimelineEdits::Gesture gesture;
    };
    /** @brief Whether the running drag is a main-track drag whose swaps changed the order. */
    bool swapped() const;

    QMTimelineEdits &m_edits;
    Drag m_drag;
    /** @brief The running template drag's gesture and the empty track it offered. */
    QMTimelineEdits::Gesture m_offer;
    std::weak_ptr<QMTrackModel> m_offeredTrack;
};
