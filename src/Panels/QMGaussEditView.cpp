#include "Panels/QMGaussEditView.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/Widgets/QMHoverButton.h"
#include "Engine/Widgets/QMNibView.h"
#include "Engine/Widgets/QMSlider.h"
#include "Panels/QMEditFooter.h"
#include "Panels/QMEditPictureArea.h"
#include "Panels/QMRegionBoxGeometry.h"
#include "Panels/QMdraDEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMDragBoxGeometry.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNewBoxWidth = 120;
constexpr double kNewBoxHeight = 100;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;

QMAVMainItem *blurMainItem(const QMAVBaseItemPtr &item)
{
    return dynamic_cast<QMAVMainItem *>(item.get());
}

QString levelText(double value)
{
    return QString::number(int(std::trunc(value)));
}

} // namespace

QMGaussEditView::QMGaussEditView(QWidget *parent)
    : QMBasicEditView(parent)
{
}

QMGaussEditView::~QMGaussEditView() = default;

void QMGaussEditView::buildInterface()
{
    QMBasicEditView::buildInterface();
    m_cutBgView = new QMEditPictureArea(this);
    connect(m_cutBgView, &QMEditPictureArea::pictureFrameChanged, this, [this] { loadImageView(); });
    const ValueRow row = makeValueRow(this, 0.0, 100.0);
    m_sizeLabel = row.caption;
    m_sizeValueSlider = row.slider;
    m_sizeValue = row.value;
    connect(m_sizeValueSlider, &QMSlider::valueChangedByUser, this, [this] { sizeValueChanged(); });
    m_addItemBtn = loadForNib<QMHoverButton>(this);
    m_deleteItemBtn = loadForNib<QMHoverButton>(this);
    m_addItemBtn->setAction([this](QMHoverButton *) { clickAdd(); });
    m_deleteItemBtn->setAction([this](QMHoverButton *) { clickDelete(); });
    m_footer = new QMEditFooter(this, false);
    m_footer->setActions({}, [this] { clickCancel(); }, [this] { clickSure(); });
}

void QMGaussEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    loadUI();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { luangrageChange(); });
    luangrageChange();
}

void QMGaussEditView::loadUI()
{
    setColor(panelColor());
    m_footer->applyLook();
    m_cutBgView->setColor(panelColor());
    m_sizeValue->setText(QStringLiteral("10"));
    applySecondaryLook(m_addItemBtn);
    applySecondaryLook(m_deleteItemBtn);
    updateButtons();
}

void QMGaussEditView::luangrageChange()
{
    m_footer->retitle();
    m_addItemBtn->setTitle(lang("add"));
    m_deleteItemBtn->setTitle(lang("delete"));
    m_sizeLabel->setText(lang("percent"));
    m_cutBgView->retitle();
}

QMHoverButton *QMGaussEditView::cancelBtn() const
{
    return m_footer->cancelBtn();
}

QMHoverButton *QMGaussEditView::sureBtn() const
{
    return m_footer->sureBtn();
}

QList<QMdraDEditView *> QMGaussEditView::dragViews() const
{
    QList<QMdraDEditView *> boxes;
    for (const QPointer<QMdraDEditView> &box : m_dragViews)
        if (box)
            boxes.append(box);
    return boxes;
}

void QMGaussEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    if (baseItem() || !item)
        return; // one item per panel
    // The snapshot first: Cancel puts back the item as it was before the panel touched it.
    setBoundItem(item, true);
    QMAVMainItem *main = blurMainItem(item);
    if (main) {
        m_sizeValueSlider->setDoubleValue(main->gaussLevel());
        m_sizeValue->setText(levelText(m_sizeValueSlider->doubleValue()));
        m_itemFramesCopy = main->gaussAreas();
        m_gaussLevelCopy = main->gaussLevel();
        // The areas are measured on the whole picture as the file stores it:
        // the preview shows the clip unturned and uncropped meanwhile, while
        // the item keeps its own turn and crop for a save in between.
        QMAVBuilder &builder = QMAVBuilder::sharedInstance();
        if (builder.editItem() == item)
            builder.setEditLook({.defaultRotation = true, .withoutCrop = true});
    }
    m_cutBgView->setItem(item);
    loadImageView();
}

void QMGaussEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMGaussEditView::layoutParts()
{
    if (!m_footer)
        return;
    m_footer->placeAtBottomOf(this);
    const int buttonsTop = m_footer->y() - kButtonHeight - 8;
    m_addItemBtn->setGeometry(kSideInset, buttonsTop, kButtonWidth, kButtonHeight);
    m_deleteItemBtn->setGeometry(kSideInset + kButtonWidth + 12, buttonsTop, kButtonWidth, kButtonHeight);
    const int rowTop = buttonsTop - kValueRowHeight - 4;
    placeValueRow({m_sizeLabel, m_sizeValueSlider, m_sizeValue}, kSideInset, width() - kSideInset, rowTop);
    m_cutBgView->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, rowTop - 8 - 1));
}

QMdraDEditView *QMGaussEditView::makeBox(const QRectF &frame)
{
    auto *box = new QMdraDEditView(m_cutBgView);
    box->setDelegate(this);
    box->setMaxFrame(m_cutBgView->outsetFrame());
    box->setFrame(frame);
    box->setUpdataFrame(QMDragBoxGeometry::contentForFrame(frame));
    box->show();
    box->raise(); // the last one made lies on top
    return box;
}

