/*
 * Composes one output picture of a render snapshot at a given time, in a fixed order: the
 * main-track clip (or the two clips of a transition), picture layers, filters, overlays, then
 * titles. planFrame first gathers every picture the frame needs into one list of fetches,
 * runFetches decodes them (spread over a small thread pool), and the draw methods then read the
 * results through the index each plan keeps into that list. Output canvases, transition buffers,
 * shape pictures and text sprites are kept between calls and reused. composeNear and composeStill
 * set a flag that changes how the fetches decode, for the length of a single compose call only.
 * drawnAreas and drawCover reuse a plan for the layers and titles alone.
 */
#include "Engine/AVEditor/QMAVCompositor.h"

#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterRenderer.h"
#include "Engine/AVEditor/QMAVImageBlend.h"
#include "Engine/AVEditor/QMAVImageOps.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVMotion.h"
#include "Engine/AVEditor/QMAVOverlayRenderer.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVTransitionRenderer.h"
#include "Engine/AVEditor/Media/QMAVStillImage.h"

#include <QFuture>
#include <QPainter>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

using Snapshot = QMAVRenderSnapshot;

namespace {

// An item shows in every frame of the 30 fps grid that it covers any part of
// (the frame [n/30, (n+1)/30) holding the time): the export, which composes
// each frame at its start, and the paused preview, at any time of the frame,
// then draw the same items, and an item starting between two frames shows
// from the frame its start falls in.
constexpr int kGridFramesPerSecond = 30;

// Example: at 1.01 s the frame is 30, covering [1.0, 1.0333); an item starting at 1.02 s shows in
// it, and an item ending at exactly 1.0 s does not.
bool showsInFrameAt(double start, double end, double seconds)
{
    // The small addition keeps a time meant as exactly n/30, which arithmetic leaves a hair short
    // of it, in frame n instead of n − 1.
    const double frame = std::floor(seconds * kGridFramesPerSecond + 1e-6);
    const double from = frame / kGridFramesPerSecond;
    const double to = (frame + 1.0) / kGridFramesPerSecond;
    // The epsilons make touching edges count as outside, so two items meeting at a frame boundary
    // do not both show in that frame.
    return start < to - 1e-9 && end > from + 1e-9;
}

// shape() and textSprite() empty their whole cache once it reaches these sizes, instead of
// evicting single entries.
constexpr int kMaximumCachedShapes = 64;
constexpr int kMaximumCachedSprites = 64;
// A picture is never decoded larger than this many times the output.
constexpr int kMaximumOversize = 2;

bool isNeutral(double value, double neutral)
{
    return std::abs(value - neutral) < 1e-9;
}

/**
 * A rectangle of the stored picture (y up, in units of @p measured) in pixels
 * of the upright picture (y down), for a file whose stored picture is
 * @p natural and is shown after a clockwise turn of @p rotation degrees.
 */
QRectF storedToUpright(const QRectF &rect, QSizeF measured, QSize natural, int rotation)
{
    // With no usable measured size, the rectangle is taken to be in pixels of the stored picture
    // already (scale 1).
    if (!(measured.width() > 0) || !(measured.height() > 0))
        measured = QSizeF(natural);
    const double fx = natural.width() / measured.width();
    const double fy = natural.height() / measured.height();
    // Scales into stored pixels and flips y. Example: natural height 1080, rect y 0 and height 100
    // at scale 1 give a top of 980.
    const QRectF s(rect.x() * fx, natural.height() - (rect.y() + rect.height()) * fy, rect.width() * fx,
                   rect.height() * fy);
    const double nw = natural.width();
    const double nh = natural.height();
    // Example for 90°: in a 1920×1080 stored picture, the stored rect (0, 0, 100, 50) becomes
    // (1030, 0, 50, 100) in the 1080×1920 upright picture. Any angle other than 90, 180 or 270
    // leaves the rect unturned.
    switch (rotation) {
    case 90: return QRectF(nh - (s.y() + s.height()), s.x(), s.height(), s.width());
    case 180: return QRectF(nw - (s.x() + s.width()), nh - (s.y() + s.height()), s.width(), s.height());
    case 270: return QRectF(s.y(), nw - (s.x() + s.width()), s.height(), s.width());
    default: return s;
    }
}

// Degrees with near-multiples of a quarter turn made exact, so upright pictures take the plain path.
double cleanDegrees(double radians)
{
    // Example: −π/2 gives −90, which wraps to 270; 89.9999999 snaps to exactly 90.
    double degrees = std::fmod(radians * 180.0 / M_PI, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    const double quarter = std::round(degrees / 90.0) * 90.0;
    if (std::abs(degrees - quarter) < 1e-6)
        degrees = quarter;
    // A value just under 360 snaps up to 360 and is returned as 0, so the result always lies in
    // [0, 360).
    return degrees >= 360.0 ? degrees - 360.0 : degrees;
}

QSize cappedSize(QSizeF wanted, QSize out)
{
    // Example: wanted 5000×100 with an output of 1920×1080 gives 3840×100 before the still-image
    // side limit applies; a wanted size rounding to 0 becomes 1.
    const int w = std::clamp(int(std::lround(wanted.width())), 1, std::max(1, out.width() * kMaximumOversize));
    const int h = std::clamp(int(std::lround(wanted.height())), 1, std::max(1, out.height() * kMaximumOversize));
    return QSize(std::min(w, QMAVStillImage::kMaxSide), std::min(h, QMAVStillImage::kMaxSide));
}

// A frame in points of the picture (origin bottom left) in output pixels (origin top left).
QRectF framePixels(const QRectF &frame, QSizeF playFrame, QSize out)
{
    // Example: a play frame of 1920×1080 points drawn into 960×540 pixels turns the frame (0, 0,
    // 100, 100) into (0, 490, 50, 50).
    const double sx = out.width() / std::max(1.0, playFrame.width());
    const double sy = out.height() / std::max(1.0, playFrame.height());
    return QRectF(frame.x() * sx, out.height() - (frame.y() + frame.height()) * sy, frame.width() * sx,
                  frame.height() * sy);
}

// Pictures are placed on whole pixels: a picture decoded at its frame's size is then copied, not resampled.
QRectF snappedToPixels(const QRectF &rect)
{
    // Each edge is rounded on its own, so the width can change. Example: left 10.4 and right 20.6
    // become 10 and 21, a width of 11.
    const double left = std::round(rect.left());
    const double top = std::round(rect.top());
    return QRectF(left, top, std::round(rect.right()) - left, std::round(rect.bottom()) - top);
}

double sourceSecondsAt(double sourceStart, double localSeconds, double speed)
{
    // Under the frame grid an item can show in the frame its start falls in, a little before that
    // start, so a negative local time is held at the source start.
    return sourceStart + std::max(0.0, localSeconds) * speed;
}

// Motions of main-track items: photos only.
QMAVMotion::Pose mainPose(const Snapshot::MainClip &clip, double localSeconds)
{
    // Video clips on the main track get the default pose.
    if (!clip.isPhoto)
        return {};
    return QMAVMotion::poseAt(clip.item->animationType(), localSeconds, clip.length);
}

// The largest scale a motion reaches, so pictures are decoded sharp enough for it.
double motionHeadroom(int code)
{
    // Used as a factor on the decode size, so a zoomed-in or panned picture still has enough
    // pixels at its largest scale.
    switch (code) {
    case QMAVEffectCodes::MotionZoomIn:
    case QMAVEffectCodes::MotionZoomOut: return 1.25;
    case QMAVEffectCodes::MotionPanLeft:
    case QMAVEffectCodes::MotionPanRight:
    case QMAVEffectCodes::MotionPanUp:
    case QMAVEffectCodes::MotionPanDown: return 1.2;
    case QMAVEffectCodes::MotionPopIn: return 1.1;
    case QMAVEffectCodes::MotionPulse: return 1.08;
    default: return 1.0;
    }
}

} // namespace

QMAVCompositor::QMAVCompositor()
{
    // From one to four decode threads, whatever the machine reports; idle threads expire after
    // 5000 ms.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    m_pool.setExpiryTimeout(5000);
}

QMAVCompositor::~QMAVCompositor()
{
    // Blocks until every decode started on the pool has finished before the members go.
    m_pool.waitForDone();
}

void QMAVCompositor::setAbortFlag(const std::atomic_bool *flag)
{
    // Passed on to the frame sources, which read it during decodes.
    m_sources.setAbortFlag(flag);
}

QImage &QMAVCompositor::reusable(QImage &image, QSize size)
{
    // A picture still shared with a receiver, or of another size or format, is replaced instead of
    // written, so the receiver's copy is never touched and no old pixels are copied.
    if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached())
        image = QImage(size, QImage::Format_RGB32);
    return image;
}

