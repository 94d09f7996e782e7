#pragma once

#include "Project/QMTimelineGeometry.h"

#include <QObject>

class QMSlider;
class QMTimelinePlayhead;
class QMTrackScrollView;

/**
 * @brief The timeline's zoom and the extent of its content: the seconds per
 * tick, the content's extent in seconds and the content column's width.
 *
 * One rule (QMTimelineGeometry::contentAfter) decides the extent and the
 * width after every zoom, reload, resize, add and edit, so no clip ever ends
 * beyond the content, and the column is never narrower than the visible lane
 * area. A zoom keeps the playhead on its time (never left of the lanes) and
 * leaves the scroll bar where it is; the zoom slider's steps, its moves, the
 * zoom of a loaded project (3.1 s per tick) and "NotificationAddVideoFile" (room for the
 * clip end its "AddMaxTime " names) come here. The timeline (QMTrackView)
 * places its table on contentChanged, sets its rulers on scaleApplied and
 * rebuilds its rows on rowsStale. Made by the timeline; main thread only.
 */
class QMTimelineZoom : public QObject
{
    Q_OBJECT
public:
    /** @brief The zoom of the table in @p scrollView, shown by @p slider; @p playhead keeps its time across a zoom. */
    QMTimelineZoom(QMTrackScrollView *scrollView, QMSlider *slider, QMTimelinePlayhead *playhead, QObject *parent);
    ~QMTimelineZoom() override;

    /** @brief Seconds per tick last applied (equals QMTrackManager::timeScale after each change). */
    double timeScale() const { return m_timeScale; }
    /** @brief The content's extent in seconds. */
    double totalTime() const { return m_content.totalTime; }
    /** @brief Width of the content column (lane coordinates). */
    double contentWidth() const { return m_content.width; }
    /** @brief Width of the visible lane area: the viewport less the header column. */
    double visibleLaneWidth() const;

    /**
     * @brief Applies the zoom @p seconds per tick (kept within 0.2–6.0; not a
     * positive number: ignored): the track manager's zoom, the content, the
     * playhead (which keeps its time) and the player observer's rate. The
     * scroll bar is not moved.
     */
    void setTimeScale(double seconds);
    /** @brief The slider's move: the zoom of its value, then the rows follow. */
    void followSlider();
    /** @brief One slider step (0.29): towards more seconds per tick when @p moreTime, else fewer; then the rows follow. */
    void step(bool moreTime);
    /** @brief The extent: the larger of the visible lane area's seconds and the project's end; the width to match. */
    void fitContentToProject();
    /** @brief The content after @p change (QMTimelineGeometry::contentAfter); true when the extent grew. */
    bool applyContent(QMTimelineGeometry::ContentChange change, double endSeconds);
    /** @brief Room for a clip ending at @p endSeconds: past the extent, 200 ticks after it, and the rows follow. */
    void growForClipEnd(double endSeconds);

    /** @brief The start-up zoom (0.45 s per tick), and 0.3 s later one step in, unless a project was loaded meanwhile. */
    void start();
    /** @brief A loaded project: 3.1 s per tick, the slider at 3.1; the start-up step no longer runs. */
    void applyLoadedZoom();

signals:
    /** @brief The extent or the width was worked out again: the table takes the width. */
    void contentChanged();
    /** @brief A zoom of @p timeScale seconds per tick was applied: the rulers follow. */
    void scaleApplied(double timeScale);
    /** @brief The clips stand elsewhere now: the rows rebuild. */
    void rowsStale();

private:
    QMTrackScrollView *m_scrollView;
    QMSlider *m_slider;
    QMTimelinePlayhead *m_playhead;
    QMTimelineGeometry::Content m_content;
    double m_timeScale = 0.0;
    bool m_projectLoaded = false;
};
