#include "Panels/QMImageEditView.h"

#include "Engine/AVEditor/QMAVBaseStackItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/Widgets/QMHoverButton2.h"
#include "Engine/Widgets/QMNibView.h"
#include "Engine/Widgets/QMSlider.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReMaskEntity.h"
#include "Panels/QMMotionEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/Controls/QMEnabledButton.h"
#include "Utils/Controls/QMNotMouseEventView.h"

#include <QLabel>
#include <numbers>

QMImageEditView::QMImageEditView(QWidget *parent)
    : QMBasicEditView(parent)
{
}

QMImageEditView::~QMImageEditView() = default;

void QMImageEditView::buildInterface()
{
    QMBasicEditView::buildInterface();
    m_imageEditBtn = loadForNib<QMEnabledButton>(this);
    m_motionEditBtn = loadForNib<QMEnabledButton>(this);
    m_imageEditBtn->setAction([this](QMHoverButton *) { actionForImageEdit(); });
    m_motionEditBtn->setAction([this](QMHoverButton *) { actionForMotion(); });

    // The sliders run in the item's own units; the texts show them × 50 or × 100.
    m_adjustArea = new QWidget(this);
    m_rotateLabel = makeCaption(m_adjustArea);
    m_rotateLeftBtn = makeIconButton(m_adjustArea, QStringLiteral("editRotateLeft"));
    m_rotateRightBtn = makeIconButton(m_adjustArea, QStringLiteral("editRotateRight"));
    m_mirrorHBtn = makeIconButton(m_adjustArea, QStringLiteral("editMirrorH"));
    m_mirrorVBtn = makeIconButton(m_adjustArea, QStringLiteral("editMirrorV"));
    m_contrast = makeValueRow(m_adjustArea, 0, 2);
    m_saturation = makeValueRow(m_adjustArea, 0, 2);
    m_brightness = makeValueRow(m_adjustArea, -1, 1);
    m_tone = makeValueRow(m_adjustArea, -1, 1);

    m_imageBgView = new QMNotMouseEventView(this);
    m_footView = new QMNotMouseEventView(this);
    m_resetBtn = loadForNib<QMHoverButton>(m_footView);
    m_cancelBtn = loadForNib<QMHoverButton>(m_footView);
    m_sureBtn = loadForNib<QMHoverButton>(m_footView);

    m_rotateLeftBtn->setAction([this](QMHoverButton *) { actionForRotateLeft(); });
    m_rotateRightBtn->setAction([this](QMHoverButton *) { actionForRotateRight(); });
    m_mirrorHBtn->setAction([this](QMHoverButton *) { actionHorizonFlip(); });
    m_mirrorVBtn->setAction([this](QMHoverButton *) { actionForVerticalFlip(); });
    connect(m_contrast.slider, &QMSlider::valueChangedByUser, this, [this] { actionForContrastChanged(); });
    connect(m_saturation.slider, &QMSlider::valueChangedByUser, this, [this] { actionForSaturationChanged(); });
    connect(m_brightness.slider, &QMSlider::valueChangedByUser, this, [this] { actionForBrightnessChanged(); });
    connect(m_tone.slider, &QMSlider::valueChangedByUser, this, [this] { actionForHueChanged(); });
    m_resetBtn->setAction([this](QMHoverButton *) { actionForReset(); });
    m_cancelBtn->setAction([this](QMHoverButton *) { actionForCancel(); });
    m_sureBtn->setAction([this](QMHoverButton *) { actionForSure(); });
}

void QMImageEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    setUI();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::KNotificationEndEdit, [this](const Notification &) { cancelEdit(); });
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { luangrageChange(); });
    luangrageChange();
}

void QMImageEditView::cancelEdit()
{
    hide();
}

