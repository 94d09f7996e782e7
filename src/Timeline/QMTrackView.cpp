#include "Timeline/QMTrackView.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Engine/Widgets/QMHoverButton2.h"
#include "Engine/Widgets/QMScroller.h"
#include "Engine/Widgets/QMSlider.h"
#include "Engine/Widgets/QMSliderCell.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/QMClipDragController.h"
#include "Timeline/QMEmptyLaneView.h"
#include "Timeline/QMLineView.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTimeShaftView.h"
#include "Timeline/QMPlayerControl.h"
#include "Timeline/Project/QMTimelineGeometry.h"
#include "Timeline/Project/QMRowReuse.h"
#include "Timeline/QMTimelineIcons.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackHeaderView.h"
#include "Timeline/QMTrackMoveView.h"
#include "Timeline/QMTrackScrollView.h"
#include "Timeline/QMClipScrollView.h"
#include "Timeline/QMTimelineViewCheck.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Model/QMReTextEntity.h"
#include "Model/QMReTransitionEntity.h"
#include "Utils/AppSettings.h"
#include "Utils/Controls/QMDeleteFileWindow.h"
#include "Timeline/QMLaneRefusal.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ToolFile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

Q_LOGGING_CATEGORY(lcTrackView, "ovrin.timeline.view")

