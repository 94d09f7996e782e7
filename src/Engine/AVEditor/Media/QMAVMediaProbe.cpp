/*
 * Probes a media file into a QMAVMediaInfo. probe() first refuses anything but a non-empty regular
 * file and passes still pictures to QMAVStillImage. Any other file is opened through
 * QMAVInputFile, and describe() then reads its first usable video and audio streams, its length
 * and any cover picture. Two checks keep the length from exceeding what the file holds: describe()
 * cuts it to the end of the last indexed sample lying wholly in the file, and for a sound-only
 * file probe() compares it with what the bytes can hold at the codec's lowest rate, measuring the
 * packets when that is exceeded. A valid answer whose file was not read further leaves that file
 * parked for the decoding open that follows.
 */
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"

#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVStillImage.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include "Platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cmath>
#include <limits>

namespace {

// Cover pictures larger than this are skipped before any image decoding is tried.
constexpr int kMaxArtworkBytes = 32 * 1024 * 1024;
// Fewer bits a second than any sound codec's stream can have (a codec of its own frames
// and headers, even of silence, spends more), for the codecs without a known lowest rate.
constexpr double kLowestBitsPerSecondOfAnyCodec = 8.0;

// Gives zero when the stream has no positive duration or the product is not finite (such as with a
// time base whose denominator is zero), so callers can read 0 as unknown.
double streamSeconds(const AVStream *stream)
{
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return 0.0;
    const double seconds = double(stream->duration) * av_q2d(stream->time_base);
    return std::isfinite(seconds) ? seconds : 0.0;
}

// The four-character audio format ids of the platform's sound descriptions.
QString formatIdFor(AVCodecID codec)
{
    // Codecs with a fixed id are mapped first. Any other PCM variant, found by its codec name
    // prefix, gets the generic linear PCM id, and every other codec gets an empty string.
    switch (codec) {
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_AAC_LATM: return QStringLiteral("aac ");
    case AV_CODEC_ID_MP3: return QStringLiteral(".mp3");
    case AV_CODEC_ID_MP2: return QStringLiteral(".mp2");
    case AV_CODEC_ID_MP1: return QStringLiteral(".mp1");
    case AV_CODEC_ID_ALAC: return QStringLiteral("alac");
    case AV_CODEC_ID_FLAC: return QStringLiteral("flac");
    case AV_CODEC_ID_OPUS: return QStringLiteral("opus");
    case AV_CODEC_ID_AC3: return QStringLiteral("ac-3");
    case AV_CODEC_ID_EAC3: return QStringLiteral("ec-3");
    case AV_CODEC_ID_AMR_NB: return QStringLiteral("samr");
    case AV_CODEC_ID_AMR_WB: return QStringLiteral("sawb");
    case AV_CODEC_ID_PCM_ALAW: return QStringLiteral("alaw");
    case AV_CODEC_ID_PCM_MULAW: return QStringLiteral("ulaw");
    default: break;
    }
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec);
    if (descriptor && QByteArray(descriptor->name).startsWith("pcm_"))
        return QStringLiteral("lpcm");
    return {};
}

} // namespace

int QMAVMediaProbe::firstVideoStream(const AVFormatContext *context)
{
    // Attached pictures are also video streams; skipping them keeps an MP3's cover art from being
    // taken for the file's video.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

int QMAVMediaProbe::firstAudioStream(const AVFormatContext *context)
{
    // The first audio stream is taken even if readAudio later refuses it; no later audio stream is
    // tried.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    }
    return -1;
}

int QMAVMediaProbe::rotationDegrees(const AVStream *stream)
{
    double clockwise = 0.0;
    size_t size = 0;
    // The display matrix side data wins over the rotate tag. A matrix shorter than nine 32-bit
    // values is ignored, and the tag is read instead.
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix && size >= 9 * sizeof(int32_t)) {
        // The display matrix turns counter-clockwise; the tag counts clockwise.
        const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
        if (std::isfinite(counterClockwise))
            clockwise = -counterClockwise;
    } else if (const AVDictionaryEntry *tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        bool ok = false;
        const double value = QString::fromUtf8(tag->value).toDouble(&ok);
        if (ok && std::isfinite(value))
            clockwise = value;
    }
    // Normalises to 0, 90, 180 or 270: fmod keeps the sign, lround picks the nearest quarter, and
    // the double modulo maps negatives. Example: -90 gives quarter -1, and (-1 % 4 + 4) % 4 = 3
    // gives 270. 315 rounds to quarter 4, which wraps to 0.
    const long quarter = std::lround(std::fmod(clockwise, 360.0) / 90.0);
    return int(((quarter % 4) + 4) % 4) * 90;
}

