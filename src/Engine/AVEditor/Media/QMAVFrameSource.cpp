/*
 * Serves pictures of a video, or of a still image scaled to size, at requested times. The source
 * opens on first use, maps source seconds to stream ticks and checks a newest-first cache of
 * converted frames. On a miss the decoder cursor locates the AVFrame, which QMAVFrameConverter
 * converts and remember stores. nearFrameAtTime may instead return the nearest picture at hand
 * (cached, kept from a key frame, or in the decoder) and can start a key-picture reader. Entries
 * that trimCache drops hand their memory back to the converter as spares.
 */
#include "Engine/AVEditor/Media/QMAVFrameSource.h"

#include "Engine/AVEditor/Media/QMAVKeyPictureReader.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Engine/AVEditor/Media/QMAVStillImage.h"

#include <cmath>
#include <limits>

namespace {
// An endPts equal to this means the picture lasts to the end of the stream.
constexpr int64_t kEndOfStream = QMAVDecoderCursor::kEndOfStream;
} // namespace

QMAVFrameSource::QMAVFrameSource(const QString &path)
    : m_path(path)
{
}

QMAVFrameSource::~QMAVFrameSource() = default;

void QMAVFrameSource::setCacheCapacity(int frames)
{
    // The cache keeps at least one entry, and a smaller capacity takes effect at once.
    m_cacheCapacity = std::max(1, frames);
    trimCache();
}

void QMAVFrameSource::setForwardOnly(bool forward)
{
    m_forwardOnly = forward;
    // Forward-only requests keep one picture, and answer and decodedFrameAtTime clear even that
    // before decoding the next one.
    if (forward)
        setCacheCapacity(1);
}

void QMAVFrameSource::trimCache()
{
    // Walks from the newest entry, summing picture bytes. The first entry is always kept, even if
    // it alone exceeds kCacheBudgetBytes. The first entry that reaches the capacity or pushes the
    // total over the budget is dropped, with everything after it. Example: with capacity 3 the
    // fourth entry and all later ones go.
    qsizetype bytes = 0;
    int kept = 0;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        bytes += it->frame ? it->frame->image.sizeInBytes() : 0;
        if (kept > 0 && (kept >= m_cacheCapacity || bytes > kCacheBudgetBytes)) {
            for (auto dropped = it; dropped != m_cache.end(); ++dropped)
                keepSpare(*dropped);
            m_cache.erase(it, m_cache.end());
            return;
        }
        ++kept;
    }
}

void QMAVFrameSource::keepSpare(CacheEntry &entry)
{
    // Only converted pictures (m_still is not theirs) that the cache alone holds:
    // a frame handed out may still be read on another thread.
    if (!m_still.isNull() || !entry.frame || entry.frame.use_count() != 1)
        return;
    // The frame is released after the copy, so the converter's copy can become the picture's only
    // holder and pass keepSpare's isDetached check.
    QImage image = entry.frame->image;
    entry.frame.reset();
    m_converter.keepSpare(std::move(image));
}

void QMAVFrameSource::setAbortFlag(const std::atomic_bool *flag)
{
    m_input.setAbortFlag(flag);
}

bool QMAVFrameSource::open(QString *error)
{
    // m_opened is set first, so opening is tried once: a failed open is not retried, and later
    // calls return the stored result and error.
    if (!m_opened) {
        m_opened = true;
        // A pipe, a device or a folder is refused before anything opens it.
        if (!QMAVInputFile::isReadableRegularFile(m_path, &m_openError)) {
            m_valid = false;
        } else if (QMAVStillImage::isStill(m_path)) {
            QMAVStillImage::probe(m_path, &m_info);
            m_still = QMAVStillImage::load(m_path, &m_openError);
            m_valid = m_info.valid && !m_still.isNull();
            if (m_valid) // the decoded picture is the truth about its size
                m_info.naturalSize = m_still.size();
        } else {
            m_valid = openVideo(&m_openError);
        }
        if (!m_valid) {
            // An empty error is filled from the probe's error, or a generic message when there is
            // none.
            if (m_openError.isEmpty())
                m_openError = m_info.error.isEmpty() ? QStringLiteral("no pictures") : m_info.error;
            qCInfo(lcMedia).noquote() << "no pictures from" << m_path << "-" << m_openError;
        }
    }
    if (!m_valid && error)
        *error = m_openError;
    return m_valid;
}

