#pragma once

#include <QSplitterHandle>

class QMSplitView;

/**
 * @brief The divider of a QMSplitView: painted in the split view's divider
 * colour, and dragged only as far as the split view's pane limits allow.
 */
class QMSplitViewHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    QMSplitViewHandle(Qt::Orientation orientation, QMSplitView *parent);

    /** @brief Moves this divider to @p position, limited by the panes on both sides. */
    void moveClamped(double position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QMSplitView *splitView() const;
    int m_pressOffset = 0;
};
