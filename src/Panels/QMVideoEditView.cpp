/*
 * Edit panel for a video item, with two tabs that share one content rectangle above the footer.
 * The left tab shows the speed row and the look section in m_videoArea. The right tab is either
 * the sound section in an overlay laid over the video area or a mask chooser made on first use;
 * which one is set by the Controls that QMEditPanelRules::controlsFor picks for the bound item.
 * buildInterface makes and wires the parts, awakeFromNib applies the look and language, and
 * setBaseItem binds an item and loads its values. Each control writes straight into the bound item
 * and notes a live change.
 */
#include "Panels/QMVideoEditView.h"

#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMNibView.h"
#include "Widgets/QMSlider.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReMaskEntity.h"
#include "Panels/QMEditFooter.h"
#include "Panels/QMMotionEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Controls/QMEnabledButton.h"
#include "Controls/QMNotMouseEventView.h"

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
    // The base class builds its own parts first; everything below is created as children of this
    // panel or of its video area.
    QMBasicEditView::buildInterface();
    m_videoEditBtn = loadForNib<QMEnabledButton>(this);
    m_audioEditBtn = loadForNib<QMEnabledButton>(this);
    m_videoEditBtn->setAction([this](QMHoverButton *) { actionForVideoEdit(); });
    m_audioEditBtn->setAction([this](QMHoverButton *) { actionForAudioEdit(); });

    m_videoArea = new QWidget(this);
    // The speed range and its step both come from QMEditPanelRules, so the slider and speedText
    // agree on the same scale.
    m_speed = makeValueRow(m_videoArea, QMEditPanelRules::kSpeedSliderMinimum, QMEditPanelRules::kSpeedSliderMaximum);
    m_speed.slider->setIncrement(QMEditPanelRules::kSpeedSliderStep);
    m_look = std::make_unique<QMLookSection>(m_videoArea, QMLookSection::Scale::SliderShowsScaled);

    // Over the video controls; being a view that keeps the mouse, it blocks them while shown.
    m_audioEditView = new QMNotMouseEventView(this);
    // The overlay parents the sound rows, so showing or hiding it switches the whole audio tab at
    // once.
    m_sound = std::make_unique<QMSoundSection>(
        m_audioEditView, this, [this] { actionForVolumeChanged(); }, [this] { actionForFadeInChanged(); },
        [this] { actionForFadeOutChanged(); });

    m_footer = new QMEditFooter(this, true);
    m_footer->setActions([this] { actionForReset(); }, [this] { actionForCancel(); }, [this] { actionForOK(); });

    // Only user moves reach speedValueChange; the setDoubleValue calls made while loading do not
    // come back through here.
    connect(m_speed.slider, &QMSlider::valueChangedByUser, this, [this] { speedValueChange(); });
    // The look section reaches its item through mainVideo, so it acts only while the bound item is
    // a main-track video and gets nullptr otherwise.
    m_look->wire(this, [this] { return mainVideo(); }, [this] { noteLiveChange(); });
}

QMHoverButton *QMVideoEditView::resetBtn() const
{
    return m_footer->resetBtn();
}

QMHoverButton *QMVideoEditView::cancelBtn() const
{
    return m_footer->cancelBtn();
}

QMHoverButton *QMVideoEditView::sureBtn() const
{
    return m_footer->sureBtn();
}

void QMVideoEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    // On a language change every caption, section and tab title is set again.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { luangrageChange(); });
    // Order matters: setUI makes the video tab the current one, the audio overlay is then hidden
    // so the video controls show, and the captions come last.
    setUI();
    loadAudioEditUI();
    luangrageChange();
}

void QMVideoEditView::setUI()
{
    setColor(panelColor());
    m_footer->applyLook();
    m_audioEditView->setColor(panelColor());
    applyTabLook(m_videoEditBtn);
    applyTabLook(m_audioEditBtn);
    // A disabled tab with a locked hover state marks the current tab; the other tab stays enabled
    // so it can be clicked.
    m_videoEditBtn->setEnabled(false);
    m_videoEditBtn->setIsHoverStateLock(true);
    m_audioEditBtn->setEnabled(true);
}

