#pragma once

#include "Engine/Widgets/QMNibView.h"
#include "Library/GVGridLayout.h"

#include <QImage>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>

class GVGridViewDataSource;
class GVGridViewDelegate;
class GVGridViewItem;
class GVGridViewItemBase;
class GVSelectionFrameView;
class QMMenu;
#include <QScrollArea>

/**
 * @brief The tile grid of the six library panels: equal tiles left to right
 * and top to bottom, one section, in a scroll area.
 *
 * Tiles are made only for the rows in view plus one; tiles that scroll out of
 * view go to a pool per reuse identifier (while nothing is selected) and are
 * handed back by dequeueReusableItemWithIdentifier. The grid's height follows
 * the content. Hover, the click rule with Shift and Ctrl, the rubber band,
 * the context menu (built by the panel's popup block) and the drag-out of the
 * selected tiles as file URLs are the grid's; each report posts its
 * "GVGridView…" notification (object: the grid) and then calls the delegate.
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
    GVGridViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(GVGridViewDelegate *delegate) { m_delegate = delegate; }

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
    int numberOfVisibleItems() const { return int(m_keyedVisibleItems.size()); }
    /** @brief The tile placed at @p index, or null. */
    GVGridViewItem *placedItemAtIndex(qint64 index) const { return m_keyedVisibleItems.value(index); }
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

    /** @brief What a drag-out of the selected tiles carries. */
    struct DragPayload
    {
        QList<QUrl> urls;
        QList<QImage> images;
    };
    DragPayload dragPayload() const;
    /** @brief The one drag picture of @p images, stacked around their common centre. */
    static QImage composedDragImage(const QList<QImage> &images);

    /** @brief Recycles, places and arranges at once (the scrolling pass). */
    void updateVisibleRect();
    /** @brief Sets the grid's frame; a new width rearranges the tiles animated. */
    void setFrame(const QRect &frame);

    // Reports: notification first, then the delegate.
    void gridView_willHoverItemAtIndex_inSection(qint64 index);
    void gridView_willUnhoverItemAtIndex_inSection(qint64 index);
    void gridView_willSelectItemAtIndex_inSection(qint64 index);
    void gridView_didSelectItemAtIndex_inSection(qint64 index);
    void gridView_willDeselectItemAtIndex_inSection(qint64 index);
    void gridView_didDeselectItemAtIndex_inSection(qint64 index);
    void gridView_willDeselectAllItems(const QList<GVGridViewItemBase *> &items);
    void gridViewDidDeselectAllItems();
    void gridView_didClickItemAtIndex_inSection(qint64 index);
    void gridView_didDoubleClickItemAtIndex_inSection(qint64 index);
    void gridView_didActivateContextMenuWithIndexes_inSection(const QList<qint64> &indexes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    /** @brief The pointer left the grid: no tile stays hovered. */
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
    void postIndex(const QString &name, qint64 index);

    GVGridViewDataSource *m_dataSource = nullptr;
    GVGridViewDelegate *m_delegate = nullptr;
    QPointer<QScrollArea> m_scrollArea;
    QMap<qint64, GVGridViewItem *> m_keyedVisibleItems;
    QMap<QString, QSet<GVGridViewItem *>> m_reuseableItems;
    QMap<qint64, GVGridViewItemBase *> m_selectedItems;
    QMap<qint64, GVGridViewItemBase *> m_selectedItemsBySelectionFrame;
    GVSelectionFrameView *m_selectionFrameView = nullptr;
    PopupBlock m_popupBlock;
    QSizeF m_itemSize;
    double m_leftInset = 0;
    double m_contentInset = 0;
    qint64 m_numberOfItems = 0;
    qint64 m_lastHoveredIndex = kNotFound;
    qint64 m_lastSelectedItemIndex = kNotFound;
    QPointF m_selectionFrameInitialPoint;
    QPointF m_pressPoint;
    bool m_isInitialCall = true;
    bool m_mouseHasDragged = false;
    bool m_abortSelection = false;
    bool m_isSelectionMode = true;
    bool m_leftButtonDown = false;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    bool m_allowsMultipleSelectionWithDrag = false;
    bool m_useHover = true;
    bool m_useCenterAlignment = false;
};
