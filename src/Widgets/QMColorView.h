#pragma once

#include "Widgets/QMNibView.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

/**
 * @brief A view filled with one colour, with optional rounded corners and a
 * border. Base of most plain views of the program.
 *
 * Subclasses that draw more override paintEvent() and call
 * QMColorView::paintEvent() first, so the fill lies under their drawing.
 * Mouse events are not handled here; they go on to the parent.
 */
class QMColorView : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    /** @brief Which corners setRadius() rounds. */
    enum Corners {
        AllCorners = 0,
        TopCorners = 1,    ///< a title bar over a body
        LeftCorners = 2,   ///< the left one of two side-by-side panes
        BottomCorners = 3, ///< a body under a title bar
        RightCorners = 4,  ///< the right one of two side-by-side panes
    };

    explicit QMColorView(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    /** @brief Same as setColor(); the name the window parts use. */
    void setBgColor(const QColor &color) { setColor(color); }

    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    /** @brief Chooses the rounded corners; a value outside Corners rounds all four. */
    void setOrientationRadius(int corners);
    int orientationRadius() const { return m_corners; }

    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderLineWith(qreal width);
    qreal borderLineWith() const { return m_borderWidth; }

    /** @brief The outline of @p rect with @p radius on the chosen @p corners. */
    static QPainterPath pathForRect(const QRectF &rect, qreal radius, int corners = AllCorners);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
    int m_corners = AllCorners;
};
