/*
 * Draws one timeline row's header: the track kind's icon and, for tracks with sound, a mute
 * toggle. setTrackItem picks the icon, the button's visibility and its state from the track model.
 * A press of the button asks the track edits to change the track's mute state, and puts the button
 * back when the edit is refused. The paint and resize handlers keep the icon and the button
 * vertically centred.
 */
#include "Timeline/QMTrackHeaderView.h"

#include "Widgets/QMCheckHoverButton.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTimelineIcons.h"
#include "Utils/AppSettings.h"
#include "Controls/QMIconLook.h"

#include <QPainter>

namespace {

constexpr int kIconSize = 16;
constexpr int kIconX = 10;
constexpr int kButtonSize = 20;
constexpr int kButtonX = 36;

// Kinds not listed here, including None, give an empty key, which langrageChange turns into an
// empty tooltip.
QString kindTextKey(QMAVTrackCode trackCode)
{
    switch (trackCode) {
    case QMAVTrackCode::MainVideo:
        return QStringLiteral("video");
    case QMAVTrackCode::OverlayPicture:
        return QStringLiteral("image");
    case QMAVTrackCode::Audio:
        return QStringLiteral("audio");
    case QMAVTrackCode::Text:
        return QStringLiteral("text");
    case QMAVTrackCode::Filter:
        return QStringLiteral("filters");
    case QMAVTrackCode::Overlay:
        return QStringLiteral("overlays");
    default:
        return {};
    }
}

} // namespace

QMTrackHeaderView::QMTrackHeaderView(QWidget *parent)
    : QWidget(parent)
{
    // The paint event fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QMTrackHeaderView::buildInterface()
{
    QMNibView::buildInterface();
    m_musicBtn = new QMCheckHoverButton(this);
    m_musicBtn->setFixedSize(kButtonSize, kButtonSize);
    m_musicBtn->setFocusPolicy(Qt::NoFocus);
    m_musicBtn->hide();
    placeButton();
}

void QMTrackHeaderView::awakeFromNib()
{
    QMNibView::awakeFromNib();
    QMIconLook::apply(m_musicBtn, QStringLiteral("trackSoundlockopen"), QMTimelineIcons::image);
    m_musicBtn->setCheckOnImage(QMTimelineIcons::image(QStringLiteral("trackSoundlockclose")));
    m_musicBtn->setState(QMCheckHoverButton::Off);
    m_musicBtn->setAction([this](QMHoverButton *) { checkMusicBtn(); });
    langrageChange();
}

void QMTrackHeaderView::setTrackItem(const QMTrackModelPtr &trackItem)
{
    m_trackItem = trackItem;
    // A null track is treated as QMAVTrackCode::None, so it has no sound and the button is hidden.
    const QMAVTrackCode code = trackItem ? trackItem->trackCode() : QMAVTrackCode::None;
    m_iconName = QMTimelineIcons::trackKindImageName(code);
    // The button may not exist yet when the track is set before buildInterface. The icon name is
    // still stored.
    if (m_musicBtn) {
        if (hasSoundTrackCode(code)) {
            // On means muted, matching the check in QMTimelineViewCheck.
            m_musicBtn->setState(trackItem->Mute() ? QMCheckHoverButton::On : QMCheckHoverButton::Off);
            m_musicBtn->show();
        } else {
            m_musicBtn->setState(QMCheckHoverButton::Off);
            m_musicBtn->hide();
        }
    }
    langrageChange();
    update();
}

void QMTrackHeaderView::checkMusicBtn()
{
    if (!m_trackItem || !m_musicBtn)
        return;
    QMTimelineEdits &edits = QMTrackManager::trackManager().edits();
    // The button's current state is taken as the wanted mute value, and the edit targets the row
    // where the track now stands.
    const QMEditResult result = edits.setTrackMuted(edits.rowOf(m_trackItem), m_musicBtn->state() == QMCheckHoverButton::On);
    // A refused press (the header shows a track that left the project) puts the button back.
    if (!result)
        m_musicBtn->setState(m_trackItem->Mute() ? QMCheckHoverButton::On : QMCheckHoverButton::Off);
}

void QMTrackHeaderView::langrageChange()
{
    const QString key = kindTextKey(m_trackItem ? m_trackItem->trackCode() : QMAVTrackCode::None);
    setToolTip(key.isEmpty() ? QString() : AppSettings::GetAppLang(key));
    if (m_musicBtn)
        m_musicBtn->setToolTip(AppSettings::GetAppLang(QStringLiteral("mute")));
}

void QMTrackHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    // A 1-pixel darker line along the bottom edge separates the rows.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(22, 22, 22));
    if (m_iconName.isEmpty())
        return;
    const QPixmap icon = QMTimelineIcons::image(m_iconName);
    const QSizeF size = icon.deviceIndependentSize();
    // The icon is drawn at most 16 pixels square and is never scaled up. For example, a 24-pixel
    // image is drawn at 16 and a 12-pixel one at 12. In a 40-pixel-tall row a 16-pixel icon sits
    // at y 12.
    const qreal side = qMin<qreal>(kIconSize, qMin(size.width(), size.height()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(kIconX, (height() - side) / 2.0, side, side), icon, QRectF(QPointF(), icon.size()));
}

void QMTrackHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void QMTrackHeaderView::placeButton()
{
    // The button sits at x 36 and is centred vertically: at y 10 in a 40-pixel-tall row.
    if (m_musicBtn)
        m_musicBtn->move(kButtonX, (height() - kButtonSize) / 2);
}
