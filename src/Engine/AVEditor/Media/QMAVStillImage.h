#pragma once

#include "Engine/AVEditor/Media/QMAVMediaInfo.h"

#include <QImage>
#include <QString>

/**
 * @brief Reading of picture files: PNG, JPEG, GIF (first frame), BMP through
 * Qt's readers, HEIC and AVIF through libheif.
 *
 * Pictures come out upright (EXIF orientation and HEIF transforms applied) in
 * Format_ARGB32_Premultiplied. Files are untrusted: sizes are checked before
 * any pixel is decoded. Stateless; callable from any thread.
 */
class QMAVStillImage
{
public:
    /** @brief Largest side of a picture that is decoded at all. */
    static constexpr int kMaxSide = 16384;

    /** @brief True when the file's first bytes show a HEIF container libheif can read. */
    static bool isHeif(const QString &path);
    /** @brief True when the file is a picture this class can read (by content, not by name). */
    static bool isStill(const QString &path);

    /** @brief Fills @p info with the picture's format and upright size; false when it is no readable picture. */
    static bool probe(const QString &path, QMAVMediaInfo *info);
    /** @brief The decoded upright picture, or a null image with @p error set. */
    static QImage load(const QString &path, QString *error = nullptr);

private:
    static bool probeHeif(const QString &path, QMAVMediaInfo *info);
    static QImage loadHeif(const QString &path, QString *error);
};
