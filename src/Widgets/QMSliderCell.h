#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>

class QMSlider;
class QMSliderCellDelegate;
class QPainter;

/**
 * @brief The look of a QMSlider and the link to its delegate: a knob (an
 * image, or a white disc without one) on a track coloured in two parts, the
 * part before the knob (left, or below on a vertical slider) and the part after.
 *
 * The slider owns its cell; the cell holds its delegate without owning it.
 * When the delegate is a QObject, the cell stops calling it once it is gone.
 */
class QMSliderCell : public QObject
{
    Q_OBJECT
public:
    explicit QMSliderCell(QMSlider *slider);
    ~QMSliderCell() override;

    QMSlider *controlView() const { return m_slider; }

    void setKnobImage(const QPixmap &image);
    QPixmap knobImage() const { return m_knobImage; }
    /** @brief Size of the drawn knob: the image's size, else the size set here (12 × 12). */
    QSizeF knobSize() const;
    void setKnobSize(const QSizeF &size);

    /** @brief Colour of the track before the knob (left; bottom when vertical). */
    void setLeftTrackColor(const QColor &color);
    QColor leftTrackColor() const { return m_leftColor; }
    /** @brief Colour of the track after the knob (right; top when vertical). */
    void setRightTrackColor(const QColor &color);
    QColor rightTrackColor() const { return m_rightColor; }
    void setTrackThickness(qreal thickness);
    qreal trackThickness() const { return m_trackThickness; }

    void setDelegate(QMSliderCellDelegate *delegate);
    QMSliderCellDelegate *delegate() const;

    /** @brief The knob's rectangle in @p bounds for a value at @p fraction (0 to 1) of the range. */
    QRectF knobRect(const QRectF &bounds, double fraction, bool vertical) const;
    /** @brief The fraction of the range (0 to 1) that puts the knob's centre nearest @p point. */
    double fractionAtPoint(const QRectF &bounds, const QPointF &point, bool vertical) const;
    void draw(QPainter &painter, const QRectF &bounds, double fraction, bool vertical, bool enabled) const;

private:
    friend class QMSlider;
    void reportStart(const QPointF &point);
    void reportStop(const QPointF &startPoint, const QPointF &endPoint, bool mouseIsUp);

    QMSlider *m_slider;
    QMSliderCellDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QPixmap m_knobImage;
    QSizeF m_knobSize = QSizeF(12, 12);
    QColor m_leftColor = QColor(99, 168, 235);
    QColor m_rightColor = QColor(15, 15, 15);
    qreal m_trackThickness = 3;
};
