#pragma once

#include "Widgets/QMNibView.h"
#include "Library/GVGridDrag.h"
#include "Library/GVGridLayout.h"
#include "Library/GVGridPointerGesture.h"
#include "Library/GVGridReports.h"
#include "Library/GVGridTiles.h"
#include "Library/GVGridSelection.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

class GVGridViewDataSource;
class GVGridViewDelegate;
class GVGridViewItem;
class GVGridViewItemBase;
class GVSelectionFrameView;
class QMMenu;

/**
 * @brief The tile grid of the six library panels: equal tiles left to right
 * and top to bottom, one section, in a scroll area.
 *
 * Tiles are made only for the rows in view plus one; tiles that scroll out of
 * view go to a pool per reuse identifier (while nothing is selected) and are
 * handed back by dequeueReusableItemWithIdentifier. The grid's height follows
 * the content. The selection is a set of indexes (GVGridSelection): a tile
 * shows whether its index is selected when it is placed, so selecting never
 * makes a tile, and a reload keeps the items by the data source's keys. One
 * tile at most is hovered by the pointer: the one under it, also after the
 * content scrolled under a still pointer; leaving the grid leaves it hovered.
 * Hover, the click rule with Shift and Ctrl, the rubber band,
 * the context menu (built by the panel's popup block) and the drag-out of the
 * selected tiles as file URLs are the grid's; the tiles made and pooled are
 * GVGridTiles', what a drag carries GVGridDrag's, and each report (the
 * notification, then the delegate) GVGridReports'.
 * The geometry lives in GVGridLayout. Main thread only.
 */
