/*
 * Adds two behaviours on top of the base drag view: pointer drags become new frames, and the box
 * can stand in for its item while playing a timed motion. Each drag step goes through the box
 * geometry helpers and is reported to the delegate as a content rectangle. A timer paces the
 * motion, and paintEvent draws the still in the pose for the elapsed time. An optional child mask
 * view shows the still cut by a named shape. Once a mask is set, the still moves from m_image into
 * m_maskStill, so the box's own paint has no still left to draw and only the mask view shows it.
 */
#include "Preview/QMAVEditDragView.h"

#include "Engine/AVEditor/QMAVMotion.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Platform/Dispatch.h"
#include "Preview/QMBasicDragViewDelegte.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Controls/QMDrawImageView.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcEditDragView, "ovrin.preview.box", QtInfoMsg)

namespace {

// Used only by the drag trace in mouseDragged.
QString rectText(const QRectF &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

QMAVEditDragView::QMAVEditDragView(QWidget *parent)
    : QMBasicDragView(parent)
{
    // Integer division gives 33 ms per tick, so roughly 30 redraws a second while a motion plays.
    m_motionTimer.setInterval(1000 / 30);
    // Each tick stops the motion once its time reaches the length and repaints either way;
    // paintEvent clamps the time, so a late tick draws the end pose.
    connect(&m_motionTimer, &QTimer::timeout, this, [this] {
        if (motionSeconds() >= m_motionLength)
            stopMotion();
        update();
    });
}

double QMAVEditDragView::motionSeconds() const
{
    // On the program's clock: tests that shrink every delay shrink the motion too.
    const double scale = dispatchTimeScale();
    // Elapsed milliseconds become seconds, divided by the dispatch time scale; a zero or negative
    // scale counts as 1. Example: 500 ms elapsed with scale 0.5 reads as 1.0 s.
    return m_motionClock.elapsed() / 1000.0 / (scale > 0 ? scale : 1.0);
}

void QMAVEditDragView::stopMotion()
{
    // Returning when no motion runs keeps standInChanged(false) from being sent a second time,
    // e.g. by a later call after the tick already stopped it.
    if (!m_motionTimer.isActive())
        return;
    m_motionTimer.stop();
    if (m_maskView)
        m_maskView->hide();
    update();
    emit standInChanged(false);
}

void QMAVEditDragView::playMotion(int code, double lengthSeconds)
{
    // standsIn() is the timer's own state, so it has to be captured before stop() clears it; this
    // decides whether a signal is due.
    const bool wasStandingIn = standsIn();
    m_motionTimer.stop();
    m_motionCode = code;
    m_motionLength = lengthSeconds;
    // Code 0, or a length that is not positive (NaN included, since the test is written as !(x >
    // 0)), clears the motion. The mask view hides, and the signal goes out only if the box was
    // standing in.
    if (code == 0 || !(lengthSeconds > 0)) {
        if (m_maskView)
            m_maskView->hide();
        update();
        if (wasStandingIn)
            emit standInChanged(false);
        return;
    }
    // Restarting the clock makes a replay begin from the start even when the same motion was
    // already playing.
    m_motionClock.start();
    m_motionTimer.start();
    if (m_maskView)
        m_maskView->show();
    update();
    // Replaying during a motion emits nothing, because the box keeps standing in.
    if (!wasStandingIn)
        emit standInChanged(true);
}

QMAVEditDragView::~QMAVEditDragView() = default;

void QMAVEditDragView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void QMAVEditDragView::setFrame(const QRectF &frame)
{
    QMBasicDragView::setFrame(frame);
    // The mask view is a child widget over the content rectangle, so it has to follow every frame
    // change, including each drag step.
    placeMaskView();
}

QMDrawImageView *QMAVEditDragView::maskView()
{
    // Made lazily. The QPointer reads null if the view is deleted elsewhere, and the next call
    // then makes a fresh one.
    if (!m_maskView) {
        auto *view = new QMDrawImageView(this);
        // The mask view shows a picture only; presses go on to the box.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_maskView = view;
        // A new view starts from the box's current still with no mask applied, and is visible only
        // while a motion plays.
        m_maskStill = m_image;
        m_appliedMask.clear();
        view->setImage(m_image);
        placeMaskView();
        view->setVisible(standsIn());
    }
    return m_maskView;
}

void QMAVEditDragView::placeMaskView()
{
    if (!m_maskView)
        return;
    // Content is the frame inset by the margin on each side. If the margin were 5, a 200×100 frame
    // would give 190×90 at (5,5), mapped into view coordinates.
    const double m = QMDragBoxGeometry::kMargin;
    const QRectF content = viewRectForLocalRect(QRectF(m, m, frame().width() - 2 * m, frame().height() - 2 * m));
    // Rounded out to whole pixels and clipped to the widget, so the child never reaches outside
    // the box.
    m_maskView->setGeometry(content.toAlignedRect().intersected(rect()));
}

void QMAVEditDragView::resizeEvent(QResizeEvent *event)
{
    QMBasicDragView::resizeEvent(event);
    placeMaskView();
}

void QMAVEditDragView::cutMask()
{
    if (!m_maskView)
        return;
    // With no still or no mask name, the view shows the uncut still, or nothing when the still is
    // null.
    if (m_maskStill.isNull() || m_appliedMask.isEmpty()) {
        m_maskView->setImage(m_maskStill);
        return;
    }
    // The mask fills the content with its proportions kept, overhang cut: as the compositor cuts the layer.
    const QSize size = m_maskView->size().expandedTo(QSize(1, 1));
    const QImage mask = QMAVShapeImages::maskImage(m_appliedMask, size);
    if (mask.isNull()) {
        // A name without a picture masks nothing away but shows nothing either, like a mask without contents.
        QImage empty(size, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        m_maskView->setImage(empty);
        return;
    }
    m_maskView->setImage(QMAVShapeImages::cutByMask(m_maskStill, mask));
}

void QMAVEditDragView::setMaskImageName(const QString &name)
{
    // An empty name undoes the mask only when a masked still exists: the still moves back into
    // m_image and the view is deleted. Otherwise an empty name just makes sure a mask view exists.
    if (name.isEmpty()) {
        if (m_maskView && !m_maskStill.isNull()) {
            m_image = m_maskStill;
            m_maskStill = QImage();
            delete m_maskView.data();
            m_maskView.clear();
            m_appliedMask.clear();
            update();
        } else {
            maskView();
        }
        return;
    }
    QMDrawImageView *view = maskView();
    // The still leaves the box only once. When one mask replaces another, m_image is already null
    // and m_maskStill still holds the uncut still, so each cut starts from it.
    if (!m_image.isNull()) {
        m_maskStill = m_image;
        m_image = QImage();
        update();
    }
    m_appliedMask = name;
    cutMask();
    view->raise();
}

void QMAVEditDragView::mouseDown(QMouseEvent *event)
{
    QMBasicDragView::mouseDown(event);
    // The press point, in the space's coordinates, is the origin that every later drag offset is
    // measured from.
    setBegainPoint(spacePointForEvent(event));
}

void QMAVEditDragView::mouseDragged(QMouseEvent *event)
{
    // When dragging is not allowed, the base class handles the move instead.
    if (nonCanDrag()) {
        QMBasicDragView::mouseDragged(event);
        return;
    }
    const QPointF at = spacePointForEvent(event);
    const float dx = float(at.x() - begainPoint().x());
    const float dy = float(at.y() - begainPoint().y());
    // The offset applies to the frame at press time, not to the previous step. keepGrabbable then
    // limits the result against the space size.
    QRectF next = QMDragBoxGeometry::dragFrame(region(), begainFrame(), dx, dy, keepAspectRatio());
    next = QMDragBoxGeometry::keepGrabbable(next, spaceSize());
    setFrame(next);
    // The delegate receives the content rectangle for the new frame, not the frame with its
    // margins.
    if (QMBasicDragViewDelegte *d = delegate())
        d->dragEditView_updataFrame(this, QMDragBoxGeometry::contentForFrame(next));
    qCDebug(lcEditDragView).noquote() << QStringLiteral("self.frame %1   maskView %2 ")
                                             .arg(rectText(frame()),
                                                  rectText(m_maskView ? QRectF(m_maskView->geometry()) : QRectF()));
}

void QMAVEditDragView::mouseUp(QMouseEvent *event)
{
    QMBasicDragView::mouseUp(event);
    // During the gesture the cut still stretches with the box; now the mask is fitted to the new size.
    if (m_maskView && !m_appliedMask.isEmpty())
        cutMask();
    if (QMBasicDragViewDelegte *d = delegate())
        d->dragEditViewUp(this);
}

void QMAVEditDragView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    QPainter painter(this);
    // The box draws the still itself only while standing in; otherwise the preview shows the item
    // and the box draws just its border and handles.
    if (standsIn() && !m_image.isNull()) {
        const double m = QMDragBoxGeometry::kMargin;
        const QRectF content = viewRectForLocalRect(QRectF(m, m, frame().width() - 2 * m, frame().height() - 2 * m));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The motion the panel chose, as the compositor plays it, while the box stands in for the item.
        const double at = std::min(m_motionLength, motionSeconds());
        const QMAVMotion::Pose pose = QMAVMotion::poseAt(m_motionCode, at, m_motionLength);
        // save/restore keeps the clip, transform and opacity from reaching the border and handles
        // drawn afterwards.
        painter.save();
        if (pose.clipToFrame)
            painter.setClipRect(content);
        painter.setTransform(QMAVMotion::transformFor(pose, content), true);
        painter.setOpacity(pose.opacity);
        painter.drawImage(content, m_image);
        painter.restore();
    }
    drawBorderAndHandles(painter);
}
