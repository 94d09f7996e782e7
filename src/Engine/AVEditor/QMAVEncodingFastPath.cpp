/*
 * Decides, frame by frame, whether the encoder can take a clip's own decoded picture unchanged,
 * and if so prepares only what lies over it as YUV overlays instead of composing a whole RGB
 * picture. compose() asks the compositor for the frame's plan and tests it with
 * showsDecodedPicture(). It then decodes the main fetch and renumbers the other fetches so the
 * main one is not fetched twice. It draws layers and titles only over the areas the compositor
 * reports. The overlays are kept under a byte key from coverKey(), and a later frame with an
 * equal, non-empty key gets them again without drawing. Every other case falls back to
 * QMAVCompositor::compose().
 */
#include "Engine/AVEditor/QMAVEncodingFastPath.h"

#include "Engine/AVEditor/QMAVMotion.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"

#include <QPainter>

#include <cmath>

QMAVEncodingFastPath::QMAVEncodingFastPath(QMAVCompositor &compositor)
    : m_compositor(compositor)
{
}

bool QMAVEncodingFastPath::showsDecodedPicture(const QMAVRenderSnapshot &snapshot, double seconds, QSize size,
                                               const QMAVFramePlan &plan)
{
    // A transition between two clips has two main plans and must be blended, so only a single main
    // clip qualifies.
    if (plan.mainPlans.size() != 1)
        return false;
    const QMAVFramePlan::MainPlan &main = plan.mainPlans.front();
    // A negative fetch means there is no decoded picture to pass on, and a photo or an upright
    // size other than the output would need drawing.
    if (main.fetch < 0 || main.clip->isPhoto || main.upright != size)
        return false;
    const QMAVFramePlan::Fetch &fetch = plan.fetches[size_t(main.fetch)];
    // The decoded picture must already be the output size and unrotated, and the crop must be the
    // whole picture, e.g. exactly QRectF(0, 0, 1920, 1080) for 1920x1080 output.
    if (fetch.size != size || fetch.source->info().rotationDegrees != 0 || main.crop != QRectF(QPointF(0, 0), QSizeF(size)))
        return false;
    if (!QMAVCompositor::drawsPlain(main) || QMAVCompositor::changesPixels(*main.clip->item))
        return false;
    // A filter or overlay showing at this time changes the whole picture, so the composed path is
    // needed.
    for (const auto &filter : snapshot.filters())
        if (QMAVCompositor::showsInFrameAt(filter.start, filter.end(), seconds))
            return false;
    for (const auto &overlay : snapshot.overlays())
        if (QMAVCompositor::showsInFrameAt(overlay.start, overlay.end(), seconds))
            return false;
    return true;
}

QByteArray QMAVEncodingFastPath::coverKey(const QMAVFramePlan &plan, const QMAVRenderSnapshot &snapshot, double seconds,
                                          QSize size, const QMAVPictureConverter::Colour &colour, AVChromaLocation location)
{
    QByteArray key;
    // Appends the value's raw bytes, so pointers are compared by address and a key only matches
    // keys built in the same run.
    auto put = [&key](const auto &value) { key.append(reinterpret_cast<const char *>(&value), sizeof(value)); };
    // If scale, offset, turn, opacity or clipping differ between frames, the key differs and the
    // cover is drawn again.
    auto putPose = [&](const QMAVMotion::Pose &pose) {
        put(pose.scale);
        put(pose.offsetX);
        put(pose.offsetY);
        put(pose.turnDegrees);
        put(pose.opacity);
        put(pose.clipToFrame);
    };
    // A picture from a file is kept only when the file is a still; a video's picture changes.
    auto putPicture = [&](const QMAVFramePlan::PicturePlan &picture) {
        if (picture.fetch >= 0 && !plan.fetches[size_t(picture.fetch)].source->info().isStill)
            return false;
        put(picture.item);
        // The revision makes an edited item change the key even at the same address; a missing
        // item writes 0.
        put(picture.item ? picture.item->revision() : quint64(0));
        put(picture.frame);
        if (picture.item)
            putPose(QMAVMotion::poseAt(picture.item->animationType(), picture.localSeconds, picture.lengthSeconds));
        return true;
    };
    // A cover drawn for another snapshot object is not given again.
    put(&snapshot);
    put(snapshot.playFrameSize());
    put(size);
    put(colour);
    put(location);
    // Counts go in before the entries, so different splits of layers and titles cannot produce the
    // same bytes.
    put(plan.layerPlans.size());
    for (const QMAVFramePlan::PicturePlan &layer : plan.layerPlans)
        if (!putPicture(layer))
            return {};
    put(plan.titles.size());
    for (const QMAVFramePlan::TitlePlan &titlePlan : plan.titles) {
        const QMAVRenderSnapshot::Title &title = *titlePlan.title;
        put(title.item.get());
        put(title.item->revision());
        // A title's background is keyed only when it has an item.
        if (titlePlan.picture.item && !putPicture(titlePlan.picture))
            return {};
        // Text poses use the title's own time, e.g. seconds 12.5 with a title starting at 10 gives
        // 2.5.
        for (const auto &layer : title.item->textArray())
            putPose(QMAVMotion::poseAt(layer->animationType(), seconds - title.start, title.length));
    }
    return key;
}

