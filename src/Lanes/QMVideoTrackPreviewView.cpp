/*
 * Shows a video or overlay-video clip on a lane. It draws a background, a waveform laid out over
 * the whole source, a strip of thumbnail cells and a file-name title, all placed by
 * QMLaneRules::stripLayout. setTrackItem sizes the clip from the item's range, lays it out with
 * setUI and fills the cells with reloadStrip. Scroll ends, trims and audio separation rerun the
 * same setUI-then-reloadStrip pair, most of them after cancelLoadImage. A generation counter,
 * raised on every cancel and reload, lets a late thumbnail answer land only in a cell of the
 * current load. m_maxRightWidth holds how much source lies past the clip's right edge and bounds
 * the trims.
 */
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMLaneScale.h"

#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMImageCollectionViewItem.h"
#include "Lanes/QMImageManger.h"
#include "Lanes/QMWaveView.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Controls/QMDrawFieldView.h"

#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

// This is the delay, in seconds, after the timeline's scroll-end notice before the strip is
// rebuilt. dispatchScaledMilliseconds converts it for the timer.
constexpr double kScrollEndDelay = 1.0;
const QColor kClipBackground = QColor::fromRgbF(0.251f, 0.345f, 0.584f, 1.0f);
const QColor kPreviewWaveColor = QColor::fromRgbF(0.2f, 0.2745f, 0.4667f, 1.0f);
constexpr int kClipTitleHeight = 18;

} // namespace

// ---- Strip frame ----------------------------------------------------------------------

QMVideoTrackScrollView::QMVideoTrackScrollView(QWidget *parent)
    : QWidget(parent)
{
    // The strip only paints, so presses pass through it to the clip's grab area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMVideoTrackScrollView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.0941f, 0.0941f, 0.0941f, 1.0f));
}

void QMVideoTrackScrollView::wheelEvent(QWheelEvent *event)
{
    // The strip never scrolls; the timeline does.
    event->ignore();
}

// ---- Clip view ---------------------------------------------------------------------------

QMVideoTrackPreviewView::QMVideoTrackPreviewView(QWidget *parent)
    : QMBasicTrackView(parent)
{
}

QMVideoTrackPreviewView::~QMVideoTrackPreviewView()
{
    // Cancels the thumbnail work of this clip's asset thumb and invalidates answers still on their
    // way.
    cancelLoadImage();
}

void QMVideoTrackPreviewView::buildInterface()
{
    // The children are made after the base's own and stacked under the grab area, so the grab area
    // still takes presses.
    QMBasicTrackView::buildInterface();
    m_waveView = new QMWaveView(this);
    m_scrollView = new QMVideoTrackScrollView(this);
    m_dragTitleLabel = new QMDrawFieldView(this);
    m_dragTitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setSingleShot(true);
    // The timer is single-shot and scrollEnd restarts it, so a burst of scroll-end notices within
    // the delay causes one reload.
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { reloadScrollView(); });
    stackUnderGrabArea({m_waveView, m_scrollView, m_dragTitleLabel});
}

void QMVideoTrackPreviewView::awakeFromNib()
{
    QMBasicTrackView::awakeFromNib();
    // Loads started before the view is set up are dropped before it starts observing scroll-end
    // notices.
    cancelLoadImage();
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotifacationTrackScrollEnd,
                                                    [this](const Notification &) { scrollEnd(); });
}

bool QMVideoTrackPreviewView::hasSoundRow() const
{
    const auto video = std::dynamic_pointer_cast<QMAVVideoItem>(trackItem());
    // A video counts as having a sound row only while it has audio and that audio is not marked
    // separated. Any other item kind has none.
    return video && video->containAudio() && !video->isSeparatedAudio();
}

QMAVAssetThumb *QMVideoTrackPreviewView::assetThumb() const
{
    if (const auto video = std::dynamic_pointer_cast<QMAVVideoItem>(trackItem()))
        return video->assetThumb();
    if (const auto stack = std::dynamic_pointer_cast<QMAVVideoStackItem>(trackItem()))
        return stack->assetThumb();
    // Only video items and overlay stack items have a thumb, so any other item gives null.
    return nullptr;
}

