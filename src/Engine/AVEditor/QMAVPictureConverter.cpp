/*
 * Converts pictures into the encoder's YUV 4:2:0 frames of one fixed size and colour description.
 * RGB images go through a swscale context taken from a small cache keyed by both sizes and
 * formats. That context is set up with the output's matrix and range and writes into a pool frame
 * that newFrame tags with the output colour. Decoded frames must already match (takesAsItIs); when
 * there are overlays, they are copied into a pool frame and blended there. chromaAligned gives
 * callers the even-edged area that a blend touches.
 */
#include "Engine/AVEditor/QMAVPictureConverter.h"

#include "Engine/AVEditor/QMAVYuvOverlay.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <QRect>
#include <QSysInfo>

using namespace QMAVFFmpeg;

namespace {

// Format_RGB32 / ARGB32 are 0xAARRGGBB per 32-bit word: BGRA bytes on little-endian machines.
AVPixelFormat qtPixelFormat()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
}

// What swscale calls the matrix of a colour space; one it does not know is read as its default.
int matrixOf(AVColorSpace space)
{
    return space == AVCOL_SPC_RGB || space == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(space);
}

// Bicubic filtering applies when the sizes differ; accurate rounding and full horizontal chroma
// input trade speed for precision in the RGB-to-YUV step.
constexpr int kRgbToYuvFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP;

} // namespace

QMAVPictureConverter::Colour QMAVPictureConverter::Colour::of(const AVFrame &frame)
{
    Colour colour;
    colour.space = frame.colorspace;
    // YUVJ420P implies full range even when the tag is missing, so it counts as JPEG range; every
    // other value, unspecified included, becomes MPEG (limited).
    colour.range = frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P ? AVCOL_RANGE_JPEG
                                                                                              : AVCOL_RANGE_MPEG;
    colour.primaries = frame.color_primaries;
    colour.transfer = frame.color_trc;
    return colour;
}

QMAVPictureConverter::Colour QMAVPictureConverter::Colour::of(const QMAVMediaInfo &info)
{
    // A zeroed frame carrying only the probed fields lets both overloads share one rule for
    // reading the range.
    AVFrame described{};
    described.format = info.videoPixelFormat;
    described.color_range = AVColorRange(info.videoColorRange);
    described.colorspace = AVColorSpace(info.videoColorSpace);
    described.color_primaries = AVColorPrimaries(info.videoColorPrimaries);
    described.color_trc = AVColorTransferCharacteristic(info.videoColorTransfer);
    return of(described);
}

QMAVPictureConverter::QMAVPictureConverter(QSize size, const Colour &colour)
    : m_size(size)
    , m_colour(colour)
    , m_pool(size, kPixelFormat)
{
}

QMAVPictureConverter::~QMAVPictureConverter() = default;

bool QMAVPictureConverter::takesAsItIs(const AVFrame &frame, QSize size, const Colour &colour)
{
    return frame.format == kPixelFormat && frame.width == size.width() && frame.height == size.height()
           && Colour::of(frame) == colour && frame.data[0] && frame.data[1] && frame.data[2];
}

QRect QMAVPictureConverter::chromaAligned(const QRect &rect, QSize picture)
{
    const QRect clipped = rect.intersected(QRect(QPoint(0, 0), picture));
    if (clipped.isEmpty())
        return {};
    // Worked example in a 100x100 picture: a rect at (3,5) of 4x4 has right 6 and bottom 8. That
    // gives left 2, top 4, exclusive right (6+2)&~1 = 8 and exclusive bottom 10, so the result is
    // (2,4) of 6x6, covering every 2x2 chroma block the rect touches. At an odd picture edge the
    // clamp can leave an odd width or height.
    const int left = clipped.left() & ~1;
    const int top = clipped.top() & ~1;
    const int right = std::min(picture.width(), (clipped.right() + 2) & ~1);    // exclusive, even
    const int bottom = std::min(picture.height(), (clipped.bottom() + 2) & ~1);
    return QRect(left, top, right - left, bottom - top);
}

