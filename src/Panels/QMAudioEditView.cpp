#include "Panels/QMAudioEditView.h"

#include "Engine/Widgets/QMHoverButton.h"
#include "Engine/Widgets/QMNibView.h"
#include "Engine/Widgets/QMSlider.h"
#include "Panels/QMEditPanelRules.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/Controls/QMDialogLook.h"

#include <QLabel>

namespace {

constexpr int kSideInset = 29;

} // namespace

QMAudioEditView::QMAudioEditView(QWidget *parent)
    : QMBasicEditView(parent)
{
}

QMAudioEditView::~QMAudioEditView() = default;

void QMAudioEditView::buildInterface()
{
    QMBasicEditView::buildInterface();
    m_titleLabel = QMDialogLook::plainLabel(this, 15, QColor(98, 164, 224));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_speed = makeValueRow(this, QMEditPanelRules::kSpeedSliderMinimum, QMEditPanelRules::kSpeedSliderMaximum);
    m_volume = makeValueRow(this, 0, 1);
    m_fadeIn = makeValueRow(this, 0, 5);
    m_fadeOut = makeValueRow(this, 0, 5);
    m_footView = new QMColorView(this);
    m_resetBtn = loadForNib<QMHoverButton>(m_footView);
    m_cancelBtn = loadForNib<QMHoverButton>(m_footView);
    m_sureBtn = loadForNib<QMHoverButton>(m_footView);

    connect(m_speed.slider, &QMSlider::valueChangedByUser, this, [this] { actionSpeedValuChange(); });
    connect(m_volume.slider, &QMSlider::valueChangedByUser, this, [this] { actionForVolumeChanged(); });
    connect(m_fadeIn.slider, &QMSlider::valueChangedByUser, this, [this] { actionForFadeInChanged(); });
    connect(m_fadeOut.slider, &QMSlider::valueChangedByUser, this, [this] { actionForFadeOutChanged(); });
    m_resetBtn->setAction([this](QMHoverButton *) { actionForReset(); });
    m_cancelBtn->setAction([this](QMHoverButton *) { actionForCancel(); });
    m_sureBtn->setAction([this](QMHoverButton *) { actionForSure(); });
}

void QMAudioEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { luangrageChange(); });
    loadUI();
    luangrageChange();
}

void QMAudioEditView::loadUI()
{
    setColor(panelColor());
    m_footView->setColor(panelColor());
    applySecondaryLook(m_resetBtn);
    applySecondaryLook(m_cancelBtn);
    applyPrimaryLook(m_sureBtn);
    for (const ValueRow *row : {&m_speed, &m_volume, &m_fadeIn, &m_fadeOut})
        row->slider->setDoubleValue(1.0);
}

void QMAudioEditView::luangrageChange()
{
    m_titleLabel->setText(lang("audio"));
    m_speed.caption->setText(lang("speed"));
    m_volume.caption->setText(lang("volume"));
    m_fadeIn.caption->setText(lang("fade_in"));
    m_fadeOut.caption->setText(lang("fade_out"));
    m_resetBtn->setTitle(lang("reset"));
    m_sureBtn->setTitle(lang("ok"));
    m_cancelBtn->setTitle(lang("cancel"));
}

void QMAudioEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    setBoundItem(item, false);
    if (!item)
        return;
    loadValues();
    takeSnapshot();
}

void QMAudioEditView::loadValues()
{
    const QMAVBaseItemPtr item = baseItem();
    m_speed.slider->setDoubleValue(item->speed());
    m_speed.value->setText(QMEditPanelRules::speedText(m_speed.slider->doubleValue()));
    m_volume.slider->setDoubleValue(item->volume());
    m_volume.value->setText(QMEditPanelRules::volumeText(m_volume.slider->doubleValue()));
    m_fadeIn.slider->setDoubleValue(item->fadeIn());
    m_fadeIn.value->setText(QMEditPanelRules::fadeText(m_fadeIn.slider->doubleValue()));
    m_fadeOut.slider->setDoubleValue(item->fadeOut());
    m_fadeOut.value->setText(QMEditPanelRules::fadeText(m_fadeOut.slider->doubleValue()));
}

void QMAudioEditView::actionSpeedValuChange()
{
    if (const QMAVBaseItemPtr item = baseItem())
        m_speed.slider->setDoubleValue(applySpeed(*item, m_speed.slider->doubleValue()));
    m_speed.value->setText(QMEditPanelRules::speedText(m_speed.slider->doubleValue()));
    postWithItem(NotificationNames::KNotificationEditReloadAudio);
}

void QMAudioEditView::actionForVolumeChanged()
{
    if (baseItem())
        baseItem()->setVolume(m_volume.slider->doubleValue());
    m_volume.value->setText(QMEditPanelRules::volumeText(m_volume.slider->doubleValue()));
}

void QMAudioEditView::actionForFadeOutChanged()
{
    if (baseItem())
        baseItem()->setFadeOut(m_fadeOut.slider->doubleValue());
    m_fadeOut.value->setText(QMEditPanelRules::fadeText(m_fadeOut.slider->doubleValue()));
}

void QMAudioEditView::actionForFadeInChanged()
{
    if (baseItem())
        baseItem()->setFadeIn(m_fadeIn.slider->doubleValue());
    m_fadeIn.value->setText(QMEditPanelRules::fadeText(m_fadeIn.slider->doubleValue()));
}

void QMAudioEditView::clearValue()
{
    const QMAVBaseItemPtr item = baseItem();
    const QMAVBaseItemPtr copy = baseItemCopy();
    if (!item || !copy)
        return;
    restoreSpeedAndRange(*item, *copy);
    item->setVolume(copy->volume());
    item->setFadeIn(copy->fadeIn());
    item->setFadeOut(copy->fadeOut());
    loadValues();
}

void QMAudioEditView::actionForReset()
{
    clearValue();
    postWithItem(NotificationNames::KNotificationEditReloadAudio);
}

void QMAudioEditView::actionForCancel()
{
    hide();
    clearValue();
    postWithItem(NotificationNames::KNotificationEditReloadAudio);
    postWithItem(NotificationNames::KNotificationEndEdit);
}

void QMAudioEditView::actionForSure()
{
    hide();
    noteConfirmedEdit();
    postWithItem(NotificationNames::KNotificationEndEdit);
}

void QMAudioEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMAudioEditView::layoutParts()
{
    if (!m_footView)
        return;
    const int w = width();
    m_titleLabel->setGeometry(kSideInset, 16, std::max(0, w - 2 * kSideInset), 28);
    int y = 16 + 28 + 33;
    for (const ValueRow *row : {&m_speed, &m_volume, &m_fadeIn, &m_fadeOut})
        y = placeValueRow(*row, kSideInset, w - kSideInset, y);
    m_footView->setGeometry(1, height() - kFooterHeight - 1, w - 2, kFooterHeight);
    placeFooterButtons(m_footView, {m_resetBtn, m_cancelBtn, m_sureBtn});
}
