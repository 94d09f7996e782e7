#pragma once

#include <QColor>
#include <QWidget>

/**
 * @brief A playhead bar: a filled bar whose horizontal centre marks a time.
 *
 * The timeline shows two of them, the 5-point handle in its ruler and the
 * 2-point line over its tracks, and keeps them centred on each other. The
 * bar keeps its exact origin as a double (originX) and derives currentTime
 * from it; the widget itself sits on whole pixels. Times use the track
 * manager's zoom (QMTrackManager::timeScale) and the timeline's geometry:
 * time zero at x = 64 of the parent, in which both bars lie.
 *
 * Main thread only.
 */
class QMTimeShaftView : public QWidget
{
    Q_OBJECT
public:
    /** @brief The bar's colour, RGB 80, 110, 181. */
    static QColor barColor();

    explicit QMTimeShaftView(QWidget *parent = nullptr);

    /** @brief Exact x of the bar's left edge in the parent. */
    double originX() const { return m_originX; }
    void setOriginX(double x);
    /** @brief Exact x of the bar's centre in the parent. */
    double centreX() const { return m_originX + barWidth() / 2.0; }
    double barWidth() const { return width(); }

    /**
     * @brief The time under the bar's centre, in seconds at the current zoom,
     * computed in single precision: timeScale × (centre − 64) / 12.
     */
    float currentTime() const;
    /** @brief Puts the bar's centre over @p seconds at the current zoom. */
    void setCurrentTime(float seconds);

    /** @brief When set the bar never shows the drag cursor; the line over the tracks and the snap line set it. */
    void setNotDraged(bool notDraged);
    bool notDraged() const { return m_notDraged; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_originX = 0.0;
    bool m_notDraged = false;
};
