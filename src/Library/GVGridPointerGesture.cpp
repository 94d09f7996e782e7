/*
 * Tracks the grid's left-button gesture as a small state machine that the grid's press, move and
 * release events drive.
 */
#include "Library/GVGridPointerGesture.h"

void GVGridPointerGesture::press(Press where, const QPointF &point)
{
    // AsBefore leaves the stored kind alone; as it starts false, a first such press counts as on
    // the empty grid.
    if (where != Press::AsBefore)
        m_lastPressOnTile = where == Press::OnTile;
    m_pressPoint = point;
    m_state = m_lastPressOnTile ? State::PressedOnTile : State::PressedOnGrid;
}

GVGridPointerGesture::Move GVGridPointerGesture::move(const QPointF &point, bool bandAllowed, int dragDistance)
{
    switch (m_state) {
    case State::Idle:
    case State::DraggingOut:
        return Move::Nothing;
    case State::PressedOnTile:
        if ((point - m_pressPoint).manhattanLength() < dragDistance)
            return Move::Nothing;
        // The state changes here, so StartDragOut is answered once per press and later moves get
        // Nothing.
        m_state = State::DraggingOut;
        return Move::StartDragOut;
    case State::PressedOnGrid:
    case State::Banding:
        if (!bandAllowed)
            return Move::Nothing;
        if (m_state == State::PressedOnGrid) {
            // The anchor is the point of the first move that draws the band, not the press point.
            m_bandAnchor = point;
            m_state = State::Banding;
        }
        return Move::DrawBand;
    }
    return Move::Nothing;
}

void GVGridPointerGesture::dragOutEnded()
{
    m_state = State::Idle;
}

bool GVGridPointerGesture::release()
{
    const bool endsBand = m_state == State::Banding;
    m_state = State::Idle;
    // The release also forgets Esc, so it is noted for one gesture only.
    m_escaped = false;
    return endsBand;
}

void GVGridPointerGesture::selectedByProgram()
{
    // Clearing the stored kind also makes a later AsBefore press count as on the empty grid.
    m_lastPressOnTile = false;
    if (m_state == State::PressedOnTile)
        m_state = State::PressedOnGrid;
}
