#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

/**
 * @brief Turns decoded pictures into upright RGB pictures of the size they are drawn at.
 *
 * libswscale scales straight into RGB (bilinear), in slices on one thread a
 * processor, at most kMaxConversionThreads, for pictures of 640x360 or more,
 * and on one thread for smaller ones. Pictures of 8-bit planar YUV scaled on
 * at most two threads are scaled by libswscale into YUV 4:2:2 instead and
 * turned into RGB by QMAVRgbConversion (see convertsThroughYuv). The result is
 * turned by the file's rotation.
 *
 * The scaler is made again only when what it converts changes, the 4:2:2
 * picture is kept while its size holds, and pictures nobody holds any more can
 * be given back (keepSpare): the next conversion of their size writes into
 * them rather than into fresh memory.
 *
 * Threads: not locked; one per frame source, on that source's thread.
 */
class QMAVFrameConverter
{
public:
    /**
     * @brief Pictures given back whose memory is kept for the next conversions: one, so a
     * source never holds more at once than its cache's and the one being converted.
     */
    static constexpr int kSparePictures = 1;
    static constexpr int kMaxConversionThreads = 4;
    /**
     * @brief Threads converting one picture of @p size on a machine of @p processors: one for
     * pictures below 640x360 (thumbnails, layers), otherwise one a processor, at most
     * kMaxConversionThreads.
     */
    static int conversionThreadCount(int processors, QSize size);
    /**
     * @brief Whether a picture of 8-bit planar YUV of @p source pixels shown at @p size goes
     * through YUV 4:2:2 and QMAVRgbConversion rather than straight to RGB in libswscale: when
     * it is scaled, on at most two conversion threads. The conversion to RGB is then a pass on
     * the calling thread, which costs less processor time than libswscale's RGB output; with
     * more threads libswscale's slices of RGB, all in parallel, finish the picture sooner. At
     * its own size libswscale's unscaled conversion is cheaper still and is what the export's
     * reading of the same samples gives. Both ways give the same pictures.
     */
    static bool convertsThroughYuv(int processors, QSize source, QSize size);

    /** @brief The turn the pictures get (the file's rotation: 0, 90, 180 or 270 degrees). */
    void setRotation(int degrees) { m_rotation = degrees; }

    /**
     * @brief @p frame as a picture of @p size (upright) in @p format (Format_RGB32 or
     * Format_ARGB32_Premultiplied); null with @p error when it cannot be converted.
     */
    QImage convert(const AVFrame *frame, QSize size, QImage::Format format, QString *error);

    /** @brief Keeps @p image's memory for a later conversion of its size, when nobody else holds it. */
    void keepSpare(QImage image);
    /** @brief Spare pictures held now. */
    int spareCount() const { return int(m_spares.size()); }
    /** @brief Lets the spare pictures, the scaler and its planar picture go; the next conversion makes them again. */
    void releaseMemory()
    {
        m_spares.clear();
        m_planar.reset();
        m_scaler.reset();
        m_scalerSetup = ScalerSetup();
    }

private:
    struct ScalerSetup
    {
        int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1;
        int width = 0, height = 0;
        int targetFormat = -1;      ///< BGRA, or YUV 4:2:2 that convertThroughYuv turns into RGB
        int threads = 0;
        int colourSpace = -1;       ///< the source's matrix (SWS_CS_*)
        bool fullRange = false;     ///< the source's samples span 0-255
        bool operator==(const ScalerSetup &) const = default;
    };

    /** 8-bit planar YUV: scaled to 4:2:2 at @p size by libswscale, then into RGB by QMAVRgbConversion. */
    QImage convertThroughYuv(const AVFrame *frame, AVPixelFormat source, QSize size, QImage::Format format,
                             bool fullRange, int processors, QString *error);
    /** The 4:2:2 picture the scaler writes into before the conversion to RGB, kept while its size holds. */
    AVFrame *planarPicture(QSize size);
    /** The scaler for @p setup, made again only when the setup changes; null when there is none. */
    SwsContext *scalerFor(const ScalerSetup &setup);
    /** A picture of @p size and @p format to convert into: a spare one when there is one. */
    QImage pictureToWrite(QSize size, QImage::Format format);

    int m_rotation = 0;
    QMAVFFmpeg::SwsPtr m_scaler;
    ScalerSetup m_scalerSetup;      ///< what m_scaler was made for
    QMAVFFmpeg::FramePtr m_planar;  ///< the scaler's YUV 4:2:2 output, written over by every conversion
    std::vector<QImage> m_spares;   ///< pictures nobody holds, written over by the next conversions
};
