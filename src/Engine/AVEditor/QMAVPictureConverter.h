#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"
#include "Engine/AVEditor/Media/QMAVMediaInfo.h"
#include "Engine/AVEditor/QMAVFramePool.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class QMAVYuvOverlay;

/**
 * @brief Turns composed pictures into the encoder's pictures: YUV 4:2:0 of
 * one size, in one colour description.
 *
 * Three kinds of input: a whole RGB picture (converted once, with accurate
 * rounding and full chroma interpolation); a decoded picture that already is
 * what the encoder takes, handed on as it is; and such a decoded picture with
 * pictures drawn over parts of it (QMAVYuvOverlay), blended straight into its
 * samples (the rest keeps the clip's own samples). The pictures it makes come
 * from its own QMAVFramePool. RGB and YUV are related by
 * the matrix and range of the colour description, the same way the frame
 * source turns a decoded picture into RGB, so a round trip keeps the colours.
 *
 * Threads: one thread at a time per instance; instances are independent.
 */
class QMAVPictureConverter
{
public:
    /** @brief How the samples of a YUV picture are to be read (the tags the output carries). */
    struct Colour
    {
        AVColorSpace space = AVCOL_SPC_BT709;
        AVColorRange range = AVCOL_RANGE_MPEG;
        AVColorPrimaries primaries = AVCOL_PRI_BT709;
        AVColorTransferCharacteristic transfer = AVCOL_TRC_BT709;
        bool operator==(const Colour &other) const = default;
        /** @brief The description a decoded frame carries (an unknown range counts as limited). */
        static Colour of(const AVFrame &frame);
        /** @brief The description a probed file's pictures carry, read the same way. */
        static Colour of(const QMAVMediaInfo &info);
    };

    static constexpr AVPixelFormat kPixelFormat = AV_PIX_FMT_YUV420P;

    QMAVPictureConverter(QSize size, const Colour &colour);
    ~QMAVPictureConverter();
    QMAVPictureConverter(const QMAVPictureConverter &) = delete;
    QMAVPictureConverter &operator=(const QMAVPictureConverter &) = delete;

    QSize size() const { return m_size; }
    const Colour &colour() const { return m_colour; }

    /** @brief @p frame can go to the encoder unchanged: its format, size and colour are the output's. */
    bool takesAsItIs(const AVFrame &frame) const { return takesAsItIs(frame, m_size, m_colour); }
    static bool takesAsItIs(const AVFrame &frame, QSize size, const Colour &colour);

    /** @brief A new picture from an RGB32 or ARGB32 image of any size (scaled to the output). */
    QMAVFFmpeg::FramePtr fromImage(const QImage &image, QString *error);
    /**
     * @brief @p decoded (takesAsItIs) with @p overlays (prepared for the output's size and colour)
     * blended over it in order. Without overlays the same frame comes back; with them a copy (from
     * the pool), as decoded frames belong to the decoder.
     */
    QMAVFFmpeg::FramePtr withOverlays(QMAVFFmpeg::FramePtr decoded,
                                      const std::vector<std::shared_ptr<const QMAVYuvOverlay>> &overlays,
                                      QString *error);

    /** @brief The area of the picture an overlay at @p rect changes, widened to whole chroma samples. */
    static QRect chromaAligned(const QRect &rect, QSize picture);

private:
    SwsContext *scaler(QSize from, AVPixelFormat fromFormat, QSize to, AVPixelFormat toFormat);
    QMAVFFmpeg::FramePtr newFrame(QString *error);

    QSize m_size;
    Colour m_colour;
    QMAVFramePool m_pool;
    std::map<std::tuple<int, int, int, int, int, int>, QMAVFFmpeg::SwsPtr> m_scalers;
};
