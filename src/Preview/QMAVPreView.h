#pragma once

#include "Engine/AVEditor/QMAVPlayerTimeSource.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMSliderCellDelegate.h"
#include "Preview/QMAVPreViewFullScreenWindow.h"
#include "Preview/QMAVPreViewMiniBarPanel.h"
#include "Preview/QMAVTransportBar.h"

#include <QPointer>
#include <QRect>
#include <QSizeF>


class QLabel;
class QMAVPlayerWrapperView;
class QMAVPreScrollView;
class QMAVPreViewObserverStep;
class QMAVPreViewStillLayer;
class QMAVVideoPlayer;
class QMHoverButton;
class QMSlider;
class QShortcut;

/**
 * @brief The preview panel of the main window: the project's picture (or a
 * library item being previewed) as the engine's player shows it, with the
 * transport (step back, play or pause, step forward, stop), a progress
 * slider and the time, a volume pop-up, the aspect-ratio label and the
 * full-screen button.
 *
 * It plays nothing itself: it drives the engine's one player, hands it its
 * picture view (QMAVPlayerWrapperView, through setPlayParentLayer) and
 * follows it with a time observer every 1/8 s, attached again at every
 * "updatePlayer". The picture area keeps the project's ratio; inside it a
 * magnifying view shows the picture at the engine's size, fitted.
 *
 * The transport (steps, play or pause, stop, the progress slider and the
 * time) is a QMAVTransportBar, placed once in the panel and once in the
 * full-screen control bar; each follows the player's state by itself. Both
 * volume sliders show the same value (stored as the "playVolum" user default).
 *
 * Notifications: "updatePlayer" (new play state and observer),
 * "NtificationCancelItemSelected" (a library preview ends: a press on a clip,
 * a badge or empty lane space, an add, a paste, a drop),
 * "NotificationLangrageChange" (the caption), "NotificationUpdatePreviewRatio"
 * (the ratio) and "OpenFileRelaodTrackView" (the progress slider back to 0).
 * Keys: releasing the space bar with the keyboard focus inside the panel
 * (the picture takes it on a click) plays or pauses; "s", the play button's
 * key, does the same anywhere in the panel's window. Neither acts while a
 * text field has the focus, and held keys that repeat do nothing. In full
 * screen the keys are the control bar's (QMAVPreViewMiniBarPanel).
 */
class QMAVPreView : public QMColorView, public QMSliderCellDelegate
{
    Q_OBJECT
public:
    explicit QMAVPreView(QWidget *parent = nullptr);
    ~QMAVPreView() override;

    // --- Actions of the controls ------------------------------------------------
    void onPreAction();
    void onPlayAction();
    void onNextAction();
    void onStopAction();
    void onVolumeAction();
    void onVolumeChanged(QMSlider *sender);
    void onFullScreenAction();
    void onExitFullScreenAction();
    void progressSliderValueChnger(QMSlider *sender);

