#pragma once

#include <QColor>
#include <QScrollBar>

/**
 * @brief Slim scroll bar: a rounded knob of chosen colour and width on a
 * track of chosen width and background, without arrow buttons.
 *
 * The knob lies against the far edge of the track (the right edge of a
 * vertical scroller, the bottom of a horizontal one), moved inwards by the
 * right offset. It is a QScrollBar with a generated style sheet, so clicks
 * and drags behave exactly like the platform scroll bar's.
 */
class QMScroller : public QScrollBar
{
    Q_OBJECT
public:
    explicit QMScroller(QWidget *parent = nullptr);
    explicit QMScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setKnobColor(const QColor &color);
    QColor knobColor() const { return m_knobColor; }
    void setKnobWidth(int width);
    int knobWidth() const { return m_knobWidth; }
    void setTrackWidth(int width);
    int trackWidth() const { return m_trackWidth; }
    void setRightOffset(int offset);
    int rightOffset() const { return m_rightOffset; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

    /** @brief The knob's rectangle in the scroller's coordinates. */
    QRect knobRect() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();

    QColor m_knobColor = QColor(255, 255, 255, 110);
    QColor m_background = Qt::transparent;
    int m_knobWidth = 6;
    int m_trackWidth = 12;
    int m_rightOffset = 3;
    bool m_applying = false;
};