namespace {

const QColor kBackground(24, 24, 24);
const QColor kSeparator(19, 19, 19);

// The tick strip above the table.
constexpr int kTopLineHeight = 50;
// A refusal notice over the tracks stays this long, in seconds.
constexpr double kNoticeSeconds = 4.0;
// A clip scrolled into view keeps this much room on its left.
constexpr int kRevealMargin = 24;
constexpr int kLineWidth = 2;
constexpr int kZoomButtonSize = 20;
constexpr int kSliderWidth = 120;
constexpr int kSliderHeight = 20;
constexpr int kControlSpacing = 8;
constexpr int kRightMargin = 14;
constexpr int kScrollerWidth = 12;

constexpr double kLoadPlayheadResetDelay = 0.8;
constexpr double kStartZoomDelay = 0.3;
constexpr double kBalanceDelay = 0.3;

QMTrackManager &manager()
{
    return QMTrackManager::trackManager();
}

QMTimelineEdits &edits()
{
    return QMTrackManager::trackManager().edits();
}

QMScroller *makeScroller(Qt::Orientation orientation, QWidget *parent)
{
    auto *scroller = new QMScroller(orientation, parent);
    scroller->setBackgroundColor(kBackground);
    scroller->setTrackWidth(kScrollerWidth);
    return scroller;
}

QString rectangleText(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

using Code = QMAVTrackCode;

Code codeOf(quint64 value)
{
    return trackCodeFromValue(value);
}

} // namespace

QMTrackView::QMTrackView(QWidget *parent)
    : QWidget(parent)
    , m_clipDrag(std::make_unique<QMClipDragController>(*this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QMTrackView::~QMTrackView()
{
    removePlayerObserver();
    NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Construction ----------------------------------------------------------------

void QMTrackView::buildInterface()
{
    QMNibView::buildInterface();

    m_toolBar = new QWidget(this);
    m_editBar = loadForNib<QMTrackEditBar>(m_toolBar);
    m_editBar->setObjectName(QStringLiteral("trackEditBar"));
    m_zoomOutBtn = loadForNib<QMHoverButton2>(m_toolBar);
    m_zoomOutBtn->setFixedSize(kZoomButtonSize, kZoomButtonSize);
    m_timeScaleView = new QMSlider(m_toolBar);
    m_timeScaleView->setFixedSize(kSliderWidth, kSliderHeight);
    m_zoomInBtn = loadForNib<QMHoverButton2>(m_toolBar);
    m_zoomInBtn->setFixedSize(kZoomButtonSize, kZoomButtonSize);

    // The ruler scrolls sideways with the table: it lies in a host that clips it.
    m_rulerHost = new QWidget(this);
    m_lineView = new QMTimeLineView(m_rulerHost);
    m_lineView->setDelegate(this);
    m_topLineView = new QMLineView(this);
    m_topLineView->hide();

    m_scrollView = new QMTrackScrollView(this);
    m_scrollView->setDelegate(this);
    m_scrollView->clipView()->setDelegate(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setHorizontalScrollBar(makeScroller(Qt::Horizontal, m_scrollView));
    m_scrollView->setVerticalScrollBar(makeScroller(Qt::Vertical, m_scrollView));
    // The content is always at least as wide as the view, so the horizontal bar
    // never comes and goes (which would change the height and so the vertical bar).
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *corner = new QWidget(m_scrollView);
    corner->setAutoFillBackground(true);
    m_scrollView->setCornerWidget(corner);

    m_tableView = new QWidget;
    m_tableView->setAutoFillBackground(true);
    m_scrollView->setWidget(m_tableView);

    m_timeShaftView = new QMTimeShaftView(m_tableView);
    m_timeShaftView->resize(kLineWidth, 1);
    m_timeShaftView->setNotDraged(true);
    // The line over the rows is never dragged: presses on it reach the clip under it.
    m_timeShaftView->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_adsorbTimeLineView = new QMTimeShaftView(m_tableView);
    m_adsorbTimeLineView->resize(1, 1);
    m_adsorbTimeLineView->setNotDraged(true);
    m_adsorbTimeLineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_adsorbTimeLineView->hide();

    // The move surface lies over the whole timeline; it takes no press itself.
    m_trackMovedView = new QMTrackMoveView(this);
    m_trackMovedView->setDelegate(m_clipDrag.get());
}

void QMTrackView::awakeFromNib()
{
    QMNibView::awakeFromNib();

    // Colours of the dark timeline.
    for (QWidget *part : {static_cast<QWidget *>(m_toolBar), m_rulerHost, m_scrollView->viewport(), m_tableView,
                          m_scrollView->cornerWidget()}) {
        QPalette palette = part->palette();
        palette.setColor(QPalette::Window, kBackground);
        part->setPalette(palette);
        part->setAutoFillBackground(true);
    }
    m_timeScaleView->cell()->setRightTrackColor(QColor(51, 51, 51));
    m_timeScaleView->cell()->setLeftTrackColor(QColor(131, 131, 130));
    m_timeScaleView->cell()->setKnobImage(QMTimelineIcons::image(QStringLiteral("trackZoomDot")));
    m_timeScaleView->cell()->setTrackThickness(2);
    m_timeScaleView->cell()->setDelegate(this);
    m_zoomOutBtn->setImage(QMTimelineIcons::image(QStringLiteral("trackZoomOut")));
    m_zoomOutBtn->setHoverImage(QMTimelineIcons::image(QStringLiteral("trackZoomOutHover")));
    m_zoomOutBtn->setDownImage(QMTimelineIcons::image(QStringLiteral("trackZoomOutHover")));
    m_zoomInBtn->setImage(QMTimelineIcons::image(QStringLiteral("trackZoomIn")));
    m_zoomInBtn->setHoverImage(QMTimelineIcons::image(QStringLiteral("trackZoomInHover")));
    m_zoomInBtn->setDownImage(QMTimelineIcons::image(QStringLiteral("trackZoomInHover")));

    // Zoom controls. The "−" button shows more time, the "+" button less.
    m_zoomOutBtn->setAction([this](QMHoverButton *) { timeActionForZoomin(); });
    m_zoomInBtn->setAction([this](QMHoverButton *) { timeActionForZoomout(); });
    connect(m_timeScaleView, &QMSlider::valueChangedByUser, this, [this] { timeScaleValueChange(); });

    m_scrollView->viewport()->installEventFilter(this);

    m_timeScaleView->setMaxValue(QMTimelineGeometry::kSliderMaxValue);
    m_timeScaleView->setMinValue(QMTimelineGeometry::kSliderMinValue);
    manager().setTimeScale(QMTimelineGeometry::kStartTimeScale);
    m_timeScaleView->setDoubleValue(QMTimelineGeometry::sliderValueForTimeScale(QMTimelineGeometry::kStartTimeScale));
    setTimeScale(manager().timeScale());
    m_totalTime = std::max(m_totalTime, QMTimelineGeometry::timeForLaneWidth(visibleLaneWidth(), m_timeScale));

    notifacation();
    m_editBar->setPlayheadSource([this] { return playheadTime(); });
    // A delete that left no clip puts the playheads back to time zero.
    connect(&manager().commands(), &QMTimelineCommands::deleteSettled, this, [this](bool clipsLeft) {
        if (!clipsLeft)
            setPlayheadTime(0.0f);
    });
    connect(&edits(), &QMTimelineEdits::edited, this,
            [this](QMTimelineEdits::Change change, const QMEditResult &result) {
                // A clip's new rate or restored length can reach past the content: the width follows.
                // Only the width: the strips of the clips the edit changed load again as
                // their views follow it, the others show what they showed.
                if (change == QMTimelineEdits::Change::Speed || change == QMTimelineEdits::Change::ItemSettings)
                    fitContentToProject();
                timelineEdited(change, result);
            });
    langrageChange();
    layoutParts();
    reloadData();

    dispatchAfter(kStartZoomDelay, this, [this] {
        // A project loaded meanwhile has set its own zoom.
        if (m_projectLoaded)
            return;
        m_totalTime = QMTimelineGeometry::timeForLaneWidth(visibleLaneWidth(), m_timeScale);
        timeActionForZoomin();
    });
}

void QMTrackView::notifacation()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::NotificationAddVideoFile,
                       [this](const Notification &n) { notificationvideoAddFile(n); });
    center.addObserver(this, NotificationNames::updatePlayer, [this](const Notification &) { updatePlayerObserver(); });
    center.addObserver(this, NotificationNames::OpenFileRelaodTrackView,
                       [this](const Notification &) { openFileReloadTrack(); });
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { langrageChange(); });
    center.addObserver(this, NotificationNames::NotificationAddToTrack,
                       [this](const Notification &n) { addToTrack(n); });
    center.addObserver(this, NotificationNames::NtificationCancelItemSelected,
                       [this](const Notification &n) { trackItemSelected(n); });
    center.addObserver(this, NotificationNames::NotificationTimeShaftSkip,
                       [this](const Notification &n) { skipTrackTime(n); });
    // The panels' speed, reset and cancel already went through the edit class,
    // which re-packed the code and laid the main track out again: the content
    // width follows the new lengths, and the rows their clips.
    center.addObserver(this, NotificationNames::KNotificationEditReloadVideo, [this](const Notification &) {
        fitContentToProject();
        reloadData();
    });
    center.addObserver(this, NotificationNames::KNotificationEditReloadAudio,
                       [this](const Notification &) { reloadData(); });
    center.addObserver(this, NotificationNames::NotifacationSeparateAudio,
                       [this](const Notification &n) { videoWithAudioSeparation(n); });
}

void QMTrackView::langrageChange()
{
    m_zoomOutBtn->setToolTip(AppSettings::GetAppLang(QStringLiteral("zoom_out")));
    m_zoomInBtn->setToolTip(AppSettings::GetAppLang(QStringLiteral("zoom_in")));
    m_editBar->langrageChange();
    for (const Row &row : std::as_const(m_rows)) {
        if (auto *header = qobject_cast<QMTrackHeaderView *>(row.header.data()))
            header->langrageChange();
    }
}

// ---- Rows --------------------------------------------------------------------------

int QMTrackView::tableView_heightOfRow(QMAVTrackCode trackCode)
{
    switch (trackCode) {
    case QMAVTrackCode::Audio:
    case QMAVTrackCode::Text:
    case QMAVTrackCode::Filter:
    case QMAVTrackCode::Overlay:
        return 32;
    case QMAVTrackCode::OverlayPicture:
        return 48;
    default:
        return 62;
    }
}

void QMTrackView::setHeaderFactory(CellFactory factory)
{
    m_headerFactory = std::move(factory);
}

void QMTrackView::setLaneFactory(CellFactory factory)
{
    m_laneFactory = std::move(factory);
}

QWidget *QMTrackView::makeHeader(QWidget *reusable, const QMTrackModelPtr &track)
{
    if (m_headerFactory) {
        if (QWidget *cell = m_headerFactory(reusable, track, m_tableView))
            return cell;
    }
    auto *header = qobject_cast<QMTrackHeaderView *>(reusable);
    if (!header)
        header = loadForNib<QMTrackHeaderView>(m_tableView);
    header->setTrackItem(track);
    return header;
}

QWidget *QMTrackView::makeLane(QWidget *reusable, const QMTrackModelPtr &track)
{
    // Any code without a lane class (a damaged or newer project) gets an empty lane.
    if (m_laneFactory && track && hasLaneTrackCode(track->trackCode())) {
        if (QWidget *cell = m_laneFactory(qobject_cast<QMEmptyLaneView *>(reusable) ? nullptr : reusable, track,
                                          m_tableView))
            return cell;
    }
    auto *lane = qobject_cast<QMEmptyLaneView *>(reusable);
    if (!lane)
        lane = new QMEmptyLaneView(m_tableView);
    lane->setTrackItem(track);
    return lane;
}

QList<int> QMTrackView::cellSources(const QList<QMTrackModelPtr> &tracks) const
{
    QList<QMRowReuse::ShownRow> shown;
    shown.reserve(m_rows.size());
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
    return QMRowReuse::cellSources(shown, tracks, edits().draggedItem().get());
}

void QMTrackView::reloadData()
{
    const QList<QMTrackModelPtr> tracks = manager().tracklists();
    // A lane keeps showing the clips it shows: new, gone or re-packed tracks
    // move the cells to their rows instead of rebuilding every clip view.
    const QList<int> source = cellSources(tracks);
    QList<Row> rows;
    rows.reserve(tracks.size());
    QList<QPointer<QWidget>> used;
    for (int r = 0; r < tracks.size(); ++r) {
        const int from = source.at(r);
        QWidget *oldHeader = from >= 0 ? m_rows.at(from).header.data() : nullptr;
        QWidget *oldLane = from >= 0 ? m_rows.at(from).lane.data() : nullptr;
        Row row;
        row.track = tracks.at(r);
        row.height = tableView_heightOfRow(row.track ? row.track->trackCode() : QMAVTrackCode::None);
        row.header = makeHeader(oldHeader, row.track);
        row.lane = makeLane(oldLane, row.track);
        used << row.header << row.lane;
        rows.append(row);
    }
    // Cells no row uses any more go; later, since a cell may be the one asking for the reload.
    for (const Row &old : std::as_const(m_rows)) {
        for (QWidget *cell : {old.header.data(), old.lane.data()}) {
            if (cell && !used.contains(cell)) {
                cell->hide();
                cell->deleteLater();
            }
        }
    }
    m_rows = rows;

    applyContent(QMTimelineGeometry::ContentChange::Reload, projectEndSeconds());
}

QMTrackModelPtr QMTrackView::trackAtRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).track : nullptr;
}

