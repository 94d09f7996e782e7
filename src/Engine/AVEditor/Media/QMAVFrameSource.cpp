#include "Engine/AVEditor/Media/QMAVFrameSource.h"

#include "Engine/AVEditor/Media/QMAVKeyPictureReader.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Engine/AVEditor/Media/QMAVRgbConversion.h"
#include "Engine/AVEditor/Media/QMAVStillImage.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QTransform>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t kEndOfStream = std::numeric_limits<int64_t>::max();
// Packets that fail to decode in a row before the file counts as unreadable.
constexpr int kMaxDecodeErrors = 64;
// Without an index, a target this far ahead of the decoded position is reached by seeking.
constexpr double kDecodeAheadSeconds = 2.0;
constexpr int kSeekAttempts = 4;
// Frames a seek must spare before it is worth flushing the decoder for.
constexpr int64_t kSeekSavingFrames = 12;
// Pictures more than this many frame durations before a target may be left
// undecoded when nothing refers to them (for exact requests, from the picture's
// own duration on once the file's durations are trusted); a skipped one that
// could still have been the answer (a gap in the timestamps) makes the request
// decode again.
constexpr int64_t kSkipMarginFrames = 3;
// A single picture this many frame durations or fewer on from the decoder's position is
// decoded on to without draining the decoder (see setStillRequests).
constexpr int64_t kDrainAheadFrames = 4;

// The deprecated full-range formats, as their plain formats plus a full-range flag.
AVPixelFormat plainFormat(AVPixelFormat format, bool *fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

// 8-bit planar YUV without alpha: scaled in YUV 4:2:2, then turned into RGB by QMAVRgbConversion.
bool scalesInYuv(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUV440P:
    case AV_PIX_FMT_YUV411P:
    case AV_PIX_FMT_YUV410P: return true;
    default: return false;
    }
}

void freeAligned(void *data)
{
    av_free(data);
}

int alignedStride(QSize size)
{
    return FFALIGN(size.width() * 4, 64);
}

// A picture whose lines start on 64-byte boundaries, so libswscale can use its vector code.
QImage alignedImage(QSize size, QImage::Format format)
{
    const int stride = alignedStride(size);
    auto *data = static_cast<uchar *>(av_malloc(size_t(stride) * size_t(size.height())));
    if (!data)
        return {};
    return QImage(data, size.width(), size.height(), stride, format, &freeAligned, data);
}

void noRelease(void *, uint8_t *)
{
}

// Scales @p frame into @p target, the slices on the scaler's threads. The
// scaler reads the frame as @p format (the deprecated full-range formats as
// their plain ones).
bool scaleFrame(SwsContext *scaler, const AVFrame *frame, AVPixelFormat format, AVFrame *target)
{
    QMAVFFmpeg::FramePtr source = QMAVFFmpeg::makeFrame();
    if (!source || av_frame_ref(source.get(), frame) < 0)
        return false;
    source->format = format;
    return sws_scale_frame(scaler, target, source.get()) >= 0;
}

// Converts @p frame into @p image (BGRA); the scaler writes into the picture's own memory, which it borrows.
bool scaleInto(SwsContext *scaler, const AVFrame *frame, AVPixelFormat format, QImage &image)
{
    QMAVFFmpeg::FramePtr target = QMAVFFmpeg::makeFrame();
    if (!target)
        return false;
    uint8_t *bits = image.bits();
    target->buf[0] = av_buffer_create(bits, size_t(image.sizeInBytes()), &noRelease, nullptr, 0);
    if (!target->buf[0])
        return false;
    target->data[0] = bits;
    target->linesize[0] = int(image.bytesPerLine());
    target->width = image.width();
    target->height = image.height();
    target->format = AV_PIX_FMT_BGRA;
    return scaleFrame(scaler, frame, format, target.get());
}

