#include "Panels/QMVideoEditView.h"

#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Engine/Widgets/QMHoverButton2.h"
#include "Engine/Widgets/QMNibView.h"
#include "Engine/Widgets/QMSlider.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReMaskEntity.h"
#include "Panels/QMMotionEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/Controls/QMEnabledButton.h"
#include "Utils/Controls/QMNotMouseEventView.h"

#include <QLabel>
#include <cmath>
#include <numbers>

QMVideoEditView::QMVideoEditView(QWidget *parent)
    : QMBasicEditView(parent)
{
}

QMVideoEditView::~QMVideoEditView() = default;

void QMVideoEditView::buildInterface()
{
    QMBasicEditView::buildInterface();
    m_videoEditBtn = loadForNib<QMEnabledButton>(this);
    m_audioEditBtn = loadForNib<QMEnabledButton>(this);
    m_videoEditBtn->setAction([this](QMHoverButton *) { actionForVideoEdit(); });
    m_audioEditBtn->setAction([this](QMHoverButton *) { actionForAudioEdit(); });

    m_videoArea = new QWidget(this);
    m_speed = makeValueRow(m_videoArea, QMEditPanelRules::kSpeedSliderMinimum, QMEditPanelRules::kSpeedSliderMaximum);
    m_rotateLabel = makeCaption(m_videoArea);
    m_rotateLeftBtn = makeIconButton(m_videoArea, QStringLiteral("editRotateLeft"));
    m_rotateRightBtn = makeIconButton(m_videoArea, QStringLiteral("editRotateRight"));
    m_mirroHBtn = makeIconButton(m_videoArea, QStringLiteral("editMirrorH"));
    m_mirrorVBtn = makeIconButton(m_videoArea, QStringLiteral("editMirrorV"));
    m_contrast = makeValueRow(m_videoArea, 0, 2 * QMEditPanelRules::kContrastFactor);
    m_saturation = makeValueRow(m_videoArea, 0, 2 * QMEditPanelRules::kSaturationFactor);
    m_brightness = makeValueRow(m_videoArea, -QMEditPanelRules::kBrightnessFactor, QMEditPanelRules::kBrightnessFactor);
    m_hue = makeValueRow(m_videoArea, -QMEditPanelRules::kHueFactor, QMEditPanelRules::kHueFactor);

    // Over the video controls; being a view that keeps the mouse, it blocks them while shown.
    m_audioEditView = new QMNotMouseEventView(this);
    m_volume = makeValueRow(m_audioEditView, 0, 1);
    m_fadeIn = makeValueRow(m_audioEditView, 0, 5);
    m_fadeOut = makeValueRow(m_audioEditView, 0, 5);

    m_footView = new QMColorView(this);
    m_resetBtn = loadForNib<QMHoverButton>(m_footView);
    m_cancelBtn = loadForNib<QMHoverButton>(m_footView);
    m_sureBtn = loadForNib<QMHoverButton>(m_footView);

    m_rotateLeftBtn->setAction([this](QMHoverButton *) { actionForRotateLeft(); });
    m_rotateRightBtn->setAction([this](QMHoverButton *) { actionForRotateRight(); });
    m_mirroHBtn->setAction([this](QMHoverButton *) { actionHorizonFlip(); });
    m_mirrorVBtn->setAction([this](QMHoverButton *) { actionForVerticalFlip(); });
    connect(m_speed.slider, &QMSlider::valueChangedByUser, this, [this] { speedValueChange(); });
    connect(m_contrast.slider, &QMSlider::valueChangedByUser, this, [this] { actionForContrastChanged(); });
    connect(m_saturation.slider, &QMSlider::valueChangedByUser, this, [this] { actionForSaturationChanged(); });
    connect(m_brightness.slider, &QMSlider::valueChangedByUser, this, [this] { actionForBrightnessChanged(); });
    connect(m_hue.slider, &QMSlider::valueChangedByUser, this, [this] { actionForHueChanged(); });
    connect(m_volume.slider, &QMSlider::valueChangedByUser, this, [this] { actionForVolumeChanged(); });
    connect(m_fadeIn.slider, &QMSlider::valueChangedByUser, this, [this] { actionForFadeInChanged(); });
    connect(m_fadeOut.slider, &QMSlider::valueChangedByUser, this, [this] { actionForFadeOutChanged(); });
    m_resetBtn->setAction([this](QMHoverButton *) { actionForReset(); });
    m_cancelBtn->setAction([this](QMHoverButton *) { actionForCancel(); });
    m_sureBtn->setAction([this](QMHoverButton *) { actionForOK(); });
}

void QMVideoEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { luangrageChange(); });
    setUI();
    loadAudioEditUI();
    luangrageChange();
}

void QMVideoEditView::setUI()
{
    setColor(panelColor());
    m_footView->setColor(panelColor());
    m_audioEditView->setColor(panelColor());
    applyTabLook(m_videoEditBtn);
    applyTabLook(m_audioEditBtn);
    m_videoEditBtn->setEnabled(false);
    m_videoEditBtn->setIsHoverStateLock(true);
    m_audioEditBtn->setEnabled(true);
    applySecondaryLook(m_resetBtn);
    applySecondaryLook(m_cancelBtn);
    applyPrimaryLook(m_sureBtn);
}

void QMVideoEditView::loadAudioEditUI()
{
    m_audioEditView->hide();
}

void QMVideoEditView::luangrageChange()
{
    m_speed.caption->setText(lang("speed"));
    m_saturation.caption->setText(lang("saturation"));
    m_contrast.caption->setText(lang("contracst"));
    m_brightness.caption->setText(lang("brightness"));
    m_hue.caption->setText(lang("hue"));
    m_rotateLabel->setText(lang("rotate"));
    m_resetBtn->setTitle(lang("reset"));
    m_sureBtn->setTitle(lang("ok"));
    m_cancelBtn->setTitle(lang("cancel"));
    m_volume.caption->setText(lang("volume"));
    m_fadeIn.caption->setText(lang("fade_in"));
    m_fadeOut.caption->setText(lang("fade_out"));
    if (!baseItem())
        return;
    if (m_controls.leftTabKey)
        m_videoEditBtn->setTitle(lang(m_controls.leftTabKey));
    if (m_controls.rightTabKey)
        m_audioEditBtn->setTitle(lang(m_controls.rightTabKey));
}

bool QMVideoEditView::isMainVideo() const
{
    return dynamic_cast<QMAVVideoItem *>(baseItem().get()) != nullptr;
}

void QMVideoEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    m_controls = QMEditPanelRules::controlsFor(item.get());
    const bool known = m_controls.panel == QMEditPanelRules::Panel::Video;
    setBoundItem(item, known);
    if (!known)
        return;
    if (isMainVideo()) {
        loadVideoValues();
        if (!m_controls.rightTabUsable) {
            // The sound went to an audio clip: the audio tab looks inactive and cannot be chosen.
            m_audioEditBtn->setBackgroundDisableColor(QColor(51, 51, 51));
            m_audioEditBtn->setTitleDisableColor(captionColor());
            m_audioEditBtn->setBorderHoverColor(Qt::transparent);
            m_audioEditBtn->setEnabled(false);
        }
        loadAudioValues();
        m_audioEditView->hide();
    } else {
        m_speed.value->setText(QMEditPanelRules::speedText(item->speed()));
        loadAudioValues();
        m_videoEditBtn->setEnabled(false);
        m_audioEditBtn->setEnabled(true);
        m_audioEditView->show();
        m_audioEditView->raise();
    }
    luangrageChange();
}

void QMVideoEditView::loadVideoValues()
{
    auto *video = dynamic_cast<QMAVMainItem *>(baseItem().get());
    if (!video)
        return;
    m_speed.slider->setDoubleValue(video->speed());
    m_speed.value->setText(QMEditPanelRules::speedText(m_speed.slider->doubleValue()));
    m_contrast.slider->setDoubleValue(video->contrast() * QMEditPanelRules::kContrastFactor);
    m_saturation.slider->setDoubleValue(video->saturation() * QMEditPanelRules::kSaturationFactor);
    m_brightness.slider->setDoubleValue(video->brightness() * QMEditPanelRules::kBrightnessFactor);
    m_hue.slider->setDoubleValue(video->hue() * QMEditPanelRules::kHueFactor);
    for (const ValueRow *row : {&m_contrast, &m_saturation, &m_brightness, &m_hue})
        row->value->setText(QMEditPanelRules::scaledText(row->slider->doubleValue(), 1));
}

void QMVideoEditView::loadAudioValues()
{
    const QMAVBaseItemPtr item = baseItem();
    m_volume.slider->setDoubleValue(item->volume());
    m_fadeIn.slider->setDoubleValue(item->fadeIn());
    m_fadeOut.slider->setDoubleValue(item->fadeOut());
    m_fadeIn.value->setText(QMEditPanelRules::fadeText(m_fadeIn.slider->doubleValue()));
    m_fadeOut.value->setText(QMEditPanelRules::fadeText(m_fadeOut.slider->doubleValue()));
    m_volume.value->setText(QMEditPanelRules::volumeText(m_volume.slider->doubleValue()));
}