bool QMAVFrameSource::openVideo(QString *error)
{
    if (!m_input.open(m_path, error))
        return false;
    AVFormatContext *context = m_input.context();
    m_info = QMAVMediaProbe::describe(context);
    if (!m_info.valid || !m_info.hasVideo) {
        *error = m_info.valid ? QStringLiteral("no video stream") : m_info.error;
        return false;
    }
    // Every stream but the chosen video stream is set to AVDISCARD_ALL so its packets are skipped
    // while demuxing.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (int(i) != m_info.videoStreamIndex)
            context->streams[i]->discard = AVDISCARD_ALL;
    }
    // Source seconds count from the file's start time: 0 seconds is the file's first moment, not
    // tick 0.
    m_fileStartSeconds = m_input.startSeconds();
    m_converter.setRotation(m_info.rotationDegrees);
    return m_cursor.open(&m_input, m_info.videoStreamIndex, m_info.frameRate, m_threadCount, error);
}

int64_t QMAVFrameSource::toStreamTime(double seconds) const
{
    // Example: 1.5 seconds with a file start of 0.5 seconds is 2.0 seconds, which is 180000 ticks
    // in a 1/90000 time base.
    return QMAVFFmpeg::fromSeconds(seconds + m_fileStartSeconds, m_cursor.timeBase());
}

double QMAVFrameSource::toSourceSeconds(int64_t pts) const
{
    // The inverse of toStreamTime, without rounding.
    return double(pts) * av_q2d(m_cursor.timeBase()) - m_fileStartSeconds;
}

QMAVFrameSource::Statistics QMAVFrameSource::statistics() const
{
    const QMAVDecoderCursor::Counts &counts = m_cursor.counts();
    return {counts.seeks, counts.decodedFrames, m_cacheHits, counts.fullRedecodes, m_keyPictureHits,
            counts.drainedAnswers};
}

QMAVVideoFramePtr QMAVFrameSource::frameAtTime(const CMTime &time, QSize size, QImage::Format format,
                                               QString *error)
{
    // A non-positive timescale gives time 0 instead of dividing by it.
    const double seconds = time.timescale > 0 ? double(time.value) / time.timescale : 0.0;
    return frameAtTime(seconds, size, format, error);
}

bool QMAVFrameSource::prepareRequest(QSize &size, QImage::Format &format, QString *error)
{
    if (!open(error))
        return false;
    // Every format other than RGB32 becomes premultiplied ARGB, so the converter only ever
    // receives one of its two supported formats.
    if (format != QImage::Format_RGB32)
        format = QImage::Format_ARGB32_Premultiplied;
    // An empty size means the file's display size.
    if (size.isEmpty())
        size = m_info.displaySize();
    if (size.width() > QMAVStillImage::kMaxSide || size.height() > QMAVStillImage::kMaxSide) {
        if (error)
            *error = QStringLiteral("requested size out of range");
        return false;
    }
    return true;
}

QMAVVideoFramePtr QMAVFrameSource::frameAtTime(double seconds, QSize size, QImage::Format format,
                                               QString *error)
{
    if (!prepareRequest(size, format, error))
        return {};
    if (!m_still.isNull())
        return stillFrame(size, format, error);
    // NaN or an infinite time asks for the start.
    if (!std::isfinite(seconds))
        seconds = 0.0;
    // The exact picture is waited for: the processors are its own.
    if (m_keyReader)
        m_keyReader->pause();

    const int64_t target = toStreamTime(seconds);
    // A hit must cover the target tick with a sharp picture of the same size and format.
    if (QMAVVideoFramePtr cached = lookUp(target, size, format)) {
        ++m_cacheHits;
        return cached;
    }
    const Located found = m_cursor.locate(target, error, m_stillRequests);
    if (!found.frame)
        return {};
    return answer(found.frame, found.pts, found.endPts, size, format, error);
}