QImage turned(const QImage &image, int degrees)
{
    if (degrees == 0)
        return image;
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

QMAVFrameSource::QMAVFrameSource(const QString &path)
    : m_path(path)
{
}

QMAVFrameSource::~QMAVFrameSource() = default;

void QMAVFrameSource::setCacheCapacity(int frames)
{
    m_cacheCapacity = std::max(1, frames);
    trimCache();
}

void QMAVFrameSource::trimCache()
{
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
    QImage image = entry.frame->image;
    entry.frame.reset();
    // The entry's reference is gone: the copy above is then the last one.
    if (image.isNull() || !image.isDetached())
        return;
    if (int(m_spares.size()) >= kSparePictures)
        m_spares.erase(m_spares.begin());
    m_spares.push_back(std::move(image));
}

QImage QMAVFrameSource::pictureToWrite(QSize size, QImage::Format format)
{
    const qsizetype stride = alignedStride(size);
    for (auto it = m_spares.begin(); it != m_spares.end(); ++it)
        if (it->size() == size && it->format() == format && it->bytesPerLine() == stride) {
            QImage image = std::move(*it);
            m_spares.erase(it);
            return image;
        }
    return alignedImage(size, format);
}

void QMAVFrameSource::setAbortFlag(const std::atomic_bool *flag)
{
    m_input.setAbortFlag(flag);
}

bool QMAVFrameSource::open(QString *error)
{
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
    m_streamIndex = m_info.videoStreamIndex;
    AVStream *stream = context->streams[m_streamIndex];
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (int(i) != m_streamIndex)
            context->streams[i]->discard = AVDISCARD_ALL;
    }
    m_decoder = QMAVFFmpeg::openDecoder(stream, m_threadCount, error);
    if (!m_decoder)
        return false;
    m_packet = QMAVFFmpeg::makePacket();
    m_current = QMAVFFmpeg::makeFrame();
    m_next = QMAVFFmpeg::makeFrame();
    if (!m_packet || !m_current || !m_next) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    m_timeBase = stream->time_base;
    m_fileStartSeconds = m_input.startSeconds();
    m_streamStart = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : toStreamTime(0.0);
    const double fps = m_info.frameRate > 0 ? m_info.frameRate : 30.0;
    m_frameTicks = std::max<int64_t>(1, QMAVFFmpeg::fromSeconds(1.0 / fps, m_timeBase));
    return true;
}

int64_t QMAVFrameSource::toStreamTime(double seconds) const
{
    return QMAVFFmpeg::fromSeconds(seconds + m_fileStartSeconds, m_timeBase);
}

double QMAVFrameSource::toSourceSeconds(int64_t pts) const
{
    return double(pts) * av_q2d(m_timeBase) - m_fileStartSeconds;
}

QMAVVideoFramePtr QMAVFrameSource::frameAtTime(const CMTime &time, QSize size, QImage::Format format,
                                               QString *error)
{
    const double seconds = time.timescale > 0 ? double(time.value) / time.timescale : 0.0;
    return frameAtTime(seconds, size, format, error);
}

bool QMAVFrameSource::prepareRequest(QSize &size, QImage::Format &format, QString *error)
{
    if (!open(error))
        return false;
    if (format != QImage::Format_RGB32)
        format = QImage::Format_ARGB32_Premultiplied;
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
    if (!std::isfinite(seconds))
        seconds = 0.0;
    // The exact picture is waited for: the processors are its own.
    if (m_keyReader)
        m_keyReader->pause();

    const int64_t target = toStreamTime(seconds);
    if (QMAVVideoFramePtr cached = lookUp(target, size, format)) {
        ++m_statistics.cacheHits;
        return cached;
    }
    const Located found = locate(target, error, m_stillRequests);
    if (!found.frame)
        return {};
    return answer(found.frame, found.pts, found.endPts, size, format, error);
}

