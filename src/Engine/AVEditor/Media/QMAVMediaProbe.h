#pragma once

#include "Engine/AVEditor/Media/QMAVMediaInfo.h"

struct AVFormatContext;
struct AVStream;

/**
 * @brief Reads what a media file holds without decoding its pictures or sound.
 *
 * Files are untrusted input: a missing, unreadable, corrupt or hostile file
 * gives an answer with valid false and an error text, within the input
 * deadline (see QMAVInputFile). Stateless; callable from any thread.
 */
class QMAVMediaProbe
{
public:
    /** @brief Probes the file at @p path (video, audio or still picture). */
    static QMAVMediaInfo probe(const QString &path);
    /** @brief The answer for a file already opened by libavformat (no still pictures). */
    static QMAVMediaInfo describe(const AVFormatContext *context);

    /**
     * @brief True when the first bytes of the file at @p path are those of a media
     * container or picture format (whether or not the rest can be read): tells a
     * damaged media file from one that is no media at all.
     */
    static bool looksLikeMedia(const QString &path);
    /**
     * @brief The seconds of the stream @p index whose samples lie wholly in the
     * first @p fileBytes bytes, from the container's index; negative when the
     * index does not reach past the file's end (nothing is missing) or is empty.
     */
    static double readableSeconds(const AVFormatContext *context, int index, int64_t fileBytes);

    /** @brief Index of the first video stream that is not a cover picture, or -1. */
    static int firstVideoStream(const AVFormatContext *context);
    /** @brief Index of the first audio stream, or -1. */
    static int firstAudioStream(const AVFormatContext *context);
    /** @brief Clockwise turn (0, 90, 180, 270) that shows the stream upright, from its display matrix or "rotate" tag. */
    static int rotationDegrees(const AVStream *stream);
    /** @brief The stream's nominal frame rate, 0 when unknown. */
    static double frameRate(const AVStream *stream);

private:
    static void readVideo(const AVFormatContext *context, int index, QMAVMediaInfo *info);
    static void readAudio(const AVFormatContext *context, int index, QMAVMediaInfo *info);
    static QImage readArtwork(const AVFormatContext *context);
};
