#pragma once

#include <QWidget>

#include <functional>

/**
 * @brief The black window of the full-screen preview: it covers the screen,
 * above every other window of the program, and takes the preview's picture
 * area into its content view while the mode is on.
 *
 * It is a frameless top-level window that stays on top; the control bar is
 * a child of it (QMAVPreViewMiniBarPanel), so the bar goes where the window
 * goes on every windowing system. Esc pressed anywhere in the window (the
 * picture has the focus after a click on it) calls the escape block.
 */
class QMAVPreViewFullScreenWindow : public QWidget
{
    Q_OBJECT
public:
    explicit QMAVPreViewFullScreenWindow(QWidget *parent = nullptr);

    /** @brief The view the picture area is moved into; it fills the window. */
    QWidget *contentView() const { return m_contentView; }

    /** @brief Covers @p screenFrame, above the other windows, and is shown. */
    void makeKeyAndOrderFront(const QRect &screenFrame);
    void orderOut();

    /** @brief Called for Esc pressed in the window and not taken by the focused view. */
    void setEscapeBlock(std::function<void()> block) { m_escapeBlock = std::move(block); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_contentView;
    std::function<void()> m_escapeBlock;
};
