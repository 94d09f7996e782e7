/*
 * Reports grid events two ways: each report posts a notification on the default center with the
 * grid as its sender, then calls the matching delegate method when a delegate is set. The index
 * reports share reportIndex, which carries the index under one key and passes section 0; the
 * deselect-all and context-menu reports carry lists instead. The notification always goes out
 * before the delegate call.
 */
#include "Library/GVGridReports.h"

#include "Library/GVGridView.h"
#include "Library/GVGridViewDelegate.h"
#include "Library/GVGridViewItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

namespace {
// The grid is boxed as a plain QObject pointer to serve as the notification's sender.
QVariant senderOf(GVGridView *grid)
{
    return QVariant::fromValue<QObject *>(grid);
}
} // namespace

// call points to a delegate member taking grid, index and section; every index report below passes
// one, and the section is always 0.
void GVGridReports::reportIndex(const QString &name, qint64 index, IndexCall call)
{
    NotificationCenter::defaultCenter().postNotificationName(
        name, senderOf(m_grid), {{NotificationKeys::gridViewItemIndex, QVariant::fromValue<qint64>(index)}});
    if (m_delegate)
        (m_delegate->*call)(m_grid, index, 0);
}

void GVGridReports::gridView_willHoverItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewWillHoverItem, index,
                &GVGridViewDelegate::gridView_willHoverItemAtIndex_inSection);
}

void GVGridReports::gridView_willUnhoverItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewWillUnhoverItem, index,
                &GVGridViewDelegate::gridView_willUnhoverItemAtIndex_inSection);
}

void GVGridReports::gridView_willSelectItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewWillSelectItem, index,
                &GVGridViewDelegate::gridView_willSelectItemAtIndex_inSection);
}

void GVGridReports::gridView_didSelectItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewDidSelectItem, index,
                &GVGridViewDelegate::gridView_didSelectItemAtIndex_inSection);
}

void GVGridReports::gridView_willDeselectItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewWillDeselectItem, index,
                &GVGridViewDelegate::gridView_willDeselectItemAtIndex_inSection);
}

void GVGridReports::gridView_didDeselectItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewDidDeselectItem, index,
                &GVGridViewDelegate::gridView_didDeselectItemAtIndex_inSection);
}

void GVGridReports::gridView_willDeselectAllItems(const QList<GVGridViewItemBase *> &items)
{
    QVariantList list;
    // Items go into the notification as QObject pointers, while the delegate gets the original
    // list.
    for (GVGridViewItemBase *item : items)
        list.append(QVariant::fromValue<QObject *>(item));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewWillDeselectAllItems,
                                                             senderOf(m_grid),
                                                             {{NotificationKeys::GVGridViewSelectedItems, list}});
    if (m_delegate)
        m_delegate->gridView_willDeselectAllItems(m_grid, items);
}

void GVGridReports::gridViewDidDeselectAllItems()
{
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewDidDeselectAllItems,
                                                             senderOf(m_grid));
    if (m_delegate)
        m_delegate->gridViewDidDeselectAllItems(m_grid);
}

void GVGridReports::gridView_didClickItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewDidClickItem, index,
                &GVGridViewDelegate::gridView_didClickItemAtIndex_inSection);
}

void GVGridReports::gridView_didDoubleClickItemAtIndex_inSection(qint64 index)
{
    reportIndex(NotificationNames::GVGridViewDidDoubleClickItem, index,
                &GVGridViewDelegate::gridView_didDoubleClickItemAtIndex_inSection);
}

void GVGridReports::gridView_didActivateContextMenuWithIndexes_inSection(const QList<qint64> &indexes)
{
    QVariantList list;
    // Each index is boxed as a qint64, the type the index reports use too.
    for (qint64 index : indexes)
        list.append(QVariant::fromValue<qint64>(index));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::GVGridViewRightMouseButtonClickedOnItem,
                                                             senderOf(m_grid),
                                                             {{NotificationKeys::GVGridViewItemsIndexSetKey, list}});
    // The delegate gets the indexes unchanged, with section 0.
    if (m_delegate)
        m_delegate->gridView_didActivateContextMenuWithIndexes_inSection(m_grid, indexes, 0);
}
