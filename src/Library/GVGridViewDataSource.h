#pragma once

#include <QString>
#include <QStringList>

class GVGridView;
class GVGridViewItem;

/**
 * @brief What a library grid asks of its panel: how many items there are and
 * the configured tile for an index (dequeued from the grid or new). The grid
 * has one section, always 0; the section questions are never asked.
 */
class GVGridViewDataSource
{
public:
    virtual ~GVGridViewDataSource() = default;
    virtual qint64 gridView_numberOfItemsInSection(GVGridView *gridView, qint64 section) = 0;
    virtual GVGridViewItem *gridView_itemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) = 0;
    virtual qint64 numberOfSectionsInGridView(GVGridView *) { return 1; }
    virtual QString gridView_titleForHeaderInSection(GVGridView *, qint64) { return QString(); }
    virtual QStringList sectionIndexTitlesForGridView(GVGridView *) { return {}; }
    /**
     * @brief What stays the same item across reloads (a record's id); empty when the
     * items have no identity, and the selection is then kept by index.
     */
    virtual QString gridView_keyOfItemAtIndex(GVGridView *, qint64) { return QString(); }
};
