#pragma once

#include "Panels/QMBasicEditView.h"
#include "Panels/QMEditPanelRules.h"
#include "Panels/QMLookSection.h"
#include "Panels/QMSoundSection.h"

#include <QPointer>

#include <memory>

class QMEditFooter;
class QMEnabledButton;
class QMHoverButton;
class QMHoverButton2;
class QMMotionEditView;
class QMNotMouseEventView;

/**
 * @brief The edit panel of a video: for a main-track clip its speed, rotation,
 * mirrors and colour values (video tab) and its volume and fades (audio tab);
 * for a video over the picture its volume and fades and its shape mask.
 *
 * Every control writes into the live item at once (the paused preview redraws
 * from the item's revision); Reset puts back the state of binding and keeps
 * the panel, Cancel does the same and closes it, OK closes it and keeps the
 * changes. A speed change asks the timeline to lay the clips out again.
 */
class QMVideoEditView : public QMBasicEditView
{
    Q_OBJECT
public:
    explicit QMVideoEditView(QWidget *parent = nullptr);
    ~QMVideoEditView() override;

    /** @brief Binds the panel to a main-track video or a video over the picture (once). */
    void setBaseItem(const QMAVBaseItemPtr &item);

    void actionForVolumeChanged();
    void actionForFadeInChanged();
    void actionForFadeOutChanged();
    void speedValueChange();
    void actionForVideoEdit();
    void actionForAudioEdit();
    void actionForReset();
    void actionForCancel();
    void actionForOK();

    QMEnabledButton *videoEditBtn() const { return m_videoEditBtn; }
    QMEnabledButton *audioEditBtn() const { return m_audioEditBtn; }
    const ValueRow &speedRow() const { return m_speed; }
    const ValueRow &contrastRow() const { return m_look->row(QMLookSection::Value::Contrast); }
    const ValueRow &saturationRow() const { return m_look->row(QMLookSection::Value::Saturation); }
    const ValueRow &brightnessRow() const { return m_look->row(QMLookSection::Value::Brightness); }
    const ValueRow &hueRow() const { return m_look->row(QMLookSection::Value::Hue); }
    const ValueRow &volumeRow() const { return m_sound->volumeRow(); }
    const ValueRow &fadeInRow() const { return m_sound->fadeInRow(); }
    const ValueRow &fadeOutRow() const { return m_sound->fadeOutRow(); }
    QMHoverButton2 *rotateLeftBtn() const { return m_look->rotateLeftBtn(); }
    QMHoverButton2 *rotateRightBtn() const { return m_look->rotateRightBtn(); }
    QMHoverButton2 *mirroHBtn() const { return m_look->mirrorHBtn(); }
    QMHoverButton2 *mirrorVBtn() const { return m_look->mirrorVBtn(); }
    QMHoverButton *resetBtn() const;
    QMHoverButton *cancelBtn() const;
    QMHoverButton *sureBtn() const;
    QMNotMouseEventView *audioEditView() const { return m_audioEditView; }
    /** @brief The mask chooser, made on first use. */
    QMMotionEditView *maskEditView();
    QMMotionEditView *existingMaskEditView() const;

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUI();
    void luangrageChange();
    void loadAudioEditUI();
    void loadVideoValues();
    void loadAudioValues();
    void resetValue();
    void restoreValues() override;
    QStringList reloadNames() const override;
    void layoutParts();
    bool isMainVideo() const;
    /** @brief The bound item when it is a main-track video; the video tab acts on nothing else. */
    QMAVMainItem *mainVideo() const;

    QMEditPanelRules::Controls m_controls;
    QMEnabledButton *m_videoEditBtn = nullptr;
    QMEnabledButton *m_audioEditBtn = nullptr;
    QWidget *m_videoArea = nullptr;
    ValueRow m_speed;
    std::unique_ptr<QMLookSection> m_look;
    QMNotMouseEventView *m_audioEditView = nullptr;
    std::unique_ptr<QMSoundSection> m_sound;
    QMEditFooter *m_footer = nullptr;
    QPointer<QMMotionEditView> m_maskEditView;
};
