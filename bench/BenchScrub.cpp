/*
 * Measures the editor's shared video player against an in-process FFmpeg decoder on one clip.
 * openClip builds a one-clip project through BenchProjectMaker, opens it with BenchTool and opens
 * the same file in an FFmpegSeeker. scrub() and scrubDrag() then each show one untimed picture to
 * open the file. They drive the player through Qt event loops that wait for its pictureShown
 * signal, and time FFmpeg's seek of the same time right after. Times come from a fixed seed so
 * runs repeat, and both commands write nearest-rank p50 and p95 values into the result object.
 */
#include "BenchScrub.h"

#include "BenchProjectMaker.h"
#include "BenchTool.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Bounds every wait on the player: the opening picture, each seek, each drag after its last step,
// and the wait for the renderer to go idle.
constexpr int kSeekDeadlineMs = 10000;
// The length of one picture at the tool's frame rate. scrub() picks times on this grid and accepts
// a shown picture within it; scrubDrag() keeps its last target one picture short of the clip's
// end.
constexpr double kFrameSeconds = 1.0 / BenchTool::kFramesPerSecond;

// Takes @p values by copy, so sorting leaves the caller's vector in its order. An empty vector
// answers 0, so a command with no samples still writes a number.
double nearestRankPercentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    // Clamping the rank to 1..n keeps fraction 0 on the smallest value and fraction 1 on the
    // largest. With 20 values, 0.95 gives rank 19, values[18], and 0.5 gives rank 10, values[9].
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

// NAME_p50 and NAME_p95 of @p values (NAME_p50_ms... with @p unit "_ms").
void insertPercentiles(QJsonObject *result, const QString &name, const std::vector<double> &values,
                       const QString &unit = QStringLiteral("_ms"))
{
    result->insert(name + QStringLiteral("_p50") + unit, nearestRankPercentile(values, 0.50));
    result->insert(name + QStringLiteral("_p95") + unit, nearestRankPercentile(values, 0.95));
}

// p95 of @p ours over p95 of @p theirs (0 without theirs).
double p95Ratio(const std::vector<double> &ours, const std::vector<double> &theirs)
{
    // With no FFmpeg samples the anchor is 0, and the ratio is written as 0 instead of dividing by
    // it. Above 1 means the player's p95 is the slower.
    const double anchor = nearestRankPercentile(theirs, 0.95);
    return anchor > 0 ? nearestRankPercentile(ours, 0.95) / anchor : 0.0;
}