QMAVVideoFramePtr QMAVFrameSource::nearFrameAtTime(double seconds, QSize size, QImage::Format format,
                                                   double decodeSeconds, bool *exact, QString *error)
{
    // Cleared first, so every early return reports a non-exact answer.
    if (exact)
        *exact = false;
    if (!prepareRequest(size, format, error))
        return {};
    if (!m_still.isNull()) {
        if (exact)
            *exact = true;
        return stillFrame(size, format, error);
    }
    if (!std::isfinite(seconds))
        seconds = 0.0;
    // A negative decode budget counts as none.
    decodeSeconds = std::max(0.0, decodeSeconds);
    const int64_t target = toStreamTime(seconds);
    // A pointer that moved more than a picture since the last request outruns decoding in order.
    const bool outrun = m_lastNearTarget != AV_NOPTS_VALUE
                        && (target > m_lastNearTarget ? target - m_lastNearTarget : m_lastNearTarget - target)
                               > m_cursor.frameTicks();
    // The target is stored whatever happens below, so the next call measures its jump from this
    // one.
    m_lastNearTarget = target;
    // Made on first use and shared with the key-picture reader, which fills it.
    if (!m_keyPictures)
        m_keyPictures = std::make_shared<QMAVKeyPictures>();
    // The reader is told about the request before the cache lookup, so it follows the pointer even
    // when the cache answers.
    followWithReader(seconds, size, format, decodeSeconds);
    if (QMAVVideoFramePtr cached = lookUp(target, size, format)) {
        ++m_cacheHits;
        if (exact)
            *exact = true;
        return cached;
    }
    // The deadline is now plus the decode budget and bounds the cursor's decoding on the way to
    // the target.
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(decodeSeconds));
    m_cursor.beginRequest();
    const int64_t key = m_cursor.keyFrameBefore(target);
    const bool onTheWay = m_cursor.standsOnTheWayTo(target, key);
    // The cursor is given the tick kSkipMarginFrames frames before the target; keepKeyFrame passes
    // the target itself.
    m_cursor.setSkipBefore(target - QMAVDecoderCursor::kSkipMarginFrames * m_cursor.frameTicks());
    Located found;
    int64_t keyPts = AV_NOPTS_VALUE;
    // When the decoder is already heading for the target, it continues without a seek.
    if (onTheWay) {
        found = m_cursor.advanceTowards(target, deadline);
    } else {
        // The nearest picture at hand (kept converted, kept from a key frame or still in the
        // decoder) against the key frame.
        const auto distance = [target](int64_t pts) { return pts > target ? pts - target : target - pts; };
        // Without a key frame the distance is the maximum, so any picture at hand is at least as
        // near.
        const int64_t keyDistance = key != AV_NOPTS_VALUE ? distance(key) : std::numeric_limits<int64_t>::max();
        enum class AtHand { Nothing, Converted, KeyPicture, Decoder };
        AtHand atHand = AtHand::Nothing;
        // Each candidate below replaces the choice only when it is strictly nearer than the best
        // so far.
        int64_t best = std::numeric_limits<int64_t>::max();
        bool sharp = false;
        const CacheEntry *held = nearestCached(target, size, format);
        if (held) {
            atHand = AtHand::Converted;
            best = distance(held->pts);
            sharp = held->sharp;
        }
        const std::optional<QMAVKeyPictures::Picture> kept = m_keyPictures->nearest(seconds, size, format);
        // A kept key picture may be scaled up, so it counts as not sharp.
        if (kept && distance(toStreamTime(kept->seconds)) < best) {
            atHand = AtHand::KeyPicture;
            best = distance(toStreamTime(kept->seconds));
            sharp = false;
        }
        Located inDecoder;
        // A decoder picture's end is its own tick plus one, so it covers only its own time as a
        // cache entry.
        if (m_cursor.hasCurrent() && distance(m_cursor.currentPts()) < best) {
            best = distance(m_cursor.currentPts());
            inDecoder = {m_cursor.current(), m_cursor.currentPts(), m_cursor.currentPts() + 1, false};
        }
        if (m_cursor.hasNext() && distance(m_cursor.nextPts()) < best) {
            best = distance(m_cursor.nextPts());
            inDecoder = {m_cursor.nextFrame(), m_cursor.nextPts(), m_cursor.nextPts() + 1, false};
        }
        // Decoder pictures are converted at the requested size, so they count as sharp.
        if (inDecoder.frame) {
            atHand = AtHand::Decoder;
            sharp = true;
        }
        // A slow pointer is better served by the decoder on its way than by a kept picture
        // scaled up; one that outruns the decoding does not wait for a key frame that takes
        // longer than its time when the reader brings it.
        const bool nearer = atHand != AtHand::Nothing && best <= keyDistance && (sharp || outrun);
        // The reader can serve the pointer only when it outran the decoding and a key seek would
        // take longer than the decode budget.
        const bool readerBrings = atHand != AtHand::Nothing && outrun && m_keyReader
                                  && m_cursor.keySeekSeconds() > decodeSeconds;
        // Example: a sharp cached picture 2 frames from the target beats a key frame 10 frames
        // away; an unsharp key picture wins only when the pointer outran.
        if (nearer || readerBrings) {
            if (atHand == AtHand::Converted) {
                ++m_cacheHits;
                // held points into m_cache, which nothing has changed since nearestCached found
                // it.
                return held->frame;
            }
            if (atHand == AtHand::KeyPicture) {
                ++m_keyPictureHits;
                return fromKeyPicture(*kept, size, format);
            }
            found = inDecoder;
        } else {
            // Otherwise the cursor seeks to the key frame and decodes toward the target until the
            // deadline.
            if (!m_cursor.seekTo(target, error))
                return {};
            // The first picture after the seek is the key frame; kept when it is the answer.
            if (m_cursor.nextIsKeyFrame())
                keyPts = m_cursor.nextPts();
            // The search may stop short of the target at the deadline; found.exact then tells the
            // caller.
            found = m_cursor.advanceTowards(target, deadline);
        }
    }
    // The cursor's own failure text is preferred over the generic message.
    if (!found.frame) {
        if (error)
            *error = m_cursor.failure().isEmpty() ? QStringLiteral("no picture at this time") : m_cursor.failure();
        return {};
    }
    if (exact)
        *exact = found.exact;
    // A picture that is not the time's own covers in the cache only its own time.
    QMAVVideoFramePtr result = answer(found.frame, found.pts, found.exact ? found.endPts : found.pts + 1, size,
                                      format, error);
    // The answer is kept as a key picture only when it is the key frame reached by this request's
    // seek.
    if (result && found.pts == keyPts)
        m_keyPictures->keep(toSourceSeconds(keyPts), size, format, result->image);
    return result;
}

