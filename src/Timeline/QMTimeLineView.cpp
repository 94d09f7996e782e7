/*
 * Draws the timeline ruler and reports left-button drags on it to its delegate. labelStepSeconds
 * picks the least round step that puts labels at least kLabelSpacing apart, and tickStepSeconds
 * the least step that divides it with ticks at least kTickSpacing apart. marksForRange lays out
 * the ticks of one area from both steps, and paintEvent draws them. A drag starts on a left press
 * and ends on a release, a move without the button, focus loss or deactivation, always through
 * endDrag, so the delegate hears one end per start.
 */
#include "Timeline/QMTimeLineView.h"

#include "Timeline/QMLineView.h"
#include "Timeline/QMTimeLineViewDelegate.h"
#include "Timeline/QMTimeShaftView.h"
#include "Project/QMTimelineGeometry.h"
#include "Utils/ToolString.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QColor QMTimeLineView::backgroundColor()
{
    return QColor(24, 24, 24);
}

QColor QMTimeLineView::tickColor()
{
    return QColor(170, 170, 170);
}

QFont QMTimeLineView::labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

QMTimeLineView::QMTimeLineView(QWidget *parent)
    : QWidget(parent)
    , m_timeShaftView(new QMTimeShaftView(this))
    , m_linwView(new QMLineView(this))
{
    m_linwView->hide();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kRulerHeight);
    // Moves without a button tell the ruler a release it never saw.
    setMouseTracking(true);
    m_timeShaftView->resize(kHandleWidth, kRulerHeight);
    m_timeShaftView->setOriginX(QMTimelineGeometry::originXForCentre(QMTimelineGeometry::kHeaderWidth, kHandleWidth));
}

void QMTimeLineView::setLineScale(double lineScale)
{
    // NaN, infinite, zero and negative scales are ignored, and an unchanged scale skips the
    // redraw.
    if (!std::isfinite(lineScale) || lineScale <= 0.0 || lineScale == m_lineScale)
        return;
    m_lineScale = lineScale;
    m_lineLayer.setLineScale(lineScale);
    m_linwView->setLineScale(lineScale);
    update();
}

namespace {

// Round label steps in seconds, finest first; beyond the last, whole hours.
constexpr double kLabelSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};
// Tick steps: fractions of a second, then the label steps themselves.
constexpr double kTickFractions[] = {0.1, 0.2, 0.5};

double pointsForSeconds(double seconds, double lineScale)
{
    return seconds / lineScale * QMTimelineGeometry::kTickWidth;
}

bool usableScale(double lineScale)
{
    return std::isfinite(lineScale) && lineScale > 0.0;
}

// Whether @p step cuts @p whole into whole parts.
bool divides(double step, double whole)
{
    const double parts = whole / step;
    // The tolerance absorbs floating rounding, so 0.2 into 1 still counts as five whole parts.
    return std::abs(parts - std::round(parts)) < 1e-9;
}

} // namespace

double QMTimeLineView::labelStepSeconds(double lineScale)
{
    if (!usableScale(lineScale))
        return 0.0;
    for (double step : kLabelSteps) {
        // At lineScale 1, 1 s is 12 points, 2 s is 24 and 5 s is 60, so labels go every 5 s.
        if (pointsForSeconds(step, lineScale) >= kLabelSpacing)
            return step;
    }
    // Past one hour, the step is the seconds that 60 points span, rounded up to whole hours: at
    // lineScale 1000 that is 5000 s, so 7200.
    const double seconds = kLabelSpacing / QMTimelineGeometry::kTickWidth * lineScale;
    return std::ceil(seconds / 3600.0) * 3600.0;
}

double QMTimeLineView::tickStepSeconds(double lineScale)
{
    const double label = labelStepSeconds(lineScale);
    if (!(label > 0.0))
        return 0.0;
    // Candidates run finest first, so the first that divides the label step and stands far enough
    // apart wins: at lineScale 1, 0.1, 0.2 and 0.5 s fall under 10 points and 1 s is taken.
    QList<double> candidates(std::begin(kTickFractions), std::end(kTickFractions));
    for (double step : kLabelSteps)
        candidates.append(step);
    for (double step : candidates) {
        if (step > label)
            break;
        if (divides(step, label) && pointsForSeconds(step, lineScale) >= kTickSpacing)
            return step;
    }
    return label;
}

QString QMTimeLineView::labelForTick(long long index, double lineScale)
{
    return ToolString::stringFromDuration(lineScale * double(index));
}

