#include "Library/GVGridView.h"

#include "Engine/Widgets/QMMenu.h"
#include "Engine/Widgets/QMMenuItem.h"
#include "Library/GVGridViewDataSource.h"
#include "Library/GVGridViewDelegate.h"
#include "Library/GVGridViewItem.h"
#include "Library/GVSelectionFrameView.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReAnimationEntity.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Model/QMReTextEntity.h"
#include "Model/QMReTransitionEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"
#include "Utils/NSImageExtension.h"
#include "Utils/ResourceFolder.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kArrangeMilliseconds = 150;
constexpr int kFadeInMilliseconds = 350;
constexpr double kDragImageSide = 60;

QVariant gridObject(GVGridView *grid)
{
    return QVariant::fromValue<QObject *>(grid);
}
} // namespace

GVGridView::GVGridView(QWidget *parent)
    : QWidget(parent)
    , m_itemSize(GVGridViewItemBase::defaultItemSize())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

GVGridView::~GVGridView() = default;

void GVGridView::setScrollArea(QScrollArea *area)
{
    m_scrollArea = area;
    if (!area)
        return;
    area->setWidgetResizable(false);
    area->setWidget(this);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleRect(); });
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
    setFrame(QRect(0, 0, viewport.width(), std::max(height(), viewport.height())));
}

void GVGridView::setItemSize(const QSizeF &size)
{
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
    if (!allows && !m_selectedItems.isEmpty()) {
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewDeSelectAllItems,
                                                                 gridObject(this));
        m_selectedItems.clear();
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
    return m_dataSource ? std::max<qint64>(0, m_dataSource->gridView_numberOfItemsInSection(this, 0)) : 0;
}