double QMAVMediaProbe::frameRate(const AVStream *stream)
{
    // The average rate is preferred and the real base rate is the fallback. A rate that is not
    // finite, or that is 10000 fps or more, counts as unknown.
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return 0.0;
    const double fps = av_q2d(rate);
    return std::isfinite(fps) && fps < 10000.0 ? fps : 0.0;
}

void QMAVMediaProbe::readVideo(const AVFormatContext *context, int index, QMAVMediaInfo *info)
{
    const AVStream *stream = context->streams[index];
    const AVCodecParameters *par = stream->codecpar;
    // A size that is not positive, that libavutil's size check refuses, or that exceeds kMaxPixels
    // leaves hasVideo false, so the stream counts as absent.
    if (par->width <= 0 || par->height <= 0
        || av_image_check_size(unsigned(par->width), unsigned(par->height), 0, nullptr) < 0
        || int64_t(par->width) * par->height > QMAVFFmpeg::kMaxPixels) {
        qCInfo(lcMedia) << "video stream with unusable size" << par->width << par->height;
        return;
    }
    info->hasVideo = true;
    info->videoStreamIndex = index;
    info->videoCodec = QString::fromUtf8(avcodec_get_name(par->codec_id));
    int width = par->width;
    // The stream's own sample aspect ratio wins over the codec's, and only the width is scaled.
    // Example: 1440x1080 at 4:3 gives round(1440*1.333) = 1920, so naturalSize is 1920x1080. A
    // result under 1 or over kMaxSide keeps the stored width.
    const AVRational aspect = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
                                                                  : par->sample_aspect_ratio;
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den) {
        const double scaled = std::round(width * av_q2d(aspect));
        if (scaled >= 1.0 && scaled <= QMAVStillImage::kMaxSide)
            width = int(scaled);
    }
    info->naturalSize = QSize(width, par->height);
    info->rotationDegrees = rotationDegrees(stream);
    info->frameRate = frameRate(stream);
    // Negative bit rates are clamped to 0, the field's value for unknown.
    info->videoBitRate = std::max<int64_t>(0, par->bit_rate);
    info->videoDurationSeconds = streamSeconds(stream);
    info->videoPixelFormat = par->format;
    info->videoColorRange = int(par->color_range);
    info->videoColorSpace = int(par->color_space);
    info->videoColorPrimaries = int(par->color_primaries);
    info->videoColorTransfer = int(par->color_trc);
}

void QMAVMediaProbe::readAudio(const AVFormatContext *context, int index, QMAVMediaInfo *info)
{
    const AVStream *stream = context->streams[index];
    const AVCodecParameters *par = stream->codecpar;
    // A stream without a rate or a channel count leaves hasAudio false, as if the stream were
    // absent.
    if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) {
        qCInfo(lcMedia) << "audio stream without rate or channels";
        return;
    }
    info->hasAudio = true;
    info->audioStreamIndex = index;
    info->audioCodec = QString::fromUtf8(avcodec_get_name(par->codec_id));
    info->audioFormatID = formatIdFor(par->codec_id);
    info->sampleRate = par->sample_rate;
    info->channels = par->ch_layout.nb_channels;
    info->audioBitRate = std::max<int64_t>(0, par->bit_rate);
    info->audioDurationSeconds = streamSeconds(stream);
}

