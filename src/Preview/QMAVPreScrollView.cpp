/*
 * Lays out two child widgets: a black document view that fills this widget, and a picture view
 * placed inside it at a document origin. Positions are in document points with y measured upward,
 * and the magnification scales them to pixels with y measured downward. Every setter stores its
 * value and calls placeViews, which recomputes both geometries. A resize first resets the
 * magnification to the one that fits the picture. The document view must be set before the picture
 * view, because the picture view is moved into it only when it already exists.
 */
#include "Preview/QMAVPreScrollView.h"

#include "Engine/AVEditor/QMAVDefaultSettings.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

QMAVPreScrollView::QMAVPreScrollView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void QMAVPreScrollView::setDocumentView(QWidget *view)
{
    m_documentView = view;
    if (view)
        view->setParent(this);
    placeViews();
}

void QMAVPreScrollView::setPictureView(QWidget *view)
{
    m_pictureView = view;
    if (view && m_documentView)
        view->setParent(m_documentView);
    placeViews();
}

QSizeF QMAVPreScrollView::pictureSize() const
{
    return QMAVDefaultSettings::playFrameSize();
}

double QMAVPreScrollView::fittingMagnification(const QSizeF &viewSize, const QSizeF &pictureSize)
{
    if (viewSize.isEmpty() || pictureSize.isEmpty())
        return 0.0;
    // The smaller ratio makes both sides fit: a 1920×1080 picture in a 960×720 view gives min(0.5,
    // 0.667) = 0.5, which leaves 180 pixels to spare vertically.
    return std::min(viewSize.width() / pictureSize.width(), viewSize.height() / pictureSize.height());
}

void QMAVPreScrollView::setMagnification(double magnification)
{
    // NaN, infinite and negative values are ignored and the previous magnification stays; zero is
    // accepted and shrinks the picture view to an empty rectangle.
    if (!std::isfinite(magnification) || magnification < 0)
        return;
    m_magnification = magnification;
    placeViews();
}

void QMAVPreScrollView::setPictureOrigin(const QPointF &origin)
{
    m_pictureOrigin = origin;
    placeViews();
}

QRect QMAVPreScrollView::viewRectForDocumentRect(const QRectF &rect) const
{
    const double m = m_magnification;
    const double x = rect.x() * m;
    // Flips y: with a view height of 720, magnification 0.5 and a 1920×1080 rectangle at the
    // origin, top = 720 − 540 = 180, so the picture sits against the bottom edge.
    const double top = height() - (rect.y() + rect.height()) * m;
    return QRect(int(std::lround(x)), int(std::lround(top)), int(std::lround(rect.width() * m)),
                 int(std::lround(rect.height() * m)));
}

void QMAVPreScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_magnification = fittingMagnification(size(), pictureSize());
    placeViews();
}

void QMAVPreScrollView::placeViews()
{
    if (m_documentView) {
        m_documentView->setGeometry(rect());
        // Keeps the black background under any sibling widgets of the scroll view.
        m_documentView->lower();
    }
    if (m_pictureView)
        m_pictureView->setGeometry(viewRectForDocumentRect(QRectF(m_pictureOrigin, pictureSize())));
}

// A press that the boxes over the picture do not take only gives the picture the focus.
void QMAVPreScrollView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
