#pragma once

#include "Widgets/QMSliderCellDelegate.h"

#include <QMetaObject>
#include <QWidget>

class QLabel;
class QMAVPreViewObserverStep;
class QMAVVideoPlayer;
class QMHoverButton;
class QMSlider;

/**
 * @brief The preview's transport: step back, play or pause, step forward (and stop in
 * the window), the progress slider and the time, driving the engine's one player.
 *
 * The preview places one in its window and one in its full-screen bar; each
 * follows the player's state by itself: the play button shows the pause look
 * while the player plays and the play look otherwise, changed by the platform
 * player's rate whatever started or stopped it. Neither keeps a copy of the play
 * state nor of the other's controls.
 *
 * The two placements differ only where the preview's Parts have them differ:
 * in the window the slider spans the top and the time reads "current / total"
 * beside the buttons, and the release of a dragged knob lands on the whole second
 * at or below it; in the bar the current and total times stand either side of
 * the slider, and the release shows where the knob was let go without a seek.
 *
 * Its empty area passes presses on to the widget it lies in.
 * Main thread only.
 */
class QMAVTransportBar : public QWidget, public QMSliderCellDelegate
{
    Q_OBJECT
public:
    enum class Placement { Window, FullScreenBar };
    QMAVTransportBar(Placement placement, QWidget *parent);
    ~QMAVTransportBar() override;

    Placement placement() const { return m_placement; }
    QMHoverButton *previousButton() const { return m_previousButton; }
    QMHoverButton *playButton() const { return m_playButton; }
    QMHoverButton *nextButton() const { return m_nextButton; }
    /** @brief The stop button; null in the full-screen bar. */
    QMHoverButton *stopButton() const { return m_stopButton; }
    QMSlider *progressSlider() const { return m_progressSlider; }
    /** @brief The time: "current / total" in the window, the current time in the bar. */
    QLabel *timeField() const { return m_timeField; }
    /** @brief The bar's total time; null in the window. */
    QLabel *totalTimeField() const { return m_totalTimeField; }

    /** @brief Its progress knob is being dragged. */
    bool isDragged() const { return m_dragged; }

    /** @brief Play or pause, by what the player does now. */
    void togglePlay();
    void stepBack();
    void stepForward();
    /** @brief Pauses and goes back to time zero. */
    void stop();
    /** @brief The slider's value as a time of the played item: a scrub while dragged, else a seek. */
    void seekToSlider();

    /** @brief Follows the (possibly new) player: the play look now and at each change of its rate. */
    void followPlayer();
    /** @brief The slider's range, the times and the knob as one call of the time observer has them. */
    void show(const QMAVPreViewObserverStep &step);
    /** @brief The time written as the observer writes it, @p elapsed of @p length seconds. */
    void showTimes(double elapsed, double length);
    /** @brief The knob back to the start (a project opened). */
    void resetProgress();
    /** @brief The buttons' tips in the current language. */
    void retranslate();

    void SliderCell_startTrackAt(QMSliderCell *cell, const QPointF &point) override;
    void SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *cell, const QPointF &startPoint,
                                                     const QPointF &endPoint, QWidget *view,
                                                     bool mouseIsUp) override;

    /** @brief The preview's sliders' one look, with @p delegate hearing the knob's drags. */
    static void styleSlider(QMSlider *slider, QMSliderCellDelegate *delegate);
    /** @brief A 12-pixel caption of the preview's text colour. */
    static QLabel *makeLabel(QWidget *parent, const QString &name, Qt::Alignment alignment);
    /** @brief A square preview button that takes no focus. */
    static QMHoverButton *makeButton(QWidget *parent, const QString &name);

    static constexpr int kButtonSize = 28;
    /** @brief The window's height of the transport. */
    static constexpr int kWindowHeight = 64;
    /** @brief How long after a slider is set from code it is drawn again (seconds). */
    static constexpr double kRedisplaySeconds = 0.025;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();
    void showPlayLook(bool pauseLook);
    QMAVVideoPlayer &player() const;

    Placement m_placement;
    bool m_dragged = false;
    QMHoverButton *m_previousButton = nullptr;
    QMHoverButton *m_playButton = nullptr;
    QMHoverButton *m_nextButton = nullptr;
    QMHoverButton *m_stopButton = nullptr;
    QMSlider *m_progressSlider = nullptr;
    QLabel *m_timeField = nullptr;
    QLabel *m_totalTimeField = nullptr;
    QMetaObject::Connection m_rateConnection;
};
