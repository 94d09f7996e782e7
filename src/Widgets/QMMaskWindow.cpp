/*
 * A child widget that paints a translucent, optionally rounded rectangle over a window or part of
 * one. Unless told to ignore them, it swallows the mouse, wheel and context-menu events aimed at
 * what it covers and refuses drags and drops. coverWindow() reparents it to the view's top-level
 * widget, filters that widget's events and resizes with each Resize. coverFrame() sets a fixed
 * geometry with no filter. stopFollowing() removes the filter before each new cover and on
 * destruction.
 */
#include "Widgets/QMMaskWindow.h"

#include "Widgets/QMColorView.h"

#include <QDragEnterEvent>
#include <QPainter>

QMMaskWindow::QMMaskWindow(QWidget *parent)
    : QWidget(parent)
{
    // Closing deletes the mask, so a raw pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    // The mask stays hidden until a cover call shows it.
    hide();
}

QMMaskWindow::~QMMaskWindow()
{
    stopFollowing();
}

QMMaskWindow *QMMaskWindow::LoadFromNib(QWidget *parent)
{
    return new QMMaskWindow(parent);
}

void QMMaskWindow::setMaskColor(const QColor &color)
{
    m_color = color;
    update();
}

void QMMaskWindow::setRadius(qreal radius)
{
    m_radius = qMax<qreal>(0, radius);
    update();
}

void QMMaskWindow::setIgnoresMouseEvents(bool ignores)
{
    m_ignoresMouse = ignores;
    // Ignoring also turns drops off, so the mask passes through both clicks and drags.
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    setAcceptDrops(!ignores);
}

void QMMaskWindow::coverWindow(QWidget *view)
{
    if (!view)
        return;
    QWidget *target = view->window();
    // Removes the filter from any window followed before, so only one covered widget drives the
    // geometry.
    stopFollowing();
    if (parentWidget() != target)
        setParent(target);
    m_covered = target;
    m_followsSize = true;
    target->installEventFilter(this);
    setGeometry(target->rect());
    show();
    // Raised after show() so it lies above the children the window already has.
    raise();
}

void QMMaskWindow::coverFrame(QWidget *parent, const QRect &frame)
{
    if (!parent)
        return;
    stopFollowing();
    if (parentWidget() != parent)
        setParent(parent);
    m_covered = parent;
    setGeometry(frame);
    show();
    raise();
}

void QMMaskWindow::stopFollowing()
{
    if (m_covered && m_followsSize)
        m_covered->removeEventFilter(this);
    m_followsSize = false;
}

void QMMaskWindow::paintEvent(QPaintEvent *)
{
    // An invalid or fully transparent colour paints nothing, but events are still swallowed.
    if (!m_color.isValid() || m_color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_radius > 0);
    painter.fillPath(QMColorView::pathForRect(rect(), m_radius), m_color);
}

bool QMMaskWindow::event(QEvent *event)
{
    if (!m_ignoresMouse) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // Accepting and returning true ends the event here, so it does not propagate to the
            // parent.
            event->accept();
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Refuse drops: what lies beneath must not take them while covered.
            event->ignore();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

bool QMMaskWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Uses only resizes of the covered widget while following, and never consumes the event.
    if (watched == m_covered && m_followsSize && event->type() == QEvent::Resize)
        setGeometry(m_covered->rect());
    return QWidget::eventFilter(watched, event);
}
