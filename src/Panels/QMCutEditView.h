#pragma once

#include "Panels/QMBasicEditView.h"
#include "Panels/QMdraDEditView.h"
#include "Preview/QMBasicDragViewDelegte.h"

#include <QPointer>
#include <QRectF>

class QMCheckHoverButton;
class QMEditFooter;
class QMEditPictureArea;
class QMHoverButton;

/**
 * @brief The crop panel of a main-track clip: its picture with one region
 * box that marks the part the composition shows, a lock to the project's
 * picture ratio, Cancel and OK.
 *
 * The main window opens it over the library area in the engine's single-item
 * edit mode and binds it once. While it is open the preview shows the clip at
 * its default rotation (the edit mode's look; the item keeps its own turn),
 * so the box lies on the picture the preview shows. Every drag step writes
 * the crop (and the picture size it is measured in) into the live item and
 * tells the timeline's edit class; Cancel puts the item back bit for bit as
 * it was at binding, OK keeps the crop. Both end the edit mode and close the
 * panel ("KNotificationEndEdit"); a panel taken down without either ends the
 * edit mode itself, once (removeView). Without a picture it shows a note and
 * writes nothing. Main thread.
 */
class QMCutEditView : public QMBasicEditView, public QMBasicDragViewDelegte
{
    Q_OBJECT
public:
    explicit QMCutEditView(QWidget *parent = nullptr);
    ~QMCutEditView() override;

    /** @brief Binds the panel to @p item (once): a main-track video or photo. */
    void setBaseItem(const QMAVBaseItemPtr &item);

    void actionForCancel();
    void actionForSure();
    void actionForRatio();
    void removeView() override;

    void dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect) override;
    void dragEditViewDown(QMBasicDragView *view) override;

    QMHoverButton *cancelBtn() const;
    QMHoverButton *sureBtn() const;
    QMCheckHoverButton *checkRatioBtn() const { return m_checkRatioBtn; }
    QMEditPictureArea *cutBgView() const { return m_cutBgView; }
    /** @brief The crop box; null while there is no picture. */
    QMdraDEditView *dragView() const { return m_dragView; }
    QRectF originalCropFrame() const { return m_originalCropFrame; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadUI();
    void luangrageChange();
    void layoutParts();
    /** @brief The box on the crop (or the whole picture), bounded by the picture. */
    void loadImageView();
    /** @brief Ends the edit once: the engine out of its edit mode, the clip's own look in the preview. */
    void finishEdit();
    void writeCrop(const QRectF &content);

    QMEditFooter *m_footer = nullptr;
    QMCheckHoverButton *m_checkRatioBtn = nullptr;
    QMEditPictureArea *m_cutBgView = nullptr;
    QPointer<QMdraDEditView> m_dragView;
    QRectF m_originalCropFrame;
    bool m_finished = false;
};