GVGridViewItem *GVGridView::itemFromDataSource(qint64 index)
{
    if (!m_dataSource)
        return nullptr;
    GVGridViewItem *item = m_dataSource->gridView_itemAtIndex_inSection(this, index, 0);
    if (item) {
        item->setGridView(this);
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
    QSet<GVGridViewItemBase *> kept;
    for (GVGridViewItemBase *item : std::as_const(m_selectedItems))
        kept.insert(item);
    auto drop = [&kept](GVGridViewItem *item) {
        if (kept.contains(item)) {
            item->hide();
            return;
        }
        item->hide();
        item->deleteLater();
    };
    for (GVGridViewItem *item : std::as_const(m_keyedVisibleItems))
        drop(item);
    for (const QSet<GVGridViewItem *> &pool : std::as_const(m_reuseableItems))
        for (GVGridViewItem *item : pool)
            drop(item);
    m_keyedVisibleItems.clear();
    m_reuseableItems.clear();
    refreshGridViewAnimated_initialCall(animated, true);
}

GVGridViewItem *GVGridView::dequeueReusableItemWithIdentifier(const QString &identifier)
{
    auto it = m_reuseableItems.find(identifier);
    if (it == m_reuseableItems.end() || it->isEmpty())
        return nullptr;
    GVGridViewItem *item = *it->begin();
    it->erase(it->begin());
    item->setRepresentedObject(QVariant());
    return item;
}

int GVGridView::reusableItemCount() const
{
    int count = 0;
    for (const QSet<GVGridViewItem *> &pool : m_reuseableItems)
        count += int(pool.size());
    return count;
}

// ---- geometry -----------------------------------------------------------

QRect GVGridView::clippedRect() const
{
    if (!m_scrollArea)
        return QRect();
    const QWidget *viewport = m_scrollArea->viewport();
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
QRectF GVGridView::rectForItemAtIndex(quint64 index) const { return GVGridLayout::rectForItemAtIndex(metrics(), index); }
GVItemPoint GVGridView::locationForItemAtIndex(quint64 index) const
{
    return GVGridLayout::locationForItemAtIndex(metrics(), index);
}
qint64 GVGridView::indexForItemAtLocation(const QPointF &point) const
{
    // While tiles still move to their places (the first show of a tab, a new
    // width), what is hovered and clicked is the tile the user sees under the
    // pointer, not the one whose place it will be.
    const auto moving = [this](qint64 index, const GVGridViewItem *item) {
        return item->geometry() != rectForItemAtIndex(quint64(index)).toRect();
    };
    for (QWidget *widget = childAt(point.toPoint()); widget && widget != this; widget = widget->parentWidget()) {
        if (auto *item = qobject_cast<GVGridViewItem *>(widget)) {
            const qint64 index = m_keyedVisibleItems.key(item, kNotFound);
            if (index != kNotFound && moving(index, item))
                return index;
            break;
        }
    }
    const qint64 index = GVGridLayout::indexForItemAtPoint(metrics(), point);
    if (const GVGridViewItem *placed = m_keyedVisibleItems.value(index); placed && moving(index, placed))
        return kNotFound;
    return index;
}

GVGridLayout::Range GVGridView::visibleItemRange() const
{
    return GVGridLayout::visibleItemRange(metrics(), clippedRect().y());
}

QList<qint64> GVGridView::indexesForVisibleItems() const
{
    return m_keyedVisibleItems.keys();
}

// ---- refresh ------------------------------------------------------------

void GVGridView::setFrame(const QRect &frame)
{
    const int oldWidth = width();
    setGeometry(frame);
    refreshGridViewAnimated_initialCall(frame.width() != oldWidth, true);
}

void GVGridView::refreshInset()
{
    m_contentInset = GVGridLayout::centringInset(metrics(), m_useCenterAlignment);
}

void GVGridView::refreshGridViewAnimated_initialCall(bool animated, bool initialCall)
{
    m_isInitialCall = initialCall;
    const double scrollHeight = m_scrollArea ? m_scrollArea->viewport()->height() : 0;
    const double newHeight = GVGridLayout::refreshedHeight(metrics(), height(), scrollHeight);
    if (qRound(newHeight) != height())
        resize(width(), qRound(newHeight));
    refreshInset();
    QPointer<GVGridView> self(this);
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
    if (!m_selectedItems.isEmpty())
        return;
    const GVGridLayout::Range range = visibleItemRange();
    for (auto it = m_keyedVisibleItems.begin(); it != m_keyedVisibleItems.end();) {
        GVGridViewItem *item = it.value();
        if (range.contains(it.key()) || !item->isReuseable()) {
            ++it;
            continue;
        }
        it = m_keyedVisibleItems.erase(it);
        item->hide();
        item->prepareForReuse();
        m_reuseableItems[item->reuseIdentifier()].insert(item);
    }
}

void GVGridView::updateVisibleItems()
{
    const GVGridLayout::Range range = visibleItemRange();
    for (qint64 index = range.location; index < range.location + range.length; ++index) {
        if (m_keyedVisibleItems.contains(index))
            continue;
        GVGridViewItem *item = itemFromDataSource(index);
        if (!item)
            continue;
        item->setIndex(index);
        if (m_isInitialCall)
            item->setGeometry(rectForItemAtIndex(quint64(index)).toRect());
        m_keyedVisibleItems.insert(index, item);
        item->show();
        item->raise();
    }
    if (m_selectionFrameView)
        m_selectionFrameView->raise();
}

void GVGridView::arrangeGridViewItemsAnimated(bool animated)
{
    if (m_keyedVisibleItems.isEmpty())
        return;
    const bool fadeIn = m_isInitialCall;
    m_isInitialCall = false;
    for (auto it = m_keyedVisibleItems.cbegin(); it != m_keyedVisibleItems.cend(); ++it) {
        GVGridViewItem *item = it.value();
        const QRect target = rectForItemAtIndex(quint64(it.key())).toRect();
        if (!animated || !isVisible()) {
            item->setGeometry(target);
            continue;
        }
        auto *move = new QPropertyAnimation(item, "geometry", item);
        move->setDuration(fadeIn ? kFadeInMilliseconds : kArrangeMilliseconds);
        move->setEndValue(target);
        move->start(QAbstractAnimation::DeleteWhenStopped);
        if (fadeIn && !item->graphicsEffect()) {
            auto *effect = new QGraphicsOpacityEffect(item);
            effect->setOpacity(0);
            item->setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", item);
            fade->setDuration(kFadeInMilliseconds);
            fade->setEndValue(1.0);
            QPointer<GVGridViewItem> guard(item);
            connect(fade, &QPropertyAnimation::finished, item, [guard] {
                if (guard)
                    guard->setGraphicsEffect(nullptr);
            });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
}

void GVGridView::updateVisibleRect()
{
    updateReuseableItems();
    updateVisibleItems();
    arrangeGridViewItemsAnimated(false);
}

// ---- selection ------------------------------------------------------------

QList<GVGridViewItemBase *> GVGridView::selectedItems() const
{
    return m_selectedItems.values();
}

QList<qint64> GVGridView::selectedIndexes() const
{
    return m_selectedItems.keys();
}

void GVGridView::selectItem(GVGridViewItemBase *item)
{
    if (!item || m_selectedItems.contains(item->index()))
        return;
    const qint64 index = item->index();
    gridView_willSelectItemAtIndex_inSection(index);
    item->setSelected(true);
    m_selectedItems.insert(index, item);
    gridView_didSelectItemAtIndex_inSection(index);
}

void GVGridView::deSelectItem(GVGridViewItemBase *item)
{
    if (!item || !m_selectedItems.contains(item->index()))
        return;
    const qint64 index = item->index();
    gridView_willDeselectItemAtIndex_inSection(index);
    item->setSelected(false);
    m_selectedItems.remove(index);
    gridView_didDeselectItemAtIndex_inSection(index);
}

void GVGridView::deselectAllItems()
{
    if (m_selectedItems.isEmpty())
        return;
    gridView_willDeselectAllItems(selectedItems());
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewDeSelectAllItems,
                                                             gridObject(this));
    m_selectedItems.clear();
    gridViewDidDeselectAllItems();
}

void GVGridView::selectAllItems()
{
    const qint64 count = countFromDataSource();
    for (qint64 index = 0; index < count; ++index) {
        GVGridViewItem *item = itemFromDataSource(index);
        if (!item)
            continue;
        item->setSelected(true);
        item->setIndex(index);
        m_selectedItems.insert(index, item);
    }
}

void GVGridView::selectItemAtIndex_usingModifierFlags(qint64 index, Qt::KeyboardModifiers flags)
{
    if (index == kNotFound)
        return;
    if (m_lastSelectedItemIndex != kNotFound && m_lastSelectedItemIndex != index)
        deSelectItem(m_keyedVisibleItems.value(m_lastSelectedItemIndex));
    GVGridViewItem *item = m_keyedVisibleItems.value(index);
    if (!item)
        return;
    const bool shift = flags.testFlag(Qt::ShiftModifier);
    const bool command = flags.testFlag(Qt::ControlModifier);
    if (m_allowsMultipleSelection) {
        if (!item->selectable())
            return;
        if (command) {
            if (item->selected())
                deSelectItem(item);
            else
                selectItem(item);
        } else if (shift) {
            if (m_selectedItems.isEmpty()) {
                selectItem(item);
            } else {
                const qint64 highest = m_selectedItems.lastKey();
                for (qint64 i = std::min(highest, index); i <= std::max(highest, index); ++i) {
                    GVGridViewItem *tile = m_keyedVisibleItems.value(i);
                    if (tile && !tile->selected())
                        selectItem(tile);
                }
            }
        } else if (!item->selected()) {
            deselectAllItems();
            selectItem(item);
        }
        m_lastSelectedItemIndex = kNotFound;
        return;
    }
    if (!item->selectable())
        return;
    if (command && item->selected())
        deSelectItem(item);
    else
        selectItem(item);
    m_lastSelectedItemIndex = index;
}

void GVGridView::selectItemLastCount(qint64 n)
{
    m_isSelectionMode = true;
    m_mouseHasDragged = true;
    const qint64 count = countFromDataSource();
    if (n <= 0 || n > count)
        return;
    QList<qint64> indexes;
    for (qint64 i = count - n; i < count; ++i)
        indexes.append(i);
    selectItemsAtIndexes(indexes);
}

void GVGridView::selectItemsAtIndexes(const QList<qint64> &indexes)
{
    m_isSelectionMode = true;
    m_mouseHasDragged = true;
    const qint64 count = countFromDataSource();
    for (qint64 i : indexes) {
        if (i < 0 || i >= count)
            continue;
        GVGridViewItem *item = itemFromDataSource(i);
        if (!item)
            continue;
        item->setSelected(true);
        item->setIndex(i);
        m_selectedItems.insert(i, item);
        hoverItemAtIndex(i);
    }
}

// ---- hover ----------------------------------------------------------------

void GVGridView::hoverItemAtIndex(qint64 index)
{
    gridView_willHoverItemAtIndex_inSection(index);
    m_lastHoveredIndex = index;
    if (GVGridViewItem *item = m_keyedVisibleItems.value(index))
        item->setHovered(true);
}

void GVGridView::unHoverItemAtIndex(qint64 index)
{
    gridView_willUnhoverItemAtIndex_inSection(index);
    if (GVGridViewItem *item = m_keyedVisibleItems.value(index))
        item->setHovered(false);
}

// ---- events ---------------------------------------------------------------

void GVGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        mouseDragged(event);
        return;
    }
    if (!m_useHover)
        return;
    const qint64 index = indexForItemAtLocation(event->position());
    if (index == kNotFound && m_lastHoveredIndex == kNotFound)
        return;
    if (m_lastHoveredIndex != kNotFound && m_lastHoveredIndex != index)
        unHoverItemAtIndex(m_lastHoveredIndex);
    if (index != m_lastHoveredIndex) {
        if (index == kNotFound)
            m_lastHoveredIndex = kNotFound;
        else
            hoverItemAtIndex(index);
    }
}

void GVGridView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // A tile's look and its "+" follow the pointer: none stays lit once it left.
    if (m_lastHoveredIndex != kNotFound) {
        unHoverItemAtIndex(m_lastHoveredIndex);
        m_lastHoveredIndex = kNotFound;
    }
}

