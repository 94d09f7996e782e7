#pragma once

#include "Widgets/QMColorView.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QMBasicDragViewDelegte;
class QMouseEvent;

/**
 * @brief The base of every box over a picture: a rectangle the user moves by
 * its body and resizes by eight handles.
 *
 * A box keeps its frame y-up in the points of the space it lives in (the
 * picture's points for the preview's boxes): its owner tells it that space
 * and where its parent view draws it (setSpace), and the box places itself
 * there. The frame is the content rectangle grown by 4 points on every side;
 * the border runs along the content rectangle and each 8 × 8 handle
 * straddles it (QMDragBoxGeometry). Every rectangle reported to the delegate
 * is the content rectangle.
 *
 * The base records where a gesture began (begainPoint in the space's points,
 * begainFrame, region) and reports the press; moving and resizing belong to
 * each subclass. Presses, drags and releases the base sees are handed on to
 * the parent view as well, so the view hosting the box still sees them.
 * Main thread.
 */
class QMBasicDragView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMBasicDragView(QWidget *parent = nullptr);
    ~QMBasicDragView() override;

    /** @brief The space the frame is measured in (@p points) and where the parent view draws it (@p area, its pixels). */
    void setSpace(const QSizeF &points, const QRectF &area);
    QSizeF spaceSize() const { return m_spacePoints; }
    QRectF spaceArea() const { return m_spaceArea; }

    /** @brief The box's frame, y-up in the space's points; the view is placed from it. */
    virtual void setFrame(const QRectF &frame);
    QRectF frame() const { return m_frame; }
    /** @brief The frame inset by 4: what the box reports. */
    QRectF contentRect() const;

    QRectF leftTopRect() const;
    QRectF midTopRect() const;
    QRectF rightTopRect() const;
    QRectF midLeftRect() const;
    QRectF midRightRect() const;
    QRectF leftBottomRect() const;
    QRectF midBottomRect() const;
    QRectF rightBottomRect() const;
    /** @brief 1–8 for the handle under @p point (the box's own y-up points), 0 for the body. */
    int pointInResizeRect(const QPointF &point) const;

    /** @brief Locks the box: no border, no handles, and the picture and text boxes ignore drags. Always redraws. */
    virtual void setNonCanDrag(bool nonCanDrag);
    bool nonCanDrag() const { return m_nonCanDrag; }
    virtual void setKeepAspectRatio(bool keep) { m_keepAspectRatio = keep; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    /** @brief Not owned; the owner outlives its boxes or clears it. */
    void setDelegate(QMBasicDragViewDelegte *delegate) { m_delegate = delegate; }
    QMBasicDragViewDelegte *delegate() const { return m_delegate; }
    void setRegion(int region) { m_region = region; }
    int region() const { return m_region; }
    void setBegainPoint(const QPointF &point) { m_begainPoint = point; }
    QPointF begainPoint() const { return m_begainPoint; }
    void setBegainFrame(const QRectF &frame) { m_begainFrame = frame; }
    QRectF begainFrame() const { return m_begainFrame; }

    /** @brief The event's position in the space's y-up points. */
    QPointF spacePointForEvent(const QMouseEvent *event) const;
    /** @brief The event's position in the box's own y-up points. */
    QPointF localPointForEvent(const QMouseEvent *event) const;
    /** @brief Where box-local y-up rectangle @p rect lies in the view's pixels. */
    QRectF viewRectForLocalRect(const QRectF &rect) const;

protected:
    /** @brief Records the gesture, hands the press on, then reports dragEditViewDown. */
    virtual void mouseDown(QMouseEvent *event);
    /** @brief The base only hands the drag on. */
    virtual void mouseDragged(QMouseEvent *event);
    /** @brief The base only hands the release on. */
    virtual void mouseUp(QMouseEvent *event);
    /** @brief Hands @p event on to the parent view, at the parent's position. */
    void passToHost(QMouseEvent *event);

    void paintEvent(QPaintEvent *event) override;
    /** @brief Border and handles (nothing while locked); subclasses that draw a picture call it last. */
    void drawBorderAndHandles(QPainter &painter) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    bool m_nonCanDrag = false;
    bool m_keepAspectRatio = false;
    QMBasicDragViewDelegte *m_delegate = nullptr;
    int m_region = 0;
    QPointF m_begainPoint;
    QRectF m_begainFrame;
    QRectF m_frame;
    QSizeF m_spacePoints;
    QRectF m_spaceArea;
    bool m_pressed = false;
};
