/*
 * Each function takes the current selection and returns a new ordered set of indexes, and touches
 * no tile or widget. GVGridView compares the answer with what it holds and reports the difference
 * itself. Because the sets are ordered, the highest selected index is always the last element.
 */
#include "Library/GVGridSelection.h"

#include <QSet>

#include <algorithm>

GVGridSelection::Indexes GVGridSelection::clicked(const Indexes &selected, const Click &click, bool multiple)
{
    if (click.index < 0 || !click.selectable)
        return selected;
    // Whether the clicked item is already selected decides Ctrl's toggle and whether a plain click
    // keeps a multiple selection.
    const bool held = selected.count(click.index) > 0;
    if (!multiple) {
        if (click.control && held)
            return {};
        return {click.index};
    }
    Indexes result = selected;
    if (click.control) {
        if (held)
            result.erase(click.index);
        else
            result.insert(click.index);
    } else if (click.shift) {
        if (result.empty()) {
            result.insert(click.index);
        } else {
            // Example: with {2, 5} selected, a Shift-click on 3 loops from min 3 to max 5,
            // inserting 3, 4 and 5, which gives {2, 3, 4, 5}.
            const qint64 highest = *result.rbegin();
            for (qint64 i = std::min(highest, click.index); i <= std::max(highest, click.index); ++i)
                result.insert(i);
        }
    } else if (!held || click.fresh) {
        // A plain click on an already selected item falls through and keeps the whole selection,
        // unless the selection is fresh.
        result = {click.index};
    }
    return result;
}

GVGridSelection::Indexes GVGridSelection::banded(const Indexes &held, const Indexes &covered, bool control)
{
    Indexes shown = held;
    for (qint64 index : covered) {
        // With Ctrl, covered items that were held before the band are taken out, and covered items
        // that were not held are added.
        if (control && held.count(index))
            shown.erase(index);
        else
            shown.insert(index);
    }
    return shown;
}

GVGridSelection::Indexes GVGridSelection::all(qint64 count)
{
    Indexes indexes;
    // Indexes ascend, so inserting with the end hint keeps each insert cheap. A count of zero or
    // less gives an empty set.
    for (qint64 i = 0; i < count; ++i)
        indexes.insert(indexes.end(), i);
    return indexes;
}

GVGridSelection::Indexes GVGridSelection::added(const Indexes &selected, const QList<qint64> &indexes, qint64 count)
{
    Indexes result = selected;
    for (qint64 index : indexes)
        if (index >= 0 && index < count)
            result.insert(index);
    return result;
}

GVGridSelection::Indexes GVGridSelection::reloaded(const Indexes &selected, const QStringList &selectedKeys,
                                                   const QStringList &newKeys, qint64 newCount)
{
    Indexes result;
    // Keys win as soon as the caller passes any. An empty new key never matches, so unkeyed items
    // drop out of the selection.
    if (!newKeys.isEmpty()) {
        const QSet<QString> kept(selectedKeys.begin(), selectedKeys.end());
        for (qsizetype i = 0; i < newKeys.size() && i < newCount; ++i)
            if (!newKeys.at(i).isEmpty() && kept.contains(newKeys.at(i)))
                result.insert(i);
        return result;
    }
    // Without keys, indexes at or past the new count are dropped, and the rest keep their
    // positions.
    for (qint64 index : selected)
        if (index < newCount)
            result.insert(index);
    return result;
}