void GVGridView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event->position(), event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_leftButtonDown = true;
    m_pressPoint = event->position();
    mouseDown(event->position(), event->modifiers(), false);
}

void GVGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    m_leftButtonDown = true;
    m_pressPoint = event->position();
    mouseDown(event->position(), event->modifiers(), true);
}

void GVGridView::mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers, bool doubleClick)
{
    if (!m_allowsSelection)
        return;
    const qint64 index = indexForItemAtLocation(point);
    if (index != kNotFound) {
        m_isSelectionMode = false;
        selectItemAtIndex_usingModifierFlags(index, modifiers);
        if (doubleClick)
            gridView_didDoubleClickItemAtIndex_inSection(index);
    } else {
        m_isSelectionMode = true;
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
        if (m_selectedItems.contains(index)) {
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
            const bool several = m_selectedItems.size() > 1;
            for (QMMenuItem *item : menu->items()) {
                item->setControlState(QMMenuItem::Normal);
                item->setEnabled(!several || item->tag() == 3);
            }
            menu->popMenuToMouseLocation(globalPoint);
            gridView_didActivateContextMenuWithIndexes_inSection(indexes);
        }
    }
    NotificationCenter::defaultCenter().postNotificationName(GVGridViewItemBase::kTextDidEndEditing);
}

