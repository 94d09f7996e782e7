#pragma once

#include "Model/QMEditBasicEntity.h"
#include "Panels/QMBasicEditView.h"

#include <QPointer>
#include <memory>

class QColorDialog;
class QFontDialog;
class QMAVRichTextItem;
class QMAVTextLayerItem;
class QMComboBox;
class QMEnabledButton;
class QMEditFooter;
class QMHoverButton;
class QMHoverButton2;
class QMMenuTableView;
class QMMotionEditView;
class QMNotMouseEventView;

/**
 * @brief The edit panel of a title: the font family, size, colour and style of
 * one text layer at a time (the target: the first layer, then whichever layer
 * the picture overlay reports with "NotificationEidtText"), and a motion preset
 * for the target, text or picture layer.
 *
 * Each change is written into the layer at once and announced with
 * "NotificationEidtTextChange". Cancel puts every layer back as it was at
 * binding; OK keeps the changes and moves the preview just past the title's
 * start. While the target is not a text layer (or the title has none) a cover
 * lies over the text controls and nothing is written to a text layer.
 */
class QMWordEditView : public QMBasicEditView
{
    Q_OBJECT
public:
    explicit QMWordEditView(QWidget *parent = nullptr);
    ~QMWordEditView() override;

    void setBaseItem(const QMAVBaseItemPtr &item);

    /** @brief "NotificationEidtText": @p layer becomes the target. */
    void editChange(const QMAVBaseItemPtr &layer);
    void actionForSizemore();
    void fontSelect();
    void acrtionForColorMore();
    void colorSelect();
    void actionFountBold();
    void actionForFountItalics();
    void actionForFountUnderline();
    void actionForCancel();
    void actionForSure();
    void actionForColor();
    /** @brief The size box's choice. */
    void sizeChosen(const QString &text);
    /** @brief The family box's choice. */
    void familyChosen(const QString &family);

    QMAVBaseItemPtr subEditItem() const { return m_subEditItem; }
    QMEnabledButton *motionBtn() const { return m_motionBtn; }
    QMComboBox *fontsBtn() const { return m_fontsBtn; }
    QMComboBox *sizeBtn() const { return m_sizeBtn; }
    QMHoverButton *colorBtn() const { return m_colorBtn; }
    QMColorView *subColorView() const { return m_subColorView; }
    QMHoverButton2 *boldBtn() const { return m_boldBtn; }
    QMHoverButton2 *italicBtn() const { return m_italicBtn; }
    QMHoverButton2 *underlineBtn() const { return m_underlineBtn; }
    QMHoverButton *sizeMoreBtn() const { return m_sizeMoreBtn; }
    QMHoverButton *colorMoreBtn() const { return m_colorMoreBtn; }
    QMHoverButton *sureBtn() const;
    QMHoverButton *cancelBtn() const;
    QMNotMouseEventView *imageEditBgView() const { return m_imageEditBgView; }
    QMMotionEditView *motionEditView() const;
    /** @brief The open font or colour panel and the named colour list, while they exist. */
    QFontDialog *fontPanel() const;
    QColorDialog *colorPanel() const;
    QMMenuTableView *colorList() const;

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addNotifacation();
    void loadUI();
    void luangrageChange();
    void resetValue();
    void restoreValues() override;
    void confirmValues() override;
    void layoutParts();
    /** @brief The motion chooser marks the motion of the layer being edited. */
    void markMotion();
    void motionPressed(const QMEditBasicEntityPtr &entity);
    /** @brief The target while it is a text layer; null otherwise. */
    QMAVTextLayerItem *textTarget() const;
    void postTextChange();
    void setCovered(bool covered);
    static void closeOnOutsidePress(QWidget *panel);

    QMEnabledButton *m_motionBtn = nullptr;
    QWidget *m_leftBgView = nullptr;
    QWidget *m_styleArea = nullptr;
    QLabel *m_basicSettingsLabel = nullptr;
    QLabel *m_fontsLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    QLabel *m_colorLabel = nullptr;
    QMComboBox *m_fontsBtn = nullptr;
    QMComboBox *m_sizeBtn = nullptr;
    QMHoverButton *m_colorBtn = nullptr;
    QMColorView *m_subColorView = nullptr;
    QMEditFooter *m_footer = nullptr;
    QPointer<QMMotionEditView> m_motionEditView;
    QMNotMouseEventView *m_imageEditBgView = nullptr;
    QMAVBaseItemPtr m_subEditItem;
    QMHoverButton2 *m_boldBtn = nullptr;
    QMHoverButton2 *m_italicBtn = nullptr;
    QMHoverButton2 *m_underlineBtn = nullptr;
    QMHoverButton *m_sizeMoreBtn = nullptr;
    QMHoverButton *m_colorMoreBtn = nullptr;
    QPointer<QFontDialog> m_fontPanel;
    QPointer<QColorDialog> m_colorPanel;
    QPointer<QMMenuTableView> m_colorList;
};
