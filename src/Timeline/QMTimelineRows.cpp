/*
 * Builds and keeps one header cell and one lane cell per project track, placed one row under
 * another in the table. A rebuild takes its cells from the old rows that QMRowReuse picks, makes
 * the missing ones through the factories or the defaults, and deletes the unused ones later. Zoom
 * and edit changes keep the rows and let each lane follow when the track list is unchanged;
 * otherwise they rebuild. place sets each row's y, which rect and pinHeaders read afterwards.
 */
#include "Timeline/QMTimelineRows.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Widgets/QMNibView.h"
#include "Timeline/QMClipDragController.h"
#include "Timeline/QMEmptyLaneView.h"
#include "Timeline/QMTimelineZoom.h"
#include "Timeline/QMTrackHeaderView.h"
#include "Timeline/QMTrackLane.h"
#include "Project/QMRowReuse.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"

namespace {

QMTimelineEdits &rowEdits()
{
    return QMTrackManager::trackManager().edits();
}

} // namespace

QMTimelineRows::QMTimelineRows(QWidget *table, QMTimelineZoom &zoom, QMClipDragController &drag, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_zoom(zoom)
    , m_drag(drag)
{
}

QMTrackModelPtr QMTimelineRows::track(int row) const
{
    // An index out of range answers null rather than failing.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).track : nullptr;
}

QWidget *QMTimelineRows::header(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).header.data() : nullptr;
}

QWidget *QMTimelineRows::lane(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).lane.data() : nullptr;
}

QRect QMTimelineRows::rect(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const Row &r = m_rows.at(row);
    // The rectangle spans the table's full width, header and lane together. y and height are the
    // values from the last place.
    return QRect(0, r.y, m_table->width(), r.height);
}

// ---- Building ----------------------------------------------------------------------------

QWidget *QMTimelineRows::makeHeader(QWidget *reusable, const QMTrackModelPtr &track)
{
    // The factory goes first. A null answer falls back to the plain header.
    if (m_headerFactory) {
        if (QWidget *cell = m_headerFactory(reusable, track, m_table))
            return cell;
    }
    // The old cell is reused only when it is a plain track header; anything else gets a new one
    // loaded.
    auto *header = qobject_cast<QMTrackHeaderView *>(reusable);
    if (!header)
        header = loadForNib<QMTrackHeaderView>(m_table);
    header->setTrackItem(track);
    return header;
}

QWidget *QMTimelineRows::makeLane(QWidget *reusable, const QMTrackModelPtr &track)
{
    // Any code without a lane class (a damaged or newer project) gets an empty lane.
    if (m_laneFactory && track && hasLaneTrackCode(track->trackCode())) {
        // An old empty lane is not offered to the factory, so a track that now has a lane class
        // gets a new lane instead of keeping an empty one.
        if (QWidget *cell = m_laneFactory(qobject_cast<QMEmptyLaneView *>(reusable) ? nullptr : reusable, track,
                                          m_table))
            return cell;
    }
    auto *lane = qobject_cast<QMEmptyLaneView *>(reusable);
    if (!lane)
        lane = new QMEmptyLaneView(m_table);
    lane->setTrackItem(track);
    return lane;
}

QList<int> QMTimelineRows::cellSources(const QList<QMTrackModelPtr> &tracks, const QMAVBaseItem *dragged) const
{
    QList<QMRowReuse::ShownRow> shown;
    shown.reserve(m_rows.size());
    // For each current row, the items its lane's clips show are listed. A lane that is not a
    // QMTrackLane lists none.
    for (const Row &row : std::as_const(m_rows)) {
        QMRowReuse::ShownRow entry{row.track, {}};
        if (auto *lane = dynamic_cast<QMTrackLane *>(row.lane.data())) {
            for (QMTrackClip *clip : lane->laneClips()) {
                if (const QMAVBaseItemPtr item = clip->clipItem())
                    entry.shown.append(item.get());
            }
        }
        shown.append(entry);
    }
    // For each new track, the answer is the index of the old row whose cells it takes, or a
    // negative number for new cells.
    return QMRowReuse::cellSources(shown, tracks, dragged);
}

void QMTimelineRows::reload()
{
    ++m_rebuilds;
    const QList<QMTrackModelPtr> tracks = QMTrackManager::trackManager().tracklists();
    // The dragged item is passed so that its row keeps the lane whose clip view the pointer holds.
    const QList<int> source = cellSources(tracks, QMTrackManager::trackManager().clipDrag().draggedItem().get());
    QList<Row> rows;
    rows.reserve(tracks.size());
    QSet<QWidget *> used;
    for (int r = 0; r < tracks.size(); ++r) {
        const int from = source.at(r);
        Row row;
        row.track = tracks.at(r);
        // A null track gets the height of QMAVTrackCode::None.
        row.height = QMTimelineGeometry::rowHeight(row.track ? row.track->trackCode() : QMAVTrackCode::None);
        row.header = makeHeader(from >= 0 ? m_rows.at(from).header.data() : nullptr, row.track);
        row.lane = makeLane(from >= 0 ? m_rows.at(from).lane.data() : nullptr, row.track);
        // This collects every cell the new rows keep. Old cells not in it are removed below.
        used << row.header.data() << row.lane.data();
        rows.append(row);
    }
    for (const Row &old : std::as_const(m_rows)) {
        for (QWidget *cell : {old.header.data(), old.lane.data()}) {
            // The cell is hidden now and deleted later, because it may be the widget whose call
            // led to this reload.
            if (cell && !used.contains(cell)) {
                cell->hide();
                cell->deleteLater();
            }
        }
    }
    m_rows = rows;
    // The content width follows the project end after every rebuild.
    m_zoom.applyContent(QMTimelineGeometry::ContentChange::Reload, rowEdits().projectEndSeconds());
}