void GVGridView::mouseDragged(QMouseEvent *event)
{
    if (!m_leftButtonDown)
        return;
    if (!m_isSelectionMode) {
        if ((event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            return;
        m_leftButtonDown = false; // the drag takes the rest of the gesture
        setupDragWithEnvent(event->position());
        return;
    }
    if (!m_allowsMultipleSelection || !m_allowsMultipleSelectionWithDrag)
        return;
    m_mouseHasDragged = true;
    drawSelectionFrameForMousePointerAtLocation(event->position());
    selectItemsCoveredBySelectionFrame_usingModifierFlags(m_selectionFrameView->geometry(), event->modifiers());
}

void GVGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp();
}

void GVGridView::mouseUp()
{
    m_leftButtonDown = false;
    m_abortSelection = false;
    AppSettings::setSourceIsDraggingOut(false);
    if (!m_allowsMultipleSelectionWithDrag || !m_mouseHasDragged)
        return;
    m_mouseHasDragged = false;
    if (m_selectionFrameView) {
        m_selectionFrameView->deleteLater();
        m_selectionFrameView->hide();
        m_selectionFrameView = nullptr;
    }
    const auto touched = m_selectedItemsBySelectionFrame;
    m_selectedItemsBySelectionFrame.clear();
    for (auto it = touched.cbegin(); it != touched.cend(); ++it) {
        GVGridViewItemBase *item = it.value();
        if (item->selected()) {
            selectItem(item);
        } else {
            // Shown unselected by the band: out of the selection too.
            deSelectItem(item);
        }
    }
}

void GVGridView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        m_abortSelection = true;
    QWidget::keyPressEvent(event);
}

// ---- rubber band ------------------------------------------------------------

void GVGridView::drawSelectionFrameForMousePointerAtLocation(const QPointF &point)
{
    if (!m_selectionFrameView) {
        m_selectionFrameInitialPoint = point;
        m_selectionFrameView = new GVSelectionFrameView(this);
        m_selectionFrameView->setGeometry(QRect(point.toPoint(), QSize(0, 0)));
        m_selectionFrameView->show();
        m_selectionFrameView->raise();
        return;
    }
    const QRectF frame = GVGridLayout::selectionFrame(metrics(), m_selectionFrameInitialPoint, point, clippedRect());
    m_selectionFrameView->setGeometry(frame.toRect());
}

