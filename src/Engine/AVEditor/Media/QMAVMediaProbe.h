#pragma once

#include "Engine/AVEditor/Media/QMAVMediaInfo.h"

struct AVFormatContext;
struct AVStream;
class QMAVInputFile;

/**
 * @brief Reads what a media file holds without decoding its pictures or sound.
 *
 * Files are untrusted input: a missing, unreadable, corrupt or hostile file
 * gives an answer with valid false and an error text, within the input
 * deadline (see QMAVInputFile). A sound stream at a sample rate no recording
 * has (below 8 kHz, above 768 kHz) makes the file unusable. A sound file whose
 * header claims more seconds than its bytes can hold at its codec's lowest
 * rate is read to its end: it is as long as its packets span (the header's
 * claim is kept as promisedSeconds), or refused when that read is cut off.
 * Stateless; callable from any thread.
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

    /** @brief Lowest and highest sample rate of a sound stream a recording can have; others are refused. */
    static constexpr int kLowestSampleRate = 8000;
    static constexpr int kHighestSampleRate = 768000;
    static constexpr bool isUsableSampleRate(int64_t rate) { return rate >= kLowestSampleRate && rate <= kHighestSampleRate; }

    /**
     * @brief Bits a second below which no sound stream of @p codec (an AVCodecID) can go at
     * this rate and channel count: exact for PCM and ADPCM, the lowest frame rate for MPEG
     * audio, a floor no codec reaches for any other.
     */
    static double lowestBitsPerSecond(int codec, int sampleRate, int channels);
    /** @brief The most seconds @p fileBytes can hold at @p bitsPerSecond (no limit for 0 or less). */
    static double mostSecondsHeld(int64_t fileBytes, double bitsPerSecond);
    /**
     * @brief The seconds the packets of stream @p index span, read from where @p input stands
     * to the file's end; negative when the reads were cut off or no packet could be read.
     * Every other stream is left unread.
     */
    static double packetSeconds(QMAVInputFile &input, int index);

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
