/*
 * Edits blur rectangles on the bound main item's picture: each rectangle is a draggable region box
 * on the picture area, and one slider sets the blur level. m_dragViews holds the boxes front
 * first. After every add, delete or drag, reloadGaussData maps each box's content frame back to
 * picture units, caches it in m_pictureRects and rewrites the item's whole area list in reverse
 * order. placeRegions builds boxes from the item's areas once, then only re-places them from the
 * cached picture rects. buildControls must run before loadUI, which uses the controls it creates.
 */
#include "Panels/QMGaussEditView.h"

#include "Engine/AVEditor/QMAVMainItem.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMNibView.h"
#include "Widgets/QMSlider.h"
#include "Panels/QMEditPictureArea.h"
#include "Panels/QMRegionBoxGeometry.h"
#include "Preview/QMDragBoxGeometry.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNewBoxWidth = 120;
constexpr double kNewBoxHeight = 100;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;

// Truncates toward zero rather than rounding, e.g. 37.9 gives "37" and -0.5 gives "0".
QString levelText(double value)
{
    return QString::number(int(std::trunc(value)));
}

// Hides the box and detaches the panel as its delegate before the box is deleted later by the
// event loop.
void dropBox(QMdraDEditView *box)
{
    box->hide();
    box->setDelegate(nullptr);
    box->deleteLater();
}

} // namespace

QMGaussEditView::QMGaussEditView(QWidget *parent)
    : QMRegionEditView(parent, {.defaultRotation = true, .withoutCrop = true})
{
}

QMGaussEditView::~QMGaussEditView() = default;

void QMGaussEditView::buildControls()
{
    // The level slider runs from 0 to 100; the row's caption, slider and value text are kept
    // separately.
    const ValueRow row = makeValueRow(this, 0.0, 100.0);
    m_sizeLabel = row.caption;
    m_sizeValueSlider = row.slider;
    m_sizeValue = row.value;
    connect(m_sizeValueSlider, &QMSlider::valueChangedByUser, this, [this] { sizeValueChanged(); });
    m_addItemBtn = loadForNib<QMHoverButton>(this);
    m_deleteItemBtn = loadForNib<QMHoverButton>(this);
    m_addItemBtn->setAction([this](QMHoverButton *) { clickAdd(); });
    m_deleteItemBtn->setAction([this](QMHoverButton *) { clickDelete(); });
}

void QMGaussEditView::loadUI()
{
    QMRegionEditView::loadUI();
    // Placeholder text, shown until bindItem sets the bound item's level.
    m_sizeValue->setText(QStringLiteral("10"));
    applySecondaryLook(m_addItemBtn);
    applySecondaryLook(m_deleteItemBtn);
    // No picture is placed yet, so this leaves both Add and Delete disabled.
    regionsPlaced();
}

void QMGaussEditView::luangrageChange()
{
    QMRegionEditView::luangrageChange();
    m_addItemBtn->setTitle(lang("add"));
    m_deleteItemBtn->setTitle(lang("delete"));
    m_sizeLabel->setText(lang("percent"));
}

// Entries whose box has been destroyed are null QPointers and are skipped, so only live boxes are
// returned, still front first.
QList<QMdraDEditView *> QMGaussEditView::dragViews() const
{
    QList<QMdraDEditView *> boxes;
    for (const QPointer<QMdraDEditView> &box : m_dragViews)
        if (box)
            boxes.append(box);
    return boxes;
}

void QMGaussEditView::bindItem(QMAVMainItem *main)
{
    if (!main)
        return;
    m_sizeValueSlider->setDoubleValue(main->gaussLevel());
    // The text is read back from the slider, so it shows the level as clamped to the slider's
    // 0–100 range.
    m_sizeValue->setText(levelText(m_sizeValueSlider->doubleValue()));
    // Areas and level as at binding, exposed through itemFramesCopy and gaussLevelCopy.
    m_itemFramesCopy = main->gaussAreas();
    m_gaussLevelCopy = main->gaussLevel();
}

int QMGaussEditView::placeControls(int footerTop)
{
    // Lays out bottom up: buttons 8 above the footer, the value row 4 above the buttons. For
    // example, footerTop 500 gives buttonsTop 462. The row's top is returned so the caller can
    // place content above it.
    const int buttonsTop = footerTop - kButtonHeight - 8;
    m_addItemBtn->setGeometry(kSideInset, buttonsTop, kButtonWidth, kButtonHeight);
    // Delete sits 12 to the right of Add.
    m_deleteItemBtn->setGeometry(kSideInset + kButtonWidth + 12, buttonsTop, kButtonWidth, kButtonHeight);
    const int rowTop = buttonsTop - kValueRowHeight - 4;
    placeValueRow({m_sizeLabel, m_sizeValueSlider, m_sizeValue}, kSideInset, width() - kSideInset, rowTop);
    return rowTop;
}

QMdraDEditView *QMGaussEditView::makeBox(const QRectF &frame)
{
    QMdraDEditView *box = makeRegionBox();
    placeRegionBox(box, frame);
    return box;
}

