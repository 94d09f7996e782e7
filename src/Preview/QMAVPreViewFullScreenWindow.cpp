/*
 * A frameless, stay-on-top top-level window painted black, holding one black content widget kept
 * at the window's full rect. makeKeyAndOrderFront places it over a given screen frame and brings
 * it forward, and orderOut hides it. Both widgets track the mouse, so moves arrive without a
 * pressed button.
 */
#include "Preview/QMAVPreViewFullScreenWindow.h"

#include <QPalette>

QMAVPreViewFullScreenWindow::QMAVPreViewFullScreenWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_contentView(new QWidget(this))
{
    setObjectName(QStringLiteral("previewFullScreenWindow"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    m_contentView->setObjectName(QStringLiteral("previewFullScreenContent"));
    m_contentView->setPalette(black);
    m_contentView->setAutoFillBackground(true);
    m_contentView->setMouseTracking(true);
    setMouseTracking(true);
}

void QMAVPreViewFullScreenWindow::makeKeyAndOrderFront(const QRect &screenFrame)
{
    setGeometry(screenFrame);
    // Sized here as well as in resizeEvent, so the content fills the window before it is first
    // shown.
    m_contentView->setGeometry(rect());
    showFullScreen();
    raise();
    activateWindow();
}

void QMAVPreViewFullScreenWindow::orderOut()
{
    hide();
}

void QMAVPreViewFullScreenWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
}
