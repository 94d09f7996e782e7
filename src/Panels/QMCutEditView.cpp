/*
 * Runs the crop panel: one drag box on the picture area, whose content rectangle becomes the main
 * item's crop frame, and a keep-aspect-ratio check box. buildControls and loadUI make and style
 * the check box, and bindItem reads its state and the starting crop. placeControls puts the check
 * box above the footer. placeRegions creates the box once and sizes it to the current crop. Each
 * move of the box goes through writeCrop, which converts area units to picture units, stores the
 * crop and the picture scale, and notes a live change.
 */
#include "Panels/QMCutEditView.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Widgets/QMCheckHoverButton.h"
#include "Widgets/QMNibView.h"
#include "Panels/QMEditPictureArea.h"
#include "Panels/QMRegionBoxGeometry.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"

namespace {

constexpr int kCheckHeight = 24;

// The crop as measured on a picture of @p picture units (crops are kept in
// units of scaleSize × defaultSize; the two agree unless the picture changed).
QRectF cropOnPicture(const QMAVMainItem &item, const QSizeF &picture)
{
    const QRectF crop = item.cropFrame();
    const QSizeF measured(item.scaleSize().width() * item.defaultSize().width(),
                          item.scaleSize().height() * item.defaultSize().height());
    // The crop is returned unchanged when the measured size is zero, negative or NaN, or already
    // equals the picture.
    if (!(measured.width() > 0) || !(measured.height() > 0) || measured == picture)
        return crop;
    // Example: measured 1920 × 1080 against a 960 × 540 picture gives factors of 0.5, so a crop at
    // (100, 50, 800, 400) becomes (50, 25, 400, 200).
    const double fx = picture.width() / measured.width();
    const double fy = picture.height() / measured.height();
    return QRectF(crop.x() * fx, crop.y() * fy, crop.width() * fx, crop.height() * fy);
}

} // namespace

QMCutEditView::QMCutEditView(QWidget *parent)
    : QMRegionEditView(parent, {.defaultRotation = true, .withoutCrop = false})
{
}

QMCutEditView::~QMCutEditView() = default;

void QMCutEditView::buildControls()
{
    m_checkRatioBtn = loadForNib<QMCheckHoverButton>(this);
    m_checkRatioBtn->setAction([this](QMHoverButton *) { actionForRatio(); });
}

void QMCutEditView::loadUI()
{
    QMRegionEditView::loadUI();
    const QPixmap box = QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("boxCheck")));
    const QPixmap boxOn = QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("boxCheckHover")));
    m_checkRatioBtn->setImage(box);
    m_checkRatioBtn->setHoverImage(boxOn);
    m_checkRatioBtn->setDownImage(boxOn);
    m_checkRatioBtn->setCheckOnImage(boxOn);
    const QColor accent(98, 164, 224);
    m_checkRatioBtn->setTitleColor(captionColor());
    m_checkRatioBtn->setTitleHoverColor(accent);
    m_checkRatioBtn->setTitleDownColor(accent);
    m_checkRatioBtn->setTitleFont(QMDialogLook::systemFont(13));
    m_checkRatioBtn->setState(QMCheckHoverButton::Off);
}

void QMCutEditView::luangrageChange()
{
    QMRegionEditView::luangrageChange();
    m_checkRatioBtn->setTitle(lang("keep_aspect_ratio"));
}

void QMCutEditView::bindItem(QMAVMainItem *main)
{
    if (main)
        m_checkRatioBtn->setState(main->keepAspectRatio() ? QMCheckHoverButton::On : QMCheckHoverButton::Off);
    // With no item, the remembered crop is the empty rectangle.
    m_originalCropFrame = main ? main->cropFrame() : QRectF();
}

int QMCutEditView::placeControls(int footerTop)
{
    // Answers the check box's top, so the space above it ends there.
    const int checkTop = footerTop - kCheckHeight - 8;
    m_checkRatioBtn->setGeometry(kSideInset, checkTop, std::max(0, width() - 2 * kSideInset), kCheckHeight);
    return checkTop;
}

QList<QMdraDEditView *> QMCutEditView::regionBoxes() const
{
    if (!m_dragView)
        return {};
    return {m_dragView.data()};
}

void QMCutEditView::placeRegions(QMAVMainItem &main, const QRectF &outset)
{
    // The box is made once; later calls only move it.
    if (!m_dragView) {
        m_dragView = makeRegionBox();
        // The lock the check box shows, without reshaping the stored crop.
        m_dragView->QMBasicDragView::setKeepAspectRatio(main.keepAspectRatio());
        m_dragView->setEditScale(QMRegionBoxGeometry::editScaleForRatio(QMAVBuilder::sharedInstance().preViewRatio()));
    }
    // Without a usable crop, or with one lying wholly off the picture, the box takes the outset
    // frame.
    QRectF frame = outset;
    const QRectF crop = cropOnPicture(main, cutBgView()->pictureSize());
    if (crop.width() > 0 && crop.height() > 0) {
        const QRectF onArea = *cutBgView()->areaRectForPictureRect(crop);
        // A crop reaching outside the picture shows as much of it as lies on the picture.
        const QRectF inside = onArea.intersected(cutBgView()->pictureFrame());
        if (!inside.isEmpty())
            frame = QMDragBoxGeometry::frameForContent(inside);
    }
    placeRegionBox(m_dragView, frame);
}

void QMCutEditView::writeCrop(const QRectF &content)
{
    QMAVMainItem *main = mainItem();
    const std::optional<QRectF> crop = cutBgView()->pictureRectForAreaRect(content);
    // Nothing is written when no main item is bound or the content does not map to picture units.
    if (!main || !crop)
        return;
    main->setCropFrame(*crop);
    writePictureScale(*main);
    noteLiveChange();
}

void QMCutEditView::regionMoved(QMdraDEditView *box, const QRectF &content)
{
    // Only the panel's own box writes the crop; other boxes and null are ignored.
    if (box && box == m_dragView)
        writeCrop(content);
}

void QMCutEditView::actionForRatio()
{
    // The button has toggled its own state already.
    const bool keep = m_checkRatioBtn->state() == QMCheckHoverButton::On;
    QMAVMainItem *main = mainItem();
    if (!main)
        return;
    // The item takes the new lock, and the change is noted even when no box shows.
    main->setKeepAspectRatio(keep);
    noteLiveChange();
    if (!m_dragView || !m_dragView->isVisible())
        return;
    const QRectF before = m_dragView->frame();
    m_dragView->setKeepAspectRatio(keep);
    // The box shows the locked crop: the item gets it now, not only at the next drag.
    if (m_dragView->frame() != before) {
        // The reshaped frame's content is stored in the box and written as the crop.
        m_dragView->setUpdataFrame(QMDragBoxGeometry::contentForFrame(m_dragView->frame()));
        writeCrop(m_dragView->updataFrame());
    }
}
