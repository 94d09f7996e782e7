/*
 * Puts a transport of play, pause, step and stop buttons, a progress slider and time labels above
 * the shared video player, in one of two placements. The window placement adds a stop button and
 * shows "current / total" in one label. The full-screen bar placement shows the two times in
 * separate labels on either side of the slider. Button actions and slider moves call the player.
 * The play button's look follows the player's rate once followPlayer has linked it. The slider and
 * the times change only through show, showTimes and resetProgress. The slider cell's tracking
 * callbacks set m_dragged, which decides between scrubbing and seeking.
 */
#include "Preview/QMAVTransportBar.h"

#include "Engine/AVEditor/QMAVPlatformPlayer.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMSlider.h"
#include "Widgets/QMSliderCell.h"
#include "Platform/Dispatch.h"
#include "Preview/QMAVPreViewObserverStep.h"
#include "Utils/AppSettings.h"
#include "Controls/QMIconLook.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

const QColor kTextColor(205, 205, 208);
const QColor kTrackBefore(99, 168, 235);
const QColor kTrackAfter(15, 15, 15);
constexpr int kMargin = 12;

// Negative times are clamped to zero before they are formatted.
QString timeText(double seconds)
{
    return NSStringExtension::convertDoubleToFrameString(std::max(0.0, seconds));
}

} // namespace

QMAVTransportBar::QMAVTransportBar(Placement placement, QWidget *parent)
    : QWidget(parent)
    , m_placement(placement)
{
    // Object names differ by placement. Only the window gets a stop button and only the bar gets a
    // total-time label, so code using either must check the placement or the pointer.
    const bool window = placement == Placement::Window;
    setObjectName(window ? QStringLiteral("transport") : QStringLiteral("miniBarTransport"));
    m_progressSlider = new QMSlider(this);
    m_progressSlider->setObjectName(window ? QStringLiteral("progressSlider") : QStringLiteral("miniBarProgressSlider"));
    m_timeField = makeLabel(this, window ? QStringLiteral("timeField") : QStringLiteral("miniBarTimeField"), Qt::AlignLeft);
    if (!window)
        m_totalTimeField = makeLabel(this, QStringLiteral("miniBarTotalTimeField"), Qt::AlignRight);
    m_previousButton = makeButton(this, window ? QStringLiteral("preFpsBtn") : QStringLiteral("miniBarPreBtn"));
    m_playButton = makeButton(this, window ? QStringLiteral("playBtn") : QStringLiteral("miniBarPlayBtn"));
    m_nextButton = makeButton(this, window ? QStringLiteral("nextFpsBtn") : QStringLiteral("miniBarNextBtn"));
    if (window)
        m_stopButton = makeButton(this, QStringLiteral("stopBtn"));

    QMIconLook::apply(m_previousButton, QStringLiteral("playPre"));
    QMIconLook::apply(m_playButton, QStringLiteral("playPlay"));
    QMIconLook::apply(m_nextButton, QStringLiteral("playNext"));
    m_previousButton->setAction([this](QMHoverButton *) { stepBack(); });
    m_playButton->setAction([this](QMHoverButton *) { togglePlay(); });
    m_nextButton->setAction([this](QMHoverButton *) { stepForward(); });
    if (m_stopButton) {
        QMIconLook::apply(m_stopButton, QStringLiteral("playStop"));
        m_stopButton->setAction([this](QMHoverButton *) { stop(); });
    }
    styleSlider(m_progressSlider, this);
    m_progressSlider->setDoubleValue(0);
    connect(m_progressSlider, &QMSlider::valueChangedByUser, this, &QMAVTransportBar::seekToSlider);
    // Tooltips and geometry are set here, so the bar is usable before its first resize event.
    retranslate();
    layoutControls();
}

QMAVTransportBar::~QMAVTransportBar()
{
    // Drops the rate link, so the shared player's rate changes stop calling back into this bar.
    disconnect(m_rateConnection);
}

QMAVVideoPlayer &QMAVTransportBar::player() const
{
    // Every bar, in either placement, drives this one shared instance.
    return QMAVVideoPlayer::sharedInstance();
}

