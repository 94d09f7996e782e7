/*
 * Produces catalogue pictures for the editor's looks: two procedurally painted sample scenes, and
 * a rendering of each filter, transition, overlay, mask, motion and title style drawn by the real
 * compositor. Every look opens a Stage, which clears the shared builder and puts sample pictures
 * into it as PNG files in a temporary folder. It then adds the item for the look and composes one
 * frame at a chosen time. The builder is a singleton, so only one Stage may be open at a time, and
 * stages must close before the next opens. maskLook recovers transparency by rendering twice, over
 * black and over white. motionLook blends several moments into one trail and paints a direction
 * cue over it.
 */
#include "CatalogueArt.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVImageOps.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVTextItem.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

using Codes = QMAVEffectCodes;

namespace {

/** A reproducible number in [0, 1) for @p index and channel @p salt (the skyline's lit windows). */
double hash01(int index, int salt)
{
    // Multiply and xor-shift rounds spread the bits of the index and salt. The low 24 bits,
    // divided by 2^24, then give a value from 0 up to just below 1. The same inputs always give
    // the same value, so the lit windows of the skyline are identical on every run.
    quint32 x = quint32(index) * 0x9E3779B1u + quint32(salt) * 0x85EBCA77u + 0x165667B1u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return double(x & 0xFFFFFF) / double(0x1000000);
}

CMTime at600(int64_t value)
{
    // value is counted in kEngineTimescale ticks, so at600(0) is time zero.
    return CMTimeMake(value, kEngineTimescale);
}

/**
 * One small composition in the shared builder: the sample pictures as files
 * of a temporary folder, the items of one look, and the compositor that draws
 * it. The builder is cleared when the stage opens and closes; shapes are drawn
 * in code meanwhile.
 */
class Stage
{
public:
    // m_ratio stores editFrameRatio() as it stands when the stage opens, and the destructor sets
    // the preview ratio back to that value. A temporary folder that cannot be made ends the
    // process, as do the later file and item failures.
    explicit Stage(int ratio)
        : m_ratio(QMAVDefaultSettings::editFrameRatio())
    {
        if (!m_folder.isValid()) {
            std::fprintf(stderr, "cannot make a temporary folder for the sample pictures\n");
            std::exit(1);
        }
        QMAVBuilder::sharedInstance().clear();
        QMAVBuilder::sharedInstance().setPreViewRatio(ratio);
        // Every named shape resource resolves to an empty image while the stage is open. The
        // destructor removes the provider again.
        QMAVShapeImages::setResourceProvider([](const QString &) { return QImage(); });
        m_compositor.setParallelDecoding(false);
    }
    ~Stage()
    {
        QMAVBuilder::sharedInstance().clear();
        QMAVBuilder::sharedInstance().setPreViewRatio(m_ratio);
        QMAVShapeImages::setResourceProvider({});
    }
    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;

    /** @brief @p picture as a lossless file of the stage. */
    QUrl file(const QImage &picture)
    {
        // The counter gives each picture a fresh name (picture-1.png, picture-2.png and so on), so
        // later pictures never overwrite earlier ones. PNG keeps the pixels exact.
        const QString path = m_folder.filePath(QStringLiteral("picture-%1.png").arg(++m_files));
        if (!picture.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write the sample picture %s\n", qPrintable(path));
            std::exit(1);
        }
        return QUrl::fromLocalFile(path);
    }

    /** @brief @p picture as a photo appended to the main track. */
    std::shared_ptr<QMAVPhotoItem> appendPhoto(const QImage &picture)
    {
        // The new photo starts where the latest main-track item ends, so successive calls lay
        // photos end to end. The first starts at zero. In transitionLook, b therefore starts
        // exactly at a's end, which makes the cut.
        CMTime end = at600(0);
        for (const QMAVBaseItemPtr &main : QMAVBuilder::sharedInstance().mainTrackItems())
            end = CMTimeMaximum(end, main->endTime());
        auto photo = QMAVPhotoItem::initWithAssetURL_atTime(file(picture), end);
        add(photo);
        return photo;
    }

    void add(const QMAVBaseItemPtr &item)
    {
        // A null item and an item the builder refuses are both fatal, so a look is never rendered
        // with a missing part.
        if (!item || !QMAVBuilder::sharedInstance().addAsset(item)) {
            std::fprintf(stderr, "the engine refused an item of a look\n");
            std::exit(1);
        }
    }

