#pragma once

#include <QList>
#include <QSet>

class GVGridView;
class GVGridViewItemBase;

/**
 * @brief What a library grid reports to its panel; every operation is
 * optional (the defaults do nothing). Index arguments come with section 0.
 * The grid posts the matching "GVGridView…" notification before each call.
 */
class GVGridViewDelegate
{
public:
    virtual ~GVGridViewDelegate() = default;
    virtual void gridView_willHoverItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_willUnhoverItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_willSelectItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_didSelectItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_willDeselectItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_didDeselectItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_willDeselectAllItems(GVGridView *, const QList<GVGridViewItemBase *> &) {}
    virtual void gridViewDidDeselectAllItems(GVGridView *) {}
    virtual void gridView_didClickItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_didDoubleClickItemAtIndex_inSection(GVGridView *, qint64, qint64) {}
    virtual void gridView_didActivateContextMenuWithIndexes_inSection(GVGridView *, const QList<qint64> &, qint64) {}
};
