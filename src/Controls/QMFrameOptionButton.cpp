/*
 * Shows a background picture chosen by the pointer's state and draws an image and a title over it.
 * Press, enter, leave and release each pick a picture and pass it to changeBgImage, the single
 * place that sets the shown picture and redraws. paintEvent then centres the image and title
 * together as one block.
 */
#include "Controls/QMFrameOptionButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
// A state without its own picture falls back to the normal one.
QPixmap orFallback(const QPixmap &image, const QPixmap &fallback)
{
    return image.isNull() ? fallback : image;
}
} // namespace

QMFrameOptionButton::QMFrameOptionButton(QWidget *parent)
    : QMHoverButton(parent)
{
}

void QMFrameOptionButton::setBgImage(const QPixmap &image)
{
    // This is worked out before the field changes. The new picture replaces the shown one only
    // when the old normal picture, or nothing, is showing; a hover or pressed picture stays until
    // the next state change.
    const bool showingOld = m_shownBgImage.cacheKey() == m_bgImage.cacheKey() || m_shownBgImage.isNull();
    m_bgImage = image;
    if (showingOld)
        changeBgImage(image);
}

void QMFrameOptionButton::setHoverBgImage(const QPixmap &image)
{
    m_hoverBgImage = image;
}

void QMFrameOptionButton::setDownBgImage(const QPixmap &image)
{
    m_downBgImage = image;
}

void QMFrameOptionButton::changeBgImage(const QPixmap &image)
{
    // While the hover look is locked, the argument is ignored.
    m_shownBgImage = isHoverStateLock() ? orFallback(m_hoverBgImage, m_bgImage) : image;
    update();
}

void QMFrameOptionButton::mousePressEvent(QMouseEvent *event)
{
    QMHoverButton::mousePressEvent(event);
    changeBgImage(orFallback(m_downBgImage, m_bgImage));
}

void QMFrameOptionButton::enterEvent(QEnterEvent *event)
{
    QMHoverButton::enterEvent(event);
    // Coming back in with the button still held shows the pressed picture.
    changeBgImage(orFallback(_isMouseDown ? m_downBgImage : m_hoverBgImage, m_bgImage));
}

void QMFrameOptionButton::leaveEvent(QEvent *event)
{
    QMHoverButton::leaveEvent(event);
    // A checked button keeps its pressed picture after the pointer leaves, when it has one.
    changeBgImage(isChecked() && !m_downBgImage.isNull() ? m_downBgImage : m_bgImage);
}

void QMFrameOptionButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointer<QMFrameOptionButton> self(this);
    QMHoverButton::mouseReleaseEvent(event); // may run the action, which may close the window
    // If the action deleted the button, none of its fields may be touched.
    if (!self)
        return;
    // The hover picture returns only when the pointer is still inside and the button does not
    // reset its state after its action.
    const bool staysHovered = _isEnter && !m_hoverBgImage.isNull() && !resetStateAfterSendAction();
    changeBgImage(staysHovered ? m_hoverBgImage : m_bgImage);
}

void QMFrameOptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.5);
    if (!m_shownBgImage.isNull())
        painter.drawPixmap(rect(), m_shownBgImage);

    // Image in the upper part, title below it.
    const QFontMetrics metrics(font());
    const int titleHeight = text().isEmpty() ? 0 : metrics.height();
    const int gap = titleHeight > 0 ? 14 : 0;
    const QPixmap image = currentImage();
    QSizeF imageSize = image.isNull() ? QSizeF() : image.deviceIndependentSize();
    // The image may use 80% of the width and of the height left after the title and gap; it is
    // only shrunk, keeping its proportions, never enlarged.
    const QSizeF room(width() * 0.8, qMax(0, height() - titleHeight - gap) * 0.8);
    if (imageSize.width() > room.width() || imageSize.height() > room.height())
        imageSize.scale(room, Qt::KeepAspectRatio);
    const qreal total = imageSize.height() + gap + titleHeight;
    // Example: a 200 × 300 button with a title 16 high and a gap of 14 gives a room of 160 × 216.
    // A 256 × 128 image becomes 160 × 80, the total is 110, and the top is at 95.
    qreal y = (height() - total) / 2;
    if (!image.isNull()) {
        painter.drawPixmap(QRectF(QPointF((width() - imageSize.width()) / 2, y), imageSize), image,
                           QRectF(image.rect()));
        y += imageSize.height() + gap;
    }
    if (titleHeight > 0) {
        painter.setPen(_titleDrawColor);
        painter.setFont(font());
        // The title is cut with an ellipsis to 8 pixels less than the button's width.
        painter.drawText(QRectF(0, y, width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                         metrics.elidedText(text(), Qt::ElideRight, width() - 8));
    }
}
