/*
 * Moves and resizes the region box during a drag. Each move takes the pointer's offset from where
 * the press began, applies it to the frame held at the press through QMRegionBoxGeometry, within
 * maxFrame and at the edit scale, then shows the result, stores its content rectangle and passes
 * it to the delegate.
 */
#include "Panels/QMdraDEditView.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Panels/QMRegionBoxGeometry.h"
#include "Preview/QMBasicDragViewDelegte.h"
#include "Preview/QMDragBoxGeometry.h"

#include <QMouseEvent>

QMdraDEditView::QMdraDEditView(QWidget *parent)
    : QMBasicDragView(parent)
{
}

QMdraDEditView::~QMdraDEditView() = default;

void QMdraDEditView::setKeepAspectRatio(bool keep)
{
    QMBasicDragView::setKeepAspectRatio(keep);
    // The scale is read again from the project's preview ratio on every switch, so a ratio changed
    // since the last call is used.
    m_editScale = QMRegionBoxGeometry::editScaleForRatio(QMAVBuilder::sharedInstance().preViewRatio());
    if (keep)
        setFrame(QMRegionBoxGeometry::lockedFrame(frame(), m_editScale, m_maxFrame));
}

void QMdraDEditView::mouseDragged(QMouseEvent *event)
{
    const QPointF at = spacePointForEvent(event);
    // The offsets are totals since the press, so each move is computed from begainFrame rather
    // than from the last frame.
    const float dx = float(at.x() - begainPoint().x());
    const float dy = float(at.y() - begainPoint().y());
    const QRectF next =
        QMRegionBoxGeometry::dragFrame(region(), begainFrame(), dx, dy, keepAspectRatio(), m_editScale, m_maxFrame);
    setFrame(next);
    m_updataFrame = QMDragBoxGeometry::contentForFrame(next);
    if (QMBasicDragViewDelegte *d = delegate())
        d->dragEditView_updataFrame(this, m_updataFrame);
}
