/*
 * Builds and drives the preview panel. buildInterface creates the widgets, awakeFromNib styles and
 * wires them and subscribes to notifications, and the layout methods place them by hand. Play
 * state lives in the shared engine player. The panel attaches a periodic time observer whose
 * reports go to observe, which gathers times into a QMAVPreViewObserverStep input, and then to
 * applyObserverStep, which pushes the result to both transports and the still layer. Both
 * transports' controls route back to panel methods, the two volume sliders mirror each other, and
 * full screen moves the scroll view into a separate window and back.
 */
#include "Preview/QMAVPreView.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMSlider.h"
#include "Widgets/QMSliderCell.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVPreScrollView.h"
#include "Preview/QMAVPreViewFullScreenWindow.h"
#include "Preview/QMAVPreViewMiniBarPanel.h"
#include "Preview/QMAVPreViewObserverStep.h"
#include "Preview/QMAVPreViewStillLayer.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Utils/AppSettings.h"
#include "Controls/QMIconLook.h"
#include "Controls/QMBaseWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QAction>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

const QColor kViewColor(24, 24, 25);
const QColor kVolumeColor(61, 61, 62);
// Alpha 0.95 × 255 = 242.25 rounds to 242, so the bar is slightly see-through.
const QColor kBarColor(51, 51, 51, int(std::lround(0.95 * 255)));
constexpr int kButtonSize = QMAVTransportBar::kButtonSize;
constexpr int kBarWidth = 600;
constexpr int kBarHeight = 72;
constexpr double kRedisplaySeconds = QMAVTransportBar::kRedisplaySeconds;

QLabel *makeLabel(QWidget *parent, const QString &name, Qt::Alignment alignment)
{
    return QMAVTransportBar::makeLabel(parent, name, alignment);
}

QMHoverButton *makeButton(QWidget *parent, const QString &name)
{
    return QMAVTransportBar::makeButton(parent, name);
}

// Truncates toward zero, so a knob at 37.8 counts as 37; the applied volume and the stored volume
// both use this.
int integerValue(const QMSlider *slider)
{
    return int(slider->doubleValue());
}

} // namespace

QMAVPreView::QMAVPreView(QWidget *parent)
    : QMColorView(parent)
{
}

QMAVPreView::~QMAVPreView()
{
    // Drops the handlers registered in addNotification, whose lambdas capture this.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Only the token from the most recent updatePlayer is held here; the sentinel means that no
    // observer was added.
    if (m_playerObserver != QMAVPlayerTimeSource::kNoObserver)
        player().removeObserver(m_playerObserver);
    // The full-screen window goes with the panel (with the picture area when it is in there).
    if (m_fullScreenWindow) {
        // Undoes the filter installed in setupUI before the window goes.
        m_fullScreenWindow->contentView()->removeEventFilter(this);
        m_fullScreen = false;
        if (m_miniBarPanel)
            m_miniBarPanel->setIsEnterFullScreen(false);
        // The QPointer is null if something else already deleted the window, and then this line is
        // skipped.
        delete m_fullScreenWindow.data();
    }
}

QMAVVideoPlayer &QMAVPreView::player() const
{
    return QMAVVideoPlayer::sharedInstance();
}

QWidget *QMAVPreView::pictureView() const
{
    return m_playBgView;
}

// ---- Building ------------------------------------------------------------------------------

void QMAVPreView::buildInterface()
{
    QMColorView::buildInterface();
    // This view is sized to the project's ratio in layoutControls, and the scroll view fills it.
    m_preContentView = new QMColorView(this);
    m_preContentView->setObjectName(QStringLiteral("preContentView"));
    m_preScrollView = new QMAVPreScrollView(m_preContentView);
    m_preScrollView->setObjectName(QStringLiteral("preScrollView"));

    m_transport = new QMAVTransportBar(QMAVTransportBar::Placement::Window, this);
    m_volumeBtn = makeButton(this, QStringLiteral("volumeBtn"));
    m_fullScreenBtn = makeButton(this, QStringLiteral("fullScreenBtn"));
    m_ratioField = makeLabel(this, QStringLiteral("ratioField"), Qt::AlignRight);
    m_ratioValueField = makeLabel(this, QStringLiteral("ratioValueField"), Qt::AlignLeft);
    // Shown until updatePreViewFrame sets the label from the builder's ratio code.
    m_ratioValueField->setText(QStringLiteral("16 : 9"));

    m_volumeBgView = new QMColorView(this);
    m_volumeBgView->setObjectName(QStringLiteral("volumeBgView"));
    m_volumeBgView->resize(32, 120);
    m_volumeSlider = new QMSlider(m_volumeBgView);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setVertical(true);
    // The 20×100 slider sits inset 6 and 10 in the 32×120 pop-up, which leaves equal margins on
    // each side.
    m_volumeSlider->setGeometry(6, 10, 20, 100);

    // Must come before the loop below, which uses m_barTransport.
    buildMiniBar();
    for (QMAVTransportBar *transport : {m_transport, m_barTransport})
        sendControlsToPanel(transport);
}

