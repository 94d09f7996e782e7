#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

/**
 * @brief Small media operations on local files (file URLs), read through the
 * engine's media module: the media part of the settings facade (AppSettings
 * forwards to it under the same names). Callable from any thread; files are
 * untrusted input.
 */
class AppMediaOperations
{
public:
    AppMediaOperations() = delete;

    static float getMediaFileTime(const QUrl &fileUrl);
    static QImage getCoverWithAssetUrl(const QUrl &fileUrl);
    static void saveImage_toPath(const QImage &image, const QString &path);
    /** The writing of saveImage_toPath, on the calling thread. */
    static void writeImage_toPath(const QImage &image, const QString &path);
    static bool legalVideoFileWithUrl(const QUrl &fileUrl);
    static void playAudio();
};
