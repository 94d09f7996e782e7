#include "Panels/QMRegionEditView.h"

#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Panels/QMEditFooter.h"
#include "Panels/QMEditPictureArea.h"
#include "Panels/QMdraDEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMDragBoxGeometry.h"

#include <algorithm>

QMRegionEditView::QMRegionEditView(QWidget *parent, QMAVBuilder::EditLook editLook)
    : QMBasicEditView(parent)
    , m_editLook(editLook)
{
}

QMRegionEditView::~QMRegionEditView() = default;

void QMRegionEditView::buildInterface()
{
    QMBasicEditView::buildInterface();
    m_cutBgView = new QMEditPictureArea(this);
    connect(m_cutBgView, &QMEditPictureArea::pictureFrameChanged, this, [this] { loadImageView(); });
    buildControls();
    m_footer = new QMEditFooter(this, false);
    m_footer->setActions({}, [this] { cancelEdit(); }, [this] { confirmEdit(); });
}

void QMRegionEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    loadUI();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { luangrageChange(); });
    luangrageChange();
}

void QMRegionEditView::loadUI()
{
    setColor(panelColor());
    m_footer->applyLook();
    m_cutBgView->setColor(panelColor());
}

void QMRegionEditView::luangrageChange()
{
    m_footer->retitle();
    m_cutBgView->retitle();
}

QMHoverButton *QMRegionEditView::cancelBtn() const
{
    return m_footer->cancelBtn();
}

QMHoverButton *QMRegionEditView::sureBtn() const
{
    return m_footer->sureBtn();
}

QMAVMainItem *QMRegionEditView::mainItem() const
{
    return dynamic_cast<QMAVMainItem *>(baseItem().get());
}

void QMRegionEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    if (baseItem() || !item)
        return; // one item per panel
    // The snapshot first: Cancel puts back the item as it was before the panel touched it.
    setBoundItem(item, true);
    QMAVMainItem *main = mainItem();
    bindItem(main);
    // The boxes lie on the picture as the file stores it: the preview shows
    // the clip in the panel's look meanwhile, while the item keeps its own
    // turn and crop, so a save while the panel is open writes the clip as it is.
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    if (main && builder.editItem() == item)
        builder.setEditLook(m_editLook);
    m_cutBgView->setItem(item);
    loadImageView();
}

void QMRegionEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMRegionEditView::layoutParts()
{
    if (!m_footer)
        return;
    m_footer->placeAtBottomOf(this);
    const int controlsTop = placeControls(m_footer->y());
    m_cutBgView->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, controlsTop - 8 - 1));
}

void QMRegionEditView::loadImageView()
{
    QMAVMainItem *main = mainItem();
    const QRectF outset = m_cutBgView->outsetFrame();
    if (!main || outset.isEmpty()) {
        // No picture: no box to drag, nothing is written.
        for (QMdraDEditView *box : regionBoxes())
            box->hide();
    } else {
        placeRegions(*main, outset);
    }
    regionsPlaced();
}

QMdraDEditView *QMRegionEditView::makeRegionBox()
{
    auto *box = new QMdraDEditView(m_cutBgView);
    box->setDelegate(this);
    return box;
}

void QMRegionEditView::placeRegionBox(QMdraDEditView *box, const QRectF &frame) const
{
    box->setMaxFrame(m_cutBgView->outsetFrame());
    box->setFrame(frame);
    box->setUpdataFrame(QMDragBoxGeometry::contentForFrame(frame));
    box->show();
    box->raise(); // the last one placed lies on top
}

void QMRegionEditView::writePictureScale(QMAVMainItem &main) const
{
    const QSizeF picture = m_cutBgView->pictureSize();
    const QSizeF engine = main.defaultSize();
    if (engine.width() > 0 && engine.height() > 0)
        main.setScaleSize(QSizeF(picture.width() / engine.width(), picture.height() / engine.height()));
}

void QMRegionEditView::dragEditViewDown(QMBasicDragView *view)
{
    regionPressed(qobject_cast<QMdraDEditView *>(view));
    QMAVVideoPlayer::sharedInstance().pause();
}

void QMRegionEditView::dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect)
{
    regionMoved(qobject_cast<QMdraDEditView *>(view), rect);
    QMAVVideoPlayer::sharedInstance().pause();
}

void QMRegionEditView::cancelEdit()
{
    finish(Finish::Cancel);
}

void QMRegionEditView::confirmEdit()
{
    finish(Finish::OK);
}

void QMRegionEditView::closing()
{
    closeRegions();
}

void QMRegionEditView::restoreValues()
{
    // Everything the panel wrote (and the picture size) as at binding, bit for bit.
    restoreBinding();
}