QWidget *QMTrackView::headerViewAtRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).header.data() : nullptr;
}

QWidget *QMTrackView::laneViewAtRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).lane.data() : nullptr;
}

QRect QMTrackView::rowRect(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const Row &r = m_rows.at(row);
    return QRect(0, r.y, m_tableView->width(), r.height);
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
    const int w = width();
    // One-point separators above and below the strip are drawn by paintEvent.
    m_toolBar->setGeometry(0, 1, w, kToolBarHeight - 2);
    const int centreY = m_toolBar->height() / 2;
    int x = w - kRightMargin - kZoomButtonSize;
    m_zoomInBtn->move(x, centreY - kZoomButtonSize / 2);
    x -= kControlSpacing + kSliderWidth;
    m_timeScaleView->move(x, centreY - kSliderHeight / 2);
    x -= kControlSpacing + kZoomButtonSize;
    m_zoomOutBtn->move(x, centreY - kZoomButtonSize / 2);
    m_editBar->setGeometry(0, 0, std::max(0, x - kControlSpacing * 2), m_toolBar->height());

    m_rulerHost->setGeometry(0, kToolBarHeight, w, QMTimeLineView::kRulerHeight);
    const int tableTop = kToolBarHeight + QMTimeLineView::kRulerHeight;
    m_scrollView->setGeometry(0, tableTop, w, std::max(0, height() - tableTop));
    m_trackMovedView->setGeometry(rect());
    layoutTable();
    placeNotice();
}

