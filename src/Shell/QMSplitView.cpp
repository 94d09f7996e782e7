/*
 * A QSplitter that keeps min/max limits in a list indexed by pane. Each divider it creates gets a
 * clamp callback and a colour getter. The clamp raises the position to pane i's minimum, then
 * lowers it to pane i's maximum or to where pane i + 1 keeps its minimum.
 */
#include "Shell/QMSplitView.h"

#include "Shell/QMSplitViewHandle.h"

#include <algorithm>

QMSplitView::QMSplitView(QWidget *parent)
    : QMSplitView(Qt::Horizontal, parent)
{
}

QMSplitView::QMSplitView(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    // Panes never collapse, and they follow the divider live during a drag.
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    // A divider thinner than this is hard to hit with the pointer.
    setHandleWidth(std::max(handleWidth(), kMinimumDividerThickness));
}

QMSubviewConstraint &QMSplitView::constraintRef(int index)
{
    // Grows with empty limits, so limits can be set for panes not added yet.
    while (m_subViewContranits.size() <= index)
        m_subViewContranits.append(QMSubviewConstraint());
    return m_subViewContranits[index];
}

QMSubviewConstraint QMSplitView::constraintAt(int index) const
{
    // An index without stored limits gets no limits.
    return (index >= 0 && index < m_subViewContranits.size()) ? m_subViewContranits.at(index) : QMSubviewConstraint();
}

void QMSplitView::setMinSize_ofSubviewAtIndex(double size, int index)
{
    if (index < 0)
        return;
    constraintRef(index).setMinSize(size);
}

void QMSplitView::setMaxSize_ofSubviewAtIndex(double size, int index)
{
    if (index < 0)
        return;
    constraintRef(index).setMaxSize(size);
}

void QMSplitView::setDeviderColor(const QColor &color)
{
    m_dividerColor = color;
    // Repaints every divider so the new colour shows at once.
    for (int i = 0; i < count(); ++i) {
        if (QSplitterHandle *divider = handle(i))
            divider->update();
    }
}

double QMSplitView::originOf(int pane) const
{
    const QWidget *view = widget(pane);
    if (!view)
        return 0;
    return orientation() == Qt::Horizontal ? view->geometry().x() : view->geometry().y();
}

double QMSplitView::sizeOf(int pane) const
{
    const QWidget *view = widget(pane);
    if (!view)
        return 0;
    return orientation() == Qt::Horizontal ? view->geometry().width() : view->geometry().height();
}

double QMSplitView::splitView_constrainMinCoordinate_ofSubviewAt(double proposed, int index) const
{
    const QMSubviewConstraint limits = constraintAt(index);
    if (limits.hasSizeContraints())
        return originOf(index) + limits.minSize();
    return proposed;
}

double QMSplitView::splitView_constrainMaxCoordinate_ofSubviewAt(double, int index) const
{
    const QMSubviewConstraint limits = constraintAt(index);
    if (limits.maxSize() != 0)
        return originOf(index) + limits.maxSize();
    // Pane 0 at 0 and 300 wide, pane 1 500 wide with minimum 200: 0 + 300 + 500 - 200 = 600.
    return originOf(index) + sizeOf(index) + sizeOf(index + 1) - constraintAt(index + 1).minSize();
}

void QMSplitView::moveDivider(int index, double position)
{
    // Handle i stands before pane i, so divider index is handle index + 1.
    if (auto *divider = qobject_cast<QMSplitViewHandle *>(handle(index + 1)))
        divider->moveClamped(position);
}

double QMSplitView::clampedDividerPosition(double position, int index) const
{
    // The largest position wins where the limits cross.
    double target = position;
    // With limits 150 and 600, position 100 becomes 150 and 700 becomes 600.
    target = std::max(target, splitView_constrainMinCoordinate_ofSubviewAt(position, index));
    target = std::min(target, splitView_constrainMaxCoordinate_ofSubviewAt(position, index));
    return target;
}

QSplitterHandle *QMSplitView::createHandle()
{
    QMSplitViewHandle::Rules rules;
    // The callbacks capture the split view; the handle is its child.
    rules.clamp = [this](double position, int divider) { return clampedDividerPosition(position, divider); };
    rules.color = [this] { return m_dividerColor; };
    return new QMSplitViewHandle(orientation(), this, std::move(rules));
}
