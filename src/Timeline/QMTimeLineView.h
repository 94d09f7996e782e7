#pragma once

#include "Timeline/QMLineLayer.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class QMLineView;
class QMTimeShaftView;
class QMTimeLineViewDelegate;

/**
 * @brief The timeline's ruler, 35 points high above the tracks: ticks from
 * x = 64 (time zero), a longer tick and a time label at every label step, a
 * base line, and the playhead's 5-point handle.
 *
 * A time t stands at x = 64 + t ÷ lineScale × 12, lineScale being the
 * timeline's zoom in seconds per 12 points. Labels stand at whole multiples
 * of a round number of seconds (labelStepSeconds) and show that time as
 * "HH:MM:SS", so every label names the time under it; ticks divide the label
 * step (tickStepSeconds). The ruler is as wide as the timeline's
 * table and scrolls with it; it draws only the ticks of the area being
 * painted. A press on the ruler or its handle is the ruler's own (it never
 * reaches the window behind it) and is reported to the delegate as a
 * playhead drag; the timeline moves the playhead to a press beside the
 * handle at once. It keeps a tick strip (linwView) and a tick layer
 * (lineLayer) over its bounds at its scale, neither of them shown. Made and
 * owned by QMTrackView; main thread only.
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

    /** @brief Labels start this far right of their tick, clear of the playhead handle over it. */
    static constexpr double kLabelOffset = 4.0;

    /** @brief Labels stand at least this far apart, the width of "00:00:00" and its offset. */
    static constexpr double kLabelSpacing = 60.0;
    /** @brief Ticks stand at least this far apart. */
    static constexpr double kTickSpacing = 10.0;

    /** @brief One tick of the ruler: its x, its length and, at a label step, its label. */
    struct Mark
    {
        long long index = 0;
        double x = 0.0;
        int length = 0;
        double seconds = 0.0;
        QString label;
        bool operator==(const Mark &other) const = default;
    };
    /**
     * @brief Seconds between two labels at @p lineScale seconds per 12
     * points: the least of 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min,
     * 1 h and whole hours beyond that puts labels at least kLabelSpacing
     * apart. 0 for an unusable scale.
     */
    static double labelStepSeconds(double lineScale);
    /**
     * @brief Seconds between two ticks: the least of 0.1, 0.2, 0.5 s and the
     * label steps that divides the label step into whole parts at least
     * kTickSpacing apart. 0 for an unusable scale.
     */
    static double tickStepSeconds(double lineScale);
    /**
     * @brief The ticks whose tick or label reaches into [@p fromX, @p toX)
     * (ruler coordinates), at @p lineScale seconds per 12 points: tick i at
     * time i × tickStepSeconds and x = 64 + that time ÷ lineScale × 12, from
     * time zero on, labelled where its time is a multiple of labelStepSeconds.
     */
    static QList<Mark> marksForRange(double fromX, double toX, double lineScale);

    explicit QMTimeLineView(QWidget *parent = nullptr);

    void setDelegate(QMTimeLineViewDelegate *delegate) { m_delegate = delegate; }

    /** @brief Seconds per tick of the labels. */
    double lineScale() const { return m_lineScale; }
    void setLineScale(double lineScale);

    /** @brief The tick strip over the ruler's bounds (hidden). */
    QMLineView *linwView() const { return m_linwView; }
    /** @brief The tick layer over the ruler's bounds, in no view. */
    const QMLineLayer &lineLayer() const { return m_lineLayer; }
    /** @brief Marks the tick layer for drawing again. */
    void refreshLineLayer() { m_lineLayer.setNeedsDisplay(); }

    /** @brief The playhead handle. */
    QMTimeShaftView *timeShaftView() const { return m_timeShaftView; }

    /** @brief Length of a tick: 5 for a labelled tick, else 3. */
    static int tickLength(bool labelled) { return labelled ? 5 : 3; }
    /** @brief lineScale × @p index as a label, for the tick strip's fixed 12-point ticks. */
    static QString labelForTick(long long index, double lineScale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /** @brief Ends a drag in progress at the last known pointer position. */
    void endDrag();

    QMTimeShaftView *m_timeShaftView;
    QMLineView *m_linwView;
    QMLineLayer m_lineLayer;
    QMTimeLineViewDelegate *m_delegate = nullptr;
    double m_lineScale = 1.0;
    bool m_dragging = false;
    QPointF m_lastScreenPoint;
};
