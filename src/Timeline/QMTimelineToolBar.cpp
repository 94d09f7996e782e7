/*
 * Builds and lays out the strip that holds the track edit bar and, at its right end, the zoom-out
 * button, the zoom slider and the zoom-in button. buildInterface creates the four controls, and
 * awakeFromNib then styles and wires them, so it relies on buildInterface having run first. The
 * buttons and the slider only emit signals. While the slider's knob is held, the track manager's
 * time-scale-change flag is set, and it is cleared on release.
 */
#include "Timeline/QMTimelineToolBar.h"

#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMSlider.h"
#include "Widgets/QMSliderCell.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTimelineIcons.h"
#include "Timeline/QMTrackEditBar.h"
#include "Utils/AppSettings.h"
#include "Controls/QMIconLook.h"

#include <algorithm>

namespace {

const QColor kStripBackground(24, 24, 24);
constexpr int kZoomButtonSize = 20;
constexpr int kSliderWidth = 120;
constexpr int kSliderHeight = 20;
constexpr int kControlSpacing = 8;
constexpr int kRightMargin = 14;

} // namespace

QMTimelineToolBar::QMTimelineToolBar(QWidget *parent)
    : QWidget(parent)
{
}

void QMTimelineToolBar::buildInterface()
{
    QMNibView::buildInterface();
    m_editBar = loadForNib<QMTrackEditBar>(this);
    m_editBar->setObjectName(QStringLiteral("trackEditBar"));
    m_zoomOutButton = loadForNib<QMHoverButton2>(this);
    m_zoomOutButton->setFixedSize(kZoomButtonSize, kZoomButtonSize);
    m_slider = new QMSlider(this);
    m_slider->setFixedSize(kSliderWidth, kSliderHeight);
    m_zoomInButton = loadForNib<QMHoverButton2>(this);
    m_zoomInButton->setFixedSize(kZoomButtonSize, kZoomButtonSize);
}

void QMTimelineToolBar::awakeFromNib()
{
    QMNibView::awakeFromNib();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kStripBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    // The slider's look and range are set in awakeFromNib, once the slider exists. This toolbar
    // becomes the cell's delegate so it receives the knob's start and stop tracking callbacks.
    m_slider->cell()->setRightTrackColor(QColor(51, 51, 51));
    m_slider->cell()->setLeftTrackColor(QColor(131, 131, 130));
    m_slider->cell()->setKnobImage(QMTimelineIcons::image(QStringLiteral("trackZoomDot")));
    m_slider->cell()->setTrackThickness(2);
    m_slider->cell()->setDelegate(this);
    m_slider->setMaxValue(QMTimelineGeometry::kSliderMaxValue);
    m_slider->setMinValue(QMTimelineGeometry::kSliderMinValue);
    QMIconLook::apply(m_zoomOutButton, QStringLiteral("trackZoomOut"), QMTimelineIcons::image);
    QMIconLook::apply(m_zoomInButton, QStringLiteral("trackZoomIn"), QMTimelineIcons::image);

    // The zoom-out button passes true, meaning more time per tick, and zoom-in passes false. This
    // matches the moreTime argument of zoomStepAsked.
    m_zoomOutButton->setAction([this](QMHoverButton *) { emit zoomStepAsked(true); });
    m_zoomInButton->setAction([this](QMHoverButton *) { emit zoomStepAsked(false); });
    connect(m_slider, &QMSlider::valueChangedByUser, this, &QMTimelineToolBar::sliderMoved);
}

void QMTimelineToolBar::langrageChange()
{
    m_zoomOutButton->setToolTip(AppSettings::GetAppLang(QStringLiteral("zoom_out")));
    m_zoomInButton->setToolTip(AppSettings::GetAppLang(QStringLiteral("zoom_in")));
    m_editBar->langrageChange();
}

// Lays the controls out from right to left. For example, with a frame width of 600, zoom-in goes
// at x 566, the slider at 438 and zoom-out at 410. The edit bar then gets 410 - 16 = 394 pixels,
// or 0 if the strip is too narrow.
void QMTimelineToolBar::place(const QRect &frame)
{
    setGeometry(frame);
    const int centreY = height() / 2;
    int x = width() - kRightMargin - kZoomButtonSize;
    m_zoomInButton->move(x, centreY - kZoomButtonSize / 2);
    x -= kControlSpacing + kSliderWidth;
    m_slider->move(x, centreY - kSliderHeight / 2);
    x -= kControlSpacing + kZoomButtonSize;
    m_zoomOutButton->move(x, centreY - kZoomButtonSize / 2);
    m_editBar->setGeometry(0, 0, std::max(0, x - kControlSpacing * 2), height());
}

void QMTimelineToolBar::SliderCell_startTrackAt(QMSliderCell *, const QPointF &)
{
    QMTrackManager::trackManager().setNowTimeScaleChange(true);
}

void QMTimelineToolBar::SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *, const QPointF &,
                                                                    const QPointF &, QWidget *, bool)
{
    // The flag is cleared before knobReleased is emitted, so receivers of the signal already see
    // the scale change as over.
    QMTrackManager::trackManager().setNowTimeScaleChange(false);
    emit knobReleased();
}
