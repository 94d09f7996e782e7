#include "Preview/QMAVPlayerWrapperView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QMAVPlayerWrapperView::QMAVPlayerWrapperView(QWidget *parent)
    : QMColorView(parent)
{
    setColor(QColor(15, 15, 15));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QMAVPlayerWrapperView::~QMAVPlayerWrapperView() = default;

void QMAVPlayerWrapperView::displayPlayerPicture(const QImage &picture, double seconds)
{
    m_picture = picture;
    m_seconds = seconds;
    update();
}

QRect QMAVPlayerWrapperView::fittedRect(const QSize &pictureSize, const QRect &bounds)
{
    if (pictureSize.isEmpty() || bounds.isEmpty())
        return {};
    const QSize fitted = pictureSize.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRect(bounds.x() + (bounds.width() - fitted.width()) / 2,
                 bounds.y() + (bounds.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

void QMAVPlayerWrapperView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), color().isValid() && color().alpha() > 0 ? color() : QColor(Qt::black));
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(m_picture.size(), rect()), m_picture);
    Q_UNUSED(event);
}
