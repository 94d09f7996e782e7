/*
 * A black widget that covers its parent's whole area and draws an optional image scaled to fit. It
 * ignores the mouse, and it re-fits itself on every parent resize through an event filter
 * installed on the parent.
 */
#include "Preview/QMAVPreViewStillLayer.h"

#include "Preview/QMDragBoxGeometry.h"

#include <QEvent>
#include <QPainter>

QMAVPreViewStillLayer::QMAVPreViewStillLayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The opaque-paint attribute holds because paintEvent fills every pixel black before drawing
    // the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

void QMAVPreViewStillLayer::setContents(const QImage &image)
{
    m_image = image;
    update();
}

// Width and height follow the layer's parent.
bool QMAVPreViewStillLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void QMAVPreViewStillLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QMDragBoxGeometry::fittedRect(QSizeF(m_image.size()), rect()), m_image);
}
