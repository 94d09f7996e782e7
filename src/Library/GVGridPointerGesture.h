#pragma once

#include <QPointF>

/**
 * @brief The library grid's left-button gesture, from the press to the
 * release: whether a move drags the pressed tiles out, draws the rubber band
 * or does nothing, and what the release ends.
 *
 * A press on a tile makes a move past the drag distance a drag-out; a press
 * on the empty grid makes every move draw the band (where the grid allows a
 * band). A press the grid takes no selection from (selection not allowed)
 * keeps the kind of the press before, the first one counting as on the
 * empty grid. A selection made by the program during a press on a tile
 * turns it into a press on the empty grid. Esc is noted until the release;
 * nothing of the gesture depends on it, so a running band goes on. Pure:
 * the grid hit-tests, selects, draws the band and runs the drag.
 */
class GVGridPointerGesture
{
public:
    enum class State {
        Idle,          ///< no left button held (or the drag-out has ended)
        PressedOnTile, ///< held since a press on a tile: a move past the drag distance drags out
        PressedOnGrid, ///< held since a press on the empty grid: a move draws the band
        Banding,       ///< the band follows the pointer
        DraggingOut,   ///< the tiles are being dragged out; the drag has the rest of the gesture
    };

    /** @brief What the press hit. */
    enum class Press {
        OnTile,
        OnGrid,
        AsBefore, ///< the grid takes no selection from it: the kind of the press before
    };

    /** @brief What a move does. */
    enum class Move {
        Nothing,
        StartDragOut, ///< run the drag-out of the selection now; dragOutEnded() follows it
        DrawBand,     ///< draw the band from bandAnchor() to the pointer and band-select
    };

    /** @brief A left press at @p point (the grid's coordinates). */
    void press(Press where, const QPointF &point);
    /**
     * @brief A move with the left button held to @p point. @p bandAllowed:
     * the grid allows a band (multiple selection, with drag); @p dragDistance:
     * the pointer's travel (Manhattan) from the press that starts a drag-out.
     */
    Move move(const QPointF &point, bool bandAllowed, int dragDistance);
    /** @brief The drag-out has returned: the gesture is over. */
    void dragOutEnded();
    /** @brief The left release: true when it ends a band, whose selection then holds. */
    bool release();
    /** @brief The program selected items itself (an import's selection). */
    void selectedByProgram();
    /** @brief Esc was pressed; noted until the release. */
    void escapePressed() { m_escaped = true; }

    State state() const { return m_state; }
    /** @brief The band is being drawn: the tiles show the band's selection. */
    bool banding() const { return m_state == State::Banding; }
    /** @brief Esc was pressed since the last release. */
    bool escaped() const { return m_escaped; }
    QPointF pressPoint() const { return m_pressPoint; }
    /** @brief Where the band started: the first move of the band, not the press. */
    QPointF bandAnchor() const { return m_bandAnchor; }

private:
    State m_state = State::Idle;
    bool m_lastPressOnTile = false; ///< the kind a press AsBefore takes
    bool m_escaped = false;
    QPointF m_pressPoint;
    QPointF m_bandAnchor;
};
