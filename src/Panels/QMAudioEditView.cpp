/*
 * Builds the audio edit panel on the shared edit-panel base: a title, a speed row, a sound section
 * for volume and fades, and a footer whose Reset, Cancel and OK all call finish. buildInterface
 * creates the parts, and awakeFromNib then styles them and sets the language texts. setBaseItem
 * binds an item, loads its values into the controls and begins the panel's gesture with
 * takeSnapshot. Speed changes go through applySpeed and post the audio reload. The sound section
 * writes volume and fades into the item itself, and a true answer from it is noted as a live
 * change.
 */
#include "Panels/QMAudioEditView.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMNibView.h"
#include "Widgets/QMSlider.h"
#include "Panels/QMEditFooter.h"
#include "Panels/QMEditPanelRules.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Controls/QMDialogLook.h"

#include <QLabel>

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
    m_speed.slider->setIncrement(QMEditPanelRules::kSpeedSliderStep);
    m_sound = std::make_unique<QMSoundSection>(
        this, this, [this] { actionForVolumeChanged(); }, [this] { actionForFadeInChanged(); },
        [this] { actionForFadeOutChanged(); });
    m_footer = new QMEditFooter(this, true);
    m_footer->setActions([this] { actionForReset(); }, [this] { actionForCancel(); }, [this] { actionForSure(); });
    connect(m_speed.slider, &QMSlider::valueChangedByUser, this, [this] { actionSpeedValuChange(); });
}

QMHoverButton *QMAudioEditView::resetBtn() const
{
    return m_footer->resetBtn();
}

QMHoverButton *QMAudioEditView::cancelBtn() const
{
    return m_footer->cancelBtn();
}

QMHoverButton *QMAudioEditView::sureBtn() const
{
    return m_footer->sureBtn();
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
    m_footer->applyLook();
    // Every slider starts at 1.0 until an item is bound; loadValues then shows the item's own
    // values.
    for (const ValueRow *row : std::initializer_list<const ValueRow *>{&m_speed, &volumeRow(), &fadeInRow(), &fadeOutRow()})
        row->slider->setDoubleValue(1.0);
}

void QMAudioEditView::luangrageChange()
{
    m_titleLabel->setText(lang("audio"));
    m_speed.caption->setText(lang("speed"));
    m_sound->retitle();
    m_footer->retitle();
}

void QMAudioEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    // No snapshot here: a null item leaves the panel without a gesture, and a real item is
    // snapshotted only after its values are loaded.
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
    m_sound->load(*item);
}

void QMAudioEditView::actionSpeedValuChange()
{
    // With an item, the slider is set back to the speed the item actually took, since applySpeed
    // may change the request; without one, the requested value stays shown.
    if (baseItem())
        m_speed.slider->setDoubleValue(applySpeed(m_speed.slider->doubleValue()));
    m_speed.value->setText(QMEditPanelRules::speedText(m_speed.slider->doubleValue()));
    // Posted on every user change, whether or not an item is bound.
    postWithItem(NotificationNames::KNotificationEditReloadAudio);
}

void QMAudioEditView::actionForVolumeChanged()
{
    // writeVolume answers whether it wrote into the item; only then is the change noted in the
    // panel's gesture.
    if (m_sound->writeVolume(baseItem().get()))
        noteLiveChange();
}

void QMAudioEditView::actionForFadeOutChanged()
{
    if (m_sound->writeFadeOut(baseItem().get()))
        noteLiveChange();
}

void QMAudioEditView::actionForFadeInChanged()
{
    if (m_sound->writeFadeIn(baseItem().get()))
        noteLiveChange();
}

void QMAudioEditView::clearValue()
{
    // Nothing is put back when no item is bound or the gesture has already ended.
    if (!baseItem() || !hasBinding())
        return;
    // The gesture rolls back, so the item returns to its state at binding; loadValues then shows
    // those values again.
    restoreBinding();
    loadValues();
}

void QMAudioEditView::actionForReset()
{
    finish(Finish::Reset);
}

void QMAudioEditView::actionForCancel()
{
    finish(Finish::Cancel);
}

void QMAudioEditView::actionForSure()
{
    finish(Finish::OK);
}

void QMAudioEditView::restoreValues()
{
    clearValue();
}

QStringList QMAudioEditView::reloadNames() const
{
    return {NotificationNames::KNotificationEditReloadAudio};
}

void QMAudioEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMAudioEditView::layoutParts()
{
    // The parts exist only after buildInterface, so a resize before that is skipped.
    if (!m_footer)
        return;
    const int w = width();
    m_titleLabel->setGeometry(kSideInset, 16, std::max(0, w - 2 * kSideInset), 28);
    // Rows start 77 below the top, which is the 16 + 28 title plus a 33 gap; the sound section
    // goes under the speed row.
    const int y = placeValueRow(m_speed, kSideInset, w - kSideInset, 16 + 28 + 33);
    m_sound->place(kSideInset, w - kSideInset, y);
    m_footer->placeAtBottomOf(this);
}
