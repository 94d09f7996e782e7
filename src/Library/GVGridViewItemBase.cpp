/*
 * Connects a tile to the grid that owns it. awakeFromNib subscribes to the select-all and
 * deselect-all posts, but acts only on those sent by the tile's own grid. It also subscribes to
 * the end-of-edit post, which reaches every tile. prepareForReuse resets the pool state through
 * the virtual setters, so a subclass's look follows each reset.
 */
#include "Library/GVGridViewItemBase.h"

#include "Library/GVGridView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

GVGridViewItemBase::GVGridViewItemBase(QWidget *parent)
    : QWidget(parent)
{
}

GVGridViewItemBase::~GVGridViewItemBase() = default;

void GVGridViewItemBase::awakeFromNib()
{
    // The base wakes first, so the nib view is set up before any observer can fire.
    QMNibView::awakeFromNib();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Only the own grid's posts: a deselect-all in one library leaves the
    // selection look of the other libraries' tiles as their grids hold it.
    auto fromOwnGrid = [this](const Notification &note) {
        // Once the grid is destroyed the QPointer reads null, so the tile ignores every later
        // post.
        return m_grid && note.object.value<QObject *>() == m_grid.data();
    };
    center.addObserver(this, NotificationNames::GVGridViewDeSelectAllItems, [this, fromOwnGrid](const Notification &note) {
        if (fromOwnGrid(note))
            deSelectAll();
    });
    center.addObserver(this, NotificationNames::GVGridViewSelectAllItems, [this, fromOwnGrid](const Notification &note) {
        if (fromOwnGrid(note))
            selectAll();
    });
    // There is no sender filter: every tile gets this call, and the override decides whether it
    // was editing.
    center.addObserver(this, kTextDidEndEditing, [this](const Notification &) { controlTextEndEditing(); });
}

void GVGridViewItemBase::prepareForReuse()
{
    m_index = GVGridLayout::kNotFound;
    // These go through the virtual setters so a subclass drops its selection and hover looks too.
    // Selectable returns to true, while a new tile starts false.
    setSelected(false);
    m_selectable = true;
    setHovered(false);
}

GVGridView *GVGridViewItemBase::gridView() const
{
    // Yields null when the grid is gone or the stored object is not a GVGridView.
    return qobject_cast<GVGridView *>(m_grid.data());
}

void GVGridViewItemBase::setGridView(GVGridView *grid)
{
    m_grid = grid;
}
