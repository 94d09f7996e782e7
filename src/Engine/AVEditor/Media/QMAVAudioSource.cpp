/*
 * Decodes the first sound stream of a file with FFmpeg into interleaved float frames at
 * kSampleRate, kChannels floats per frame, held in m_buffer. open runs once and remembers its
 * result and error. seek goes through startAt, which either reopens the file near the start or
 * seeks back with preroll and checks where the seek landed. read pulls data through fill,
 * decodeFrame, convertFrame (which trims the first output to the target on the resampler's grid)
 * and, at the end, flushResampler. Any shortfall is padded with silence, and m_position always
 * advances by the frames asked.
 */
#include "Engine/AVEditor/Media/QMAVAudioSource.h"

#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// Decoding starts this far before a seek target, so that codecs with overlapping
// frames (AAC, MP3) have settled when the target sample comes out.
constexpr double kPrerollSeconds = 0.25;
// Input samples fed to the resampler before the target, so its filter has history.
constexpr int64_t kResamplerHistory = 64;
// Beyond this grid step (input samples) the resampler's grid cannot be kept aligned.
constexpr int64_t kMaxAlignmentUnit = 4096;
// Failed receive or send calls tolerated within one decodeFrame call before decoding is given up.
constexpr int kMaxAudioDecodeErrors = 64;
// Seeks tried before a landing after the target is accepted as it is.
constexpr int kAudioSeekAttempts = 4;

