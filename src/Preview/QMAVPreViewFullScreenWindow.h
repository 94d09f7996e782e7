#pragma once

#include <QWidget>

/**
 * @brief The black window of the full-screen preview: it covers the screen,
 * above every other window of the program, and takes the preview's picture
 * area into its content view while the mode is on.
 *
 * It is a frameless top-level window that stays on top; the control bar is
 * a child of it (QMAVPreViewMiniBarPanel), so the bar goes where the window
 * goes on every windowing system. It has no keys of its own: while the bar
 * shows, the bar holds the keyboard (Esc there leaves full screen).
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_contentView;
};
