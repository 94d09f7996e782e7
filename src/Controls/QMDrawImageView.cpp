#include "Controls/QMDrawImageView.h"

#include <QPainter>

QMDrawImageView::QMDrawImageView(QWidget *parent)
    : QMColorView(parent)
{
}

void QMDrawImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void QMDrawImageView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    if (m_image.isNull())
        return;
    // Always into the whole view: a partial redraw only clips the same
    // picture, it never squeezes it into the damaged rectangle.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(QRectF(rect()), m_image);
}
