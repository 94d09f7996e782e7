/*
 * The timeline widget. It builds and owns the parts: the tool bar, a ruler in a clipping host, and
 * the scroll view whose table carries the rows, the playhead line, the snap line and, over the
 * whole view, the move surface. buildInterface creates the parts and awakeFromNib wires them, so
 * it must run second. Geometry changes go from layoutParts to layoutTable to the zoom's
 * applyContent, whose contentChanged signal sizes the table in placeTable. Scrolls reported by the
 * clip scroll view shift the ruler, pin the row headers and post a scroll notification. Selection,
 * the clipboard and edits live in the shared track manager, not in the view.
 */
#include "Timeline/QMTrackView.h"

#include "Widgets/QMScroller.h"
#include "Widgets/QMSlider.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/QMClipDragController.h"
#include "Timeline/QMLineView.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTimeShaftView.h"
#include "Timeline/QMTimelineNotice.h"
#include "Timeline/QMTimelineObserver.h"
#include "Timeline/QMTimelineToolBar.h"
#include "Timeline/QMTimelinePlayhead.h"
#include "Project/QMTimelineGeometry.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackMoveView.h"
#include "Timeline/QMTrackScrollView.h"
#include "Timeline/QMClipScrollView.h"
#include "Timeline/QMTimelineViewCheck.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// kBackground fills the view and the palettes of the ruler host, viewport, table and corner;
// kSeparator draws the one-point lines above and below the tool bar strip.
const QColor kBackground(24, 24, 24);
const QColor kSeparator(19, 19, 19);

// The tick strip above the table.
constexpr int kTopLineHeight = 50;
// kLineWidth is the width of the playhead line over the rows; kScrollerWidth is the track width of
// both bars and is also counted in sizeHint.
constexpr int kLineWidth = 2;
constexpr int kScrollerWidth = 12;

// Delays in seconds for dispatchAfter: the playhead reset after a file opens.
constexpr double kLoadPlayheadResetDelay = 0.8;
// The delay before the zoom balance that follows a release of the slider knob.
constexpr double kBalanceDelay = 0.3;

// Every read of the selection, clipboard, commands or edits goes through this shared manager.
QMTrackManager &manager()
{
    return QMTrackManager::trackManager();
}

QMTimelineEdits &timelineEdits()
{
    return QMTrackManager::trackManager().edits();
}

// Both bars get the timeline background so they blend with the table; the scroll view takes
// ownership through setHorizontalScrollBar and setVerticalScrollBar.
QMScroller *makeScroller(Qt::Orientation orientation, QWidget *parent)
{
    auto *scroller = new QMScroller(orientation, parent);
    scroller->setBackgroundColor(kBackground);
    scroller->setTrackWidth(kScrollerWidth);
    return scroller;
}