// ---- Looks ---------------------------------------------------------------------------------

void QMAVTransportBar::styleSlider(QMSlider *slider, QMSliderCellDelegate *delegate)
{
    // Loaded once, on the first call, and reused for every slider styled afterwards. A missing
    // image leaves the slider's own knob in place.
    static const QPixmap knob = QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("playDot")));
    slider->cell()->setDelegate(delegate);
    slider->setMouseNotExit(true);
    if (!knob.isNull())
        slider->cell()->setKnobImage(knob);
    slider->cell()->setLeftTrackColor(kTrackBefore);
    slider->cell()->setRightTrackColor(kTrackAfter);
    // A range of 0 to 100 makes the value a percentage. In the window, show() later replaces this
    // range with the observer's.
    slider->setMinValue(0);
    slider->setMaxValue(100);
    slider->setFocusPolicy(Qt::NoFocus);
}

QLabel *QMAVTransportBar::makeLabel(QWidget *parent, const QString &name, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Clicks on a label fall through to the bar under it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kTextColor);
    label->setPalette(palette);
    return label;
}

QMHoverButton *QMAVTransportBar::makeButton(QWidget *parent, const QString &name)
{
    auto *button = loadForNib<QMHoverButton>(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(kButtonSize, kButtonSize);
    return button;
}

void QMAVTransportBar::showPlayLook(bool pauseLook)
{
    if (pauseLook)
        QMIconLook::apply(m_playButton, QStringLiteral("playPause"));
    else
        QMIconLook::apply(m_playButton, QStringLiteral("playPlay"));
}

void QMAVTransportBar::retranslate()
{
    m_previousButton->setToolTip(AppSettings::GetAppLang(QStringLiteral("previous_frame")));
    m_playButton->setToolTip(AppSettings::GetAppLang(QStringLiteral("play_pause")));
    m_nextButton->setToolTip(AppSettings::GetAppLang(QStringLiteral("next_frame")));
    if (m_stopButton)
        m_stopButton->setToolTip(AppSettings::GetAppLang(QStringLiteral("stop_playback")));
}

// ---- Layout --------------------------------------------------------------------------------

void QMAVTransportBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void QMAVTransportBar::layoutControls()
{
    const int w = width();
    // Example with the window 400 wide and 64 high: the slider spans 12 to 388. The button row
    // starts at y = 64 - 28 - 8 = 28. The four buttons plus three gaps take 142, so they start at
    // x = 129.
    if (m_placement == Placement::Window) {
        // The slider across the top; the time at the left of the buttons' row, the buttons centred.
        m_progressSlider->setGeometry(kMargin, 6, std::max(0, w - 2 * kMargin), 16);
        const int row = height() - kButtonSize - 8;
        m_timeField->setGeometry(kMargin, row, 180, kButtonSize);
        const int gap = 10;
        int x = (w - (4 * kButtonSize + 3 * gap)) / 2;
        for (QMHoverButton *button : {m_previousButton, m_playButton, m_nextButton, m_stopButton}) {
            button->setGeometry(x, row, kButtonSize, kButtonSize);
            x += kButtonSize + gap;
        }
        return;
    }
    // The times either side of the slider; the buttons centred in the row below.
    m_timeField->setGeometry(12, 8, 80, 20);
    m_progressSlider->setGeometry(96, 10, std::max(0, w - 192), 16);
    m_totalTimeField->setGeometry(w - 92, 8, 80, 20);
    const int row = 36;
    int x = (w - (3 * kButtonSize + 2 * 12)) / 2;
    for (QMHoverButton *button : {m_previousButton, m_playButton, m_nextButton}) {
        button->setGeometry(x, row, kButtonSize, kButtonSize);
        x += kButtonSize + 12;
    }
}

// ---- The player ----------------------------------------------------------------------------

void QMAVTransportBar::followPlayer()
{
    // The previous link is removed first, so calling this again after the player changes leaves
    // exactly one rate link.
    disconnect(m_rateConnection);
    m_rateConnection = connect(player().currentPlayer(), &QMAVPlatformPlayer::rateChanged, this,
                               [this](double rate) { showPlayLook(rate != 0.0); });
    // Sets the look now, because the signal only reports later changes.
    showPlayLook(player().currentPlayer()->rate() != 0.0);
}

void QMAVTransportBar::togglePlay()
{
    ToolLog(QStringLiteral("Click Play Button"));
    // The choice follows the player's own state, not a flag kept here, so a play started elsewhere
    // is paused by one click.
    if (player().isPlaying()) {
        ToolLog(QStringLiteral("pause"));
        player().pause();
    } else {
        // Nothing to play (an empty project, a still picture): the rate stays 0 and the play look with it.
        ToolLog(QStringLiteral("play"));
        player().play();
    }
}

void QMAVTransportBar::stepBack()
{
    player().preStep();
}

void QMAVTransportBar::stepForward()
{
    player().nextStep();
}

void QMAVTransportBar::stop()
{
    // Pauses before seeking, so playback does not carry on from zero.
    player().pause();
    player().seekToTime(kCMTimeZero);
}

void QMAVTransportBar::seekToSlider()
{
    const auto item = player().playItem();
    if (!item)
        return;
    // The knob's own value, not its whole percent: one percent of a long project is seconds.
    const double fraction = m_progressSlider->doubleValue() / 100.0;
    // Example: a 3600 s item with the knob at 12.34 gives fraction 0.1234, so the seek target is
    // 444.24 s.
    const CMTime at = CMTimeMakeWithSeconds(item->duration().seconds() * fraction, kEngineTimescale);
    // A dragged knob shows a picture at once, the exact one when it rests or is let go.
    if (m_dragged)
        player().scrubToTime(at);
    else
        player().seekToTime(at);
}

void QMAVTransportBar::SliderCell_startTrackAt(QMSliderCell *cell, const QPointF &)
{
    // The delegate can serve other sliders, so only this bar's own progress cell marks a drag.
    if (cell == m_progressSlider->cell())
        m_dragged = true;
}

void QMAVTransportBar::SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *cell, const QPointF &,
                                                                   const QPointF &, QWidget *, bool)
{
    if (cell != m_progressSlider->cell())
        return;
    m_dragged = false;
    if (m_placement == Placement::Window) {
        const auto item = player().playItem();
        if (!item)
            return;
        // The release lands on the whole second at or below the knob.
        const double fraction = m_progressSlider->doubleValue() / 100.0;
        // Example: a 3600 s item released at 12.34 gives 444.24 s, which is truncated to 444, so
        // the seek target is 444 s at timescale 1.
        player().seekToTime(CMTimeMake(int64_t(std::trunc(fraction * item->duration().seconds())), 1));
    }
    // In the bar no seek of its own: the exact picture of where the knob was let go.
    player().endScrub();
}

