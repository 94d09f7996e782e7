/*
 * Builds the title bar's centred label and turns left-button presses, moves and releases on the
 * bar into drag signals with global positions, plus a double-click signal; every mouse event is
 * accepted here, so none goes on to the window behind the bar.
 */
#include "Widgets/QMWindowTitleBarView.h"

#include <QLabel>
#include <QMouseEvent>

QMWindowTitleBarView::QMWindowTitleBarView(QWidget *parent)
    : QMColorView(parent)
    , m_winTitle(new QLabel(this))
{
    m_winTitle->setObjectName(QStringLiteral("winTitle"));
    m_winTitle->setAlignment(Qt::AlignCenter);
    // Presses on the title text fall through to the bar, so the whole title area starts a drag.
    m_winTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_winTitle->font();
    font.setPixelSize(13);
    m_winTitle->setFont(font);
    setColor(QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    setTitleColor(QColor(170, 170, 170));
}

void QMWindowTitleBarView::setTitle(const QString &title)
{
    // An unchanged title returns early, so titleChanged is emitted only on a real change.
    if (m_winTitle->text() == title)
        return;
    m_winTitle->setText(title);
    emit titleChanged(title);
}

QString QMWindowTitleBarView::title() const
{
    return m_winTitle->text();
}

void QMWindowTitleBarView::setTitleColor(const QColor &color)
{
    QPalette palette = m_winTitle->palette();
    palette.setColor(QPalette::WindowText, color);
    m_winTitle->setPalette(palette);
}

void QMWindowTitleBarView::mousePressEvent(QMouseEvent *event)
{
    // Accepted even for other buttons, so no press on the bar reaches the window's own press
    // handling.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    emit dragStarted(event->globalPosition());
}

void QMWindowTitleBarView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        emit dragMoved(event->globalPosition());
}

void QMWindowTitleBarView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release with no left drag started emits nothing.
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        emit dragFinished();
    }
}

void QMWindowTitleBarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void QMWindowTitleBarView::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    m_winTitle->setGeometry(rect());
}
