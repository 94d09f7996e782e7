#pragma once

#include "Engine/Widgets/QMNibView.h"

#include <QColor>
#include <QWidget>

/**
 * @brief The coloured host of the library views, next to the side bar:
 * filled with its colour (rounded by its radius), and outlined on its
 * bottom, right and top edges only, open on the left where the side bar
 * meets it. Starts with no colour, no border and radius 0.
 */
class QMSideBarContentView : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    explicit QMSideBarContentView(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setRadius(double radius);
    double radius() const { return m_radius; }
    void setBorderLineWith(double width);
    double borderLineWith() const { return m_borderLineWith; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QColor m_borderColor;
    double m_radius = 0;
    double m_borderLineWith = 0;
};