SwsContext *QMAVPictureConverter::scaler(QSize from, AVPixelFormat fromFormat, QSize to, AVPixelFormat toFormat)
{
    const auto key = std::make_tuple(from.width(), from.height(), int(fromFormat), to.width(), to.height(), int(toFormat));
    auto it = m_scalers.find(key);
    if (it != m_scalers.end())
        return it->second.get();
    // Once 16 contexts are held, all are freed before a new one is made. A pointer returned
    // earlier is then gone, so callers use the result at once and do not keep it.
    if (m_scalers.size() >= 16)
        m_scalers.clear();
    SwsPtr made(sws_getContext(from.width(), from.height(), fromFormat, to.width(), to.height(), toFormat,
                               kRgbToYuvFlags, nullptr, nullptr, nullptr));
    if (!made)
        return nullptr;
    // The source is full-range RGB with the default coefficients; the destination uses the
    // output's matrix and its range flag. Brightness is 0, and contrast and saturation are 1.0 in
    // 16.16 fixed point.
    const int *matrix = sws_getCoefficients(matrixOf(m_colour.space));
    const int *rgb = sws_getCoefficients(SWS_CS_DEFAULT);
    const int fullRange = m_colour.range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(made.get(), rgb, 1, matrix, fullRange, 0, 1 << 16, 1 << 16);
    return m_scalers.emplace(key, std::move(made)).first->second.get();
}

FramePtr QMAVPictureConverter::newFrame(QString *error)
{
    FramePtr frame = m_pool.take(error);
    if (!frame)
        return {};
    // Tagging each new frame with the output colour makes it carry the same description that
    // takesAsItIs compares against.
    frame->colorspace = m_colour.space;
    frame->color_range = m_colour.range;
    frame->color_primaries = m_colour.primaries;
    frame->color_trc = m_colour.transfer;
    return frame;
}

FramePtr QMAVPictureConverter::fromImage(const QImage &image, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("An empty picture was given");
        return {};
    }
    // Only RGB32 and ARGB32 have the 32-bit word layout that qtPixelFormat describes; any other
    // format is converted to RGB32 first.
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    SwsContext *context = scaler(source.size(), qtPixelFormat(), m_size, kPixelFormat);
    // A pool frame is taken only once a context exists, so a failed setup does not use one.
    FramePtr frame = context ? newFrame(error) : FramePtr();
    if (!context) {
        if (error)
            *error = QStringLiteral("Cannot set up the picture conversion");
        return {};
    }
    if (!frame)
        return {};
    // Packed RGB lives in a single plane, so the other planes and strides stay empty.
    const uint8_t *planes[4] = {source.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(source.bytesPerLine()), 0, 0, 0};
    // sws_scale returns the height of the written slice, and zero or less means nothing was
    // written.
    if (sws_scale(context, planes, strides, 0, source.height(), frame->data, frame->linesize) <= 0) {
        if (error)
            *error = QStringLiteral("Picture conversion failed");
        return {};
    }
    return frame;
}

FramePtr QMAVPictureConverter::withOverlays(FramePtr decoded, const std::vector<QMAVYuvOverlayPtr> &overlays,
                                            QString *error)
{
    if (!decoded || !takesAsItIs(*decoded)) {
        if (error)
            *error = QStringLiteral("The decoded picture does not suit the output");
        return {};
    }
    // Without overlays nothing is written, so the decoder's own frame can go straight to the
    // encoder.
    if (overlays.empty())
        return decoded;
    // A copy: the decoder keeps its own.
    FramePtr copy = m_pool.take(error);
    if (!copy)
        return {};
    // Samples first, then properties such as timestamps and colour tags; if either step fails, the
    // copy is dropped along with its error text.
    int rc = av_frame_copy(copy.get(), decoded.get());
    if (rc >= 0)
        rc = av_frame_copy_props(copy.get(), decoded.get());
    if (rc < 0) {
        if (error)
            *error = errorText("Cannot copy a picture", rc);
        return {};
    }
    // The reference to the decoder's frame is released before blending, as only the copy is needed
    // from here on.
    decoded.reset();
    for (const QMAVYuvOverlayPtr &overlay : overlays)
        if (overlay && !overlay->blendInto(*copy)) {
            if (error)
                *error = QStringLiteral("An overlay does not fit the picture");
            return {};
        }
    return copy;
}