// ---- Video tab ----------------------------------------------------------------------------------

void QMVideoEditView::actionForRotateLeft()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setRadians(video->radians() + std::numbers::pi / 2);
}

void QMVideoEditView::actionForRotateRight()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setRadians(video->radians() - std::numbers::pi / 2);
}

void QMVideoEditView::actionHorizonFlip()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setFlipHorizontal(!video->flipHorizontal());
}

void QMVideoEditView::actionForVerticalFlip()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setFlipVertical(!video->flipVertical());
}

void QMVideoEditView::actionForContrastChanged()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setContrast(m_contrast.slider->doubleValue() / QMEditPanelRules::kContrastFactor);
    m_contrast.value->setText(QMEditPanelRules::scaledText(m_contrast.slider->doubleValue(), 1));
}

void QMVideoEditView::actionForSaturationChanged()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setSaturation(m_saturation.slider->doubleValue() / QMEditPanelRules::kSaturationFactor);
    m_saturation.value->setText(QMEditPanelRules::scaledText(m_saturation.slider->doubleValue(), 1));
}

void QMVideoEditView::actionForBrightnessChanged()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setBrightness(m_brightness.slider->doubleValue() / QMEditPanelRules::kBrightnessFactor);
    m_brightness.value->setText(QMEditPanelRules::scaledText(m_brightness.slider->doubleValue(), 1));
}

void QMVideoEditView::actionForHueChanged()
{
    if (auto *video = dynamic_cast<QMAVVideoItem *>(baseItem().get()))
        video->setHue(m_hue.slider->doubleValue() / QMEditPanelRules::kHueFactor);
    m_hue.value->setText(QMEditPanelRules::scaledText(m_hue.slider->doubleValue(), 1));
}

void QMVideoEditView::speedValueChange()
{
    if (m_controls.speedWritesItem && baseItem()) {
        const double taken = applySpeed(*baseItem(), m_speed.slider->doubleValue());
        m_speed.slider->setDoubleValue(taken);
    }
    m_speed.value->setText(QMEditPanelRules::speedText(m_speed.slider->doubleValue()));
    if (m_controls.speedWritesItem && baseItem())
        postWithItem(NotificationNames::KNotificationEditReloadVideo);
}

// ---- Audio tab ----------------------------------------------------------------------------------

void QMVideoEditView::actionForVolumeChanged()
{
    if (baseItem())
        baseItem()->setVolume(m_volume.slider->doubleValue());
    m_volume.value->setText(QMEditPanelRules::volumeText(m_volume.slider->doubleValue()));
}

void QMVideoEditView::actionForFadeInChanged()
{
    if (baseItem())
        baseItem()->setFadeIn(m_fadeIn.slider->doubleValue());
    m_fadeIn.value->setText(QMEditPanelRules::fadeText(m_fadeIn.slider->doubleValue()));
}

void QMVideoEditView::actionForFadeOutChanged()
{
    if (baseItem())
        baseItem()->setFadeOut(m_fadeOut.slider->doubleValue());
    m_fadeOut.value->setText(QMEditPanelRules::fadeText(m_fadeOut.slider->doubleValue()));
}

// ---- Tabs ---------------------------------------------------------------------------------------

void QMVideoEditView::actionForVideoEdit()
{
    m_videoEditBtn->setEnabled(false);
    m_audioEditBtn->setEnabled(m_controls.rightTabUsable);
    if (m_controls.rightTab == QMEditPanelRules::TabContent::MaskChooser) {
        if (m_maskEditView)
            m_maskEditView->hide();
    } else {
        m_audioEditView->hide();
    }
}

void QMVideoEditView::actionForAudioEdit()
{
    if (!m_controls.rightTabUsable)
        return;
    m_videoEditBtn->setEnabled(true);
    m_audioEditBtn->setEnabled(false);
    if (m_controls.rightTab == QMEditPanelRules::TabContent::MaskChooser) {
        QMMotionEditView *chooser = maskEditView();
        chooser->setEditList(QMPlistHelper::instance().imageMaskArray());
        chooser->show();
        chooser->raise();
        const QPointer<QMVideoEditView> panel(this);
        chooser->setCheckBlcok([panel](const QMEditBasicEntityPtr &entity) {
            const auto mask = std::dynamic_pointer_cast<QMReMaskEntity>(entity);
            auto *layer = panel ? dynamic_cast<QMAVBaseStackItem *>(panel->baseItem().get()) : nullptr;
            if (!mask || !layer)
                return;
            layer->setMaskImageName(mask->sourceName());
            panel->postWithItem(NotificationNames::NotificationAddImageMask);
        });
    } else {
        m_audioEditView->show();
        m_audioEditView->raise();
    }
}

