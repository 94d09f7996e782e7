#pragma once

#include "Panels/QMRegionEditView.h"
#include "Panels/QMdraDEditView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>

class QLabel;
class QMSlider;

/**
 * @brief The blur panel of a main-track clip: rectangles of its picture that
 * the composition blurs, one region box each, with one blur level for the
 * clip; Add, Delete, Cancel and OK.
 *
 * The picture, the binding, the edit look (the clip at its default rotation
 * and without its crop) and the ends of the edit are the region panels'
 * (QMRegionEditView). Every change (a box added, deleted or dragged, the
 * level slider moved) is written into the live item at once and told to the
 * timeline's edit class; the areas are written front box last. Pressing a
 * box brings it to the front, where Delete takes it. Cancel puts the item
 * back bit for bit as at binding; OK keeps level and areas; both remove the
 * boxes. A resize places the boxes again where their areas are, never making
 * new ones, so the box under the pointer lives on. Without a picture it shows
 * a note, offers no Add and writes nothing. Main thread.
 */
class QMGaussEditView : public QMRegionEditView
{
    Q_OBJECT
public:
    explicit QMGaussEditView(QWidget *parent = nullptr);
    ~QMGaussEditView() override;

    void clickAdd();
    void clickDelete();
    void clickCancel() { cancelEdit(); }
    void clickSure() { confirmEdit(); }
    void sizeValueChanged();

    /** @brief The boxes, front first. */
    QList<QMdraDEditView *> dragViews() const;
    QMHoverButton *addItemBtn() const { return m_addItemBtn; }
    QMHoverButton *deleteItemBtn() const { return m_deleteItemBtn; }
    QMSlider *sizeValueSlider() const { return m_sizeValueSlider; }
    QLabel *sizeValue() const { return m_sizeValue; }
    QList<QRectF> itemFramesCopy() const { return m_itemFramesCopy; }
    double gaussLevelCopy() const { return m_gaussLevelCopy; }

protected:
    void buildControls() override;
    int placeControls(int footerTop) override;
    void loadUI() override;
    void luangrageChange() override;
    void bindItem(QMAVMainItem *main) override;
    /** @brief Boxes for the item's areas the first time, placed again on every later change of the picture frame. */
    void placeRegions(QMAVMainItem &main, const QRectF &outset) override;
    QList<QMdraDEditView *> regionBoxes() const override { return dragViews(); }
    /** @brief Add and Delete as the picture and the boxes allow. */
    void regionsPlaced() override;
    void regionPressed(QMdraDEditView *box) override;
    void regionMoved(QMdraDEditView *box, const QRectF &content) override;
    void closeRegions() override;

private:
    void reloadGaussData();
    QMdraDEditView *makeBox(const QRectF &frame);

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