    /** @brief The picture space of layer frames: points of the stage's ratio. */
    QSizeF playFrameSize() const { return QMAVDefaultSettings::playFrameSize(); }

    // Each call captures the builder as it is now, so a snapshot taken after a setter reflects
    // that change.
    QMAVRenderSnapshotPtr snapshot() const { return QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()); }

    /** @brief The compositor's frame at @p seconds, @p size pixels. */
    QImage compose(double seconds, QSize size)
    {
        // A copy: the compositor draws its next frame into the same memory.
        return m_compositor.compose(*snapshot(), seconds, size).copy();
    }

private:
    int m_ratio;
    QTemporaryDir m_folder;
    int m_files = 0;
    QMAVCompositor m_compositor;
};

QImage solid(QSize size, const QColor &color)
{
    // RGB32 has no alpha, so the background is fully opaque.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// ---- direction cues of the motion tiles -------------------------------------------

/** A white arrow from @p from to @p to with a dark outline. */
void drawArrow(QPainter &p, QPointF from, QPointF to, double width)
{
    // back runs from the tip towards the tail with the head's length, so back.p2() is where the
    // shaft stops. This keeps the round-capped shaft from poking through the tip. The two barbs
    // leave the tip at 35 degrees either side of back, each 0.8 of the head length. With width 4
    // the head is 10.4 and each barb is 8.32.
    const double head = width * 2.6;
    QLineF back(to, from);
    back.setLength(head);
    const QLineF left = QLineF::fromPolar(head * 0.8, back.angle() + 35).translated(to);
    const QLineF right = QLineF::fromPolar(head * 0.8, back.angle() - 35).translated(to);
    QPainterPath path;
    path.moveTo(from);
    path.lineTo(back.p2());
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(left.p2());
    tip.lineTo(right.p2());
    tip.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The dark outline is drawn first: the shaft two pixels wider, and the tip's edge. The white
    // shaft and filled tip then go on top, leaving a thin dark rim around both.
    p.setPen(QPen(QColor(0, 0, 0, 110), width + 2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(QPen(QColor(0, 0, 0, 110), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tip);
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(tip);
    p.restore();
}

/** The cue of motion @p code over a tile of @p size: which way the picture goes. */
void drawMotionCue(QPainter &p, int code, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // The stroke scales with the tile width but never goes below 2; a 240-wide tile gets 8.
    const double stroke = std::max(2.0, w / 30);
    const QPointF c(w / 2, h / 2);
    switch (code) {
    // A circle with a diagonal slash stands for no motion.
    case Codes::MotionNone: {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, stroke));
        p.setBrush(Qt::NoBrush);
        const double r = h * 0.28;
        p.drawEllipse(c, r, r);
        p.drawLine(QPointF(c.x() - r * 0.7, c.y() + r * 0.7), QPointF(c.x() + r * 0.7, c.y() - r * 0.7));
        p.restore();
        break;
    }
    case Codes::MotionZoomIn:
        // Zoom in points two arrows from near the centre out to opposite corners; zoom out
        // reverses them to point inwards.
        drawArrow(p, c + QPointF(w * 0.14, h * 0.14), c + QPointF(w * 0.38, h * 0.36), stroke);
        drawArrow(p, c - QPointF(w * 0.14, h * 0.14), c - QPointF(w * 0.38, h * 0.36), stroke);
        break;
    case Codes::MotionZoomOut:
        drawArrow(p, c + QPointF(w * 0.4, h * 0.38), c + QPointF(w * 0.17, h * 0.17), stroke);
        drawArrow(p, c - QPointF(w * 0.4, h * 0.38), c - QPointF(w * 0.17, h * 0.17), stroke);
        break;
    case Codes::MotionPanLeft:
        drawArrow(p, QPointF(w * 0.8, h / 2), QPointF(w * 0.2, h / 2), stroke);
        break;
    case Codes::MotionPanRight:
        drawArrow(p, QPointF(w * 0.2, h / 2), QPointF(w * 0.8, h / 2), stroke);
        break;
    case Codes::MotionPanUp:
        drawArrow(p, QPointF(w / 2, h * 0.82), QPointF(w / 2, h * 0.18), stroke);
        break;
    case Codes::MotionPanDown:
        drawArrow(p, QPointF(w / 2, h * 0.18), QPointF(w / 2, h * 0.82), stroke);
        break;
    case Codes::MotionSlideInLeft:
        // Slide-in arrows sit at the edge the picture enters from: the left margin, or the bottom.
        drawArrow(p, QPointF(w * 0.02, h / 2), QPointF(w * 0.22, h / 2), stroke);
        break;
    case Codes::MotionSlideInBottom:
        drawArrow(p, QPointF(w / 2, h * 0.98), QPointF(w / 2, h * 0.8), stroke);
        break;
    case Codes::MotionSpinIn: {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const double r = h * 0.36;
        // Qt angles are in sixteenths of a degree and run counter-clockwise. The arc starts at the
        // top and sweeps 270 degrees through left and bottom, ending at the right. The arrow then
        // points upwards there, continuing the turn.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, 270 * 16);
        p.restore();
        drawArrow(p, QPointF(c.x() + r, c.y() + r * 0.2), QPointF(c.x() + r * 0.98, c.y() - r * 0.05), stroke);
        break;
    }
    default:
        // Fade, pop and pulse show in the picture itself.
        break;
    }
}

/** The moments (seconds into the layer) at which the trail of motion @p code is taken, the last one strongest. */
QList<double> motionMoments(int code, double lengthSeconds)
{
    // Unknown codes get the single moment zero. With no layer added, the frame at zero shows only
    // the dimmed background.
    switch (code) {
    case Codes::MotionZoomIn:
    case Codes::MotionZoomOut:
    case Codes::MotionPanLeft:
    case Codes::MotionPanRight:
    case Codes::MotionPanUp:
    case Codes::MotionPanDown:
        // Ken Burns moves run over the whole item.
        return {0.0, lengthSeconds * 0.5, lengthSeconds - 1.0 / kEngineTimescale};
    case Codes::MotionPulse:
        // The swell of one beat.
        return {0.0, Codes::kMotionLoopSeconds * 0.25};
    case Codes::MotionFadeIn:
        return {Codes::kMotionEntranceSeconds * 0.5};
    default:
        // Other entrances are taken at 20%, 45% and 100% of the entrance time, showing the picture
        // on its way in and then settled.
        if (Codes::isKnownMotion(code)) // entrances
            return {Codes::kMotionEntranceSeconds * 0.2, Codes::kMotionEntranceSeconds * 0.45,
                    Codes::kMotionEntranceSeconds};
        return {0.0};
    }
}

} // namespace

// ---- scenes --------------------------------------------------------------------------

QImage CatalogueArt::sceneA(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    const double w = size.width();
    const double h = size.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The new image is not cleared, but the gradient fills the whole rect. Below 0.7 of the height
    // it pads with its last colour, so every pixel is set.
    QLinearGradient sky(0, 0, 0, h * 0.7);
    sky.setColorAt(0, QColor(0x4F, 0xA8, 0xF0));
    sky.setColorAt(1, QColor(0xC9, 0xEC, 0xFF));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x66));
    p.drawEllipse(QPointF(w * 0.78, h * 0.22), h * 0.09, h * 0.09);
    // A cloud.
    p.setBrush(QColor(255, 255, 255, 230));
    // Three overlapping ellipses, each 1.2 times wider than tall, make the cloud.
    for (const auto &[cx, cy, r] : {std::tuple{0.22, 0.2, 0.06}, {0.27, 0.17, 0.075}, {0.32, 0.2, 0.055}})
        p.drawEllipse(QPointF(w * cx, h * cy), h * r * 1.2, h * r);
    QPainterPath far;
    far.moveTo(0, h * 0.62);
    far.lineTo(w * 0.18, h * 0.38);
    far.lineTo(w * 0.33, h * 0.55);
    far.lineTo(w * 0.5, h * 0.32);
    far.lineTo(w * 0.7, h * 0.56);
    far.lineTo(w * 0.85, h * 0.42);
    far.lineTo(w, h * 0.6);
    far.lineTo(w, h * 0.7);
    far.lineTo(0, h * 0.7);
    far.closeSubpath();
    p.fillPath(far, QColor(0x6F, 0x8F, 0xC0));
    // The snow cap's apex is the tallest peak of the far ridge, (0.5, 0.32).
    QPainterPath snow;
    snow.moveTo(w * 0.5, h * 0.32);
    snow.lineTo(w * 0.555, h * 0.386);
    snow.lineTo(w * 0.445, h * 0.386);
    snow.closeSubpath();
    p.fillPath(snow, QColor(0xF4, 0xF8, 0xFF));
    QPainterPath hills;
    hills.moveTo(0, h * 0.66);
    hills.cubicTo(w * 0.25, h * 0.54, w * 0.45, h * 0.7, w * 0.65, h * 0.62);
    hills.cubicTo(w * 0.8, h * 0.57, w * 0.9, h * 0.6, w, h * 0.63);
    hills.lineTo(w, h * 0.74);
    hills.lineTo(0, h * 0.74);
    hills.closeSubpath();
    p.fillPath(hills, QColor(0x4F, 0x9D, 0x69));
    QLinearGradient lake(0, h * 0.72, 0, h);
    lake.setColorAt(0, QColor(0x3C, 0x8D, 0xBC));
    lake.setColorAt(1, QColor(0x1F, 0x5F, 0x8B));
    p.fillRect(QRectF(0, h * 0.72, w, h * 0.28), lake);
    p.setBrush(QColor(255, 255, 255, 90));
    // Five ripples spaced across the lake, their heights staggered by i % 3, so the pattern
    // repeats every three ripples.
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(w * (0.1 + 0.17 * i), h * (0.8 + 0.03 * (i % 3)), w * 0.08, h * 0.012), 2, 2);
    // A pine on the left shore.
    QPainterPath pine;
    pine.moveTo(w * 0.12, h * 0.4);
    pine.lineTo(w * 0.18, h * 0.72);
    pine.lineTo(w * 0.06, h * 0.72);
    pine.closeSubpath();
    p.fillPath(pine, QColor(0x1E, 0x5B, 0x3A));
    p.fillRect(QRectF(w * 0.115, h * 0.72, w * 0.01, h * 0.04), QColor(0x5B, 0x3A, 0x1E));
    return image;
}

