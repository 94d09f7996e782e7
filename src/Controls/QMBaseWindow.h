#pragma once

#include "Widgets/QMWindow.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSize>

#include <functional>
#include <type_traits>

#include "Widgets/QMMaskWindow.h"

class QAction;

/**
 * @brief Base of the program's dialog panels: a borderless panel shown over
 * a translucent mask inside the window it belongs to, answering through the
 * block its opener sets.
 *
 *     auto *about = QMBaseWindow::dialogOver<QMAboutWindow>(mainWindow->contextView(), QSize(580, 440));
 *     about->setOkAction([](int answer) { ... });
 *
 * The mask and the panel are child widgets of the covered window (never
 * windows of their own), so they behave alike on every windowing system: the
 * mask takes every click aimed at the window, the panel lies above it,
 * centred, and moves with the window. Nothing waits for the answer; no modal
 * event loop runs.
 *
 * One panel of a class is open in a window at a time: showing a class whose
 * panel is already open there brings that panel forward and returns it.
 * Every subclass declares Q_OBJECT, which is how its class is told apart.
 *
 * While a panel over a mask is open, the keyboard of its window belongs to
 * the topmost such panel: no shortcut of the window acts behind it but those
 * let through by letShortcutActOverPanels() (the quit key), keys aimed at what
 * the mask covers go to the panel, Esc presses its cancel button (its title
 * bar's close button unless it names another) and Return its default button.
 * Opening it gives the keyboard to its first text field, else to its first
 * control.
 *
 * A panel ends with dismissWindow() or close() (its title bar's close button
 * does the same); either removes the mask first. A closed panel deletes
 * itself, so holders keep a QPointer. okAction runs at most once per panel,
 * however often the panel tries to answer. Main thread only.
 */
class QMBaseWindow : public QMWindow
{
    Q_OBJECT
public:
    using OkAction = std::function<void(int answer)>;
    using CloseAction = std::function<void()>;

    explicit QMBaseWindow(QWidget *parent = nullptr);
    ~QMBaseWindow() override;

    /** @brief True for a widget that takes typed text: an editable line or text field, or a spin box. */
    static bool isTextField(const QWidget *widget);

    /**
     * @brief Shows a panel of class @p T over a mask of @p maskColor in the
     * window of @p supView, centred, at the size of @p frame (its origin is
     * not used), and makes it key. Returns the open panel of that class when
     * there already is one; null when @p supView is null.
     */
    template<class T>
    static T *windowWithSupView_withFram_withMaskColor(QWidget *supView, const QRectF &frame, const QColor &maskColor);

    /** @brief The same at 560 × 230 over a white mask at alpha 0.8 with square corners. */
    template<class T>
    static T *windowWithSupView(QWidget *supView);

    /**
     * @brief A dialog of class @p T at @p size over the default mask in the
     * window of @p supView, without minimise or zoom button. Returns the open
     * dialog of that class when there already is one; null when @p supView is null.
     */
    template<class T>
    static T *dialogOver(QWidget *supView, const QSize &size);

    /** @brief A free-standing dialog of class @p T at @p size, centred on the primary screen, shown and key, without minimise or zoom button. */
    template<class T>
    static T *dialogOnScreen(const QSize &size);

    /** @brief The open panel of class @p T in the window of @p supView; null when none is open. */
    template<class T>
    static T *openPanelOfClass(QWidget *supView);

    /** @brief Closes the mask, then the panel. */
    void dismissWindow();

    /**
     * @brief Sets the panel's frame (in its parent's coordinates; on the screen
     * for a free-standing panel); the size becomes both its minimum and its
     * maximum, and the panel becomes key.
     */
    void setFrame_display(const QRect &frame, bool display = true);

    bool canBecomeKeyWindow() const override { return true; }

    const OkAction &okAction() const { return m_okAction; }
    void setOkAction(OkAction okAction) { m_okAction = std::move(okAction); }
    /** @brief Kept for openers that set it; no panel calls it. */
    const CloseAction &closeAciton() const { return m_closeAciton; }
    void setCloseAciton(CloseAction closeAciton) { m_closeAciton = std::move(closeAciton); }

    /** @brief The button Return presses while the panel has the keyboard; null presses none. */
    void setDefaultButton(QAbstractButton *button) { m_defaultButton = button; }
    /** @brief The button Esc presses; null means the title bar's close button. */
    void setCancelButton(QAbstractButton *button) { m_cancelButton = button; }
    /** @brief The button Return presses now (the one set, unless the panel's state names another). */
    virtual QAbstractButton *defaultButton() const { return m_defaultButton; }
    /** @brief The button Esc presses now. */
    virtual QAbstractButton *cancelButton() const;