    void SliderCell_startTrackAt(QMSliderCell *cell, const QPointF &point) override;
    void SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *cell, const QPointF &startPoint,
                                                     const QPointF &endPoint, QWidget *view,
                                                     bool mouseIsUp) override;

    // --- Notification handlers --------------------------------------------------
    void updatePlayer();
    void endPreView();
    void langrageChange();
    void updatePreViewFrame();
    void openFileReloadTrack();

    // --- State ------------------------------------------------------------------
    /** @brief The player plays (the panel keeps no play state of its own). */
    bool isPlaying() const;
    /** @brief A progress knob of the panel or of the bar is being dragged. */
    bool isDragged() const { return m_transport->isDragged() || m_barTransport->isDragged(); }
    bool isFullScreen() const { return m_fullScreen; }
    /** @brief Height ÷ width of the picture area for the ratio code (16:9 for an unknown code). */
    static double ratioMultiplier(int ratioCode);
    /** @brief "16 : 9" and the others; empty for an unknown code (the label is left as it was). */
    static QString ratioLabel(int ratioCode);
    /** @brief True for a widget that takes typed text (where space and "s" are text, not playback). */
    static bool isTextEntry(const QWidget *widget);

    // --- Parts ------------------------------------------------------------------
    QWidget *preContentView() const { return m_preContentView; }
    QMAVPreScrollView *preScrollView() const { return m_preScrollView; }
    QMAVPlayerWrapperView *playBgView() const { return m_playBgView; }
    /** @brief The picture view the player draws into (the picture overlay). */
    QWidget *pictureView() const;
    QMAVPreViewStillLayer *preViewLayer() const { return m_preViewLayer; }
    QLabel *ratioField() const { return m_ratioField; }
    QLabel *ratioValueField() const { return m_ratioValueField; }
    QMAVTransportBar *transport() const { return m_transport; }
    QMAVTransportBar *miniBarTransport() const { return m_barTransport; }
    QLabel *timeField() const { return m_transport->timeField(); }
    QMHoverButton *preFpsBtn() const { return m_transport->previousButton(); }
    QMHoverButton *playBtn() const { return m_transport->playButton(); }
    QMHoverButton *nextFpsBtn() const { return m_transport->nextButton(); }
    QMHoverButton *stopBtn() const { return m_transport->stopButton(); }
    QMHoverButton *volumeBtn() const { return m_volumeBtn; }
    QMHoverButton *fullScreenBtn() const { return m_fullScreenBtn; }
    QMSlider *progressSlider() const { return m_transport->progressSlider(); }
    QWidget *volumeBgView() const { return m_volumeBgView; }
    QMSlider *volumeSlider() const { return m_volumeSlider; }
    QWidget *miniBarView() const { return m_miniBarView; }
    QLabel *miniBarTimeField() const { return m_barTransport->timeField(); }
    QLabel *miniBarTotalTimeField() const { return m_barTransport->totalTimeField(); }
    QMSlider *miniBarProgressSlider() const { return m_barTransport->progressSlider(); }
    QMSlider *miniBarVolumeSlider() const { return m_miniBarVolumeSlider; }
    QMHoverButton *miniBarPreBtn() const { return m_barTransport->previousButton(); }
    QMHoverButton *miniBarPlayBtn() const { return m_barTransport->playButton(); }
    QMHoverButton *miniBarNextBtn() const { return m_barTransport->nextButton(); }
    QMHoverButton *miniBarMiniBtn() const { return m_miniBarMiniBtn; }
    QMAVPreViewFullScreenWindow *fullScreenWindow() const { return m_fullScreenWindow; }
    QMAVPreViewMiniBarPanel *miniBarPanel() const { return m_miniBarPanel; }
    QRect normalPreViewFrame() const { return m_normalPreViewFrame; }

    static constexpr int kControlsHeight = QMAVTransportBar::kWindowHeight;
    static constexpr int kMargin = 12;
    /** @brief How often the time observer is called while playing (seconds). */
    static constexpr double kObserverSeconds = 1.0 / 8.0;

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setupUI();
    void addNotification();
    void buildMiniBar();
    void sendControlsToPanel(QMAVTransportBar *transport);
    void layoutControls();
    void layoutMiniBar();
    void observe(double seconds);
    void applyObserverStep(const QMAVPreViewObserverStep &step);
    void placeFullScreenPicture();
    void markForRedisplay(QWidget *view);
    void playKeyPressed();
    QMAVVideoPlayer &player() const;

    /** The transport that owns @p slider's knob, or null. */
    QMAVTransportBar *transportOf(const QMSlider *slider) const;

    bool m_fullScreen = false;

    QWidget *m_preContentView = nullptr;
    double m_aspectMultiplier = 0.5625;
    QMAVPreScrollView *m_preScrollView = nullptr;
    QWidget *m_contentView = nullptr;
    QMAVPlayerWrapperView *m_playBgView = nullptr;
    QMAVPreViewStillLayer *m_preViewLayer = nullptr;
    QLabel *m_ratioField = nullptr;
    QLabel *m_ratioValueField = nullptr;
    QMAVTransportBar *m_transport = nullptr;
    QMHoverButton *m_volumeBtn = nullptr;
    QMHoverButton *m_fullScreenBtn = nullptr;
    QMColorView *m_volumeBgView = nullptr;
    QMSlider *m_volumeSlider = nullptr;
    QShortcut *m_playShortcut = nullptr;

    QMColorView *m_miniBarView = nullptr;
    QMAVTransportBar *m_barTransport = nullptr;
    QMSlider *m_miniBarVolumeSlider = nullptr;
    QMHoverButton *m_miniBarMaxVolumeBtn = nullptr;
    QMHoverButton *m_miniBarVolumeBtn = nullptr;
    QMHoverButton *m_miniBarMiniBtn = nullptr;

    // A window of its own, owned by the panel (whoever closes every window may delete it first).
    QPointer<QMAVPreViewFullScreenWindow> m_fullScreenWindow;
    QPointer<QMAVPreViewMiniBarPanel> m_miniBarPanel;
    QRect m_normalPreViewFrame;
    QMAVPlayerTimeSource::ObserverToken m_playerObserver = QMAVPlayerTimeSource::kNoObserver;
};