void QMVideoTrackPreviewView::cancelLoadImage()
{
    // Answers still on their way are dropped by the generation.
    ++m_generation;
    // With no item there is no thumb to cancel, but the generation still moves on.
    if (trackItem())
        QMImageManger::cancelLoadImageWithAssetThumb(assetThumb());
}

void QMVideoTrackPreviewView::setTrackItem(const QMAVBaseItemPtr &item)
{
    QMBasicTrackView::setTrackItem(item);
    if (!item)
        return;
    m_dragTitleLabel->setTitle(QFileInfo(item->assetPath()).fileName());
    cancelLoadImage();
    followSelection();

    // maxWidth is the whole source in points, the clip width is its range, and m_maxRightWidth is
    // the source left past the clip's right end. For example, a 10 s source with a range starting
    // at 2 s and lasting 5 s, at scale 1, gives max 120, width 60, inPoint 24 and right 36.
    setMaxWidth(QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->duration())));
    const double width = QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration));
    const double inPoint = QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().start));
    m_maxRightWidth = std::max(0.0, maxWidth() - width - inPoint);
    QRectF f = frame();
    f.setWidth(width);
    QMBasicTrackView::setFrame(f);
    // The waveform starts inPoint points left of the clip and spans the whole source, so its
    // visible part lines up with the range.
    setWaveFrame(QRectF(-inPoint, 0.0, maxWidth(), height()));
    setUI();
    reloadStrip();
}

void QMVideoTrackPreviewView::setFrame(const QRectF &f)
{
    QMBasicTrackView::setFrame(f);
    // Only the waveform's vertical extent follows the frame. Its x and width keep the source's
    // place.
    m_waveFrame.setY(0.0);
    m_waveFrame.setHeight(f.height());
    setWaveFrame(m_waveFrame);
    // The title sits 2 points above the bottom and 4 points in from each side. It is clamped at 0
    // for very small clips.
    m_dragTitleLabel->setFrame(QRect(4, std::max(0, int(f.height()) - kClipTitleHeight - 2),
                                     std::max(0, int(f.width()) - 8), kClipTitleHeight));
    placeBadgeForWidth();
}

void QMVideoTrackPreviewView::setWaveFrame(const QRectF &w)
{
    m_waveFrame = w;
    const int left = int(std::floor(w.x()));
    m_waveView->setGeometry(left, int(w.y()), int(std::ceil(w.x() + w.width())) - left, int(std::ceil(w.height())));
}

void QMVideoTrackPreviewView::placeStrip(double x)
{
    // Only the strip's x changes. Its size and y stay as the last layout set them.
    m_layout.stripFrame.moveLeft(x);
    const QRectF s = m_layout.stripFrame;
    m_scrollView->setGeometry(int(std::floor(s.x())), int(std::floor(s.y())), int(std::ceil(s.width())),
                              int(std::ceil(s.height())));
}

void QMVideoTrackPreviewView::setUI()
{
    const QMAVBaseItemPtr item = trackItem();
    if (!item)
        return;
    QMLaneRules::StripInput in;
    if (m_superScrollView) {
        const double vx = m_superScrollView->horizontalScrollBar()->value();
        // The scroll value includes the header column, so subtracting the header gives the lane x
        // of the viewport's left edge. While the scroll is still inside the header, that x is 0.
        in.visibleLeft = vx < QMTimelineGeometry::kHeaderWidth ? 0.0 : vx - QMTimelineGeometry::kHeaderWidth;
        in.visibleWidth = m_superScrollView->viewport()->width();
    } else {
        // Without a scroll area the whole clip counts as visible.
        in.visibleWidth = frame().width();
    }
    in.timeScale = QMLaneScale::timeScale();
    in.startSeconds = CMTimeGetSeconds(item->startTime());
    in.inPointSeconds = CMTimeGetSeconds(item->timeRange().start);
    in.lengthSeconds = CMTimeGetSeconds(item->timeRange().duration);
    in.speed = item->speed();
    in.maxWidth = maxWidth();
    in.viewHeight = height();
    in.soundRow = hasSoundRow();
    in.stackItem = std::dynamic_pointer_cast<QMAVVideoStackItem>(item) != nullptr;
    m_layout = QMLaneRules::stripLayout(in);
    placeStrip(m_layout.offset);
    updateInView();

    m_waveView->setVisible(m_layout.waveVisible);
    m_waveView->backGroundColor_waveColor(Qt::transparent, kPreviewWaveColor);
    // A new wave file is set only while the wave is visible, no zoom is under way and the path has
    // changed. A plain re-layout therefore does not reload the same waveform.
    if (m_layout.waveVisible && !QMTrackManager::trackManager().nowTimeScaleChange()
        && m_waveView->filePath() != item->assetUrl())
        m_waveView->setFilePath(item->assetUrl());
    // The grab area stays on top from buildInterface; only the badge goes over it.
    if (hasTransforView())
        transforView()->raise();
}

