#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

/**
 * @brief Small media operations on local files (file URLs), read through the
 * engine's media module: the media part of the settings facade (AppSettings
 * offers them under the same names). Callable from any thread; files are
 * untrusted input.
 */
class AppMediaOperations
{
public:
    AppMediaOperations() = delete;

    /** @brief The media's duration in seconds; 0 when the file gives none. */
    static float getMediaFileTime(const QUrl &fileUrl);
    /**
     * @brief The cover picture of a video: the frame at 1/600 s, upright, fitted
     * within 120 × 120 keeping its proportions (never enlarged); null when the
     * file gives no picture.
     */
    static QImage getCoverWithAssetUrl(const QUrl &fileUrl);
    /**
     * @brief Returns at once; in the background the image is encoded as JPEG at
     * quality 80 and written to @p path atomically (a reader sees the old file or
     * the whole new one). A null image or an unwritable path writes nothing, and
     * nothing is reported.
     */
    static void saveImage_toPath(const QImage &image, const QString &path);
    /** @brief The writing of saveImage_toPath, on the calling thread. */
    static void writeImage_toPath(const QImage &image, const QString &path);
    /** @brief YES when the media has at least one sound track. */
    static bool legalVideoFileWithUrl(const QUrl &fileUrl);
    /** @brief Plays the "success" sound of the resources (ToolFile::playSoundWithName). */
    static void playAudio();
};
