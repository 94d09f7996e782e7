/*
 * A scrollable grid widget that asks a data source for an item count, item keys and tiles, lays
 * them out through GVGridLayout, and places tiles only for the visible range. Layout changes go
 * through refreshGridViewAnimated_initialCall, which resizes at once and defers recycling, placing
 * and arranging to the main queue; scrolling runs the same three steps synchronously. Selection is
 * held as indexes together with the data source's keys for them, so it survives reloads.
 * GVGridSelection computes each new set, and applySelection reports the differences through
 * GVGridReports. Presses and drags go through m_gesture, which chooses between selecting, drawing
 * the rubber band and starting a drag-out.
 */
#include "Library/GVGridView.h"

#include "Library/GVGridDrag.h"
#include "Library/GVGridReports.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Library/GVGridViewDataSource.h"
#include "Library/GVGridViewItem.h"
#include "Library/GVSelectionFrameView.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

QVariant gridObject(GVGridView *grid)
{
    // Notifications carry the grid as a QObject pointer wrapped in a QVariant.
    return QVariant::fromValue<QObject *>(grid);
}
} // namespace

GVGridView::GVGridView(QWidget *parent)
    : QWidget(parent)
    , m_reports(this)
    , m_itemSize(GVGridViewItemBase::defaultItemSize())
{
    // Mouse tracking delivers move events without a pressed button, which hover depends on.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

GVGridView::~GVGridView() = default;

void GVGridView::setScrollArea(QScrollArea *area)
{
    m_scrollArea = area;
    if (!area)
        return;
    // The grid sets its own height from the layout, so the scroll area must not resize it.
    area->setWidgetResizable(false);
    area->setWidget(this);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter catches viewport resizes, which refit the grid's width.
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // A scroll changes the visible range, so tiles are recycled and placed again at once,
        // without animation.
        updateVisibleRect();
        // The content moved under a still pointer: the tile under it now is the hovered one.
        if (m_useHover && m_pointerInside && m_scrollArea)
            trackHover(mapFrom(m_scrollArea->viewport(), m_pointerInViewport));
    });
    fitToScrollArea();
}

bool GVGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        fitToScrollArea();
    return QWidget::eventFilter(watched, event);
}

void GVGridView::fitToScrollArea()
{
    if (!m_scrollArea)
        return;
    const QSize viewport = m_scrollArea->viewport()->size();
    // The width follows the viewport. The height never drops below the viewport's, so a short grid
    // still fills the visible area.
    setFrame(QRect(0, 0, viewport.width(), std::max(height(), viewport.height())));
}

void GVGridView::setItemSize(const QSizeF &size)
{
    // An unchanged size returns early and avoids an animated full refresh.
    if (size == m_itemSize)
        return;
    m_itemSize = size;
    refreshGridViewAnimated_initialCall(true, true);
}

void GVGridView::setContentInsets(double, double left, double, double)
{
    m_leftInset = left;
}

void GVGridView::setBackgroundColor(const QColor &color)
{
    // A fully transparent colour turns background filling off, so the parent shows through.
    setAutoFillBackground(color.alpha() > 0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    if (m_scrollArea) {
        QPalette areaPalette = m_scrollArea->viewport()->palette();
        areaPalette.setColor(QPalette::Window, color);
        m_scrollArea->viewport()->setPalette(areaPalette);
    }
}

void GVGridView::setScrollElasticity(bool)
{
    // Qt's scroll areas have no rubber-band overscroll; the setting is kept for the panels' set-up.
}

void GVGridView::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
    // Switching to single selection drops the whole selection. It posts only the deselect-all
    // notification and calls none of the delegate reports.
    if (!allows && !m_selection.empty()) {
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewDeSelectAllItems,
                                                                 gridObject(this));
        m_selection.clear();
        m_selectionKeys.clear();
    }
}

void GVGridView::setUseCenterAlignment(bool use)
{
    m_useCenterAlignment = use;
    refreshGridViewAnimated_initialCall(false, false);
}

// ---- data ---------------------------------------------------------------

