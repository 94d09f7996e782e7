/*
 * Paints one tab: a background in the on or off colour, an outline, the image in the upper part
 * and an elided title near the bottom. The selected look applies while the tab is checked or held
 * down, so pressing an unchecked tab already shows it selected. The setters store the value and
 * schedule a repaint.
 */
#include "Shell/QMSideBarButtonCell.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

QMSideBarButtonCell::QMSideBarButtonCell(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // Takes the application font at an 11-pixel size.
    QFont small = QApplication::font();
    small.setPixelSize(11);
    setFont(small);
}

void QMSideBarButtonCell::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void QMSideBarButtonCell::setAlternateImage(const QImage &image)
{
    m_alternateImage = image;
    update();
}

void QMSideBarButtonCell::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

void QMSideBarButtonCell::setTextColor(const QColor &color)
{
    // Skips the repaint when the colour is unchanged.
    if (m_textColor == color)
        return;
    m_textColor = color;
    update();
}

QColor QMSideBarButtonCell::drawnTitleColor() const
{
    // Outside the selected look the title is a fixed grey at two thirds of full brightness.
    return showsSelectedLook() ? selectedTitleColor() : QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
}

QImage QMSideBarButtonCell::drawnImage() const
{
    if (showsSelectedLook())
        return m_image;
    // Unselected tabs show the alternate image, or the main image when there is no alternate.
    return m_alternateImage.isNull() ? m_image : m_alternateImage;
}

void QMSideBarButtonCell::drawBezelWithFrame_inView(QPainter &painter, const QRectF &frame)
{
    painter.fillRect(frame, isChecked() ? onColor() : offColor());
}

void QMSideBarButtonCell::drawSelectionWithFrame_inView(QPainter &painter, const QRectF &frame)
{
    const qreal b = m_borderWidth;
    QPainterPath outline;
    // Runs from the right edge, left along the top, down the left side and back to the right edge,
    // leaving the right side open. The b/2 inset keeps the stroke inside the frame.
    outline.moveTo(frame.right(), frame.top() + b / 2);
    outline.lineTo(frame.left() + b / 2, frame.top() + b / 2);
    outline.lineTo(frame.left() + b / 2, frame.bottom() - b / 2);
    outline.lineTo(frame.right(), frame.bottom() - b / 2);
    painter.strokePath(outline, QPen(offColor(), b));
}

void QMSideBarButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    painter.save();
    painter.fillRect(frame, isChecked() ? onColor() : offColor());
    drawBezelWithFrame_inView(painter, frame);
    if (showsSelectedLook()) {
        drawSelectionWithFrame_inView(painter, frame);
    } else {
        // An unselected tab closes its right side with a line in the off colour, inset by half the
        // border width.
        const qreal x = frame.right() - m_borderWidth / 2;
        painter.setPen(QPen(offColor(), m_borderWidth));
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    }

    const QImage image = drawnImage();
    // In an 80-high row the image area spans y 5 to 55 and the title strip spans 50 to 67.
    const QRectF imageRect(frame.x(), frame.y() + 5, frame.width(), frame.height() - 30);
    if (!image.isNull() && imageRect.height() > 0) {
        QSizeF size = image.deviceIndependentSize();
        // Images are only scaled down to fit, never up, and keep their aspect ratio.
        if (size.width() > imageRect.width() || size.height() > imageRect.height())
            size.scale(imageRect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(imageRect.center());
        painter.drawImage(target, image);
    }
    const QRectF titleRect(frame.x(), frame.y() + frame.height() - 30, frame.width(), 17);
    painter.setPen(drawnTitleColor());
    painter.setFont(font());
    // Titles wider than the strip are cut with an ellipsis at the right.
    painter.drawText(titleRect, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(titleRect.width())));
    painter.restore();
}
