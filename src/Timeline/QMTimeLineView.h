#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QMTimeShaftView;

/**
 * @brief The timeline's ruler, 35 points high above the tracks: a tick every
 * 12 points from x = 64 (time zero), a longer tick and a time label every
 * fifth tick, a base line, and the playhead's 5-point handle.
 *
 * Labels show lineScale × tick index as "HH:MM:SS" (whole seconds); the
 * timeline sets lineScale to its zoom. The ruler is as wide as the timeline's
 * table and scrolls with it; it draws only the ticks of the area being
 * painted. Made and owned by QMTrackView; main thread only.
 */
class QMTimeLineView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRulerHeight = 35;
    static constexpr int kHandleWidth = 5;
    /** @brief Background, calibrated grey 24/255. */
    static QColor backgroundColor();
    /** @brief Ticks, labels and base line, grey 2/3. */
    static QColor tickColor();
    /** @brief The labels' font, "Arial" 11. */
    static QFont labelFont();

    explicit QMTimeLineView(QWidget *parent = nullptr);

    /** @brief Seconds per tick of the labels. */
    double lineScale() const { return m_lineScale; }
    void setLineScale(double lineScale);

    /** @brief The playhead handle. */
    QMTimeShaftView *timeShaftView() const { return m_timeShaftView; }

    /** @brief Length of tick @p index: 5 for a labelled tick (every fifth), else 3. */
    static int tickLength(long long index);
    /** @brief The label of tick @p index at @p lineScale seconds per tick. */
    static QString labelForTick(long long index, double lineScale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QMTimeShaftView *m_timeShaftView;
    double m_lineScale = 1.0;
};