qint64 GVGridView::countFromDataSource()
{
    // A negative count from the data source is treated as zero, and so is a missing data source.
    return m_dataSource ? std::max<qint64>(0, m_dataSource->gridView_numberOfItemsInSection(this, 0)) : 0;
}

GVGridViewItem *GVGridView::itemFromDataSource(qint64 index)
{
    if (!m_dataSource)
        return nullptr;
    GVGridViewItem *item = m_dataSource->gridView_itemAtIndex_inSection(this, index, 0);
    if (item) {
        item->setGridView(this);
        // A tile new to the grid is reparented and hidden until place() shows it. A tile already
        // parented to the grid keeps its visibility.
        if (item->parentWidget() != this) {
            item->setParent(this);
            item->hide();
        }
    }
    return item;
}

void GVGridView::reloadData()
{
    reloadDataAnimated(false);
}

void GVGridView::reloadDataAnimated(bool animated)
{
    m_numberOfItems = countFromDataSource();
    // The items selected before stay selected by their keys (or their indexes), wherever they are now.
    QStringList keys;
    bool keyed = false;
    // Keys are read only when something is selected. keyed becomes true once any key is non-empty;
    // otherwise reloaded falls back to indexes.
    if (m_dataSource && !m_selection.empty()) {
        for (qint64 i = 0; i < m_numberOfItems; ++i) {
            keys.append(m_dataSource->gridView_keyOfItemAtIndex(this, i));
            keyed = keyed || !keys.last().isEmpty();
        }
    }
    // Example: selected keys ["b"] and new keys ["a", "b"] give the selection {1}, even if "b" was
    // at index 0 before.
    m_selection = GVGridSelection::reloaded(m_selection, m_selectionKeys, keyed ? keys : QStringList(), m_numberOfItems);
    // The keys are taken again at the new positions, so the next reload matches against current
    // identities.
    m_selectionKeys = keysOf(m_selection);
    // Every tile is dropped because indexes may now name other items. The deferred refresh places
    // fresh tiles.
    m_tiles.dropAll();
    refreshGridViewAnimated_initialCall(animated, true);
}

GVGridViewItem *GVGridView::dequeueReusableItemWithIdentifier(const QString &identifier)
{
    return m_tiles.dequeue(identifier);
}

int GVGridView::reusableItemCount() const
{
    return m_tiles.pooledCount();
}

// ---- geometry -----------------------------------------------------------

QRect GVGridView::clippedRect() const
{
    if (!m_scrollArea)
        return QRect();
    const QWidget *viewport = m_scrollArea->viewport();
    // The scroll bar values are the visible rectangle's origin in grid coordinates. Without a
    // scroll area the rectangle is empty, and metrics then sees zero clip sizes.
    return QRect(m_scrollArea->horizontalScrollBar()->value(), m_scrollArea->verticalScrollBar()->value(),
                 viewport->width(), viewport->height());
}

GVGridLayout::Metrics GVGridView::metrics() const
{
    GVGridLayout::Metrics m;
    const QRect clip = clippedRect();
    m.itemSize = m_itemSize;
    m.clipWidth = clip.width();
    m.clipHeight = clip.height();
    m.leftInset = m_leftInset;
    m.contentInset = m_contentInset;
    m.numberOfItems = m_numberOfItems;
    return m;
}

quint64 GVGridView::columnsInGridView() const { return GVGridLayout::columns(metrics()); }
quint64 GVGridView::allOverRowsInGridView() const { return GVGridLayout::allOverRows(metrics()); }
quint64 GVGridView::visibleRowsInGridView() const { return GVGridLayout::visibleRows(metrics()); }
// Each accessor rebuilds the metrics from the current state, so the results follow any size or
// inset change immediately.
QRectF GVGridView::rectForItemAtIndex(quint64 index) const { return GVGridLayout::rectForItemAtIndex(metrics(), index); }
GVItemPoint GVGridView::locationForItemAtIndex(quint64 index) const
{
    return GVGridLayout::locationForItemAtIndex(metrics(), index);
}
qint64 GVGridView::indexForItemAtLocation(const QPointF &point) const
{
    // While tiles still move to their places (the first show of a tab, a new width), what is
    // hovered and clicked is the tile the user sees under the pointer.
    return m_tiles.indexSeenAt(this, point, GVGridLayout::indexForItemAtPoint(metrics(), point),
                               [this](qint64 index) { return rectForItemAtIndex(quint64(index)).toRect(); });
}

