#include "Panels/QMCutEditView.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/Widgets/QMCheckHoverButton.h"
#include "Engine/Widgets/QMNibView.h"
#include "Panels/QMEditFooter.h"
#include "Panels/QMEditPictureArea.h"
#include "Panels/QMRegionBoxGeometry.h"
#include "Panels/QMdraDEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Utils/Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"

namespace {

constexpr int kCheckHeight = 24;

QMAVMainItem *cutMainItem(const QMAVBaseItemPtr &item)
{
    return dynamic_cast<QMAVMainItem *>(item.get());
}

// The crop as measured on a picture of @p picture units (crops are kept in
// units of scaleSize × defaultSize; the two agree unless the picture changed).
QRectF cropOnPicture(const QMAVMainItem &item, const QSizeF &picture)
{
    const QRectF crop = item.cropFrame();
    const QSizeF measured(item.scaleSize().width() * item.defaultSize().width(),
                          item.scaleSize().height() * item.defaultSize().height());
    if (!(measured.width() > 0) || !(measured.height() > 0) || measured == picture)
        return crop;
    const double fx = picture.width() / measured.width();
    const double fy = picture.height() / measured.height();
    return QRectF(crop.x() * fx, crop.y() * fy, crop.width() * fx, crop.height() * fy);
}

} // namespace

QMCutEditView::QMCutEditView(QWidget *parent)
    : QMBasicEditView(parent)
{
}

QMCutEditView::~QMCutEditView() = default;

void QMCutEditView::buildInterface()
{
    QMBasicEditView::buildInterface();
    m_cutBgView = new QMEditPictureArea(this);
    connect(m_cutBgView, &QMEditPictureArea::pictureFrameChanged, this, [this] { loadImageView(); });
    m_checkRatioBtn = loadForNib<QMCheckHoverButton>(this);
    m_checkRatioBtn->setAction([this](QMHoverButton *) { actionForRatio(); });
    m_footer = new QMEditFooter(this, false);
    m_footer->setActions({}, [this] { actionForCancel(); }, [this] { actionForSure(); });
}

void QMCutEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    loadUI();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { luangrageChange(); });
    luangrageChange();
}

void QMCutEditView::loadUI()
{
    setColor(panelColor());
    m_footer->applyLook();
    m_cutBgView->setColor(panelColor());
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
    m_footer->retitle();
    m_checkRatioBtn->setTitle(lang("keep_aspect_ratio"));
    m_cutBgView->retitle();
}

QMHoverButton *QMCutEditView::cancelBtn() const
{
    return m_footer->cancelBtn();
}

QMHoverButton *QMCutEditView::sureBtn() const
{
    return m_footer->sureBtn();
}

void QMCutEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    if (baseItem() || !item)
        return; // one item per panel
    // The snapshot first: Cancel puts back the item as it was before the panel touched it.
    setBoundItem(item, true);
    QMAVMainItem *main = cutMainItem(item);
    if (main)
        m_checkRatioBtn->setState(main->keepAspectRatio() ? QMCheckHoverButton::On : QMCheckHoverButton::Off);
    m_originalCropFrame = main ? main->cropFrame() : QRectF();
    // The box lies on the picture as the file stores it: the preview shows the
    // clip at its default turn meanwhile. The item keeps its own turn, so a
    // save while the panel is open writes the clip as it is.
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    if (main && builder.editItem() == item)
        builder.setEditLook({.defaultRotation = true, .withoutCrop = false});
    m_cutBgView->setItem(item);
    loadImageView();
}

void QMCutEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMCutEditView::layoutParts()
{
    if (!m_footer)
        return;
    m_footer->placeAtBottomOf(this);
    const int checkTop = m_footer->y() - kCheckHeight - 8;
    m_checkRatioBtn->setGeometry(kSideInset, checkTop, std::max(0, width() - 2 * kSideInset), kCheckHeight);
    m_cutBgView->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, checkTop - 8 - 1));
}