// FFmpeg's own accurate seek: what its command line does for -ss before -i, in process.
class FFmpegSeeker
{
public:
    // Members that open() did not reach before it stopped are still null here.
    ~FFmpegSeeker()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    bool open(const QString &path, QString *error)
    {
        // FFmpeg takes a path in the file system's 8-bit encoding, so the QString goes through
        // QFile::encodeName.
        const QByteArray name = QFile::encodeName(path);
        if (avformat_open_input(&m_format, name.constData(), nullptr, nullptr) < 0
            || avformat_find_stream_info(m_format, nullptr) < 0) {
            *error = QStringLiteral("FFmpeg cannot open %1").arg(path);
            return false;
        }
        const AVCodec *decoder = nullptr;
        // Keeps the best video stream's index for seek(); decoder is filled with a codec for that
        // stream.
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (m_stream < 0 || !decoder) {
            *error = QStringLiteral("no video in %1").arg(path);
            return false;
        }
        m_codec = avcodec_alloc_context3(decoder);
        AVDictionary *options = nullptr;
        av_dict_set(&options, "threads", "auto", 0); // as the command line decodes
        // The stream's parameters must be copied into the context before avcodec_open2, so the
        // decoder opens for that stream's format. A null context from the allocation ends the
        // chain as a failure.
        const bool opened = m_codec && avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar) >= 0
                            && avcodec_open2(m_codec, decoder, &options) >= 0;
        av_dict_free(&options);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!opened || !m_packet || !m_frame) {
            *error = QStringLiteral("FFmpeg cannot decode %1").arg(path);
            return false;
        }
        return true;
    }

    /** The picture that covers @p seconds, decoded; false when there is none. */
    bool seek(double seconds)
    {
        const AVStream *stream = m_format->streams[m_stream];
        // Converts seconds into the stream's time base and adds its start time, so 0 s means the
        // first picture even when the stream's timestamps do not begin at 0.
        const int64_t target = av_rescale_q(int64_t(std::llround(seconds * AV_TIME_BASE)), AV_TIME_BASE_Q, stream->time_base)
                               + (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0);
        // AVSEEK_FLAG_BACKWARD lands on the key frame at or before the target, so decoding forward
        // from there reaches the target picture.
        if (av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Drops pictures the decoder still holds from before the seek, so the frames received
        // belong to the new position.
        avcodec_flush_buffers(m_codec);
        bool draining = false;
        for (;;) {
            int rc = avcodec_receive_frame(m_codec, m_frame);
            if (rc == 0) {
                const int64_t pts = m_frame->best_effort_timestamp;
                // A picture covers pts up to pts + duration. A duration of 0 counts as one tick,
                // so a picture still covers its own timestamp.
                const int64_t end = pts + std::max<int64_t>(1, m_frame->pkt_duration);
                av_frame_unref(m_frame);
                ++m_decoded;
                // Pictures ending at or before the target are decoded and dropped. Example, with a
                // time base of 1/15360 and 512 ticks a picture, for target 15360: the picture at
                // 14848 ends at 15360 and is skipped, while the one at 15360 ends at 15872 and is
                // returned.
                if (pts != AV_NOPTS_VALUE && end > target)
                    return true;
                continue;
            }
            // End of stream after draining: the file ended before any picture covered the target.
            if (rc == AVERROR_EOF)
                return false;
            if (draining)
                return false;
            rc = av_read_frame(m_format, m_packet);
            // No more packets (end of file or a read error). A null packet tells the decoder to
            // give out the pictures it still holds.
            if (rc < 0) {
                draining = true;
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            // Packets of other streams, such as audio, are dropped. Every packet is unreferenced
            // so the next read can refill it.
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        }
    }

    /** Pictures taken from the decoder so far. */
    int64_t decodedFrames() const { return m_decoded; }

private:
    // Counts every picture received in seek(), including those before the target, across all seeks
    // of this object.
    int64_t m_decoded = 0;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_stream = -1;
};

// One clip in the player and in FFmpeg, as scrub() and scrubDrag() both measure it.
struct ScrubClip
{
    // Declared first so it is destroyed last, after the anchor's destructor has closed the file
    // inside it.
    QTemporaryDir folder;   ///< holds the project
    FFmpegSeeker anchor;    ///< FFmpeg's own seeks of the same file
    // Taken from QMAVBuilder's total duration once the project is open.
    double length = 0;      ///< seconds
    // The player's shared instance, which the clip does not own; each command releases it through
    // releaseSharedInstance when it finishes.
    QMAVVideoPlayer *player = nullptr;
};

// The set-up both commands share: @p count (of @p counted) checked, the project of
// the one clip made and opened in the player, FFmpeg's file opened too. The first
// picture, which opens the player's file, is each command's own.
bool openClip(const QString &mediaPath, int count, const QString &counted, ScrubClip &clip, QString *error)
{
    // Refuses before anything is made, naming @p counted in the message.
    if (count < 1) {
        *error = QStringLiteral("the number of %1 must be 1 or more").arg(counted);
        return false;
    }
    // Set for the whole process before the project is made and opened.
    qputenv("OVRIN_NO_AUDIO", "1");
    const QString project = clip.folder.filePath(QStringLiteral("scrub.ve"));
    // Only the path is given, made absolute, so the one main clip starts at 0 in the file and
    // lasts the rest of it.
    const QJsonObject description{{"main", QJsonArray{QJsonObject{{"path", QFileInfo(mediaPath).absoluteFilePath()}}}}};
    if (!clip.folder.isValid() || !BenchProjectMaker::makeProject(description, project, error)
        || !BenchTool::openProject(project, error))
        return false;
    clip.length = QMAVBuilder::sharedInstance().totalDuration().seconds();
    // The negated comparison refuses a NaN length as well as 0 or less.
    if (!(clip.length > 0.0)) {
        *error = QStringLiteral("the clip has no length: %1").arg(mediaPath);
        return false;
    }
    if (!clip.anchor.open(mediaPath, error))
        return false;
    clip.player = &QMAVVideoPlayer::sharedInstance();
    clip.player->refreshUI();
    return true;
}

} // namespace