QMAVVideoFramePtr QMAVFrameSource::fromKeyPicture(const QMAVKeyPictures::Picture &picture, QSize size,
                                                  QImage::Format format)
{
    auto result = std::make_shared<QMAVVideoFrame>();
    const bool asKept = picture.image.size() == size;
    // Scaled with smoothing to the requested size, ignoring aspect ratio.
    result->image = asKept ? picture.image
                           : picture.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result->timeSeconds = picture.seconds;
    const int64_t pts = toStreamTime(picture.seconds);
    // A picture scaled up is no exact answer even of its own time.
    remember(pts, pts + 1, size, format, result, asKept);
    return result;
}

void QMAVFrameSource::followWithReader(double seconds, QSize size, QImage::Format format, double decodeSeconds)
{
    // The reader is made once, and only while reading ahead is allowed and a key seek costs more
    // than the decode budget.
    if (!m_keyReader && m_readsKeysAhead && m_cursor.keySeekSeconds() > decodeSeconds) {
        AVStream *stream = m_input.context()->streams[m_info.videoStreamIndex];
        const int entries = avformat_index_get_entries_count(stream);
        // The index goes by decode times; a key frame's picture shows up to the decoder's delay later.
        const int64_t delay = int64_t(std::max(0, stream->codecpar->video_delay)) * m_cursor.frameTicks();
        std::vector<double> keys;
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
            if (!entry || !(entry->flags & AVINDEX_KEYFRAME))
                continue;
            // Clamped to the stream's start, and kept only when later than the previous key, so
            // the list stays strictly increasing without duplicates.
            const double at = toSourceSeconds(std::max(entry->timestamp + delay, m_cursor.streamStart()));
            if (keys.empty() || at > keys.back())
                keys.push_back(at);
        }
        // With fewer than two keys reading ahead is switched off for good, so this scan never runs
        // again.
        if (keys.size() < 2) {
            m_readsKeysAhead = false; // nothing to read ahead: one key frame is reached by the first seek
            return;
        }
        m_keyReader = std::make_unique<QMAVKeyPictureReader>(m_path, std::move(keys), m_keyPictures);
    }
    if (m_keyReader)
        m_keyReader->follow(seconds, size, format);
}

