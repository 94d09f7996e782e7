/*
 * Keeps a grid's tiles in two places: a map of placed tiles by item index, and hidden pools keyed
 * by reuse identifier. recycleOutside moves reusable tiles that left a range into the pools, and
 * dequeue hands a pooled tile back with its represented object cleared. dropAll deletes every
 * tile. arrange moves placed tiles to the rectangles a callback gives, at once or animated with an
 * optional fade. indexSeenAt reconciles hit testing with tiles that are still animating toward
 * those rectangles.
 */
#include "Library/GVGridTiles.h"

#include "Library/GVGridViewItem.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>

namespace {
// Used for relayout moves. On a fading first show the move takes the longer fade duration instead.
constexpr int kArrangeMilliseconds = 150;
constexpr int kFadeInMilliseconds = 350;
} // namespace

void GVGridTiles::place(qint64 index, GVGridViewItem *tile)
{
    m_placed.insert(index, tile);
    tile->show();
    // Raising stacks a newly placed tile above the siblings placed before it.
    tile->raise();
}

void GVGridTiles::recycleOutside(const GVGridLayout::Range &range)
{
    for (auto it = m_placed.begin(); it != m_placed.end();) {
        GVGridViewItem *tile = it.value();
        // A tile that reports it is not reusable stays placed even when it is outside the range.
        if (range.contains(it.key()) || !tile->isReuseable()) {
            ++it;
            continue;
        }
        // erase returns the next iterator, which keeps the loop valid while entries are removed.
        it = m_placed.erase(it);
        pool(tile);
    }
}

void GVGridTiles::pool(GVGridViewItem *tile)
{
    tile->hide();
    // The tile is readied before it enters the pool, so anything taken from a pool has already
    // been prepared.
    tile->prepareForReuse();
    m_pool[tile->reuseIdentifier()].insert(tile);
}

GVGridViewItem *GVGridTiles::dequeue(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->isEmpty())
        return nullptr;
    // QSet has no order, so which pooled tile of an identifier comes back is arbitrary.
    GVGridViewItem *tile = *it->begin();
    it->erase(it->begin());
    // Clearing the represented object means a reused tile carries no earlier item's data.
    tile->setRepresentedObject(QVariant());
    return tile;
}

int GVGridTiles::pooledCount() const
{
    int count = 0;
    for (const QSet<GVGridViewItem *> &tiles : m_pool)
        count += int(tiles.size());
    return count;
}

void GVGridTiles::dropAll()
{
    auto drop = [](GVGridViewItem *tile) {
        tile->hide();
        // deleteLater defers the deletion to the event loop, so events already queued for the tile
        // do not reach a deleted object.
        tile->deleteLater();
    };
    for (GVGridViewItem *tile : std::as_const(m_placed))
        drop(tile);
    for (const QSet<GVGridViewItem *> &tiles : std::as_const(m_pool))
        for (GVGridViewItem *tile : tiles)
            drop(tile);
    m_placed.clear();
    m_pool.clear();
}

void GVGridTiles::arrange(const std::function<QRect(qint64)> &rectFor, bool animated, bool fadeIn)
{
    for (auto it = m_placed.cbegin(); it != m_placed.cend(); ++it) {
        GVGridViewItem *tile = it.value();
        const QRect target = rectFor(it.key());
        if (!animated) {
            tile->setGeometry(target);
            continue;
        }
        // The animation is parented to the tile, so it dies with the tile. DeleteWhenStopped frees
        // it as soon as it ends.
        auto *move = new QPropertyAnimation(tile, "geometry", tile);
        move->setDuration(fadeIn ? kFadeInMilliseconds : kArrangeMilliseconds);
        move->setEndValue(target);
        move->start(QAbstractAnimation::DeleteWhenStopped);
        // A tile that already carries a graphics effect, such as a fade still running, is only
        // moved and gets no second fade.
        if (fadeIn && !tile->graphicsEffect()) {
            auto *effect = new QGraphicsOpacityEffect(tile);
            effect->setOpacity(0);
            tile->setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", tile);
            fade->setDuration(kFadeInMilliseconds);
            fade->setEndValue(1.0);
            // After the fade ends the effect is removed, so the tile paints without it. The guard
            // skips this if the tile is gone.
            QPointer<GVGridViewItem> guard(tile);
            QObject::connect(fade, &QPropertyAnimation::finished, tile, [guard] {
                if (guard)
                    guard->setGraphicsEffect(nullptr);
            });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
}

qint64 GVGridTiles::indexSeenAt(const QWidget *grid, const QPointF &point, qint64 laidOut,
                                const std::function<QRect(qint64)> &rectFor) const
{
    // A tile counts as moving while its geometry still differs from its laid-out rectangle.
    const auto moving = [&rectFor](qint64 index, const GVGridViewItem *tile) {
        return tile->geometry() != rectFor(index);
    };
    // childAt returns the deepest child, so the walk climbs through parents until it meets a tile
    // or reaches the grid.
    for (const QWidget *widget = grid->childAt(point.toPoint()); widget && widget != grid;
         widget = widget->parentWidget()) {
        if (auto *tile = qobject_cast<const GVGridViewItem *>(widget)) {
            const qint64 index = m_placed.key(const_cast<GVGridViewItem *>(tile), GVGridLayout::kNotFound);
            // Only a placed tile that is still moving overrides the layout's answer. A tile at
            // rest under the point stops the walk and leaves the decision to the check below.
            if (index != GVGridLayout::kNotFound && moving(index, tile))
                return index;
            break;
        }
    }
    // If the tile laid out at the point is still travelling elsewhere, nothing is seen there yet.
    // Example: while tile 4 animates toward its slot, a point on that slot gives kNotFound until
    // the tile arrives.
    if (const GVGridViewItem *tile = m_placed.value(laidOut); tile && moving(laidOut, tile))
        return GVGridLayout::kNotFound;
    return laidOut;
}
