#pragma once

#include "Engine/AVEditor/Media/QMAVDecoderCursor.h"
#include "Engine/AVEditor/Media/QMAVFFmpeg.h"
#include "Engine/AVEditor/Media/QMAVFrameConverter.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVKeyPictures.h"
#include "Engine/AVEditor/Media/QMAVMediaInfo.h"
#include "Engine/AVEditor/Media/QMAVVideoFrame.h"
#include "Platform/CMTime.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <list>
#include <memory>
#include <vector>

class QMAVKeyPictureReader;

/**
 * @brief Pictures of one media file by source time.
 *
 * The picture at time t is the frame whose presentation time p satisfies
 * p <= t < p(next); before the first frame the first one, past the last frame
 * the last one. A request goes to the key frame before t and decodes forward,
 * or, when t lies just ahead of what was decoded last, decodes forward without
 * seeking, so playback in order never seeks. Where p(next) lies is known from
 * the next picture, or, once the file's pictures have proved to end where
 * their durations say (QMAVFrameDurations), from the picture's own duration:
 * the picture of t is then answered as soon as it is decoded. Where the decoder
 * stands and the way to a picture are its QMAVDecoderCursor's; the pictures are
 * made upright RGB at the size asked for by its QMAVFrameConverter, and kept
 * here in a small cache of recent frames, bounded by a count
 * and by kCacheBudgetBytes of pixels: at preview sizes it keeps the whole
 * count, at export sizes fewer, and at the largest sizes only the latest.
 * A picture leaving the cache that nobody else holds any more lends its
 * memory to the next conversion of its size (kSparePictures at most), so
 * playing in order writes into memory already mapped rather than a fresh
 * allocation for every picture.
 *
 * Still pictures (PNG, JPEG, GIF's first frame, HEIC) are decoded once and
 * kept; every time gives the same picture.
 *
 * Threads: not locked inside. One thread at a time may use an instance
 * (typically one worker); the frames it returns may go to any thread. A
 * source that answers near requests may start a key-frame reader with a
 * thread and a decoder of its own, which ends with the source.
 */
class QMAVFrameSource
{
public:
    struct Statistics
    {
        int seeks = 0;          ///< seeks in the file
        int decodedFrames = 0;  ///< pictures taken from the decoder
        int cacheHits = 0;      ///< requests answered from the cache
        int fullRedecodes = 0;  ///< requests decoded again without skipping (a picture left out may have been the answer)
        int keyPictureHits = 0; ///< near requests answered by a kept key-frame picture
        int drainedAnswers = 0; ///< exact requests answered by draining the decoder (setStillRequests)
    };

    explicit QMAVFrameSource(const QString &path);
    ~QMAVFrameSource();
    QMAVFrameSource(const QMAVFrameSource &) = delete;
    QMAVFrameSource &operator=(const QMAVFrameSource &) = delete;

    /** @brief Decoder threads (0: FFmpeg chooses by the machine); takes effect at open. */
    void setDecoderThreadCount(int count) { m_threadCount = count; }
    /** @brief How many converted frames the cache keeps at most (at least 1; see kCacheBudgetBytes). */
    void setCacheCapacity(int frames);

    /**
     * @brief Requests only go forward in time (an export): the cache keeps the latest picture
     * alone (a request of it again is answered from there, nothing behind it ever is), whose
     * memory the next conversion takes when nobody else holds it any more, and a
     * request for the decoder's own picture (decodedFrameAtTime) lets every converted picture,
     * spare and scaler go, so that the pictures converted while another clip was laid over this one
     * (a transition) go when it ends.
     */
    void setForwardOnly(bool forward);
    /** @brief Converted pictures kept now (the cache and the converter's spares), for tests. */
    int keptPictures() const { return int(m_cache.size()) + m_converter.spareCount(); }