bool QMAVFrameSource::isReadingKeyFrames() const
{
    return m_keyReader && !m_keyReader->isIdle();
}

int QMAVFrameSource::keyFramesReadAhead() const
{
    return m_keyReader ? m_keyReader->decodedKeyFrames() : 0;
}

bool QMAVFrameSource::keepKeyFrame(double seconds, QSize size, QImage::Format format, QString *error)
{
    if (!prepareRequest(size, format, error))
        return false;
    if (!m_still.isNull()) {
        if (error)
            *error = QStringLiteral("a still picture has no key frames");
        return false;
    }
    if (!std::isfinite(seconds))
        seconds = 0.0;
    const int64_t target = toStreamTime(seconds);
    m_cursor.beginRequest();
    // Only the key frame is wanted: nothing on the way is shown.
    m_cursor.setSkipBefore(target);
    if (!m_cursor.seekTo(target, error))
        return false;
    if (!m_cursor.nextIsKeyFrame()) {
        if (error)
            *error = m_cursor.failure().isEmpty() ? QStringLiteral("no key frame at this time") : m_cursor.failure();
        return false;
    }
    // The key frame is converted at the size QMAVKeyPictures keeps, not at the requested size.
    const QImage image = m_converter.convert(m_cursor.nextFrame(), QMAVKeyPictures::keptSize(size), format, error);
    if (image.isNull())
        return false;
    if (!m_keyPictures)
        m_keyPictures = std::make_shared<QMAVKeyPictures>();
    // Stored under the key frame's own time, which may lie before the requested one.
    m_keyPictures->keep(toSourceSeconds(m_cursor.nextPts()), size, format, image);
    return true;
}

const QMAVFrameSource::CacheEntry *QMAVFrameSource::nearestCached(int64_t target, QSize size,
                                                                  QImage::Format format) const
{
    // Any cached picture of this size and format counts, sharp or not; on a tie the earlier entry,
    // the more recent one, wins.
    const CacheEntry *nearest = nullptr;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const CacheEntry &entry : m_cache) {
        if (entry.size != size || entry.format != format || !entry.frame)
            continue;
        const int64_t distance = entry.pts > target ? entry.pts - target : target - entry.pts;
        if (distance < best) {
            best = distance;
            nearest = &entry;
        }
    }
    return nearest;
}