// Both transports' buttons and progress sliders send the panel's own operations,
// and the panel is their knobs' delegate: one path from a control to the player.
void QMAVPreView::sendControlsToPanel(QMAVTransportBar *transport)
{
    transport->previousButton()->setAction([this](QMHoverButton *) { onPreAction(); });
    transport->playButton()->setAction([this](QMHoverButton *) { onPlayAction(); });
    transport->nextButton()->setAction([this](QMHoverButton *) { onNextAction(); });
    if (QMHoverButton *stop = transport->stopButton())
        stop->setAction([this](QMHoverButton *) { onStopAction(); });
    QMSlider *slider = transport->progressSlider();
    // Removes whatever the transport itself connected to this signal, so that only the panel's
    // handler reacts to a user change.
    disconnect(slider, &QMSlider::valueChangedByUser, transport, nullptr);
    connect(slider, &QMSlider::valueChangedByUser, this, [this, slider] { progressSliderValueChnger(slider); });
    // Makes knob drags arrive at the SliderCell_ methods below, which forward them to the owning
    // transport.
    slider->cell()->setDelegate(this);
}

void QMAVPreView::buildMiniBar()
{
    m_fullScreenWindow = new QMAVPreViewFullScreenWindow(this);
    m_miniBarPanel = new QMAVPreViewMiniBarPanel(m_fullScreenWindow);
    // Created without a parent and handed to the mini bar panel through setBarView.
    m_miniBarView = new QMColorView();
    m_miniBarView->setObjectName(QStringLiteral("miniBarView"));
    m_miniBarView->resize(kBarWidth, kBarHeight);
    m_miniBarPanel->setBarView(m_miniBarView);

    m_barTransport = new QMAVTransportBar(QMAVTransportBar::Placement::FullScreenBar, m_miniBarView);
    m_barTransport->setGeometry(0, 0, kBarWidth, kBarHeight);
    m_miniBarVolumeSlider = new QMSlider(m_miniBarView);
    m_miniBarVolumeSlider->setObjectName(QStringLiteral("miniBarVolumeSlider"));
    m_miniBarVolumeBtn = makeButton(m_miniBarView, QStringLiteral("miniBarVolumeBtn"));
    m_miniBarMaxVolumeBtn = makeButton(m_miniBarView, QStringLiteral("miniBarMaxVolumeBtn"));
    m_miniBarMiniBtn = makeButton(m_miniBarView, QStringLiteral("miniBarMiniBtn"));
    layoutMiniBar();
}

void QMAVPreView::awakeFromNib()
{
    QMColorView::awakeFromNib();
    // setupUI relies on the widgets from buildInterface, and the notifications are subscribed only
    // after the widgets are ready for their handlers.
    setupUI();
    addNotification();
}