    /** @brief Pixel bytes beyond which the cache keeps no frame but the latest: 8 frames of 1280x720. */
    static constexpr qsizetype kCacheBudgetBytes = qsizetype(32) << 20;
    /** @brief See QMAVFrameConverter::kSparePictures. */
    static constexpr int kSparePictures = QMAVFrameConverter::kSparePictures;
    static constexpr int kMaxConversionThreads = QMAVFrameConverter::kMaxConversionThreads;
    /** @brief See QMAVFrameConverter::conversionThreadCount. */
    static int conversionThreadCount(int processors, QSize size)
    {
        return QMAVFrameConverter::conversionThreadCount(processors, size);
    }
    /** @brief See QMAVFrameConverter::convertsThroughYuv. */
    static bool convertsThroughYuv(int processors, QSize source, QSize size)
    {
        return QMAVFrameConverter::convertsThroughYuv(processors, source, size);
    }
    /**
     * @brief Whether the exact requests from now on ask for single pictures (a still: a
     * release, a click), not for pictures in order. Once the file's durations hold, such a
     * request feeds the decoder up to the packet of its own picture and then drains it, so
     * the pictures that would follow are not decoded first (a frame-threaded decoder holds
     * back a picture until more are in flight). The decoder then stands at the end of its
     * input: settle() brings it back to the picture, so that playing on from there goes on
     * in order; until then the next request that moves the decoder seeks. A picture up to
     * four on from where the decoder stands (a step), or just after a drained answer not yet
     * settled, is decoded to undrained, so that steps go on in order.
     */
    void setStillRequests(bool still) { m_stillRequests = still; }
    /**
     * @brief A drained answer left the decoder to be brought back to its picture (settle). A
     * request answered without moving the decoder (from the cache, a kept key picture or the
     * pictures at hand) leaves it owed.
     */
    bool needsSettling() const { return m_cursor.needsSettling(); }
    /**
     * @brief Decodes the way to the picture of the last drained answer again, undrained, so
     * that the decoder stands there as after any request; nothing is converted. Cut off by
     * the abort flag like any read. True when the decoder stands there (or nothing was owed).
     */
    bool settle() { return m_cursor.settle(); }
    /** @brief While @p flag is set, reads stop and requests fail. The flag must outlive the source. */
    void setAbortFlag(const std::atomic_bool *flag);

    /** @brief Opens the file; frameAtTime opens on first use too. False with @p error when it has no pictures. */
    bool open(QString *error = nullptr);
    bool isValid() const { return m_opened && m_valid; }
    const QString &path() const { return m_path; }
    /** @brief The probe of the file (valid after open). */
    const QMAVMediaInfo &info() const { return m_info; }

    /**
     * @brief The picture shown at @p seconds from the file's start.
     * @param size output size in pixels, upright; empty: the picture's display size.
     * @param format Format_ARGB32_Premultiplied or Format_RGB32.
     * @return null with @p error set when the file gives no picture.
     */
    QMAVVideoFramePtr frameAtTime(double seconds, QSize size = QSize(),
                                  QImage::Format format = QImage::Format_ARGB32_Premultiplied,
                                  QString *error = nullptr);
    QMAVVideoFramePtr frameAtTime(const CMTime &time, QSize size = QSize(),
                                  QImage::Format format = QImage::Format_ARGB32_Premultiplied,
                                  QString *error = nullptr);

    /**
     * @brief A picture near @p seconds made at once, for a pointer that drags
     * through the file: the picture of the time when it is at hand, otherwise
     * the nearest of the pictures already decoded (kept or converted) and the
     * key frame before the time (reached by a seek). When the decoder stands
     * before the time with no key frame between, it decodes on towards the
     * time instead, for at most @p decodeSeconds. @p exact tells whether the
     * answer is the picture of the time (what frameAtTime gives).
     *
     * Key frames are kept (QMAVKeyPictures) among the pictures at hand: the
     * one a seek reached and answered with, and those a reader of their own
     * (QMAVKeyPictureReader) decodes around the pointer once this file's key
     * frames take longer to reach than @p decodeSeconds. While the pointer
     * moves more than a picture from one request to the next, a key frame that
     * dear and not yet kept is not waited for when a picture is at hand: that
     * one shows, and the key frame's picture once the reader has it. A pointer
     * that moves slowly gets the decoder's own pictures rather than a kept one
     * scaled up. A kept picture is never an exact answer.
     */
    QMAVVideoFramePtr nearFrameAtTime(double seconds, QSize size, QImage::Format format, double decodeSeconds,
                                      bool *exact = nullptr, QString *error = nullptr);