bool QMTrackView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollView->viewport() && event->type() == QEvent::Resize)
        layoutTable();
    return QWidget::eventFilter(watched, event);
}

double QMTrackView::visibleLaneWidth() const
{
    return std::max(0.0, double(m_scrollView->viewport()->width()) - QMTimelineGeometry::kHeaderWidth);
}

void QMTrackView::layoutTable()
{
    if (!m_scrollView)
        return;
    m_topLineView->setGeometry(0, 0, m_scrollView->viewport()->width(), kTopLineHeight);
    applyContent(QMTimelineGeometry::ContentChange::Resize, 0.0);
    followScrollInLanes();
}

bool QMTrackView::applyContent(QMTimelineGeometry::ContentChange change, double endSeconds)
{
    const QMTimelineGeometry::Content next = QMTimelineGeometry::contentAfter(
        change, {m_totalTime, m_contentWidth}, endSeconds, visibleLaneWidth(), m_timeScale);
    const bool grew = next.totalTime > m_totalTime;
    m_totalTime = next.totalTime;
    m_contentWidth = next.width;
    placeTable();
    return grew;
}

void QMTrackView::placeTable()
{
    const int laneWidth = int(std::ceil(m_contentWidth));
    const int tableWidth = int(QMTimelineGeometry::kHeaderWidth) + laneWidth;
    int y = 0;
    for (Row &row : m_rows) {
        row.y = y;
        if (row.header) {
            if (row.header->parentWidget() != m_tableView)
                row.header->setParent(m_tableView);
            row.header->setGeometry(0, y, int(QMTimelineGeometry::kHeaderWidth), row.height);
            row.header->show();
        }
        if (row.lane) {
            if (row.lane->parentWidget() != m_tableView)
                row.lane->setParent(m_tableView);
            row.lane->setGeometry(int(QMTimelineGeometry::kHeaderWidth), y, laneWidth, row.height);
            row.lane->show();
        }
        y += row.height;
    }
    const int tableHeight = std::max(y, m_scrollView->viewport()->height());
    m_tableView->resize(tableWidth, tableHeight);
    m_lineView->resize(tableWidth, QMTimeLineView::kRulerHeight);
    m_lineView->move(-m_scrollView->horizontalScrollBar()->value(), 0);
    m_timeShaftView->resize(kLineWidth, tableHeight);
    m_timeShaftView->setOriginX(m_timeShaftView->originX());
    m_timeShaftView->raise();
    m_adsorbTimeLineView->resize(1, tableHeight);
    m_adsorbTimeLineView->raise();
    pinHeaders();
}

void QMTrackView::followScrollInLanes()
{
    for (const Row &row : std::as_const(m_rows)) {
        if (auto *lane = dynamic_cast<QMTrackLane *>(row.lane.data()))
            lane->followScroll();
    }
}

void QMTrackView::pinHeaders()
{
    // The header column stays at the viewport's left edge while the lanes
    // scroll sideways, over the lanes and the playhead; up and down it moves
    // with its row.
    const int x = m_scrollView ? m_scrollView->horizontalScrollBar()->value() : 0;
    for (const Row &row : std::as_const(m_rows)) {
        if (!row.header)
            continue;
        row.header->move(x, row.y);
        row.header->raise();
    }
}

double QMTrackView::projectEndSeconds() const
{
    double end = 0.0;
    for (const QMTrackModelPtr &track : std::as_const(manager().tracklists())) {
        if (!track)
            continue;
        // The latest end, not the last item's: off the main track items overlap.
        for (const QMAVBaseItemPtr &item : std::as_const(track->trackItems())) {
            if (item)
                end = std::max(end, CMTimeGetSeconds(item->endTime()));
        }
    }
    return end;
}

// ---- Zoom --------------------------------------------------------------------------