QImage QMAVMediaProbe::readArtwork(const AVFormatContext *context)
{
    // Tries each attached picture in stream order and returns the first one that decodes; empty,
    // oversized or unreadable ones are skipped.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const AVPacket &packet = stream->attached_pic;
        if (!packet.data || packet.size <= 0 || packet.size > kMaxArtworkBytes)
            continue;
        // fromRawData does not copy, so the bytes stay owned by the packet for the whole of this
        // iteration.
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(packet.data), packet.size);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // The declared size is checked before read(), so an oversized picture is turned away
        // before it is decoded.
        if (!reader.canRead() || size.isEmpty() || size.width() > QMAVStillImage::kMaxSide
            || size.height() > QMAVStillImage::kMaxSide)
            continue;
        const QImage image = reader.read();
        // Every artwork is converted to premultiplied ARGB32, so it always comes out in one
        // format.
        if (!image.isNull())
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return {};
}

// Finds how much of a file cut short can be played. It gives -1 when nothing is known or when the
// last indexed sample ends inside the file (nothing is cut). Otherwise it gives the time at which
// the first missing sample would start.
double QMAVMediaProbe::readableSeconds(const AVFormatContext *context, int index, int64_t fileBytes)
{
    if (index < 0 || index >= int(context->nb_streams) || fileBytes <= 0)
        return -1.0;
    AVStream *stream = context->streams[index];
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0)
        return -1.0;
    const AVIndexEntry *last = avformat_index_get_entry(stream, count - 1);
    // Index positions are byte offsets; when the last sample ends within fileBytes the file is
    // whole, and no cut length is reported.
    if (!last || last->pos < 0 || last->pos + last->size <= fileBytes)
        return -1.0;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // The end of the last sample that lies wholly in the file: the next sample's time.
    for (int i = count - 1; i > 0; --i) {
        // Walks back to the last entry wholly in the file and answers the next entry's time,
        // counted from the stream's start. Example: with time base 1/1000, start 0 and entries at
        // 0, 1000 and 2000 where only the first two fit, the answer is 2000, which is 2 seconds.
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i - 1);
        if (entry && entry->pos >= 0 && entry->pos + entry->size <= fileBytes) {
            const AVIndexEntry *next = avformat_index_get_entry(stream, i);
            const double seconds = double(next->timestamp - start) * av_q2d(stream->time_base);
            return std::isfinite(seconds) ? std::max(0.0, seconds) : -1.0;
        }
    }
    // Not even the first sample fits, so nothing is readable.
    return 0.0;
}

double QMAVMediaProbe::lowestBitsPerSecond(int codec, int sampleRate, int channels)
{
    // Without a rate or a channel count only the floor of 8 bits a second is known, which leaves
    // the check very loose.
    if (sampleRate <= 0 || channels <= 0)
        return kLowestBitsPerSecondOfAnyCodec;
    switch (AVCodecID(codec)) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
        // The lowest frame rate of the MPEG-1 rates (32, 44.1, 48 kHz) is 32 kbit/s,
        // of the MPEG-2 and 2.5 rates below them 8 kbit/s.
        return sampleRate >= 32000 ? 32000.0 : 8000.0;
    default:
        break;
    }
    // PCM and ADPCM: a fixed number of bits for every sample.
    if (const int bits = av_get_bits_per_sample(AVCodecID(codec)); bits > 0)
        return double(bits) * channels * sampleRate;
    // Other codecs have no known lowest rate here, so the floor of 8 bits a second applies.
    return kLowestBitsPerSecondOfAnyCodec;
}

double QMAVMediaProbe::mostSecondsHeld(int64_t fileBytes, double bitsPerSecond)
{
    // A rate that is not above zero (NaN fails the comparison too) or an unknown size gives
    // infinity, so no length is judged too long. Example: 1000000 bytes at 32000 bits a second
    // hold at most 250 seconds.
    if (!(bitsPerSecond > 0.0) || fileBytes < 0)
        return std::numeric_limits<double>::infinity();
    return double(fileBytes) * 8.0 / bitsPerSecond;
}

