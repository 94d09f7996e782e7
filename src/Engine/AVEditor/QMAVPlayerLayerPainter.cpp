#include "Engine/AVEditor/QMAVPlayerLayerPainter.h"

#include <QEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QMetaObject>

QMAVPlayerLayerPainter::QMAVPlayerLayerPainter(QObject *parent)
    : QObject(parent)
{
}

QMAVPlayerLayerPainter::~QMAVPlayerLayerPainter()
{
    if (m_layer)
        m_layer->removeEventFilter(this);
}

void QMAVPlayerLayerPainter::setLayer(QObject *layer)
{
    if (m_layer == layer)
        return;
    if (m_layer)
        m_layer->removeEventFilter(this);
    m_layer = layer;
    if (m_layer) {
        m_layer->installEventFilter(this);
        requestRepaint();
    }
}

void QMAVPlayerLayerPainter::showPicture(const QImage &picture)
{
    m_picture = picture;
    requestRepaint();
}

// The engine cannot name the widget class, so it calls the view's public
// update() slot through the meta-object (on the main thread, directly): the
// repaint is merged with any other pending one and painted on the next turn
// of the event loop.
void QMAVPlayerLayerPainter::requestRepaint()
{
    if (!m_layer || !dynamic_cast<QPaintDevice *>(m_layer.data()))
        return;
    QMetaObject::invokeMethod(m_layer, "update", Qt::DirectConnection);
}

bool QMAVPlayerLayerPainter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_layer || event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    auto *device = dynamic_cast<QPaintDevice *>(watched);
    if (!device)
        return false;
    QPainter painter(device);
    const QRect area(0, 0, device->width(), device->height());
    painter.fillRect(area, Qt::black);
    if (!m_picture.isNull()) {
        const QSize fitted = m_picture.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }
    return true;
}