void QMAVPreView::setupUI()
{
    // 1–3: the picture area, the document view and the picture overlay.
    setColor(kViewColor);
    auto *content = new QMColorView;
    content->setObjectName(QStringLiteral("contentView"));
    content->setColor(Qt::black);
    m_contentView = content;
    // The document view is set first, because setPictureView moves the picture view into the
    // document view only when that view already exists.
    m_preScrollView->setDocumentView(m_contentView);
    m_playBgView = loadForNib<QMAVPlayerWrapperView>(m_contentView);
    m_playBgView->setObjectName(QStringLiteral("playBgView"));
    m_preScrollView->setPictureView(m_playBgView);
    m_preScrollView->setPictureOrigin(QPointF(0, 0));

    // 4: the buttons' images.
    QMIconLook::apply(m_volumeBtn, QStringLiteral("playLoudspeak"));
    QMIconLook::apply(m_fullScreenBtn, QStringLiteral("playAllScreen"));

    // 5: one look for every slider (the transports' have it already); the panel hears the volume knobs.
    for (QMSlider *slider : {m_volumeSlider, m_miniBarVolumeSlider})
        QMAVTransportBar::styleSlider(slider, this);
    m_volumeBgView->setColor(kVolumeColor);
    m_volumeBgView->setRadius(4);
    m_volumeBgView->hide();
    // A stored value outside 0–100 is clamped before it reaches either slider.
    const int storedVolume = std::clamp(AppSettings::getPlayVolum(), 0, 100);
    m_volumeSlider->setDoubleValue(storedVolume);

    // 6: the full-screen bar.
    m_miniBarView->setColor(kBarColor);
    m_miniBarView->setRadius(5);
    m_miniBarVolumeSlider->setDoubleValue(storedVolume);
    QMIconLook::apply(m_miniBarVolumeBtn, QStringLiteral("playLoudspeakSmall"));
    QMIconLook::apply(m_miniBarMaxVolumeBtn, QStringLiteral("playLoudspeak"));
    QMIconLook::apply(m_miniBarMiniBtn, QStringLiteral("playMinScreen"));
    // Lets eventFilter see resizes of the full-screen content, so the picture is placed again.
    m_fullScreenWindow->contentView()->installEventFilter(this);

    // Actions of the controls.
    m_volumeBtn->setAction([this](QMHoverButton *) { onVolumeAction(); });
    m_fullScreenBtn->setAction([this](QMHoverButton *) { onFullScreenAction(); });
    m_miniBarMiniBtn->setAction([this](QMHoverButton *) { onExitFullScreenAction(); });
    for (QMSlider *slider : {m_volumeSlider, m_miniBarVolumeSlider})
        connect(slider, &QMSlider::valueChangedByUser, this, [this, slider] { onVolumeChanged(slider); });

    // 7: the play button's key, "s", anywhere in the window (not while text is
    // typed). A shortcut comes before the focused widget, so a focused list
    // never takes it for itself. The space bar is the panel's own (keyReleaseEvent).
    m_playShortcut = new QShortcut(QKeySequence(Qt::Key_S), this);
    // Window context: the key works wherever the focus is in the panel's window, and
    // playKeyPressed still skips text entry.
    m_playShortcut->setContext(Qt::WindowShortcut);
    m_playShortcut->setAutoRepeat(false);
    connect(m_playShortcut, &QShortcut::activated, this, &QMAVPreView::playKeyPressed);

    // 8–9: the picture frame, and the engine draws into the overlay.
    m_playBgView->setColor(Qt::black);
    // Needs the ratio labels and the scroll view created above.
    updatePreViewFrame();
    m_miniBarView->hide();
    // From here on the engine draws its frames into m_playBgView.
    player().setPlayParentLayer(m_playBgView);

    // 10: the still layer over the picture, hidden.
    m_preViewLayer = new QMAVPreViewStillLayer(m_playBgView);
    m_preViewLayer->setObjectName(QStringLiteral("preViewLayer"));
    m_preViewLayer->hide();

    // 11: the caption.
    langrageChange();

    // The player may have been made before the panel: follow it from the start.
    updatePlayer();
}

void QMAVPreView::addNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::updatePlayer, [this](const Notification &) { updatePlayer(); });
    // A press on a clip, a badge or empty lane space, and every add, paste or drop, announce it:
    // a library preview ends, also when the selection stays as it was.
    center.addObserver(this, NotificationNames::NtificationCancelItemSelected,
                       [this](const Notification &) { endPreView(); });
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { langrageChange(); });
    center.addObserver(this, NotificationNames::NotificationUpdatePreviewRatio,
                       [this](const Notification &) { updatePreViewFrame(); });
    center.addObserver(this, NotificationNames::OpenFileRelaodTrackView,
                       [this](const Notification &) { openFileReloadTrack(); });
}

// ---- Layout --------------------------------------------------------------------------------

void QMAVPreView::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    layoutControls();
}

