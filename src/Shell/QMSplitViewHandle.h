#pragma once

#include <QColor>
#include <QSplitterHandle>

#include <functional>

/**
 * @brief The divider of a QMSplitView: painted in the split view's divider
 * colour, and dragged only as far as the split view's pane limits allow.
 * What the split view decides it hands in as Rules.
 */
class QMSplitViewHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    struct Rules
    {
        /** The position divider @p divider may take for @p position, within the panes' limits. */
        std::function<double(double position, int divider)> clamp;
        /** The colour it is filled with; invalid: the platform's look. */
        std::function<QColor()> color;
    };

    QMSplitViewHandle(Qt::Orientation orientation, QSplitter *parent, Rules rules);

    /** @brief Moves this divider to @p position, limited by the panes on both sides. */
    void moveClamped(double position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Rules m_rules;
    int m_pressOffset = 0;
};