QMAVVideoFramePtr QMAVFrameSource::nearFrameAtTime(double seconds, QSize size, QImage::Format format,
                                                   double decodeSeconds, bool *exact, QString *error)
{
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
    decodeSeconds = std::max(0.0, decodeSeconds);
    const int64_t target = toStreamTime(seconds);
    // A pointer that moved more than a picture since the last request outruns decoding in order.
    const bool outrun = m_lastNearTarget != AV_NOPTS_VALUE
                        && (target > m_lastNearTarget ? target - m_lastNearTarget : m_lastNearTarget - target)
                               > m_frameTicks;
    m_lastNearTarget = target;
    if (!m_keyPictures)
        m_keyPictures = std::make_shared<QMAVKeyPictures>();
    followWithReader(seconds, size, format, decodeSeconds);
    if (QMAVVideoFramePtr cached = lookUp(target, size, format)) {
        ++m_statistics.cacheHits;
        if (exact)
            *exact = true;
        return cached;
    }
    m_settleAt = AV_NOPTS_VALUE; // this request decides where the decoder stands
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(decodeSeconds));
    m_input.armDeadline();
    m_failure.clear();
    const int64_t key = keyFrameBefore(target);
    const int64_t position = decodedPosition();
    // Standing before the time in the same run of pictures: every picture decoded on is nearer.
    const bool onTheWay = !m_mustSeek && position != AV_NOPTS_VALUE && position <= target
                          && (key != AV_NOPTS_VALUE
                                  ? key <= position
                                  : double(target - position) * av_q2d(m_timeBase) <= kDecodeAheadSeconds);
    m_skipBefore = target - kSkipMarginFrames * m_frameTicks;
    Located found;
    int64_t keyPts = AV_NOPTS_VALUE;
    if (onTheWay) {
        found = advanceTowards(target, deadline);
    } else {
        // The nearest picture at hand (kept converted, kept from a key frame or still in the
        // decoder) against the key frame.
        const auto distance = [target](int64_t pts) { return pts > target ? pts - target : target - pts; };
        const int64_t keyDistance = key != AV_NOPTS_VALUE ? distance(key) : std::numeric_limits<int64_t>::max();
        enum class AtHand { Nothing, Converted, KeyPicture, Decoder };
        AtHand atHand = AtHand::Nothing;
        int64_t best = std::numeric_limits<int64_t>::max();
        bool sharp = false;
        const CacheEntry *held = nearestCached(target, size, format);
        if (held) {
            atHand = AtHand::Converted;
            best = distance(held->pts);
            sharp = held->sharp;
        }
        const std::optional<QMAVKeyPictures::Picture> kept = m_keyPictures->nearest(seconds, size, format);
        if (kept && distance(toStreamTime(kept->seconds)) < best) {
            atHand = AtHand::KeyPicture;
            best = distance(toStreamTime(kept->seconds));
            sharp = false;
        }
        Located inDecoder;
        if (m_hasCurrent && distance(m_currentPts) < best) {
            best = distance(m_currentPts);
            inDecoder = {m_current.get(), m_currentPts, m_currentPts + 1, false};
        }
        if (m_hasNext && distance(m_nextPts) < best) {
            best = distance(m_nextPts);
            inDecoder = {m_next.get(), m_nextPts, m_nextPts + 1, false};
        }
        if (inDecoder.frame) {
            atHand = AtHand::Decoder;
            sharp = true;
        }
        // A slow pointer is better served by the decoder on its way than by a kept picture
        // scaled up; one that outruns the decoding does not wait for a key frame that takes
        // longer than its time when the reader brings it.
        const bool nearer = atHand != AtHand::Nothing && best <= keyDistance && (sharp || outrun);
        const bool readerBrings = atHand != AtHand::Nothing && outrun && m_keyReader
                                  && m_keySeekSeconds > decodeSeconds;
        if (nearer || readerBrings) {
            if (atHand == AtHand::Converted) {
                ++m_statistics.cacheHits;
                return held->frame;
            }
            if (atHand == AtHand::KeyPicture) {
                ++m_statistics.keyPictureHits;
                return fromKeyPicture(*kept, size, format);
            }
            found = inDecoder;
        } else {
            if (!seekTo(target, error))
                return {};
            // The first picture after the seek is the key frame; kept when it is the answer.
            if (m_hasNext && (m_next->key_frame || m_next->pict_type == AV_PICTURE_TYPE_I))
                keyPts = m_nextPts;
            found = advanceTowards(target, deadline);
        }
    }
    if (!found.frame) {
        if (error)
            *error = m_failure.isEmpty() ? QStringLiteral("no picture at this time") : m_failure;
        return {};
    }
    if (exact)
        *exact = found.exact;
    // A picture that is not the time's own covers in the cache only its own time.
    QMAVVideoFramePtr result = answer(found.frame, found.pts, found.exact ? found.endPts : found.pts + 1, size,
                                      format, error);
    if (result && found.pts == keyPts)
        m_keyPictures->keep(toSourceSeconds(keyPts), size, format, result->image);
    return result;
}

QMAVVideoFramePtr QMAVFrameSource::fromKeyPicture(const QMAVKeyPictures::Picture &picture, QSize size,
                                                  QImage::Format format)
{
    auto result = std::make_shared<QMAVVideoFrame>();
    const bool asKept = picture.image.size() == size;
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
    if (!m_keyReader && m_readsKeysAhead && m_keySeekSeconds > decodeSeconds) {
        AVStream *stream = m_input.context()->streams[m_streamIndex];
        const int entries = avformat_index_get_entries_count(stream);
        // The index goes by decode times; a key frame's picture shows up to the decoder's delay later.
        const int64_t delay = int64_t(std::max(0, stream->codecpar->video_delay)) * m_frameTicks;
        std::vector<double> keys;
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
            if (!entry || !(entry->flags & AVINDEX_KEYFRAME))
                continue;
            const double at = toSourceSeconds(std::max(entry->timestamp + delay, m_streamStart));
            if (keys.empty() || at > keys.back())
                keys.push_back(at);
        }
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
    m_input.armDeadline();
    m_failure.clear();
    // Only the key frame is wanted: nothing on the way is shown.
    m_skipBefore = target;
    if (!seekTo(target, error))
        return false;
    if (!m_hasNext || !(m_next->key_frame || m_next->pict_type == AV_PICTURE_TYPE_I)) {
        if (error)
            *error = m_failure.isEmpty() ? QStringLiteral("no key frame at this time") : m_failure;
        return false;
    }
    const QImage image = convert(m_next.get(), QMAVKeyPictures::keptSize(size), format, error);
    if (image.isNull())
        return false;
    if (!m_keyPictures)
        m_keyPictures = std::make_shared<QMAVKeyPictures>();
    m_keyPictures->keep(toSourceSeconds(m_nextPts), size, format, image);
    return true;
}