// Formats a rectangle as "{{x, y}, {w, h}}". For example, an 800×300 view at (0, 120) gives "{{0,
// 120}, {800, 300}}", which is the newFrame value of the scroll notification.
QString rectangleText(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// The drag controller is made in the initializer because the rows built in buildInterface take a
// reference to it.
QMTrackView::QMTrackView(QWidget *parent)
    : QWidget(parent)
    , m_clipDrag(std::make_unique<QMClipDragController>(*this))
{
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QMTrackView::~QMTrackView()
{
    // The observer has the view follow: it goes before the view's parts.
    delete m_observer;
    // Drops the notification registrations held for this view.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Construction ----------------------------------------------------------------

void QMTrackView::buildInterface()
{
    QMNibView::buildInterface();

    // The tool bar comes first because its slider is handed to the zoom below.
    m_toolBar = loadForNib<QMTimelineToolBar>(this);

    // The ruler scrolls sideways with the table: it lies in a host that clips it.
    m_rulerHost = new QWidget(this);
    m_lineView = new QMTimeLineView(m_rulerHost);
    m_topLineView = new QMLineView(this);
    // The top line view stays hidden; only its scale follows the zoom.
    m_topLineView->hide();

    m_scrollView = new QMTrackScrollView(this);
    m_scrollView->setDelegate(this);
    m_scrollView->clipView()->setDelegate(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The table's size is set by placeTable, not stretched by the scroll area.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setHorizontalScrollBar(makeScroller(Qt::Horizontal, m_scrollView));
    m_scrollView->setVerticalScrollBar(makeScroller(Qt::Vertical, m_scrollView));
    // The content is always at least as wide as the view, so the horizontal bar
    // never comes and goes (which would change the height and so the vertical bar).
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The corner widget fills the square between the two bars and is coloured in awakeFromNib.
    auto *corner = new QWidget(m_scrollView);
    corner->setAutoFillBackground(true);
    m_scrollView->setCornerWidget(corner);

    // Made without a parent: setWidget puts it into the scroll view.
    m_tableView = new QWidget;
    m_tableView->setAutoFillBackground(true);
    m_scrollView->setWidget(m_tableView);

    // Starts one point high; placeTable stretches it to the table's height.
    m_timeShaftView = new QMTimeShaftView(m_tableView);
    m_timeShaftView->resize(kLineWidth, 1);
    m_timeShaftView->setNotDraged(true);
    // The line over the rows is never dragged: presses on it reach the clip under it.
    m_timeShaftView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The creation order matters: the playhead needs the ruler and the line, the zoom needs the
    // playhead and the slider, and the rows need the zoom and the drag controller.
    m_playhead = new QMTimelinePlayhead(m_lineView, m_timeShaftView, this);
    m_zoom = new QMTimelineZoom(m_scrollView, m_toolBar->slider(), m_playhead, this);
    m_rows = new QMTimelineRows(m_tableView, *m_zoom, *m_clipDrag, this);

    // The hidden snap line, one point wide, is also stretched by placeTable.
    m_adsorbTimeLineView = new QMTimeShaftView(m_tableView);
    m_adsorbTimeLineView->resize(1, 1);
    m_adsorbTimeLineView->setNotDraged(true);
    m_adsorbTimeLineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_adsorbTimeLineView->hide();

    // The move surface lies over the whole timeline; it takes no press itself.
    m_trackMovedView = new QMTrackMoveView(this);
    // The controller subscribes to the surface's drag, drag-end and tracking-ended signals.
    m_clipDrag->listenTo(m_trackMovedView);
}

void QMTrackView::awakeFromNib()
{
    QMNibView::awakeFromNib();

    // Colours of the dark timeline.
    for (QWidget *part : {m_rulerHost, m_scrollView->viewport(), m_tableView, m_scrollView->cornerWidget()}) {
        // Each part gets the background as its Window colour and paints it itself.
        QPalette palette = part->palette();
        palette.setColor(QPalette::Window, kBackground);
        part->setPalette(palette);
        part->setAutoFillBackground(true);
    }
    // Zoom controls. The "−" button shows more time, the "+" button less.
    connect(m_toolBar, &QMTimelineToolBar::zoomStepAsked, m_zoom, &QMTimelineZoom::step);
    // The knob's own moves set the zoom live.
    connect(m_toolBar, &QMTimelineToolBar::sliderMoved, m_zoom, &QMTimelineZoom::followSlider);
    // The balance waits kBalanceDelay after the release; dispatchAfter is given this view as its
    // context.
    connect(m_toolBar, &QMTimelineToolBar::knobReleased, this,
            [this] { dispatchAfter(kBalanceDelay, this, [this] { itemActionForZoomBalance(); }); });
    // Any change of content width is followed by a new table size, and stale rows by a full
    // reload.
    connect(m_zoom, &QMTimelineZoom::contentChanged, this, &QMTrackView::placeTable);
    connect(m_zoom, &QMTimelineZoom::rowsStale, this, &QMTrackView::reloadData);
    connect(m_zoom, &QMTimelineZoom::scaleApplied, this, [this](double timeScale) {
        m_lineView->setLineScale(timeScale);
        m_topLineView->setLineScale(timeScale);
    });

    // A viewport resize, such as when the vertical bar appears, reaches layoutTable through
    // eventFilter even when this view keeps its size.
    m_scrollView->viewport()->installEventFilter(this);

    // Started only after the connections above, so its first signals are received.
    m_zoom->start();

    // Made after the zoom starts; the destructor deletes it before the parts.
    m_observer = new QMTimelineObserver(*this);
    m_rows->followEdits();
    // The QPointer guard makes the source return 0 once this view is gone.
    manager().commands().setPlayheadSource([view = QPointer<QMTrackView>(this)] {
        return view ? view->playheadTime() : 0.0f;
    });
    langrageChange();
    layoutParts();
    // The rows are loaded after the layout, so they are placed at the final widths.
    reloadData();
}

void QMTrackView::langrageChange()
{
    m_toolBar->langrageChange();
    m_rows->langrageChange();
}

// ---- Rows --------------------------------------------------------------------------

void QMTrackView::reloadData()
{
    m_rows->reload();
}

// ---- Geometry of the parts --------------------------------------------------------

QSize QMTrackView::sizeHint() const
{
    return QSize(1000, kToolBarHeight + QMTimeLineView::kRulerHeight + 62 + 48 + 32 + 32 + kScrollerWidth);
}

QSize QMTrackView::minimumSizeHint() const
{
    return QSize(320, kToolBarHeight + QMTimeLineView::kRulerHeight + 62);
}

void QMTrackView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void QMTrackView::layoutParts()
{
    // The tool bar lies at y = 1 with height kToolBarHeight − 2, which leaves rows 0 and
    // kToolBarHeight − 1 for the separators.
    const int w = width();
    // One-point separators above and below the strip are drawn by paintEvent.
    m_toolBar->place(QRect(0, 1, w, kToolBarHeight - 2));

    m_rulerHost->setGeometry(0, kToolBarHeight, w, QMTimeLineView::kRulerHeight);
    const int tableTop = kToolBarHeight + QMTimeLineView::kRulerHeight;
    // The table starts below the tool bar and the ruler; its height is clamped at 0 when the view
    // is shorter than both.
    m_scrollView->setGeometry(0, tableTop, w, std::max(0, height() - tableTop));
    // The move surface covers the whole view.
    m_trackMovedView->setGeometry(rect());
    layoutTable();
    if (m_noticeLabel)
        m_noticeLabel->place(noticeTop());
}

bool QMTrackView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollView->viewport() && event->type() == QEvent::Resize)
        layoutTable();
    return QWidget::eventFilter(watched, event);
}

void QMTrackView::layoutTable()
{
    // Resize events can come before buildInterface has made the scroll view.
    if (!m_scrollView)
        return;
    m_topLineView->setGeometry(0, 0, m_scrollView->viewport()->width(), kTopLineHeight);
    // A Resize change makes the zoom signal contentChanged, which runs placeTable.
    m_zoom->applyContent(QMTimelineGeometry::ContentChange::Resize, 0.0);
    m_rows->followScroll();
}

void QMTrackView::placeTable()
{
    // Example: a contentWidth of 1234.2 rounds up to 1235 lanes, so the table is kHeaderWidth +
    // 1235 wide. Its height is at least the viewport's, so a short project still fills the view.
    const int laneWidth = int(std::ceil(m_zoom->contentWidth()));
    const int tableWidth = int(QMTimelineGeometry::kHeaderWidth) + laneWidth;
    const int tableHeight = std::max(m_rows->place(laneWidth), m_scrollView->viewport()->height());
    m_tableView->resize(tableWidth, tableHeight);
    m_lineView->resize(tableWidth, QMTimeLineView::kRulerHeight);
    // The ruler sits in its clipping host, shifted left by the horizontal scroll offset so it
    // lines up with the table.
    m_lineView->move(-m_scrollView->horizontalScrollBar()->value(), 0);
    m_timeShaftView->resize(kLineWidth, tableHeight);
    m_timeShaftView->setOriginX(m_timeShaftView->originX());
    // Both lines are raised after the rows are placed so they draw above the clips.
    m_timeShaftView->raise();
    m_adsorbTimeLineView->resize(1, tableHeight);
    m_adsorbTimeLineView->raise();
    // Headers are offset by the scroll value so they stay at the left edge while the lanes scroll.
    m_rows->pinHeaders(m_scrollView->horizontalScrollBar()->value());
}

// ---- Zoom --------------------------------------------------------------------------

void QMTrackView::itemActionForZoomBalance()
{
    // Fits the zoom to the project's length.
    m_zoom->fitContentToProject();
    // The film strips were left blank while the knob moved: they load again
    // as after a scroll.
    scrollPositionChanged();
}

void QMTrackView::openFileReloadTrack()
{
    // Applies the zoom stored with the opened project.
    m_zoom->applyLoadedZoom();
    // The open's edit has built the rows already (or builds them next): they follow the zoom.
    m_rows->followZoom();
    // The playhead returns to zero after kLoadPlayheadResetDelay.
    dispatchAfter(kLoadPlayheadResetDelay, this, [this] { setPlayheadTime(0.0f); });
}

// ---- Playhead ------------------------------------------------------------------------

float QMTrackView::playheadTime() const
{
    return m_playhead->time();
}

void QMTrackView::setPlayheadTime(float seconds)
{
    m_playhead->setTime(seconds);
}

QMAVPlayerTimeSource::ObserverToken QMTrackView::playerObserver() const
{
    return m_playhead->observer();
}

bool QMTrackView::isDraggingPlayhead() const
{
    return m_playhead->isDragging();
}

// ---- Scrolling and drawing -----------------------------------------------------------

void QMTrackView::videoTrackScrollViewWithScrollWheel() {}

void QMTrackView::clipScrollView_scrollToPoint(QMClipScrollView *, const QPointF &point)
{
    // Keeps the ruler in step with the content's new x position.
    m_lineView->move(-int(point.x()), 0);
    m_rows->pinHeaders(m_scrollView->horizontalScrollBar()->value());
    m_rows->followScroll();
    scrollPositionChanged();
}

void QMTrackView::scrollPositionChanged()
{
    // The timeline view's frame in the window's coordinates.
    const QRect inWindow(mapTo(window(), QPoint(0, 0)), size());
    // Posted with the scroll view as the sender and the view's frame in window coordinates under
    // newFrame.
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotifacationTrackScrollEnd, QVariant::fromValue<QObject *>(m_scrollView),
        {{NotificationKeys::newFrame, rectangleText(inWindow)}});
    m_lineView->update();
}

void QMTrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background, then a one-point separator at the top and one at the tool bar's bottom edge.
    painter.fillRect(rect(), kBackground);
    painter.fillRect(QRect(0, 0, width(), 1), kSeparator);
    painter.fillRect(QRect(0, kToolBarHeight - 1, width(), 1), kSeparator);
}

