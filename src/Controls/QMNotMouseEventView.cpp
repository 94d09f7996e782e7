/*
 * A colour view that accepts every mouse press, release, move and double-click, so none of them
 * reaches its parent widget, and that makes one label filling it on first request.
 */
#include "Controls/QMNotMouseEventView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

QMNotMouseEventView::QMNotMouseEventView(QWidget *parent)
    : QMColorView(parent)
{
}

QLabel *QMNotMouseEventView::imageView()
{
    // Made once. It joins an existing layout if one is set, or else a zero-margin vertical layout
    // made here.
    if (!m_imageView) {
        auto *label = new QLabel(this);
        label->setScaledContents(true);
        label->setFocusPolicy(Qt::NoFocus);
        // Lets the label's mouse events fall to this view, where they are swallowed.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!layout()) {
            auto *pins = new QVBoxLayout(this);
            pins->setContentsMargins(0, 0, 0, 0);
            pins->setSpacing(0);
        }
        layout()->addWidget(label);
        label->show();
        m_imageView = label;
    }
    return m_imageView;
}

void QMNotMouseEventView::mousePressEvent(QMouseEvent *event)
{
    // An accepted mouse event is not passed on to the parent widget.
    event->accept();
}

void QMNotMouseEventView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void QMNotMouseEventView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void QMNotMouseEventView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
