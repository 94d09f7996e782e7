#include "Controls/QMBaseWindow.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMMaskWindow.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

namespace {

/** The direct child of @p host that holds @p widget; null for the host itself or a widget elsewhere. */
QWidget *childOfHostHolding(QWidget *host, QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == host)
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QList<QPointer<QAction>> &actionsOverPanels()
{
    static QList<QPointer<QAction>> actions;
    return actions;
}

/** True when @p event is the key of an enabled action whose shortcut acts while a panel holds the keyboard. */
bool isKeyOfActionOverPanels(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    const QKeySequence typed(key->keyCombination());
    for (const QPointer<QAction> &action : actionsOverPanels()) {
        if (!action || !action->isEnabled())
            continue;
        for (const QKeySequence &shortcut : action->shortcuts()) {
            if (shortcut.matches(typed) == QKeySequence::ExactMatch)
                return true;
        }
    }
    return false;
}

QWidget *widgetOfWindow(const QWindow *window)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return top;
    }
    return nullptr;
}

/**
 * Keeps the keyboard of a window with a panel over a mask for that panel:
 * installed on the application once the first such panel opens. Window-wide
 * shortcuts are overridden everywhere in the window, so keys reach the focused
 * field (a text field types the space, Delete and Ctrl+V itself); a key aimed
 * at a covered widget goes to the panel instead. The shortcuts of the actions
 * named by QMBaseWindow::letShortcutActOverPanels (the quit key) still act.
 */
class PanelKeyboardGuard : public QObject
{
public:
    static void install()
    {
        static PanelKeyboardGuard *guard = nullptr;
        if (!guard && qApp) {
            guard = new PanelKeyboardGuard(qApp);
            qApp->installEventFilter(guard);
        }
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        QWidget *widget = qobject_cast<QWidget *>(watched);
        if (!widget) {
            // Without a focus widget the window itself is asked first.
            const auto *window = qobject_cast<QWindow *>(watched);
            QWidget *top = window ? widgetOfWindow(window) : nullptr;
            if (type == QEvent::ShortcutOverride && top && QMBaseWindow::keyboardOwner(top)
                && !isKeyOfActionOverPanels(event)) {
                event->accept();
                return true;
            }
            return false;
        }
        QMBaseWindow *panel = QMBaseWindow::keyboardOwner(widget->window());
        if (!panel)
            return false;
        if (type == QEvent::ShortcutOverride) {
            if (isKeyOfActionOverPanels(event))
                return false; // the shortcut acts; the key press never comes
            event->accept();
            return true;
        }
        QWidget *host = panel->parentWidget();
        QWidget *holder = childOfHostHolding(host, widget);
        const QMMaskWindow *mask = panel->maskWindow();
        const QObjectList &stack = host->children();
        if (holder && mask && stack.indexOf(holder) > stack.indexOf(mask))
            return false; // the panel or something shown above its mask (a drop-down list)
        if (type == QEvent::KeyPress) {
            panel->focusFirstField();
            QWidget *focus = QApplication::focusWidget();
            if (focus && focus != widget && panel->isAncestorOf(focus)) {
                const auto *key = static_cast<QKeyEvent *>(event);
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                               ushort(key->count()));
                QCoreApplication::sendEvent(focus, &copy);
            }
        }
        return true;
    }
};

} // namespace

QMBaseWindow::QMBaseWindow(QWidget *parent)
    : QMWindow(parent)
{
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
    if (!event->isAccepted())
        return;
    if (m_maskWindow)
        m_maskWindow->close();
    if (m_dismissed)
        return;
    m_dismissed = true;
    // The window under a panel gets the keyboard back, so its shortcuts work
    // without a click first.
    if (isChildPanel())
        returnKeyboardTo(parentWidget(), this);
    emit windowClosed();
}

QAbstractButton *QMBaseWindow::cancelButton() const
{
    if (m_cancelButton)
        return m_cancelButton;
    return closeButton();
}

QMBaseWindow *QMBaseWindow::keyboardOwner(const QWidget *window)
{
    if (!window)
        return nullptr;
    const QObjectList &stack = window->children();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto *panel = qobject_cast<QMBaseWindow *>(*it);
        if (panel && panel->m_maskWindow && !panel->isDismissed() && !panel->isHidden())
            return panel;
    }
    return nullptr;
}

void QMBaseWindow::letShortcutActOverPanels(QAction *action)
{
    QList<QPointer<QAction>> &actions = actionsOverPanels();
    actions.removeAll(nullptr);
    if (action && !actions.contains(action))
        actions.append(action);
}

void QMBaseWindow::focusFirstField()
{
    QWidget *first = nullptr;
    for (QWidget *candidate = nextInFocusChain(); candidate && candidate != this;
         candidate = candidate->nextInFocusChain()) {
        if (!isAncestorOf(candidate) || !candidate->isEnabled() || !candidate->isVisibleTo(this)
            || !(candidate->focusPolicy() & Qt::TabFocus))
            continue;
        if (isTextField(candidate)) {
            first = candidate;
            break;
        }
        // A choice that is not chosen never starts with the keyboard: the
        // first space would choose it. The chosen one of a group, or a plain
        // button, does.
        const auto *button = qobject_cast<const QAbstractButton *>(candidate);
        if (button && button->isCheckable() && !button->isChecked())
            continue;
        if (!first)
            first = candidate;
    }
    raise();
    (first ? first : static_cast<QWidget *>(this))->setFocus(Qt::ActiveWindowFocusReason);
}

void QMBaseWindow::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier));
    QAbstractButton *button = nullptr;
    if (plain && event->key() == Qt::Key_Escape)
        button = cancelButton();
    else if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        button = defaultButton();
    if (button && button->isEnabled() && button->isVisibleTo(this))
        button->click();
    // Nothing typed into a panel reaches the window below it.
    event->accept();
}

void QMBaseWindow::setFrame_display(const QRect &frame, bool display)
{
    setGeometry(frame);
    setFixedSize(frame.size());
    if (display)
        update();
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
    if (QMBaseWindow *open = findOpenPanel(cls, supView)) {
        open->raise();
        open->makeKeyWindow();
        return open;
    }
    QWidget *host = supView->window();

    QMMaskWindow *mask = QMMaskWindow::LoadFromNib(host);
    mask->setMaskColor(how.maskColor);
    mask->setIgnoresMouseEvents(false);
    if (how.maskRadius > 0)
        mask->setRadius(how.maskRadius);
    mask->coverWindow(host);

    QMBaseWindow *panel = make(host);
    panel->m_maskWindow = mask;
    PanelKeyboardGuard::install();

    const QSize room = host->size();
    const QRect frame(QPoint((room.width() - how.size.width()) / 2, (room.height() - how.size.height()) / 2), how.size);
    panel->setFrame_display(frame, true);
    panel->show();
    panel->raise();
    if (how.makeKey)
        panel->focusFirstField();
    return panel;
}

bool QMBaseWindow::isTextField(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}