    /**
     * @brief Decodes the key frame before @p seconds (a seek and one picture) and keeps it
     * among the key pictures for near requests of @p size and @p format; false when the
     * file gives none there. For the key-frame reader, which holds a source of its own.
     */
    bool keepKeyFrame(double seconds, QSize size, QImage::Format format, QString *error = nullptr);
    /** @brief Where kept key pictures go: shared with a reader (by default the source makes its own). */
    void setKeyPictures(std::shared_ptr<QMAVKeyPictures> pictures) { m_keyPictures = std::move(pictures); }
    /** @brief Whether near requests may start a key-frame reader (by default they may). */
    void setReadsKeyFramesAhead(bool reads) { m_readsKeysAhead = reads; }
    /** @brief Key pictures kept for this source's near requests. */
    int keptKeyPictures() const { return m_keyPictures ? m_keyPictures->count() : 0; }
    /** @brief A key-frame reader was started and has work in hand (tests wait for it to end). */
    bool isReadingKeyFrames() const;
    /** @brief Key frames decoded by this source's reader. */
    int keyFramesReadAhead() const;

    /**
     * @brief The decoded picture shown at @p seconds, as the decoder gave it
     * (its own pixel format, size and colour tags, not turned upright; a new
     * reference to the decoder's buffer, so it must not be written to).
     * Null for still pictures and when the file gives no picture. It shares the
     * decoding position with frameAtTime.
     */
    QMAVFFmpeg::FramePtr decodedFrameAtTime(double seconds, QString *error = nullptr);

    Statistics statistics() const;
    /** @brief Pictures taken from the decoders of every source of the process so far (any thread). */
    static int64_t decodedFramesInProcess() { return QMAVDecoderCursor::decodedFramesInProcess(); }

private:
    using Located = QMAVDecoderCursor::Located;
    struct CacheEntry
    {
        int64_t pts = 0;
        int64_t endPts = 0;
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        QMAVVideoFramePtr frame;
        bool sharp = true;  ///< the decoded picture itself, not a kept key picture scaled up: an exact answer of its time
    };

    /** Checks and completes a request's size and format; false with @p error when it cannot be answered. */
    bool prepareRequest(QSize &size, QImage::Format &format, QString *error);
    bool openVideo(QString *error);
    /** The kept picture of @p size and @p format nearest to @p target, or null. */
    const CacheEntry *nearestCached(int64_t target, QSize size, QImage::Format format) const;
    /** The answer at @p size made of a kept key picture, remembered as not sharp. */
    QMAVVideoFramePtr fromKeyPicture(const QMAVKeyPictures::Picture &picture, QSize size, QImage::Format format);
    /** Tells the key-frame reader where the pointer is, starting it once key frames are dear. */
    void followWithReader(double seconds, QSize size, QImage::Format format, double decodeSeconds);

    QMAVVideoFramePtr stillFrame(QSize size, QImage::Format format, QString *error);
    QMAVVideoFramePtr lookUp(int64_t pts, QSize size, QImage::Format format);
    void remember(int64_t pts, int64_t endPts, QSize size, QImage::Format format, const QMAVVideoFramePtr &frame,
                  bool sharp = true);
    /** Drops the oldest entries beyond the count or the byte budget; the latest always stays. */
    void trimCache();
    /** Gives the memory of @p entry's picture to the converter when nobody else holds it. */
    void keepSpare(CacheEntry &entry);
    QMAVVideoFramePtr answer(const AVFrame *frame, int64_t pts, int64_t endPts, QSize size,
                             QImage::Format format, QString *error);

    int64_t toStreamTime(double seconds) const;
    double toSourceSeconds(int64_t pts) const;

    QString m_path;
    int m_threadCount = 0;
    int m_cacheCapacity = 8;
    bool m_forwardOnly = false;
    bool m_opened = false;
    bool m_valid = false;
    QString m_openError;
    QMAVMediaInfo m_info;

    // Still pictures
    QImage m_still;

    // Video
    QMAVInputFile m_input;
    QMAVDecoderCursor m_cursor;
    QMAVFrameConverter m_converter;
    double m_fileStartSeconds = 0.0;
    bool m_stillRequests = false;   ///< exact requests are single pictures (setStillRequests)

    std::list<CacheEntry> m_cache;  ///< most recent first

    // Near requests
    std::shared_ptr<QMAVKeyPictures> m_keyPictures;
    std::unique_ptr<QMAVKeyPictureReader> m_keyReader;
    bool m_readsKeysAhead = true;
    int64_t m_lastNearTarget = AV_NOPTS_VALUE;
    int m_cacheHits = 0;
    int m_keyPictureHits = 0;
};
