#include "Engine/AVEditor/Media/QMAVDecoderCursor.h"

#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"

#include <algorithm>
#include <limits>

namespace {

// Packets that fail to decode in a row before the file counts as unreadable.
constexpr int kMaxDecodeErrors = 64;
// Without an index, a target this far ahead of the decoded position is reached by seeking.
constexpr double kDecodeAheadSeconds = 2.0;
constexpr int kSeekAttempts = 4;
// Frames a seek must spare before it is worth flushing the decoder for.
constexpr int64_t kSeekSavingFrames = 12;
// A single picture this many frame durations or fewer on from the decoder's position is
// decoded on to without draining the decoder.
constexpr int64_t kDrainAheadFrames = 4;

} // namespace

QMAVDecoderCursor::State QMAVDecoderCursor::next(State state, Event event)
{
    // A seek starts afresh from anywhere, and a place lost is lost from anywhere.
    if (event == Event::Seeked)
        return State::Fresh;
    if (event == Event::PlaceLost)
        return State::Lost;
    switch (state) {
    case State::Fresh:
    case State::InOrder:
        switch (event) {
        case Event::Decoded: return State::InOrder;
        case Event::FileEnded: return State::Flushing;
        case Event::DrainSent: return State::Draining;
        case Event::DecoderEnded: return State::Ended;
        default: return state;
        }
    case State::Flushing:
        return event == Event::DecoderEnded ? State::Ended : state;
    case State::Draining:
        // The request that drained decides: its answer is owed a settle, no answer leaves the place unknown.
        if (event == Event::Answered)
            return State::Drained;
        if (event == Event::Unanswered)
            return State::Lost;
        return state;
    case State::Ended:
    case State::Drained:
    case State::Lost:
        return state;
    }
    return state;
}

bool QMAVDecoderCursor::inputEnded(State state)
{
    switch (state) {
    case State::Flushing:
    case State::Ended:
    case State::Draining:
    case State::Drained: return true;
    default: return false;
    }
}

bool QMAVDecoderCursor::open(QMAVInputFile *input, int streamIndex, double frameRate, int threads, QString *error)
{
    m_input = input;
    m_streamIndex = streamIndex;
    AVStream *stream = input->context()->streams[streamIndex];
    m_decoder = QMAVFFmpeg::openDecoder(stream, threads, error);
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
    m_streamStart = stream->start_time != AV_NOPTS_VALUE
                        ? stream->start_time
                        : QMAVFFmpeg::fromSeconds(input->startSeconds(), m_timeBase);
    m_frameTicks = std::max<int64_t>(1, QMAVFFmpeg::fromSeconds(1.0 / (frameRate > 0 ? frameRate : 30.0), m_timeBase));
    m_state = State::Fresh;
    return true;
}

bool QMAVDecoderCursor::nextIsKeyFrame() const
{
    return m_hasNext && (m_next->key_frame || m_next->pict_type == AV_PICTURE_TYPE_I);
}

int64_t QMAVDecoderCursor::position() const
{
    if (m_hasNext)
        return m_nextPts;
    return m_hasCurrent ? m_currentPts : AV_NOPTS_VALUE;
}

int64_t QMAVDecoderCursor::keyFrameBefore(int64_t target) const
{
    AVStream *stream = m_input->context()->streams[m_streamIndex];
    if (avformat_index_get_entries_count(stream) <= 0)
        return AV_NOPTS_VALUE;
    // The index goes by decode times: with reordered pictures a key frame's own picture
    // shows up to the decoder's delay later, so one that decodes just before the time may
    // show after it.
    const int64_t delay = int64_t(std::max(0, stream->codecpar->video_delay)) * m_frameTicks;
    const AVIndexEntry *key = avformat_index_get_entry_from_timestamp(stream, target - delay, AVSEEK_FLAG_BACKWARD);
    return key ? std::max(key->timestamp, m_streamStart) : m_streamStart;
}

bool QMAVDecoderCursor::standsOnTheWayTo(int64_t target, int64_t key) const
{
    const int64_t at = position();
    if (mustSeek(m_state) || at == AV_NOPTS_VALUE || at > target)
        return false;
    return key != AV_NOPTS_VALUE ? key <= at : double(target - at) * av_q2d(m_timeBase) <= kDecodeAheadSeconds;
}

