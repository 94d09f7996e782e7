#pragma once

#include "Widgets/QMNibView.h"
#include "Widgets/QMSliderCellDelegate.h"

#include <QWidget>

class QMHoverButton2;
class QMSlider;
class QMTrackEditBar;

/**
 * @brief The strip above the timeline's ruler: the edit bar (QMTrackEditBar)
 * and, at its right end, the zoom controls: the "−" button (more seconds per
 * tick), the zoom slider and the "+" button (fewer). It reports what the user
 * asked of the zoom; the timeline applies it. While the slider's knob is
 * held, the clip views skip their costly rebuilding
 * (QMTrackManager::setNowTimeScaleChange). Made by the timeline with
 * loadForNib; main thread only.
 */
class QMTimelineToolBar : public QWidget, public QMNibView, public QMSliderCellDelegate
{
    Q_OBJECT
public:
    explicit QMTimelineToolBar(QWidget *parent = nullptr);

    QMTrackEditBar *editBar() const { return m_editBar; }
    /** @brief The zoom slider, 0.2 to 6.0 (QMTimelineGeometry::timeScaleForSliderValue). */
    QMSlider *slider() const { return m_slider; }
    /** @brief The "−" button: more seconds per tick. */
    QMHoverButton2 *zoomOutButton() const { return m_zoomOutButton; }
    /** @brief The "+" button: fewer seconds per tick. */
    QMHoverButton2 *zoomInButton() const { return m_zoomInButton; }

    /** @brief Takes @p frame in its parent and lays the controls out in it at once (the zoom controls at the right end). */
    void place(const QRect &frame);
    /** @brief The tooltips of the zoom buttons and the edit bar's texts in the current language. */
    void langrageChange();

    void SliderCell_startTrackAt(QMSliderCell *cell, const QPointF &point) override;
    void SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *cell, const QPointF &startPoint,
                                                     const QPointF &endPoint, QWidget *view, bool mouseIsUp) override;

signals:
    /** @brief A press of "−" (@p moreTime) or "+". */
    void zoomStepAsked(bool moreTime);
    /** @brief The user moved the slider. */
    void sliderMoved();
    /** @brief The slider's knob was let go. */
    void knobReleased();

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    QMTrackEditBar *m_editBar = nullptr;
    QMSlider *m_slider = nullptr;
    QMHoverButton2 *m_zoomOutButton = nullptr;
    QMHoverButton2 *m_zoomInButton = nullptr;
};
