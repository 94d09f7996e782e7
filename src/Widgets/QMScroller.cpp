/*
 * Turns the knob and track settings into a generated Qt style sheet. Each setter clamps its value,
 * stores it and calls applyLook(), which rebuilds the whole sheet from the fields; a change of
 * orientation does the same. knobRect() asks the style where the knob ends up.
 */
#include "Widgets/QMScroller.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}
} // namespace

QMScroller::QMScroller(QWidget *parent)
    : QMScroller(Qt::Vertical, parent)
{
}

QMScroller::QMScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    applyLook();
}

void QMScroller::setKnobColor(const QColor &color)
{
    m_knobColor = color;
    applyLook();
}

void QMScroller::setKnobWidth(int width)
{
    m_knobWidth = qMax(1, width);
    applyLook();
}

void QMScroller::setTrackWidth(int width)
{
    m_trackWidth = qMax(1, width);
    applyLook();
}

void QMScroller::setRightOffset(int offset)
{
    m_rightOffset = qMax(0, offset);
    applyLook();
}

void QMScroller::setBackgroundColor(const QColor &color)
{
    m_background = color;
    applyLook();
}

QRect QMScroller::knobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void QMScroller::changeEvent(QEvent *event)
{
    QScrollBar::changeEvent(event);
    if (event->type() == QEvent::OrientationChange)
        applyLook();
}

void QMScroller::applyLook()
{
    // Stops a call made while setStyleSheet() runs from rebuilding the sheet again.
    if (m_applying)
        return;
    m_applying = true;
    // The knob is never wider than the track, and the offset never pushes it past the near edge;
    // what is left becomes the near margin. The defaults 6, 12 and 3 give far 3 and near 3, and an
    // offset of 10 gives far 6 and near 0.
    const int knob = qMin(m_knobWidth, m_trackWidth);
    const int far = qMin(m_rightOffset, m_trackWidth - knob);
    const int near = m_trackWidth - knob - far;
    const bool vertical = orientation() == Qt::Vertical;
    const QString bar = vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    // Margins: top right bottom left. The knob sits `far` pixels from the far edge.
    const QString margin = vertical ? QStringLiteral("0px %1px 0px %2px").arg(far).arg(near)
                                    : QStringLiteral("%2px 0px %1px 0px").arg(far).arg(near);
    // %4 is the track width across the bar, %6 the knob's corner radius of half its width, and %8
    // names the direction of its 24-pixel minimum length; the arrow buttons are shrunk to nothing.
    const QString sheet = QStringLiteral(
                              "QScrollBar:%1 { background: %2; border: none; margin: 0px; %3: %4px; }"
                              "QScrollBar::handle:%1 { background: %5; border: none; border-radius: %6px;"
                              " margin: %7; min-%8: 24px; }"
                              "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { border: none; background: none;"
                              " width: 0px; height: 0px; }"
                              "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }")
                              .arg(bar, cssColor(m_background), vertical ? QStringLiteral("width") : QStringLiteral("height"))
                              .arg(m_trackWidth)
                              .arg(cssColor(m_knobColor))
                              .arg(knob / 2)
                              .arg(margin, vertical ? QStringLiteral("height") : QStringLiteral("width"));
    setStyleSheet(sheet);
    // The track width sets the bar's size, so the layout is asked to recompute.
    updateGeometry();
    m_applying = false;
}