void QMImageEditView::setUI()
{
    setColor(panelColor());
    applyTabLook(m_imageEditBtn);
    applyTabLook(m_motionEditBtn);
    m_imageEditBtn->setEnabled(false);
    m_imageEditBtn->setIsHoverStateLock(true);
    m_motionEditBtn->setEnabled(true);
    applySecondaryLook(m_resetBtn);
    applySecondaryLook(m_cancelBtn);
    applyPrimaryLook(m_sureBtn);
    m_imageBgView->setColor(panelColor());
    m_imageBgView->hide();
    m_footView->setColor(panelColor());
}

void QMImageEditView::luangrageChange()
{
    m_saturation.caption->setText(lang("saturation"));
    m_contrast.caption->setText(lang("contracst"));
    m_brightness.caption->setText(lang("brightness"));
    m_tone.caption->setText(lang("hue"));
    m_rotateLabel->setText(lang("rotate"));
    m_resetBtn->setTitle(lang("reset"));
    m_sureBtn->setTitle(lang("ok"));
    m_cancelBtn->setTitle(lang("cancel"));
    if (!baseItem())
        return;
    m_imageEditBtn->setTitle(lang(m_controls.leftTabKey));
    m_motionEditBtn->setTitle(lang(m_controls.rightTabKey));
}

bool QMImageEditView::isPhoto() const
{
    return dynamic_cast<QMAVPhotoItem *>(baseItem().get()) != nullptr;
}

void QMImageEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    setBoundItem(item, false);
    if (!item)
        return;
    // Anything that is not a photo of the main track is handled as a picture layer.
    m_controls = QMEditPanelRules::controlsFor(isPhoto() ? QMEditPanelRules::ItemKind::MainPhoto
                                                         : QMEditPanelRules::ItemKind::PhotoLayer);
    if (!isPhoto()) {
        showMotionChooser(false);
        m_imageBgView->show();
    } else {
        loadValues();
    }
    luangrageChange();
    takeSnapshot();
}

void QMImageEditView::loadValues()
{
    auto *photo = dynamic_cast<QMAVMainItem *>(baseItem().get());
    if (!photo)
        return;
    m_contrast.slider->setDoubleValue(photo->contrast());
    m_contrast.value->setText(
        QMEditPanelRules::scaledText(m_contrast.slider->doubleValue(), QMEditPanelRules::kContrastFactor));
    m_brightness.slider->setDoubleValue(photo->brightness());
    m_brightness.value->setText(
        QMEditPanelRules::scaledText(m_brightness.slider->doubleValue(), QMEditPanelRules::kBrightnessFactor));
    m_saturation.slider->setDoubleValue(photo->saturation());
    m_saturation.value->setText(
        QMEditPanelRules::scaledText(m_saturation.slider->doubleValue(), QMEditPanelRules::kSaturationFactor));
    m_tone.slider->setDoubleValue(photo->hue());
    m_tone.value->setText(QMEditPanelRules::scaledText(m_tone.slider->doubleValue(), QMEditPanelRules::kHueFactor));
}

// ---- Tabs and choosers --------------------------------------------------------------------------

QMMotionEditView *QMImageEditView::makeChooser()
{
    auto *chooser = loadForNib<QMMotionEditView>(this);
    chooser->setGeometry(chooserRect(this, m_footView->y()));
    chooser->hide();
    return chooser;
}

QMMotionEditView *QMImageEditView::motionEditView()
{
    if (!m_motionEditView)
        m_motionEditView = makeChooser();
    return m_motionEditView;
}

QMMotionEditView *QMImageEditView::maskEditView()
{
    if (!m_maskEditView)
        m_maskEditView = makeChooser();
    return m_maskEditView;
}

void QMImageEditView::showMotionChooser(bool forPhoto)
{
    QMMotionEditView *chooser = motionEditView();
    chooser->setEditList(QMPlistHelper::instance().imageMotionArray());
    const QPointer<QMImageEditView> panel(this);
    chooser->setCheckBlcok([panel, forPhoto](const QMEditBasicEntityPtr &entity) {
        if (!panel)
            return;
        if (forPhoto)
            panel->photoMotionPressed(entity);
        else
            panel->layerMotionPressed(entity);
    });
    m_imageBgView->raise();
    chooser->show();
    chooser->raise();
}