QList<QMTimeLineView::Mark> QMTimeLineView::marksForRange(double fromX, double toX, double lineScale)
{
    QList<Mark> marks;
    if (!std::isfinite(fromX) || !std::isfinite(toX) || !usableScale(lineScale) || !(toX > fromX))
        return marks;
    const double labelStep = labelStepSeconds(lineScale);
    const double tickStep = tickStepSeconds(lineScale);
    // Rounded rather than truncated, so a quotient a hair under 5 still gives 5 ticks per label.
    const long long ticksPerLabel = std::llround(labelStep / tickStep);
    const double tick = pointsForSeconds(tickStep, lineScale);
    const double zeroX = QMTimelineGeometry::kHeaderWidth;
    // The search starts a label's offset and width before fromX, so a label whose tick lies left
    // of the area is still found; max clamps at time zero, so no tick gets a negative index.
    const long long first = (long long)std::floor(std::max(0.0, fromX - zeroX - kLabelOffset - kLabelSpacing) / tick);
    const long long last = (long long)std::ceil(std::max(0.0, toX - zeroX) / tick);
    for (long long i = first; i <= last; ++i) {
        Mark mark;
        mark.index = i;
        // At lineScale 1 the ticks are 1 s apart, and ticks 0, 5 and 10 are labelled, at x 64, 124
        // and 184.
        const bool labelled = i % ticksPerLabel == 0;
        // A labelled time is a whole number of label steps, free of the tick step's rounding.
        mark.seconds = labelled ? labelStep * double(i / ticksPerLabel) : tickStep * double(i);
        mark.x = zeroX + pointsForSeconds(mark.seconds, lineScale);
        mark.length = tickLength(labelled);
        if (labelled)
            mark.label = ToolString::stringFromDuration(mark.seconds);
        // A tick left of the range counts only when its label reaches into it.
        if (mark.x + 1.0 <= fromX && (mark.label.isEmpty() || mark.x + kLabelOffset + kLabelSpacing <= fromX))
            continue;
        if (mark.x >= toX)
            continue;
        marks.append(mark);
    }
    return marks;
}

void QMTimeLineView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, backgroundColor());

    const int h = height();
    painter.setFont(labelFont());
    painter.setPen(tickColor());
    // QRect's right edge is inclusive, so one is added to make the range half-open.
    for (const Mark &mark : marksForRange(area.left(), area.right() + 1, m_lineScale)) {
        if (!mark.label.isEmpty())
            painter.drawText(QRectF(mark.x + kLabelOffset, 10, 120, h - 10), Qt::AlignLeft | Qt::AlignTop, mark.label);
        // Ticks stand on the base line, which is drawn 2 points above the bottom.
        painter.fillRect(QRectF(mark.x, h - mark.length - 2, 1, mark.length), tickColor());
    }
    const double zeroX = QMTimelineGeometry::kHeaderWidth;
    // The base line starts at time zero, not across the header, and its width is clamped at zero.
    painter.fillRect(QRectF(zeroX, h - 2, std::max(0.0, width() - zeroX), 1), tickColor());
}

void QMTimeLineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_timeShaftView->resize(kHandleWidth, height());
    m_linwView->setGeometry(rect());
    m_lineLayer.setBounds(rect());
    m_lineLayer.setNeedsDisplay();
}

void QMTimeLineView::mousePressEvent(QMouseEvent *event)
{
    // The press is the ruler's, so the window behind never starts a move.
    event->accept();
    // A second press during a drag, or a press with another button, is accepted but starts
    // nothing.
    if (event->button() != Qt::LeftButton || m_dragging)
        return;
    m_dragging = true;
    m_lastScreenPoint = event->globalPosition();
    // The handle is passed only when the press lands inside its geometry; otherwise it is null.
    QMTimeShaftView *handle = m_timeShaftView->geometry().contains(event->position().toPoint()) ? m_timeShaftView : nullptr;
    if (m_delegate)
        m_delegate->timeLineView_timeShaftViewStartDraged(this, handle, m_lastScreenPoint);
}

void QMTimeLineView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: the drag ends here.
        endDrag();
        return;
    }
    m_lastScreenPoint = event->globalPosition();
    if (m_delegate)
        m_delegate->timeLineView_timeShaftViewDraged(this, m_lastScreenPoint);
}

void QMTimeLineView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The release point is kept only during a drag, and endDrag then reports it.
    if (m_dragging)
        m_lastScreenPoint = event->globalPosition();
    endDrag();
}

void QMTimeLineView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    endDrag();
}

void QMTimeLineView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Losing activation ends the drag, since the release may go to another window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        endDrag();
}

void QMTimeLineView::endDrag()
{
    // The guard makes repeated calls harmless, so the delegate gets one end per drag, always with
    // a null handle.
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_delegate)
        m_delegate->timeLineView_timeShaftViewEndDraged(this, nullptr, m_lastScreenPoint);
}