QImage &QMAVCompositor::freeCanvas(QSize size)
{
    // A receiver down the line (an export's queue) holds the last pictures for a while: the first
    // canvas it has let go is written again, so that composing in order allocates nothing once as
    // many canvases exist as pictures are held at once.
    for (QImage &canvas : m_canvases)
        if (canvas.size() == size && canvas.format() == QImage::Format_RGB32 && canvas.isDetached())
            return canvas;
    // Canvases of another size are gone for good; beyond the bound the one composed longest ago
    // is left to its receiver.
    m_canvases.erase(std::remove_if(m_canvases.begin(), m_canvases.end(),
                                    [size](const QImage &canvas) { return canvas.size() != size; }),
                     m_canvases.end());
    // kCanvases bounds how many canvases of one size are kept; the oldest is dropped first.
    if (int(m_canvases.size()) >= kCanvases)
        m_canvases.erase(m_canvases.begin());
    m_canvases.emplace_back(size, QImage::Format_RGB32);
    return m_canvases.back();
}

void QMAVCompositor::releasePictures()
{
    // Frees every kept canvas and both transition buffers; the next compose allocates them again.
    m_canvases.clear();
    m_transitionA = QImage();
    m_transitionB = QImage();
}

double QMAVCompositor::transitionHalfLength(const QMAVRenderSnapshot &snapshot, int index)
{
    const auto &clips = snapshot.mainClips();
    // @p index is the clip before the cut, so the last clip (no next clip) and negative indices
    // have no transition.
    if (index < 0 || index + 1 >= int(clips.size()))
        return 0.0;
    if (!QMAVEffectCodes::isKnownTransition(clips[size_t(index)].item->transitionType()))
        return 0.0;
    // One second centred on the cut, shortened so that each clip gives at most half of itself:
    // the transitions at both ends of a clip then never overlap.
    return std::min({kTransitionSeconds / 2.0, clips[size_t(index)].length / 2.0,
                     clips[size_t(index) + 1].length / 2.0});
}

