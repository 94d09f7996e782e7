#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <memory>

/**
 * @brief Owning handles for FFmpeg objects and small helpers shared by the media classes.
 *
 * Every FFmpeg object the media classes create lives in one of these handles,
 * so no code path frees by hand.
 */
namespace QMAVFFmpeg {

struct FormatContextDeleter { void operator()(AVFormatContext *p) const { avformat_close_input(&p); } };
struct CodecContextDeleter { void operator()(AVCodecContext *p) const { avcodec_free_context(&p); } };
struct FrameDeleter { void operator()(AVFrame *p) const { av_frame_free(&p); } };
struct PacketDeleter { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct SwsDeleter { void operator()(SwsContext *p) const { sws_freeContext(p); } };
struct SwrDeleter { void operator()(SwrContext *p) const { swr_free(&p); } };
/** Frees the graph and every filter in it: filter contexts taken from a graph are borrowed. */
struct FilterGraphDeleter { void operator()(AVFilterGraph *p) const { avfilter_graph_free(&p); } };

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

/** @brief Routes FFmpeg's own log lines into the media log category (debug level); idempotent. */
void installLogHandler();

FramePtr makeFrame();
PacketPtr makePacket();
FilterGraphPtr makeFilterGraph();

/** @brief FFmpeg's text for an error code (av_strerror). */
QString errorText(int code);
/** @brief "<what>: <FFmpeg's text>" for an error code. */
QString errorText(const char *what, int code);

/** @brief Largest picture a decoder may produce (width × height), against hostile dimensions. */
inline constexpr int64_t kMaxPixels = int64_t(8192) * 8192;

/**
 * @brief Opens a decoder for @p stream; @p threadCount 0 lets FFmpeg choose.
 * Returns null with @p error set when the codec is unknown or refuses the stream.
 */
CodecContextPtr openDecoder(const AVStream *stream, int threadCount, QString *error);

/** @brief Seconds of a stream timestamp; NaN for AV_NOPTS_VALUE. */
double toSeconds(int64_t timestamp, AVRational timeBase);
/** @brief Stream timestamp of @p seconds, rounded to the nearest tick. */
int64_t fromSeconds(double seconds, AVRational timeBase);

} // namespace QMAVFFmpeg