QMMotionEditView *QMVideoEditView::maskEditView()
{
    if (!m_maskEditView) {
        m_maskEditView = loadForNib<QMMotionEditView>(this);
        m_maskEditView->hide();
        layoutParts();
    }
    return m_maskEditView;
}

// ---- Footer -------------------------------------------------------------------------------------

void QMVideoEditView::resetValue()
{
    const QMAVBaseItemPtr item = baseItem();
    const QMAVBaseItemPtr copy = baseItemCopy();
    if (!item || !copy)
        return;
    auto *layer = dynamic_cast<QMAVVideoStackItem *>(item.get());
    auto *layerCopy = dynamic_cast<QMAVVideoStackItem *>(copy.get());
    if (layer && layerCopy) {
        layer->setVolume(layerCopy->volume());
        layer->setFadeIn(layerCopy->fadeIn());
        layer->setFadeOut(layerCopy->fadeOut());
        layer->setFrame(layerCopy->frame());
        layer->setMaskImageName(layerCopy->maskImageName());
        loadAudioValues();
        return;
    }
    auto *video = dynamic_cast<QMAVMainItem *>(item.get());
    auto *videoCopy = dynamic_cast<QMAVMainItem *>(copy.get());
    if (!video || !videoCopy)
        return;
    restoreSpeedAndRange(*video, *videoCopy);
    video->setRadians(videoCopy->radians());
    video->setFlipHorizontal(videoCopy->flipHorizontal());
    video->setFlipVertical(videoCopy->flipVertical());
    video->setSaturation(videoCopy->saturation());
    video->setBrightness(videoCopy->brightness());
    video->setContrast(videoCopy->contrast());
    video->setHue(videoCopy->hue());
    video->setVolume(videoCopy->volume());
    video->setFadeIn(videoCopy->fadeIn());
    video->setFadeOut(videoCopy->fadeOut());
    loadVideoValues();
    loadAudioValues();
}

void QMVideoEditView::actionForReset()
{
    resetValue();
    postWithItem(NotificationNames::KNotificationEditReloadVideo);
    postWithItem(NotificationNames::NotificationEditReset);
}

void QMVideoEditView::actionForCancel()
{
    hide();
    resetValue();
    postWithItem(NotificationNames::KNotificationEditReloadVideo);
    postWithItem(NotificationNames::KNotificationEndEdit);
}

void QMVideoEditView::actionForOK()
{
    hide();
    noteConfirmedEdit();
    postWithItem(NotificationNames::KNotificationEndEdit);
}

// ---- Layout -------------------------------------------------------------------------------------

void QMVideoEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMVideoEditView::layoutParts()
{
    if (!m_footView)
        return;
    const int w = width();
    const int h = height();
    placeTabs(this, m_videoEditBtn, m_audioEditBtn);
    m_footView->setGeometry(1, h - kFooterHeight - 1, w - 2, kFooterHeight);
    placeFooterButtons(m_footView, {m_resetBtn, m_cancelBtn, m_sureBtn});

    const QRect content = chooserRect(this, m_footView->y());
    m_videoArea->setGeometry(content);
    m_audioEditView->setGeometry(content);
    const int right = content.width();
    int y = placeValueRow(m_speed, 0, right, 0);
    y = placeButtonRow(m_rotateLabel, {m_rotateLeftBtn, m_rotateRightBtn, m_mirroHBtn, m_mirrorVBtn}, right, y);
    for (const ValueRow *row : {&m_contrast, &m_saturation, &m_brightness, &m_hue})
        y = placeValueRow(*row, 0, right, y);
    y = 0;
    for (const ValueRow *row : {&m_volume, &m_fadeIn, &m_fadeOut})
        y = placeValueRow(*row, 0, right, y);
    if (m_maskEditView)
        m_maskEditView->setGeometry(content);
}

QMMotionEditView *QMVideoEditView::existingMaskEditView() const
{
    return m_maskEditView;
}
