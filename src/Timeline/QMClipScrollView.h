#pragma once

#include <QPointF>
#include <QWidget>

class QMClipScrollViewDelegate;

/**
 * @brief The clip (content) view of the timeline's scroll view: the
 * viewport through which the track table shows. Every scroll of the content
 * reaches its delegate (clipScrollView_scrollToPoint) with the content
 * position visible at its top left, after the scroll took place. Main thread only.
 */
class QMClipScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit QMClipScrollView(QWidget *parent = nullptr);

    QMClipScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMClipScrollViewDelegate *delegate) { m_delegate = delegate; }

    /** @brief The content is now shown from @p point (content coordinates at the view's top left). */
    void scrollToPoint(const QPointF &point);
    /** @brief The content position at the top left after the last scroll. */
    QPointF scrollPoint() const { return m_point; }

private:
    QMClipScrollViewDelegate *m_delegate = nullptr;
    QPointF m_point;
};
