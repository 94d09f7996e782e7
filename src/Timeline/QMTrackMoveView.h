#pragma once

#include <QPointer>
#include <QWidget>

/**
 * @brief The timeline's move surface: an invisible view over the whole
 * timeline that reports the pointer of a held press as positions on the
 * screen.
 *
 * It never takes a press itself (presses reach the clip or ruler under it).
 * When a drag begins on a widget, the timeline brings the surface to the
 * front and hands it that widget (track): from then on every pointer move
 * the widget receives with the left button down is signalled
 * (trackMovedViewDrag_WithDragPoint, isDrag set), and the left release
 * signals the drag's end when a move came before it
 * (trackMovedViewDragEnd_WithDragPoint), then the end of the tracking
 * (trackMovedViewTrackingEnded). A press and release without a move reports
 * neither position. The timeline's drag controller listens. Main thread only.
 */
class QMTrackMoveView : public QWidget
{
    Q_OBJECT
public:
    explicit QMTrackMoveView(QWidget *parent = nullptr);
    ~QMTrackMoveView() override;

    /** @brief A move has been reported since the last release. */
    bool isDrag() const { return m_isDrag; }
    /** @brief The widget whose press is followed; null while none is. */
    QWidget *trackedWidget() const { return m_tracked; }

    /** @brief Follows the press held on @p source (or one of its children) until its release. */
    void track(QWidget *source);
    /** @brief Stops following without a report (the timeline ended the drag itself). */
    void stopTracking();

signals:
    /** @brief A pointer move of the held press, on the screen (only x counts). */
    void trackMovedViewDrag_WithDragPoint(const QPointF &screenPoint);
    /** @brief The release after a move, on the screen. */
    void trackMovedViewDragEnd_WithDragPoint(const QPointF &screenPoint);
    /** @brief The press is over (after the drag end, when there was a drag); also when the tracked widget went away. */
    void trackMovedViewTrackingEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mouseDragged(const QPointF &screenPoint);
    void mouseUp(const QPointF &screenPoint);
    void mouseDragEnd(const QPointF &screenPoint);
    void endTracking();
    bool concerns(QObject *watched) const;

    QPointer<QWidget> m_tracked;
    bool m_tracking = false;
    bool m_isDrag = false;
    /** @brief The last pointer event reported, to know it again as it travels up to the parents. */
    struct Last
    {
        QPointer<QWidget> widget;
        int type = 0;
        quint64 timestamp = 0;
        QPointF globalPosition;
    };
    Last m_last;
};