GVGridLayout::Range GVGridView::visibleItemRange() const
{
    return GVGridLayout::visibleItemRange(metrics(), clippedRect().y());
}

QList<qint64> GVGridView::indexesForVisibleItems() const
{
    // These are the indexes of placed tiles. While anything is selected they can include tiles
    // outside the visible range, because recycling is skipped then.
    return m_tiles.placedTiles().keys();
}

// ---- refresh ------------------------------------------------------------

void GVGridView::setFrame(const QRect &frame)
{
    const int oldWidth = width();
    setGeometry(frame);
    // Only a width change animates, since it reflows the columns. A change of height alone
    // refreshes without animation.
    refreshGridViewAnimated_initialCall(frame.width() != oldWidth, true);
}

void GVGridView::refreshInset()
{
    m_contentInset = GVGridLayout::centringInset(metrics(), m_useCenterAlignment);
}

void GVGridView::refreshGridViewAnimated_initialCall(bool animated, bool initialCall)
{
    // The deferred steps read this flag. updateVisibleItems puts new tiles straight at their
    // rectangles, and arrange fades them in once.
    m_isInitialCall = initialCall;
    const double scrollHeight = m_scrollArea ? m_scrollArea->viewport()->height() : 0;
    const double newHeight = GVGridLayout::refreshedHeight(metrics(), height(), scrollHeight);
    // The resize happens now, so the scroll area's range is right before the deferred placing
    // runs.
    if (qRound(newHeight) != height())
        resize(width(), qRound(newHeight));
    // The inset is computed now and again in the deferred block, because the metrics may change
    // before that block runs.
    refreshInset();
    QPointer<GVGridView> self(this);
    // The QPointer makes the block do nothing if the grid was deleted before it runs. Several
    // refreshes in one turn each queue a full pass.
    dispatchAsyncMain(this, [self, animated] {
        if (!self)
            return;
        self->refreshInset();
        self->updateReuseableItems();
        self->updateVisibleItems();
        self->arrangeGridViewItemsAnimated(animated);
    });
}

void GVGridView::updateReuseableItems()
{
    // Tiles are recycled only while nothing is selected. With a selection, every placed tile stays
    // placed and keeps its state.
    if (m_selection.empty())
        m_tiles.recycleOutside(visibleItemRange());
}

void GVGridView::updateVisibleItems()
{
    const GVGridLayout::Range range = visibleItemRange();
    for (qint64 index = range.location; index < range.location + range.length; ++index) {
        // An index that already has a tile is left alone, so repeated passes never ask the data
        // source twice for the same visible item.
        if (m_tiles.placed(index))
            continue;
        GVGridViewItem *item = itemFromDataSource(index);
        if (!item)
            continue;
        item->setIndex(index);
        // During a band drag a new tile shows the band's set, otherwise the held selection, so
        // tiles scrolled in mid-drag match the others.
        item->setSelected(m_gesture.banding() ? m_bandShown.count(index) > 0 : m_selection.count(index) > 0);
        // The hover state is set only when it differs from the wanted one.
        if (item->hovered() != (index == m_lastHoveredIndex))
            item->setHovered(index == m_lastHoveredIndex);
        // On an initial call a new tile starts at its slot, so arrange only fades it in. Otherwise
        // it keeps its current geometry, such as a reused tile's old place, and moves from there.
        if (m_isInitialCall)
            item->setGeometry(rectForItemAtIndex(quint64(index)).toRect());
        m_tiles.place(index, item);
    }
    if (m_selectionFrameView)
        m_selectionFrameView->raise();
}

void GVGridView::arrangeGridViewItemsAnimated(bool animated)
{
    if (m_tiles.placedTiles().isEmpty())
        return;
    // The fade is used once: the flag is cleared here, so later arranges only move tiles.
    const bool fadeIn = m_isInitialCall;
    m_isInitialCall = false;
    m_tiles.arrange([this](qint64 index) { return rectForItemAtIndex(quint64(index)).toRect(); },
                    animated && isVisible(), fadeIn);
}