    /**
     * @brief The panel that owns the keyboard of @p window: the topmost open
     * panel over a mask there; null when none is open.
     */
    static QMBaseWindow *keyboardOwner(const QWidget *window);
    /**
     * @brief Lets the shortcuts of @p action act while a panel holds the
     * keyboard of its window, for a command that must work whatever is open
     * (the quit key, which asks its own questions). Held weakly.
     */
    static void letShortcutActOverPanels(QAction *action);
    /**
     * @brief Gives the keyboard to the panel's first text field, else to its
     * first control that is not an unchosen choice (so no first key changes a
     * setting: a group of choices starts on its chosen one).
     */
    void focusFirstField();

    /** @brief The mask under the panel; null for a panel shown without one or once the mask is gone. */
    QMMaskWindow *maskWindow() const { return m_maskWindow; }

    /** @brief True once the panel was closed; a closed panel is deleted soon after. */
    bool isDismissed() const { return m_dismissed; }
    /** @brief True once the panel gave its answer (or tried to without an okAction). */
    bool hasAnswered() const { return m_answered; }

    /** @brief The white mask at alpha 0.6 that the openers use. */
    static QColor defaultMaskColor() { return QColor::fromRgbF(1, 1, 1, 0.6f); }

signals:
    /** @brief The panel was closed (by any means); emitted once. */
    void windowClosed();

protected:
    /** @brief Not opaque, clear background, movable by its background, plain-text title. Subclasses call it first. */
    void awakeFromNib() override;
    void closeEvent(QCloseEvent *event) override;
    /** @brief Esc and Return press the cancel and default buttons; no key goes on to the window below. */
    void keyPressEvent(QKeyEvent *event) override;

    /** @brief Calls okAction with @p answer the first time; later calls do nothing. False when nothing ran. */
    bool sendOkAction(int answer);

private:
    void hideSizeButtons();
    void showCentredOnScreen(const QSize &size);

    using Maker = QMBaseWindow *(*)(QWidget *parent);
    struct Presentation {
        QSize size;
        QColor maskColor;
        qreal maskRadius = 0;
        bool makeKey = true;
    };
    static QMBaseWindow *present(const QMetaObject &cls, Maker make, QWidget *supView, const Presentation &how);
    static QMBaseWindow *findOpenPanel(const QMetaObject &cls, QWidget *supView);

    OkAction m_okAction;
    CloseAction m_closeAciton;
    QPointer<QMMaskWindow> m_maskWindow;
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
    bool m_dismissed = false;
    bool m_answered = false;
};

template<class T>
T *QMBaseWindow::windowWithSupView_withFram_withMaskColor(QWidget *supView, const QRectF &frame, const QColor &maskColor)
{
    static_assert(std::is_base_of_v<QMBaseWindow, T>, "panels derive from QMBaseWindow");
    Presentation how;
    how.size = frame.size().toSize();
    how.maskColor = maskColor;
    how.maskRadius = 6.0;
    how.makeKey = true;
    return static_cast<T *>(present(
        T::staticMetaObject, [](QWidget *parent) -> QMBaseWindow * { return loadForNib<T>(parent); }, supView, how));
}

template<class T>
T *QMBaseWindow::windowWithSupView(QWidget *supView)
{
    static_assert(std::is_base_of_v<QMBaseWindow, T>, "panels derive from QMBaseWindow");
    Presentation how;
    how.size = QSize(560, 230);
    how.maskColor = QColor::fromRgbF(1, 1, 1, 0.8f);
    how.maskRadius = 0;
    how.makeKey = false;
    return static_cast<T *>(present(
        T::staticMetaObject, [](QWidget *parent) -> QMBaseWindow * { return loadForNib<T>(parent); }, supView, how));
}

template<class T>
T *QMBaseWindow::dialogOver(QWidget *supView, const QSize &size)
{
    T *panel = windowWithSupView_withFram_withMaskColor<T>(supView, QRectF(QPointF(), size), defaultMaskColor());
    if (panel)
        panel->hideSizeButtons();
    return panel;
}

template<class T>
T *QMBaseWindow::dialogOnScreen(const QSize &size)
{
    static_assert(std::is_base_of_v<QMBaseWindow, T>, "panels derive from QMBaseWindow");
    T *panel = loadForNib<T>(nullptr);
    panel->hideSizeButtons();
    panel->showCentredOnScreen(size);
    return panel;
}

template<class T>
T *QMBaseWindow::openPanelOfClass(QWidget *supView)
{
    return static_cast<T *>(findOpenPanel(T::staticMetaObject, supView));
}
