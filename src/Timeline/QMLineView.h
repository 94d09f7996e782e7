#pragma once

#include "Timeline/QMTimeLineView.h"

#include <QList>
#include <QWidget>

/**
 * @brief A tick strip: a tick every 12 points from x = 64 (time zero) along a
 * base line near its bottom, longer ticks with a time label every fifth and
 * tenth tick.
 *
 * The timeline keeps one above its table (its topLineView) and the ruler one
 * over its own bounds, both at the ruler's scale; neither is shown, as in the
 * editor's layout, but both stay current so showing one needs nothing else.
 * Main thread only.
 */
class QMLineView : public QWidget
{
    Q_OBJECT
public:
    /** @brief Tick lengths of the strip: every tenth tick, every other fifth, the rest. */
    static constexpr int kTenthTickLength = 15;
    static constexpr int kFifthTickLength = 8;
    static constexpr int kTickLength = 10;

    /**
     * @brief The ticks of a strip @p width wide at @p lineScale seconds per
     * tick: ticks 0 to trunc((width − 64) ÷ 12) − 1 at x = 64 + 12 × i, the
     * given lengths for every tenth and every other fifth tick (both labelled
     * with lineScale × i) and kTickLength for the rest.
     */
    static QList<QMTimeLineView::Mark> marksForWidth(double width, double lineScale,
                                                     int tenthLength = kTenthTickLength,
                                                     int fifthLength = kFifthTickLength);

    explicit QMLineView(QWidget *parent = nullptr);

    double lineScale() const { return m_lineScale; }
    /** @brief Stores the scale and redraws. */
    void setLineScale(double lineScale);
    bool dragCount() const { return m_dragCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dragCount = false;
    double m_lineScale = 1.0;
};