void QMImageEditView::actionForImageEdit()
{
    m_imageEditBtn->setEnabled(false);
    m_motionEditBtn->setEnabled(true);
    if (isPhoto()) {
        m_imageBgView->hide();
        if (m_motionEditView)
            m_motionEditView->hide();
    } else {
        // The callback set at binding stays.
        QMMotionEditView *chooser = motionEditView();
        chooser->setEditList(QMPlistHelper::instance().imageMotionArray());
        chooser->show();
        chooser->raise();
        if (m_maskEditView)
            m_maskEditView->hide();
    }
}

void QMImageEditView::actionForMotion()
{
    m_imageEditBtn->setEnabled(true);
    m_motionEditBtn->setEnabled(false);
    if (!isPhoto()) {
        QMMotionEditView *chooser = maskEditView();
        chooser->setEditList(QMPlistHelper::instance().imageMaskArray());
        chooser->show();
        chooser->raise();
        if (m_motionEditView)
            m_motionEditView->hide();
        const QPointer<QMImageEditView> panel(this);
        chooser->setCheckBlcok([panel](const QMEditBasicEntityPtr &entity) {
            if (panel)
                panel->maskPressed(entity);
        });
    } else {
        m_imageBgView->show();
        showMotionChooser(true);
        if (m_maskEditView)
            m_maskEditView->hide();
    }
}

void QMImageEditView::photoMotionPressed(const QMEditBasicEntityPtr &entity)
{
    const auto motion = std::dynamic_pointer_cast<QMImageMotionEntity>(entity);
    auto *photo = dynamic_cast<QMAVMainItem *>(baseItem().get());
    if (!motion || !photo)
        return;
    photo->setAnimationType(int(motion->motionType()));
    QMAVVideoPlayer::sharedInstance().replay();
    postWithItem(NotificationNames::KNotificationEditReloadVideo);
}

void QMImageEditView::layerMotionPressed(const QMEditBasicEntityPtr &entity)
{
    const auto motion = std::dynamic_pointer_cast<QMImageMotionEntity>(entity);
    auto *layer = dynamic_cast<QMAVBaseStackItem *>(baseItem().get());
    if (!motion || !layer)
        return;
    layer->setAnimationType(int(motion->motionType()));
    postWithItem(NotificationNames::NotificationAddImageAnimation);
    postWithItem(NotificationNames::KNotificationEditReloadVideo);
}

void QMImageEditView::maskPressed(const QMEditBasicEntityPtr &entity)
{
    const auto mask = std::dynamic_pointer_cast<QMReMaskEntity>(entity);
    auto *layer = dynamic_cast<QMAVBaseStackItem *>(baseItem().get());
    if (!mask || !layer)
        return;
    layer->setMaskImageName(mask->sourceName());
    postWithItem(NotificationNames::NotificationAddImageMask);
}

// ---- Adjustments --------------------------------------------------------------------------------

void QMImageEditView::actionForRotateLeft()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setRadians(photo->radians() + std::numbers::pi / 2);
}

void QMImageEditView::actionForRotateRight()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setRadians(photo->radians() - std::numbers::pi / 2);
}

void QMImageEditView::actionHorizonFlip()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setFlipHorizontal(!photo->flipHorizontal());
}

void QMImageEditView::actionForVerticalFlip()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setFlipVertical(!photo->flipVertical());
}

void QMImageEditView::actionForContrastChanged()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setContrast(m_contrast.slider->doubleValue());
    m_contrast.value->setText(
        QMEditPanelRules::scaledText(m_contrast.slider->doubleValue(), QMEditPanelRules::kContrastFactor));
}

void QMImageEditView::actionForSaturationChanged()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setSaturation(m_saturation.slider->doubleValue());
    m_saturation.value->setText(
        QMEditPanelRules::scaledText(m_saturation.slider->doubleValue(), QMEditPanelRules::kSaturationFactor));
}

