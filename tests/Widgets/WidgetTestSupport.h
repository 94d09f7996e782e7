#pragma once

#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

/**
 * Helpers for the widget-set tests. Mouse input goes through the top-level
 * window's QWindow, so Qt picks the receiving widget by position exactly as it
 * does for a real pointer (masks, stacking and enter/leave all take part).
 */
namespace WidgetTest {

inline bool showAndWait(QWidget &window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

/** The point @p local of @p widget in the coordinates of its top-level window. */
inline QPoint inWindow(const QWidget *widget, const QPoint &local)
{
    return widget->mapTo(widget->window(), local);
}

inline QWindow *handleOf(const QWidget *widget)
{
    return widget->window()->windowHandle();
}

inline void moveTo(const QWidget *widget, const QPoint &local)
{
    QTest::mouseMove(handleOf(widget), inWindow(widget, local));
}

inline void press(const QWidget *widget, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(handleOf(widget), button, {}, inWindow(widget, local));
}

inline void release(const QWidget *widget, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(handleOf(widget), button, {}, inWindow(widget, local));
}

inline void click(const QWidget *widget, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(handleOf(widget), button, {}, inWindow(widget, local));
}

/**
 * A drag of the pointer by @p delta from @p local of @p widget: press, one
 * move, release. The release happens where the pointer is on the screen,
 * mapped into the window's coordinates at that moment (the window may have
 * moved under it), as a real pointer would report it.
 */
inline void drag(const QWidget *widget, const QPoint &local, const QPoint &delta)
{
    QWindow *handle = handleOf(widget);
    const QPoint startInWindow = inWindow(widget, local);
    const QPoint targetGlobal = handle->mapToGlobal(startInWindow) + delta;
    QTest::mousePress(handle, Qt::LeftButton, {}, startInWindow);
    QTest::mouseMove(handle, startInWindow + delta);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(targetGlobal));
}

/** @p widget painted alone onto a transparent image (no window background). */
inline QImage renderAlone(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace WidgetTest