void QMGaussEditView::loadImageView()
{
    QMAVMainItem *main = blurMainItem(baseItem());
    const QRectF outset = m_cutBgView->outsetFrame();
    if (!main || outset.isEmpty()) {
        for (QMdraDEditView *box : dragViews())
            box->hide();
        updateButtons();
        return;
    }
    if (!m_boxesLoaded) {
        m_boxesLoaded = true;
        // The item's list is front last: the last area becomes the front box, on top.
        for (const QRectF &area : main->gaussAreas()) {
            const std::optional<QRectF> onArea = m_cutBgView->areaRectForPictureRect(area);
            QMdraDEditView *box = makeBox(QMDragBoxGeometry::frameForContent(*onArea));
            m_pictureRects.insert(box, area);
            m_dragViews.prepend(box);
        }
    } else {
        // Same boxes, same order, each on its area at the picture's new place.
        for (QMdraDEditView *box : dragViews()) {
            const std::optional<QRectF> onArea = m_cutBgView->areaRectForPictureRect(m_pictureRects.value(box));
            box->setMaxFrame(outset);
            box->setFrame(QMDragBoxGeometry::frameForContent(*onArea));
            box->setUpdataFrame(*onArea);
            box->show();
        }
    }
    updateButtons();
}

void QMGaussEditView::updateButtons()
{
    const bool picture = m_cutBgView && !m_cutBgView->outsetFrame().isEmpty();
    m_addItemBtn->setEnabled(picture && blurMainItem(baseItem()));
    m_deleteItemBtn->setEnabled(picture && !dragViews().isEmpty());
    m_deleteItemBtn->setEnabledToAlpha(m_deleteItemBtn->isEnabled());
    m_addItemBtn->setEnabledToAlpha(m_addItemBtn->isEnabled());
}

void QMGaussEditView::reloadGaussData()
{
    QMAVMainItem *main = blurMainItem(baseItem());
    if (!main || !m_cutBgView->hasPicture())
        return;
    const QSizeF picture = m_cutBgView->pictureSize();
    const QSizeF engine = main->defaultSize();
    if (engine.width() > 0 && engine.height() > 0)
        main->setScaleSize(QSizeF(picture.width() / engine.width(), picture.height() / engine.height()));
    QList<QRectF> areas;
    for (QMdraDEditView *box : dragViews()) {
        const std::optional<QRectF> area = m_cutBgView->pictureRectForAreaRect(box->updataFrame());
        if (!area)
            return;
        m_pictureRects.insert(box, *area);
        areas.prepend(*area);
    }
    main->setGaussAreas(areas);
    noteLiveChange();
}

void QMGaussEditView::clickAdd()
{
    const QRectF outset = m_cutBgView->outsetFrame();
    if (outset.isEmpty() || !blurMainItem(baseItem()))
        return;
    QList<QRectF> frames;
    for (QMdraDEditView *box : dragViews())
        frames.append(box->frame());
    // On the picture, so that the area written is the one the box shows, and clear of the other areas.
    const QRectF frame = QMRegionBoxGeometry::newBoxFrame(outset, QSizeF(kNewBoxWidth, kNewBoxHeight), frames);
    m_dragViews.prepend(makeBox(frame));
    updateButtons();
    reloadGaussData();
}

void QMGaussEditView::clickDelete()
{
    const QList<QMdraDEditView *> boxes = dragViews();
    if (boxes.isEmpty())
        return;
    QMdraDEditView *front = boxes.first();
    m_dragViews.removeAll(front);
    m_pictureRects.remove(front);
    front->hide();
    front->setDelegate(nullptr);
    front->deleteLater();
    updateButtons();
    reloadGaussData();
}

void QMGaussEditView::dragEditViewDown(QMBasicDragView *view)
{
    auto *box = qobject_cast<QMdraDEditView *>(view);
    if (box && m_dragViews.contains(box)) {
        m_dragViews.removeAll(box);
        m_dragViews.prepend(box);
        box->raise();
    }
    QMAVVideoPlayer::sharedInstance().pause();
}

void QMGaussEditView::dragEditView_updataFrame(QMBasicDragView *, const QRectF &)
{
    reloadGaussData();
    QMAVVideoPlayer::sharedInstance().pause();
}

void QMGaussEditView::sizeValueChanged()
{
    QMAVMainItem *main = blurMainItem(baseItem());
    const double value = double(float(m_sizeValueSlider->doubleValue()));
    m_sizeValue->setText(levelText(value));
    if (!main)
        return;
    main->setGaussLevel(value);
    noteLiveChange();
}

void QMGaussEditView::removeBoxes()
{
    for (QMdraDEditView *box : dragViews()) {
        box->hide();
        box->setDelegate(nullptr);
        box->deleteLater();
    }
    m_dragViews.clear();
    m_pictureRects.clear();
}

void QMGaussEditView::clickCancel()
{
    if (singleItemEditFinished())
        return;
    hide();
    removeBoxes();
    // Level, areas and picture size as at binding, bit for bit.
    restoreBinding();
    finishSingleItemEdit();
    postWithItem(NotificationNames::KNotificationEndEdit);
}

void QMGaussEditView::clickSure()
{
    if (singleItemEditFinished())
        return;
    hide();
    removeBoxes();
    finishSingleItemEdit();
    postWithItem(NotificationNames::KNotificationEndEdit);
}

void QMGaussEditView::removeView()
{
    finishSingleItemEdit();
    QMBasicEditView::removeView();
}