void QMAVPreView::layoutControls()
{
    const int w = width();
    const int h = height();
    // The area left after the margins and the controls' strip; both sides are clamped at 0 so a
    // tiny panel gives an empty rectangle, not a negative one.
    const QRect body(kMargin, kMargin, std::max(0, w - 2 * kMargin), std::max(0, h - kMargin - kControlsHeight));
    // fittedRect gets the height-to-width ratio as a size, for example 1 × 0.5625 for 16 : 9, and
    // fits it inside the body.
    m_preContentView->setGeometry(QMDragBoxGeometry::fittedRect(QSizeF(1.0, m_aspectMultiplier), body));
    // In full screen the scroll view lives in the full-screen window, so the panel's layout must
    // not resize it.
    if (!m_fullScreen)
        m_preScrollView->setGeometry(m_preContentView->rect());

    // The transport spans the controls' strip; the panel's own controls lie over its right end.
    m_transport->setGeometry(0, h - kControlsHeight, w, kControlsHeight);
    m_transport->lower();
    const int row = h - kButtonSize - 8;
    const int gap = 10;
    // Laid out right to left: full-screen button, ratio value, caption, volume button, each step
    // subtracting a width and a gap.
    int right = w - kMargin - kButtonSize;
    m_fullScreenBtn->setGeometry(right, row, kButtonSize, kButtonSize);
    right -= 56 + gap;
    m_ratioValueField->setGeometry(right, row, 56, kButtonSize);
    // The caption is at least 40 pixels wide, otherwise its text width plus 8, so translated
    // captions shift the volume button left.
    const int captionWidth = std::max(40, m_ratioField->fontMetrics().horizontalAdvance(m_ratioField->text()) + 8);
    right -= captionWidth + 6;
    m_ratioField->setGeometry(right, row, captionWidth, kButtonSize);
    right -= kButtonSize + gap;
    m_volumeBtn->setGeometry(right, row, kButtonSize, kButtonSize);
    // Centres the pop-up horizontally over the volume button and places it 4 pixels above the
    // button row.
    m_volumeBgView->move(right + (kButtonSize - m_volumeBgView->width()) / 2, row - m_volumeBgView->height() - 4);
    m_volumeBgView->raise();
}

void QMAVPreView::layoutMiniBar()
{
    // The bar's transport spans the bar; its volume and its leave button lie over it.
    m_barTransport->lower();
    // All bar controls share one row 36 points from the bar's top; the leave button sits 12 points
    // in from the right edge.
    const int row = 36;
    m_miniBarVolumeBtn->move(12, row);
    m_miniBarVolumeSlider->setGeometry(44, row + 6, 100, 16);
    m_miniBarMaxVolumeBtn->move(148, row);
    m_miniBarMiniBtn->move(kBarWidth - 12 - kButtonSize, row);
}

double QMAVPreView::ratioMultiplier(int ratioCode)
{
    // The codes pair with ratioLabel and the result is height ÷ width: code 2 ("4 : 3") gives
    // 0.75, and code 0 ("16 : 9") falls to the default 0.5625.
    switch (ratioCode) {
    case 1:
        return 16.0 / 9.0;
    case 2:
        return 0.75;
    case 3:
        return 4.0 / 3.0;
    case 4:
        return 1.0;
    default:
        return 0.5625;
    }
}

QString QMAVPreView::ratioLabel(int ratioCode)
{
    switch (ratioCode) {
    case 0:
        return QStringLiteral("16 : 9");
    case 1:
        return QStringLiteral("9 : 16");
    case 2:
        return QStringLiteral("4 : 3");
    case 3:
        return QStringLiteral("3 : 4");
    case 4:
        return QStringLiteral("1 : 1");
    default:
        return {};
    }
}

// Reads the ratio code, relays out the content view to that ratio, then refits the picture inside
// it.
void QMAVPreView::updatePreViewFrame()
{
    const int code = QMAVBuilder::sharedInstance().preViewRatio();
    const QString label = ratioLabel(code);
    // An unknown code leaves the previous label in place, while the multiplier still falls back to
    // 16 : 9.
    if (!label.isEmpty())
        m_ratioValueField->setText(label);
    m_aspectMultiplier = ratioMultiplier(code);
    layoutControls();
    // The picture keeps the engine's size in document points, scaled to fit.
    m_preScrollView->setPictureOrigin(QPointF(0, 0));
    // Called explicitly because setGeometry sends no resize event when the size is unchanged, and
    // this also puts back any origin shift left from full screen.
    m_preScrollView->setMagnification(
        QMAVPreScrollView::fittingMagnification(m_preScrollView->size(), m_preScrollView->pictureSize()));
}

