#pragma once

#include "Engine/AVEditor/QMAVFrameSourceCache.h"
#include "Engine/AVEditor/QMAVFramePlan.h"
#include "Engine/AVEditor/QMAVPictureConverter.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVTextRenderer.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <vector>

class QMAVMainItem;
class QPainter;

/**
 * @brief Composes the picture of a composition at one time, at any size.
 *
 * Layers from the bottom: the main-track clip (blur areas, crop, mirrors,
 * turn, colour controls, fitted with black around it; a photo's motion),
 * the transition across a cut, the picture layers in their frames (masks,
 * motions), the filters, the overlays and the titles. The preview composes
 * at `playFrameSize`, the export at its own size; frames and font sizes are
 * points of the snapshot's `playFrameSize`, scaled to the output. A time at
 * or past the visual end is black; the same snapshot, time and size always
 * give the same picture.
 *
 * One compositor belongs to one render (the player's worker, an export):
 * it owns that render's decoders (QMAVFrameSourceCache) and its caches of
 * drawn texts and shapes, so rendering frames in order decodes forward
 * without seeking. The pictures of one frame are decoded in parallel. Its
 * frame plan (QMAVFramePlan) and the drawing of what lies over the main clip
 * are open to the export's encoding fast path (QMAVEncodingFastPath), which
 * passes a clip's own decoded picture on where the frame allows it.
 *
 * Threads: not locked; one thread at a time. The snapshot may be shared with
 * other threads. A file that cannot be read shows nothing (black where it
 * would be) and is logged once ("ovrin.engine.render").
 */
class QMAVCompositor
{
public:
    QMAVCompositor();
    ~QMAVCompositor();
    QMAVCompositor(const QMAVCompositor &) = delete;
    QMAVCompositor &operator=(const QMAVCompositor &) = delete;

    /** @brief Reads stop while @p flag is set (an export being cancelled); the flag must outlive the compositor. */
    void setAbortFlag(const std::atomic_bool *flag);
    /** @brief Pictures are asked only forward in time (an export): see QMAVFrameSourceCache::setForwardOnly. */
    void setForwardOnly(bool forward) { m_sources.setForwardOnly(forward); }
    /** @brief Frame threads of each decoder opened from now on (0: FFmpeg chooses). */
    void setDecoderThreadCount(int count) { m_sources.setDecoderThreadCount(count); }
    /** @brief Decodes the pictures of one frame on several threads (default on). */
    void setParallelDecoding(bool parallel) { m_parallel = parallel; }

    /**
     * @brief The picture of @p snapshot at @p seconds of the timeline, @p size
     * pixels (Format_RGB32, opaque).
     */
    QImage compose(const QMAVRenderSnapshot &snapshot, double seconds, QSize size);
    /**
     * @brief compose() with the pictures of the clips as QMAVFrameSource::nearFrameAtTime
     * gives them within @p decodeSeconds each: for a pointer dragged through the
     * timeline. @p exact tells whether every picture was that of its time, so the
     * result is what compose() gives.
     */
    QImage composeNear(const QMAVRenderSnapshot &snapshot, double seconds, QSize size, double decodeSeconds,
                       bool *exact = nullptr);
    /**
     * @brief compose() of a single picture (a still: a release, a click), not one of
     * pictures in order: each clip's decoder may be drained for it
     * (QMAVFrameSource::setStillRequests) and is brought back by settle().
     */
    QImage composeStill(const QMAVRenderSnapshot &snapshot, double seconds, QSize size);
    /** @brief Brings back the decoders a still left drained (QMAVFrameSourceCache::settle). */
    bool settle() { return m_sources.settle(); }

    /** @brief Half the length of the transition across the cut after main clip @p index; 0 when it has none. */
    static double transitionHalfLength(const QMAVRenderSnapshot &snapshot, int index);
    /** @brief The longest transition: one second centred on the cut. */
    static constexpr double kTransitionSeconds = 1.0;

    const QMAVFrameSourceCache &sources() const { return m_sources; }

    /** @brief Canvases kept at most: the pictures a receiver may hold at once, and the one composed now. */
    static constexpr int kCanvases = 8;
    /** @brief Canvases kept now, held downstream or free (at most kCanvases). */
    int canvasCount() const { return int(m_canvases.size()); }
    /**
     * @brief Lets the canvases and a transition's pictures go (those a receiver still holds
     * stay its own): for a render that shows the decoder's pictures without composing for a
     * while (QMAVEncodingFastPath), so that what a transition composed goes when it ends.
     */
    void releasePictures();

    // ---- The frame plan, for the export's encoding fast path (QMAVEncodingFastPath)

    using Fetch = QMAVFramePlan::Fetch;
    using MainPlan = QMAVFramePlan::MainPlan;
    using PicturePlan = QMAVFramePlan::PicturePlan;
    using TitlePlan = QMAVFramePlan::TitlePlan;
    using FramePlan = QMAVFramePlan;