void QMTrackView::setTimeScale(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        qCWarning(lcTrackView) << "zoom refused:" << seconds;
        return;
    }
    const double timeScale = QMTimelineGeometry::clampTimeScale(seconds);
    // The playhead keeps its time: read it at the old zoom, place it at the new one.
    const double oldScale = manager().timeScale();
    const float playhead = oldScale > 0.0 ? std::max(0.0f, m_timeShaftView->currentTime()) : 0.0f;
    QScrollBar *across = m_scrollView ? m_scrollView->horizontalScrollBar() : nullptr;
    QMTimelineGeometry::ZoomView view;
    view.scroll = across ? across->value() : 0;
    view.width = visibleLaneWidth();
    view.playhead = playhead;
    view.projectEnd = projectEndSeconds();

    m_timeScale = timeScale;
    manager().setTimeScale(timeScale);
    applyContent(QMTimelineGeometry::ContentChange::Zoom, projectEndSeconds());
    setPlayheadTime(playhead);
    // The view keeps the playhead where it is on screen (or its centre) across the zoom.
    if (across && oldScale > 0.0 && oldScale != timeScale) {
        view.contentWidth = m_contentWidth;
        across->setValue(int(std::lround(QMTimelineGeometry::scrollAfterZoom(view, oldScale, timeScale))));
    }
    m_lineView->setLineScale(timeScale);
    m_topLineView->setLineScale(timeScale);
    resetPlayerObserverWithRate(QMTimelineGeometry::observerRate(timeScale));
}

void QMTrackView::timeScaleValueChange()
{
    setTimeScale(QMTimelineGeometry::timeScaleForSliderValue(m_timeScaleView->doubleValue()));
    reloadData();
}

void QMTrackView::timeActionForZoomin()
{
    const double value = QMTimelineGeometry::sliderValueAfterStepDown(m_timeScaleView->doubleValue());
    setTimeScale(QMTimelineGeometry::timeScaleForSliderValue(value));
    m_timeScaleView->setDoubleValue(value);
    reloadData();
}

void QMTrackView::timeActionForZoomout()
{
    const double value = QMTimelineGeometry::sliderValueAfterStepUp(m_timeScaleView->doubleValue());
    setTimeScale(QMTimelineGeometry::timeScaleForSliderValue(value));
    m_timeScaleView->setDoubleValue(value);
    reloadData();
}

void QMTrackView::SliderCell_startTrackAt(QMSliderCell *, const QPointF &)
{
    // Clip views skip their expensive rebuilding while the knob is dragged.
    manager().setNowTimeScaleChange(true);
}

void QMTrackView::SliderCell_stopTracking_at_inView_mouseIsUp(QMSliderCell *, const QPointF &, const QPointF &,
                                                              QWidget *, bool)
{
    manager().setNowTimeScaleChange(false);
    dispatchAfter(kBalanceDelay, this, [this] { itemActionForZoomBalance(); });
}

void QMTrackView::itemActionForZoomBalance()
{
    fitContentToProject();
    // The film strips were left blank while the knob moved: they load again
    // as after a scroll.
    scrollPositionChanged();
}

void QMTrackView::fitContentToProject()
{
    applyContent(QMTimelineGeometry::ContentChange::Fit, projectEndSeconds());
}

void QMTrackView::growContentForClipEnd(double endSeconds)
{
    if (applyContent(QMTimelineGeometry::ContentChange::Grow, endSeconds))
        reloadData();
}

void QMTrackView::notificationvideoAddFile(const Notification &notification)
{
    bool ok = false;
    const double end = notification.userInfo.value(NotificationKeys::AddMaxTime).toDouble(&ok);
    if (!ok) {
        qCWarning(lcTrackView) << "NotificationAddVideoFile without a usable end time";
        return;
    }
    growContentForClipEnd(end);
}

void QMTrackView::openFileReloadTrack()
{
    m_projectLoaded = true;
    // The opened project fills the visible lanes; an empty one (a new
    // project) gets the loaded zoom, 3.1 s per tick.
    const double fit = QMTimelineGeometry::timeScaleToFit(projectEndSeconds(), isVisible() ? visibleLaneWidth() : 0.0);
    m_timeScaleView->setDoubleValue(QMTimelineGeometry::sliderValueForTimeScale(fit));
    setTimeScale(fit);
    reloadData();
    dispatchAfter(kLoadPlayheadResetDelay, this, [this] { setPlayheadTime(0.0f); });
}

// ---- Playhead ------------------------------------------------------------------------

float QMTrackView::playheadTime() const
{
    return m_timeShaftView->currentTime();
}

void QMTrackView::setPlayheadTime(float seconds)
{
    m_lineView->timeShaftView()->setCurrentTime(seconds);
    m_timeShaftView->setCurrentTime(seconds);
}

void QMTrackView::updatePlayerObserver()
{
    resetPlayerObserverWithRate(QMTimelineGeometry::observerRate(m_timeScale));
}

void QMTrackView::resetPlayerObserverWithRate(int rate)
{
    removePlayerObserver();
    addPlayerObserver(rate);
}