void GVGridView::updateVisibleRect()
{
    // This is the synchronous, unanimated form of the deferred refresh pass, used on scroll.
    updateReuseableItems();
    updateVisibleItems();
    arrangeGridViewItemsAnimated(false);
}

// ---- selection ------------------------------------------------------------

QList<GVGridViewItemBase *> GVGridView::selectedItems() const
{
    QList<GVGridViewItemBase *> tiles;
    // Only selected indexes that have a placed tile appear here; the others are skipped.
    for (qint64 index : m_selection)
        if (GVGridViewItem *tile = m_tiles.placed(index))
            tiles.append(tile);
    return tiles;
}

QList<qint64> GVGridView::selectedIndexes() const
{
    return GVGridSelection::toList(m_selection);
}

QStringList GVGridView::keysOf(const GVGridSelection::Indexes &indexes) const
{
    QStringList keys;
    if (!m_dataSource)
        return keys;
    for (qint64 index : indexes)
        keys.append(m_dataSource->gridView_keyOfItemAtIndex(const_cast<GVGridView *>(this), index));
    return keys;
}

void GVGridView::showSelection(const GVGridSelection::Indexes &shown)
{
    for (auto it = m_tiles.placedTiles().cbegin(); it != m_tiles.placedTiles().cend(); ++it) {
        const bool selected = shown.count(it.key()) > 0;
        // Tiles whose state already matches are skipped.
        if (it.value()->selected() != selected)
            it.value()->setSelected(selected);
    }
}

void GVGridView::applySelection(const GVGridSelection::Indexes &next)
{
    // Any call ends the fresh state, even one that changes nothing.
    m_selectionFresh = false;
    if (next == m_selection)
        return;
    // A selection replaced whole is reported as one deselection of all; a
    // single-selection grid reports the tile it leaves, then the one it takes.
    const bool replaced = m_allowsMultipleSelection && !m_selection.empty() && !next.empty()
                          && std::none_of(next.begin(), next.end(), [this](qint64 i) { return m_selection.count(i); });
    if (replaced)
        deselectAllItems();
    const GVGridSelection::Indexes before = m_selection;
    // The loop runs over a copy because m_selection shrinks inside it.
    for (qint64 index : before) {
        if (next.count(index))
            continue;
        // The will-report comes before the set and the tile change, and the did-report after them.
        // A delegate therefore sees the old state first, then the new one.
        m_reports.gridView_willDeselectItemAtIndex_inSection(index);
        m_selection.erase(index);
        if (GVGridViewItem *tile = m_tiles.placed(index))
            tile->setSelected(false);
        m_reports.gridView_didDeselectItemAtIndex_inSection(index);
    }
    for (qint64 index : next) {
        if (m_selection.count(index))
            continue;
        m_reports.gridView_willSelectItemAtIndex_inSection(index);
        m_selection.insert(index);
        if (GVGridViewItem *tile = m_tiles.placed(index))
            tile->setSelected(true);
        m_reports.gridView_didSelectItemAtIndex_inSection(index);
    }
    // The keys are re-read after every change, so a later reload can find the items again.
    m_selectionKeys = keysOf(m_selection);
}

void GVGridView::selectItem(GVGridViewItemBase *item)
{
    // An index of kNotFound, or an item already selected, changes nothing.
    if (!item || item->index() == kNotFound || m_selection.count(item->index()))
        return;
    GVGridSelection::Indexes next = m_selection;
    next.insert(item->index());
    applySelection(next);
}

void GVGridView::deSelectItem(GVGridViewItemBase *item)
{
    if (!item || !m_selection.count(item->index()))
        return;
    GVGridSelection::Indexes next = m_selection;
    next.erase(item->index());
    applySelection(next);
}

void GVGridView::deselectAllItems()
{
    if (m_selection.empty())
        return;
    m_reports.gridView_willDeselectAllItems(selectedItems());
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewDeSelectAllItems,
                                                             gridObject(this));
    m_selection.clear();
    m_selectionKeys.clear();
    m_selectionFresh = false;
    // Placed tiles are cleared without per-item will or did reports; only the all-items reports
    // are sent.
    showSelection(m_selection);
    m_reports.gridViewDidDeselectAllItems();
}

