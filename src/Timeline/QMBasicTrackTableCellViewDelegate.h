#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"

#include <QVariant>

class QMTrackClip;
class QMTrackLane;

/**
 * @brief What a lane asks of the timeline it lies in (answered by
 * QMTrackView): what needs the playhead or the rows (the clip a drop
 * made, a notice over the rows). A clip drag goes to the drag controller, the menus'
 * commands to QMTimelineCommands and a placeholder's tracks to the edit class
 * directly. A lane outside a timeline (no delegate) sends nothing.
 */
class QMBasicTrackTableCellViewDelegate
{
public:
    virtual ~QMBasicTrackTableCellViewDelegate() = default;

    /** @brief A drop made @p clip: select it and move the playhead to its start. */
    virtual void trackTableCellVie_checkView(QMTrackLane *lane, QMTrackClip *clip) = 0;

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
