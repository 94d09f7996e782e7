/*
 * Implements the shared FFmpeg helpers. It installs a one-time hook that sends FFmpeg's warnings
 * and errors to the media debug log, and wraps newly allocated FFmpeg objects in their owning
 * handles. It also formats error codes, opens decoders with a pixel cap, and converts between
 * seconds and stream ticks. openDecoder reports every failure through its optional error string,
 * built with errorText. The time helpers return NaN or 0 for a missing timestamp or a zero time
 * base instead of dividing by it.
 */
#include "Engine/AVEditor/Media/QMAVFFmpeg.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include "Engine/AVEditor/Media/QMAVMediaLog.h"

#include <cmath>
#include <cstdarg>
#include <limits>

namespace QMAVFFmpeg {

namespace {
// Damaged files make FFmpeg complain loudly; its lines go to the debug log
// rather than to the terminal, and the media classes report the outcome.
void forwardLogLine(void *object, int level, const char *format, va_list arguments)
{
    // Higher levels are less severe (info, verbose, debug), so only warnings, errors and fatal
    // messages pass, and only while the media category's debug output is on; otherwise no
    // formatting is done at all.
    if (level > AV_LOG_WARNING || !lcMedia().isDebugEnabled())
        return;
    // av_log_format_line2 uses this to remember whether the last piece ended a line, so the
    // context prefix appears only at line starts; it is thread_local because the callback can run
    // on any thread that logs.
    thread_local int printPrefix = 1;
    char line[1024];
    // The line is formatted into a fixed buffer of its given size, and the call truncates longer
    // lines to fit.
    av_log_format_line2(object, level, format, arguments, line, int(sizeof line), &printPrefix);
    // trimmed() drops the trailing newline that FFmpeg lines carry.
    qCDebug(lcMedia).noquote() << "ffmpeg:" << QString::fromUtf8(line).trimmed();
}
} // namespace

void installLogHandler()
{
    // A function-local static is initialised exactly once, even with concurrent callers, so the
    // callback is set once however often this is called.
    static const bool installed = [] {
        av_log_set_callback(&forwardLogLine);
        return true;
    }();
    (void)installed;
}

FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}

PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

FilterGraphPtr makeFilterGraph()
{
    return FilterGraphPtr(avfilter_graph_alloc());
}

QString errorText(int code)
{
    // Zero-filled so the buffer is a terminated string even if nothing is written.
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror returns a negative value when it has no description; the bare number is reported
    // then.
    if (av_strerror(code, buffer, sizeof buffer) < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf8(buffer);
}

QString errorText(const char *what, int code)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), errorText(code));
}

CodecContextPtr openDecoder(const AVStream *stream, int threadCount, QString *error)
{
    // Each failure sets the optional error and returns an empty handle; a context already
    // allocated is freed by its handle as fail's return leaves the function.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return CodecContextPtr();
    };
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return fail(QStringLiteral("no decoder for codec %1")
                        .arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id))));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return fail(QStringLiteral("out of memory"));
    int rc = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (rc < 0)
        return fail(errorText("codec parameters", rc));
    // Decoded frames then carry timestamps in the stream's own ticks, the unit toSeconds and
    // fromSeconds work in.
    context->pkt_timebase = stream->time_base;
    context->thread_count = threadCount;
    // Both frame and slice threading are allowed; with threadCount 0 FFmpeg picks the count.
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    AVDictionary *options = nullptr;
    // The max_pixels option makes the decoder refuse pictures whose width times height exceeds
    // kMaxPixels.
    av_dict_set_int(&options, "max_pixels", kMaxPixels, 0);
    rc = avcodec_open2(context.get(), codec, &options);
    // Freed whether or not the open succeeded, since avcodec_open2 leaves unused options in the
    // dictionary.
    av_dict_free(&options);
    if (rc < 0)
        return fail(errorText("open decoder", rc));
    return context;
}

double toSeconds(int64_t timestamp, AVRational timeBase)
{
    if (timestamp == AV_NOPTS_VALUE || timeBase.den == 0)
        return std::numeric_limits<double>::quiet_NaN();
    // Example: 3003 ticks in a 1/30000 time base is 0.1001 seconds.
    return double(timestamp) * av_q2d(timeBase);
}

int64_t fromSeconds(double seconds, AVRational timeBase)
{
    // A zero numerator would make av_q2d zero and the division below infinite, so it yields 0 like
    // a non-finite input.
    if (!std::isfinite(seconds) || timeBase.num == 0)
        return 0;
    const double ticks = seconds / av_q2d(timeBase);
    // Clamping to plus or minus 2^62 keeps llround's input within int64_t range. Example: 2
    // seconds in 1/90000 gives 180000 ticks, far inside the limit.
    constexpr double limit = double(int64_t(1) << 62);
    if (ticks >= limit)
        return int64_t(1) << 62;
    if (ticks <= -limit)
        return -(int64_t(1) << 62);
    // llround rounds halves away from zero.
    return int64_t(std::llround(ticks));
}

} // namespace QMAVFFmpeg
