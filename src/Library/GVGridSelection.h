#pragma once

#include <QList>
#include <QStringList>

#include <set>

/**
 * @brief Which items of a library grid are selected, as indexes, and the rules
 * that change it: a click with Shift or Ctrl, the rubber band, select all and a
 * reload of the items. Pure: no tile is made or asked for; the grid shows the
 * answer on the tiles it has placed.
 *
 * Multiple selection: a plain click on an unselected item leaves it alone
 * selected, on a selected one keeps the selection; Ctrl adds or takes out the
 * item (and wins over Shift); Shift adds the items from the highest selected
 * one to the clicked one (the clicked one alone when none is selected). An item
 * that cannot be selected changes nothing; a plain click on an import's
 * selection, untouched since, leaves the clicked item alone selected. Single selection: a click leaves the
 * clicked item alone selected; Ctrl on the selected item leaves none.
 *
 * The band shows, while it is dragged, the selection held before it with the
 * items it covers added (with Ctrl: turned over); its release keeps what it
 * showed. A reload keeps the items by their identity (the data source's key of
 * each item) when the items have one, else by index within the new count.
 */
class GVGridSelection
{
public:
    using Indexes = std::set<qint64>;

    struct Click
    {
        qint64 index = -1;
        bool shift = false;
        bool control = false;
        bool selectable = true;
        /**
         * The selection is an import's, untouched since (its items show the hover look): a
         * plain click on one of its items starts a selection of its own.
         */
        bool fresh = false;
    };

    /** @brief The selection after @p click on @p selected. */
    static Indexes clicked(const Indexes &selected, const Click &click, bool multiple);
    /** @brief What the band shows over @p held while it covers @p covered. */
    static Indexes banded(const Indexes &held, const Indexes &covered, bool control);
    /** @brief Every index of @p count items. */
    static Indexes all(qint64 count);
    /** @brief @p selected with @p indexes added, those outside 0 … @p count − 1 left out. */
    static Indexes added(const Indexes &selected, const QList<qint64> &indexes, qint64 count);
    /**
     * @brief The selection after a reload: the new indexes whose key is among @p selectedKeys
     * when keys are known (@p newKeys not empty), else the indexes of @p selected below
     * @p newCount.
     */
    static Indexes reloaded(const Indexes &selected, const QStringList &selectedKeys, const QStringList &newKeys,
                            qint64 newCount);

    static QList<qint64> toList(const Indexes &indexes) { return QList<qint64>(indexes.begin(), indexes.end()); }
};