void QMTrackView::removePlayerObserver()
{
    if (m_observedSource && m_playerObserver != QMAVPlayerTimeSource::kNoObserver)
        m_observedSource->removeTimeObserver(m_playerObserver);
    m_observedSource = nullptr;
    m_playerObserver = QMAVPlayerTimeSource::kNoObserver;
}

void QMTrackView::addPlayerObserver(int rate)
{
    QMAVPlayerTimeSource *source = QMAVPlayerTimeSource::current();
    if (!source)
        return;
    const QPointer<QMTrackView> self(this);
    m_playerObserver = source->addPeriodicTimeObserverForInterval(
        CMTimeMake(1, std::max(1, rate)), [self](const CMTime &time) {
            if (self)
                self->setPlayheadTime(float(CMTimeGetSeconds(time)));
        });
    if (m_playerObserver != QMAVPlayerTimeSource::kNoObserver)
        m_observedSource = source;
}

// ---- Scrolling and drawing -----------------------------------------------------------

void QMTrackView::videoTrackScrollViewWithScrollWheel() {}

void QMTrackView::clipScrollView_scrollToPoint(QMClipScrollView *, const QPointF &point)
{
    m_lineView->move(-int(point.x()), 0);
    pinHeaders();
    followScrollInLanes();
    scrollPositionChanged();
}

void QMTrackView::scrollPositionChanged()
{
    // The timeline view's frame in the window's coordinates.
    const QRect inWindow(mapTo(window(), QPoint(0, 0)), size());
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotifacationTrackScrollEnd, QVariant::fromValue<QObject *>(m_scrollView),
        {{NotificationKeys::newFrame, rectangleText(inWindow)}});
    m_lineView->update();
}

void QMTrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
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

void QMTrackView::trackItemSelected(const Notification &notification)
{
    QMTimelineCommands &commands = manager().commands();
    if (notification.object.metaType() == QMetaType::fromType<QObject *>()) {
        // A transition badge lies on its main clip's view.
        QObject *badge = notification.object.value<QObject *>();
        auto *clip = badge ? dynamic_cast<QMTrackClip *>(badge->parent()) : nullptr;
        if (clip)
            commands.selectTransitionBadge(clip->clipItem());
        else
            commands.clearSelection();
        return;
    }
    const QMAVBaseItemPtr item = QMAVBaseItem::fromVariant(notification.object);
    if (commands.select(item) == QMTimelineCommands::Selected::MissingFile)
        QMDeleteFileWindow::showForPath(this, QMTimelineCommands::missingMediaPath(item));
}

void QMTrackView::skipTrackTime(const Notification &notification)
{
    bool ok = false;
    const double x = notification.userInfo.value(NotificationKeys::SkipTrackTimePoint).toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return;
    const double seconds = std::max(0.0, QMTimelineGeometry::timeForLaneX(x, m_timeScale));
    setPlayheadTime(float(seconds));
    QMPlayerControl::pauseAndSeekSeconds(seconds);
}

// ---- Playhead drag from the ruler ----------------------------------------------------------------

void QMTrackView::timeLineView_timeShaftViewStartDraged(QMTimeLineView *ruler, QMTimeShaftView *handle,
                                                        const QPointF &screenPoint)
{
    // A press beside the handle moves the playhead there at once; a drag
    // then carries it on from there. A press on the handle only takes it.
    if (!handle && ruler) {
        const double pressX = ruler->mapFromGlobal(screenPoint).x();
        placePlayheadFromRuler(pressX - m_lineView->timeShaftView()->barWidth() / 2.0, PlayheadMove::Press);
    }
    m_playheadDrag.begin(screenPoint, m_lineView->timeShaftView()->originX());
}

void QMTrackView::timeLineView_timeShaftViewDraged(QMTimeLineView *, const QPointF &screenPoint)
{
    if (const std::optional<double> originX = m_playheadDrag.moveTo(screenPoint))
        placePlayheadFromRuler(*originX, PlayheadMove::Drag);
}

void QMTrackView::timeLineView_timeShaftViewEndDraged(QMTimeLineView *, QMTimeShaftView *, const QPointF &screenPoint)
{
    if (const std::optional<double> originX = m_playheadDrag.end(screenPoint))
        placePlayheadFromRuler(*originX, PlayheadMove::Release);
}

void QMTrackView::placePlayheadFromRuler(double originX, PlayheadMove move)
{
    // With no clip there is nothing to seek in: the playhead stays.
    if (!(projectEndSeconds() > 0.0) || !std::isfinite(originX))
        return;
    QMTimeShaftView *handle = m_lineView->timeShaftView();
    const double x = std::max(originX, QMTimelineGeometry::originXForCentre(QMTimelineGeometry::kHeaderWidth,
                                                                            handle->barWidth()));
    handle->setOriginX(x);
    m_timeShaftView->setOriginX(x + (handle->barWidth() - m_timeShaftView->barWidth()) / 2.0);
    const double seconds = std::max(0.0, double(handle->currentTime()));
    switch (move) {
    case PlayheadMove::Press:
        QMPlayerControl::pauseAndSeekSeconds(seconds);
        break;
    case PlayheadMove::Drag:
        // A picture at once while the pointer moves; the exact one when it rests or lets go.
        QMPlayerControl::pauseAndScrubSeconds(seconds);
        break;
    case PlayheadMove::Release:
        QMPlayerControl::pauseAndEndScrubSeconds(seconds);
        break;
    }
}