QMAVEncodingFastPath::Picture QMAVEncodingFastPath::compose(const QMAVRenderSnapshot &snapshot, double seconds,
                                                            QSize size, const QMAVPictureConverter::Colour &colour)
{
    Picture result;
    // An empty size returns a Picture with neither decoded nor image set.
    if (size.isEmpty())
        return result;
    // NaN, negative or past-the-end times skip the fast path, and the compositor's compose()
    // handles them.
    if (std::isfinite(seconds) && seconds >= 0.0 && seconds < snapshot.visualEnd()) {
        QMAVFramePlan plan;
        m_compositor.planFrame(snapshot, seconds, size, plan);
        if (showsDecodedPicture(snapshot, seconds, size, plan)) {
            QMAVFramePlan::Fetch &main = plan.fetches[size_t(plan.mainPlans.front().fetch)];
            QString error;
            // A failed decode, whose error text is dropped here, falls through to the composed
            // picture.
            QMAVFFmpeg::FramePtr decoded = main.source->decodedFrameAtTime(main.seconds, &error);
            if (decoded && QMAVPictureConverter::takesAsItIs(*decoded, size, colour)) {
                // Nothing is composed while the decoder's pictures go out: what a transition or a
                // composed stretch before this one drew goes now, not at the end of the export.
                m_compositor.releasePictures();
                // Only the other pictures are fetched now; the main one is there already.
                std::vector<QMAVFramePlan::Fetch> others;
                // Example: fetches [A, M, B] with the main at index 1 become [A, B] with moved =
                // [0, -1, 1], so a layer that used fetch 2 now uses 1.
                std::swap(others, plan.fetches);
                std::vector<int> moved(others.size(), -1);
                for (size_t i = 0; i < others.size(); ++i)
                    if (int(i) != plan.mainPlans.front().fetch) {
                        moved[i] = int(plan.fetches.size());
                        plan.fetches.push_back(others[i]);
                    }
                for (QMAVFramePlan::PicturePlan &layer : plan.layerPlans)
                    layer.fetch = layer.fetch >= 0 ? moved[size_t(layer.fetch)] : -1;
                for (QMAVFramePlan::TitlePlan &title : plan.titles)
                    title.picture.fetch = title.picture.fetch >= 0 ? moved[size_t(title.picture.fetch)] : -1;
                // The decoded frame's chroma siting is part of the key because the overlays are
                // prepared for it.
                const QByteArray key = coverKey(plan, snapshot, seconds, size, colour, decoded->chroma_location);
                if (key.isEmpty() || key != m_keptCoverKey) {
                    // Cleared first so the kept vector holds only this frame's areas.
                    m_keptCover.clear();
                    m_keptCoverKey.clear();
                    // The remaining pictures must be decoded before drawCover() can draw them.
                    m_compositor.runFetches(plan.fetches);
                    for (const QRect &area : m_compositor.drawnAreas(plan, snapshot, seconds, size)) {
                        // Each area gets its own transparent image; the translation makes drawing
                        // in output coordinates land at the area's origin.
                        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
                        image.fill(Qt::transparent);
                        {
                            QPainter painter(&image);
                            painter.translate(-area.topLeft());
                            // The painter's scope closes before prepare(), so the image is
                            // finished when it is read.
                            m_compositor.drawCover(painter, plan, snapshot, seconds, size);
                        }
                        // An area for which prepare() gives nothing adds no overlay.
                        if (QMAVYuvOverlayPtr overlay = QMAVYuvOverlay::prepare(image, area.topLeft(), size, colour,
                                                                                decoded->chroma_location))
                            m_keptCover.push_back(std::move(overlay));
                    }
                    m_keptCoverKey = key;
                }
                // The kept overlays stay in m_keptCover for the next frame's comparison.
                result.overlays = m_keptCover;
                result.decoded = std::move(decoded);
                return result;
            }
        }
    }
    // A canvas is not drawn on again while its picture is held: the compositor draws on another one.
    result.image = m_compositor.compose(snapshot, seconds, size);
    return result;
}
