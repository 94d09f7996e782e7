#pragma once

#include <QPointF>
#include <QWidget>

class QMSliderCell;

/**
 * @brief Slider holding a double value between a minimum and a maximum, drawn
 * by its QMSliderCell (knob and two-coloured track).
 *
 * A press anywhere on the slider moves the knob there and starts a drag; the
 * cell tells its delegate when the drag starts and ends. valueChanged() is
 * emitted for every change, valueChangedByUser() only for changes made with
 * the mouse or the keyboard (the slider's action). A press also gives the
 * slider the keyboard: the arrows move it by its step, Page Up and Page Down
 * by ten steps, Home and End to its ends.
 *
 * With setMouseNotExit(true) the knob keeps following the pointer when it
 * leaves the slider during a drag (the value stops at the ends); without it
 * the knob stays where it was while the pointer is outside.
 */
class QMSlider : public QWidget
{
    Q_OBJECT
public:
    explicit QMSlider(QWidget *parent = nullptr);
    ~QMSlider() override;

    QMSliderCell *cell() const { return m_cell; }

    void setMinValue(double value);
    double minValue() const { return m_min; }
    void setMaxValue(double value);
    double maxValue() const { return m_max; }
    /** @brief Sets the value, kept within the range; NaN is ignored. */
    void setDoubleValue(double value);
    double doubleValue() const { return m_value; }

    /**
     * @brief The step of the arrow keys; 0 (the default) means a hundredth of
     * the range. Page Up and Page Down move by ten steps.
     */
    void setIncrement(double step);
    /** @brief The arrow keys' step in use: the one set, else a hundredth of the range. */
    double increment() const;

    /**
     * @brief Where @p steps key steps (negative: down) take @p value: to the
     * next value of the grid min + k × @p step in that direction (a value off
     * the grid first moves onto it), kept within [@p min, @p max].
     */
    static double steppedValue(double value, double min, double max, double step, int steps);

    void setVertical(bool vertical);
    bool isVertical() const { return m_vertical; }
    void setMouseNotExit(bool notExit) { m_mouseNotExit = notExit; }
    bool mouseNotExit() const { return m_mouseNotExit; }

    /** @brief True between a press and the end of its drag. */
    bool isTracking() const { return m_tracking; }
    /** @brief The knob's rectangle in the slider's coordinates. */
    QRectF knobRect() const;
    /** @brief Where the knob's centre lies for @p value, in the slider's coordinates. */
    QPointF pointForValue(double value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(double value);
    void valueChangedByUser(double value);
    /**
     * @brief A gesture of the user's on the slider begins: a press (its drag
     * ends at the release, or when the slider hides or is disabled) or a key
     * press. Every valueChangedByUser lies between a gestureBegan and its
     * gestureEnded.
     */
    void gestureBegan();
    /** @brief The gesture of the last gestureBegan ended. */
    void gestureEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double fraction() const;
    void setValueFromUser(double value);
    void followPointer(const QPointF &point);
    void endTracking(const QPointF &point, bool mouseIsUp);

    QMSliderCell *m_cell;
    double m_min = 0;
    double m_max = 1;
    double m_value = 0;
    double m_increment = 0;
    bool m_vertical = false;
    bool m_mouseNotExit = false;
    bool m_tracking = false;
    QPointF m_trackStart;
    QPointF m_lastPoint;
};