void QMAVCompositor::planFrame(const QMAVRenderSnapshot &snapshot, double seconds, QSize size, FramePlan &plan)
{
    // Called before any acquire of this frame, so the sources can tell this frame's requests from
    // earlier ones.
    m_sources.beginFrame();
    std::vector<Fetch> &fetches = plan.fetches;
    fetches.reserve(8);

    // 1–2. The main clip, or the two clips of a transition.
    const auto &clips = snapshot.mainClips();
    // A negative index (no main clip at this time) plans no main picture, and the frame below the
    // layers stays black.
    const int index = snapshot.mainClipIndexAt(seconds);
    if (index >= 0) {
        const auto &clip = clips[size_t(index)];
        int outgoing = -1;
        double half = 0.0;
        // The window of the transition after this clip, or of the one before it.
        const double afterHalf = transitionHalfLength(snapshot, index);
        const double beforeHalf = transitionHalfLength(snapshot, index - 1);
        // The transition after this clip is tested first; since each transition takes at most half
        // of a clip, the two windows cannot overlap.
        if (afterHalf > 0.0 && seconds >= clip.end() - afterHalf) {
            outgoing = index;
            half = afterHalf;
        } else if (beforeHalf > 0.0 && seconds < clip.start + beforeHalf) {
            outgoing = index - 1;
            half = beforeHalf;
        }
        if (outgoing >= 0) {
            const auto &a = clips[size_t(outgoing)];
            const auto &b = clips[size_t(outgoing) + 1];
            const double cut = a.end();
            plan.transitionCode = a.item->transitionType();
            // Example: a cut at 5.0 s with half 0.5 s at 5.25 s gives (5.25 − 4.5) / 1.0 = 0.75.
            plan.transitionProgress = std::clamp((seconds - (cut - half)) / (2.0 * half), 0.0, 1.0);
            // Each clip holds its last (first) picture on the far side of the cut.
            const double lastOfA = std::max(0.0, a.length - 1e-6);
            // mainPlans[0] is always the outgoing clip and [1] the incoming one, which is the
            // order compose hands them to the transition renderer.
            plan.mainPlans.push_back(planMain(a, std::min(seconds - a.start, lastOfA), size, fetches));
            plan.mainPlans.push_back(planMain(b, std::max(0.0, seconds - b.start), size, fetches));
        } else {
            plan.mainPlans.push_back(planMain(clip, seconds - clip.start, size, fetches));
        }
    }

    // 3. Picture layers.
    for (const auto &layer : snapshot.layers()) {
        // Layers are planned in the snapshot's order, which is the order drawLayers paints them,
        // bottom first.
        if (!showsInFrameAt(layer.start, layer.end(), seconds))
            continue;
        // Clamped because the grid can show a layer in a frame that starts before the layer does.
        const double local = std::max(0.0, seconds - layer.start);
        // Snapped to whole pixels so that a picture decoded at the frame's size can take
        // drawPicture's unscaled path.
        const QRectF frame = snappedToPixels(framePixels(layer.item->frame(), snapshot.playFrameSize(), size));
        // Videos are read at sourceStart + local × speed; for other layers the source time is 0.
        plan.layerPlans.push_back(planPicture(*layer.item, local, layer.length,
                                              layer.isVideo ? sourceSecondsAt(layer.sourceStart, local, layer.speed) : 0.0,
                                              frame, size, fetches));
    }

    // 6 (planned now, drawn last). Titles' background pictures.
    for (const auto &title : snapshot.titles()) {
        if (!showsInFrameAt(title.start, title.end(), seconds))
            continue;
        // A title is planned even without a background picture, so its text layers are still
        // drawn.
        TitlePlan titlePlan;
        titlePlan.title = &title;
        // A title's photo layer becomes a picture plan like any layer's; its decode joins the same
        // fetch list.
        if (const auto photo = title.item->photoLayer()) {
            const QRectF frame = snappedToPixels(framePixels(photo->frame(), snapshot.playFrameSize(), size));
            titlePlan.picture = planPicture(*photo, std::max(0.0, seconds - title.start), title.length, 0.0, frame, size, fetches);
        }
        plan.titles.push_back(titlePlan);
    }
}

QImage QMAVCompositor::composeNear(const QMAVRenderSnapshot &snapshot, double seconds, QSize size,
                                   double decodeSeconds, bool *exact)
{
    // A non-negative value switches runFetches to nearFrameAtTime; m_fetchesExact starts true and
    // is cleared by any fetch that fails or is not exact.
    m_nearDecodeSeconds = std::max(0.0, decodeSeconds);
    m_fetchesExact = true;
    QImage picture = compose(snapshot, seconds, size);
    // Reset to −1 so that later compose calls decode normally.
    m_nearDecodeSeconds = -1.0;
    if (exact)
        *exact = m_fetchesExact;
    return picture;
}

QImage QMAVCompositor::composeStill(const QMAVRenderSnapshot &snapshot, double seconds, QSize size)
{
    // Read by runFetches, which passes it to each source before decoding; cleared again after this
    // one call.
    m_still = true;
    QImage picture = compose(snapshot, seconds, size);
    m_still = false;
    return picture;
}