void QMAVDecoderCursor::beginRequest()
{
    m_input->armDeadline();
    m_failure.clear();
}

QMAVDecoderCursor::Located QMAVDecoderCursor::locate(int64_t target, QString *error, bool single)
{
    beginRequest();
    if (single) {
        // A picture or two on from where the decoder stands (a step) has its packets in
        // flight already, and one just after a drained answer not yet settled seeks anyway:
        // undrained, the steps after it go on in order.
        const int64_t at = position();
        const int64_t near = kDrainAheadFrames * m_frameTicks;
        const bool stepsOn = !mustSeek(m_state) && at != AV_NOPTS_VALUE && target >= at && target - at <= near;
        const bool afterDrained = m_state == State::Drained && target >= m_settlePoint
                                  && target - m_settlePoint <= near;
        single = !stepsOn && !afterDrained;
    }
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
        if (m_state == State::Draining
            && (found.frame ? !m_durations.covers(found.pts, found.frame->pkt_duration, target)
                            : m_failure.isEmpty())) {
            m_drainAt = AV_NOPTS_VALUE;
            apply(Event::PlaceLost);
            found = locateFrom(target, skipBefore, error);
        }
        return found;
    };
    Located found = locateOnce(target - margin);
    // A picture that was not decoded lies between the answer and the target:
    // it may have been the answer, so decode the way there again in full.
    if (found.frame && m_skippedUpTo != AV_NOPTS_VALUE && m_skippedUpTo > found.pts) {
        ++m_counts.fullRedecodes;
        apply(Event::PlaceLost);
        found = locateOnce(std::numeric_limits<int64_t>::min());
    }
    m_drainAt = AV_NOPTS_VALUE;
    if (m_state == State::Draining) {
        // The decoder took all it was given: the next request seeks, or settle() comes back here.
        if (found.frame) {
            m_settlePoint = found.pts;
            ++m_counts.drainedAnswers;
        }
    }
    apply(found.frame ? Event::Answered : Event::Unanswered);
    return found;
}

bool QMAVDecoderCursor::settle()
{
    if (m_state != State::Drained)
        return true;
    // Undrained this time; a read cut off leaves the next request to seek.
    const Located found = locate(m_settlePoint, nullptr, false);
    return found.frame && !mustSeek(m_state);
}