void QMVideoEditView::loadAudioEditUI()
{
    m_audioEditView->hide();
}

void QMVideoEditView::luangrageChange()
{
    m_speed.caption->setText(lang("speed"));
    m_look->retitle();
    m_sound->retitle();
    m_footer->retitle();
    // Tab title keys come from m_controls, which only setBaseItem fills. With no item bound the
    // tabs keep their titles, and a null key leaves that tab's title as it is.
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
    // controlsFor decides the panel kind, the content and usability of the right tab, and whether
    // speed writes into the item.
    m_controls = QMEditPanelRules::controlsFor(item.get());
    const bool known = m_controls.panel == QMEditPanelRules::Panel::Video;
    setBoundItem(item, known);
    // An item that is not a video panel item is bound as unknown and loads no values.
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
        // The sound rows are filled even when the audio tab cannot be chosen, so they never show
        // values from an earlier item.
        loadAudioValues();
        m_audioEditView->hide();
    } else {
        // For a video over the picture the speed text shows the item's speed, but the slider is
        // left untouched. The audio tab becomes the current tab, and its overlay is raised over
        // the video controls, blocking them.
        m_speed.value->setText(QMEditPanelRules::speedText(item->speed()));
        loadAudioValues();
        m_videoEditBtn->setEnabled(false);
        m_audioEditBtn->setEnabled(true);
        m_audioEditView->show();
        m_audioEditView->raise();
    }
    // Retitling last lets the tab titles follow the m_controls that were just chosen.
    luangrageChange();
}

void QMVideoEditView::loadVideoValues()
{
    auto *video = dynamic_cast<QMAVMainItem *>(baseItem().get());
    // Items that are not main-track items leave the speed and look rows as they were.
    if (!video)
        return;
    m_speed.slider->setDoubleValue(video->speed());
    m_speed.value->setText(QMEditPanelRules::speedText(m_speed.slider->doubleValue()));
    m_look->load(*video);
}

void QMVideoEditView::loadAudioValues()
{
    // With no bound item the sound rows keep whatever they showed before.
    if (baseItem())
        m_sound->load(*baseItem());
}

// ---- Video tab ----------------------------------------------------------------------------------

QMAVMainItem *QMVideoEditView::mainVideo() const
{
    return dynamic_cast<QMAVVideoItem *>(baseItem().get());
}

void QMVideoEditView::speedValueChange()
{
    // applySpeed's result goes back into the slider before the text is made, so the label shows
    // the value that was actually applied. The reload notice follows only when the item was
    // written.
    if (m_controls.speedWritesItem && baseItem())
        m_speed.slider->setDoubleValue(applySpeed(m_speed.slider->doubleValue()));
    m_speed.value->setText(QMEditPanelRules::speedText(m_speed.slider->doubleValue()));
    if (m_controls.speedWritesItem && baseItem())
        postWithItem(NotificationNames::KNotificationEditReloadVideo);
}

// ---- Audio tab ----------------------------------------------------------------------------------

void QMVideoEditView::actionForVolumeChanged()
{
    // noteLiveChange runs only when the write reached an item.
    if (m_sound->writeVolume(baseItem().get()))
        noteLiveChange();
}

void QMVideoEditView::actionForFadeInChanged()
{
    if (m_sound->writeFadeIn(baseItem().get()))
        noteLiveChange();
}

void QMVideoEditView::actionForFadeOutChanged()
{
    if (m_sound->writeFadeOut(baseItem().get()))
        noteLiveChange();
}

// ---- Tabs ---------------------------------------------------------------------------------------

void QMVideoEditView::actionForVideoEdit()
{
    m_videoEditBtn->setEnabled(false);
    // Coming back to the video tab, the audio tab is enabled again only when the rules allow it.
    m_audioEditBtn->setEnabled(m_controls.rightTabUsable);
    if (m_controls.rightTab == QMEditPanelRules::TabContent::MaskChooser) {
        // The chooser may never have been made; it is only hidden here, never created.
        if (m_maskEditView)
            m_maskEditView->hide();
    } else {
        m_audioEditView->hide();
    }
}

