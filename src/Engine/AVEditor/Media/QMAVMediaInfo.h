#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

/**
 * @brief What the probe learnt about one media file.
 *
 * A value type; an empty answer has valid false and an error text. Sizes are
 * in pixels, rates in bits or samples per second, times in seconds from the
 * file's start. Fields of a missing stream keep their defaults.
 */
struct QMAVMediaInfo
{
    bool valid = false;
    QString error;                  ///< why the file could not be probed (valid false)

    QString containerFormat;        ///< demuxer or picture format name, e.g. "mov,mp4,m4a,3gp,3g2,mj2", "png"
    double durationSeconds = 0.0;   ///< 0 for stills and when unknown; no more than the data in the file holds
    /** What the header promises; more than durationSeconds when the file's data ends early. */
    double promisedSeconds = 0.0;
    int64_t bitRate = 0;            ///< overall data rate, bits per second; 0 when unknown

    bool isStill = false;           ///< a picture file (PNG, JPEG, GIF, HEIC…)

    bool hasVideo = false;          ///< first video stream (cover pictures do not count)
    int videoStreamIndex = -1;
    QString videoCodec;             ///< e.g. "h264", "hevc", "png"
    QSize naturalSize;              ///< stored picture size, sample aspect applied, before rotation
    int rotationDegrees = 0;        ///< clockwise turn that shows the picture upright: 0, 90, 180 or 270
    double frameRate = 0.0;         ///< nominal frames per second; 0 when unknown
    int64_t videoBitRate = 0;       ///< bits per second; 0 when unknown
    double videoDurationSeconds = 0.0;
    /** The decoded pictures' AVPixelFormat, -1 when unknown; their colour description as the
     *  stream gives it (AVColorRange, AVColorSpace, AVColorPrimaries, AVColorTransferCharacteristic;
     *  0 and 2 are "unspecified"). */
    int videoPixelFormat = -1;
    int videoColorRange = 0;
    int videoColorSpace = 2;
    int videoColorPrimaries = 2;
    int videoColorTransfer = 2;

    bool hasAudio = false;          ///< first audio stream
    int audioStreamIndex = -1;
    QString audioCodec;             ///< e.g. "aac", "mp3", "pcm_s16le"
    QString audioFormatID;          ///< four-character format id, e.g. "aac ", ".mp3", "lpcm"; empty when none fits
    int sampleRate = 0;
    int channels = 0;
    int64_t audioBitRate = 0;       ///< bits per second; 0 when unknown
    double audioDurationSeconds = 0.0;

    QImage artwork;                 ///< embedded cover picture (e.g. album art), null when none

    /** @brief The picture's size as shown: naturalSize turned by rotationDegrees. */
    QSize displaySize() const;
};

Q_DECLARE_METATYPE(QMAVMediaInfo)
