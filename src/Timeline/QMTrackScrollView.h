#pragma once

#include <QScrollArea>

class QMClipScrollView;
class QMTrackScrollViewDelegate;

/**
 * @brief The scroll view around the timeline's track table.
 *
 * Its viewport is a QMClipScrollView, which it tells the content's position
 * after every scroll, by the user (wheel, bars) or by the program. It
 * scrolls without bounce (the bars stop at the ends) and reports the end of
 * a scroll-wheel gesture (the event of phase Qt::ScrollEnd) to its delegate;
 * wheel events without phase, and the other phases, report nothing. The
 * wheel scrolls up and down; with Shift held it scrolls sideways. Main
 * thread only.
 */
class QMTrackScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit QMTrackScrollView(QWidget *parent = nullptr);

    QMTrackScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMTrackScrollViewDelegate *delegate) { m_delegate = delegate; }
    QMClipScrollView *clipView() const { return m_clipView; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QMTrackScrollViewDelegate *m_delegate = nullptr;
    QMClipScrollView *m_clipView = nullptr;
};