void GVGridView::selectItemsCoveredBySelectionFrame_usingModifierFlags(const QRectF &rect,
                                                                       Qt::KeyboardModifiers flags)
{
    const GVGridLayout::Metrics m = metrics();
    const GVItemPoint first = GVGridLayout::locationForItemAtIndex(m, GVGridLayout::boundIndexForPoint(m, rect.topLeft()));
    const GVItemPoint last = GVGridLayout::locationForItemAtIndex(
        m, GVGridLayout::boundIndexForPoint(m, rect.topLeft() + QPointF(rect.width(), rect.height())));
    const quint64 columns = GVGridLayout::columns(m);
    const bool command = flags.testFlag(Qt::ControlModifier);

    for (auto it = m_keyedVisibleItems.cbegin(); it != m_keyedVisibleItems.cend(); ++it) {
        GVGridViewItem *item = it.value();
        if (!m_selectedItemsBySelectionFrame.contains(it.key()))
            continue;
        const GVItemPoint at = GVGridLayout::locationForItemAtIndex(m, quint64(it.key()));
        const bool inside = at.column >= first.column && at.column <= last.column && at.row >= first.row
                            && at.row <= last.row;
        if (inside)
            continue;
        if (m_selectedItems.value(it.key()) == item)
            continue;
        item->setSelected(false);
        m_selectedItemsBySelectionFrame.remove(it.key());
    }

    const quint64 rows = GVGridLayout::allOverRows(m);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    for (quint64 row = std::min(first.row, rows); row <= std::min(last.row, rows) && row >= 1; ++row) {
        for (quint64 column = std::min(first.column, columns); column <= std::min(last.column, columns) && column >= 1;
             ++column) {
            const qint64 index = qint64((row - 1) * columns + column - 1);
            GVGridViewItem *item = m_keyedVisibleItems.value(index);
            if (!item)
                continue;
            m_selectedItemsBySelectionFrame.insert(index, item);
            const bool held = m_selectedItems.value(index) == item;
            item->setSelected(command ? !held : true);
        }
    }
}

// ---- drag-out -------------------------------------------------------------

GVGridView::DragPayload GVGridView::dragPayload() const
{
    DragPayload payload;
    const QSizeF box(kDragImageSide, kDragImageSide);
    for (GVGridViewItemBase *base : m_selectedItems) {
        auto *tile = qobject_cast<GVGridViewItem *>(base);
        if (!tile)
            continue;
        if (const QMResourceEntityPtr record = tile->resourceModel()) {
            if (record->filePath().isEmpty())
                continue;
            payload.urls.append(QUrl::fromLocalFile(record->filePath()));
            QImage cover = record->coverPath().isEmpty() ? QImage() : QImage(record->coverPath());
            payload.images.append(cover.isNull() ? ResourceFolder::imageNamed(QStringLiteral("musicImage"))
                                                 : NSImageExtension::adjuectWithNewSize(cover, box));
            continue;
        }
        const QMMaterialEntityPtr entity = tile->materialModel();
        if (!entity)
            continue;
        if (auto animation = std::dynamic_pointer_cast<QMReAnimationEntity>(entity)) {
            payload.urls.append(QUrl::fromLocalFile(animation->previewPath()));
            // The tile already shows the clip's thumbnail; a drag never waits on the network.
            payload.images.append(NSImageExtension::adjuectWithNewSize(tile->itemImage(), box));
            continue;
        }
        QMAVTrackCode code = QMAVTrackCode::None;
        if (std::dynamic_pointer_cast<QMReTextEntity>(entity))
            code = QMAVTrackCode::Text;
        else if (std::dynamic_pointer_cast<QMReFilterEntity>(entity))
            code = QMAVTrackCode::Filter;
        else if (std::dynamic_pointer_cast<QMReOverLayerEntity>(entity))
            code = QMAVTrackCode::Overlay;
        else if (std::dynamic_pointer_cast<QMReTransitionEntity>(entity))
            code = QMAVTrackCode::Transition;
        else
            continue;
        const QString name = QMPlistHelper::placeholderFileName(code, entity->resourceIndex());
        payload.urls.append(QUrl::fromLocalFile(AppSettings::pathForSourceThumbDir() + QLatin1Char('/') + name));
        payload.images.append(
            NSImageExtension::adjuectWithNewSize(ResourceFolder::imageNamed(entity->imageName()), box));
    }
    return payload;
}