QImage CatalogueArt::sceneB(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    const double w = size.width();
    const double h = size.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.75);
    sky.setColorAt(0, QColor(0x2B, 0x1B, 0x4F));
    sky.setColorAt(0.55, QColor(0xB0, 0x3A, 0x6E));
    sky.setColorAt(1, QColor(0xFF, 0x9A, 0x5F));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD3, 0x6E));
    p.drawEllipse(QPointF(w * 0.5, h * 0.72), h * 0.2, h * 0.2);
    p.setBrush(QColor(0x1E, 0x14, 0x33));
    const double widths[] = {0.07, 0.1, 0.06, 0.09, 0.12, 0.07, 0.08, 0.1, 0.06, 0.08, 0.07};
    const double heights[] = {0.3, 0.45, 0.25, 0.55, 0.38, 0.62, 0.33, 0.48, 0.28, 0.42, 0.35};
    double x = 0;
    // Buildings are laid left to right until they pass the right edge, cycling through the 11
    // sizes. These widths add up to 0.9 of the width, so the twelfth building wraps to the first
    // size. With zero width the loop does not run.
    for (int i = 0; x < w; ++i) {
        const double bw = widths[i % 11] * w;
        const double bh = heights[i % 11] * h;
        // Each building runs from its roof down to the image's bottom: 0.78h - bh + bh + 0.22h =
        // h.
        const QRectF building(x, h * 0.78 - bh, bw, bh + h * 0.22);
        // The fill is reset on every building because the windows below switch the brush to
        // yellow.
        p.setBrush(QColor(0x1E, 0x14, 0x33));
        p.drawRect(building);
        p.setBrush(QColor(0xFF, 0xD8, 0x7A));
        // Window rows step 0.06h, starting 0.03h below the roof and stopping above 0.74h. Columns
        // step 0.3 of the building width inside 20% side margins. A window is lit when the hash of
        // its position, salted by the building index, exceeds 0.45.
        for (double wy = building.top() + h * 0.03; wy < h * 0.74; wy += h * 0.06)
            for (double wx = building.left() + bw * 0.2; wx < building.right() - bw * 0.2; wx += bw * 0.3)
                if (hash01(int(wx * 7 + wy * 13), i) > 0.45)
                    p.drawRect(QRectF(wx, wy, std::max(1.0, bw * 0.12), std::max(1.0, h * 0.025)));
        x += bw;
    }
    // A dark band covers the bottom tenth, hiding the building bases.
    p.fillRect(QRectF(0, h * 0.9, w, h * 0.1), QColor(0x14, 0x0D, 0x24));
    return image;
}

