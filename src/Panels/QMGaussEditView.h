#pragma once

#include "Panels/QMBasicEditView.h"
#include "Panels/QMdraDEditView.h"
#include "Preview/QMBasicDragViewDelegte.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>

class QLabel;
class QMEditFooter;
class QMEditPictureArea;
class QMHoverButton;
class QMSlider;

/**
 * @brief The blur panel of a main-track clip: rectangles of its picture that
 * the composition blurs, one region box each, with one blur level for the
 * clip; Add, Delete, Cancel and OK.
 *
 * The main window opens it over the library area in the engine's single-item
 * edit mode and binds it once. While it is open the preview shows the clip at
 * its default rotation and without its crop (the edit mode's look; the item
 * keeps both), so the boxes lie on the whole picture the preview shows. Every change (a box added, deleted or dragged, the level slider
 * moved) is written into the live item at once and told to the timeline's
 * edit class; the areas are written front box last. Pressing a box brings it
 * to the front, where Delete takes it. Cancel puts the item back bit for bit
 * as at binding; OK keeps level and areas. Both end the edit mode and close
 * the panel ("KNotificationEndEdit"); a panel taken down without either ends
 * the edit mode itself, once. A resize places the boxes again where their areas are,
 * never making new ones, so the box under the pointer lives on. Without a
 * picture it shows a note, offers no Add and writes nothing. Main thread.
 */
class QMGaussEditView : public QMBasicEditView, public QMBasicDragViewDelegte
{
    Q_OBJECT
public:
    explicit QMGaussEditView(QWidget *parent = nullptr);
    ~QMGaussEditView() override;

    /** @brief Binds the panel to @p item (once): a main-track video or photo. */
    void setBaseItem(const QMAVBaseItemPtr &item);

    void clickAdd();
    void clickDelete();
    void clickCancel();
    void clickSure();
    void sizeValueChanged();
    void removeView() override;

    void dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect) override;
    void dragEditViewDown(QMBasicDragView *view) override;

    /** @brief The boxes, front first. */
    QList<QMdraDEditView *> dragViews() const;
    QMEditPictureArea *cutBgView() const { return m_cutBgView; }
    QMHoverButton *addItemBtn() const { return m_addItemBtn; }
    QMHoverButton *deleteItemBtn() const { return m_deleteItemBtn; }
    QMHoverButton *cancelBtn() const;
    QMHoverButton *sureBtn() const;
    QMSlider *sizeValueSlider() const { return m_sizeValueSlider; }
    QLabel *sizeValue() const { return m_sizeValue; }
    QList<QRectF> itemFramesCopy() const { return m_itemFramesCopy; }
    double gaussLevelCopy() const { return m_gaussLevelCopy; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadUI();
    void luangrageChange();
    void layoutParts();
    /** @brief Boxes for the item's areas the first time, placed again on every later change of the picture frame. */
    void loadImageView();
    void reloadGaussData();
    QMdraDEditView *makeBox(const QRectF &frame);
    void removeBoxes();
    void updateButtons();

    QMEditPictureArea *m_cutBgView = nullptr;
    QMEditFooter *m_footer = nullptr;
    QMHoverButton *m_addItemBtn = nullptr;
    QMHoverButton *m_deleteItemBtn = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_sizeValue = nullptr;
    QMSlider *m_sizeValueSlider = nullptr;
    QList<QPointer<QMdraDEditView>> m_dragViews;
    /** Each box's area in picture units, as last written: where a resize puts it again. */
    QHash<const QMdraDEditView *, QRectF> m_pictureRects;
    bool m_boxesLoaded = false;
    QList<QRectF> m_itemFramesCopy;
    double m_gaussLevelCopy = 0.0;
};
