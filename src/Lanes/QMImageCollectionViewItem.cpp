/*
 * Draws one thumbnail tile. prepareForReuse records the request the tile now waits for and blanks
 * its picture; setRepresentedObject later hands it the answer. paintEvent scales that picture to
 * cover the tile and centres it.
 */
#include "Lanes/QMImageCollectionViewItem.h"

#include <QPainter>

QMImageCollectionViewItem::QMImageCollectionViewItem(QWidget *parent)
    : QWidget(parent)
{
    // Mouse events pass through to whatever lies below, so a tile never takes a press itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMImageCollectionViewItem::setRepresentedObject(const QImage &image)
{
    m_image = image;
    update();
}

void QMImageCollectionViewItem::prepareForReuse(quint64 generation, int index)
{
    m_generation = generation;
    m_index = index;
    m_image = QImage();
    update();
}

void QMImageCollectionViewItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
        return;
    const QSizeF box = size();
    // The larger of the two ratios makes the picture cover the whole tile. For example, a 200 ×
    // 100 picture in a 100 × 100 tile keeps scale 1 and is drawn at x −50; the clip rect trims
    // what overflows.
    const double scale = std::max(box.width() / m_image.width(), box.height() / m_image.height());
    const QSizeF drawn(m_image.width() * scale, m_image.height() * scale);
    const QRectF target((box.width() - drawn.width()) / 2.0, (box.height() - drawn.height()) / 2.0, drawn.width(),
                        drawn.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawImage(target, m_image);
}
