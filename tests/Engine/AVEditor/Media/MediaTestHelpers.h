/*
 * Builds and checks media files for the media tests. pixelChecksum hashes only the visible bytes
 * of each scan line. colourNear and describe test and print a single pixel. writeBytes is the one
 * writer behind randomFile and truncatedCopy, which make seeded noise files and cut-short copies
 * of real files. heicImage encodes a one-colour picture with libheif. Every file builder returns
 * an empty path on failure, which callers must check.
 */
#pragma once

#include "TestSupport/MediaFixtures.h"

#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <libheif/heif.h>

// Helpers shared by the media tests: picture checksums, colour checks, damaged files.
namespace MediaTestHelpers {

/** The MD5 of a picture's pixels (line padding left out). */
inline QByteArray pixelChecksum(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Bytes per line come from width times bit depth. A 240-wide 32-bit image hashes 960 bytes per
    // line even if bytesPerLine is padded, so padding bytes that may hold anything never change
    // the checksum.
    const int lineBytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), lineBytes));
    return hash.result().toHex();
}

inline bool colourNear(QRgb pixel, QColor expected, int tolerance = 16)
{
    // Alpha is ignored, and each colour channel may differ by up to the tolerance. (250, 10, 0)
    // passes as red (255, 0, 0) at the default 16.
    return std::abs(qRed(pixel) - expected.red()) <= tolerance
           && std::abs(qGreen(pixel) - expected.green()) <= tolerance
           && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

inline QString describe(QRgb pixel)
{
    // Alpha is printed last, after the three colour channels.
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).arg(qAlpha(pixel));
}

inline QString writeBytes(const QString &folder, const QString &name, const QByteArray &bytes)
{
    // The mkpath result is not checked; a folder that cannot be made surfaces as the open failure
    // below.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // Returns an empty string on a failed open or a short write, so callers can tell failure from
    // a written path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

inline QString randomFile(const QString &folder, const QString &name, int bytes, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so a failing case can be reproduced.
    QRandomGenerator generator(seed);
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &c : data)
        c = char(generator.bounded(256));
    return writeBytes(folder, name, data);
}

/** The first @p fraction of the file at @p source, written as @p name. */
inline QString truncatedCopy(const QString &source, const QString &folder, const QString &name, double fraction)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    // The length is truncated toward zero: half of a 1001-byte file keeps 500 bytes. A fraction
    // above 1 keeps the whole file, because left() stops at the end.
    return writeBytes(folder, name, all.left(int(all.size() * fraction)));
}

/**
 * A HEIC picture of one colour written with libheif's encoder; empty when this
 * libheif has no HEVC encoder (@p why tells).
 */
inline QString heicImage(const QString &folder, const QString &name, QColor color, QSize size, QString *why)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    QString path;
    // Frees only what was actually allocated; the context always exists. It is called once on each
    // return path.
    auto cleanUp = [&] {
        if (image)
            heif_image_release(image);
        if (encoder)
            heif_encoder_release(encoder);
        heif_context_free(context);
    };
    heif_error error = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    if (error.code != heif_error_Ok) {
        *why = QStringLiteral("libheif has no HEVC encoder: %1").arg(QString::fromUtf8(error.message));
        cleanUp();
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Rows are stepped by the stride libheif reports, not by width times 3, because a
            // plane's rows may be padded. Each pixel takes 3 interleaved 8-bit bytes.
            uint8_t *p = plane + y * stride + x * 3;
            p[0] = uint8_t(color.red());
            p[1] = uint8_t(color.green());
            p[2] = uint8_t(color.blue());
        }
    }
    // error keeps the result of whichever step failed last, encode or write, so the message below
    // names that step.
    error = heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    if (error.code == heif_error_Ok) {
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(name);
        // encodeName converts the path to the local 8-bit file-name encoding that the C API
        // expects.
        error = heif_context_write_to_file(context, QFile::encodeName(target).constData());
        if (error.code == heif_error_Ok)
            path = target;
    }
    if (path.isEmpty())
        *why = QStringLiteral("libheif could not encode: %1").arg(QString::fromUtf8(error.message));
    cleanUp();
    return path;
}

} // namespace MediaTestHelpers