void QMAVPreView::langrageChange()
{
    m_ratioField->setText(AppSettings::GetAppLang(QStringLiteral("aspect_ratio")));
    m_transport->retranslate();
    m_barTransport->retranslate();
    const struct { QMHoverButton *button; const char *key; } tips[] = {
        {m_volumeBtn, "volume"},
        {m_miniBarVolumeBtn, "volume"},       {m_miniBarMaxVolumeBtn, "volume"},
        {m_fullScreenBtn, "full_screen"},     {m_miniBarMiniBtn, "exit_full_screen"},
    };
    for (const auto &tip : tips)
        tip.button->setToolTip(AppSettings::GetAppLang(QLatin1String(tip.key)));
    // The caption's width depends on its new text, so the controls are placed again.
    layoutControls();
}

void QMAVPreView::openFileReloadTrack()
{
    // A project that was opened or started shows its start everywhere: the
    // player (and so its picture and the timeline's playhead, which follow
    // it) goes there paused, and both transports say so before the player's
    // next report.
    player().pause();
    // Seeks while paused, so the picture shows the start without playing.
    player().seekToTime(kCMTimeZero);
    const auto item = player().playItem();
    // Without a play item, both transports show a length of 0.
    const double length = item ? item->duration().seconds() : 0.0;
    for (QMAVTransportBar *bar : {m_transport, m_barTransport}) {
        bar->resetProgress();
        bar->showTimes(0.0, length);
    }
}

// ---- Transport -----------------------------------------------------------------------------

bool QMAVPreView::isPlaying() const
{
    return player().isPlaying();
}

void QMAVPreView::onPlayAction()
{
    // Every play, step and stop action goes through the panel's own transport; the bar's transport
    // shows the result because it follows the player.
    m_transport->togglePlay();
}

void QMAVPreView::onPreAction()
{
    m_transport->stepBack();
}

void QMAVPreView::onNextAction()
{
    m_transport->stepForward();
}

void QMAVPreView::onStopAction()
{
    m_transport->stop();
}

void QMAVPreView::playKeyPressed()
{
    // A focused text editor takes "s" as a typed letter.
    if (!isTextEntry(QApplication::focusWidget()))
        onPlayAction();
}

// Key releases with the focus inside the panel come up to it; the space bar's plays or pauses.
void QMAVPreView::keyReleaseEvent(QKeyEvent *event)
{
    QMColorView::keyReleaseEvent(event);
    // A held key's repeats come as releases too; a space typed into a title box is text.
    if (event->isAutoRepeat() || !event->text().startsWith(QLatin1Char(' ')))
        return;
    if (!isTextEntry(QApplication::focusWidget()))
        onPlayAction();
}

bool QMAVPreView::isTextEntry(const QWidget *widget)
{
    // Any other editor that takes typed text (the on-picture text box among them) too.
    return QMBaseWindow::isTextField(widget) || (widget && widget->testAttribute(Qt::WA_InputMethodEnabled));
}

void QMAVPreView::mousePressEvent(QMouseEvent *event)
{
    // A press outside the pop-up closes it; the event is accepted so it goes no further up.
    if (m_volumeBgView->isVisible())
        m_volumeBgView->hide();
    event->accept();
}

void QMAVPreView::onVolumeAction()
{
    m_volumeBgView->setVisible(!m_volumeBgView->isVisible());
    if (m_volumeBgView->isVisible())
        m_volumeBgView->raise();
}

void QMAVPreView::markForRedisplay(QWidget *view)
{
    // Tied to the view: a redisplay asked for a view that is gone does nothing.
    dispatchAfter(kRedisplaySeconds, view, [view] { view->update(); });
}

void QMAVPreView::onVolumeChanged(QMSlider *sender)
{
    // Guards the division below against a zero or negative maximum.
    if (!sender || sender->maxValue() <= 0)
        return;
    // With max 100 and a knob at 37.8, f = 37 / 100 = 0.37, which is applied to the player and
    // stored as 37.
    const double f = double(integerValue(sender)) / sender->maxValue();
    QMSlider *other = sender == m_volumeSlider ? m_miniBarVolumeSlider : m_volumeSlider;
    // Mirrors the value onto the other slider, scaled to 0–100, and asks for a delayed repaint of
    // it.
    other->setDoubleValue(float(100.0 * f));
    markForRedisplay(other);
    player().setVolume(f);
    AppSettings::setPlayVolum(integerValue(sender));
}

QMAVTransportBar *QMAVPreView::transportOf(const QMSlider *slider) const
{
    // A null slider matches no transport, so the callers do nothing.
    for (QMAVTransportBar *transport : {m_transport, m_barTransport})
        if (slider && transport->progressSlider() == slider)
            return transport;
    return nullptr;
}

