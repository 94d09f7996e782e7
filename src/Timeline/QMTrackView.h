#pragma once

#include "Engine/AVEditor/QMAVPlayerTimeSource.h"
#include "Timeline/QMBasicTrackTableCellViewDelegate.h"
#include "Timeline/QMClipScrollViewDelegate.h"
#include "Timeline/QMTrackScrollView.h"
#include "Timeline/QMTrackScrollViewDelegate.h"
#include "Timeline/QMTrackLane.h"
#include "Timeline/QMTimelineNotice.h"
#include "Timeline/QMTimelineRows.h"
#include "Timeline/QMTimelineToolBar.h"
#include "Timeline/QMTimelineZoom.h"
#include "Widgets/QMNibView.h"
#include "Project/QMEditResult.h"
#include "Project/QMSnapRules.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackModel.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QMClipDragController;
class QMHoverButton2;
class QMLineView;
class QMSlider;
class QMTimeLineView;
class QMTimeShaftView;

class QMTimelineObserver;
class QMTimelinePlayhead;
class QMTrackEditBar;
class QMTrackMoveView;
class QLabel;
class QScrollArea;
struct Notification;

/**
 * @brief The timeline panel: the project's tracks as rows under a ruler, with
 * the playhead and the zoom slider and buttons.
 *
 * Each row shows one track of QMTrackManager::tracklists (row r = track r):
 * a header cell and a lane cell as wide as the content column, built,
 * reused, placed and pinned by QMTimelineRows.
 *
 * Geometry (QMTimelineGeometry): time zero at x = 64 of the table and the
 * ruler, 12 points per `timeScale` seconds. The zoom and the content
 * column's width are QMTimelineZoom's; the view places the table at the
 * width it decides.
 *
 * The playhead (QMTimelinePlayhead) follows the engine's player and the
 * pointer on the ruler; the timeline hands it each zoom's observer rate.
 *
 * Adding: the libraries' "NotificationAddToTrack" and the clipboard's paste
 * go to the timeline's commands (QMTimelineCommands), which place the clip
 * through the edit class and select it; the view makes room for it and
 * scrolls it into view. The selection, the clipboard and the commands live there,
 * not here; the edit bar (QMTrackEditBar) in the strip above the ruler calls
 * them.
 *
 * The lanes report through QMBasicTrackTableCellViewDelegate what needs the
 * playhead or the rows: the clip a drop made and a notice; their menus call
 * the commands. A clip drag goes from the clip view straight to
 * QMClipDragController (its lane connects the two), which runs it until the
 * release with the move surface QMTrackMoveView signalling the pointer (a
 * drag is at most one edit).
 * The table scrolls in a QMTrackScrollView, whose clip view reports every
 * scroll: the ruler follows, the row headers stay at the left edge, and the
 * lanes show the clips near the visible part.
 *
 * The rows follow the edit class's edits (QMTimelineRows); the program's
 * notifications reach the timeline through QMTimelineObserver. Made once by
 * the main window with loadForNib; lives as long as it. Main thread only.
 */