double QMAVMediaProbe::packetSeconds(QMAVInputFile &input, int index)
{
    AVFormatContext *context = input.context();
    if (!context || index < 0 || index >= int(context->nb_streams))
        return -1.0;
    // Every other stream is set to discard all its packets, so the loop sees almost only the
    // measured stream.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    QMAVFFmpeg::PacketPtr packet = QMAVFFmpeg::makePacket();
    if (!packet)
        return -1.0;
    int64_t first = AV_NOPTS_VALUE;
    int64_t end = AV_NOPTS_VALUE;
    // Every av_read_frame below runs under the default deadline. A cut-off read ends the loop, and
    // wasInterrupted() then turns the result into -1.
    input.armDeadline();
    // A read error short of the end is where the readable data ends.
    while (av_read_frame(context, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            // A packet without pts falls back to dts. A packet with neither extends the end by its
            // duration, but only once a timed packet has been seen.
            const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const int64_t duration = std::max<int64_t>(0, packet->duration);
            if (time != AV_NOPTS_VALUE) {
                // first keeps the earliest time and end the latest time plus duration, so packets
                // out of order still give the full span.
                first = first == AV_NOPTS_VALUE ? time : std::min(first, time);
                end = end == AV_NOPTS_VALUE ? time + duration : std::max(end, time + duration);
            } else if (end != AV_NOPTS_VALUE) {
                end += duration;
            }
        }
        av_packet_unref(packet.get());
    }
    if (input.wasInterrupted() || end == AV_NOPTS_VALUE)
        return -1.0;
    const AVStream *stream = context->streams[index];
    // The span is counted from the stream's start time when there is one, otherwise from the
    // earliest packet. Example: with time base 1/44100, start 0 and a last packet at 441000
    // lasting 1152, the span is 442152/44100, about 10.03 s.
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : first;
    const double seconds = double(end - start) * av_q2d(stream->time_base);
    return std::isfinite(seconds) ? std::max(0.0, seconds) : -1.0;
}

bool QMAVMediaProbe::looksLikeMedia(const QString &path)
{
    // Sniffs only the first 4 KiB of a regular file. It accepts a picture format Qt recognises, or
    // a demuxer guess scored above a guess from the extension alone.
    QFile file;
    if (!RegularFile::open(&file, path))
        return false;
    QByteArray head = file.read(4096);
    // The read moved the position, so it is put back at 0 for QImageReader to sniff from the
    // start.
    if (head.isEmpty() || !file.seek(0))
        return false;
    if (!QImageReader::imageFormat(&file).isEmpty())
        return true;
    const int size = int(head.size());
    // libavformat's probing expects AVPROBE_PADDING_SIZE zero bytes after buf_size; the padding
    // supplies them without counting them in buf_size.
    head.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    AVProbeData data{};
    const QByteArray name = QFile::encodeName(path);
    data.filename = name.constData();
    data.buf = reinterpret_cast<unsigned char *>(head.data());
    data.buf_size = size;
    int score = 0;
    // score receives the confidence of the format chosen.
    const AVInputFormat *format = av_probe_input_format3(&data, 1, &score);
    // A guess from the file name alone, or a text demuxer's, is no sign of media.
    return format && score > AVPROBE_SCORE_EXTENSION && !(format->flags & AVFMT_NOFILE)
        && QByteArray(format->name) != "tty";
}

