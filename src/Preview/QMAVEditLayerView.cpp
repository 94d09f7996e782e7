/*
 * Paints one layer: a fill colour, a picture fitted whole and centred, and, while selected, yellow
 * handles on the view's bounds. A caption label is made on first use and kept covering the view as
 * it resizes. The two static helpers hold the fitting and handle geometry that paintEvent relies
 * on.
 */
#include "Preview/QMAVEditLayerView.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

QMAVEditLayerView::QMAVEditLayerView(QWidget *parent)
    : QWidget(parent)
{
}

QMAVEditLayerView::~QMAVEditLayerView() = default;

void QMAVEditLayerView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void QMAVEditLayerView::setText(const QString &text)
{
    m_text = text;
    // Setting a caption makes the caption field if there is none yet.
    textField()->setText(text);
}

void QMAVEditLayerView::setImage(const QImage &image)
{
    m_image = image;
    updateGeometry();
}

QLabel *QMAVEditLayerView::textField()
{
    if (!m_textField) {
        auto *field = new QLabel(this);
        field->setAttribute(Qt::WA_TranslucentBackground);
        field->setAutoFillBackground(false);
        field->setTextInteractionFlags(Qt::NoTextInteraction);
        QFont font = field->font();
        font.setPointSize(30);
        field->setFont(font);
        field->setAlignment(Qt::AlignCenter);
        field->setGeometry(rect());
        field->show();
        m_textField = field;
    }
    return m_textField;
}

void QMAVEditLayerView::setTextField(QLabel *field)
{
    m_textField = field;
}

void QMAVEditLayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a field this view owns is resized; a field passed in through setTextField with another
    // parent keeps its own geometry.
    if (m_textField && m_textField->parentWidget() == this)
        m_textField->setGeometry(rect());
}

QRectF QMAVEditLayerView::fittedImageRect(const QSizeF &picture, const QSizeF &bounds)
{
    // Empty sizes give a null rectangle, so nothing is drawn.
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    // The smaller ratio keeps the whole picture inside: 400×200 into 100×100 scales by 0.25 to
    // 100×50, placed at (0, 25).
    const double scale = std::min(bounds.width() / picture.width(), bounds.height() / picture.height());
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    return QRectF((bounds.width() - w) / 2, (bounds.height() - h) / 2, w, h);
}

QList<QPointF> QMAVEditLayerView::handleCentres(const QRectF &b)
{
    // Corners and midpoints, from the bottom edge up (the order of the y-up bounds).
    const double midX = b.center().x();
    const double midY = b.center().y();
    return {QPointF(b.left(), b.bottom()), QPointF(midX, b.bottom()), QPointF(b.right(), b.bottom()),
            QPointF(b.left(), midY),       QPointF(b.right(), midY),  QPointF(b.left(), b.top()),
            QPointF(midX, b.top()),        QPointF(b.right(), b.top())};
}

void QMAVEditLayerView::drawHandleInView_atPoint(QPainter &painter, QWidget *view, const QPointF &point)
{
    if (!view)
        return;
    // Aligned to whole device pixels of the view the handles are aligned through.
    const double ratio = view->devicePixelRatioF();
    const double half = kHandleSide / 2;
    // Only the corner is snapped to the device pixel grid. With ratio 2, a corner x of 12.3
    // becomes 24.6, rounds to 25, and lands at 12.5; the side stays 10.
    const QRectF square(std::round((point.x() - half) * ratio) / ratio, std::round((point.y() - half) * ratio) / ratio,
                        kHandleSide, kHandleSide);
    painter.fillRect(square, QColor(Qt::yellow));
}

void QMAVEditLayerView::drawHandlesInView(QPainter &painter, QWidget *view)
{
    for (const QPointF &centre : handleCentres(QRectF(rect())))
        drawHandleInView_atPoint(painter, view, centre);
}

void QMAVEditLayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_color.isValid())
        painter.fillRect(rect(), m_color);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fittedImageRect(m_image.size(), size()), m_image);
    }
    // Handles use the parent's pixel ratio, and a window without a parent draws none.
    if (m_isSelected)
        drawHandlesInView(painter, parentWidget());
}