void QMAVPreView::progressSliderValueChnger(QMSlider *sender)
{
    if (QMAVTransportBar *transport = transportOf(sender))
        transport->seekToSlider();
}

void QMAVPreView::SliderCell_startTrackAt(QMSliderCell *cell, const QPointF &point)
{
    // The progress knobs are their transports'; the volume knobs need nothing at the start.
    for (QMAVTransportBar *transport : {m_transport, m_barTransport})
        if (cell == transport->progressSlider()->cell())
            transport->SliderCell_startTrackAt(cell, point);
}

void QMAVPreView::SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *cell, const QPointF &startPoint,
                                                              const QPointF &endPoint, QWidget *view, bool mouseIsUp)
{
    for (QMAVTransportBar *transport : {m_transport, m_barTransport})
        if (cell == transport->progressSlider()->cell())
            transport->SliderCell_stopTracking_at_inView_mouseIsUp(cell, startPoint, endPoint, view, mouseIsUp);
}

// ---- The player ----------------------------------------------------------------------------

void QMAVPreView::endPreView()
{
    player().endPreView();
}

void QMAVPreView::updatePlayer()
{
    m_transport->followPlayer();
    m_barTransport->followPlayer();
    // Only the panel's transport gets the times here; the bar's transport follows the player
    // through followPlayer.
    if (const auto item = player().playItem())
        m_transport->showTimes(item->currentTime().seconds(), item->duration().seconds());
    const QImage still = player().preViewImage();
    // An empty image hides the still layer, so the live picture shows through.
    if (!still.isNull()) {
        m_preViewLayer->setContents(still);
        m_preViewLayer->show();
        m_preViewLayer->raise();
    } else {
        m_preViewLayer->hide();
    }

    // The observer can outlive the panel, so the callback checks the guard before calling observe.
    const QPointer<QMAVPreView> self(this);
    // A new observer is added on every updatePlayer, with the 1/8 s period given by
    // kObserverSeconds.
    m_playerObserver = player().currentPlayer()->addPeriodicTimeObserverForInterval(
        CMTimeMake(1, 8), [self](const CMTime &time) {
            if (self)
                self->observe(time.seconds());
        });
    player().addTimeObserver(m_playerObserver);

    // Reapplies the slider's volume to the player, which may have been replaced; a zero maximum
    // skips it.
    if (m_volumeSlider->maxValue() > 0)
        player().setVolume(double(integerValue(m_volumeSlider)) / m_volumeSlider->maxValue());
}

void QMAVPreView::observe(double seconds)
{
    QMAVPlatformPlayer *platform = player().currentPlayer();
    const auto item = platform->currentItem();
    QMAVPreViewObserverStep::Input input;
    input.t = seconds;
    input.itemDuration = item ? item->duration().seconds() : 0.0;
    // The edit fields stay at their defaults when no item is being edited.
    if (const QMAVBaseItemPtr edited = player().editItem()) {
        input.hasEditItem = true;
        input.editStart = edited->startTime().seconds();
        input.editEnd = edited->insertRange().end().seconds();
        input.editLength = edited->timeRange().duration.seconds();
    }
    // A library preview has pictures for its whole length; the project's end means nothing to it.
    input.visualEnd = player().isPreviewing() ? input.itemDuration
                                              : QMAVBuilder::sharedInstance().maxVideoTimeDuration().seconds();
    input.rate = platform->rate();
    // Playing here means a non-zero rate of the platform player, kept apart from the engine's own
    // isPlaying below.
    input.isPlaying = player().currentPlayer()->rate() != 0.0;
    input.isDragged = isDragged();
    input.playerIsPlaying = player().isPlaying();
    applyObserverStep(QMAVPreViewObserverStep::compute(input));
}

void QMAVPreView::applyObserverStep(const QMAVPreViewObserverStep &step)
{
    // The play looks follow the player's rate by themselves.
    m_transport->show(step);
    m_barTransport->show(step);
    // Unchanged leaves the layer alone; both other results clear its image and show it empty or
    // hide it.
    if (step.still != QMAVPreViewObserverStep::StillLayer::Unchanged) {
        m_preViewLayer->setContents(QImage());
        m_preViewLayer->setVisible(step.still == QMAVPreViewObserverStep::StillLayer::ShownEmpty);
        if (m_preViewLayer->isVisible())
            m_preViewLayer->raise();
    }
    if (step.endsPlay) {
        // Play ends back at the start, paused.
        player().currentPlayer()->pause();
        player().currentPlayer()->seekToTime(kCMTimeZero);
    }
}

