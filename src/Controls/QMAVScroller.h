#pragma once

#include <QScrollBar>

/**
 * @brief The program's scroll bar: a transparent track and a white knob with
 * corners of radius 3, inset by 3 pixels on its left and right.
 */
class QMAVScroller : public QScrollBar
{
    Q_OBJECT
public:
    explicit QMAVScroller(Qt::Orientation orientation, QWidget *parent = nullptr);
    explicit QMAVScroller(QWidget *parent = nullptr);

    /** @brief Where the knob is drawn, in the scroll bar's coordinates; empty when there is none. */
    QRect knobRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