void QMVideoEditView::actionForAudioEdit()
{
    // A tab marked unusable ignores clicks, even if it somehow became enabled.
    if (!m_controls.rightTabUsable)
        return;
    m_videoEditBtn->setEnabled(true);
    m_audioEditBtn->setEnabled(false);
    if (m_controls.rightTab == QMEditPanelRules::TabContent::MaskChooser) {
        // maskEditView creates and lays out the chooser on its first call.
        QMMotionEditView *chooser = maskEditView();
        chooser->setEditList(QMPlistHelper::instance().imageMaskArray());
        const auto *shown = dynamic_cast<const QMAVBaseStackItem *>(baseItem().get());
        // The current mask is marked, or an empty name when the item is not a stack item.
        chooser->markMask(shown ? shown->maskImageName() : QString());
        chooser->show();
        chooser->raise();
        // The chooser keeps this callback, so a QPointer lets it do nothing once the panel is
        // gone.
        const QPointer<QMVideoEditView> panel(this);
        chooser->setCheckBlcok([panel](const QMEditBasicEntityPtr &entity) {
            const auto mask = std::dynamic_pointer_cast<QMReMaskEntity>(entity);
            // The bound item is looked up on each pick, so a later setBaseItem is respected.
            auto *layer = panel ? dynamic_cast<QMAVBaseStackItem *>(panel->baseItem().get()) : nullptr;
            if (!mask || !layer)
                return;
            layer->setMaskImageName(mask->sourceName());
            panel->noteLiveChange();
            // The live change is noted before the notice is posted, so observers see the item
            // already changed.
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
        // layoutParts gives the new chooser the shared content rectangle straight away.
        layoutParts();
    }
    return m_maskEditView;
}

// ---- Footer -------------------------------------------------------------------------------------

void QMVideoEditView::resetValue()
{
    // Reset needs both a bound item and a stored binding; without either it does nothing.
    if (!baseItem() || !hasBinding())
        return;
    // Restoring comes before reloading; in the other order the controls would show the values from
    // before the restore.
    restoreBinding();
    loadVideoValues();
    loadAudioValues();
    if (m_maskEditView) {
        const auto *layer = dynamic_cast<const QMAVBaseStackItem *>(baseItem().get());
        m_maskEditView->markMask(layer ? layer->maskImageName() : QString());
    }
}

void QMVideoEditView::actionForReset()
{
    // Reset, Cancel and OK all go through the base class's finish, each with its own mode.
    finish(Finish::Reset);
}

void QMVideoEditView::actionForCancel()
{
    finish(Finish::Cancel);
}

void QMVideoEditView::actionForOK()
{
    finish(Finish::OK);
}

void QMVideoEditView::restoreValues()
{
    // This hook does the same restore-and-reload as resetValue.
    resetValue();
}

QStringList QMVideoEditView::reloadNames() const
{
    return {NotificationNames::KNotificationEditReloadVideo};
}

// ---- Layout -------------------------------------------------------------------------------------

void QMVideoEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMVideoEditView::layoutParts()
{
    // The guard covers resize events that arrive before buildInterface has made the footer and the
    // other parts.
    if (!m_footer)
        return;
    placeTabs(this, m_videoEditBtn, m_audioEditBtn);
    m_footer->placeAtBottomOf(this);

    // The video area, the audio overlay and the mask chooser all share one rectangle, so the
    // overlay covers the video controls exactly.
    const QRect content = chooserRect(this, m_footer->y());
    m_videoArea->setGeometry(content);
    m_audioEditView->setGeometry(content);
    const int right = content.width();
    // The look section starts at the y below the speed row that placeValueRow returns.
    m_look->place(right, placeValueRow(m_speed, 0, right, 0));
    // The sound rows start at 0 because they sit in their own overlay.
    m_sound->place(0, right, 0);
    if (m_maskEditView)
        m_maskEditView->setGeometry(content);
}

QMMotionEditView *QMVideoEditView::existingMaskEditView() const
{
    // Unlike maskEditView, this never creates the chooser and may return null.
    return m_maskEditView;
}
