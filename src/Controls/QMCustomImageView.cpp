/*
 * Paints an image scaled to cover the whole view, centred and cropped, and passes every mouse
 * press, move and release on to the parent.
 */
#include "Controls/QMCustomImageView.h"

#include <QMouseEvent>
#include <QPainter>

QMCustomImageView::QMCustomImageView(QWidget *parent)
    : QWidget(parent)
{
}

void QMCustomImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void QMCustomImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF covered = QSizeF(m_image.size());
    // A 400 × 200 image in a 100 × 100 view becomes 200 × 100, drawn from x = −50, so both sides
    // are cut.
    covered.scale(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - covered.width()) / 2, (height() - covered.height()) / 2, covered.width(),
                        covered.height());
    painter.drawImage(target, m_image);
}

// The window moves itself on presses that its subviews leave alone.
void QMCustomImageView::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void QMCustomImageView::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void QMCustomImageView::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}