QImage CatalogueArt::scaled(const QImage &image, QSize size)
{
    // The aspect ratio is ignored, so the picture is stretched to fill size exactly.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- looks, drawn by the compositor ----------------------------------------------------

double CatalogueArt::transitionProgress(int code)
{
    // The progress at which each transition's sample frame is taken. Codes missing from the table
    // fall back to 0.5.
    static const QHash<int, double> progress = {
        {Codes::TransitionDissolve, 0.5},      {Codes::TransitionFadeThroughBlack, 0.3},
        {Codes::TransitionFadeThroughWhite, 0.3}, {Codes::TransitionWipeLeft, 0.45},
        {Codes::TransitionWipeRight, 0.45},    {Codes::TransitionWipeUp, 0.45},
        {Codes::TransitionWipeDown, 0.45},     {Codes::TransitionSlideLeft, 0.55},
        {Codes::TransitionSlideRight, 0.55},   {Codes::TransitionPushUp, 0.45},
        {Codes::TransitionPushDown, 0.45},     {Codes::TransitionZoomIn, 0.45},
        {Codes::TransitionZoomOut, 0.55},      {Codes::TransitionCircleOpen, 0.4},
        {Codes::TransitionClockWipe, 0.4},     {Codes::TransitionBlinds, 0.5},
        {Codes::TransitionPixelate, 0.35},     {Codes::TransitionBlurDissolve, 0.5},
    };
    return progress.value(code, 0.5);
}

bool CatalogueArt::overlayWantsDusk(const QString &name)
{
    // True only for these four overlay names.
    return name == Codes::OverlayBokeh || name == Codes::OverlaySparkles || name == Codes::OverlayFireflies
           || name == Codes::OverlayConfetti;
}

QImage CatalogueArt::filterLook(const QImage &scene, int code)
{
    // One photo with a filter item starting at zero. The frame is taken at kFilterSeconds at the
    // working size.
    Stage stage(QMAVDefaultSettings::kRatio16x9);
    stage.appendPhoto(scene);
    stage.add(QMAVFilterItem::initWithTitle_filterType_atTime(QString(), code, at600(0)));
    return stage.compose(kFilterSeconds, kWorkSize);
}

QImage CatalogueArt::transitionLook(const QImage &a, const QImage &b, int code, double progress)
{
    Stage stage(QMAVDefaultSettings::kRatio16x9);
    const auto first = stage.appendPhoto(a);
    stage.appendPhoto(b);
    // The transition type is set on the first photo before any snapshot is taken, so the half
    // length below and the composed frame both see it.
    first->setTransitionType(code);
    // The transition runs across the cut, centred on it.
    const double cut = first->endTime().seconds();
    const double half = QMAVCompositor::transitionHalfLength(*stage.snapshot(), 0);
    // Progress is clamped to 0 to 1 and mapped across the span from cut - half to cut + half. With
    // a cut at 3 s, a half of 0.5 s and progress 0.3, the frame is taken at 2.5 + 0.3 = 2.8 s.
    return stage.compose(cut - half + 2.0 * half * std::clamp(progress, 0.0, 1.0), kWorkSize);
}

QImage CatalogueArt::overlayLook(const QImage &scene, const QString &name)
{
    Stage stage(QMAVDefaultSettings::kRatio16x9);
    stage.appendPhoto(scene);
    stage.add(QMAVOverLayerItem::initWithSourceName_atTime(name, at600(0)));
    return stage.compose(kOverlaySeconds, kWorkSize);
}

QImage CatalogueArt::maskLook(const QImage &scene, const QString &name, int side)
{
    // The look is rendered twice, over black and over white, on a square stage. The masked layer
    // covers the whole play frame, so the background shows only where the mask removes the
    // picture. Both renders are converted to RGB32 so their scanlines can be read as QRgb.
    const QSize size(side, side);
    QImage looks[2];
    for (int white = 0; white < 2; ++white) {
        Stage stage(QMAVDefaultSettings::kRatio1x1);
        stage.appendPhoto(solid(size, white ? Qt::white : Qt::black));
        auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(stage.file(scaled(scene, size)), at600(0));
        layer->setFrame(QRectF(QPointF(0, 0), stage.playFrameSize()));
        layer->setMaskImageName(name);
        stage.add(layer);
        looks[white] = stage.compose(kFilterSeconds, size).convertToFormat(QImage::Format_RGB32);
    }
    // Over black the picture is its premultiplied colour; over white each
    // channel is lifted by what the mask lets through of the background.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        const auto *black = reinterpret_cast<const QRgb *>(looks[0].constScanLine(y));
        const auto *white = reinterpret_cast<const QRgb *>(looks[1].constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // lift is the mean channel difference between the two renders, rounded by the +1
            // before integer division. An opaque pixel looks the same on both, giving lift 0 and
            // alpha 255. A fully masked pixel goes from 0 to 255, giving lift (765 + 1) / 3 = 255
            // and alpha 0. Channels of 60 on black and 188 on white give lift 128 and alpha 127.
            const int lift = (qRed(white[x]) - qRed(black[x]) + qGreen(white[x]) - qGreen(black[x]) + qBlue(white[x])
                              - qBlue(black[x]) + 1) / 3;
            const int alpha = std::clamp(255 - lift, 0, 255);
            // Capping each channel at alpha keeps the pixel a valid premultiplied value, with no
            // channel above its alpha.
            line[x] = qRgba(std::min(qRed(black[x]), alpha), std::min(qGreen(black[x]), alpha),
                            std::min(qBlue(black[x]), alpha), alpha);
        }
    }
    return out;
}

