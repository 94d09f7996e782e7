/*
 * Helpers for compositor tests. They express times in ticks of kEngineTimescale, append clips to
 * the shared builder's main track, build test videos by running ffmpeg, and measure pixels and
 * interleaved stereo samples. The video builders return an empty string when ffmpeg fails, so
 * callers test the path before using it. The measurement functions read only their arguments,
 * never the builder. snapshot() captures the shared builder's current state for the compositor to
 * read.
 */
#pragma once

// Shared by the compositor and mixer tests: small media made with ffmpeg,
// items registered with the real builder, pixel and sound measurements.

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "TestSupport/MediaFixtures.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QString>
#include <QUrl>

#include <cmath>
#include <vector>

namespace CompositionTestSupport {

// @p value is counted in ticks of kEngineTimescale, not in seconds.
inline CMTime at600(int64_t value)
{
    return CMTimeMake(value, kEngineTimescale);
}

inline CMTime seconds600(double seconds)
{
    // Seconds times kEngineTimescale, rounded to the nearest whole tick.
    return CMTimeMake(int64_t(std::llround(seconds * kEngineTimescale)), kEngineTimescale);
}

inline QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// A clip of @p path appended at the end of the builder's main track.
inline std::shared_ptr<QMAVVideoItem> appendMainClip(const QString &path)
{
    // Starting from zero puts the first clip at time 0 on an empty main track. Taking the maximum
    // end of all main items means their order in the list does not matter.
    CMTime end = at600(0);
    for (const QMAVBaseItemPtr &main : QMAVBuilder::sharedInstance().mainTrackItems())
        end = CMTimeMaximum(end, main->endTime());
    auto item = QMAVVideoItem::initWithAssetURL_atTime(url(path), end);
    QMAVBuilder::sharedInstance().addAsset(item);
    return item;
}

/** A clip whose picture has four quadrants: red top left, lime top right, blue bottom left, white bottom right. */
inline QString quadrantVideo(const QString &folder, const QString &name, QSize quarter = QSize(60, 60),
                             double seconds = 2.0)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    const QString size = QStringLiteral("%1x%2").arg(quarter.width()).arg(quarter.height());
    QStringList args;
    // Four lavfi colour inputs, each the size of one quarter, at 30 frames a second and @p seconds
    // long.
    for (const char *colour : {"red", "lime", "blue", "white"})
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("color=c=%1:s=%2:r=30:d=%3").arg(QLatin1String(colour), size).arg(seconds);
    // Inputs 0 and 1 side by side over 2 and 3, so the picture is twice the quarter each way
    // (60x60 quarters give 120x120). With qp 0 and yuv444p the encoding is lossless with
    // full-resolution chroma, so the quadrant colours survive.
    args << QStringLiteral("-filter_complex") << QStringLiteral("[0][1]hstack[top];[2][3]hstack[bottom];[top][bottom]vstack")
         << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
         << QStringLiteral("-qp") << QStringLiteral("0") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv444p") << path;
    return MediaFixtures::runFfmpeg(args) ? path : QString();
}

/** A silent clip that is @p first for its first second and @p second for its next one. */
inline QString twoColourVideo(const QString &folder, const QString &name, QColor first, QColor second)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // QColor::name() gives "#rrggbb", and mid(1) drops the '#' to form 0xrrggbb. The two 1-second
    // inputs are concatenated into one 2-second clip, and -g 15 puts a keyframe every 15 frames.
    const QStringList args{
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=0x%1:s=64x48:r=30:d=1").arg(first.name().mid(1)),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=0x%1:s=64x48:r=30:d=1").arg(second.name().mid(1)),
        QStringLiteral("-filter_complex"), QStringLiteral("[0][1]concat=n=2:v=1:a=0"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-g"), QStringLiteral("15"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path};
    return MediaFixtures::runFfmpeg(args) ? path : QString();
}

inline QRgb pixelAt(const QImage &image, double fx, double fy)
{
    // @p fx and @p fy are fractions of the size. The clamp keeps 1.0 inside the image: width 64
    // gives int(64.0) = 64, clamped to column 63.
    const int x = std::clamp(int(fx * image.width()), 0, image.width() - 1);
    const int y = std::clamp(int(fy * image.height()), 0, image.height() - 1);
    return image.pixel(x, y);
}

// Each of red, green and blue must be within @p tolerance on its own. Alpha is ignored.
inline bool near(QRgb pixel, QColor expected, int tolerance = 24)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
           && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

inline QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

inline QByteArray checksum(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Only width * 4 bytes of each row are hashed, leaving out line padding, so two images with
    // the same pixels but different strides give the same sum.
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 4));
    return hash.result().toHex();
}

/** Mean absolute difference of the colour channels of two pictures of one size, 0–255. */
inline double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Pictures of different sizes count as wholly different instead of being compared.
    if (x.size() != y.size())
        return 255.0;
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Divided by three channels per pixel. Example: a 2x2 pair where one pixel differs by 30 in
    // each channel gives 90 / 12 = 7.5.
    return sum / (3.0 * x.width() * x.height());
}

/** Pixels of @p image inside @p area that are not black. */
inline int litPixels(const QImage &image, const QRect &area, int threshold = 40)
{
    int count = 0;
    // The area is clipped to the image, so an area outside it counts 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel counts when its three channels together exceed @p threshold. Alpha is
            // ignored.
            if (qRed(p) + qGreen(p) + qBlue(p) > threshold)
                ++count;
        }
    return count;
}

/** Root-mean-square level of interleaved stereo frames [from, to). */
inline double rms(const std::vector<float> &samples, int from, int to)
{
    double sum = 0.0;
    int count = 0;
    // Frame n is samples 2n and 2n + 1, so frames [0, 2) read samples 0 to 3 of both channels. A
    // range past the buffer stops at its end, and an empty range gives 0.
    for (int i = from * 2; i < to * 2 && i < int(samples.size()); ++i, ++count)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return count ? std::sqrt(sum / count) : 0.0;
}

/** Frequency from the rising zero crossings of the left channel in [from, to). */
inline double frequency(const std::vector<float> &samples, int from, int to, int sampleRate = 48000)
{
    int first = -1, last = -1, crossings = 0;
    for (int i = from + 1; i < to && 2 * i < int(samples.size()); ++i) {
        // Left-channel samples sit at even indices. A rising crossing goes from a negative sample
        // to one that is zero or above.
        if (samples[size_t(2 * (i - 1))] < 0.f && samples[size_t(2 * i)] >= 0.f) {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // The crossings span crossings - 1 periods. Example: 11 crossings from frame 100 to frame 580
    // at 48000 Hz give 10 * 48000 / 480 = 1000 Hz. Fewer than two crossings give 0.
    return crossings > 1 ? double(crossings - 1) * sampleRate / double(last - first) : 0.0;
}

inline QMAVRenderSnapshotPtr snapshot()
{
    return QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
}

} // namespace CompositionTestSupport