void QMVideoTrackPreviewView::updateInView()
{
    const QMAVBaseItemPtr item = trackItem();
    // An item without a thumb skips visibility tracking entirely.
    QMAVAssetThumb *thumb = item ? assetThumb() : nullptr;
    if (!thumb)
        return;
    bool inView = true;
    if (m_superScrollView) {
        // The clip's span on the lane against the visible part of the lane, in points.
        const double vx = m_superScrollView->horizontalScrollBar()->value();
        const double left = vx < QMTimelineGeometry::kHeaderWidth ? 0.0 : vx - QMTimelineGeometry::kHeaderWidth;
        const double right = left + m_superScrollView->viewport()->width();
        const double start = QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->startTime()));
        const double end = start + QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration));
        // The test is inclusive, so a clip touching the viewport's edge counts as in view.
        inView = end >= left && start <= right;
        // The flag makes the scroll-bar connection once per view, so later calls add no duplicate
        // connections.
        if (!m_watchingScroll) {
            m_watchingScroll = true;
            connect(m_superScrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                    [this] { updateInView(); });
        }
    }
    // Out of view, the strip's pending pictures are dropped before they are decoded;
    // the reload at the end of the scroll asks again for what came into view.
    thumb->setInView(inView);
    m_waveView->setInView(inView);
}

void QMVideoTrackPreviewView::reloadStrip()
{
    // Raising the generation before any request makes every answer to an earlier load fail the
    // callback's check.
    ++m_generation;
    ++m_stripLoads;
    const int count = m_layout.showCount;
    // Cells are reused. Only surplus ones are deleted, and missing ones are made as children of
    // the strip.
    while (m_cells.size() > count)
        delete m_cells.takeLast();
    while (m_cells.size() < count)
        m_cells.append(new QMImageCollectionViewItem(m_scrollView));
    const QMAVBaseItemPtr item = trackItem();
    const QSizeF cell = m_layout.cellSize;
    const bool zooming = QMTrackManager::trackManager().nowTimeScaleChange();
    QMAVAssetThumb *thumb = item ? assetThumb() : nullptr;
    for (int i = 0; i < count; ++i) {
        QMImageCollectionViewItem *tile = m_cells.at(i);
        // Tile edges are floored and ceiled so neighbouring tiles meet without gaps. With cells
        // 134.4 wide, cell 1 gets x 134 and width 135, since ceil(268.8) is 269 and 269 minus 134
        // is 135.
        tile->setGeometry(int(std::floor(i * cell.width())), 0,
                          int(std::ceil((i + 1) * cell.width())) - int(std::floor(i * cell.width())),
                          int(std::ceil(cell.height())));
        // The tile records this load's generation and its index, and the callback checks both.
        tile->prepareForReuse(m_generation, i);
        tile->show();
        // During a zoom, or without a thumb, the tiles are shown but no pictures are asked for, so
        // they stay empty.
        if (zooming || !thumb)
            continue;
        const float seconds = float(m_layout.sourceTimeOfCell(i));
        const QPointer<QMImageCollectionViewItem> target(tile);
        const quint64 generation = m_generation;
        QMImageManger::getImageFilePath_withTime_withAssetThumb_imageBlock(
            item->assetPath(), seconds, thumb, [target, generation, i](const QImage &image) {
                // An answer lands only if the tile still exists and still holds this load's
                // generation and index. A reload in between makes it do nothing.
                if (target && target->generation() == generation && target->index() == i)
                    target->setRepresentedObject(image);
            });
    }
}