// ---- Selection and playhead jumps ---------------------------------------------------------

QMAVBaseItemPtr QMTrackView::selectedItem() const
{
    return manager().commands().selectedItem();
}

QVariantMap QMTrackView::clipBoard() const
{
    return manager().commands().clipBoard();
}

// ---- Adding -----------------------------------------------------------------------------------

void QMTrackView::revealItem(const QMAVBaseItemPtr &item)
{
    const QMTrackModelPtr track = timelineEdits().trackOf(item);
    // The row is −1 when the item belongs to no track, and then nothing scrolls.
    const int row = track ? int(timelineEdits().rowOf(track)) : -1;
    if (row < 0 || !m_scrollView)
        return;
    // The table is laid out first so the zoom widths and row rectangles are current.
    layoutTable();
    // Across: the whole clip in view when it fits, else its start.
    QScrollBar *across = m_scrollView->horizontalScrollBar();
    across->setValue(int(std::lround(QMTimelineGeometry::scrollToReveal(
        across->value(), m_zoom->visibleLaneWidth(), CMTimeGetSeconds(item->startTime()), CMTimeGetSeconds(item->endTime()),
        m_zoom->timeScale()))));
    // Down: its row.
    const QRect rect = rowRect(row);
    QScrollBar *down = m_scrollView->verticalScrollBar();
    const int viewHeight = m_scrollView->viewport()->height();
    // Example: a row spanning 200 to 247, scroll value 0 and a view 150 high gives a value of 247
    // + 1 − 150 = 98. A row above the view is scrolled to its top.
    if (rect.top() < down->value())
        down->setValue(rect.top());
    else if (rect.bottom() >= down->value() + viewHeight)
        down->setValue(rect.bottom() + 1 - viewHeight);
}

