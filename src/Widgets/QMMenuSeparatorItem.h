/*
 * A horizontal rule row that sizes itself from its line width and is skipped on release.
 */
#pragma once

#include "Widgets/QMMenuItem.h"

/**
 * @brief A thin line between groups of rows in a QMMenu; never chosen.
 */
class QMMenuSeparatorItem : public QMMenuItem
{
    Q_OBJECT
public:
    explicit QMMenuSeparatorItem(QWidget *parent = nullptr);

    static QMMenuSeparatorItem *SeparatorItem();

    void setLineWidth(qreal width);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineColor(const QColor &color);
    QColor lineColor() const { return m_lineColor; }

    /* Makes mouseReleaseEvent() of the item return early, so the row is never chosen. */
    bool isSeparator() const override { return true; }
    /* Asks for no width of its own. */
    int preferredWidth() const override;
    int preferredHeight(int rowHeight) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_lineWidth = 0.5;
    QColor m_lineColor = QColor(225, 225, 225);
};