int64_t QMAVFrameSource::keyFrameBefore(int64_t target) const
{
    AVStream *stream = m_input.context()->streams[m_streamIndex];
    if (avformat_index_get_entries_count(stream) <= 0)
        return AV_NOPTS_VALUE;
    // The index goes by decode times: with reordered pictures a key frame's own picture
    // shows up to the decoder's delay later, so one that decodes just before the time may
    // show after it.
    const int64_t delay = int64_t(std::max(0, stream->codecpar->video_delay)) * m_frameTicks;
    const AVIndexEntry *key = avformat_index_get_entry_from_timestamp(stream, target - delay, AVSEEK_FLAG_BACKWARD);
    return key ? std::max(key->timestamp, m_streamStart) : m_streamStart;
}

const QMAVFrameSource::CacheEntry *QMAVFrameSource::nearestCached(int64_t target, QSize size,
                                                                  QImage::Format format) const
{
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

QMAVFrameSource::Located QMAVFrameSource::advanceTowards(int64_t target, std::chrono::steady_clock::time_point deadline)
{
    const auto skippedBefore = [this](int64_t pts) {
        return m_skippedUpTo != AV_NOPTS_VALUE && m_skippedUpTo > pts;
    };
    for (;;) {
        if (!m_hasNext && !decodeNext()) {
            // The end of the stream holds the last picture; a read cut off leaves the latest one at hand.
            if (m_hasCurrent)
                return {m_current.get(), m_currentPts, kEndOfStream,
                        m_failure.isEmpty() && !skippedBefore(m_currentPts)};
            return {};
        }
        if (m_nextPts <= target || (m_hasCurrent && m_nextPts <= m_currentPts)) {
            takeNext();
            if (currentCovers(target))
                return currentByDuration(!skippedBefore(m_currentPts));
            if (std::chrono::steady_clock::now() >= deadline)
                return {m_current.get(), m_currentPts, m_currentPts + 1, false};
            continue;
        }
        if (!m_hasCurrent) // before the first frame: the first frame shows
            return {m_next.get(), m_nextPts, m_nextPts + m_frameTicks, true};
        return {m_current.get(), m_currentPts, m_nextPts, !skippedBefore(m_currentPts)};
    }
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
    const Located found = locate(toStreamTime(std::isfinite(seconds) ? seconds : 0.0), error, false);
    if (!found.frame)
        return {};
    QMAVFFmpeg::FramePtr copy(av_frame_clone(found.frame));
    if (!copy && error)
        *error = QStringLiteral("out of memory");
    return copy;
}

QMAVFrameSource::Located QMAVFrameSource::locate(int64_t target, QString *error, bool single)
{
    m_input.armDeadline();
    m_failure.clear();
    if (single) {
        // A picture or two on from where the decoder stands (a step) has its packets in
        // flight already, and one just after a drained answer not yet settled seeks anyway:
        // undrained, the steps after it go on in order.
        const int64_t position = decodedPosition();
        const int64_t near = kDrainAheadFrames * m_frameTicks;
        const bool stepsOn = !m_mustSeek && position != AV_NOPTS_VALUE && target >= position
                             && target - position <= near;
        const bool afterDrained = m_settleAt != AV_NOPTS_VALUE && target >= m_settleAt && target - m_settleAt <= near;
        single = !stepsOn && !afterDrained;
    }
    m_settleAt = AV_NOPTS_VALUE; // this request decides where the decoder stands
    // Where every picture has lasted the same, the answer lies less than that duration
    // before the target: pictures nothing refers to may be left out up to there.
    const int64_t regular = m_durations.trustedDuration();
    const int64_t margin = regular > 0 ? regular - 1 : kSkipMarginFrames * m_frameTicks;
    // A single picture is then known by its packet: nothing after that is fed in.
    m_drainAt = single && regular > 0 ? target : AV_NOPTS_VALUE;
    // Drained, only a picture that covers the time by its duration is the answer; any
    // other (the pictures ran out first: a duration misled) is decoded again undrained.
    const auto locateOnce = [&](int64_t skipBefore) {
        Located found = locateFrom(target, skipBefore, error);
        if (m_drained
            && (found.frame ? !m_durations.covers(found.pts, found.frame->pkt_duration, target)
                            : m_failure.isEmpty())) {
            m_drainAt = AV_NOPTS_VALUE;
            m_mustSeek = true;
            found = locateFrom(target, skipBefore, error);
        }
        return found;
    };
    Located found = locateOnce(target - margin);
    // A picture that was not decoded lies between the answer and the target:
    // it may have been the answer, so decode the way there again in full.
    if (found.frame && m_skippedUpTo != AV_NOPTS_VALUE && m_skippedUpTo > found.pts) {
        ++m_statistics.fullRedecodes;
        m_mustSeek = true;
        found = locateOnce(std::numeric_limits<int64_t>::min());
    }
    m_drainAt = AV_NOPTS_VALUE;
    if (m_drained) {
        // The decoder took all it was given: the next request seeks, or settle() comes back here.
        m_mustSeek = true;
        if (found.frame) {
            m_settleAt = found.pts;
            ++m_statistics.drainedAnswers;
        }
    }
    return found;
}

bool QMAVFrameSource::settle()
{
    if (m_settleAt == AV_NOPTS_VALUE)
        return true;
    // Undrained this time; a read cut off leaves the next request to seek.
    const Located found = locate(m_settleAt, nullptr, false);
    return found.frame && !m_mustSeek;
}

QMAVFrameSource::Located QMAVFrameSource::locateFrom(int64_t target, int64_t skipBefore, QString *error)
{

    // The frame already at hand may be the one asked for.
    if (!m_mustSeek && m_hasCurrent && m_currentPts <= target && (m_hasNext ? target < m_nextPts : m_decoderEnded))
        return {m_current.get(), m_currentPts, m_hasNext ? m_nextPts : kEndOfStream};
    if (!m_mustSeek && !m_hasNext && currentCovers(target))
        return currentByDuration();

    if (!m_mustSeek && !m_hasCurrent && m_hasNext && m_nextIsFirst && target < m_nextPts)
        return {m_next.get(), m_nextPts, m_nextPts + m_frameTicks};

    m_skipBefore = skipBefore;
    if (needsSeek(target) && !seekTo(target, error))
        return {};

    for (;;) {
        if (!m_hasNext && !decodeNext()) {
            // A failure with nothing decoded, or a read cut off (the position in the file is
            // lost): no answer, rather than the last picture as if the stream had ended there.
            if (!m_failure.isEmpty() && (!m_hasCurrent || m_mustSeek)) {
                if (error)
                    *error = m_failure;
                return {};
            }
            if (m_hasCurrent) // past the last frame: the last frame holds
                return {m_current.get(), m_currentPts, kEndOfStream};
            if (error)
                *error = m_failure.isEmpty() ? QStringLiteral("no picture at this time") : m_failure;
            return {};
        }
        if (m_nextPts <= target || (m_hasCurrent && m_nextPts <= m_currentPts)) {
            takeNext();
            // Its duration may tell already that it is the answer: the next picture is not waited for.
            if (currentCovers(target))
                return currentByDuration();
            continue;
        }
        if (!m_hasCurrent) // before the first frame: the first frame shows
            return {m_next.get(), m_nextPts, m_nextPts + m_frameTicks};
        return {m_current.get(), m_currentPts, m_nextPts};
    }
}

bool QMAVFrameSource::needsSeek(int64_t target) const
{
    if (m_mustSeek)
        return true;
    if (!m_hasCurrent && !m_hasNext) {
        // Nothing decoded since opening or the last seek that found nothing.
        if (m_demuxEnded || m_lastPts != AV_NOPTS_VALUE)
            return true;
        return toSourceSeconds(target) - toSourceSeconds(m_streamStart) > kDecodeAheadSeconds;
    }
    const int64_t position = decodedPosition();
    if (target < (m_hasCurrent ? m_currentPts : m_nextPts))
        return true;
    AVStream *stream = m_input.context()->streams[m_streamIndex];
    if (avformat_index_get_entries_count(stream) > 0) {
        const AVIndexEntry *key = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
        // Seek when a key frame between spares more decoding than a seek costs.
        if (key)
            return key->timestamp - position > kSeekSavingFrames * m_frameTicks;
    }
    return double(target - position) * av_q2d(m_timeBase) > kDecodeAheadSeconds;
}

void QMAVFrameSource::resetDecodeState()
{
    avcodec_flush_buffers(m_decoder.get());
    av_frame_unref(m_current.get());
    av_frame_unref(m_next.get());
    m_hasCurrent = false;
    m_hasNext = false;
    m_lastPts = AV_NOPTS_VALUE;
    m_demuxEnded = false;
    m_decoderEnded = false;
    m_mustSeek = false;
    m_drained = false;
    m_skippedUpTo = AV_NOPTS_VALUE;
}

bool QMAVFrameSource::seekTo(int64_t target, QString *error)
{
    // Seeking goes by the key frame's decode time; with reordered frames the
    // first picture may still lie after the target, so step back until it does not.
    // Where the file's data ends before its index does (a truncated file), a
    // seek past the data finds nothing: the steps back go on, doubling, until
    // pictures come, so the last readable picture holds there, as it does for
    // a reader that decoded its way to the end.
    int64_t seekPoint = target;
    const int64_t second = std::max<int64_t>(1, QMAVFFmpeg::fromSeconds(1.0, m_timeBase));
    const auto started = std::chrono::steady_clock::now();
    // What reaching a key frame costs in this file, for near requests to weigh.
    const auto measured = [this, started] {
        const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        m_keySeekSeconds = m_keySeekSeconds > 0.0 ? (m_keySeekSeconds + taken) / 2 : taken;
        return true;
    };
    for (int attempt = 0;; ++attempt) {
        ++m_statistics.seeks;
        int rc = av_seek_frame(m_input.context(), m_streamIndex, seekPoint, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) { // e.g. a target before the first key frame
            seekPoint = m_streamStart;
            rc = av_seek_frame(m_input.context(), m_streamIndex, m_streamStart, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        }
        resetDecodeState();
        m_fromStart = seekPoint <= m_streamStart;
        if (rc < 0) {
            if (error)
                *error = QMAVFFmpeg::errorText("seek", rc);
            qCInfo(lcMedia).noquote() << "seek failed in" << m_path << "-" << QMAVFFmpeg::errorText(rc);
            return false;
        }
        if (!decodeNext()) {
            if (!m_failure.isEmpty()) {
                if (error)
                    *error = m_failure;
                return false;
            }
            if (seekPoint <= m_streamStart)
                return true; // nothing to show; the caller reports it
        } else if (m_nextPts <= target || seekPoint <= m_streamStart || attempt + 1 >= kSeekAttempts) {
            return measured(); // after kSeekAttempts the first frame found shows
        }
        const int64_t back = attempt < 40 ? second << attempt : std::numeric_limits<int64_t>::max() / 2;
        seekPoint = target - m_streamStart > back ? target - back : m_streamStart;
    }
}

void QMAVFrameSource::takeNext()
{
    std::swap(m_current, m_next);
    m_currentPts = m_nextPts;
    m_hasCurrent = true;
    m_hasNext = false;
    av_frame_unref(m_next.get());
}

int64_t QMAVFrameSource::decodedPosition() const
{
    if (m_hasNext)
        return m_nextPts;
    return m_hasCurrent ? m_currentPts : AV_NOPTS_VALUE;
}

bool QMAVFrameSource::currentCovers(int64_t target) const
{
    return m_hasCurrent && m_durations.covers(m_currentPts, m_current->pkt_duration, target);
}

QMAVFrameSource::Located QMAVFrameSource::currentByDuration(bool exact) const
{
    return {m_current.get(), m_currentPts, m_currentPts + m_current->pkt_duration, exact};
}

bool QMAVFrameSource::decodeNext()
{
    int errors = 0;
    for (;;) {
        int rc = avcodec_receive_frame(m_decoder.get(), m_next.get());
        if (rc == 0) {
            int64_t pts = m_next->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = m_lastPts == AV_NOPTS_VALUE ? m_streamStart : m_lastPts + m_frameTicks;
            // Two pictures in a row with none left undecoded between: what their durations say is checked.
            if (m_hasCurrent && m_next->best_effort_timestamp != AV_NOPTS_VALUE
                && m_current->best_effort_timestamp != AV_NOPTS_VALUE
                && (m_skippedUpTo == AV_NOPTS_VALUE || m_skippedUpTo < m_currentPts) && !m_drained)
                m_durations.observe(m_currentPts, m_current->pkt_duration, pts);
            m_nextIsFirst = m_lastPts == AV_NOPTS_VALUE && m_fromStart;
            m_lastPts = pts;
            m_nextPts = pts;
            m_hasNext = true;
            ++m_statistics.decodedFrames;
            s_decodedInProcess.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        if (rc == AVERROR_EOF) {
            m_decoderEnded = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            if (++errors > kMaxDecodeErrors) {
                m_failure = QMAVFFmpeg::errorText("decode", rc);
                return false;
            }
            continue;
        }
        if (m_demuxEnded) { // drained but the decoder asks for more: nothing left
            m_decoderEnded = true;
            return false;
        }
        rc = av_read_frame(m_input.context(), m_packet.get());
        if (rc < 0) {
            if (m_input.wasInterrupted()) {
                // The demuxer may have lost its place: the next request seeks.
                m_failure = QStringLiteral("reading took too long or was stopped");
                m_mustSeek = true;
                return false;
            }
            if (rc != AVERROR_EOF)
                qCInfo(lcMedia).noquote() << "read stopped in" << m_path << "-" << QMAVFFmpeg::errorText(rc);
            m_demuxEnded = true;
            avcodec_send_packet(m_decoder.get(), nullptr); // drain the frames still inside
            continue;
        }
        if (m_packet->stream_index == m_streamIndex) {
            // Before the target, pictures no other picture refers to are not
            // decoded at all: nothing needs them, and locate() checks that none
            // of them could have been the answer.
            const bool farBefore = m_packet->pts != AV_NOPTS_VALUE && m_packet->pts < m_skipBefore;
            m_decoder->skip_frame = farBefore ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            if (farBefore && (m_skippedUpTo == AV_NOPTS_VALUE || m_packet->pts > m_skippedUpTo))
                m_skippedUpTo = m_packet->pts;
            rc = avcodec_send_packet(m_decoder.get(), m_packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrors) {
                av_packet_unref(m_packet.get());
                m_failure = QMAVFFmpeg::errorText("decode", rc);
                return false;
            }
            // The packet of the picture asked for is in: what follows it is not needed for it.
            if (m_drainAt != AV_NOPTS_VALUE && m_packet->pts != AV_NOPTS_VALUE
                && m_durations.covers(m_packet->pts, m_durations.trustedDuration(), m_drainAt)) {
                m_drained = true;
                m_demuxEnded = true;
                avcodec_send_packet(m_decoder.get(), nullptr);
            }
        }
        av_packet_unref(m_packet.get());
    }
}

int QMAVFrameSource::conversionThreadCount(int processors, QSize size)
{
    if (qint64(size.width()) * size.height() < qint64(640) * 360)
        return 1;
    return std::clamp(processors, 1, kMaxConversionThreads);
}

bool QMAVFrameSource::convertsThroughYuv(int processors, QSize source, QSize size)
{
    return source != size && conversionThreadCount(processors, size) <= 2;
}

SwsContext *QMAVFrameSource::scalerFor(const ScalerSetup &setup)
{
    if (m_scaler && m_scalerSetup == setup)
        return m_scaler.get();
    m_scaler.reset();
    m_scalerSetup = {};
    SwsContext *scaler = sws_alloc_context();
    if (!scaler)
        return nullptr;
    QMAVFFmpeg::SwsPtr owned(scaler);
    av_opt_set_int(scaler, "srcw", setup.sourceWidth, 0);
    av_opt_set_int(scaler, "srch", setup.sourceHeight, 0);
    av_opt_set_int(scaler, "src_format", setup.sourceFormat, 0);
    av_opt_set_int(scaler, "dstw", setup.width, 0);
    av_opt_set_int(scaler, "dsth", setup.height, 0);
    av_opt_set_int(scaler, "dst_format", setup.targetFormat, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0);
    // Slices of the picture on several threads, as FFmpeg's own scale filter does.
    av_opt_set_int(scaler, "threads", setup.threads, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0)
        return nullptr;
    // The source's matrix and range into full-range RGB; set once, it holds for every picture.
    // Scaling in YUV keeps the samples as they are.
    if (setup.targetFormat == AV_PIX_FMT_BGRA)
        sws_setColorspaceDetails(scaler, sws_getCoefficients(setup.colourSpace), setup.fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    m_scaler = std::move(owned);
    m_scalerSetup = setup;
    return scaler;
}

QImage QMAVFrameSource::convert(const AVFrame *frame, QSize size, QImage::Format format, QString *error)
{
    const int rotation = m_info.rotationDegrees;
    const QSize scaled = (rotation == 90 || rotation == 270) ? size.transposed() : size;
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(AVPixelFormat(frame->format), &fullRange);
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(source);
    if (!descriptor || frame->width <= 0 || frame->height <= 0) {
        if (error)
            *error = QStringLiteral("decoded picture has no usable format");
        return {};
    }
    static const int processors = av_cpu_count();
    if (scalesInYuv(source) && convertsThroughYuv(processors, QSize(frame->width, frame->height), scaled))
        return turned(convertThroughYuv(frame, source, scaled, format, fullRange, processors, error), rotation);
    const bool hasAlpha = descriptor->flags & AV_PIX_FMT_FLAG_ALPHA;
    const int colourSpace = frame->colorspace == AVCOL_SPC_RGB ? SWS_CS_DEFAULT : int(frame->colorspace);
    SwsContext *scaler = scalerFor({frame->width, frame->height, int(source), scaled.width(), scaled.height(),
                                    int(AV_PIX_FMT_BGRA), conversionThreadCount(processors, scaled), colourSpace,
                                    fullRange});
    if (!scaler) {
        if (error)
            *error = QStringLiteral("no conversion for this picture");
        return {};
    }

    // BGRA in memory is Qt's 32-bit ARGB; an opaque picture is its own premultiplied form.
    const QImage::Format written = hasAlpha ? QImage::Format_ARGB32 : format;
    QImage image = pictureToWrite(scaled, written);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    if (!scaleInto(scaler, frame, source, image)) {
        if (error)
            *error = QStringLiteral("picture conversion failed");
        return {};
    }
    if (written != format)
        image = image.convertToFormat(format);
    return turned(image, rotation);
}

QImage QMAVFrameSource::convertThroughYuv(const AVFrame *frame, AVPixelFormat source, QSize size,
                                          QImage::Format format, bool fullRange, int processors, QString *error)
{
    SwsContext *scaler = scalerFor({frame->width, frame->height, int(source), size.width(), size.height(),
                                    int(AV_PIX_FMT_YUV422P), conversionThreadCount(processors, size), -1, false});
    AVFrame *planar = scaler ? planarPicture(size) : nullptr;
    if (!scaler || !planar || !scaleFrame(scaler, frame, source, planar)) {
        if (error)
            *error = QStringLiteral("picture conversion failed");
        return {};
    }
    QImage image = pictureToWrite(size, format);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    const uint8_t *const planes[3] = {planar->data[0], planar->data[1], planar->data[2]};
    QMAVRgbConversion::convertPicture(planes, planar->linesize, image.bits(), int(image.bytesPerLine()), size.width(),
                                      size.height(), QMAVRgbConversion::coefficients(frame->colorspace, fullRange));
    return image;
}

AVFrame *QMAVFrameSource::planarPicture(QSize size)
{
    if (m_planar && m_planar->width == size.width() && m_planar->height == size.height())
        return m_planar.get();
    m_planar = QMAVFFmpeg::makeFrame();
    if (!m_planar)
        return nullptr;
    m_planar->format = AV_PIX_FMT_YUV422P;
    m_planar->width = size.width();
    m_planar->height = size.height();
    if (av_frame_get_buffer(m_planar.get(), 64) < 0) {
        m_planar.reset();
        return nullptr;
    }
    return m_planar.get();
}

QMAVVideoFramePtr QMAVFrameSource::answer(const AVFrame *frame, int64_t pts, int64_t endPts, QSize size,
                                          QImage::Format format, QString *error)
{
    QImage image = convert(frame, size, format, error);
    if (image.isNull())
        return {};
    auto result = std::make_shared<QMAVVideoFrame>();
    result->image = std::move(image);
    result->timeSeconds = toSourceSeconds(pts);
    result->durationSeconds = endPts == kEndOfStream ? 0.0 : double(endPts - pts) * av_q2d(m_timeBase);
    remember(pts, endPts, size, format, result);
    return result;
}

QMAVVideoFramePtr QMAVFrameSource::stillFrame(QSize size, QImage::Format format, QString *error)
{
    if (QMAVVideoFramePtr cached = lookUp(0, size, format)) {
        ++m_statistics.cacheHits;
        return cached;
    }
    QImage image = size == m_still.size()
                       ? m_still
                       : m_still.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.format() != format)
        image = image.convertToFormat(format);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    auto result = std::make_shared<QMAVVideoFrame>();
    result->image = std::move(image);
    remember(0, kEndOfStream, size, format, result);
    return result;
}

QMAVVideoFramePtr QMAVFrameSource::lookUp(int64_t pts, QSize size, QImage::Format format)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        const bool covers = !m_still.isNull() || (it->pts <= pts && pts < it->endPts);
        if (covers && it->sharp && it->size == size && it->format == format) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().frame;
        }
    }
    return {};
}

void QMAVFrameSource::remember(int64_t pts, int64_t endPts, QSize size, QImage::Format format,
                               const QMAVVideoFramePtr &frame, bool sharp)
{
    m_cache.push_front(CacheEntry{pts, endPts, size, format, frame, sharp});
    trimCache();
}
