#include "Preview/QMAVPreViewMiniBarPanel.h"

#include "Widgets/QMSlider.h"
#include "Platform/Dispatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

QMAVPreViewMiniBarPanel::QMAVPreViewMiniBarPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("previewMiniBar"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setMouseTracking(true);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QMAVPreViewMiniBarPanel::actionForHide);
    hide();
    addMouseEvent();
}

QMAVPreViewMiniBarPanel::~QMAVPreViewMiniBarPanel()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void QMAVPreViewMiniBarPanel::setBarView(QWidget *view)
{
    m_barView = view;
    if (!view)
        return;
    view->setParent(this);
    view->move(0, 0);
    resize(view->size());
}

void QMAVPreViewMiniBarPanel::makeKeyAndOrderFront()
{
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_hideTimer.start(dispatchScaledMilliseconds(kHideSeconds));
}

bool QMAVPreViewMiniBarPanel::isTrackingAControl() const
{
    const auto sliders = findChildren<QMSlider *>();
    for (const QMSlider *slider : sliders)
        if (slider->isTracking())
            return true;
    return m_dragging;
}

void QMAVPreViewMiniBarPanel::actionForHide()
{
    // A control of the bar being dragged keeps the bar up until it is let go.
    if (m_isEnterFullScreen && isVisible() && isTrackingAControl()) {
        m_hideTimer.start(dispatchScaledMilliseconds(kHideSeconds));
        return;
    }
    m_hideTimer.stop();
    hide();
    // Hidden, the bar takes no keys.
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == this || isAncestorOf(focus)))
        focus->clearFocus();
}

// Mouse movements and left presses anywhere in the program bring the bar back
// while the full-screen mode is on; the event itself goes on unchanged.
void QMAVPreViewMiniBarPanel::addMouseEvent()
{
    if (!qApp)
        return;
    qApp->installEventFilter(this);
    // Shown, the bar is the mode's key window: a press on the picture, which
    // takes the focus within the full-screen window, leaves the keys with the bar.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_isEnterFullScreen && isVisible() && now && now != this && now->window() == window()
            && !isAncestorOf(now))
            setFocus(Qt::OtherFocusReason);
    });
}

bool QMAVPreViewMiniBarPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (m_isEnterFullScreen) {
        const QEvent::Type type = event->type();
        bool activity = type == QEvent::MouseMove || type == QEvent::HoverMove;
        if (type == QEvent::MouseButtonPress)
            activity = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        // Only events of the full-screen window and the bar count (each event once, at its window).
        if (activity && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->window() == window())
                makeKeyAndOrderFront();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QMAVPreViewMiniBarPanel::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && m_exitFullScreenBlock)
        m_exitFullScreenBlock();
}

void QMAVPreViewMiniBarPanel::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void QMAVPreViewMiniBarPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    setCursor(Qt::ClosedHandCursor);
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->position().toPoint();
    }
}

void QMAVPreViewMiniBarPanel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QPoint target = mapToParent(event->position().toPoint()) - m_dragOffset;
    if (parentWidget()) {
        const QRect area = parentWidget()->rect();
        target.setX(std::clamp(target.x(), area.left(), std::max(area.left(), area.right() - width() + 1)));
        target.setY(std::clamp(target.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
    }
    move(target);
}

void QMAVPreViewMiniBarPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

void QMAVPreViewMiniBarPanel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setCursor(Qt::OpenHandCursor);
}

// Outside the bar the cursor is what lies there (the arrow over the picture).
void QMAVPreViewMiniBarPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_dragging = false;
}