void QMCutEditView::loadImageView()
{
    QMAVMainItem *main = cutMainItem(baseItem());
    const QRectF outset = m_cutBgView->outsetFrame();
    if (!main || outset.isEmpty()) {
        // No picture: no box to drag, nothing is written.
        if (m_dragView)
            m_dragView->hide();
        return;
    }
    if (!m_dragView) {
        m_dragView = new QMdraDEditView(m_cutBgView);
        m_dragView->setDelegate(this);
        // The lock the check box shows, without reshaping the stored crop.
        m_dragView->QMBasicDragView::setKeepAspectRatio(main->keepAspectRatio());
        m_dragView->setEditScale(QMRegionBoxGeometry::editScaleForRatio(QMAVBuilder::sharedInstance().preViewRatio()));
    }
    m_dragView->setMaxFrame(outset);
    QRectF frame = outset;
    const QRectF crop = cropOnPicture(*main, m_cutBgView->pictureSize());
    if (crop.width() > 0 && crop.height() > 0) {
        const QRectF onArea = *m_cutBgView->areaRectForPictureRect(crop);
        // A crop reaching outside the picture shows as much of it as lies on the picture.
        const QRectF inside = onArea.intersected(m_cutBgView->pictureFrame());
        if (!inside.isEmpty())
            frame = QMDragBoxGeometry::frameForContent(inside);
    }
    m_dragView->setFrame(frame);
    m_dragView->setUpdataFrame(QMDragBoxGeometry::contentForFrame(frame));
    m_dragView->show();
    m_dragView->raise();
}

void QMCutEditView::writeCrop(const QRectF &content)
{
    QMAVMainItem *main = cutMainItem(baseItem());
    const std::optional<QRectF> crop = m_cutBgView->pictureRectForAreaRect(content);
    if (!main || !crop)
        return;
    main->setCropFrame(*crop);
    const QSizeF picture = m_cutBgView->pictureSize();
    const QSizeF engine = main->defaultSize();
    if (engine.width() > 0 && engine.height() > 0)
        main->setScaleSize(QSizeF(picture.width() / engine.width(), picture.height() / engine.height()));
    noteLiveChange();
}

void QMCutEditView::dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect)
{
    if (view != m_dragView)
        return;
    writeCrop(rect);
    QMAVVideoPlayer::sharedInstance().pause();
}

void QMCutEditView::dragEditViewDown(QMBasicDragView *)
{
    QMAVVideoPlayer::sharedInstance().pause();
}

void QMCutEditView::actionForRatio()
{
    // The button has toggled its own state already.
    const bool keep = m_checkRatioBtn->state() == QMCheckHoverButton::On;
    QMAVMainItem *main = cutMainItem(baseItem());
    if (!main)
        return;
    main->setKeepAspectRatio(keep);
    noteLiveChange();
    if (!m_dragView || !m_dragView->isVisible())
        return;
    const QRectF before = m_dragView->frame();
    m_dragView->setKeepAspectRatio(keep);
    // The box shows the locked crop: the item gets it now, not only at the next drag.
    if (m_dragView->frame() != before) {
        m_dragView->setUpdataFrame(QMDragBoxGeometry::contentForFrame(m_dragView->frame()));
        writeCrop(m_dragView->updataFrame());
    }
}

void QMCutEditView::finishEdit()
{
    if (m_finished)
        return;
    m_finished = true;
    // The edit look goes with the edit mode: the preview shows the clip's own turn again.
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    if (builder.editItem() == baseItem())
        builder.endEdit();
}

void QMCutEditView::actionForCancel()
{
    if (m_finished)
        return;
    hide();
    // Crop, lock and picture size as at binding, bit for bit.
    restoreBinding();
    finishEdit();
    postWithItem(NotificationNames::KNotificationEndEdit);
}

void QMCutEditView::actionForSure()
{
    if (m_finished)
        return;
    hide();
    finishEdit();
    postWithItem(NotificationNames::KNotificationEndEdit);
}

void QMCutEditView::removeView()
{
    finishEdit();
    QMBasicEditView::removeView();
}
