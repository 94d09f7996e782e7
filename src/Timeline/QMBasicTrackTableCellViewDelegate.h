#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QVariant>

class QMTrackClip;
class QMTrackLane;

/**
 * @brief The lane-to-timeline protocol (answered by QMTrackView). A lane asks
 * respondsToLaneOperation before each send and skips what is not answered.
 */
class QMBasicTrackTableCellViewDelegate
{
public:
    enum class Operation {
        StartDragWithType,
        UpdataCell,
        CheckView,
        Copy,
        Paste,
        Cut,
        AddCell,
        DragEnded,
        Notice,
    };

    virtual ~QMBasicTrackTableCellViewDelegate() = default;
    virtual bool respondsToLaneOperation(Operation) const { return true; }

    /** @brief A clip drag starts: @p type 1 move, 2 left-edge trim, 3 right-edge trim. */
    virtual void trackTableCellViewStartDragimage_withDragingView_withDragingType(QMTrackLane *lane, QMTrackClip *clip,
                                                                                  quint64 type) = 0;
    /** @brief A clip of a lane of types 2 to 6 was deleted: re-pack that type. */
    virtual void trackTableCellViewUpdataCell(QMTrackLane *lane) = 0;
    /** @brief A drop made @p clip: select it and move the playhead to its start. */
    virtual void trackTableCellVie_checkView(QMTrackLane *lane, QMTrackClip *clip) = 0;
    /** @brief Copy: @p source is a media path (types 1–3) or the template's catalogue value (4–6). */
    virtual void basicTrackViewaCopy_WithCopyUrl(QMTrackLane *lane, const QVariant &source) = 0;
    virtual void basicTrackViewaPaste(QMTrackLane *lane) = 0;
    /** @brief Splits @p item at the playhead when the playhead lies strictly inside it. */
    virtual void basicTrackViewaCut_withBaseItem(QMTrackLane *lane, const QMAVBaseItemPtr &item) = 0;
    /** @brief A placeholder of @p trackType is dragged over another lane: make sure such a track exists. */
    virtual void basicTrackView_addCell(QMTrackLane *lane, quint64 trackType) = 0;
    /** @brief A placeholder drag of @p trackType ended: tracks of that type left empty go. */
    virtual void basicTrackView_dragEnded(QMTrackLane *lane, quint64 trackType) = 0;

    /** @brief How long a lane's notice stays. */
    enum class NoticeLife {
        WhileHovering, ///< until the lane asks again with an empty text
        Timed,         ///< a few seconds (what a refused drop leaves)
    };
    /**
     * @brief The lane refuses what is dragged or dropped on it: @p text says
     * why, over the rows; an empty text takes a hovering notice away.
     */
    virtual void trackTableCellView_notice(QMTrackLane *lane, const QString &text, NoticeLife life)
    {
        Q_UNUSED(lane);
        Q_UNUSED(text);
        Q_UNUSED(life);
    }
};