QImage GVGridView::composedDragImage(const QList<QImage> &images)
{
    constexpr int kStep = 6;
    QSize size;
    for (const QImage &image : images) {
        const QSize side = image.deviceIndependentSize().toSize();
        size = size.expandedTo(side);
    }
    if (size.isEmpty())
        size = QSize(int(kDragImageSide), int(kDragImageSide));
    const int extra = kStep * int(std::max<qsizetype>(0, images.size() - 1));
    QImage picture(size + QSize(extra, extra), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int offset = extra;
    for (const QImage &image : images) {
        const QSizeF side = image.deviceIndependentSize();
        if (side.isEmpty()) {
            painter.fillRect(QRectF(offset, offset, size.width(), size.height()), QColor(92, 159, 228, 180));
        } else {
            const QPointF origin(offset + (size.width() - side.width()) / 2.0,
                                 offset + (size.height() - side.height()) / 2.0);
            painter.drawImage(QRectF(origin, side), image);
        }
        offset -= kStep;
    }
    return picture;
}

void GVGridView::setupDragWithEnvent(const QPointF &point)
{
    const DragPayload payload = dragPayload();
    if (payload.urls.isEmpty())
        return;
    AppSettings::setSourceIsDraggingOut(true);
    auto *mime = new QMimeData;
    mime->setUrls(payload.urls);
    QPointer<GVGridView> self(this);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage picture = composedDragImage(payload.images);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    Q_UNUSED(point);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // However the drag ended (dropped, refused, Esc), the flag goes with it.
    AppSettings::setSourceIsDraggingOut(false);
    if (self)
        self->m_leftButtonDown = false;
}

// ---- reports ----------------------------------------------------------------

void GVGridView::postIndex(const QString &name, qint64 index)
{
    NotificationCenter::defaultCenter().postNotificationName(
        name, gridObject(this), {{NotificationKeys::gridViewItemIndex, QVariant::fromValue<qint64>(index)}});
}

void GVGridView::gridView_willHoverItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewWillHoverItem, index);
    if (m_delegate)
        m_delegate->gridView_willHoverItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_willUnhoverItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewWillUnhoverItem, index);
    if (m_delegate)
        m_delegate->gridView_willUnhoverItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_willSelectItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewWillSelectItem, index);
    if (m_delegate)
        m_delegate->gridView_willSelectItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_didSelectItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewDidSelectItem, index);
    if (m_delegate)
        m_delegate->gridView_didSelectItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_willDeselectItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewWillDeselectItem, index);
    if (m_delegate)
        m_delegate->gridView_willDeselectItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_didDeselectItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewDidDeselectItem, index);
    if (m_delegate)
        m_delegate->gridView_didDeselectItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_willDeselectAllItems(const QList<GVGridViewItemBase *> &items)
{
    QVariantList list;
    for (GVGridViewItemBase *item : items)
        list.append(QVariant::fromValue<QObject *>(item));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewWillDeselectAllItems,
                                                             gridObject(this),
                                                             {{NotificationKeys::GVGridViewSelectedItems, list}});
    if (m_delegate)
        m_delegate->gridView_willDeselectAllItems(this, items);
}

void GVGridView::gridViewDidDeselectAllItems()
{
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewDidDeselectAllItems,
                                                             gridObject(this));
    if (m_delegate)
        m_delegate->gridViewDidDeselectAllItems(this);
}

void GVGridView::gridView_didClickItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewDidClickItem, index);
    if (m_delegate)
        m_delegate->gridView_didClickItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_didDoubleClickItemAtIndex_inSection(qint64 index)
{
    postIndex(NotificationNames::GVGridViewDidDoubleClickItem, index);
    if (m_delegate)
        m_delegate->gridView_didDoubleClickItemAtIndex_inSection(this, index, 0);
}

void GVGridView::gridView_didActivateContextMenuWithIndexes_inSection(const QList<qint64> &indexes)
{
    QVariantList list;
    for (qint64 index : indexes)
        list.append(QVariant::fromValue<qint64>(index));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewRightMouseButtonClickedOnItem,
                                                             gridObject(this),
                                                             {{NotificationKeys::GVGridViewItemsIndexSetKey, list}});
    if (m_delegate)
        m_delegate->gridView_didActivateContextMenuWithIndexes_inSection(this, indexes, 0);
}