int64_t floorDiv(int64_t a, int64_t b)
{
    // Rounds towards minus infinity. Example: floorDiv(-5, 3): -5/3 = -1 and the remainder -2 is
    // non-zero with differing signs, so the result is -2. floorDiv(5, 3) stays 1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QMAVAudioSource::QMAVAudioSource(const QString &path)
    : m_path(path)
{
}

QMAVAudioSource::~QMAVAudioSource()
{
    // ensureResampler copies a layout into this member, and the copy is freed here.
    av_channel_layout_uninit(&m_resamplerLayout);
}

bool QMAVAudioSource::open(QString *error)
{
    // A failed open is not retried; later calls only return the stored error.
    if (!m_opened) {
        m_opened = true;
        m_valid = openAudio(&m_openError);
        if (!m_valid)
            qCInfo(lcMedia).noquote() << "no sound from" << m_path << "-" << m_openError;
    }
    if (!m_valid && error)
        *error = m_openError;
    return m_valid;
}

bool QMAVAudioSource::openAudio(QString *error)
{
    if (!m_input.open(m_path, error, QMAVInputFile::Streams::FirstSound))
        return false;
    m_info = QMAVMediaProbe::describe(m_input.context());
    if (!m_info.valid || !m_info.hasAudio) {
        *error = m_info.valid ? QStringLiteral("no audio stream") : m_info.error;
        return false;
    }
    m_packet = QMAVFFmpeg::makePacket();
    m_frame = QMAVFFmpeg::makeFrame();
    if (!m_packet || !m_frame) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    return prepareStream(error);
}

bool QMAVAudioSource::prepareStream(QString *error)
{
    AVFormatContext *context = m_input.context();
    // The probe's index is checked against the context again, because prepareStream also runs on a
    // reopened file.
    m_streamIndex = m_info.audioStreamIndex;
    if (m_streamIndex < 0 || m_streamIndex >= int(context->nb_streams)
        || context->streams[m_streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        *error = QStringLiteral("no audio stream");
        return false;
    }
    // Every other stream is discarded, so the demuxer does not deliver its packets.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = int(i) == m_streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream *stream = context->streams[m_streamIndex];
    m_decoder = QMAVFFmpeg::openDecoder(stream, 1, error);
    if (!m_decoder)
        return false;
    m_timeBase = stream->time_base;
    m_fileStartSeconds = m_input.startSeconds();
    // Stream start in stream time-base units, falling back to the file's start time.
    m_streamStart = stream->start_time != AV_NOPTS_VALUE
                        ? stream->start_time
                        : QMAVFFmpeg::fromSeconds(m_fileStartSeconds, m_timeBase);
    m_resampler.reset();
    m_resamplerRate = 0;
    // Leaves the source as if just opened, reading from time 0.
    m_demuxEnded = m_decoderEnded = m_resamplerFlushed = false;
    // Reading from the start needs no seek, only the trimming that aligns time 0.
    m_trimming = true;
    m_fromStreamStart = true;
    m_targetSeconds = 0.0;
    m_dropOutput = 0;
    m_expectedSeconds = 0.0;
    return true;
}

bool QMAVAudioSource::atEnd() const
{
    // Needs the decoder and the resampler both drained and nothing left to read. An invalid source
    // never reports its end.
    return isValid() && m_decoderEnded && m_resamplerFlushed && buffered() == 0;
}

bool QMAVAudioSource::seek(const CMTime &time, QString *error)
{
    // A non-positive timescale is taken as time 0.
    return seek(time.timescale > 0 ? double(time.value) / time.timescale : 0.0, error);
}

bool QMAVAudioSource::seek(double seconds, QString *error)
{
    if (!open(error))
        return false;
    if (!std::isfinite(seconds))
        seconds = 0.0;
    // Starts the input's deadline for this call; decodeFrame turns an interrupted read into an
    // error.
    m_input.armDeadline();
    return startAt(seconds, error);
}

bool QMAVAudioSource::startAt(double seconds, QString *error)
{
    m_buffer.clear();
    m_bufferOffset = 0;
    // Set from the unclamped time. A negative time first queues silence for the lead-in: -0.5 s
    // gives 0.5·kSampleRate frames of zeros before the sound at 0.
    m_position = std::llround(seconds * kSampleRate);
    const double target = std::max(0.0, seconds);
    if (seconds < 0.0)
        appendSilence(-m_position);

    const AVStream *stream = m_input.context()->streams[m_streamIndex];
    // Example: 0.25 s plus the codec's seek_preroll in samples; 312 samples at 48000 Hz add 0.0065
    // s.
    const double preroll = kPrerollSeconds
                           + (stream->codecpar->seek_preroll > 0 && m_info.sampleRate > 0
                                  ? double(stream->codecpar->seek_preroll) / m_info.sampleRate
                                  : 0.0);
    double seekSeconds = target - preroll;
    // Compared in stream time-base units, including the file's start offset.
    if (QMAVFFmpeg::fromSeconds(seekSeconds + m_fileStartSeconds, m_timeBase) <= m_streamStart) {
        // Near the start the file is opened afresh: demuxers and decoders prime
        // themselves (encoder delay, first-frame state) only on a fresh start,
        // and this makes a read from here match a read after opening.
        QString reopenError;
        if (!m_input.open(m_path, &reopenError, QMAVInputFile::Streams::FirstSound) || !prepareStream(&reopenError)) {
            if (error)
                *error = reopenError;
            // Marks everything ended, so fill returns without reading.
            m_decoderEnded = m_resamplerFlushed = m_demuxEnded = true;
            return false;
        }
        // prepareStream reset the target to 0, so the real target is set here for convertFrame to
        // trim to.
        m_targetSeconds = target;
        return true;
    }
    for (int attempt = 0;; ++attempt) {
        int64_t seekPoint = QMAVFFmpeg::fromSeconds(seekSeconds + m_fileStartSeconds, m_timeBase);
        if (seekPoint < m_streamStart)
            seekPoint = m_streamStart;
        // A backward seek lands on a key frame at or before the point. If that fails, the stream
        // start is tried with any frame allowed.
        int rc = av_seek_frame(m_input.context(), m_streamIndex, seekPoint, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) {
            seekPoint = m_streamStart;
            rc = av_seek_frame(m_input.context(), m_streamIndex, m_streamStart, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        }
        if (rc < 0) {
            const QString text = QMAVFFmpeg::errorText("seek", rc);
            if (error)
                *error = text;
            qCInfo(lcMedia).noquote() << "seek failed in" << m_path << "-" << text;
            m_decoderEnded = m_resamplerFlushed = m_demuxEnded = true;
            return false;
        }
        // Clears decoder and resampler history from before the seek, so it does not mix into the
        // new output.
        avcodec_flush_buffers(m_decoder.get());
        m_resampler.reset();
        m_resamplerRate = 0;
        m_demuxEnded = m_decoderEnded = m_resamplerFlushed = false;
        m_trimming = true;
        // A landing at the stream start cannot be improved by going further back, so the late test
        // below ignores it.
        m_fromStreamStart = seekPoint <= m_streamStart;
        m_targetSeconds = target;
        m_dropOutput = 0;
        // Stands in as the start time of frames that carry no timestamp.
        m_expectedSeconds = QMAVFFmpeg::toSeconds(seekPoint, m_timeBase) - m_fileStartSeconds;

        // Peek at the first packet: a seek that landed after the target goes back further.
        bool late = false;
        // Skips to the first packet of the sound stream. If reading fails, late stays false and
        // the seek is accepted.
        for (;;) {
            int r = av_read_frame(m_input.context(), m_packet.get());
            if (r < 0)
                break;
            if (m_packet->stream_index != m_streamIndex) {
                av_packet_unref(m_packet.get());
                continue;
            }
            const double packetSeconds = QMAVFFmpeg::toSeconds(m_packet->pts, m_timeBase) - m_fileStartSeconds;
            late = std::isfinite(packetSeconds) && packetSeconds > target && !m_fromStreamStart;
            // A packet at or before the target is fed to the decoder so it is not lost. A late one
            // is dropped because another seek follows.
            if (!late)
                avcodec_send_packet(m_decoder.get(), m_packet.get());
            av_packet_unref(m_packet.get());
            break;
        }
        // A late landing accepted on the last attempt is handled by convertFrame, which pads
        // silence up to the first sound.
        if (!late || attempt + 1 >= kAudioSeekAttempts)
            return true;
        // Backs off by 1, 2, then 4 more seconds, so the four attempts start preroll, +1, +3 and
        // +7 s before the target.
        seekSeconds -= double(1 << attempt);
    }
}

void QMAVAudioSource::appendSilence(int64_t frames)
{
    if (frames > 0)
        m_buffer.resize(m_buffer.size() + size_t(frames) * kChannels, 0.0f);
}

bool QMAVAudioSource::ensureResampler(const AVFrame *frame, QString *error)
{
    // The resampler is reused while the rate, format and layout match; any change builds a new
    // one.
    if (m_resampler && m_resamplerRate == frame->sample_rate && m_resamplerFormat == frame->format
        && av_channel_layout_compare(&m_resamplerLayout, &frame->ch_layout) == 0)
        return true;
    m_resampler.reset();
    AVChannelLayout input{};
    // An unspecified or invalid layout is replaced by the default layout for its channel count.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame->ch_layout) == 0)
        av_channel_layout_default(&input, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&input, &frame->ch_layout);
    AVChannelLayout output = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext *raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, &output, AV_SAMPLE_FMT_FLT, kSampleRate, &input,
                                 AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    QMAVFFmpeg::SwrPtr resampler(raw);
    // Set before swr_init, with one coefficient of 1.0 for each of the two outputs taken from the
    // single input.
    if (rc >= 0 && input.nb_channels == 1) {
        // One channel sounds at full level from both sides, as recorded.
        const double matrix[2] = {1.0, 1.0};
        rc = swr_set_matrix(resampler.get(), matrix, 1);
    }
    if (rc >= 0)
        rc = swr_init(resampler.get());
    av_channel_layout_uninit(&input);
    if (rc < 0) {
        if (error)
            *error = QMAVFFmpeg::errorText("resampler", rc);
        return false;
    }
    m_resampler = std::move(resampler);
    m_resamplerRate = frame->sample_rate;
    m_resamplerFormat = frame->format;
    av_channel_layout_uninit(&m_resamplerLayout);
    av_channel_layout_copy(&m_resamplerLayout, &frame->ch_layout);
    return true;
}

bool QMAVAudioSource::convertFrame(const AVFrame *frame, QString *error)
{
    const int rate = frame->sample_rate;
    // Empty or malformed frames are skipped and count as success.
    if (rate <= 0 || frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0)
        return true;
    // File-relative start time. A frame without one is taken to follow straight on from the
    // previous frame.
    double start = QMAVFFmpeg::toSeconds(frame->best_effort_timestamp, m_timeBase) - m_fileStartSeconds;
    if (!std::isfinite(start))
        start = m_expectedSeconds;
    m_expectedSeconds = start + double(frame->nb_samples) / rate;

    int64_t skip = 0;
    if (m_trimming) {
        // Sample indexes count from time 0 of the file, at the input rate. The
        // cut lies on a sample whose output index is whole, so the resampler's
        // grid after a seek is the grid of reading from 0.
        const int64_t first = std::llround(start * rate);
        const int64_t end = first + frame->nb_samples;
        // Example with input at 44100 Hz, an output rate of 48000 and a target of 1 s: g is 300,
        // unitIn 147 and unitOut 160. The cut is floorDiv(44100-64, 147)·147 = 43953, cutOut is
        // 299·160 = 47840, and targetOut is 48000. So feeding starts 147 input samples early and
        // the first 160 output frames are dropped.
        const int64_t targetIn = std::llround(m_targetSeconds * rate);
        const int64_t g = std::gcd(int64_t(rate), int64_t(kSampleRate));
        const int64_t unitIn = rate / g;
        const int64_t unitOut = kSampleRate / g;
        // With equal rates, or a grid step above 4096, the cut falls exactly on the target, with
        // no history.
        const bool aligned = rate != kSampleRate && unitIn <= kMaxAlignmentUnit;
        int64_t cut = aligned ? floorDiv(targetIn - kResamplerHistory, unitIn) * unitIn : targetIn;
        // Decoded only as preroll: nothing is output and trimming stays on.
        if (end <= cut)
            return true; // wholly before the target
        // Moves the cut to the first grid point at or after the first sample. With first = 44200
        // it becomes 301·147 = 44247, and cutOut 48160 exceeds the target by 160, so 160 frames of
        // silence are queued.
        if (first > cut) // the sound begins after the cut (or the data has a gap)
            cut = aligned ? (floorDiv(first - 1, unitIn) + 1) * unitIn : first;
        const int64_t cutOut = cut % unitIn == 0 ? cut / unitIn * unitOut
                                                 : std::llround(double(cut) * kSampleRate / rate);
        const int64_t targetOut = std::llround(m_targetSeconds * kSampleRate);
        m_dropOutput = targetOut - cutOut;
        if (m_dropOutput < 0) { // silence until the sound begins
            appendSilence(-m_dropOutput);
            m_dropOutput = 0;
        }
        // Input samples of this frame before the cut. If they cover the whole frame, trimming goes
        // on with the next frame.
        skip = std::max<int64_t>(0, cut - first);
        if (skip >= frame->nb_samples)
            return true;
        m_trimming = false;
    }

    if (!ensureResampler(frame, error))
        return false;
    const int channels = frame->ch_layout.nb_channels;
    const AVSampleFormat format = AVSampleFormat(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const bool planar = av_sample_fmt_is_planar(format);
    // Planar data needs one pointer per channel, each moved by skip·bytes; packed data needs one
    // pointer moved by skip·bytes·channels.
    std::vector<const uint8_t *> planes(planar ? size_t(channels) : 1);
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = frame->extended_data[i] + size_t(skip) * size_t(bytes) * (planar ? 1 : size_t(channels));
    const int count = int(frame->nb_samples - skip);

    // An upper bound on the output for this input plus what the resampler holds. The buffer grows
    // to it, then shrinks to what was actually made.
    const int room = swr_get_out_samples(m_resampler.get(), count);
    if (room < 0) {
        if (error)
            *error = QMAVFFmpeg::errorText("resampler", room);
        return false;
    }
    const size_t at = m_buffer.size();
    m_buffer.resize(at + size_t(room) * kChannels);
    uint8_t *out = reinterpret_cast<uint8_t *>(m_buffer.data() + at);
    const int made = swr_convert(m_resampler.get(), &out, room, planes.data(), count);
    if (made < 0) {
        m_buffer.resize(at);
        if (error)
            *error = QMAVFFmpeg::errorText("resampler", made);
        return false;
    }
    m_buffer.resize(at + size_t(made) * kChannels);
    // The frames to drop may span several calls; they are taken from the front of each new output
    // until none are left.
    if (m_dropOutput > 0) {
        const int64_t dropped = std::min<int64_t>(m_dropOutput, made);
        m_buffer.erase(m_buffer.begin() + ptrdiff_t(at), m_buffer.begin() + ptrdiff_t(at + size_t(dropped) * kChannels));
        m_dropOutput -= dropped;
    }
    return true;
}

void QMAVAudioSource::flushResampler()
{
    // Set first, so fill stops even when there is no resampler to drain.
    m_resamplerFlushed = true;
    if (!m_resampler)
        return;
    for (;;) {
        // Drains with no input until the resampler has nothing left or fails.
        const int room = std::max(0, swr_get_out_samples(m_resampler.get(), 0));
        if (room == 0)
            return;
        const size_t at = m_buffer.size();
        m_buffer.resize(at + size_t(room) * kChannels);
        uint8_t *out = reinterpret_cast<uint8_t *>(m_buffer.data() + at);
        const int made = swr_convert(m_resampler.get(), &out, room, nullptr, 0);
        m_buffer.resize(at + size_t(std::max(0, made)) * kChannels);
        if (made > 0 && m_dropOutput > 0) {
            const int64_t dropped = std::min<int64_t>(m_dropOutput, made);
            m_buffer.erase(m_buffer.begin() + ptrdiff_t(at), m_buffer.begin() + ptrdiff_t(at + size_t(dropped) * kChannels));
            m_dropOutput -= dropped;
        }
        if (made <= 0)
            return;
    }
}

bool QMAVAudioSource::decodeFrame(QString *error)
{
    // Counts failures from both receiving and sending within this call.
    int errors = 0;
    for (;;) {
        int rc = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        // One frame is converted per call. True tells fill it may call again; false with
        // m_decoderEnded unset means conversion failed.
        if (rc == 0) {
            const bool ok = convertFrame(m_frame.get(), error);
            av_frame_unref(m_frame.get());
            return ok;
        }
        if (rc == AVERROR_EOF) {
            m_decoderEnded = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            if (++errors > kMaxAudioDecodeErrors) {
                if (error)
                    *error = QMAVFFmpeg::errorText("decode", rc);
                m_decoderEnded = true;
                return false;
            }
            continue;
        }
        // The decoder wants input, but the file has none left.
        if (m_demuxEnded) {
            m_decoderEnded = true;
            return false;
        }
        rc = av_read_frame(m_input.context(), m_packet.get());
        if (rc < 0) {
            // A read cut off by the deadline ends decoding with an error. Any other failed read is
            // the end of the file: a null packet flushes the decoder, and the loop drains it.
            if (m_input.wasInterrupted()) {
                if (error)
                    *error = QStringLiteral("reading took too long or was stopped");
                m_decoderEnded = true;
                return false;
            }
            m_demuxEnded = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (m_packet->stream_index == m_streamIndex) {
            rc = avcodec_send_packet(m_decoder.get(), m_packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN) && ++errors > kMaxAudioDecodeErrors) {
                av_packet_unref(m_packet.get());
                if (error)
                    *error = QMAVFFmpeg::errorText("decode", rc);
                m_decoderEnded = true;
                return false;
            }
        }
        av_packet_unref(m_packet.get());
    }
}

bool QMAVAudioSource::fill(int frames, QString *error)
{
    // Ends once enough is buffered or the resampler is flushed. Flushing follows the decoder's
    // end, so the loop always stops.
    while (buffered() < frames && !m_resamplerFlushed) {
        if (!m_decoderEnded) {
            if (decodeFrame(error))
                continue;
            if (!m_decoderEnded)
                return false; // conversion failed
        }
        flushResampler();
    }
    return true;
}

int QMAVAudioSource::read(float *out, int frames, QString *error)
{
    if (frames <= 0)
        return 0;
    int copied = 0;
    if (open(error)) {
        m_input.armDeadline();
        // The result is not checked: whatever is buffered is copied, and any shortfall is padded
        // below.
        fill(frames, error);
        copied = std::min(frames, buffered());
        // Nothing may be buffered at all (a file whose data is empty or cut): then the buffer
        // has no memory to copy from.
        if (copied > 0)
            std::memcpy(out, m_buffer.data() + m_bufferOffset, size_t(copied) * kChannels * sizeof(float));
        // Consumed data is skipped by offset rather than erased on each read. The buffer is
        // compacted once more than half is used, and cleared when all of it is.
        m_bufferOffset += size_t(copied) * kChannels;
        if (m_bufferOffset == m_buffer.size()) {
            m_buffer.clear();
            m_bufferOffset = 0;
        } else if (m_bufferOffset > m_buffer.size() / 2) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + ptrdiff_t(m_bufferOffset));
            m_bufferOffset = 0;
        }
    }
    // The caller always gets the asked number of frames; the return value counts only the decoded
    // ones. On a failed open everything is silence.
    std::fill(out + size_t(copied) * kChannels, out + size_t(frames) * kChannels, 0.0f);
    // Advances by the frames asked, padding included, so it keeps following playback time past the
    // end.
    m_position += frames;
    return copied;
}
