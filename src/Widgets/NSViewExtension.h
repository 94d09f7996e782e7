#pragma once

#include <QSize>
#include <QtGlobal>

class QWidget;

/**
 * @brief Short geometry accessors for any widget: origin, width, height and
 * size, each readable and settable on its own.
 *
 * Coordinates are Qt's: in the parent's coordinate system, origin at the top
 * left, y growing downwards. Widgets sit on whole pixels, so the setters round
 * to the nearest pixel; code that needs exact positions (timeline times) keeps
 * them in its model and derives the geometry from there.
 */
class NSViewExtension
{
public:
    NSViewExtension() = delete;

    static int x(const QWidget *view);
    static int y(const QWidget *view);
    static int width(const QWidget *view);
    static int height(const QWidget *view);
    static QSize size(const QWidget *view);

    /** @brief Moves the view horizontally; its y and size stay. */
    static void setX(QWidget *view, qreal x);
    /** @brief Moves the view vertically; its x and size stay. */
    static void setY(QWidget *view, qreal y);
    /** @brief Changes the width; the origin stays. */
    static void setWidth(QWidget *view, qreal width);
    /** @brief Changes the height; the origin stays. */
    static void setHeight(QWidget *view, qreal height);
    static void setSize(QWidget *view, const QSize &size);
};