class QMTrackView : public QWidget, public QMNibView,
                    public QMBasicTrackTableCellViewDelegate, public QMTrackScrollViewDelegate, public QMClipScrollViewDelegate
{
    Q_OBJECT
public:
    using CellFactory = QMTimelineRows::CellFactory;

    /** @brief Height of the strip holding the zoom controls, above the ruler. */
    static constexpr int kToolBarHeight = 32;

    explicit QMTrackView(QWidget *parent = nullptr);
    ~QMTrackView() override;

    // ---- Rows (QMTimelineRows) ----------------------------------------------------------

    /** @brief Rebuilds the rows from the track manager's tracks (the table's reload). */
    void reloadData();
    QMTimelineRows &rows() const { return *m_rows; }
    /** @brief The number of rows: the number of tracks at the last reload. */
    int numberOfRowsInTableView() const { return m_rows->count(); }
    QMTrackModelPtr trackAtRow(int row) const { return m_rows->track(row); }
    QWidget *headerViewAtRow(int row) const { return m_rows->header(row); }
    QWidget *laneViewAtRow(int row) const { return m_rows->lane(row); }
    QRect rowRect(int row) const { return m_rows->rect(row); }
    void setHeaderFactory(CellFactory factory) { m_rows->setHeaderFactory(std::move(factory)); }
    void setLaneFactory(CellFactory factory) { m_rows->setLaneFactory(std::move(factory)); }

    // ---- Zoom and content width (QMTimelineZoom) ---------------------------------------

    QMTimelineZoom &zoom() const { return *m_zoom; }
    double timeScale() const { return m_zoom->timeScale(); }
    double totalTime() const { return m_zoom->totalTime(); }
    double contentWidth() const { return m_zoom->contentWidth(); }
    void setTimeScale(double seconds) { m_zoom->setTimeScale(seconds); }
    /** @brief The slider's move, a "−" press and a "+" press. */
    void timeScaleValueChange() { m_zoom->followSlider(); }
    void timeActionForZoomin() { m_zoom->step(true); }
    void timeActionForZoomout() { m_zoom->step(false); }
    /** @brief The zoom knob's release: the content fits the project, then the film strips load again as after a scroll. */
    void itemActionForZoomBalance();
    void growContentForClipEnd(double endSeconds) { m_zoom->growForClipEnd(endSeconds); }
    /**
     * @brief "OpenFileRelaodTrackView": the loaded zoom, 3.1 s per tick
     * (QMTimelineZoom::applyLoadedZoom), the rows follow it (QMTimelineRows::followZoom:
     * rebuilt only when they no longer show the tracks); the playheads go to time
     * zero 0.8 s later.
     */
    void openFileReloadTrack();

    // ---- Playhead -----------------------------------------------------------------

    /** @brief The time under the playhead line, in seconds. */
    float playheadTime() const;
    /** @brief Puts both playheads (the ruler's handle and the line over the tracks) on @p seconds. */
    void setPlayheadTime(float seconds);
    /** @brief The token of the player observer; kNoObserver while there is none. */
    QMAVPlayerTimeSource::ObserverToken playerObserver() const;
    /** @brief True from a press on the ruler to its release. */
    bool isDraggingPlayhead() const;

    // ---- Parts ---------------------------------------------------------------------

    QMSlider *timeScaleView() const { return m_toolBar->slider(); }
    /** @brief The "−" button: more seconds per tick. */
    QMHoverButton2 *zoomOutBtn() const { return m_toolBar->zoomOutButton(); }
    /** @brief The "+" button: fewer seconds per tick. */
    QMHoverButton2 *zoomInBtn() const { return m_toolBar->zoomInButton(); }
    QMTimeLineView *lineView() const { return m_lineView; }
    /** @brief The tick strip above the table (hidden), as wide as the visible table, at the ruler's scale. */
    QMLineView *topLineView() const { return m_topLineView; }
    QMTimeShaftView *timeShaftView() const { return m_timeShaftView; }
    /** @brief The scroll view around the table; its viewport is a QMClipScrollView. */
    QMTrackScrollView *scrollView() const { return m_scrollView; }
    /** @brief The scrolled table holding the rows and the playhead line. */
    QWidget *tableView() const { return m_tableView; }
    /** @brief The strip above the ruler; the edit bar fills it up to the zoom controls at its right end. */
    QMTimelineToolBar *toolBar() const { return m_toolBar; }
    QMTrackEditBar *editBar() const { return m_toolBar->editBar(); }
    /** @brief The notice over the tracks that says why an add did nothing; null until the first one. */
    QLabel *noticeLabel() const { return m_noticeLabel; }

    // ---- Following the project --------------------------------------------------------

    /** @brief The texts of the zoom controls, the edit bar and the row headers in the current language. */
    void langrageChange();
    /** @brief Scrolls the table so that @p item's clip and row are in view. */
    void revealItem(const QMAVBaseItemPtr &item);
    /** @brief Shows @p text over the rows: for a few seconds, or, not @p timed, until hideNotice. */
    void showNotice(const QString &text, bool timed = true);
    /** @brief The selected clip's item (QMTimelineCommands owns the selection); null when none. */
    QMAVBaseItemPtr selectedItem() const;
    /** @brief The commands' clipboard: the keys of "NotificationAddToTrack"; empty when nothing was copied. */
    QVariantMap clipBoard() const;
    /** @brief Where the rows, the lanes, the track model and the builder disagree (QMTimelineViewCheck). */
    QStringList consistencyFaults() const;

    // ---- QMBasicTrackTableCellViewDelegate -------------------------------------------------

    void trackTableCellVie_checkView(QMTrackLane *lane, QMTrackClip *clip) override;
    void trackTableCellView_notice(QMTrackLane *lane, const QString &text, NoticeLife life) override;

    // ---- Scrolling ----------------------------------------------------------------------------

    /** @brief The end of a scroll-wheel gesture: nothing to do. */
    void videoTrackScrollViewWithScrollWheel() override;
    /**
     * @brief Every scroll of the table: the ruler follows sideways, the row
     * headers stay at the left edge (and move with their rows up and down),
     * and "NotifacationTrackScrollEnd" is posted with the timeline's frame.
     */
    void clipScrollView_scrollToPoint(QMClipScrollView *clipView, const QPointF &point) override;

    // ---- A clip drag ----------------------------------------------------------------------

    /** @brief The move surface over the timeline: it follows the pointer of every clip drag and signals it to QMClipDragController. */
    QMTrackMoveView *trackMovedView() const { return m_trackMovedView; }
    /** @brief The drag of clips, main track and free lanes. */
    QMClipDragController &clipDrag() const { return *m_clipDrag; }
    /** @brief True from the start of a clip drag to its release. */
    bool isDraggingClip() const;
    /** @brief The snap line of drags off the main track (1 point wide, over the rows); hidden while no edge is near a line. */
    QMTimeShaftView *adsorbTimeLineView() const { return m_adsorbTimeLineView; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    /** @brief A press on the timeline's own surface (below the rows, beside the bars) clears the selection. */
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    /** @brief The layout rule: the content column is never narrower than the visible lane area. */
    void layoutTable();
    void placeTable();
    void scrollPositionChanged();
    void hideNotice();
    static int noticeTop();

    QMTimelinePlayhead *m_playhead = nullptr;
    QMTimelineZoom *m_zoom = nullptr;
    QMTimelineObserver *m_observer = nullptr;

    std::unique_ptr<QMClipDragController> m_clipDrag;
    QMTrackMoveView *m_trackMovedView = nullptr;
    QMTimeShaftView *m_adsorbTimeLineView = nullptr;

    QMTimelineToolBar *m_toolBar = nullptr;
    QWidget *m_rulerHost = nullptr;
    QMTimeLineView *m_lineView = nullptr;
    QMLineView *m_topLineView = nullptr;
    QMTrackScrollView *m_scrollView = nullptr;
    QWidget *m_tableView = nullptr;
    QMTimeShaftView *m_timeShaftView = nullptr;
    QMTimelineNotice *m_noticeLabel = nullptr;

    QMTimelineRows *m_rows = nullptr;
};
