#pragma once

#include <QString>
#include <QStringList>

/**
 * @brief Text and path helpers used all over the program: duration,
 * frame-time and byte-size texts, media kind by extension, folder test, file
 * name without extension and the MD5 text that names per-file cache folders.
 *
 * Pure functions of their arguments (isDirPath reads the file system); safe on
 * any thread. Numbers that are not finite, negative durations and durations
 * whose hour count would not fit an int are clamped (to 0 or to the largest
 * hour count) before any integer conversion.
 */
class NSStringExtension
{
public:
    NSStringExtension() = delete;

    /** @brief "HH:MM:SS" with hours, minutes and seconds truncated toward zero. */
    static QString convertDoubleDurationToString(double seconds);
    /** @brief "HH:MM:SS.FF" where FF counts twentieths of a second (0 to 19). */
    static QString convertDoubleToFrameString(double seconds);
    /** @brief "%4.1f <unit>" stepping up by 1024 through B, KB, MB, GB and TB (stays at TB). */
    static QString convertDoubleFileSizeToString(double bytes);

    /** @brief Extension (lower-cased) is "mov" or "mp4". */
    static bool isVideoType(const QString &path);
    /** @brief Extension (lower-cased) is "mp3", "caf", "wav", "aac", "aiff", "flac" or "m4a". */
    static bool isAudioType(const QString &path);
    /** @brief Extension (lower-cased) is "jpg", "jpeg", "png", "gif", "apng" or "heic". */
    static bool isImageType(const QString &path);
    /** @brief Every extension of the three kinds: the video, then the audio, then the picture ones, each in the order above. */
    static QStringList mediaExtensions();
    /** @brief Something exists at @p path and it is a folder. */
    static bool isDirPath(const QString &path);
    /** @brief The last path component without its extension. */
    static QString fileName(const QString &path);
    /** @brief 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes of @p text. */
    static QString md5(const QString &text);

    // Path pieces, with the usual rules: trailing separators are ignored, and
    // a name whose only dot is its first character has no extension.

    /** @brief "/a/b.mp4" → "b.mp4"; "/" → "/". */
    static QString lastPathComponent(const QString &path);
    /** @brief "/a/b.mp4" → "mp4"; "/a/b" and "/a/.hidden" → "". */
    static QString pathExtension(const QString &path);
    /** @brief "/a/b.mp4" → "/a/b". */
    static QString stringByDeletingPathExtension(const QString &path);
    /** @brief "/a/b.mp4" → "/a"; "/b" → "/"; "b" → "". */
    static QString stringByDeletingLastPathComponent(const QString &path);
    /** @brief Joins with one separator; an empty folder gives @p component. */
    static QString stringByAppendingPathComponent(const QString &folder, const QString &component);
};