void GVGridView::selectAllItems()
{
    // Indexes only: the tiles placed show it, the others when they are placed.
    m_selection = GVGridSelection::all(countFromDataSource());
    m_selectionKeys = keysOf(m_selection);
    m_selectionFresh = false;
    showSelection(m_selection);
}

void GVGridView::selectItemAtIndex_usingModifierFlags(qint64 index, Qt::KeyboardModifiers flags)
{
    // Only an index with a placed tile can be clicked; any other index does nothing.
    GVGridViewItem *item = index == kNotFound ? nullptr : m_tiles.placed(index);
    if (!item)
        return;
    GVGridSelection::Click click;
    click.index = index;
    click.shift = flags.testFlag(Qt::ShiftModifier);
    click.control = flags.testFlag(Qt::ControlModifier);
    click.selectable = item->selectable();
    // Passing the fresh state lets a plain click on an imported item start a new selection instead
    // of keeping the whole import.
    click.fresh = m_selectionFresh;
    applySelection(GVGridSelection::clicked(m_selection, click, m_allowsMultipleSelection));
}

void GVGridView::selectItemLastCount(qint64 n)
{
    m_gesture.selectedByProgram();
    const qint64 count = countFromDataSource();
    // Example: n = 3 with 10 items selects 7, 8 and 9. An n of zero, or one above the count, does
    // nothing.
    if (n <= 0 || n > count)
        return;
    QList<qint64> indexes;
    for (qint64 i = count - n; i < count; ++i)
        indexes.append(i);
    selectItemsAtIndexes(indexes);
}

void GVGridView::selectItemsAtIndexes(const QList<qint64> &indexes)
{
    m_gesture.selectedByProgram();
    const qint64 count = countFromDataSource();
    // The indexes are added to the current selection, not put in its place, and out-of-range
    // indexes are dropped.
    m_selection = GVGridSelection::added(m_selection, indexes, count);
    m_selectionKeys = keysOf(m_selection);
    // The fresh items show the hover look over the selection's, until the pointer moves over the
    // grid; a plain click on one of them starts a selection of its own.
    m_selectionFresh = true;
    showSelection(m_selection);
    // Each in-range index is hovered in turn, so m_lastHoveredIndex ends at the last one. The next
    // pointer move then clears the others in trackHover.
    for (qint64 i : indexes) {
        if (i < 0 || i >= count)
            continue;
        m_reports.gridView_willHoverItemAtIndex_inSection(i);
        m_lastHoveredIndex = i;
        if (GVGridViewItem *tile = m_tiles.placed(i))
            tile->setHovered(true);
    }
}

// ---- hover ----------------------------------------------------------------

void GVGridView::hoverItemAtIndex(qint64 index)
{
    m_reports.gridView_willHoverItemAtIndex_inSection(index);
    m_lastHoveredIndex = index;
    if (GVGridViewItem *item = m_tiles.placed(index))
        item->setHovered(true);
}

void GVGridView::unHoverItemAtIndex(qint64 index)
{
    m_reports.gridView_willUnhoverItemAtIndex_inSection(index);
    if (GVGridViewItem *item = m_tiles.placed(index))
        item->setHovered(false);
}

// ---- events ---------------------------------------------------------------

void GVGridView::mouseMoveEvent(QMouseEvent *event)
{
    // A move with the left button held is a drag and never updates hover.
    if (event->buttons() & Qt::LeftButton) {
        mouseDragged(event);
        return;
    }
    if (!m_useHover)
        return;
    m_pointerInside = true;
    // The pointer is kept in viewport coordinates, so a scroll under a still pointer can recompute
    // the hovered tile.
    if (m_scrollArea)
        m_pointerInViewport = mapTo(m_scrollArea->viewport(), event->position().toPoint());
    trackHover(event->position());
}

void GVGridView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // The last hovered tile keeps its look; a scroll from now on does not hover what passes by.
    m_pointerInside = false;
}

