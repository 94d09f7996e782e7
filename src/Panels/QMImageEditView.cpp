/*
 * Edits a bound still picture, with the item's kind decided at binding by isPhoto. A main-track
 * photo gets the look rows on the first tab and a motion chooser on the second. Any other item
 * gets a motion chooser first and a mask chooser second, both over m_imageBgView. The choosers are
 * made lazily, share the content rect above the footer, and their callbacks hold a QPointer to the
 * panel. Each choice writes into the item, notes a live change and posts notifications. Footer
 * buttons go through finish, and restoreValues reloads the controls from the restored binding.
 */
#include "Panels/QMImageEditView.h"

#include "Engine/AVEditor/QMAVBaseStackItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMNibView.h"
#include "Widgets/QMSlider.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReMaskEntity.h"
#include "Panels/QMEditFooter.h"
#include "Panels/QMMotionEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Controls/QMEnabledButton.h"
#include "Controls/QMNotMouseEventView.h"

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
    m_look = std::make_unique<QMLookSection>(m_adjustArea, QMLookSection::Scale::SliderInItemUnits);

    // Covers the content rect and is shown beneath a chooser whenever one is up.
    m_imageBgView = new QMNotMouseEventView(this);
    m_footer = new QMEditFooter(this, true);
    // Footer callbacks, in order: Reset, Cancel, OK.
    m_footer->setActions([this] { actionForReset(); }, [this] { actionForCancel(); }, [this] { actionForSure(); });

    // photo() is null for anything other than a main-track photo, so the look controls then write
    // nothing and report no change.
    m_look->wire(this, [this] { return photo(); }, [this] { noteLiveChange(); });
}

QMHoverButton *QMImageEditView::resetBtn() const
{
    return m_footer->resetBtn();
}

QMHoverButton *QMImageEditView::cancelBtn() const
{
    return m_footer->cancelBtn();
}

QMHoverButton *QMImageEditView::sureBtn() const
{
    return m_footer->sureBtn();
}

void QMImageEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    setUI();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Relabels the panel whenever the language notification arrives.
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { luangrageChange(); });
    luangrageChange();
}

void QMImageEditView::setUI()
{
    setColor(panelColor());
    applyTabLook(m_imageEditBtn);
    applyTabLook(m_motionEditBtn);
    // The disabled tab button marks the current tab; the first tab starts selected with its hover
    // look locked.
    m_imageEditBtn->setEnabled(false);
    m_imageEditBtn->setIsHoverStateLock(true);
    m_motionEditBtn->setEnabled(true);
    m_footer->applyLook();
    m_imageBgView->setColor(panelColor());
    m_imageBgView->hide();
}

void QMImageEditView::luangrageChange()
{
    m_look->retitle();
    m_footer->retitle();
    // The tab title keys come from m_controls, which is set only once an item is bound.
    if (!baseItem())
        return;
    m_imageEditBtn->setTitle(lang(m_controls.leftTabKey));
    m_motionEditBtn->setTitle(lang(m_controls.rightTabKey));
}

bool QMImageEditView::isPhoto() const
{
    // Only a QMAVPhotoItem counts as a photo.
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
    // A non-photo opens straight on its motion chooser, whose callback writes the layer; a photo
    // loads its values into the look rows.
    if (!isPhoto()) {
        showMotionChooser(false);
        m_imageBgView->show();
    } else {
        loadValues();
    }
    luangrageChange();
    // Taken last, once the controls show the bound item.
    takeSnapshot();
}

void QMImageEditView::loadValues()
{
    if (QMAVMainItem *item = photo())
        m_look->load(*item);
}

QMAVMainItem *QMImageEditView::photo() const
{
    return dynamic_cast<QMAVPhotoItem *>(baseItem().get());
}

// ---- Tabs and choosers --------------------------------------------------------------------------

QMMotionEditView *QMImageEditView::makeChooser()
{
    // Made hidden and sized to the content area above the footer; layoutParts keeps it sized after
    // that.
    auto *chooser = loadForNib<QMMotionEditView>(this);
    chooser->setGeometry(chooserRect(this, m_footer->y()));
    chooser->hide();
    return chooser;
}

