#pragma once

#include "Widgets/QMNibView.h"
#include "Shell/QMSubviewConstraint.h"

#include <QColor>
#include <QList>
#include <QSplitter>

/**
 * @brief A split view whose dividers keep each pane within its minimum (and
 * optional maximum) size along the split axis.
 *
 * Divider i lies between pane i and pane i + 1. Dragging it stops where pane
 * i would fall below its minimum or grow past its maximum, and where pane
 * i + 1 would fall below its minimum; a pane without limits leaves its side
 * to Qt's own limits. The limits are kept per pane index, so they may be set
 * before or after the panes are added; panes never collapse. The dividers
 * are filled with dividerColor when one is set. Main thread only.
 */
class QMSplitView : public QSplitter, public QMNibView
{
    Q_OBJECT
public:
    /** @brief The least thickness of a divider, in points. */
    static constexpr int kMinimumDividerThickness = 6;

    explicit QMSplitView(QWidget *parent = nullptr);
    explicit QMSplitView(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setMinSize_ofSubviewAtIndex(double size, int index);
    void setMaxSize_ofSubviewAtIndex(double size, int index);
    /** @brief The limits of every pane, in pane order; grows as limits are set. */
    QList<QMSubviewConstraint> &subViewContranits() { return m_subViewContranits; }
    QMSubviewConstraint constraintAt(int index) const;

    void setDeviderColor(const QColor &color);
    QColor dividerColor() const { return m_dividerColor; }

    /**
     * @brief The smallest position of divider @p index: the origin of pane
     * @p index plus its minimum when it has limits, else @p proposed.
     */
    double splitView_constrainMinCoordinate_ofSubviewAt(double proposed, int index) const;
    /**
     * @brief The largest position of divider @p index: the origin of pane
     * @p index plus its maximum when it has one, else where pane index + 1
     * keeps exactly its minimum.
     */
    double splitView_constrainMaxCoordinate_ofSubviewAt(double proposed, int index) const;

    /** @brief @p position for divider @p index, kept between its smallest and largest position. */
    double clampedDividerPosition(double position, int index) const;
    /** @brief Moves divider @p index to @p position (clamped by the limits), as a drag would. */
    void moveDivider(int index, double position);

protected:
    QSplitterHandle *createHandle() override;

private:
    QMSubviewConstraint &constraintRef(int index);
    double originOf(int pane) const;
    double sizeOf(int pane) const;

    QColor m_dividerColor;
    QList<QMSubviewConstraint> m_subViewContranits;
};
