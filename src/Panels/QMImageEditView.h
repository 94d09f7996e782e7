#pragma once

#include "Model/QMEditBasicEntity.h"
#include "Panels/QMBasicEditView.h"
#include "Panels/QMEditPanelRules.h"
#include "Panels/QMLookSection.h"

#include <QPointer>

#include <memory>

class QMEditFooter;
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
 * the state of binding, OK keeps the changes.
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
    void actionForCancel();
    void actionForSure();
    void actionForReset();

    QMEnabledButton *imageEditBtn() const { return m_imageEditBtn; }
    QMEnabledButton *motionEditBtn() const { return m_motionEditBtn; }
    const ValueRow &contrastRow() const { return m_look->row(QMLookSection::Value::Contrast); }
    const ValueRow &saturationRow() const { return m_look->row(QMLookSection::Value::Saturation); }
    const ValueRow &brightnessRow() const { return m_look->row(QMLookSection::Value::Brightness); }
    const ValueRow &toneRow() const { return m_look->row(QMLookSection::Value::Hue); }
    QMHoverButton2 *rotateLeftBtn() const { return m_look->rotateLeftBtn(); }
    QMHoverButton2 *rotateRightBtn() const { return m_look->rotateRightBtn(); }
    QMHoverButton2 *mirrorHBtn() const { return m_look->mirrorHBtn(); }
    QMHoverButton2 *mirrorVBtn() const { return m_look->mirrorVBtn(); }
    QMHoverButton *resetBtn() const;
    QMHoverButton *cancelBtn() const;
    QMHoverButton *sureBtn() const;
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
    void setUI();
    void luangrageChange();
    void loadValues();
    void resetValue();
    void restoreValues() override;
    QStringList reloadNames() const override;
    /** @brief Reset tells the boxes before the reload; Cancel puts the item back while the panel shows. */
    FinishOrder finishOrder() const override { return FinishOrder::ReloadsLast; }
    void layoutParts();
    bool isPhoto() const;
    /** @brief The bound item when it is a photo of the main track; the adjustments act on nothing else. */
    QMAVMainItem *photo() const;
    QMMotionEditView *makeChooser();
    /** @brief The choosers mark the bound clip's own motion and mask. */
    void markChoices();
    void photoMotionPressed(const QMEditBasicEntityPtr &entity);
    void layerMotionPressed(const QMEditBasicEntityPtr &entity);
    void maskPressed(const QMEditBasicEntityPtr &entity);
    void showMotionChooser(bool forPhoto);

    QMEditPanelRules::Controls m_controls;
    QMEnabledButton *m_imageEditBtn = nullptr;
    QMEnabledButton *m_motionEditBtn = nullptr;
    QWidget *m_adjustArea = nullptr;
    std::unique_ptr<QMLookSection> m_look;
    QMEditFooter *m_footer = nullptr;
    QPointer<QMMotionEditView> m_motionEditView;
    QPointer<QMMotionEditView> m_maskEditView;
    QMNotMouseEventView *m_imageBgView = nullptr;
};