bool QMVideoTrackPreviewView::stripReloadPending() const
{
    // An active timer means a scroll-end reload is still waiting.
    return m_scrollTimer && m_scrollTimer->isActive();
}

void QMVideoTrackPreviewView::scrollEnd()
{
    // Out of sight, the strip is built when the clip comes into sight again.
    if (isHidden()) {
        m_scrollTimer->stop();
        markStale();
        return;
    }
    // Restarting the single-shot timer means a burst of notices gives one reload, kScrollEndDelay
    // after the last notice.
    m_scrollTimer->start(dispatchScaledMilliseconds(kScrollEndDelay));
}

void QMVideoTrackPreviewView::reloadScrollView()
{
    // Stale loads are cancelled first, then the clip is laid out again from the current scroll
    // position, and only then are cells asked for under that layout.
    cancelLoadImage();
    setUI();
    reloadStrip();
}

void QMVideoTrackPreviewView::setVideoWithAudioSeparation(bool separated)
{
    // Only video items hold the separation flag. A stack item is left as it is.
    if (const auto video = std::dynamic_pointer_cast<QMAVVideoItem>(trackItem()))
        video->setIsSeparatedAudio(separated);
    m_waveView->setVisible(!separated && hasSoundRow());
    setUI();
    reloadStrip();
}

void QMVideoTrackPreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kClipBackground);
}

// ---- Trims ---------------------------------------------------------------------------------------

void QMVideoTrackPreviewView::setMovedFrame(const QRectF &f)
{
    QRectF r = f;
    // For a right-edge trim, the source ends at the waveform's right end in clip coordinates, and
    // the clip cannot reach past it. For example, a wave at x -24 and 120 wide ends at 96, so a
    // 100-wide frame is cut to 96 with 0 left on the right.
    const double sourceEnd = m_waveFrame.x() + m_waveFrame.width();
    m_maxRightWidth = sourceEnd - r.width();
    if (m_maxRightWidth < 0.0) {
        m_maxRightWidth = 0.0;
        r.setWidth(sourceEnd);
    }
    QMBasicTrackView::setFrame(r);
    // The view's own setFrame also refits the waveform height, the title and the badge to the new
    // width.
    setFrame(r);
    notifyLaneOfTrim();
}

void QMVideoTrackPreviewView::setMovedLeftFrame(const QRectF &f)
{
    QRectF r = f;
    if (m_imageTrack) {
        // The source stays fixed in the lane: the left edge cannot pass its start.
        const double waveLaneX = frame().x() + m_waveFrame.x();
        if (waveLaneX > r.x()) {
            const double right = r.x() + r.width();
            r.setX(waveLaneX);
            r.setWidth(right - waveLaneX);
        }
        setFrame(r);
        // The wave moves so that its right end stays m_maxRightWidth past the clip's new right
        // end. Its x is width plus maxRight minus waveWidth.
        const double x = r.width() + m_maxRightWidth - m_waveFrame.width();
        m_waveFrame.moveLeft(x);
        setWaveFrame(m_waveFrame);
        placeStrip(x);
    } else {
        // The main track keeps the clip's left edge; the source slides under it.
        float d = float(r.width() + m_maxRightWidth - m_waveFrame.width());
        if (d > 0.0f) {
            r.setWidth(m_waveFrame.width() - m_maxRightWidth);
            d = 0.0f;
        }
        setFrame(r);
        m_waveFrame.moveLeft(d);
        setWaveFrame(m_waveFrame);
        // Here d is never above 0, so the strip starts at the clip's left edge.
        placeStrip(std::max(0.0, double(d)));
    }
    notifyLaneOfTrim();
}

void QMVideoTrackPreviewView::trimEnded(bool leftEdge)
{
    // The edit has the edge's time; the strip shows the item's new range.
    if (!leftEdge)
        m_maxRightWidth = std::max(0.0, m_waveFrame.x() + m_waveFrame.width() - frame().width());
    // Any pending loads are dropped, and the strip is then rebuilt from the item's new range.
    cancelLoadImage();
    setUI();
    reloadStrip();
}