QImage CatalogueArt::motionLook(const QImage &scene, int code)
{
    const QSize size = kChoiceWorkSize;
    // The full scene, dimmed by a translucent black fill, becomes the backdrop. The moving layer
    // on top then stands out.
    QImage dimmed = scaled(scene, size).convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&dimmed);
        p.fillRect(dimmed.rect(), QColor(0, 0, 0, 110));
    }
    Stage stage(QMAVDefaultSettings::kRatio4x3);
    stage.appendPhoto(dimmed);
    double length = 0.0;
    if (Codes::isKnownMotion(code)) {
        const QSizeF frame = stage.playFrameSize();
        // The layer takes the central quarter of the play frame, half its width and height. It is
        // fed the scene at half the working size to match. Its duration drives the moments of Ken
        // Burns motions.
        auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(stage.file(scaled(scene, size / 2)), at600(0));
        layer->setFrame(QRectF(frame.width() / 4, frame.height() / 4, frame.width() / 2, frame.height() / 2));
        layer->setAnimationType(code);
        stage.add(layer);
        length = layer->endTime().seconds() - layer->startTime().seconds();
    }
    QImage out;
    // The first moment is taken as is. Each later frame is blended into the trail so far with
    // QMAVImageOps::mix at 0.6.
    for (const double moment : motionMoments(code, length)) {
        const QImage frame = stage.compose(moment, size);
        if (out.isNull()) {
            out = frame;
        } else {
            QImage mixed(size, QImage::Format_RGB32);
            QMAVImageOps::mix(out, frame, 0.6, mixed);
            out = mixed;
        }
    }
    QPainter p(&out);
    drawMotionCue(p, code, QSizeF(size));
    // The painter is ended before out is returned, so the picture handed back carries the finished
    // cue.
    p.end();
    return out;
}

QImage CatalogueArt::titleLook(const QImage &scene, const QString &backgroundName, const QVariantList &elements)
{
    Stage stage(QMAVDefaultSettings::kRatio16x9);
    stage.appendPhoto(scene);
    QList<QMAVTextItemPtr> texts;
    // Each element is a property map describing one text item. The text items are grouped into one
    // rich-text item with the named background, starting at zero.
    for (const QVariant &element : elements)
        texts << QMAVTextItem::initWithDictionary(element.toMap());
    stage.add(QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QString(), backgroundName, texts, at600(0)));
    return stage.compose(kTitleSeconds, kWorkSize);
}

QImage CatalogueArt::maskPicture(const QString &name, int side)
{
    // The named mask is drawn in code as a square of side pixels.
    return QMAVShapeImages::drawnMask(name, QSize(side, side));
}

QImage CatalogueArt::textBackground(const QString &name, QSize size)
{
    // The named text background is drawn in code at the given size.
    return QMAVShapeImages::drawnBackground(name, size);
}
