/*
 * Base for panels shown over a host window. present() brings forward an open panel of the same
 * class, or covers the host with a mask window and centres a new panel over it. The mask is closed
 * whether the panel is dismissed, closed or deleted. closeEvent emits windowClosed only once
 * (m_dismissed), and sendOkAction runs the answer block at most once (m_answered).
 */
#include "Utils/Controls/QMBaseWindow.h"

#include "Engine/Widgets/QMHoverButton.h"
#include "Engine/Widgets/QMMaskWindow.h"
#include "Engine/Widgets/QMWindowContentView.h"
#include "Engine/Widgets/QMWindowTitleBarView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

QMBaseWindow::QMBaseWindow(QWidget *parent)
    : QMWindow(parent)
{
    // A closed panel deletes itself, so callers must not keep its pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
}

QMBaseWindow::~QMBaseWindow()
{
    // A panel deleted without being closed must not leave its mask behind,
    // or the window under it would stay dead to clicks.
    if (m_maskWindow)
        m_maskWindow->close();
}

void QMBaseWindow::awakeFromNib()
{
    // The base setup runs first so that the settings below override it.
    QMWindow::awakeFromNib();
    contextView()->setColor(Qt::transparent);
    setAutoFillBackground(false);
    setMovableByWindowBackground(true);
    titleBar()->winTitle()->setTextFormat(Qt::PlainText);
}

void QMBaseWindow::dismissWindow()
{
    if (m_maskWindow)
        m_maskWindow->close();
    close();
}

void QMBaseWindow::closeEvent(QCloseEvent *event)
{
    QMWindow::closeEvent(event);
    // A close the base class refused leaves the mask and the dismissed state untouched.
    if (!event->isAccepted())
        return;
    if (m_maskWindow)
        m_maskWindow->close();
    // A second accepted close neither hands the keyboard back again nor emits a second
    // windowClosed.
    if (m_dismissed)
        return;
    m_dismissed = true;
    // The window under a panel gets the keyboard back, so its shortcuts work
    // without a click first.
    if (isChildPanel())
        returnKeyboardTo(parentWidget(), this);
    emit windowClosed();
}

void QMBaseWindow::setFrame_display(const QRect &frame, bool display)
{
    setGeometry(frame);
    // The size is fixed, so the user cannot resize the panel.
    setFixedSize(frame.size());
    if (display)
        update();
    // Every frame change also makes the panel the key window.
    makeKeyWindow();
}

void QMBaseWindow::hideSizeButtons()
{
    minButton()->hide();
    zoomButton()->hide();
}

void QMBaseWindow::showCentredOnScreen(const QSize &size)
{
    QRect frame(QPoint(), size);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    setFrame_display(frame, true);
    show();
    makeKeyWindow();
}

bool QMBaseWindow::sendOkAction(int answer)
{
    if (m_answered)
        return false;
    // The answer is marked before the block is checked, so even a panel with no block counts as
    // answered, and later calls return false.
    m_answered = true;
    if (!m_okAction)
        return false;
    const OkAction action = m_okAction; // the answer may replace or clear the block
    action(answer);
    return true;
}

QMBaseWindow *QMBaseWindow::findOpenPanel(const QMetaObject &cls, QWidget *supView)
{
    if (!supView)
        return nullptr;
    QWidget *host = supView->window();
    // Only direct children of the host's top-level window are searched. The exact class must
    // match, not a subclass, and panels already dismissed but not yet deleted are skipped.
    const auto panels = host->findChildren<QMBaseWindow *>(Qt::FindDirectChildrenOnly);
    for (QMBaseWindow *panel : panels) {
        if (panel->metaObject() == &cls && !panel->isDismissed())
            return panel;
    }
    return nullptr;
}

QMBaseWindow *QMBaseWindow::present(const QMetaObject &cls, Maker make, QWidget *supView, const Presentation &how)
{
    if (!supView)
        return nullptr;
    // A second request for the same panel raises the one that is open instead of stacking a second
    // mask.
    if (QMBaseWindow *open = findOpenPanel(cls, supView)) {
        open->raise();
        open->makeKeyWindow();
        return open;
    }
    QWidget *host = supView->window();

    QMMaskWindow *mask = QMMaskWindow::LoadFromNib(host);
    mask->setMaskColor(how.maskColor);
    mask->setIgnoresMouseEvents(false);
    // A radius of 0 or less leaves the mask's own corner radius.
    if (how.maskRadius > 0)
        mask->setRadius(how.maskRadius);
    mask->coverWindow(host);

    QMBaseWindow *panel = make(host);
    // The panel now closes the mask itself, on close, on dismiss or on deletion.
    panel->m_maskWindow = mask;

    const QSize room = host->size();
    // The frame is centred within the host's size, with integer division. For example, a host of
    // 800×600 and a panel of 400×300 give an origin of (200, 150). A panel larger than the host
    // gets a negative origin.
    const QRect frame(QPoint((room.width() - how.size.width()) / 2, (room.height() - how.size.height()) / 2), how.size);
    panel->setFrame_display(frame, true);
    panel->show();
    panel->raise();
    if (how.makeKey)
        panel->makeKeyWindow();
    return panel;
}