QMAVFFmpeg::FramePtr QMAVFrameSource::decodedFrameAtTime(double seconds, QString *error)
{
    if (!open(error))
        return {};
    if (!m_still.isNull()) {
        if (error)
            *error = QStringLiteral("a still picture has no decoded frames");
        return {};
    }
    if (m_keyReader)
        m_keyReader->pause();
    // Forward-only decoding drops the cached pictures and the converter's memory before it
    // decodes.
    if (m_forwardOnly) {
        m_cache.clear();
        m_converter.releaseMemory();
    }
    const Located found = m_cursor.locate(toStreamTime(std::isfinite(seconds) ? seconds : 0.0), error, false);
    if (!found.frame)
        return {};
    // The clone is a new frame referencing the decoded data, so the caller's copy and the cursor's
    // frame are released independently.
    QMAVFFmpeg::FramePtr copy(av_frame_clone(found.frame));
    if (!copy && error)
        *error = QStringLiteral("out of memory");
    return copy;
}

QMAVVideoFramePtr QMAVFrameSource::answer(const AVFrame *frame, int64_t pts, int64_t endPts, QSize size,
                                          QImage::Format format, QString *error)
{
    // Going forward, the picture kept is behind the one asked for now: its memory takes this one.
    if (m_forwardOnly) {
        // Each picture is offered as a spare before the cache is cleared, so the conversion below
        // can write into its memory.
        for (CacheEntry &entry : m_cache)
            keepSpare(entry);
        m_cache.clear();
    }
    QImage image = m_converter.convert(frame, size, format, error);
    if (image.isNull())
        return {};
    auto result = std::make_shared<QMAVVideoFrame>();
    result->image = std::move(image);
    result->timeSeconds = toSourceSeconds(pts);
    // Example: an end 3003 ticks after the start in a 1/30000 time base is 0.1001 seconds; a
    // picture lasting to the end of the stream gets 0.
    result->durationSeconds = endPts == kEndOfStream ? 0.0 : double(endPts - pts) * av_q2d(m_cursor.timeBase());
    remember(pts, endPts, size, format, result);
    return result;
}

QMAVVideoFramePtr QMAVFrameSource::stillFrame(QSize size, QImage::Format format, QString *error)
{
    // A still is cached under tick 0, and lookUp treats every cache entry as covering any time
    // while a still is loaded.
    if (QMAVVideoFramePtr cached = lookUp(0, size, format)) {
        ++m_cacheHits;
        return cached;
    }
    QImage image = size == m_still.size()
                       ? m_still
                       : m_still.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A failed scale or format conversion gives a null picture, which is reported as out of
    // memory.
    if (image.format() != format)
        image = image.convertToFormat(format);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    auto result = std::make_shared<QMAVVideoFrame>();
    result->image = std::move(image);
    // Cached as lasting to the end of the stream.
    remember(0, kEndOfStream, size, format, result);
    return result;
}

QMAVVideoFramePtr QMAVFrameSource::lookUp(int64_t pts, QSize size, QImage::Format format)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        // For a still any entry covers; otherwise the tick must lie in [pts, endPts).
        const bool covers = !m_still.isNull() || (it->pts <= pts && pts < it->endPts);
        if (covers && it->sharp && it->size == size && it->format == format) {
            // The hit moves to the front, so trimCache, which drops from the back, keeps the most
            // recently used entries.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().frame;
        }
    }
    return {};
}

void QMAVFrameSource::remember(int64_t pts, int64_t endPts, QSize size, QImage::Format format,
                               const QMAVVideoFramePtr &frame, bool sharp)
{
    // New entries go to the front, then the cache is trimmed to its capacity and byte budget.
    m_cache.push_front(CacheEntry{pts, endPts, size, format, frame, sharp});
    trimCache();
}