QMMotionEditView *QMImageEditView::motionEditView()
{
    // The QPointer goes null if the chooser is destroyed, and the next call then makes a new one.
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
    // The list is set again on each show, and the marks are applied after it.
    chooser->setEditList(QMPlistHelper::instance().imageMotionArray());
    markChoices();
    const QPointer<QMImageEditView> panel(this);
    // If the panel is gone by the time of the pick, the callback does nothing.
    chooser->setCheckBlcok([panel, forPhoto](const QMEditBasicEntityPtr &entity) {
        if (!panel)
            return;
        if (forPhoto)
            panel->photoMotionPressed(entity);
        else
            panel->layerMotionPressed(entity);
    });
    // The background is raised first, then the chooser above it.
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
        markChoices();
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
        // The mask callback is set again on every switch to this tab.
        QMMotionEditView *chooser = maskEditView();
        chooser->setEditList(QMPlistHelper::instance().imageMaskArray());
        markChoices();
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
        // On a photo, the second tab covers the look rows and shows the motion chooser with a
        // callback that writes the photo.
        m_imageBgView->show();
        showMotionChooser(true);
        if (m_maskEditView)
            m_maskEditView->hide();
    }
}

void QMImageEditView::markChoices()
{
    // The shared entities carry the marks: they show this clip's motion and mask.
    int motion = 0;
    QString mask;
    if (const QMAVMainItem *item = photo()) {
        motion = item->animationType();
    } else if (const auto *layer = dynamic_cast<const QMAVBaseStackItem *>(baseItem().get())) {
        motion = layer->animationType();
        mask = layer->maskImageName();
    }
    // Only choosers that already exist are marked.
    if (m_motionEditView)
        m_motionEditView->markMotion(motion);
    if (m_maskEditView)
        m_maskEditView->markMask(mask);
}

void QMImageEditView::photoMotionPressed(const QMEditBasicEntityPtr &entity)
{
    const auto motion = std::dynamic_pointer_cast<QMImageMotionEntity>(entity);
    // The cast is to QMAVMainItem rather than QMAVPhotoItem, so any main item is accepted here.
    auto *photo = dynamic_cast<QMAVMainItem *>(baseItem().get());
    if (!motion || !photo)
        return;
    photo->setAnimationType(int(motion->motionType()));
    noteLiveChange();
    // The player replays so the new motion is seen at once.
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
    noteLiveChange();
    // The animation notice is posted before the reload notice.
    postWithItem(NotificationNames::NotificationAddImageAnimation);
    postWithItem(NotificationNames::KNotificationEditReloadVideo);
}

void QMImageEditView::maskPressed(const QMEditBasicEntityPtr &entity)
{
    const auto mask = std::dynamic_pointer_cast<QMReMaskEntity>(entity);
    auto *layer = dynamic_cast<QMAVBaseStackItem *>(baseItem().get());
    if (!mask || !layer)
        return;
    // The mask is stored by its source name; only the mask notification follows.
    layer->setMaskImageName(mask->sourceName());
    noteLiveChange();
    postWithItem(NotificationNames::NotificationAddImageMask);
}

// ---- Footer -------------------------------------------------------------------------------------

void QMImageEditView::resetValue()
{
    if (!baseItem())
        return;
    // The item goes back to its binding state, then the photo's sliders and both choosers' marks
    // are refreshed from it.
    restoreBinding();
    if (isPhoto())
        loadValues();
    markChoices();
}

void QMImageEditView::actionForReset()
{
    finish(Finish::Reset);
}

void QMImageEditView::actionForCancel()
{
    finish(Finish::Cancel);
}

void QMImageEditView::actionForSure()
{
    finish(Finish::OK);
}

void QMImageEditView::restoreValues()
{
    // Restoring the values is the same as resetting them.
    resetValue();
}

QStringList QMImageEditView::reloadNames() const
{
    // The single notification the shared finish logic posts to reload.
    return {NotificationNames::KNotificationEditReloadVideo};
}

// ---- Layout -------------------------------------------------------------------------------------

void QMImageEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMImageEditView::layoutParts()
{
    // A resize can arrive before buildInterface has created the footer.
    if (!m_footer)
        return;
    placeTabs(this, m_imageEditBtn, m_motionEditBtn);
    // The footer is placed first because the content rect is measured from its y.
    m_footer->placeAtBottomOf(this);
    const QRect content = chooserRect(this, m_footer->y());
    m_adjustArea->setGeometry(content);
    m_imageBgView->setGeometry(content);
    // The look rows are stacked from the top of m_adjustArea, using the content width as their
    // right edge.
    m_look->place(content.width(), 0);
    // Choosers that are not made yet are skipped.
    for (QMMotionEditView *chooser : {m_motionEditView.data(), m_maskEditView.data()}) {
        if (chooser)
            chooser->setGeometry(content);
    }
}

QMMotionEditView *QMImageEditView::existingMotionEditView() const
{
    // Unlike motionEditView, this never creates a chooser.
    return m_motionEditView;
}

QMMotionEditView *QMImageEditView::existingMaskEditView() const
{
    return m_maskEditView;
}