bool BenchScrub::scrubDrag(const QString &mediaPath, int drags, QJsonObject *result, QString *error)
{
    ScrubClip clip;
    if (!openClip(mediaPath, drags, QStringLiteral("drags"), clip, error))
        return false;
    QMAVVideoPlayer &player = *clip.player;
    // The slider's end maps one picture short of the clip's end, so the last target still has a
    // picture. A clip shorter than one picture maps everything to 0.
    const double lastTime = std::max(0.0, clip.length - kFrameSeconds);
    const auto timeAt = [&](double points) {
        // Points become seconds and are then rounded to whole ticks of the engine's timescale. At
        // 30 frames a second on a 10 s clip, point 400 of 800 gives half of 9.9667 s, about 4.9833
        // s.
        const double seconds = std::clamp(points / kSliderPoints, 0.0, 1.0) * lastTime;
        return double(std::llround(seconds * kEngineTimescale)) / kEngineTimescale;
    };
    // Half a tick of tolerance matches a shown time to a target that went through the same
    // rounding.
    const auto sameTime = [](double a, double b) { return std::abs(a - b) < 0.5 / kEngineTimescale; };

    // The first picture opens the file for both; it is not counted.
    {
        QEventLoop loop;
        // Connected before seekToTime so a picture shown during the call is not missed. Without a
        // picture, the single shot ends the wait after kSeekDeadlineMs and the command goes on.
        const QMetaObject::Connection shown = QObject::connect(&player, &QMAVVideoPlayer::pictureShown, &loop,
                                                               [&loop](const QImage &, double) { loop.quit(); });
        QTimer::singleShot(kSeekDeadlineMs, &loop, &QEventLoop::quit);
        player.seekToTime(CMTimeMakeWithSeconds(clip.length / 2, kEngineTimescale));
        loop.exec();
        QObject::disconnect(shown);
        if (!clip.anchor.seek(clip.length / 2)) {
            *error = QStringLiteral("FFmpeg found no picture at %1 s").arg(clip.length / 2);
            return false;
        }
    }

    std::mt19937 random(kSeed);
    // At kStepMs 16 this is 31 to 125 steps, 496 to 2000 ms of pointer motion per drag.
    std::uniform_int_distribution<int> stepCount(2000 / (4 * kStepMs), 2000 / kStepMs); // 0.5 to 2 s
    // Points a second: at 16 ms a step, each step moves the pointer 1.6 to 9.6 points.
    std::uniform_real_distribution<double> speed(100.0, 600.0);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<double> firsts;
    std::vector<double> releases;
    std::vector<double> theirs;
    int steps = 0;
    int nearShown = 0;
    int exactShown = 0;
    // Starts mid-slider, near the picture already shown, and carries over from one drag to the
    // next.
    double pointer = kSliderPoints / 2;
    // Read after the opening picture, so pictures_decoded counts only the drags' decoding.
    const int64_t decodedBefore = QMAVFrameSource::decodedFramesInProcess();
    for (int d = 0; d < drags; ++d) {
        // The press takes the knob where it is; the drag goes one way, now and then turning.
        const int count = stepCount(random);
        // All draws come from one generator in a fixed order, so every run makes the same drags.
        // Adding or moving a draw changes every later path.
        double velocity = speed(random) * (chance(random) < 0.5 ? -1.0 : 1.0);
        std::vector<double> targets;
        for (int i = 0; i < count; ++i) {
            // About one step in 25 turns the drag, with a new speed in the other direction.
            if (chance(random) < 0.04)
                velocity = speed(random) * (velocity > 0 ? -1.0 : 1.0);
            pointer += velocity * kStepMs / 1000.0;
            // At either end the pointer stops on the end and bounces back.
            if (pointer < 0.0 || pointer > kSliderPoints) {
                pointer = std::clamp(pointer, 0.0, kSliderPoints);
                velocity = -velocity;
            }
            targets.push_back(timeAt(pointer));
        }

        // Each step's timer starts when its scrubToTime is made. Its entry in first stays -1 until
        // a picture answers the step.
        std::vector<QElapsedTimer> issued(targets.size());
        std::vector<double> first(targets.size(), -1.0);
        size_t next = 0;       // the next step to make
        size_t answered = 0;   // steps before this one have shown a picture
        bool released = false;
        double releaseMs = -1.0;
        QElapsedTimer releaseClock;
        QEventLoop loop;
        const QMetaObject::Connection shown = QObject::connect(
            &player, &QMAVVideoPlayer::pictureShown, &loop, [&](const QImage &, double at) {
                const bool exact = player.isShownPictureExact();
                (exact ? exactShown : nearShown) += 1;
                // The latest step made at this time, and every one before it still waiting, have a picture.
                for (size_t j = next; j > answered; --j) {
                    if (!sameTime(targets[j - 1], at))
                        continue;
                    for (size_t k = answered; k < j; ++k)
                        first[k] = double(issued[k].nsecsElapsed()) / 1e6;
                    answered = j;
                    break;
                }
                // The drag ends only on an exact picture of the last target after the release. A
                // near picture of that time, or one shown before the release, does not end it.
                if (released && exact && sameTime(at, targets.back())) {
                    releaseMs = double(releaseClock.nsecsElapsed()) / 1e6;
                    loop.quit();
                }
            });
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        pace.setInterval(kStepMs);
        QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
            // Each tick makes the next step. The tick after the last step is the release, so it
            // comes kStepMs after that step.
            if (next < targets.size()) {
                issued[next].start();
                player.scrubToTime(CMTimeMakeWithSeconds(targets[next], kEngineTimescale));
                ++next;
                return;
            }
            // The release where the last step left the time.
            pace.stop();
            released = true;
            releaseClock.start();
            player.endScrub();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The steps' own duration plus kSeekDeadlineMs for the release. With 125 steps that is
        // 2000 + 10000 = 12000 ms.
        deadline.start(int(targets.size()) * kStepMs + kSeekDeadlineMs);
        pace.start();
        loop.exec();
        QObject::disconnect(shown);
        // Still -1 when the deadline ended the loop before an exact picture of the last target.
        if (releaseMs < 0.0) {
            *error = QStringLiteral("drag %1: no exact picture of %2 s within %3 ms of the release")
                         .arg(d)
                         .arg(targets.back())
                         .arg(kSeekDeadlineMs);
            return false;
        }
        // Steps still waiting at the release were answered by its picture.
        for (size_t k = 0; k < targets.size(); ++k)
            firsts.push_back(first[k] >= 0.0 ? first[k] : double(issued[k].nsecsElapsed()) / 1e6);
        releases.push_back(releaseMs);
        steps += int(targets.size());

        // FFmpeg's seek has the processors to itself: the player's decoder has settled.
        QDeadlineTimer settled(kSeekDeadlineMs);
        // Polls with events running, 1 ms apart, for up to kSeekDeadlineMs. If the renderer is
        // still busy after that, FFmpeg is timed anyway.
        while (!player.isRenderIdle() && !settled.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }

        QElapsedTimer clock;
        clock.start();
        // FFmpeg seeks the time the release asked for, so releases and theirs pair up one for one.
        if (!clip.anchor.seek(targets.back())) {
            *error = QStringLiteral("FFmpeg found no picture at %1 s").arg(targets.back());
            return false;
        }
        theirs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const int64_t decoded = QMAVFrameSource::decodedFramesInProcess() - decodedBefore;
    QMAVVideoPlayer::releaseSharedInstance();
    result->insert(QStringLiteral("drags"), drags);
    result->insert(QStringLiteral("steps"), steps);
    result->insert(QStringLiteral("step_ms"), kStepMs);
    // kSeed is unsigned and is written as a double, the JSON number type.
    result->insert(QStringLiteral("seed"), double(kSeed));
    result->insert(QStringLiteral("length"), clip.length);
    insertPercentiles(result, QStringLiteral("first"), firsts);
    // Fraction 1 picks the largest value: the slowest step over all drags.
    result->insert(QStringLiteral("first_worst_ms"), nearestRankPercentile(firsts, 1.0));
    insertPercentiles(result, QStringLiteral("release"), releases);
    insertPercentiles(result, QStringLiteral("ffmpeg"), theirs);
    result->insert(QStringLiteral("release_p95_ratio"), p95Ratio(releases, theirs));
    result->insert(QStringLiteral("near_pictures_shown"), nearShown);
    result->insert(QStringLiteral("exact_pictures_shown"), exactShown);
    result->insert(QStringLiteral("pictures_decoded"), double(decoded));
    return true;
}

bool BenchScrub::scrub(const QString &mediaPath, int count, QJsonObject *result, QString *error)
{
    ScrubClip clip;
    if (!openClip(mediaPath, count, QStringLiteral("seeks"), clip, error))
        return false;
    QMAVVideoPlayer &player = *clip.player;
    // One seek of the player: from the call until the picture of that time is shown.
    const auto seekOnce = [&player](double seconds, double *milliseconds) {
        QEventLoop loop;
        bool shown = false;
        // Connected before seekToTime, and shown is checked before exec, so a picture shown during
        // the call ends the wait without running the loop.
        const QMetaObject::Connection connection = QObject::connect(
            &player, &QMAVVideoPlayer::pictureShown, &loop, [&](const QImage &, double at) {
                if (std::abs(at - seconds) < kFrameSeconds) {
                    shown = true;
                    loop.quit();
                }
            });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        deadline.start(kSeekDeadlineMs);
        player.seekToTime(CMTimeMake(std::llround(seconds * kEngineTimescale), kEngineTimescale));
        if (!shown)
            loop.exec();
        *milliseconds = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        return shown;
    };

    // The first picture opens the file for both; it is not counted.
    double ignored = 0;
    // Either side failing on this opening picture stops the command before any timing.
    if (!seekOnce(clip.length / 2, &ignored) || !clip.anchor.seek(clip.length / 2)) {
        *error = QStringLiteral("no picture at %1 s").arg(clip.length / 2);
        return false;
    }
    std::mt19937 random(kSeed);
    // Picture times, so that every seek asks for one picture exactly.
    std::uniform_int_distribution<int> pictures(0, std::max(0, int(std::floor(clip.length / kFrameSeconds)) - 2));
    std::vector<double> ours;
    std::vector<double> theirs;
    // Pictures each seek took from its decoder, ours and FFmpeg's.
    std::vector<double> oursDecoded;
    std::vector<double> theirsDecoded;
    for (int i = 0; i < count; ++i) {
        // The player's seek is followed by FFmpeg's seek of the same time, so neither decodes
        // while the other is being timed.
        const double seconds = pictures(random) * kFrameSeconds;
        double milliseconds = 0;
        // The process-wide count of decoded pictures, before and after the seek, gives the
        // player's share.
        const int64_t decodedBefore = QMAVFrameSource::decodedFramesInProcess();
        if (!seekOnce(seconds, &milliseconds)) {
            *error = QStringLiteral("the player showed no picture of %1 s within %2 ms").arg(seconds).arg(kSeekDeadlineMs);
            return false;
        }
        ours.push_back(milliseconds);
        oursDecoded.push_back(double(QMAVFrameSource::decodedFramesInProcess() - decodedBefore));
        // FFmpeg's own counter, read the same way, gives its share.
        const int64_t anchorBefore = clip.anchor.decodedFrames();
        QElapsedTimer clock;
        clock.start();
        if (!clip.anchor.seek(seconds)) {
            *error = QStringLiteral("FFmpeg found no picture at %1 s").arg(seconds);
            return false;
        }
        theirs.push_back(double(clock.nsecsElapsed()) / 1e6);
        theirsDecoded.push_back(double(clip.anchor.decodedFrames() - anchorBefore));
    }
    QMAVVideoPlayer::releaseSharedInstance();
    result->insert(QStringLiteral("seeks"), count);
    result->insert(QStringLiteral("seed"), double(kSeed));
    result->insert(QStringLiteral("length"), clip.length);
    insertPercentiles(result, QStringLiteral("ours"), ours);
    insertPercentiles(result, QStringLiteral("ffmpeg"), theirs);
    // An empty unit gives keys such as ours_decoded_p50, since these are counts of pictures.
    insertPercentiles(result, QStringLiteral("ours_decoded"), oursDecoded, QString());
    insertPercentiles(result, QStringLiteral("ffmpeg_decoded"), theirsDecoded, QString());
    result->insert(QStringLiteral("p95_ratio"), p95Ratio(ours, theirs));
    return true;
}