QImage QMAVCompositor::compose(const QMAVRenderSnapshot &snapshot, double seconds, QSize size)
{
    // An empty size returns a null picture without taking a canvas.
    if (size.isEmpty())
        return {};
    // The last picture's memory is used again once its receiver has let it go:
    // a fresh picture of this size every frame costs more than drawing it.
    QImage &out = freeCanvas(size);
    // Times that are not finite, negative, or at or past the end of the visual part give a black
    // frame.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds >= snapshot.visualEnd()) {
        out.fill(Qt::black);
        return out;
    }
    FramePlan plan;
    planFrame(snapshot, seconds, size, plan);
    // Every decode is finished before anything is drawn; the draw steps only read the fetched
    // frames.
    runFetches(plan.fetches);

    // The whole-canvas copy is tried only for a single clip; when it declines, the last branch
    // draws the clip over black.
    if (plan.mainPlans.size() == 1 && copyWholeMain(plan.mainPlans[0], plan.fetches, out)) {
        // The clip's picture is the canvas: nothing of the black shows.
    } else if (plan.mainPlans.size() == 2) {
        out.fill(Qt::black);
        // Each clip is drawn over black into its own buffer so that the transition renderer can
        // blend two complete pictures.
        QImage &a = reusable(m_transitionA, size);
        QImage &b = reusable(m_transitionB, size);
        a.fill(Qt::black);
        b.fill(Qt::black);
        drawMain(plan.mainPlans[0], plan.fetches, a);
        drawMain(plan.mainPlans[1], plan.fetches, b);
        // When the renderer does not handle the code, the frame cuts hard at the middle: the
        // outgoing clip up to 0.5, the incoming one from there.
        if (!QMAVTransitionRenderer::compose(plan.transitionCode, a, b, plan.transitionProgress, out))
            out = plan.transitionProgress < 0.5 ? a : b;
    } else {
        out.fill(Qt::black);
        // No clip, or a single clip that copyWholeMain declined, lands here.
        if (plan.mainPlans.size() == 1)
            drawMain(plan.mainPlans[0], plan.fetches, out);
    }

    {
        // The painter is scoped so that it ends before the filters write into the picture, with
        // the layers already in its pixels.
        QPainter painter(&out);
        drawLayers(painter, plan);
    }

    // 4. Filters over everything below them.
    for (const auto &filter : snapshot.filters())
        if (showsInFrameAt(filter.start, filter.end(), seconds))
            QMAVFilterRenderer::apply(filter.filterType, out, seconds);

    QPainter painter(&out);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    // 5. Overlays.
    for (const auto &overlay : snapshot.overlays())
        if (showsInFrameAt(overlay.start, overlay.end(), seconds))
            QMAVOverlayRenderer::paint(overlay.sourceName, painter, size, std::max(0.0, seconds - overlay.start));
    // Titles are painted last, over filters and overlays, so no filter changes them.
    drawTitles(painter, plan, snapshot, seconds, size);
    painter.end();
    return out;
}

void QMAVCompositor::drawLayers(QPainter &painter, const FramePlan &plan)
{
    // The hints only matter on the painter path; the unscaled path of drawPicture does not use
    // them.
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    for (const PicturePlan &layer : plan.layerPlans)
        drawPicture(layer, plan.fetches, painter);
}

QMAVCompositor::PlacedText QMAVCompositor::placeTitleText(const QMAVTextLayerItem &layer,
                                                          const QMAVRenderSnapshot::Title &title,
                                                          const QMAVRenderSnapshot &snapshot, double seconds, QSize size)
{
    PlacedText placed;
    const QSizeF playFrame = snapshot.playFrameSize();
    // The smaller of the two scales keeps text proportions when the output and the play frame
    // differ in aspect.
    const double scale = std::min(size.width() / std::max(1.0, playFrame.width()),
                                  size.height() / std::max(1.0, playFrame.height()));
    const QRectF frame = framePixels(layer.frame(), playFrame, size);
    const QMAVMotion::Pose pose = QMAVMotion::poseAt(layer.animationType(), seconds - title.start, title.length);
    // The frame is not snapped here, unlike picture layers; only the resting position is rounded
    // below.
    const QTransform placement = QMAVMotion::transformFor(pose, frame);
    // Only what the move brings onto the output is drawn: a frame far wider than the picture is
    // drawn as far as it lies on it.
    bool invertible = false;
    const QTransform back = placement.inverted(&invertible);
    if (!invertible)
        return placed;
    // The output rectangle mapped back into the frame's coordinates: the sprite is rendered only
    // for the part that lands on the picture.
    const QRectF visible = back.mapRect(QRectF(QPointF(0, 0), QSizeF(size)));
    const QMAVTextRenderer::Sprite &sprite = textSprite(layer, frame, scale, visible);
    // A sprite that renders empty places nothing; callers skip it by its null sprite.
    if (sprite.image.isNull())
        return placed;
    placed.sprite = &sprite;
    // The clip is in picture pixels (set before the move), so a Ken Burns move stays in place.
    placed.clip = pose.clipToFrame ? frame.adjusted(-sprite.margin, -sprite.margin, sprite.margin, sprite.margin)
                                   : QRectF();
    placed.at = frame.topLeft() - QPointF(sprite.margin, sprite.margin);
    // Only a pose without scale or turn is rounded, since a scaled or turned sprite is resampled
    // anyway.
    if (pose.scale == 1.0 && pose.turnDegrees == 0.0)
        placed.at = QPointF(std::round(placed.at.x()), std::round(placed.at.y())); // copied, not resampled
    // The sprite's offset is added after the rounding.
    placed.at += QPointF(sprite.offset);
    placed.placement = placement;
    placed.opacity = pose.opacity;
    return placed;
}

