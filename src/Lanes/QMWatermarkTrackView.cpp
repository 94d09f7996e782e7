/*
 * Draws the clip card used for pictures, photo layers, text, overlays and filters: a dark card
 * with an icon, the clip's name and, for pictures, a motion badge. setTrackItem picks the icon and
 * the title's left offset according to the item's kind. Pictures load their icon in the
 * background, while templates use fixed timeline icons drawn in a small fixed rectangle. Painting
 * refreshes the title from the item and scales a picture to cover its square. A move that keeps
 * the size skips the relayout, and a trim resizes the card and then notifies the lane.
 */
#include "Lanes/QMWatermarkTrackView.h"

#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Lanes/QMClipLabel.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMPictureIcons.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTimelineIcons.h"
#include "Controls/QMDrawFieldView.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

// The card colour lies under everything. Picture titles start 80 points in, past the picture
// square, and titles are 18 high.
const QColor kPictureCardBackground(41, 48, 67);
constexpr double kPictureTitleLeft = 80.0;
constexpr int kPictureTitleHeight = 18;

} // namespace

QMWatermarkTrackView::QMWatermarkTrackView(QWidget *parent)
    : QMBasicTrackView(parent)
{
}

void QMWatermarkTrackView::buildInterface()
{
    QMBasicTrackView::buildInterface();
    m_dragTitleLabel = new QMDrawFieldView(this);
    m_dragTitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_motionView = new QLabel(this);
    m_motionView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_motionView->setPixmap(QMTimelineIcons::image(QStringLiteral("trackMotionBadge")));
    m_motionView->hide();
    // The title and badge sit under the grab area and ignore the mouse, so grabs and trims still
    // reach the clip.
    stackUnderGrabArea({m_dragTitleLabel, m_motionView});
}

void QMWatermarkTrackView::awakeFromNib()
{
    QMBasicTrackView::awakeFromNib();
}

void QMWatermarkTrackView::setTrackItem(const QMAVBaseItemPtr &item)
{
    QMBasicTrackView::setTrackItem(item);
    if (!item)
        return;
    const auto photo = std::dynamic_pointer_cast<QMAVPhotoItem>(item);
    const auto layer = std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item);
    if (photo || layer) {
        // Read in the background once per file; the card shows it when it is there.
        const QString path = item->assetPath();
        // The icon call returns what is ready now and calls back when the background read ends.
        // The callback applies the icon only if the view still shows an item with the same path,
        // since the view may have been given another item in the meantime.
        m_iconImage = QMPictureIcons::icon(path, this, [this, path](const QImage &icon) {
            const QMAVBaseItemPtr shown = trackItem();
            if (shown && shown->assetPath() == path) {
                m_iconImage = icon;
                update();
            }
        });
        m_titleLeft = kPictureTitleLeft;
        m_templateCard = false;
        // The badge shows for any non-zero animation type, whichever of the two picture kinds the
        // item is.
        const int motion = photo ? photo->animationType() : layer->animationType();
        m_motionView->setVisible(motion != 0);
    } else if (const auto text = std::dynamic_pointer_cast<QMAVRichTextItem>(item)) {
        m_iconImage = QMTimelineIcons::image(QStringLiteral("trackTextCard")).toImage();
        m_templateCard = true;
    } else if (const auto overlay = std::dynamic_pointer_cast<QMAVOverLayerItem>(item)) {
        m_iconImage = QMTimelineIcons::image(QStringLiteral("trackOverlayCard")).toImage();
        m_templateCard = true;
    } else if (const auto filter = std::dynamic_pointer_cast<QMAVFilterItem>(item)) {
        m_iconImage = QMTimelineIcons::image(QStringLiteral("trackFiltersCard")).toImage();
        m_templateCard = true;
    } else {
        // Any other item kind keeps only the base setup: its icon, title and badge are not
        // changed.
        return;
    }
    // Template icons end near x 23, so their title starts at 28.
    if (m_templateCard)
        m_titleLeft = 28.0;
    m_dragTitleLabel->setTitle(QMClipLabel::text(*item));
    followSelection();
    placeTitle();
    update();
}

QRectF QMWatermarkTrackView::iconRect() const
{
    if (m_templateCard)
        return QRectF(2, 4, 21, 24);
    // A picture uses a square as tall as the card, at its left edge.
    return QRectF(0, 0, height(), height());
}

void QMWatermarkTrackView::placeTitle()
{
    // For example, a card 200 by 60 with a title left of 80 puts the title at (80, 40), 116 wide
    // and 18 high, and puts the badge at (178, 2).
    const int left = int(m_titleLeft);
    m_dragTitleLabel->setFrame(QRect(left, std::max(0, height() - kPictureTitleHeight - 2),
                                     std::max(0, width() - left - 4), kPictureTitleHeight));
    m_motionView->setGeometry(std::max(0, width() - 22), 2, 18, 18);
}

void QMWatermarkTrackView::paintEvent(QPaintEvent *)
{
    // The name is read again at every drawing: an item's new name shows at once.
    if (const QMAVBaseItemPtr item = trackItem()) {
        const QString label = QMClipLabel::text(*item);
        if (label != m_dragTitleLabel->title())
            m_dragTitleLabel->setTitle(label);
    }
    QPainter painter(this);
    painter.fillRect(rect(), kPictureCardBackground);
    if (m_iconImage.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = iconRect();
    if (m_templateCard) {
        painter.drawImage(target, m_iconImage);
        return;
    }
    // The picture fills its square; what overflows is clipped.
    const double scale = std::max(target.width() / m_iconImage.width(), target.height() / m_iconImage.height());
    const QSizeF drawn(m_iconImage.width() * scale, m_iconImage.height() * scale);
    painter.setClipRect(target.intersected(QRectF(rect())));
    painter.drawImage(QRectF(target.center().x() - drawn.width() / 2, target.center().y() - drawn.height() / 2,
                             drawn.width(), drawn.height()),
                      m_iconImage);
}

void QMWatermarkTrackView::setFrame(const QRectF &f)
{
    const QSize before = size();
    QMBasicTrackView::setFrame(f);
    // A clip that only moved keeps its title and badge where they are.
    if (size() == before && m_framed)
        return;
    m_framed = true;
    placeTitle();
    placeBadgeForWidth();
}

void QMWatermarkTrackView::removeMotion()
{
    // The badge is hidden only if the command removed the motion.
    if (QMTrackManager::trackManager().commands().removeMotion(trackItem()))
        m_motionView->hide();
}

// ---- Trims ----------------------------------------------------------------------------------------

void QMWatermarkTrackView::setMovedLeftFrame(const QRectF &f)
{
    // Both trim edges resize the card in the same way and then notify the lane of the live trim.
    setFrame(f);
    notifyLaneOfTrim();
}

void QMWatermarkTrackView::setMovedFrame(const QRectF &f)
{
    setFrame(f);
    notifyLaneOfTrim();
}
