#pragma once

#include "Library/GVGridLayout.h"

#include <QMap>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>

class GVGridViewItem;
class QWidget;

/**
 * @brief The tiles a grid has made: those placed, by index, and a pool of hidden ones per
 * reuse identifier that the data source takes back (dequeue) instead of making new ones.
 */
class GVGridTiles
{
public:
    using Placed = QMap<qint64, GVGridViewItem *>;

    /** @brief The tile placed at @p index, or null. */
    GVGridViewItem *placed(qint64 index) const { return m_placed.value(index); }
    const Placed &placedTiles() const { return m_placed; }
    /** @brief Places @p tile at @p index, shown over the others. */
    void place(qint64 index, GVGridViewItem *tile);
    /** @brief Pools the reusable placed tiles outside @p range. */
    void recycleOutside(const GVGridLayout::Range &range);
    /** @brief Hides @p tile, readies it for reuse and pools it. */
    void pool(GVGridViewItem *tile);
    /** @brief A pooled tile of @p identifier, or null. */
    GVGridViewItem *dequeue(const QString &identifier);
    int pooledCount() const;
    /** @brief Hides and deletes (later) every tile, placed or pooled. */
    void dropAll();
    /**
     * @brief Moves each placed tile to rectFor(index): at once, or animated, fading in when
     * @p fadeIn.
     */
    void arrange(const std::function<QRect(qint64)> &rectFor, bool animated, bool fadeIn);
    /**
     * @brief The index of the tile seen at @p point of @p grid while tiles may still move to
     * their places (rectFor): a moving tile shown there, none where the tile of the laid-out
     * index @p laidOut is still on its way, else @p laidOut.
     */
    qint64 indexSeenAt(const QWidget *grid, const QPointF &point, qint64 laidOut,
                       const std::function<QRect(qint64)> &rectFor) const;

private:
    Placed m_placed;
    QMap<QString, QSet<GVGridViewItem *>> m_pool;
};