QMAVDecoderCursor::Located QMAVDecoderCursor::locateFrom(int64_t target, int64_t skipBefore, QString *error)
{
    const bool placeKnown = !mustSeek(m_state);
    // The frame already at hand may be the one asked for.
    if (placeKnown && m_hasCurrent && m_currentPts <= target
        && (m_hasNext ? target < m_nextPts : m_state == State::Ended))
        return {m_current.get(), m_currentPts, m_hasNext ? m_nextPts : kEndOfStream};
    if (placeKnown && !m_hasNext && currentCovers(target))
        return currentByDuration();
    if (placeKnown && !m_hasCurrent && m_hasNext && m_nextIsFirst && target < m_nextPts)
        return {m_next.get(), m_nextPts, m_nextPts + m_frameTicks};

    m_skipBefore = skipBefore;
    if (needsSeek(target) && !seekTo(target, error))
        return {};

    for (;;) {
        if (!m_hasNext && !decodeNext()) {
            // A failure with nothing decoded, or a read cut off (the position in the file is
            // lost): no answer, rather than the last picture as if the stream had ended there.
            if (!m_failure.isEmpty() && (!m_hasCurrent || mustSeek(m_state))) {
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

QMAVDecoderCursor::Located QMAVDecoderCursor::advanceTowards(int64_t target,
                                                             std::chrono::steady_clock::time_point deadline)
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

bool QMAVDecoderCursor::needsSeek(int64_t target) const
{
    if (mustSeek(m_state))
        return true;
    if (!m_hasCurrent && !m_hasNext) {
        // Nothing decoded since opening or the last seek that found nothing.
        if (m_state != State::Fresh)
            return true;
        return double(target - m_streamStart) * av_q2d(m_timeBase) > kDecodeAheadSeconds;
    }
    const int64_t at = position();
    if (target < (m_hasCurrent ? m_currentPts : m_nextPts))
        return true;
    AVStream *stream = m_input->context()->streams[m_streamIndex];
    if (avformat_index_get_entries_count(stream) > 0) {
        const AVIndexEntry *key = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
        // Seek when a key frame between spares more decoding than a seek costs.
        if (key)
            return key->timestamp - at > kSeekSavingFrames * m_frameTicks;
    }
    return double(target - at) * av_q2d(m_timeBase) > kDecodeAheadSeconds;
}

void QMAVDecoderCursor::resetDecodeState()
{
    avcodec_flush_buffers(m_decoder.get());
    av_frame_unref(m_current.get());
    av_frame_unref(m_next.get());
    m_hasCurrent = false;
    m_hasNext = false;
    m_lastPts = AV_NOPTS_VALUE;
    m_skippedUpTo = AV_NOPTS_VALUE;
    m_settlePoint = AV_NOPTS_VALUE;
    apply(Event::Seeked);
}

bool QMAVDecoderCursor::seekTo(int64_t target, QString *error)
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
    AVFormatContext *context = m_input->context();
    for (int attempt = 0;; ++attempt) {
        ++m_counts.seeks;
        int rc = av_seek_frame(context, m_streamIndex, seekPoint, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) { // e.g. a target before the first key frame
            seekPoint = m_streamStart;
            rc = av_seek_frame(context, m_streamIndex, m_streamStart, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        }
        resetDecodeState();
        m_fromStart = seekPoint <= m_streamStart;
        if (rc < 0) {
            if (error)
                *error = QMAVFFmpeg::errorText("seek", rc);
            qCInfo(lcMedia).noquote() << "seek failed in" << m_input->path() << "-" << QMAVFFmpeg::errorText(rc);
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

void QMAVDecoderCursor::takeNext()
{
    std::swap(m_current, m_next);
    m_currentPts = m_nextPts;
    m_hasCurrent = true;
    m_hasNext = false;
    av_frame_unref(m_next.get());
}

bool QMAVDecoderCursor::currentCovers(int64_t target) const
{
    return m_hasCurrent && m_durations.covers(m_currentPts, m_current->pkt_duration, target);
}

QMAVDecoderCursor::Located QMAVDecoderCursor::currentByDuration(bool exact) const
{
    return {m_current.get(), m_currentPts, m_currentPts + m_current->pkt_duration, exact};
}

bool QMAVDecoderCursor::decodeNext()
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
                && (m_skippedUpTo == AV_NOPTS_VALUE || m_skippedUpTo < m_currentPts) && m_state != State::Draining)
                m_durations.observe(m_currentPts, m_current->pkt_duration, pts);
            m_nextIsFirst = m_lastPts == AV_NOPTS_VALUE && m_fromStart;
            m_lastPts = pts;
            m_nextPts = pts;
            m_hasNext = true;
            apply(Event::Decoded);
            ++m_counts.decodedFrames;
            s_decodedInProcess.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        if (rc == AVERROR_EOF) {
            apply(Event::DecoderEnded);
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            if (++errors > kMaxDecodeErrors) {
                m_failure = QMAVFFmpeg::errorText("decode", rc);
                return false;
            }
            continue;
        }
        if (inputEnded(m_state)) { // flushed but the decoder asks for more: nothing left
            apply(Event::DecoderEnded);
            return false;
        }
        rc = av_read_frame(m_input->context(), m_packet.get());
        if (rc < 0) {
            if (m_input->wasInterrupted()) {
                // The demuxer may have lost its place: the next request seeks.
                m_failure = QStringLiteral("reading took too long or was stopped");
                apply(Event::PlaceLost);
                return false;
            }
            if (rc != AVERROR_EOF)
                qCInfo(lcMedia).noquote() << "read stopped in" << m_input->path() << "-" << QMAVFFmpeg::errorText(rc);
            apply(Event::FileEnded);
            avcodec_send_packet(m_decoder.get(), nullptr); // drain the frames still inside
            continue;
        }
        if (m_packet->stream_index == m_streamIndex) {
            // Before the target, pictures no other picture refers to are not decoded at all:
            // nothing needs them, and locate() checks that none of them could have been the answer.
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
                apply(Event::DrainSent);
                avcodec_send_packet(m_decoder.get(), nullptr);
            }
        }
        av_packet_unref(m_packet.get());
    }
}