void GVGridView::trackHover(const QPointF &point)
{
    const qint64 index = indexForItemAtLocation(point);
    // Any other tile still showing the hover look (the fresh items of an import) loses it.
    for (auto it = m_tiles.placedTiles().cbegin(); it != m_tiles.placedTiles().cend(); ++it)
        if (it.key() != index && it.key() != m_lastHoveredIndex && it.value()->hovered())
            it.value()->setHovered(false);
    // With nothing under the pointer and nothing hovered before, there is no report to send.
    if (index == kNotFound && m_lastHoveredIndex == kNotFound)
        return;
    if (m_lastHoveredIndex != kNotFound && m_lastHoveredIndex != index)
        unHoverItemAtIndex(m_lastHoveredIndex);
    // Moving onto empty space only forgets the last hovered index. Its tile was already unhovered
    // above.
    if (index != m_lastHoveredIndex) {
        if (index == kNotFound)
            m_lastHoveredIndex = kNotFound;
        else
            hoverItemAtIndex(index);
    }
}

void GVGridView::mousePressEvent(QMouseEvent *event)
{
    // The grid takes focus on any press, which lets Escape reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event->position(), event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    mouseDown(event->position(), event->modifiers(), false);
}

void GVGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // A double click with another button is handled as an ordinary press.
        mousePressEvent(event);
        return;
    }
    mouseDown(event->position(), event->modifiers(), true);
}

void GVGridView::mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers, bool doubleClick)
{
    // With selection off, the press is still recorded for the gesture, but the selection and the
    // text-editing notification are skipped.
    if (!m_allowsSelection) {
        m_gesture.press(GVGridPointerGesture::Press::AsBefore, point);
        return;
    }
    const qint64 index = indexForItemAtLocation(point);
    if (index != kNotFound) {
        m_gesture.press(GVGridPointerGesture::Press::OnTile, point);
        selectItemAtIndex_usingModifierFlags(index, modifiers);
        if (doubleClick)
            m_reports.gridView_didDoubleClickItemAtIndex_inSection(index);
    } else {
        m_gesture.press(GVGridPointerGesture::Press::OnGrid, point);
        // A press on empty space clears the selection and starts a gesture that can become a band.
        deselectAllItems();
    }
    NotificationCenter::defaultCenter().postNotificationName(GVGridViewItemBase::kTextDidEndEditing);
}

void GVGridView::rightMouseDown(const QPointF &point, const QPoint &globalPoint)
{
    const qint64 index = indexForItemAtLocation(point);
    if (index == kNotFound) {
        deselectAllItems();
    } else {
        QList<qint64> indexes;
        // A right click on a selected tile keeps the selection, and the menu reports all of its
        // indexes.
        if (m_selection.count(index)) {
            indexes = selectedIndexes();
        } else {
            indexes = {index};
            deselectAllItems();
            // Through the click rule, so a single-selection grid also forgets
            // the tile it selected last and the next click leaves one tile.
            selectItemAtIndex_usingModifierFlags(index, Qt::NoModifier);
        }
        QMMenu *menu = m_popupBlock ? m_popupBlock() : nullptr;
        if (menu) {
            const bool several = m_selection.size() > 1;
            for (QMMenuItem *item : menu->items()) {
                item->setControlState(QMMenuItem::Normal);
                // With more than one item selected, only the menu item tagged 3 stays enabled.
                // Every item is reset to its normal state first.
                item->setEnabled(!several || item->tag() == 3);
            }
            menu->popMenuToMouseLocation(globalPoint);
            m_reports.gridView_didActivateContextMenuWithIndexes_inSection(indexes);
        }
    }
    NotificationCenter::defaultCenter().postNotificationName(GVGridViewItemBase::kTextDidEndEditing);
}

void GVGridView::mouseDragged(QMouseEvent *event)
{
    const bool bandAllowed = m_allowsMultipleSelection && m_allowsMultipleSelectionWithDrag;
    // The gesture decides from the distance moved, and from whether banding is allowed, what the
    // drag turns into.
    switch (m_gesture.move(event->position(), bandAllowed, QApplication::startDragDistance())) {
    case GVGridPointerGesture::Move::Nothing:
        return;
    case GVGridPointerGesture::Move::StartDragOut:
        // The drag takes the rest of the gesture.
        setupDragWithEnvent(event->position());
        return;
    case GVGridPointerGesture::Move::DrawBand:
        drawSelectionFrameForMousePointerAtLocation(event->position());
        // The band's frame geometry is read after it has been redrawn, so the covered items match
        // what is shown.
        selectItemsCoveredBySelectionFrame_usingModifierFlags(m_selectionFrameView->geometry(), event->modifiers());
        return;
    }
}

void GVGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp();
}

void GVGridView::mouseUp()
{
    // The dragging-out flag is reset on every left release, even when the gesture had nothing to
    // finish.
    AppSettings::setSourceIsDraggingOut(false);
    // When release reports false, the selection is left as it is.
    if (!m_gesture.release())
        return;
    if (m_selectionFrameView) {
        // The frame is hidden now and deleted later. The pointer is cleared so the next band
        // creates a new frame.
        m_selectionFrameView->deleteLater();
        m_selectionFrameView->hide();
        m_selectionFrameView = nullptr;
    }
    // The band's release keeps what it showed.
    const GVGridSelection::Indexes shown = std::exchange(m_bandShown, {});
    // m_bandShown is emptied before the apply, so tiles placed later show m_selection.
    // showSelection then resyncs tiles even when applySelection returned early because nothing
    // changed.
    applySelection(shown);
    showSelection(m_selection);
}

void GVGridView::keyPressEvent(QKeyEvent *event)
{
    // Escape is passed to the gesture and then to the base class, so parents still see the key.
    if (event->key() == Qt::Key_Escape)
        m_gesture.escapePressed();
    QWidget::keyPressEvent(event);
}

// ---- rubber band ------------------------------------------------------------

void GVGridView::drawSelectionFrameForMousePointerAtLocation(const QPointF &point)
{
    if (!m_selectionFrameView) {
        m_selectionFrameView = new GVSelectionFrameView(this);
        // The first call only creates the frame at zero size on the point; the next move gives it
        // a real size.
        m_selectionFrameView->setGeometry(QRect(point.toPoint(), QSize(0, 0)));
        m_selectionFrameView->show();
        m_selectionFrameView->raise();
        return;
    }
    // The layout computes the frame from the gesture's band anchor, the pointer and the visible
    // rectangle.
    const QRectF frame = GVGridLayout::selectionFrame(metrics(), m_gesture.bandAnchor(), point, clippedRect());
    m_selectionFrameView->setGeometry(frame.toRect());
}

void GVGridView::selectItemsCoveredBySelectionFrame_usingModifierFlags(const QRectF &rect,
                                                                       Qt::KeyboardModifiers flags)
{
    GVGridSelection::Indexes covered;
    for (qint64 index : GVGridLayout::indexesCoveredBy(metrics(), rect))
        covered.insert(index);
    // Each move computes the band against the selection held before it, so shrinking the band
    // drops items it covered a moment earlier.
    m_bandShown = GVGridSelection::banded(m_selection, covered, flags.testFlag(Qt::ControlModifier));
    showSelection(m_bandShown);
}

// ---- drag-out -------------------------------------------------------------

GVGridDrag::Payload GVGridView::dragPayload() const
{
    GVGridDrag::Payload payload;
    // Items selected without a placed tile (select all, an import) are read from a pooled tile.
    GVGridView *self = const_cast<GVGridView *>(this);
    // Placed tiles are read directly. For other indexes a tile is borrowed from the data source,
    // read, and then pooled rather than placed.
    for (qint64 index : m_selection) {
        if (GVGridViewItem *tile = m_tiles.placed(index)) {
            GVGridDrag::addTile(payload, *tile);
            continue;
        }
        GVGridViewItem *borrowed = self->itemFromDataSource(index);
        if (!borrowed)
            continue;
        GVGridDrag::addTile(payload, *borrowed);
        self->m_tiles.pool(borrowed);
    }
    return payload;
}

void GVGridView::setupDragWithEnvent(const QPointF &)
{
    QPointer<GVGridView> self(this);
    // The drag can end after the grid is gone; the guard skips the gesture update in that case.
    GVGridDrag::run(this, dragPayload());
    if (self)
        self->m_gesture.dragOutEnded();
}
