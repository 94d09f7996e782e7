#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>

/**
 * @brief The floating control bar of the full-screen preview: it carries the
 * preview panel's bar view (time fields, progress and volume sliders, step,
 * play and leave buttons).
 *
 * A child of the full-screen window. Shown (makeKeyAndOrderFront) it takes
 * the keyboard, keeps it while it shows in full screen (the focus moved to
 * another view of the window comes back to the bar), and hides itself 3 s
 * later (actionForHide), not while one of its sliders is being dragged. While
 * the full-screen mode is on (isEnterFullScreen), every mouse movement or left
 * press anywhere in the program shows it again and pushes the hiding back;
 * outside the mode the mouse never shows it. Esc calls exitFullScreenBlock;
 * every other key is taken and ignored, the space bar too (it does not play
 * in full screen). Hidden, the bar has no keys, so Esc does nothing. Over the
 * bar the cursor is an open hand, a closed one while pressed, and dragging
 * its background moves the bar.
 */
class QMAVPreViewMiniBarPanel : public QWidget
{
    Q_OBJECT
public:
    explicit QMAVPreViewMiniBarPanel(QWidget *parent = nullptr);
    ~QMAVPreViewMiniBarPanel() override;

    /** @brief The bar's body; the panel is sized to it. */
    void setBarView(QWidget *view);
    QWidget *barView() const { return m_barView; }

    bool isEnterFullScreen() const { return m_isEnterFullScreen; }
    void setIsEnterFullScreen(bool on) { m_isEnterFullScreen = on; }
    std::function<void()> exitFullScreenBlock() const { return m_exitFullScreenBlock; }
    void setExitFullScreenBlock(std::function<void()> block) { m_exitFullScreenBlock = std::move(block); }

    /** @brief Shows the bar on top with the keyboard focus and asks for its hiding 3 s later. */
    void makeKeyAndOrderFront();
    /** @brief Hides the bar (waits while one of its sliders is dragged). */
    void actionForHide();
    bool isHidePending() const { return m_hideTimer.isActive(); }

    static constexpr double kHideSeconds = 3.0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void addMouseEvent();
    bool isTrackingAControl() const;

    QWidget *m_barView = nullptr;
    bool m_isEnterFullScreen = false;
    std::function<void()> m_exitFullScreenBlock;
    QTimer m_hideTimer;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
