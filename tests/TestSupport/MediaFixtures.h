#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

/**
 * @brief Small media files made at test time with the ffmpeg command.
 *
 * Every maker returns the path it wrote, or an empty text when ffmpeg failed
 * (the failure is printed). Files are written below the given folder.
 */
namespace MediaFixtures {

/** @brief Runs ffmpeg with the given arguments (after "-y -v error"); true on success. */
bool runFfmpeg(const QStringList &arguments, QString *errorText = nullptr);

/** @brief An H.264 clip of a solid colour; with a 440 Hz tone when @p withAudio. */
QString solidVideo(const QString &folder, const QString &name, QColor color, double seconds,
                   QSize size = QSize(320, 240), bool withAudio = true, int fps = 30);

/** @brief An H.264 clip of FFmpeg's moving test pattern. */
QString testPatternVideo(const QString &folder, const QString &name, double seconds,
                         QSize size = QSize(320, 240), bool withAudio = true, int fps = 30,
                         int keyFrameInterval = 30);

/** @brief A sine tone (AAC in .m4a, PCM in .wav, by the name's extension). */
QString tone(const QString &folder, const QString &name, double seconds, int frequency = 440,
             int sampleRate = 48000, int channels = 2);

/** @brief A still picture of one colour (format by the name's extension). */
QString solidImage(const QString &folder, const QString &name, QColor color, QSize size = QSize(64, 48));

/**
 * @brief An H.264 clip of the moving test pattern with reordered (B) frames, so
 * decode order differs from presentation order.
 */
QString reorderedPatternVideo(const QString &folder, const QString &name, double seconds,
                              QSize size = QSize(320, 240), int fps = 30, int keyFrameInterval = 30);

/**
 * @brief A 2 s H.264 clip of the moving test pattern at 30 fps whose timestamps
 * jump by @p gapSeconds after picture @p gapAfter (so that picture shows for the
 * whole gap), one key frame, three B frames between P frames that nothing refers
 * to (picture 39 is such a B frame).
 */
QString timestampGapVideo(const QString &folder, const QString &name, int gapAfter, double gapSeconds,
                          QSize size = QSize(160, 120));

/**
 * @brief A video clip whose stored picture is red in its top half and blue in
 * its bottom half, marked with FFmpeg's "rotate" tag @p rotationDegrees (the
 * file then carries a display matrix; how it shows is what FFmpeg shows).
 */
QString rotatedVideo(const QString &folder, const QString &name, int rotationDegrees, double seconds = 1.0,
                     QSize size = QSize(320, 240));

/** @brief A GIF of two frames: @p first, then @p second. */
QString animatedGif(const QString &folder, const QString &name, QColor first, QColor second,
                    QSize size = QSize(64, 48));

/** @brief An animated PNG (APNG) of two frames: @p first, then @p second. */
QString animatedPng(const QString &folder, const QString &name, QColor first, QColor second,
                    QSize size = QSize(64, 48));

/**
 * @brief Sound made from an FFmpeg expression of t (e.g. "0.5*sin(2*PI*440*t)"),
 * the same in every channel, or one expression per channel separated by "|"
 * (commas inside escaped as "\,"); AAC in .m4a, PCM in .wav, MP3 in .mp3.
 */
QString audioExpression(const QString &folder, const QString &name, const QString &expression,
                        double seconds, int sampleRate = 48000, int channels = 2);

/** @brief An .m4a tone with an embedded cover picture of one colour. */
QString audioWithArtwork(const QString &folder, const QString &name, QColor color, double seconds = 1.0,
                         QSize artworkSize = QSize(64, 64));

/**
 * @brief A clip whose data ends early: a 25 fps test pattern of @p promisedSeconds
 * with its index at the start (so its header promises the whole length), cut
 * right after the last picture before @p keptSeconds (its readable length).
 * Without @p indexFirst the index stays at the end and is cut away with it.
 */
QString truncatedVideo(const QString &folder, const QString &name, double promisedSeconds, double keptSeconds,
                       bool indexFirst = true);

/**
 * @brief An MP3 (MPEG-1 layer III, 44.1 kHz mono, 128 kbit/s) of a tone lasting
 * @p seconds whose "Info" header claims @p claimedFrames frames of 1152 samples
 * (the encoder's own count when 0), so that its length by the header is what the
 * claim makes it.
 */
QString mp3ClaimingFrames(const QString &folder, const QString &name, double seconds, quint32 claimedFrames);

/**
 * @brief An AIFF of a 16-bit mono tone recorded at 8 kHz for @p seconds whose header
 * gives @p claimedRate as its sample rate.
 */
QString aiffClaimingRate(const QString &folder, const QString &name, double seconds, quint32 claimedRate);

/**
 * @brief Cuts the sound data of the WAV file at @p path (in place) after @p keptBytes;
 * with @p headerFollows the data chunk's size says so, otherwise it still gives the
 * whole length. False when the file has no data chunk.
 */
bool cutWavData(const QString &path, qint64 keptBytes, bool headerFollows);

} // namespace MediaFixtures
