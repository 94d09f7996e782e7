#pragma once

#include <QSize>
#include <QtGlobal>

/**
 * @brief How many threads an export runs and how many pictures it holds ahead
 * of the encoder, chosen together from the processors it may use and the
 * picture size.
 *
 * The encoder takes most of the processors' time; the decoders only have to
 * keep ahead of it. A decoder's frame threads each hold a picture of the
 * source (12 MB at 4K) and, past a few, add no speed when the encoder is busy,
 * so a decoder gets half the processors (at least two threads where there are
 * two processors, at most 16) instead of FFmpeg's one more than the processors. The
 * encoder keeps libx264's own choice (one and a half threads a processor,
 * fewer on short pictures). One converter per four processors (at least one,
 * at most four) blends layers or converts composed pictures. The pictures
 * ahead of the encoder are one a converter and two more, fewer where they
 * would take more than kPicturesAheadBytes (counted at 4 bytes a pixel, as a
 * composed RGB picture takes), never fewer than one a converter and one more.
 */
struct QMAVExportBudget
{
    int decoderThreads = 1;   ///< frame threads of each video decoder
    int converters = 1;
    int encoderThreads = 0;   ///< 0: libx264 chooses
    int picturesAhead = 2;

    /** @brief Bytes the pictures ahead of the encoder may take. */
    static constexpr qint64 kPicturesAheadBytes = qint64(64) << 20;
    static constexpr int kMostConverters = 4;
    /** @brief As many as FFmpeg starts by itself at most. */
    static constexpr int kMostDecoderThreads = 16;

    /** @brief The budget for @p processors (1 or more; fewer count as one) and pictures of @p size. */
    static QMAVExportBudget choose(int processors, QSize size);
    /** @brief The budget for the processors this process may run on (its affinity). */
    static QMAVExportBudget forThisMachine(QSize size);
};