bool QMTimelineRows::showTracks(const QList<QMTrackModelPtr> &tracks) const
{
    if (tracks.size() != m_rows.size())
        return false;
    for (qsizetype r = 0; r < tracks.size(); ++r) {
        // A header or lane already destroyed counts as not shown, which forces a rebuild.
        if (m_rows.at(r).track != tracks.at(r) || !m_rows.at(r).lane || !m_rows.at(r).header)
            return false;
    }
    return true;
}

void QMTimelineRows::followZoom()
{
    // The tracks changed since the last build, so the cells must be rebuilt rather than moved.
    if (!showTracks(QMTrackManager::trackManager().tracklists())) {
        reload();
        return;
    }
    // The rows stay; each lane checks every view against its item at the new zoom.
    for (const Row &row : std::as_const(m_rows)) {
        if (auto *lane = dynamic_cast<QMTrackLane *>(row.lane.data()))
            lane->followTrack();
    }
    m_zoom.applyContent(QMTimelineGeometry::ContentChange::Reload, rowEdits().projectEndSeconds());
}

void QMTimelineRows::followEdits()
{
    connect(&rowEdits(), &QMTimelineEdits::edited, this, [this](QMTimelineEdits::Change change, const QMEditResult &result) {
        // A clip's new rate or restored length can reach past the content: the width follows.
        // Only the width: the strips of the clips the edit changed load again as
        // their views follow it, the others show what they showed.
        if (change == QMTimelineEdits::Change::Speed || change == QMTimelineEdits::Change::ItemSettings)
            m_zoom.fitContentToProject();
        followEdit(change, result);
    });
}

void QMTimelineRows::followEdit(QMTimelineEdits::Change change, const QMEditResult &result)
{
    // A drag keeps its clip views until the release; the rows follow then.
    if (m_drag.isDragging()) {
        // The rebuild is left to the drag controller until the release. Without this, the clip
        // view under the pointer could be destroyed.
        m_drag.deferReload();
        return;
    }
    // A load, a mute or a change of tracks always rebuilds. Any other edit rebuilds only when the
    // track list no longer matches the rows.
    const bool sameRows = change != QMTimelineEdits::Change::Load && change != QMTimelineEdits::Change::Mute
        && change != QMTimelineEdits::Change::Tracks && showTracks(QMTrackManager::trackManager().tracklists());
    if (!sameRows) {
        reload();
        return;
    }
    // Raw pointers let each lane look up its items in the set without holding extra references.
    QSet<const QMAVBaseItem *> changed;
    changed.reserve(result.changedItems().size());
    for (const QMAVBaseItemPtr &item : result.changedItems())
        changed.insert(item.get());
    for (const Row &row : std::as_const(m_rows)) {
        if (auto *lane = dynamic_cast<QMTrackLane *>(row.lane.data()))
            lane->followItems(changed);
    }
    // A clip that now reaches past the content widens it with room to spare, as
    // an add does, so the next trims and moves near the end find it wide enough.
    m_zoom.applyContent(QMTimelineGeometry::ContentChange::Grow, rowEdits().projectEndSeconds());
}

// ---- Placing -----------------------------------------------------------------------------

int QMTimelineRows::place(int laneWidth)
{
    // Headers have a fixed width; lanes start right after them.
    const int headerWidth = int(QMTimelineGeometry::kHeaderWidth);
    int y = 0;
    for (Row &row : m_rows) {
        row.y = y;
        // Rows 40 and 60 high get y 0 and 40, and place answers 100.
        const QRect cells[] = {QRect(0, y, headerWidth, row.height), QRect(headerWidth, y, laneWidth, row.height)};
        QWidget *widgets[] = {row.header.data(), row.lane.data()};
        for (int c = 0; c < 2; ++c) {
            if (!widgets[c])
                continue;
            // A factory may make its cell under another parent, so it is moved into the table
            // before it is placed.
            if (widgets[c]->parentWidget() != m_table)
                widgets[c]->setParent(m_table);
            widgets[c]->setGeometry(cells[c]);
            widgets[c]->show();
        }
        y += row.height;
    }
    return y;
}

void QMTimelineRows::pinHeaders(int scrollX)
{
    // The header column stays at the visible left edge while the lanes scroll
    // sideways, over the lanes and the playhead.
    for (const Row &row : std::as_const(m_rows)) {
        if (!row.header)
            continue;
        // Only x changes; y stays where the last place put the row.
        row.header->move(scrollX, row.y);
        // Raising after every move keeps the header above the lanes and the playhead line, which
        // share the table.
        row.header->raise();
    }
}

void QMTimelineRows::followScroll()
{
    for (const Row &row : std::as_const(m_rows)) {
        // Only QMTrackLane lanes follow the scroll. Empty lanes have nothing to load.
        if (auto *lane = dynamic_cast<QMTrackLane *>(row.lane.data()))
            lane->followScroll();
    }
}

void QMTimelineRows::langrageChange()
{
    for (const Row &row : std::as_const(m_rows)) {
        // Only plain track headers are told. Cells from a header factory of another class are left
        // as they are.
        if (auto *header = qobject_cast<QMTrackHeaderView *>(row.header.data()))
            header->langrageChange();
    }
}
