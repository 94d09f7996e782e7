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
 * @brief The timeline's ruler, 35 points high above the tracks: a tick every
 * 12 points from x = 64 (time zero), a longer tick and a time label every
 * fifth tick, a base line, and the playhead's 5-point handle.
 *
 * Labels show lineScale × tick index as "HH:MM:SS" (whole seconds); the
 * timeline sets lineScale to its zoom. The ruler is as wide as the timeline's
 * table and scrolls with it; it draws only the ticks of the area being
 * painted. A press on the ruler or its handle is the ruler's own (it never
 * reaches the window behind it) and is reported to the delegate as a
 * playhead drag. It keeps a tick strip (linwView) and a tick layer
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

    /** @brief One tick of the ruler: its x, its length and, every fifth tick, its label. */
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
     * @brief The ticks whose tick or label reaches into [@p fromX, @p toX)
     * (ruler coordinates), at @p lineScale seconds per tick: x = 64 + 12 × i
     * from time zero on, a label of lineScale × i every fifth tick.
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

    /** @brief Length of tick @p index: 5 for a labelled tick (every fifth), else 3. */
    static int tickLength(long long index);
    /** @brief The label of tick @p index at @p lineScale seconds per tick. */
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