// ---- Adding -----------------------------------------------------------------------------------

void QMTrackView::addToTrack(const Notification &notification)
{
    const QMEditResult added = manager().commands().addResource(notification.userInfo);
    if (added) {
        followAdd(added);
        return;
    }
    // The commands and the edit class say why; the user is told or asked.
    switch (added.cause()) {
    case QMEditResult::Cause::NoMainClip:
        showNotice(AppSettings::GetAppLang(QStringLiteral("transition_needs_clip")));
        break;
    case QMEditResult::Cause::LastMainClip:
        showNotice(AppSettings::GetAppLang(QStringLiteral("transition_last_clip")));
        break;
    case QMEditResult::Cause::MissingFile:
        QMDeleteFileWindow::showForPath(this, added.path());
        break;
    case QMEditResult::Cause::Unspecified: {
        // A media file that is there but cannot be used is named with the reason.
        const Code code = codeOf(notification.userInfo.value(NotificationKeys::resourceType).toULongLong());
        if (added.refusal() == QMEditResult::Refusal::BadMedia
            && (code == Code::MainVideo || code == Code::OverlayPicture || code == Code::Audio))
            showNotice(QMLaneRefusal::notAddedText(
                notification.userInfo.value(NotificationKeys::resourcePath).toString(), code));
        break;
    }
    }
}

bool QMTrackView::widenForLastItemOf(const QMTrackModelPtr &track)
{
    if (!track || track->trackItems().isEmpty() || !track->trackItems().last())
        return false;
    const QMAVBaseItemPtr last = track->trackItems().last();
    const double end = CMTimeGetSeconds(last->startTime()) + CMTimeGetSeconds(last->insertRange().duration);
    return applyContent(QMTimelineGeometry::ContentChange::Grow, end);
}

void QMTrackView::followAdd(const QMEditResult &added)
{
    if (!added.item())
        return;
    if (widenForLastItemOf(edits().trackOf(added.item())))
        reloadData();
    revealItem(added.item());
}

void QMTrackView::revealItem(const QMAVBaseItemPtr &item)
{
    const QMTrackModelPtr track = edits().trackOf(item);
    const int row = track ? int(edits().rowOf(track)) : -1;
    if (row < 0 || !m_scrollView)
        return;
    layoutTable();
    // Across: the whole clip in view when it fits, else its start.
    QScrollBar *across = m_scrollView->horizontalScrollBar();
    const double start = QMTimelineGeometry::timelineXForTime(CMTimeGetSeconds(item->startTime()), m_timeScale);
    const double end = QMTimelineGeometry::timelineXForTime(CMTimeGetSeconds(item->endTime()), m_timeScale);
    const double laneWidth = m_scrollView->viewport()->width() - QMTimelineGeometry::kHeaderWidth;
    const double laneLeft = across->value() + QMTimelineGeometry::kHeaderWidth;
    const double fromStart = start - QMTimelineGeometry::kHeaderWidth - kRevealMargin;
    if (start < laneLeft || end - start + 2 * kRevealMargin > laneWidth)
        across->setValue(int(std::lround(std::max(0.0, fromStart))));
    else if (end > laneLeft + laneWidth)
        across->setValue(int(std::lround(end + kRevealMargin - QMTimelineGeometry::kHeaderWidth - laneWidth)));
    // Down: its row.
    const QRect rect = rowRect(row);
    QScrollBar *down = m_scrollView->verticalScrollBar();
    const int viewHeight = m_scrollView->viewport()->height();
    if (rect.top() < down->value())
        down->setValue(rect.top());
    else if (rect.bottom() >= down->value() + viewHeight)
        down->setValue(rect.bottom() + 1 - viewHeight);
}

void QMTrackView::trackTableCellView_notice(QMTrackLane *, const QString &text, NoticeLife life)
{
    if (text.isEmpty())
        hideNotice();
    else
        showNotice(text, life == NoticeLife::Timed);
}

void QMTrackView::hideNotice()
{
    ++m_noticeCount;
    if (m_noticeLabel)
        m_noticeLabel->hide();
}

void QMTrackView::showNotice(const QString &text, bool timed)
{
    if (!m_noticeLabel) {
        m_noticeLabel = new QLabel(this);
        m_noticeLabel->setObjectName(QStringLiteral("timelineNotice"));
        m_noticeLabel->setTextFormat(Qt::PlainText);
        m_noticeLabel->setAlignment(Qt::AlignCenter);
        m_noticeLabel->setWordWrap(true);
        m_noticeLabel->setStyleSheet(QStringLiteral(
            "QLabel { background: rgba(20, 20, 20, 230); color: white; border: 1px solid rgb(80, 110, 181);"
            " border-radius: 4px; padding: 6px 12px; }"));
    }
    m_noticeLabel->setText(text);
    placeNotice();
    m_noticeLabel->show();
    m_noticeLabel->raise();
    const quint64 shown = ++m_noticeCount;
    if (!timed)
        return;
    dispatchAfter(kNoticeSeconds, this, [this, shown] {
        if (m_noticeLabel && shown == m_noticeCount)
            m_noticeLabel->hide();
    });
}

