#pragma once

#include "Widgets/QMNibView.h"

#include <QPointer>
#include <QWidget>

class QMHoverButton;
class QMWindowContentView;
class QMWindowTitleBarView;
class QWindow;

/**
 * @brief Borderless window with its own title bar; base of the main window,
 * the start window and every dialog panel.
 *
 * Made without a parent it is a top-level window (frameless, translucent
 * corners). Made with a parent, or given one later with setParent(), it is a
 * child panel inside that widget: dialogs are shown that way, over a mask in
 * the main window, so they work alike on every windowing system. Everything
 * below works in both forms; where the two differ it is said.
 *
 * Layout: contextView() fills the whole window and holds the subviews;
 * titleBar() lies over its top titleBarHeight() pixels, so a clear title bar
 * shows the content behind it. The close, minimise and zoom buttons sit at the
 * right end of the title bar; a hidden button leaves no gap.
 *
 * Moving: dragging the title bar moves the window (the window manager's own
 * move where the platform offers one, else by hand); with
 * setMovableByWindowBackground(true) a press that no subview takes does the
 * same. A child panel moves inside its parent and stays within it.
 * A top-level window can be resized from its edges unless its minimum and
 * maximum size are equal.
 */
class QMWindow : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    explicit QMWindow(QWidget *parent = nullptr);
    ~QMWindow() override;

    QMWindowTitleBarView *titleBar() const { return m_titleBar; }
    QMWindowContentView *contextView() const { return m_contextView; }
    QMHoverButton *closeButton() const { return m_closeButton; }
    QMHoverButton *minButton() const { return m_minButton; }
    QMHoverButton *zoomButton() const { return m_zoomButton; }

    /** @brief Sets the title bar text and the window title the desktop shows. */
    void setTitle(const QString &title);
    QString title() const;

    void setTitleBarHeight(int height);
    int titleBarHeight() const { return m_titleBarHeight; }

    /** @brief Corner radius of the window; the title bar and content view follow it. */
    void setBorderRadius(qreal radius);
    qreal borderRadius() const { return m_borderRadius; }

    void setMainWindowEnable(bool enable) { m_mainEnabled = enable; }
    void setKeyWindowEnable(bool enable);
    virtual bool canBecomeMainWindow() const { return m_mainEnabled; }
    virtual bool canBecomeKeyWindow() const { return m_keyEnabled; }

    /**
     * @brief Makes this the window that receives key events: a top-level window is
     * raised and activated; a child panel is raised and takes the keyboard focus.
     * Does nothing when canBecomeKeyWindow() is false.
     */
    void makeKeyWindow();
    /** @brief Shows the window, then makeKeyWindow(). */
    void makeKeyAndOrderFront();
    bool isKeyWindow() const;
    /**
     * @brief After a sheet or dialog over @p window closed: activates the
     * top-level window holding @p window again and gives the keyboard back to
     * the widget that last had it there, or to the window itself when that
     * widget is gone, hidden or inside @p closing.
     */
    static void returnKeyboardTo(QWidget *window, const QWidget *closing = nullptr);

    /** @brief True when this window is a panel inside another widget. */
    bool isChildPanel() const { return !isWindow(); }

    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }
    bool isMovableByWindowBackground() const { return m_movableByBackground; }

    /** @brief Centres a top-level window on its screen, a child panel on its parent. */
    void center();
    /** @brief Places the top-level @p sheet (a file panel) centred on this window, hanging below its title bar. */
    void placeSheet(QWidget *sheet) const;

    /** @brief What the minimise button does: minimises the window (for a panel, the window holding it). */
    void performMiniaturize();
    /** @brief What the zoom button does: fills the screen (a panel: its parent) or goes back. */
    void performZoom();
    bool isZoomed() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutParts();
    void layoutTitleBarButtons();
    void beginMove(const QPointF &globalPos);
    void continueMove(const QPointF &globalPos);
    void endMove();
    void becomeTopLevelWindow();
    void watchWindowHandle();
    Qt::Edges edgesAt(const QPoint &pos) const;
    bool handleEdgeEvent(QEvent *event);

    QMWindowContentView *m_contextView;
    QMWindowTitleBarView *m_titleBar;
    QMHoverButton *m_closeButton;
    QMHoverButton *m_minButton;
    QMHoverButton *m_zoomButton;
    QPointer<QWindow> m_watchedWindow;

    int m_titleBarHeight = 30;
    qreal m_borderRadius = 0;
    bool m_mainEnabled = true;
    bool m_keyEnabled = true;
    bool m_movable = true;
    bool m_movableByBackground = false;
    bool m_changingParent = false;

    struct MoveState {
        bool pending = false; // pressed, not yet moved past the drag distance
        bool manual = false;  // moving by hand
        QPointF startGlobal;
        QPoint startPos;
    } m_move;

    struct ResizeState {
        Qt::Edges edges;
        bool manual = false;
        QPointF startGlobal;
        QRect startGeometry;
        bool cursorSet = false;
    } m_resize;

    QRect m_geometryBeforeZoom;
};