void QMTrackView::trackTableCellView_notice(QMTrackLane *, const QString &text, NoticeLife life)
{
    // Empty text hides the notice; NoticeLife::Timed chooses a notice that goes away by itself.
    if (text.isEmpty())
        hideNotice();
    else
        showNotice(text, life == NoticeLife::Timed);
}

void QMTrackView::hideNotice()
{
    if (m_noticeLabel)
        m_noticeLabel->takeAway();
}

void QMTrackView::showNotice(const QString &text, bool timed)
{
    // The notice label is made on first use and kept for later notices.
    if (!m_noticeLabel)
        m_noticeLabel = new QMTimelineNotice(this);
    m_noticeLabel->showText(text, timed, noticeTop());
}

int QMTrackView::noticeTop()
{
    // Notices sit 8 points below the top of the table.
    return kToolBarHeight + QMTimeLineView::kRulerHeight + 8;
}

void QMTrackView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Only a left press clears the selection.
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    // Presses a clip or a control keeps never get here; the clear is announced for observers that follow.
    manager().commands().clearSelection();
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected);
}

// ---- Lane reports ---------------------------------------------------------------------------------

void QMTrackView::trackTableCellVie_checkView(QMTrackLane *, QMTrackClip *clip)
{
    // A null clip reports nothing.
    if (!clip)
        return;
    // The commands selected the dropped clip already. The playhead goes to the
    // clip's start, the item's own time: its view may stand elsewhere while it
    // is dragged or laid out.
    if (const QMAVBaseItemPtr item = clip->clipItem())
        m_playhead->jumpTo(item->startTime());
}

QStringList QMTrackView::consistencyFaults() const
{
    // Returns the faults found by comparing the views with the model and selection; an empty list
    // means none.
    return QMTimelineViewCheck::faults(*this);
}

// ---- Clip drags ---------------------------------------------------------------------------------------

bool QMTrackView::isDraggingClip() const
{
    // Asks the drag controller whether a clip drag is in progress.
    return m_clipDrag->isDragging();
}