void QMGaussEditView::placeRegions(QMAVMainItem &main, const QRectF &outset)
{
    // Only the first call creates boxes; every later call reuses them, so a box being dragged
    // survives a resize.
    if (!m_boxesLoaded) {
        m_boxesLoaded = true;
        // The item's list is front last: the last area becomes the front box, on top.
        for (const QRectF &area : main.gaussAreas()) {
            const std::optional<QRectF> onArea = cutBgView()->areaRectForPictureRect(area);
            QMdraDEditView *box = makeBox(QMDragBoxGeometry::frameForContent(*onArea));
            // Caches each box's picture-space area; later placements read this value, not the
            // box's current frame.
            m_pictureRects.insert(box, area);
            // Prepending reverses the order: item areas [A, B, C] become boxes [C, B, A], with C
            // in front.
            m_dragViews.prepend(box);
        }
        return;
    }
    // Same boxes, same order, each on its area at the picture's new place.
    for (QMdraDEditView *box : dragViews()) {
        // Maps the cached picture rect to the picture's new position, so each box follows its own
        // area across scaling.
        const std::optional<QRectF> onArea = cutBgView()->areaRectForPictureRect(m_pictureRects.value(box));
        // Limits the box to the picture's outset frame.
        box->setMaxFrame(outset);
        box->setFrame(QMDragBoxGeometry::frameForContent(*onArea));
        box->setUpdataFrame(*onArea);
        box->show();
    }
}

void QMGaussEditView::regionsPlaced()
{
    // A picture counts as present only when the picture area exists and its outset frame is not
    // empty.
    const bool picture = cutBgView() && !cutBgView()->outsetFrame().isEmpty();
    m_addItemBtn->setEnabled(picture && mainItem());
    m_deleteItemBtn->setEnabled(picture && !dragViews().isEmpty());
    // The buttons' appearance follows their enabled state.
    m_deleteItemBtn->setEnabledToAlpha(m_deleteItemBtn->isEnabled());
    m_addItemBtn->setEnabledToAlpha(m_addItemBtn->isEnabled());
}

void QMGaussEditView::reloadGaussData()
{
    QMAVMainItem *main = mainItem();
    // Without an item or a picture, nothing is written.
    if (!main || !cutBgView()->hasPicture())
        return;
    writePictureScale(*main);
    QList<QRectF> areas;
    for (QMdraDEditView *box : dragViews()) {
        // If any box cannot be mapped, the method returns without writing any areas, although
        // boxes before it already have updated cache entries.
        const std::optional<QRectF> area = cutBgView()->pictureRectForAreaRect(box->updataFrame());
        if (!area)
            return;
        m_pictureRects.insert(box, *area);
        // Prepending turns the front-first box order into the item's front-last order.
        areas.prepend(*area);
    }
    main->setGaussAreas(areas);
    noteLiveChange();
}

void QMGaussEditView::clickAdd()
{
    // An empty outset means no picture is placed.
    const QRectF outset = cutBgView()->outsetFrame();
    if (outset.isEmpty() || !mainItem())
        return;
    QList<QRectF> frames;
    for (QMdraDEditView *box : dragViews())
        frames.append(box->frame());
    // Centred in the picture area, 10 points on for each box already there,
    // and on the picture, so that the area written is the one the box shows.
    const QRectF centred((cutBgView()->width() - kNewBoxWidth) * 0.5, (cutBgView()->height() - kNewBoxHeight) * 0.5,
                         kNewBoxWidth, kNewBoxHeight);
    const QRectF frame = QMRegionBoxGeometry::newBoxFrame(centred, outset, frames);
    // The new box goes to the front, so Delete removes it first, and the reload below writes its
    // area and caches it.
    m_dragViews.prepend(makeBox(frame));
    regionsPlaced();
    reloadGaussData();
}

void QMGaussEditView::clickDelete()
{
    const QList<QMdraDEditView *> boxes = dragViews();
    if (boxes.isEmpty())
        return;
    // The front box is the one most recently added or pressed.
    QMdraDEditView *front = boxes.first();
    m_dragViews.removeAll(front);
    m_pictureRects.remove(front);
    // The box leaves the list and the cache before the reload, so its area is no longer written.
    dropBox(front);
    regionsPlaced();
    reloadGaussData();
}

void QMGaussEditView::regionPressed(QMdraDEditView *box)
{
    // Boxes that this panel does not hold are ignored.
    if (box && m_dragViews.contains(box)) {
        m_dragViews.removeAll(box);
        // Only the box order and z-order change here; the item's area order follows at the next
        // write.
        m_dragViews.prepend(box);
        box->raise();
    }
}

void QMGaussEditView::regionMoved(QMdraDEditView *, const QRectF &)
{
    reloadGaussData();
}

void QMGaussEditView::sizeValueChanged()
{
    QMAVMainItem *main = mainItem();
    // The slider value is passed through float, so the written level and the shown text have
    // single precision.
    const double value = double(float(m_sizeValueSlider->doubleValue()));
    m_sizeValue->setText(levelText(value));
    // The text still updates when no item is bound.
    if (!main)
        return;
    main->setGaussLevel(value);
    noteLiveChange();
}

void QMGaussEditView::closeRegions()
{
    // Drops every live box and empties both containers.
    for (QMdraDEditView *box : dragViews())
        dropBox(box);
    m_dragViews.clear();
    m_pictureRects.clear();
}