void QMImageEditView::actionForBrightnessChanged()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setBrightness(m_brightness.slider->doubleValue());
    m_brightness.value->setText(
        QMEditPanelRules::scaledText(m_brightness.slider->doubleValue(), QMEditPanelRules::kBrightnessFactor));
}

void QMImageEditView::actionForHueChanged()
{
    if (auto *photo = dynamic_cast<QMAVPhotoItem *>(baseItem().get()))
        photo->setHue(m_tone.slider->doubleValue());
    m_tone.value->setText(QMEditPanelRules::scaledText(m_tone.slider->doubleValue(), QMEditPanelRules::kHueFactor));
}

// ---- Footer -------------------------------------------------------------------------------------

void QMImageEditView::resetValue()
{
    const QMAVBaseItemPtr item = baseItem();
    const QMAVBaseItemPtr copy = baseItemCopy();
    if (!item)
        return;
    auto *photo = dynamic_cast<QMAVPhotoItem *>(item.get());
    if (photo) {
        auto *photoCopy = dynamic_cast<QMAVPhotoItem *>(copy.get());
        if (!photoCopy)
            return;
        photo->setRadians(photoCopy->radians());
        photo->setFlipHorizontal(photoCopy->flipHorizontal());
        photo->setFlipVertical(photoCopy->flipVertical());
        photo->setContrast(photoCopy->contrast());
        photo->setBrightness(photoCopy->brightness());
        photo->setSaturation(photoCopy->saturation());
        photo->setHue(photoCopy->hue());
        // The motion goes back as well: Cancel leaves the photo as it was.
        photo->setAnimationType(photoCopy->animationType());
        loadValues();
        return;
    }
    auto *layer = dynamic_cast<QMAVBaseStackItem *>(item.get());
    if (!layer)
        return;
    auto *layerCopy = dynamic_cast<QMAVBaseStackItem *>(copy.get());
    layer->setMaskImageName(layerCopy ? layerCopy->maskImageName() : QString());
    layer->setAnimationType(layerCopy ? layerCopy->animationType() : 0);
    layer->setFrame(layerCopy ? layerCopy->frame() : QRectF());
}

void QMImageEditView::actionForReset()
{
    resetValue();
    postWithItem(NotificationNames::NotificationEditReset);
    postWithItem(NotificationNames::KNotificationEditReloadVideo);
}

void QMImageEditView::actionForCancel()
{
    resetValue();
    hide();
    postWithItem(NotificationNames::KNotificationEndEdit);
    postWithItem(NotificationNames::KNotificationEditReloadVideo);
}

void QMImageEditView::actionForSure()
{
    hide();
    noteConfirmedEdit();
    postWithItem(NotificationNames::KNotificationEndEdit);
}

// ---- Layout -------------------------------------------------------------------------------------

void QMImageEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMImageEditView::layoutParts()
{
    if (!m_footView)
        return;
    placeTabs(this, m_imageEditBtn, m_motionEditBtn);
    m_footView->setGeometry(1, height() - kFooterHeight - 1, width() - 2, kFooterHeight);
    placeFooterButtons(m_footView, {m_resetBtn, m_cancelBtn, m_sureBtn});
    const QRect content = chooserRect(this, m_footView->y());
    m_adjustArea->setGeometry(content);
    m_imageBgView->setGeometry(content);
    const int right = content.width();
    int y = placeButtonRow(m_rotateLabel, {m_rotateLeftBtn, m_rotateRightBtn, m_mirrorHBtn, m_mirrorVBtn}, right, 0);
    for (const ValueRow *row : {&m_contrast, &m_saturation, &m_brightness, &m_tone})
        y = placeValueRow(*row, 0, right, y);
    for (QMMotionEditView *chooser : {m_motionEditView.data(), m_maskEditView.data()}) {
        if (chooser)
            chooser->setGeometry(content);
    }
}

QMMotionEditView *QMImageEditView::existingMotionEditView() const
{
    return m_motionEditView;
}

QMMotionEditView *QMImageEditView::existingMaskEditView() const
{
    return m_maskEditView;
}