void QMTrackView::placeNotice()
{
    if (!m_noticeLabel)
        return;
    const int w = std::min(std::max(0, width() - 40), 520);
    const int h = m_noticeLabel->heightForWidth(w);
    m_noticeLabel->setGeometry((width() - w) / 2, kToolBarHeight + QMTimeLineView::kRulerHeight + 8, w, h);
}

bool QMTrackView::addTrackUrl_WithType(const QUrl &url, quint64 trackType)
{
    const QMEditResult placed = manager().commands().addMedia(url.toLocalFile(), codeOf(trackType));
    followAdd(placed);
    return placed.isDone();
}

bool QMTrackView::addsubTrakWithIndex_withType(qint64 index, quint64 trackType)
{
    const QMEditResult placed = manager().commands().addTemplate(index, codeOf(trackType));
    followAdd(placed);
    return placed.isDone();
}

// ---- Lane reports ---------------------------------------------------------------------------------

void QMTrackView::trackTableCellVie_checkView(QMTrackLane *, QMTrackClip *clip)
{
    if (!clip)
        return;
    const QMAVBaseItemPtr item = clip->clipItem();
    manager().commands().select(item);
    // The playhead goes to the clip's start, the item's own time: its view may
    // stand elsewhere while it is dragged or laid out.
    if (!item)
        return;
    setPlayheadTime(float(CMTimeGetSeconds(item->startTime())));
    QMPlayerControl::pauseAndSeek(item->startTime());
}

void QMTrackView::trackTableCellViewUpdataCell(QMTrackLane *)
{
    reloadData();
}

void QMTrackView::basicTrackViewaCopy_WithCopyUrl(QMTrackLane *lane, const QVariant &source)
{
    if (lane)
        manager().commands().copyFromLane(lane->laneTrackType(), source);
}

void QMTrackView::basicTrackViewaPaste(QMTrackLane *)
{
    followAdd(manager().commands().selectedPaste());
}

void QMTrackView::basicTrackViewaCut_withBaseItem(QMTrackLane *, const QMAVBaseItemPtr &item)
{
    manager().commands().splitAt(item, playheadTime());
}

void QMTrackView::basicTrackView_addCell(QMTrackLane *, quint64 trackType)
{
    edits().offerTrack(codeOf(trackType));
}

void QMTrackView::basicTrackView_dragEnded(QMTrackLane *, quint64 trackType)
{
    const Code code = codeOf(trackType);
    if (code == Code::Text || code == Code::Filter || code == Code::Overlay)
        edits().dropEmptyTracks(code);
}

void QMTrackView::videoWithAudioSeparation(const Notification &notification)
{
    const auto audio = QMAVBaseItem::fromVariantAs<QMAVAudioItem>(notification.object);
    // The edit that separated the sound has placed it; a sound no track holds is placed here.
    if (!audio || edits().trackOf(audio))
        return;
    edits().placeInGap(audio, double(float(CMTimeGetSeconds(audio->asset().duration))));
}

void QMTrackView::timelineEdited(QMTimelineEdits::Change change, const QMEditResult &result)
{
    // A drag keeps its clip views until the release; the rows follow then.
    if (m_clipDrag->isDragging()) {
        m_clipDrag->deferReload();
        return;
    }
    // Rows that still show the same tracks keep their cells: each lane
    // redraws what the edit changed. New, gone or reordered tracks, a load
    // and a track's mute rebuild the rows.
    const QList<QMTrackModelPtr> &tracks = manager().tracklists();
    bool sameRows = change != QMTimelineEdits::Change::Load && change != QMTimelineEdits::Change::Mute
        && change != QMTimelineEdits::Change::Tracks && tracks.size() == m_rows.size();
    for (qsizetype r = 0; sameRows && r < tracks.size(); ++r)
        sameRows = m_rows.at(r).track == tracks.at(r) && m_rows.at(r).lane;
    if (!sameRows) {
        reloadData();
        return;
    }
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
    applyContent(QMTimelineGeometry::ContentChange::Grow, projectEndSeconds());
}

QStringList QMTrackView::consistencyFaults() const
{
    return QMTimelineViewCheck::faults(*this);
}

// ---- Clip drags ---------------------------------------------------------------------------------------

void QMTrackView::trackTableCellViewStartDragimage_withDragingView_withDragingType(QMTrackLane *lane, QMTrackClip *clip,
                                                                                   quint64 type)
{
    if (!m_clipDrag->start(lane, clip, type))
        return;
    // The surface comes to the front and follows the pointer until the release.
    m_trackMovedView->setGeometry(rect());
    m_trackMovedView->track(m_clipDrag->clipWidget());
}

bool QMTrackView::isDraggingClip() const
{
    return m_clipDrag->isDragging();
}