class GVGridView : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    using PopupBlock = std::function<QMMenu *()>;
    static constexpr qint64 kNotFound = GVGridLayout::kNotFound;

    explicit GVGridView(QWidget *parent = nullptr);
    ~GVGridView() override;

    /** @brief Makes @p area hold the grid and follows its size and scrolling. */
    void setScrollArea(QScrollArea *area);
    QScrollArea *scrollArea() const { return m_scrollArea; }

    GVGridViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(GVGridViewDataSource *dataSource) { m_dataSource = dataSource; }
    GVGridViewDelegate *delegate() const { return m_reports.delegate(); }
    void setDelegate(GVGridViewDelegate *delegate) { m_reports.setDelegate(delegate); }

    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF &size);
    double leftContentInset() const { return m_leftInset; }
    void setContentInsets(double top, double left, double bottom, double right);
    void setBackgroundColor(const QColor &color);
    void setScrollElasticity(bool elastic);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    /** @brief Turning it off while tiles are selected empties the selection. */
    void setAllowsMultipleSelection(bool allows);
    bool allowsMultipleSelectionWithDrag() const { return m_allowsMultipleSelectionWithDrag; }
    void setAllowsMultipleSelectionWithDrag(bool allows) { m_allowsMultipleSelectionWithDrag = allows; }
    bool useHover() const { return m_useHover; }
    void setUseHover(bool use) { m_useHover = use; }
    bool useCenterAlignment() const { return m_useCenterAlignment; }
    void setUseCenterAlignment(bool use);
    void setPopupBlock(PopupBlock block) { m_popupBlock = std::move(block); }

    // Data
    void reloadData();
    void reloadDataAnimated(bool animated);
    GVGridViewItem *dequeueReusableItemWithIdentifier(const QString &identifier);
    qint64 numberOfItems() const { return m_numberOfItems; }

    // Geometry (grid coordinates unless stated)
    QRect clippedRect() const;
    GVGridLayout::Metrics metrics() const;
    quint64 columnsInGridView() const;
    quint64 allOverRowsInGridView() const;
    quint64 visibleRowsInGridView() const;
    QRectF rectForItemAtIndex(quint64 index) const;
    GVItemPoint locationForItemAtIndex(quint64 index) const;
    /** @brief The tile index under @p point in grid coordinates, or kNotFound. */
    qint64 indexForItemAtLocation(const QPointF &point) const;
    GVGridLayout::Range visibleItemRange() const;
    QList<qint64> indexesForVisibleItems() const;
    int numberOfVisibleItems() const { return int(m_tiles.placedTiles().size()); }
    /** @brief The tile placed at @p index, or null. */
    GVGridViewItem *placedItemAtIndex(qint64 index) const { return m_tiles.placed(index); }
    int reusableItemCount() const;

    // Selection
    void selectItemAtIndex_usingModifierFlags(qint64 index, Qt::KeyboardModifiers flags);
    void selectItem(GVGridViewItemBase *item);
    void deSelectItem(GVGridViewItemBase *item);
    void deselectAllItems();
    void selectAllItems();
    /** @brief Selects the last @p n items (tiles asked of the data source) and hovers them. */
    void selectItemLastCount(qint64 n);
    /** @brief Selects the items at @p indexes the way selectItemLastCount does. */
    void selectItemsAtIndexes(const QList<qint64> &indexes);
    QList<GVGridViewItemBase *> selectedItems() const;
    QList<qint64> selectedIndexes() const;

    // Hover
    void hoverItemAtIndex(qint64 index);
    void unHoverItemAtIndex(qint64 index);
    qint64 lastHoveredIndex() const { return m_lastHoveredIndex; }

    /** @brief The rubber band now shown, or null. */
    GVSelectionFrameView *selectionFrameView() const { return m_selectionFrameView; }

    /** @brief What a drag-out of the selected tiles carries (see GVGridDrag). */
    GVGridDrag::Payload dragPayload() const;

    /** @brief Recycles, places and arranges at once (the scrolling pass). */
    void updateVisibleRect();
    /** @brief Sets the grid's frame; a new width rearranges the tiles animated. */
    void setFrame(const QRect &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    /** @brief The pointer left the grid: the hovered tile stays hovered. */
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshGridViewAnimated_initialCall(bool animated, bool initialCall);
    void refreshInset();
    void updateReuseableItems();
    void updateVisibleItems();
    void arrangeGridViewItemsAnimated(bool animated);
    void fitToScrollArea();
    GVGridViewItem *itemFromDataSource(qint64 index);
    qint64 countFromDataSource();
    void mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers, bool doubleClick);
    void rightMouseDown(const QPointF &point, const QPoint &globalPoint);
    void mouseDragged(QMouseEvent *event);
    void mouseUp();
    void drawSelectionFrameForMousePointerAtLocation(const QPointF &point);
    void selectItemsCoveredBySelectionFrame_usingModifierFlags(const QRectF &rect, Qt::KeyboardModifiers flags);
    void setupDragWithEnvent(const QPointF &point);
    /** Makes @p next the selection, with the reports of what changed and the placed tiles' looks. */
    void applySelection(const GVGridSelection::Indexes &next);
    /** The selection shown on the placed tiles (the band's while it is dragged). */
    void showSelection(const GVGridSelection::Indexes &shown);
    /** The keys of @p indexes from the data source (empty when it gives none). */
    QStringList keysOf(const GVGridSelection::Indexes &indexes) const;
    /** Hover follows the pointer at @p point (grid coordinates): one tile at most. */
    void trackHover(const QPointF &point);

    GVGridViewDataSource *m_dataSource = nullptr;
    GVGridReports m_reports;
    QPointer<QScrollArea> m_scrollArea;
    GVGridTiles m_tiles;
    GVGridSelection::Indexes m_selection;
    QStringList m_selectionKeys;             ///< the data source's keys of the selected items
    GVGridSelection::Indexes m_bandShown;    ///< what the band shows while it is dragged
    bool m_selectionFresh = false;           ///< the selection is an import's, untouched since
    QPoint m_pointerInViewport;              ///< where the pointer was last over the grid, in the scroll area's viewport
    bool m_pointerInside = false;
    GVSelectionFrameView *m_selectionFrameView = nullptr;
    PopupBlock m_popupBlock;
    QSizeF m_itemSize;
    double m_leftInset = 0;
    double m_contentInset = 0;
    qint64 m_numberOfItems = 0;
    qint64 m_lastHoveredIndex = kNotFound;
    GVGridPointerGesture m_gesture;          ///< the left button's press, drag-out or band, until its release
    bool m_isInitialCall = true;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    bool m_allowsMultipleSelectionWithDrag = false;
    bool m_useHover = true;
    bool m_useCenterAlignment = false;
};
