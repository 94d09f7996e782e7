#pragma once

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Panels/QMBasicEditView.h"
#include "Preview/QMBasicDragViewDelegte.h"

#include <QList>
#include <QRectF>

class QMAVMainItem;
class QMEditFooter;
class QMEditPictureArea;
class QMHoverButton;
class QMdraDEditView;

/**
 * @brief Base of the panels that mark regions of a main-track clip's picture
 * (crop and blur): the picture under the preview's playhead, the panel's
 * region boxes over it, its own controls above Cancel and OK.
 *
 * The main window opens such a panel over the library area in the engine's
 * single-item edit mode and binds it once (setBaseItem). Binding takes the
 * snapshot Cancel puts back and gives the preview the panel's edit look (the
 * clip at its default rotation, and for blur without its crop; the item
 * keeps its own for a save in between), so the boxes lie on the picture the
 * preview shows. The boxes are placed again whenever the picture frame
 * changes and hidden while there is no picture. A press on a box and every
 * drag step pause the preview. Cancel puts the item back bit for bit as at
 * binding, OK keeps what the panel wrote; both end as every panel does
 * (QMBasicEditView::finish), but post no notification: the session ends the
 * clip's edit, and with it the engine's edit mode and the edit look.
 *
 * A panel builds its own controls (buildControls), places them above the
 * footer (placeControls), gives its looks and texts (loadUI and
 * luangrageChange, calling these first) and answers the picture's place
 * (placeRegions) and its boxes' reports (regionPressed, regionMoved).
 * Main thread.
 */
class QMRegionEditView : public QMBasicEditView, public QMBasicDragViewDelegte
{
    Q_OBJECT
public:
    QMRegionEditView(QWidget *parent, QMAVBuilder::EditLook editLook);
    ~QMRegionEditView() override;

    /** @brief Binds the panel to @p item (once): a main-track video or photo. */
    void setBaseItem(const QMAVBaseItemPtr &item);
    /** @brief Cancel: the item as at binding; the panel closes. */
    void cancelEdit();
    /** @brief OK: the item keeps what the panel wrote; the panel closes. */
    void confirmEdit();

    void dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect) final;
    void dragEditViewDown(QMBasicDragView *view) final;

    QMEditPictureArea *cutBgView() const { return m_cutBgView; }
    QMHoverButton *cancelBtn() const;
    QMHoverButton *sureBtn() const;

protected:
    void buildInterface() final;
    void awakeFromNib() final;
    void resizeEvent(QResizeEvent *event) override;

    /** @brief Makes the panel's own controls, between the picture area and the footer. */
    virtual void buildControls() = 0;
    /** @brief Places the panel's own controls above @p footerTop; answers their top. */
    virtual int placeControls(int footerTop) = 0;
    /** @brief Colours and images; overrides call this first. */
    virtual void loadUI();
    /** @brief Texts in the current language; overrides call this first. */
    virtual void luangrageChange();
    /** @brief Keeps what Cancel compares with, before the preview takes the edit look. */
    virtual void bindItem(QMAVMainItem *main) = 0;
    /** @brief The boxes on the picture of @p main, whose boxes stay inside @p outset. */
    virtual void placeRegions(QMAVMainItem &main, const QRectF &outset) = 0;
    /** @brief The panel's boxes: hidden while there is no picture. */
    virtual QList<QMdraDEditView *> regionBoxes() const = 0;
    /** @brief After the boxes were placed or hidden. */
    virtual void regionsPlaced() {}
    virtual void regionPressed(QMdraDEditView *box) { (void)box; }
    virtual void regionMoved(QMdraDEditView *box, const QRectF &content) = 0;
    /** @brief OK or Cancel, before the item is put back. */
    virtual void closeRegions() {}
    void closing() final;
    void restoreValues() final;
    bool postsEndOfEdit() const final { return false; }

    /** @brief The bound item as a main-track item; null for any other. */
    QMAVMainItem *mainItem() const;
    /** @brief A new box on the picture area that reports to the panel. */
    QMdraDEditView *makeRegionBox();
    /** @brief @p box at @p frame within the picture, its content the frame's, shown on top. */
    void placeRegionBox(QMdraDEditView *box, const QRectF &frame) const;
    /** @brief The size the areas are measured in (picture ÷ the engine's size), written into @p main. */
    void writePictureScale(QMAVMainItem &main) const;
    /** @brief Places the boxes on the picture, or hides them without one. */
    void loadImageView();

private:
    void layoutParts();

    QMAVBuilder::EditLook m_editLook;
    QMEditPictureArea *m_cutBgView = nullptr;
    QMEditFooter *m_footer = nullptr;
};