QMAVMediaInfo QMAVMediaProbe::probe(const QString &path)
{
    QMAVMediaInfo info;
    QString error;
    // Checked first, so an empty file or anything that is not a regular file is refused before any
    // reader opens it.
    if (!QMAVInputFile::isReadableRegularFile(path, &error)) {
        info.error = error;
        return info;
    }
    // Still pictures are probed by QMAVStillImage, not by libavformat.
    if (QMAVStillImage::isStill(path)) {
        QMAVStillImage::probe(path, &info);
        return info;
    }

    QMAVInputFile input;
    if (!input.open(path, &error)) {
        info.error = error;
        return info;
    }
    info = describe(input.context());
    // Only a valid file that has sound and no video gets the check of its header's length.
    if (info.valid && !info.hasVideo && info.hasAudio) {
        // A sound file's length comes from its header (an MP3's frame count, an AIFF's sample
        // count), which may claim more than the file can hold at its codec's lowest rate.
        const AVCodecParameters *par = input.context()->streams[info.audioStreamIndex]->codecpar;
        // avio_size is negative when the size is unknown, and mostSecondsHeld turns that into no
        // limit.
        const int64_t bytes = input.context()->pb ? avio_size(input.context()->pb) : -1;
        const double most = mostSecondsHeld(bytes, lowestBitsPerSecond(par->codec_id, info.sampleRate, info.channels));
        if (info.durationSeconds > most) {
            // Then its length is what its packets span; the file is read, so it is not parked.
            const double held = packetSeconds(input, info.audioStreamIndex);
            qCInfo(lcMedia).noquote() << "the header of" << path << "claims" << info.durationSeconds << "s,"
                                      << bytes << "bytes hold at most" << most << "s; its packets span" << held << "s";
            // When the length cannot be measured (the reads were cut off, or no packet had a
            // time), the whole file is refused rather than trusting its header.
            if (held < 0.0) {
                QMAVMediaInfo refused;
                refused.error = QStringLiteral("the header claims %1 s, more than the file's %2 bytes can hold, "
                                               "and its length could not be read")
                                    .arg(info.durationSeconds)
                                    .arg(bytes);
                return refused;
            }
            // The lengths are only shortened to the packet span, never raised to it.
            info.durationSeconds = std::min(info.durationSeconds, held);
            info.audioDurationSeconds = std::min(info.audioDurationSeconds, held);
            // Returns before park(), because the packets have been read and the open file is no
            // longer as open() left it.
            return info;
        }
    }
    // A file is probed as it comes in, and then opened to be decoded: that open takes this one.
    if (info.valid)
        input.park();
    return info;
}

QMAVMediaInfo QMAVMediaProbe::describe(const AVFormatContext *context)
{
    QMAVMediaInfo info;
    // A rate no recording has (one sample a second: a few seconds of sound "last" hours)
    // marks a damaged header; the file's length and its sound would both be wrong.
    if (const int audio = firstAudioStream(context); audio >= 0) {
        const int rate = context->streams[audio]->codecpar->sample_rate;
        // Only a positive rate that isUsableSampleRate refuses rejects the file; a rate of zero or
        // less is left to readAudio, which drops that stream.
        if (rate > 0 && !isUsableSampleRate(rate)) {
            info.error = QStringLiteral("sound at a sample rate no recording has: %1 Hz").arg(rate);
            return info;
        }
    }
    if (const int video = firstVideoStream(context); video >= 0)
        readVideo(context, video, &info);
    if (const int audio = firstAudioStream(context); audio >= 0)
        readAudio(context, audio, &info);
    // When neither stream is usable, the answer carries only the error.
    if (!info.hasVideo && !info.hasAudio) {
        QMAVMediaInfo empty;
        empty.error = QStringLiteral("no usable video or audio stream");
        return empty;
    }
    info.containerFormat = QString::fromUtf8(context->iformat->name);
    // The container's duration, in AV_TIME_BASE units, wins; otherwise the longer of the two
    // stream durations is used.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        info.durationSeconds = double(context->duration) / AV_TIME_BASE;
    else
        info.durationSeconds = std::max(info.videoDurationSeconds, info.audioDurationSeconds);
    // promisedSeconds keeps the header's length from before any cut, so a caller can tell when a
    // file is cut short.
    info.promisedSeconds = info.durationSeconds;
    // A file whose data ends before its header says (a copy cut short) is as long as what it holds.
    const int main = info.hasVideo ? info.videoStreamIndex : info.audioStreamIndex;
    // Measured on the video stream when there is one, otherwise on the sound; only a shorter
    // readable length replaces the duration.
    const double readable = context->pb ? readableSeconds(context, main, avio_size(context->pb)) : -1.0;
    if (readable >= 0.0 && readable < info.durationSeconds)
        info.durationSeconds = readable;
    info.bitRate = std::max<int64_t>(0, context->bit_rate);
    info.artwork = readArtwork(context);
    // valid is set last, so every early return above leaves it false.
    info.valid = true;
    return info;
}
