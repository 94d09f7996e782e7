#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

/**
 * @brief Translucent cover laid over a window (or part of one) while a panel
 * is open above it; it takes every mouse click, wheel turn and drop aimed at
 * what it covers.
 *
 * The mask is a child widget of the window it covers, never a window of its
 * own, so it behaves the same on every windowing system and moves with its
 * window. coverWindow() covers the whole window and follows its size;
 * coverFrame() covers a fixed rectangle of a widget. A panel shown after the
 * mask in the same window lies above it.
 *
 * Closing the mask deletes it (Qt::WA_DeleteOnClose); holders keep a QPointer.
 */
class QMMaskWindow : public QWidget
{
    Q_OBJECT
public:
    explicit QMMaskWindow(QWidget *parent = nullptr);
    ~QMMaskWindow() override;

    /** @brief A new mask, not yet shown: white at alpha 0.6, taking mouse events. */
    static QMMaskWindow *LoadFromNib(QWidget *parent = nullptr);

    void setMaskColor(const QColor &color);
    QColor maskColor() const { return m_color; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }

    /** @brief With true, clicks pass through to what lies beneath. Default false. */
    void setIgnoresMouseEvents(bool ignores);
    bool ignoresMouseEvents() const { return m_ignoresMouse; }

    /** @brief Covers the whole top-level widget of @p view, follows its size, and shows on top. */
    void coverWindow(QWidget *view);
    /** @brief Covers @p frame (in @p parent's coordinates) and shows on top. */
    void coverFrame(QWidget *parent, const QRect &frame);
    /** @brief The widget being covered; null when not shown over one. */
    QWidget *coveredWidget() const { return m_covered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopFollowing();

    QColor m_color = QColor::fromRgbF(1, 1, 1, 0.6f);
    qreal m_radius = 0;
    bool m_ignoresMouse = false;
    bool m_followsSize = false;
    QPointer<QWidget> m_covered;
};
