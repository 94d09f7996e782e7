#pragma once

#include "Project/QMEditResult.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>

class QMClipDragController;
class QMTimelineZoom;

/**
 * @brief The timeline's rows: one per track of the project, each a header
 * cell (QMTimelineGeometry::kHeaderWidth wide) and a lane cell, one row under
 * another in the table, at the height of their track's kind.
 *
 * It builds the cells from two factories (without them, the plain track
 * header QMTrackHeaderView and an empty lane QMEmptyLaneView; a track of a
 * kind outside 1–7, or one the lane factory answers null for, also gets an
 * empty lane), reuses the cells of the rows a rebuild keeps
 * (QMRowReuse::cellSources), places them at the content's width, keeps the
 * headers pinned at the visible left edge, and follows the edit class's
 * edits and the scroll: the lanes redraw what an edit changed, the content
 * (QMTimelineZoom) widens for a clip that reaches past it. Owned by the
 * timeline view; main thread only.
 */
class QMTimelineRows : public QObject
{
    Q_OBJECT
public:
    /**
     * @brief Makes or re-configures the cell of one row. @p reusable is the
     * cell the row showed before (or null); answering it keeps it, answering
     * another widget replaces it. The rows parent and place the answer.
     * A lane factory may answer null for a track it has no lane for.
     */
    using CellFactory = std::function<QWidget *(QWidget *reusable, const QMTrackModelPtr &track, QWidget *parent)>;

    /** @brief Rows whose cells lie in @p table, at the content width @p zoom decides, held while @p drag runs. */
    QMTimelineRows(QWidget *table, QMTimelineZoom &zoom, QMClipDragController &drag, QObject *parent = nullptr);

    /** @brief Cells of column 0; null restores the plain track header. Takes effect at the next rebuild. */
    void setHeaderFactory(CellFactory factory) { m_headerFactory = std::move(factory); }
    /** @brief Cells of the lane column; null restores empty lanes. Takes effect at the next rebuild. */
    void setLaneFactory(CellFactory factory) { m_laneFactory = std::move(factory); }

    int count() const { return int(m_rows.size()); }
    QMTrackModelPtr track(int row) const;
    QWidget *header(int row) const;
    QWidget *lane(int row) const;
    /** @brief The row's rectangle in the table's coordinates (header and lane), as last placed. */
    QRect rect(int row) const;

    /**
     * @brief One row per track of the track manager's tracks (the table's
     * reload), then the content fits the project's end. A lane keeps showing
     * the clips it shows: new, gone or re-packed tracks move the cells to
     * their rows instead of rebuilding every clip view; the row holding the
     * dragged item keeps the lane whose clip view the pointer holds. Cells
     * no row uses go later (a cell may be the one asking for the reload).
     */
    void reload();
    /** @brief How many times the rows were built again (reload): the tests tell a rebuild from a follow by it. */
    int rebuilds() const { return m_rebuilds; }
    /**
     * @brief The zoom changed under rows that may still show the tracks: when
     * they show the track manager's tracks, in order, each lane places its
     * clips at the new zoom (views are moved, none is made again) and the
     * content fits the project's end as after a reload; otherwise the rows
     * are built again (reload). An open replaces the tracks and then applies
     * its zoom: the rows are built once, whichever of the two comes first.
     */
    void followZoom();
    /** @brief From now on the rows follow every done edit (followEdit). */
    void followEdits();

    /** @brief Places the rows one under another, lanes @p laneWidth wide; answers the height of all rows. */
    int place(int laneWidth);
    /** @brief Keeps the row headers at the visible left edge @p scrollX, raised over what lies in the table; up and down they move with their rows. */
    void pinHeaders(int scrollX);
    /** @brief The lanes show the clips near the visible part of the table. */
    void followScroll();
    /** @brief The headers' texts in the current language. */
    void langrageChange();

private:
    struct Row
    {
        QMTrackModelPtr track;
        QPointer<QWidget> header;
        QPointer<QWidget> lane;
        int y = 0;
        int height = 0;
    };

    /**
     * @brief A done edit, after the release while a clip is dragged: when the
     * rows still show the same tracks, in order, and the edit leaves the rows
     * as they are (not a load, a track's mute or a change of tracks), each
     * lane redraws the clips the edit changed and the content widens for a
     * clip that reaches past it; otherwise the rows are built again.
     */
    void followEdit(QMTimelineEdits::Change change, const QMEditResult &result);
    /** @brief The rows show @p tracks, in order, each with its lane. */
    bool showTracks(const QList<QMTrackModelPtr> &tracks) const;
    QList<int> cellSources(const QList<QMTrackModelPtr> &tracks, const QMAVBaseItem *dragged) const;
    QWidget *makeHeader(QWidget *reusable, const QMTrackModelPtr &track);
    QWidget *makeLane(QWidget *reusable, const QMTrackModelPtr &track);

    QWidget *m_table = nullptr;
    QMTimelineZoom &m_zoom;
    QMClipDragController &m_drag;
    QList<Row> m_rows;
    int m_rebuilds = 0;
    CellFactory m_headerFactory;
    CellFactory m_laneFactory;
};