void QMAVCompositor::drawTitles(QPainter &painter, const FramePlan &plan, const QMAVRenderSnapshot &snapshot,
                                double seconds, QSize size)
{
    // 6. Titles: background picture, then each text layer.
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (const TitlePlan &titlePlan : plan.titles) {
        const Snapshot::Title &title = *titlePlan.title;
        // Only a title with a background photo has a picture plan with an item.
        if (titlePlan.picture.item)
            drawPicture(titlePlan.picture, plan.fetches, painter);
        for (const auto &layer : title.item->textArray()) {
            const PlacedText text = placeTitleText(*layer, title, snapshot, seconds, size);
            if (!text.sprite)
                continue;
            // At rest on whole pixels the text picture is laid over as it is, without the painter's threads.
            if (text.clip.isNull() && text.opacity == 1.0 && text.placement.isIdentity()
                && QMAVImageBlend::drawOver(painter, text.at, text.sprite->image))
                continue;
            painter.save();
            if (!text.clip.isNull())
                painter.setClipRect(text.clip);
            painter.setTransform(text.placement, true);
            painter.setOpacity(text.opacity);
            painter.drawImage(text.at, text.sprite->image);
            painter.restore();
        }
    }
}

std::vector<QRect> QMAVCompositor::drawnAreas(const FramePlan &plan, const QMAVRenderSnapshot &snapshot,
                                              double seconds, QSize size)
{
    std::vector<QRect> areas;
    const QRect whole(QPoint(0, 0), size);
    // Two pixels around everything for antialiased edges.
    auto add = [&](const QRectF &rect) {
        // chromaAligned adjusts each widened rectangle with the output size; empty results are
        // dropped.
        const QRect area = QMAVPictureConverter::chromaAligned(rect.toAlignedRect().adjusted(-2, -2, 2, 2), size);
        if (!area.isEmpty())
            areas.push_back(area);
    };
    auto addPicture = [&](const PicturePlan &picture) {
        // Pictures too small to draw (under half a pixel) add no area, as drawPicture skips them.
        if (!picture.item || !(picture.frame.width() >= 0.5 && picture.frame.height() >= 0.5))
            return;
        const QMAVMotion::Pose pose = QMAVMotion::poseAt(picture.item->animationType(), picture.localSeconds,
                                                         picture.lengthSeconds);
        // The frame's bounds after the motion's move; a pose clipped to its frame cannot reach
        // beyond that frame.
        QRectF bounds = QMAVMotion::transformFor(pose, picture.frame).mapRect(picture.frame);
        if (pose.clipToFrame)
            bounds = bounds.intersected(picture.frame);
        add(bounds);
    };
    for (const PicturePlan &layer : plan.layerPlans)
        addPicture(layer);
    for (const TitlePlan &titlePlan : plan.titles) {
        addPicture(titlePlan.picture);
        for (const auto &layer : titlePlan.title->item->textArray()) {
            const PlacedText text = placeTitleText(*layer, *titlePlan.title, snapshot, seconds, size);
            if (!text.sprite)
                continue;
            QRectF bounds = text.placement.mapRect(QRectF(text.at, QSizeF(text.sprite->image.size())));
            if (!text.clip.isNull())
                bounds = bounds.intersected(text.clip);
            add(bounds);
        }
    }
    // Overlapping areas become one, until none overlap.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i)
            for (size_t j = i + 1; j < areas.size() && !merged; ++j)
                if (areas[i].intersects(areas[j])) {
                    // The merged area is kept inside the output.
                    areas[i] = areas[i].united(areas[j]).intersected(whole);
                    areas.erase(areas.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
    }
    return areas;
}

void QMAVCompositor::drawCover(QPainter &painter, const FramePlan &plan, const QMAVRenderSnapshot &snapshot,
                               double seconds, QSize size)
{
    // Only the layers and titles, in the same order as compose, without main clip, filters or
    // overlays.
    drawLayers(painter, plan);
    drawTitles(painter, plan, snapshot, seconds, size);
}

bool QMAVCompositor::showsInFrameAt(double start, double end, double seconds)
{
    // Gives the frame-grid rule to callers outside this file.
    return ::showsInFrameAt(start, end, seconds);
}

QMAVCompositor::MainPlan QMAVCompositor::planMain(const Snapshot::MainClip &clip, double localSeconds, QSize out,
                                                  std::vector<Fetch> &fetches)
{
    MainPlan plan;
    plan.clip = &clip;
    plan.localSeconds = localSeconds;
    const QString path = clip.item->assetPath();
    // Photos are read at time 0; videos at the source time of the clip's local time.
    const double sourceSeconds = clip.isPhoto ? 0.0 : sourceSecondsAt(clip.sourceStart, localSeconds, clip.speed);
    QMAVFrameSource *source = m_sources.acquire(path, sourceSeconds);
    // Without a source the plan has no fetch, so drawMain draws nothing and the clip's area stays
    // black.
    if (!source)
        return plan;
    const QMAVMediaInfo &info = source->info();
    // The display size is the picture after the file's own rotation, the size that crop and fit
    // are worked out in.
    plan.upright = info.displaySize();
    if (plan.upright.isEmpty())
        return plan;

    const QMAVMainItem &item = *clip.item;
    const QRectF whole(QPointF(0, 0), QSizeF(plan.upright));
    plan.crop = whole;
    const QRectF crop = item.cropFrame();
    if (crop.width() > 0 && crop.height() > 0) {
        // The crop is stored in units of the item's scaled default size, y up; storedToUpright
        // maps it into upright pixels.
        const QSizeF measured(item.scaleSize().width() * item.defaultSize().width(),
                              item.scaleSize().height() * item.defaultSize().height());
        const QRectF mapped = storedToUpright(crop, measured, info.naturalSize, info.rotationDegrees)
                                  .intersected(whole);
        // A crop under one pixel on either side after clipping is ignored and the whole picture is
        // used.
        if (mapped.width() >= 1.0 && mapped.height() >= 1.0)
            plan.crop = mapped;
    }
    // The turn beyond the one that shows the file upright (which the frame source has made already).
    plan.turnDegrees = cleanDegrees(item.radians() + info.rotationDegrees * M_PI / 180.0);
    const double turn = plan.turnDegrees * M_PI / 180.0;
    const double c = std::abs(std::cos(turn));
    const double s = std::abs(std::sin(turn));
    // Bounding box of the turned crop. Example: a 1920×1080 crop turned 90° boxes to 1080×1920,
    // and a 1920×1080 output gives fit = min(1.78, 0.5625) = 0.5625.
    const double boxWidth = plan.crop.width() * c + plan.crop.height() * s;
    const double boxHeight = plan.crop.width() * s + plan.crop.height() * c;
    plan.fit = std::min(out.width() / boxWidth, out.height() / boxHeight);

    const double headroom = clip.isPhoto ? motionHeadroom(item.animationType()) : 1.0;
    // Never decoded above the upright size. Example: upright 3840×2160, fit 0.5, zoom motion 1.25
    // give 0.625, a decode of 2400×1350.
    const double decodeScale = std::min(1.0, plan.fit * headroom);
    Fetch fetch;
    fetch.source = source;
    fetch.path = path;
    fetch.seconds = sourceSeconds;
    fetch.size = cappedSize(QSizeF(plan.upright) * decodeScale, out);
    plan.fetch = int(fetches.size());
    fetches.push_back(fetch);
    return plan;
}

QRectF QMAVCompositor::croppedPart(const MainPlan &plan, const QImage &decoded)
{
    // Decoded frames may be smaller than the upright picture; the crop is scaled by the same
    // factor on each axis.
    const double kx = decoded.width() / double(plan.upright.width());
    const double ky = decoded.height() / double(plan.upright.height());
    return QRectF(plan.crop.x() * kx, plan.crop.y() * ky, plan.crop.width() * kx, plan.crop.height() * ky);
}

bool QMAVCompositor::drawsPlain(const MainPlan &plan)
{
    const QMAVMainItem &item = *plan.clip->item;
    // turnDegrees is exact 0 here for near-upright pictures because cleanDegrees snapped it.
    return plan.turnDegrees == 0.0 && !item.flipHorizontal() && !item.flipVertical()
           && mainPose(*plan.clip, plan.localSeconds).isResting();
}

bool QMAVCompositor::blursPicture(const QMAVMainItem &item)
{
    // A blur needs both an area and a level above 0.
    return !item.gaussAreas().isEmpty() && item.gaussLevel() > 0.0;
}

bool QMAVCompositor::changesColours(const QMAVMainItem &item)
{
    // Neutral values: contrast and saturation 1, brightness and hue 0.
    return !isNeutral(item.contrast(), 1.0) || !isNeutral(item.saturation(), 1.0) || !isNeutral(item.brightness(), 0.0)
           || !isNeutral(item.hue(), 0.0);
}

bool QMAVCompositor::changesPixels(const QMAVMainItem &item)
{
    return blursPicture(item) || changesColours(item);
}

QRect QMAVCompositor::plainPlace(const MainPlan &plan, const QRectF &cropped, const QImage &decoded, QSize target)
{
    const double kx = decoded.width() / double(plan.upright.width());
    const double ky = decoded.height() / double(plan.upright.height());
    // The crop's size in output pixels: decoded pixels back to upright pixels (÷ k), times fit.
    // Example: a whole 1920×1080 upright decoded at half size (k = 0.5) with fit 0.5 gives
    // 960×540.
    const QSize whole(int(std::lround(cropped.width() * plan.fit / kx)), int(std::lround(cropped.height() * plan.fit / ky)));
    // Centred by integer division, so an odd leftover pixel goes to the right or bottom.
    return QRect(QPoint((target.width() - whole.width()) / 2, (target.height() - whole.height()) / 2), whole);
}

bool QMAVCompositor::copyWholeMain(const MainPlan &plan, const std::vector<Fetch> &fetches, QImage &target)
{
    if (plan.fetch < 0 || !fetches[size_t(plan.fetch)].frame)
        return false;
    const QImage &decoded = fetches[size_t(plan.fetch)].frame->image;
    // Only a 32-bit picture of exactly the output size, with no blur, colour change, turn, mirror
    // or motion, is copied.
    if (decoded.size() != target.size() || decoded.depth() != 32 || changesPixels(*plan.clip->item) || !drawsPlain(plan))
        return false;
    const QRectF cropped = croppedPart(plan, decoded);
    // The crop must cover the whole decoded picture and the placement must fill the whole target,
    // so no black border would show.
    if (cropped != QRectF(decoded.rect()) || plainPlace(plan, cropped, decoded, target.size()) != target.rect())
        return false;
    // What drawMain's unscaled copy in the source mode writes, pixel for pixel, without the black first.
    const qsizetype line = qsizetype(target.width()) * 4;
    // Row by row, because the two pictures' line strides may differ even at equal widths.
    for (int y = 0; y < target.height(); ++y)
        std::memcpy(target.scanLine(y), decoded.constScanLine(y), size_t(line));
    return true;
}

void QMAVCompositor::drawMain(const MainPlan &plan, const std::vector<Fetch> &fetches, QImage &target)
{
    // A missing fetch or failed decode leaves the target as it is, black.
    if (plan.fetch < 0 || !fetches[size_t(plan.fetch)].frame)
        return;
    const QMAVMainItem &item = *plan.clip->item;
    const QImage &decoded = fetches[size_t(plan.fetch)].frame->image;
    const double kx = decoded.width() / double(plan.upright.width());
    const double ky = decoded.height() / double(plan.upright.height());
    const QRectF cropped = croppedPart(plan, decoded);

    const bool blurs = blursPicture(item);
    const bool colours = changesColours(item);
    // Without blur or colour changes the decoded frame is drawn as it is, with no copy.
    QImage picture = decoded;
    QRectF source = cropped;
    if (blurs || colours) {
        // Only the cropped part is copied, so blur and colour work touch no pixels that will not
        // show.
        const QRect copied = cropped.toAlignedRect().intersected(decoded.rect());
        picture = decoded.copy(copied);
        QMAVImageOps::ensure32Bit(picture);
        source = cropped.translated(-copied.topLeft());
        if (blurs) {
            // Strength: at 100 % a radius of a twentieth of the picture's shorter side.
            const double radius = item.gaussLevel() / 100.0 * std::min(decoded.width(), decoded.height()) / 20.0;
            const QSizeF measured(item.scaleSize().width() * item.defaultSize().width(),
                                  item.scaleSize().height() * item.defaultSize().height());
            const QMAVMediaInfo &info = fetches[size_t(plan.fetch)].source->info();
            for (const QRectF &area : item.gaussAreas()) {
                const QRectF upright = storedToUpright(area, measured, info.naturalSize, info.rotationDegrees);
                // Upright pixels into decoded pixels, then shifted by the copy's origin, since the
                // picture now starts at the crop.
                const QRectF scaled(upright.x() * kx - copied.x(), upright.y() * ky - copied.y(),
                                    upright.width() * kx, upright.height() * ky);
                QMAVImageOps::blurArea(picture, scaled.toAlignedRect(), radius);
            }
        }
        // Colours are changed after the blur, so blurred areas take the same colour change.
        if (colours)
            QMAVImageOps::applyColorMatrix(picture, QMAVImageOps::colorControls(item.contrast(), item.saturation(),
                                                                                item.brightness(), item.hue()));
    }

    const QMAVMotion::Pose pose = mainPose(*plan.clip, plan.localSeconds);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (drawsPlain(plan)) {
        // Upright and unmirrored: a straight (usually unscaled) copy into the centre.
        const QRect into = plainPlace(plan, cropped, decoded, target.size());
        // The target is black there: a premultiplied picture copied in is the
        // picture laid on black, without blending every pixel.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(into), picture, source);
        return;
    }
    QTransform transform;
    // Puts the crop's centre at the origin, so turning and mirroring happen about the centre.
    transform.translate(-source.x() - source.width() / 2.0, -source.y() - source.height() / 2.0);
    QTransform place;
    place.translate(target.width() / 2.0, target.height() / 2.0);
    place.rotate(-plan.turnDegrees); // anticlockwise on the screen
    place.scale(item.flipHorizontal() ? -1.0 : 1.0, item.flipVertical() ? -1.0 : 1.0);
    // Applied to points in reverse order of these calls: decoded pixels are scaled to output
    // pixels, mirrored, turned, then moved to the target's centre.
    place.scale(plan.fit / kx, plan.fit / ky);
    // The motion's transform acts last, about the whole target.
    transform = transform * place * QMAVMotion::transformFor(pose, QRectF(target.rect()));
    painter.setTransform(transform);
    painter.setOpacity(pose.opacity);
    // Drawn at the crop's top left in the shifted coordinates, so the crop's centre lands at the
    // target's centre.
    painter.drawImage(source.topLeft(), picture, source);
}

QMAVCompositor::PicturePlan QMAVCompositor::planPicture(const QMAVBaseStackItem &item, double localSeconds,
                                                        double lengthSeconds, double sourceSeconds,
                                                        const QRectF &frame, QSize out, std::vector<Fetch> &fetches)
{
    PicturePlan plan;
    plan.item = &item;
    plan.frame = frame;
    plan.localSeconds = localSeconds;
    plan.lengthSeconds = lengthSeconds;
    // Frames under half a pixel plan no fetch; drawPicture skips them too.
    if (!(frame.width() >= 0.5 && frame.height() >= 0.5))
        return plan;
    const QString path = item.assetPath();
    // Without a file, a photo layer is drawn from its image name as a generated background; other
    // items draw nothing.
    if (path.isEmpty()) {
        if (const auto *photo = dynamic_cast<const QMAVPhotoLayerItem *>(&item))
            plan.imageName = photo->imageName();
        return plan;
    }
    // A source that cannot be acquired leaves the plan without a fetch or image name, so nothing
    // is drawn.
    QMAVFrameSource *source = m_sources.acquire(path, sourceSeconds);
    if (!source)
        return plan;
    Fetch fetch;
    fetch.source = source;
    fetch.path = path;
    fetch.seconds = sourceSeconds;
    // Sized by the frame, not the file, with room for the motion's largest scale.
    fetch.size = cappedSize(frame.size() * motionHeadroom(item.animationType()), out);
    plan.fetch = int(fetches.size());
    fetches.push_back(fetch);
    return plan;
}

void QMAVCompositor::drawPicture(const PicturePlan &plan, const std::vector<Fetch> &fetches, QPainter &painter)
{
    // The same size test as planPicture, so an unplanned picture is never drawn.
    if (!plan.item || !(plan.frame.width() >= 0.5 && plan.frame.height() >= 0.5))
        return;
    QImage picture;
    if (plan.fetch >= 0) {
        if (const QMAVVideoFramePtr &frame = fetches[size_t(plan.fetch)].frame)
            picture = frame->image;
    } else if (!plan.imageName.isEmpty()) {
        // Generated backgrounds are cached by name and whole-pixel size.
        picture = shape(false, plan.imageName, plan.frame.size().toSize());
    }
    if (picture.isNull())
        return;
    const QString maskName = plan.item->maskImageName();
    if (!maskName.isEmpty()) {
        // The mask is made at the frame's rounded size, at least 1×1.
        const QSize size(std::max(1, int(std::lround(plan.frame.width()))),
                         std::max(1, int(std::lround(plan.frame.height()))));
        const QImage mask = shape(true, maskName, size);
        if (!mask.isNull())
            picture = QMAVShapeImages::cutByMask(picture, mask);
    }
    const QMAVMotion::Pose pose = QMAVMotion::poseAt(plan.item->animationType(), plan.localSeconds,
                                                     plan.lengthSeconds);
    const QTransform placement = QMAVMotion::transformFor(pose, plan.frame);
    // A picture decoded at its frame's size and at rest is laid over as it is, without the painter's threads.
    if (!pose.clipToFrame && pose.opacity == 1.0 && placement.isIdentity()
        && QSizeF(picture.size()) == plan.frame.size()
        && QMAVImageBlend::drawOver(painter, plan.frame.topLeft(), picture))
        return;
    painter.save();
    if (pose.clipToFrame)
        painter.setClipRect(plan.frame);
    painter.setTransform(placement, true);
    painter.setOpacity(pose.opacity);
    // Any other size is scaled into the frame by the painter.
    painter.drawImage(plan.frame, picture);
    painter.restore();
}

void QMAVCompositor::runFetches(std::vector<Fetch> &fetches)
{
    // Copied into the lambda so that pool threads do not read the members.
    const double near = m_nearDecodeSeconds;
    const bool still = m_still;
    auto fetchOne = [near, still](Fetch &fetch) {
        // With a near time the source may answer with a nearby frame and reports in exact whether
        // it hit the asked time.
        if (near >= 0.0) {
            fetch.frame = fetch.source->nearFrameAtTime(fetch.seconds, fetch.size, fetch.format, near, &fetch.exact,
                                                        &fetch.error);
        } else {
            fetch.source->setStillRequests(still);
            fetch.frame = fetch.source->frameAtTime(fetch.seconds, fetch.size, fetch.format, &fetch.error);
        }
    };
    // A still picture already read answers from its cache at once: handing it to
    // another thread would cost more than the answer.
    auto answersAtOnce = [](const Fetch &fetch) { return fetch.source->isValid() && fetch.source->info().isStill; };
    // Fetch 0 always runs on the calling thread; stills are answered there after it, and the rest
    // run on the pool.
    if (m_parallel && fetches.size() > 1) {
        std::vector<QFuture<void>> running;
        running.reserve(fetches.size() - 1);
        for (size_t i = 1; i < fetches.size(); ++i)
            if (!answersAtOnce(fetches[i]))
                running.push_back(QtConcurrent::run(&m_pool, fetchOne, std::ref(fetches[i])));
        fetchOne(fetches[0]);
        for (size_t i = 1; i < fetches.size(); ++i)
            if (answersAtOnce(fetches[i]))
                fetchOne(fetches[i]);
        // Waiting on every future before reading any result keeps the reads after all writes.
        for (QFuture<void> &future : running)
            future.waitForFinished();
    } else {
        for (Fetch &fetch : fetches)
            fetchOne(fetch);
    }
    for (const Fetch &fetch : fetches) {
        // Any fetch without a frame or without an exact answer clears the flag composeNear
        // reports.
        m_fetchesExact = m_fetchesExact && fetch.frame && fetch.exact;
        if (fetch.frame) {
            // A failure is logged once per path; a later success clears it, so a new failure is
            // logged again.
            m_reportedFailures.remove(fetch.path);
        } else if (!m_reportedFailures.contains(fetch.path)) {
            m_reportedFailures.insert(fetch.path);
            QMAVEditLog::openGLLog(QStringLiteral("no picture at %1 s from %2: %3")
                                       .arg(fetch.seconds)
                                       .arg(fetch.path, fetch.error));
        }
    }
}

QImage QMAVCompositor::shape(bool mask, const QString &name, QSize size)
{
    // The key holds the kind (mask or background), the name and the size, so one name at two sizes
    // is two entries.
    const QString key = QStringLiteral("%1|%2|%3x%4").arg(mask ? 'm' : 'b').arg(name).arg(size.width()).arg(size.height());
    const auto it = m_shapes.constFind(key);
    if (it != m_shapes.constEnd())
        return *it;
    // At the bound the whole cache is emptied before the new entry goes in.
    if (m_shapes.size() >= kMaximumCachedShapes)
        m_shapes.clear();
    // A null result is cached as well and returned for that key until the cache is next emptied.
    QImage image = mask ? QMAVShapeImages::maskImage(name, size) : QMAVShapeImages::backgroundImage(name, size);
    m_shapes.insert(key, image);
    return image;
}

const QMAVTextRenderer::Sprite &QMAVCompositor::textSprite(const QMAVTextLayerItem &layer, const QRectF &frame,
                                                           double scale, const QRectF &visible)
{
    // The key comes from the text renderer, so anything it uses to render changes the key.
    const QString key = QMAVTextRenderer::cacheKey(layer, frame, scale, visible);
    auto it = m_sprites.find(key);
    if (it == m_sprites.end()) {
        if (m_sprites.size() >= kMaximumCachedSprites)
            m_sprites.clear();
        it = m_sprites.insert(key, QMAVTextRenderer::render(layer, frame, scale, visible));
    }
    // The reference points into the hash and lasts only until the next insertion or clear, so each
    // placed text is used before the next one is placed.
    return *it;
}
