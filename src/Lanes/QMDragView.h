#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

/**
 * @brief The grab area of a clip view: covers the clip, draws its frame (a
 * bright 4-point border while selected), shows the resize cursor in the outer
 * 4 points of a selected clip and records the part under the pointer
 * (`arrowType`: 0 none, 1 left edge zone, 2 right edge zone, 3 body).
 *
 * Whether the clip is selected it reads from its clip view
 * (setSelectedSource), which reads the timeline's edit session; a press
 * does not mark it, the session decides. It keeps its own clicks (the lane
 * under the clip never sees them) and
 * reports press, drag start, release and double click as signals, which
 * its clip view receives.
 * Only a hover updates `arrowType`, so a trim starts only when the pointer
 * rested in an edge zone of a selected clip before the press. Main thread.
 */
class QMDragView : public QWidget
{
    Q_OBJECT
public:
    explicit QMDragView(QWidget *parent = nullptr);

    int arrowType() const { return m_arrowType; }
    /** @brief The clip is selected, as the source its clip view installed tells; false without one. */
    bool checkView() const { return m_selected && m_selected(); }
    /** @brief Where the grab area reads whether its clip is selected. */
    void setSelectedSource(std::function<bool()> source) { m_selected = std::move(source); }
    /** @brief The clip's selection changed: the frame is drawn again, and an unselected clip has no edge zone. */
    void selectionChanged();
    bool isDrag() const { return m_isDrag; }
    void setIsDrag(bool isDrag);
    bool mouseDrag() const { return m_mouseDrag; }
    bool isMouseDown() const { return m_mouseDown; }
    QPointF mouseDownPoint() const { return m_mouseDownPoint; }

    /** @brief The hover step at @p x (grab-area coordinates); also used by the tests. */
    void mouseMovedToX(double x);

signals:
    /** @brief Release after a single-click press; @p point in the grab area's coordinates. */
    void dragView_mouseUp_drag(QMDragView *view, const QPointF &point, bool dragged);
    /** @brief Single-click press; @p windowPoint in window coordinates. */
    void dragView_mouseDown(QMDragView *view, const QPointF &windowPoint);
    /** @brief First drag event after a press; @p windowPoint in window coordinates. */
    void dragView_mouseStartDrag(QMDragView *view, const QPointF &windowPoint);
    void dragViewWithDoubleMouseDown(QMDragView *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPointF windowPoint(const QPointF &local) const;

    bool m_mouseDrag = false;
    QPointF m_mouseDownPoint;
    int m_arrowType = 0;
    bool m_isDrag = false;
    std::function<bool()> m_selected;
    bool m_mouseDown = false;
    bool m_doubleClick = false;
};
