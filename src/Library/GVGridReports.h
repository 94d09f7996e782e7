#pragma once

#include <QList>

class GVGridView;
class GVGridViewDelegate;
class GVGridViewItemBase;

/**
 * @brief A grid's reports of hover, selection, clicks and its context menu.
 *
 * Each report is named like the delegate operation it forwards. It first posts its
 * "GVGridView…" notification with the grid as object (an index as "gridViewItemIndex", the
 * selected tiles as "GVGridViewSelectedItems", the menu's indexes as
 * "GVGridViewItemsIndexSetKey"), then calls the delegate, if there is one, with section 0.
 */
class GVGridReports
{
public:
    explicit GVGridReports(GVGridView *grid) : m_grid(grid) {}

    GVGridViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(GVGridViewDelegate *delegate) { m_delegate = delegate; }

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

private:
    using IndexCall = void (GVGridViewDelegate::*)(GVGridView *, qint64, qint64);
    void reportIndex(const QString &name, qint64 index, IndexCall call);

    GVGridView *m_grid;
    GVGridViewDelegate *m_delegate = nullptr;
};
