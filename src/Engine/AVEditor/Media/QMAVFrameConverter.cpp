/*
 * Converts decoded AVFrames into upright Qt pictures of a requested size. convert takes one of two
 * routes: libswscale straight to BGRA, or, for 8-bit planar YUV scaled on few threads, libswscale
 * into a reused YUV 4:2:2 frame followed by QMAVRgbConversion on the calling thread. Both routes
 * write into a 64-byte-aligned QImage, taken from the spare list when one of matching size, format
 * and stride is there, and the rotation is applied last. The scaler is cached together with the
 * ScalerSetup it was built from and is rebuilt only when a request's setup differs.
 */
#include "Engine/AVEditor/Media/QMAVFrameConverter.h"

#include "Engine/AVEditor/Media/QMAVRgbConversion.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QTransform>
#include <algorithm>

namespace {

// The deprecated full-range formats, as their plain formats plus a full-range flag.
AVPixelFormat plainFormat(AVPixelFormat format, bool *fullRange)
{
    // Each deprecated YUVJ format maps to its plain counterpart and sets *fullRange; any other
    // format passes through and leaves *fullRange as the caller set it from the frame's colour
    // range.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

// 8-bit planar YUV without alpha: scaled in YUV 4:2:2, then turned into RGB by QMAVRgbConversion.
bool scalesInYuv(AVPixelFormat format)
{
    // Only these six formats take the YUV route, and they are checked after plainFormat, so their
    // YUVJ forms qualify too.
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUV440P:
    case AV_PIX_FMT_YUV411P:
    case AV_PIX_FMT_YUV410P: return true;
    default: return false;
    }
}

// alignedImage's memory comes from av_malloc and must go back through av_free; QImage calls this
// once its last copy is destroyed.
void freeAligned(void *data)
{
    av_free(data);
}

int alignedStride(QSize size)
{
    // Four bytes a pixel rounded up to a multiple of 64: a width of 100 gives 400 bytes, aligned
    // to 448.
    return FFALIGN(size.width() * 4, 64);
}

// A picture whose lines start on 64-byte boundaries, so libswscale can use its vector code.
QImage alignedImage(QSize size, QImage::Format format)
{
    const int stride = alignedStride(size);
    // The size is multiplied in size_t so large pictures cannot overflow int; a failed allocation
    // gives a null picture, which callers report as out of memory.
    auto *data = static_cast<uchar *>(av_malloc(size_t(stride) * size_t(size.height())));
    if (!data)
        return {};
    // QImage uses the buffer without copying it; freeAligned receives data when the last shared
    // copy goes, which is what lets spare pictures keep their memory alive.
    return QImage(data, size.width(), size.height(), stride, format, &freeAligned, data);
}

// This release callback frees nothing, because the wrapped bytes belong to a QImage that outlives
// the AVFrame built around them in scaleInto.
void noRelease(void *, uint8_t *)
{
}

// Scales @p frame into @p target, the slices on the scaler's threads. The
// scaler reads the frame as @p format (the deprecated full-range formats as
// their plain ones).
bool scaleFrame(SwsContext *scaler, const AVFrame *frame, AVPixelFormat format, AVFrame *target)
{
    // A new reference to the caller's data lets the format field be changed without touching the
    // const frame it came from.
    QMAVFFmpeg::FramePtr source = QMAVFFmpeg::makeFrame();
    if (!source || av_frame_ref(source.get(), frame) < 0)
        return false;
    // The plain format is set so that a YUVJ frame matches the src_format the scaler was
    // initialised with.
    source->format = format;
    return sws_scale_frame(scaler, target, source.get()) >= 0;
}

// Converts @p frame into @p image (BGRA); the scaler writes into the picture's own memory, which it borrows.
bool scaleInto(SwsContext *scaler, const AVFrame *frame, AVPixelFormat format, QImage &image)
{
    QMAVFFmpeg::FramePtr target = QMAVFFmpeg::makeFrame();
    if (!target)
        return false;
    uint8_t *bits = image.bits();
    // Wrapping the picture's bytes in an AVBuffer makes the target look like an allocated frame,
    // so sws_scale_frame writes into those bytes instead of allocating its own.
    target->buf[0] = av_buffer_create(bits, size_t(image.sizeInBytes()), &noRelease, nullptr, 0);
    if (!target->buf[0])
        return false;
    target->data[0] = bits;
    // The picture's real stride is used, which is the aligned one whenever it comes from
    // pictureToWrite.
    target->linesize[0] = int(image.bytesPerLine());
    target->width = image.width();
    target->height = image.height();
    target->format = AV_PIX_FMT_BGRA;
    return scaleFrame(scaler, frame, format, target.get());
}

QImage turned(const QImage &image, int degrees)
{
    if (degrees == 0)
        return image;
    // A quarter turn swaps width and height; convert already scaled to the transposed size, so the
    // turned result has the requested size.
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

int QMAVFrameConverter::conversionThreadCount(int processors, QSize size)
{
    // 640x360 is 230400 pixels, the smallest area that gets more than one thread; 320x180 gets
    // one. The product is taken in qint64 so large sizes cannot overflow.
    if (qint64(size.width()) * size.height() < qint64(640) * 360)
        return 1;
    // Otherwise one thread a processor, kept between 1 and kMaxConversionThreads: 8 processors
    // give 4, and a reported count of 0 gives 1.
    return std::clamp(processors, 1, kMaxConversionThreads);
}

bool QMAVFrameConverter::convertsThroughYuv(int processors, QSize source, QSize size)
{
    // Example: 1920x1080 shown at 960x540 gets 2 threads on 2 processors and takes the YUV route,
    // but 4 threads on 8 processors and goes straight to RGB; a picture shown at its own size
    // never takes the YUV route.
    return source != size && conversionThreadCount(processors, size) <= 2;
}

SwsContext *QMAVFrameConverter::scalerFor(const ScalerSetup &setup)
{
    // Reuse needs every setup field to match, thread count and colour details included, because
    // all of them are fixed when the context is initialised.
    if (m_scaler && m_scalerSetup == setup)
        return m_scaler.get();
    // The old scaler is dropped before building, so a failure below leaves no scaler and an empty
    // setup, and the next call tries again.
    m_scaler.reset();
    m_scalerSetup = {};
    SwsContext *scaler = sws_alloc_context();
    if (!scaler)
        return nullptr;
    // Held by its handle at once, so every early return frees the half-built context.
    QMAVFFmpeg::SwsPtr owned(scaler);
    av_opt_set_int(scaler, "srcw", setup.sourceWidth, 0);
    av_opt_set_int(scaler, "srch", setup.sourceHeight, 0);
    av_opt_set_int(scaler, "src_format", setup.sourceFormat, 0);
    av_opt_set_int(scaler, "dstw", setup.width, 0);
    av_opt_set_int(scaler, "dsth", setup.height, 0);
    av_opt_set_int(scaler, "dst_format", setup.targetFormat, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0);
    // Slices of the picture on several threads, as FFmpeg's own scale filter does.
    av_opt_set_int(scaler, "threads", setup.threads, 0);
    // On failure the handle frees the context and null is returned; convert reports that as no
    // conversion.
    if (sws_init_context(scaler, nullptr, nullptr) < 0)
        return nullptr;
    // The source's matrix and range into full-range RGB; set once, it holds for every picture.
    // Scaling in YUV keeps the samples as they are.
    if (setup.targetFormat == AV_PIX_FMT_BGRA)
        sws_setColorspaceDetails(scaler, sws_getCoefficients(setup.colourSpace), setup.fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    // The scaler and its setup are stored only after initialisation and colour setup have both
    // run.
    m_scaler = std::move(owned);
    m_scalerSetup = setup;
    return scaler;
}

QImage QMAVFrameConverter::convert(const AVFrame *frame, QSize size, QImage::Format format, QString *error)
{
    const int rotation = m_rotation;
    // Example: a 1080x1920 request with a 90-degree rotation scales to 1920x1080, which the turn
    // at the end makes 1080x1920 again.
    const QSize scaled = (rotation == 90 || rotation == 270) ? size.transposed() : size;
    // The range is taken from the frame first; plainFormat then forces it true for the YUVJ
    // formats.
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(AVPixelFormat(frame->format), &fullRange);
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(source);
    // An unknown pixel format has no descriptor; this and empty dimensions are refused before any
    // scaler is built.
    if (!descriptor || frame->width <= 0 || frame->height <= 0) {
        if (error)
            *error = QStringLiteral("decoded picture has no usable format");
        return {};
    }
    // The processor count is read on the first call only and then reused for every picture.
    static const int processors = av_cpu_count();
    if (scalesInYuv(source) && convertsThroughYuv(processors, QSize(frame->width, frame->height), scaled))
        return turned(convertThroughYuv(frame, source, scaled, format, fullRange, processors, error), rotation);
    // Pictures with alpha are written as straight ARGB32; the other formats are written straight
    // in the requested format.
    const bool hasAlpha = descriptor->flags & AV_PIX_FMT_FLAG_ALPHA;
    // RGB sources have no YUV matrix, so the default coefficients stand in; any other value is
    // passed as it is to sws_getCoefficients.
    const int colourSpace = frame->colorspace == AVCOL_SPC_RGB ? SWS_CS_DEFAULT : int(frame->colorspace);
    // The thread count depends on the output size, so the same source drawn at a small and a large
    // size needs two different scalers.
    SwsContext *scaler = scalerFor({frame->width, frame->height, int(source), scaled.width(), scaled.height(),
                                    int(AV_PIX_FMT_BGRA), conversionThreadCount(processors, scaled), colourSpace,
                                    fullRange});
    if (!scaler) {
        if (error)
            *error = QStringLiteral("no conversion for this picture");
        return {};
    }

    // BGRA in memory is Qt's 32-bit ARGB; an opaque picture is its own premultiplied form.
    const QImage::Format written = hasAlpha ? QImage::Format_ARGB32 : format;
    // The picture comes from the spares when one fits, otherwise from new aligned memory.
    QImage image = pictureToWrite(scaled, written);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    if (!scaleInto(scaler, frame, source, image)) {
        if (error)
            *error = QStringLiteral("picture conversion failed");
        return {};
    }
    // Only pictures with alpha reach this step; they are converted from straight ARGB32 to the
    // requested premultiplied format or to RGB32.
    if (written != format)
        image = image.convertToFormat(format);
    return turned(image, rotation);
}

QImage QMAVFrameConverter::convertThroughYuv(const AVFrame *frame, AVPixelFormat source, QSize size,
                                          QImage::Format format, bool fullRange, int processors, QString *error)
{
    // The target is YUV 4:2:2 with colourSpace -1 and fullRange false, because libswscale only
    // scales the samples here; QMAVRgbConversion applies the matrix and range afterwards. These
    // fields also keep this setup from ever equalling a BGRA one.
    SwsContext *scaler = scalerFor({frame->width, frame->height, int(source), size.width(), size.height(),
                                    int(AV_PIX_FMT_YUV422P), conversionThreadCount(processors, size), -1, false});
    // The planar frame is requested only once a scaler exists.
    AVFrame *planar = scaler ? planarPicture(size) : nullptr;
    if (!scaler || !planar || !scaleFrame(scaler, frame, source, planar)) {
        if (error)
            *error = QStringLiteral("picture conversion failed");
        return {};
    }
    QImage image = pictureToWrite(size, format);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    const uint8_t *const planes[3] = {planar->data[0], planar->data[1], planar->data[2]};
    // Reads the three 4:2:2 planes and writes RGB straight into the picture's bytes at its aligned
    // stride, using the frame's matrix and the range convert found.
    QMAVRgbConversion::convertPicture(planes, planar->linesize, image.bits(), int(image.bytesPerLine()), size.width(),
                                      size.height(), QMAVRgbConversion::coefficients(frame->colorspace, fullRange));
    // The picture is returned unturned; convert applies the rotation.
    return image;
}

AVFrame *QMAVFrameConverter::planarPicture(QSize size)
{
    // The format is always 4:2:2, so the size alone decides whether the frame can be reused.
    if (m_planar && m_planar->width == size.width() && m_planar->height == size.height())
        return m_planar.get();
    m_planar = QMAVFFmpeg::makeFrame();
    if (!m_planar)
        return nullptr;
    m_planar->format = AV_PIX_FMT_YUV422P;
    m_planar->width = size.width();
    m_planar->height = size.height();
    // Planes are aligned to 64 bytes; on failure the frame is dropped so the next call allocates
    // again.
    if (av_frame_get_buffer(m_planar.get(), 64) < 0) {
        m_planar.reset();
        return nullptr;
    }
    return m_planar.get();
}

void QMAVFrameConverter::keepSpare(QImage image)
{
    // The caller's reference is gone: a copy left elsewhere keeps the picture shared.
    if (image.isNull() || !image.isDetached())
        return;
    // At most kSparePictures are kept: the oldest spare goes first, and its memory is freed when
    // this erase drops its last copy.
    if (int(m_spares.size()) >= kSparePictures)
        m_spares.erase(m_spares.begin());
    m_spares.push_back(std::move(image));
}

QImage QMAVFrameConverter::pictureToWrite(QSize size, QImage::Format format)
{
    // A spare matches only with the same size, format and aligned stride, the layout both
    // conversion routes write with.
    const qsizetype stride = alignedStride(size);
    for (auto it = m_spares.begin(); it != m_spares.end(); ++it)
        if (it->size() == size && it->format() == format && it->bytesPerLine() == stride) {
            // Moved out and erased, so the returned picture's memory is held by the caller alone.
            QImage image = std::move(*it);
            m_spares.erase(it);
            return image;
        }
    return alignedImage(size, format);
}
