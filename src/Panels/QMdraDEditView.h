#pragma once

#include "Preview/QMBasicDragView.h"

#include <QRectF>

/**
 * @brief The region box of the crop and blur panels: the crop rectangle, or
 * one blur area, over the panel's picture of the clip.
 *
 * Its frame is y-up in the pixels of its parent, the panel's picture area
 * (no space is set). The body moves it and the eight handles resize it
 * (QMRegionBoxGeometry::dragFrame), also while it is locked; it stays inside
 * `maxFrame`, the picture's frame that the owner sets. After every step it
 * keeps its content rectangle in `updataFrame` and reports it with
 * dragEditView_updataFrame; it never reports a release. With the aspect lock
 * on it keeps the project's picture ratio. Main thread.
 */
class QMdraDEditView : public QMBasicDragView
{
    Q_OBJECT
public:
    explicit QMdraDEditView(QWidget *parent = nullptr);
    ~QMdraDEditView() override;

    /**
     * @brief The lock, with the ratio of the project's picture; switched on, the
     * frame is reshaped to it at once within maxFrame. Nothing is reported and
     * updataFrame stays as it was.
     */
    void setKeepAspectRatio(bool keep) override;

    double editScale() const { return m_editScale; }
    void setEditScale(double editScale) { m_editScale = editScale; }
    QRectF maxFrame() const { return m_maxFrame; }
    void setMaxFrame(const QRectF &maxFrame) { m_maxFrame = maxFrame; }
    QRectF updataFrame() const { return m_updataFrame; }
    void setUpdataFrame(const QRectF &updataFrame) { m_updataFrame = updataFrame; }

protected:
    void mouseDragged(QMouseEvent *event) override;

private:
    double m_editScale = 0.5625;
    QRectF m_maxFrame;
    QRectF m_updataFrame;
};