// ---- Full screen ---------------------------------------------------------------------------

void QMAVPreView::onFullScreenAction()
{
    if (m_fullScreen || !m_fullScreenWindow || !m_miniBarPanel)
        return;
    // Uses the panel window's screen, then the primary screen, then a fixed 1280×720 frame if no
    // screen is found.
    QScreen *screen = window() && window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
    const QRect screenFrame = screen ? screen->geometry() : QRect(0, 0, 1280, 720);
    // Saved so onExitFullScreenAction can put the scroll view back exactly where it was.
    m_normalPreViewFrame = m_preScrollView->geometry();
    m_fullScreenWindow->makeKeyAndOrderFront(screenFrame);
    m_fullScreen = true;
    // The program window's save command (Ctrl+S) works in full screen too.
    if (QWidget *host = window(); host && host != m_fullScreenWindow) {
        for (QAction *action : host->findChildren<QAction *>()) {
            if (action->shortcut().matches(QKeySequence(QKeySequence::Save)) == QKeySequence::ExactMatch
                && !m_fullScreenWindow->actions().contains(action))
                m_fullScreenWindow->addAction(action);
        }
    }

    QWidget *content = m_fullScreenWindow->contentView();
    // Reparenting moves the picture area into the full-screen window; its geometry is then set to
    // fill that window.
    m_preScrollView->setParent(content);
    m_preScrollView->setGeometry(content->rect());
    m_preScrollView->show();
    placeFullScreenPicture();

    m_miniBarView->show();
    m_miniBarPanel->setIsEnterFullScreen(true);
    m_miniBarPanel->makeKeyAndOrderFront();
    const QPointer<QMAVPreView> self(this);
    // The bar calls back through a guarded pointer, so a leave request after the panel is gone
    // does nothing.
    m_miniBarPanel->setExitFullScreenBlock([self] {
        if (self)
            self->onExitFullScreenAction();
    });
}

// Picture centred across and at the bottom of the screen; the bar centred 100 points above the bottom.
void QMAVPreView::placeFullScreenPicture()
{
    QWidget *content = m_fullScreenWindow->contentView();
    // The geometry is set only when it differs, because a resize also resets the magnification in
    // the scroll view.
    if (m_preScrollView->geometry() != content->rect())
        m_preScrollView->setGeometry(content->rect());
    const float m = float(m_preScrollView->magnification());
    const QSizeF picture = m_preScrollView->pictureSize();
    if (m > 0.0f)
        m_preScrollView->setPictureOrigin(QPointF((m_preScrollView->width() - picture.width() * m) * 0.5 / m, 0));
    const QRect area = m_fullScreenWindow->rect();
    // area.bottom() + 1 is the window's bottom edge, so the bar's lower edge sits 100 pixels above
    // it.
    m_miniBarPanel->move(area.x() + (area.width() - m_miniBarPanel->width()) / 2,
                         area.bottom() + 1 - 100 - m_miniBarPanel->height());
    m_miniBarPanel->raise();
}

void QMAVPreView::onExitFullScreenAction()
{
    if (!m_fullScreen || !m_fullScreenWindow || !m_miniBarPanel)
        return;
    m_fullScreen = false;
    // Returns the scroll view to the content view and to its saved frame, then refits the picture
    // to that size.
    m_preScrollView->setParent(m_preContentView);
    m_preScrollView->setGeometry(m_normalPreViewFrame);
    m_preScrollView->lower();
    m_preScrollView->show();
    m_preScrollView->setPictureOrigin(QPointF(0, 0));
    updatePreViewFrame();

    m_miniBarPanel->setIsEnterFullScreen(false);
    m_miniBarPanel->actionForHide();
    // Hides the full-screen window and gives activation back to the panel's own window.
    m_fullScreenWindow->orderOut();
    if (window())
        window()->activateWindow();
}

bool QMAVPreView::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only to resizes of the full-screen content while in full screen, and always passes
    // the event on.
    if (m_fullScreen && m_fullScreenWindow && watched == m_fullScreenWindow->contentView()
        && event->type() == QEvent::Resize)
        placeFullScreenPicture();
    return QMColorView::eventFilter(watched, event);
}
