#pragma once

// Mouse gestures on the boxes over a picture, sent the way the window system
// delivers them: press, moves with the button held, release. Positions are in
// the box's parent, as a pointer that stays put while the box moves under it
// would give them; each event carries the position in the box as it is then.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace BoxTestSupport {

inline void send(QWidget *target, QEvent::Type type, QPointF inParent, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF at = target->mapFromParent(inParent);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void press(QWidget *target, QPointF at)
{
    send(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

inline void moveTo(QWidget *target, QPointF at)
{
    send(target, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget *target, QPointF at)
{
    send(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

/** Where the box's own pixel @p local lies in its parent now. */
inline QPointF at(QWidget *target, QPointF local)
{
    return target->mapToParent(local);
}

/** A press at @p from, a drag in two steps to @p to, and a release there (positions in the parent). */
inline void drag(QWidget *target, QPointF from, QPointF to)
{
    press(target, from);
    moveTo(target, (from + to) / 2);
    moveTo(target, to);
    release(target, to);
}

} // namespace BoxTestSupport
