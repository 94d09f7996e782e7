#pragma once

#include "Model/QMEditBasicEntity.h"
#include "Panels/QMBasicEditView.h"
#include "Panels/QMEditPanelRules.h"

#include <QPointer>

class QMEnabledButton;
class QMHoverButton;
class QMHoverButton2;
class QMMotionEditView;
class QMNotMouseEventView;

/**
 * @brief The edit panel of a still picture: for a photo of the main track its
 * rotation, mirrors and colour values (first tab) and a motion preset (second
 * tab); for a picture over the video a motion preset and a shape mask.
 *
 * Every control writes into the live item at once. Reset and Cancel put back
 * the state of binding, OK keeps the changes. The panel hides itself on any
 * "KNotificationEndEdit".
 */
class QMImageEditView : public QMBasicEditView
{
    Q_OBJECT
public:
    explicit QMImageEditView(QWidget *parent = nullptr);
    ~QMImageEditView() override;

    void setBaseItem(const QMAVBaseItemPtr &item);

    void actionForImageEdit();
    void actionForMotion();
    void actionForRotateLeft();
    void actionForRotateRight();
    void actionHorizonFlip();
    void actionForVerticalFlip();
    void actionForContrastChanged();
    void actionForSaturationChanged();
    void actionForBrightnessChanged();
    void actionForHueChanged();
    void actionForCancel();
    void actionForSure();
    void actionForReset();

    QMEnabledButton *imageEditBtn() const { return m_imageEditBtn; }
    QMEnabledButton *motionEditBtn() const { return m_motionEditBtn; }
    const ValueRow &contrastRow() const { return m_contrast; }
    const ValueRow &saturationRow() const { return m_saturation; }
    const ValueRow &brightnessRow() const { return m_brightness; }
    const ValueRow &toneRow() const { return m_tone; }
    QMHoverButton2 *rotateLeftBtn() const { return m_rotateLeftBtn; }
    QMHoverButton2 *rotateRightBtn() const { return m_rotateRightBtn; }
    QMHoverButton2 *mirrorHBtn() const { return m_mirrorHBtn; }
    QMHoverButton2 *mirrorVBtn() const { return m_mirrorVBtn; }
    QMHoverButton *resetBtn() const { return m_resetBtn; }
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }
    QMHoverButton *sureBtn() const { return m_sureBtn; }
    QMNotMouseEventView *imageBgView() const { return m_imageBgView; }
    /** @brief The motion chooser, made on first use. */
    QMMotionEditView *motionEditView();
    /** @brief The mask chooser, made on first use. */
    QMMotionEditView *maskEditView();
    QMMotionEditView *existingMotionEditView() const;
    QMMotionEditView *existingMaskEditView() const;

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void cancelEdit();
    void setUI();
    void luangrageChange();
    void loadValues();
    void resetValue();
    void layoutParts();
    bool isPhoto() const;
    QMMotionEditView *makeChooser();
    void photoMotionPressed(const QMEditBasicEntityPtr &entity);
    void layerMotionPressed(const QMEditBasicEntityPtr &entity);
    void maskPressed(const QMEditBasicEntityPtr &entity);
    void showMotionChooser(bool forPhoto);

    QMEditPanelRules::Controls m_controls;
    QMEnabledButton *m_imageEditBtn = nullptr;
    QMEnabledButton *m_motionEditBtn = nullptr;
    QWidget *m_adjustArea = nullptr;
    QLabel *m_rotateLabel = nullptr;
    QMHoverButton2 *m_rotateLeftBtn = nullptr;
    QMHoverButton2 *m_rotateRightBtn = nullptr;
    QMHoverButton2 *m_mirrorHBtn = nullptr;
    QMHoverButton2 *m_mirrorVBtn = nullptr;
    ValueRow m_contrast;
    ValueRow m_saturation;
    ValueRow m_brightness;
    ValueRow m_tone;
    QMNotMouseEventView *m_footView = nullptr;
    QMHoverButton *m_resetBtn = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    QMHoverButton *m_sureBtn = nullptr;
    QPointer<QMMotionEditView> m_motionEditView;
    QPointer<QMMotionEditView> m_maskEditView;
    QMNotMouseEventView *m_imageBgView = nullptr;
};