    /** @brief What the frame at @p seconds, @p size pixels, is made of; nothing fetched yet. */
    void planFrame(const QMAVRenderSnapshot &snapshot, double seconds, QSize size, FramePlan &plan);
    /** @brief Decodes the pictures of @p fetches (in parallel when allowed). */
    void runFetches(std::vector<Fetch> &fetches);
    /** @brief Draws the picture layers and the titles of @p plan, as compose() draws them over the main clip. */
    void drawCover(QPainter &painter, const FramePlan &plan, const QMAVRenderSnapshot &snapshot, double seconds,
                   QSize size);
    /** @brief Output pixels the layers and titles of @p plan may touch, as separate rectangles that do not overlap. */
    std::vector<QRect> drawnAreas(const FramePlan &plan, const QMAVRenderSnapshot &snapshot, double seconds, QSize size);
    /** @brief Upright, unmirrored and not moving: drawn as a straight copy. */
    static bool drawsPlain(const MainPlan &plan);
    /** @brief Blur areas or colour controls change the picture's pixels. */
    static bool changesPixels(const QMAVMainItem &item);
    /** @brief An item from @p start to @p end shows in the frame of the 30 fps grid that holds @p seconds. */
    static bool showsInFrameAt(double start, double end, double seconds);

private:
    void drawLayers(QPainter &painter, const FramePlan &plan);
    void drawTitles(QPainter &painter, const FramePlan &plan, const QMAVRenderSnapshot &snapshot, double seconds,
                    QSize size);
    /** A text layer of a title laid out on the output at one time; no sprite when it shows nothing. */
    struct PlacedText
    {
        const QMAVTextRenderer::Sprite *sprite = nullptr; ///< valid until the next textSprite()
        QTransform placement;
        QPointF at;     ///< where the sprite's top left goes, before the placement
        QRectF clip;    ///< null for none
        double opacity = 1.0;
    };
    PlacedText placeTitleText(const QMAVTextLayerItem &layer, const QMAVRenderSnapshot::Title &title,
                              const QMAVRenderSnapshot &snapshot, double seconds, QSize size);

    MainPlan planMain(const QMAVRenderSnapshot::MainClip &clip, double seconds, QSize out,
                      std::vector<Fetch> &fetches);
    void drawMain(const MainPlan &plan, const std::vector<Fetch> &fetches, QImage &target);
    /** When the main clip's picture is the whole of @p target unchanged, copies it there (no black first). */
    bool copyWholeMain(const MainPlan &plan, const std::vector<Fetch> &fetches, QImage &target);
    /** The part of @p decoded (the picture fetched for @p plan) that the crop keeps, in its pixels. */
    static QRectF croppedPart(const MainPlan &plan, const QImage &decoded);
    /** The clip's blur areas blur its picture. */
    static bool blursPicture(const QMAVMainItem &item);
    /** The clip's colour controls are not neutral. */
    static bool changesColours(const QMAVMainItem &item);
    /** Where a plain picture's @p cropped part lands in a target of @p target pixels. */
    static QRect plainPlace(const MainPlan &plan, const QRectF &cropped, const QImage &decoded, QSize target);
    PicturePlan planPicture(const QMAVBaseStackItem &item, double localSeconds, double lengthSeconds,
                            double sourceSeconds, const QRectF &frame, QSize out, std::vector<Fetch> &fetches);
    void drawPicture(const PicturePlan &plan, const std::vector<Fetch> &fetches, QPainter &painter);

    QImage shape(bool mask, const QString &name, QSize size);
    const QMAVTextRenderer::Sprite &textSprite(const QMAVTextLayerItem &layer, const QRectF &frame, double scale,
                                               const QRectF &visible);

    QMAVFrameSourceCache m_sources;
    QThreadPool m_pool;
    bool m_parallel = true;
    double m_nearDecodeSeconds = -1.0;  ///< composeNear's bound while it composes; below 0 the exact pictures
    bool m_still = false;               ///< composeStill is composing
    bool m_fetchesExact = true;         ///< every picture of the last runFetches was that of its time
    /** @brief @p image as an RGB32 picture of @p size, its memory kept when nobody else holds it. */
    static QImage &reusable(QImage &image, QSize size);

    /** @brief A canvas of @p size nobody else holds any more, or a new one kept among m_canvases. */
    QImage &freeCanvas(QSize size);

    std::vector<QImage> m_canvases;  ///< the pictures composed last; their memory is reused once nobody else holds it
    QImage m_transitionA, m_transitionB;  ///< the two clips of a transition
    QHash<QString, QImage> m_shapes;
    QHash<QString, QMAVTextRenderer::Sprite> m_sprites;
    QSet<QString> m_reportedFailures;
};