void QMAVTransportBar::show(const QMAVPreViewObserverStep &step)
{
    const bool window = m_placement == Placement::Window;
    if (window) {
        // The window takes the observer's slider range. The bar keeps 0–100 and is fed
        // miniProgress instead.
        m_progressSlider->setMaxValue(step.sliderMaximum);
        m_progressSlider->setMinValue(step.sliderMinimum);
    }
    if (step.setsTimes)
        showTimes(step.elapsed, step.length);
    if (step.movesSliders) {
        m_progressSlider->setDoubleValue(window ? step.progress : float(step.miniProgress));
        if (window) // tied to the slider: a redisplay asked for a slider that is gone does nothing
            dispatchAfter(kRedisplaySeconds, m_progressSlider, [slider = m_progressSlider] { slider->update(); });
    }
}

void QMAVTransportBar::showTimes(double elapsed, double length)
{
    if (m_placement == Placement::Window) {
        // Example: 5 s of 60 s is written as the two formatted times joined by " / ".
        m_timeField->setText(QStringLiteral("%1 / %2").arg(timeText(elapsed), timeText(length)));
    } else {
        m_timeField->setText(timeText(elapsed));
        m_totalTimeField->setText(timeText(length));
    }
}

void QMAVTransportBar::resetProgress()
{
    m_progressSlider->setDoubleValue(0);
}
