/*
 * Backs the bench commands that read a saved project or a media file and answer a JSON object.
 * openProject loads the project into the process-wide QMTrackManager and captures a render
 * snapshot from the shared builder, with overlay-picture items ordered bottom first. frame and
 * render both start from that snapshot and hand it to a fresh QMAVCompositor. probe and seek work
 * on a media file directly, without the track manager. Each command fills the caller's result and
 * returns true, or sets *error and returns false.
 */
#include "BenchTool.h"

#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Project/QMTrackManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QSize BenchTool::parseSize(const QString &text)
{
    // Anchored pattern of one to five digits, x or X, then one to five digits, compiled once. "
    // 640X480 " matches after trimming, while "1280 x 720" and "1280x720p" do not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    // Each side must lie in 1..8192. "0x720" and "9000x100" give an empty QSize, which main
    // rejects with isEmpty().
    if (size.width() < 1 || size.height() < 1 || size.width() > 8192 || size.height() > 8192)
        return {};
    return size;
}

QMAVRenderSnapshotPtr BenchTool::openProject(const QString &projectPath, QString *error)
{
    // Checked before openFile so a missing path gets its own message. A directory fails here too.
    if (!QFileInfo(projectPath).isFile()) {
        *error = QStringLiteral("no such project file: %1").arg(projectPath);
        return {};
    }
    QMTrackManager &manager = QMTrackManager::trackManager();
    if (!manager.openFile(QFileInfo(projectPath).absoluteFilePath())) {
        *error = QStringLiteral("not a readable project: %1").arg(projectPath);
        return {};
    }
    // Picture layers from the bottom: the lowest overlay-picture row first, each lane in order.
    QMAVRenderSnapshot::CaptureOptions options;
    const auto &tracks = manager.tracklists();
    // Walking the track list backwards turns its order into bottom-first. Items inside one track
    // keep their own order. A project without overlay-picture tracks leaves layerOrder empty.
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it)
        if ((*it)->trackCode() == QMAVTrackCode::OverlayPicture)
            for (const QMAVBaseItemPtr &item : (*it)->trackItems())
                options.layerOrder.push_back(item);
    // The snapshot is taken from the shared builder after openFile, so it reflects the project
    // just loaded.
    return QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance(), options);
}

bool BenchTool::frame(const QString &projectPath, double seconds, const QString &outPath, QSize size,
                      QJsonObject *result, QString *error)
{
    // NaN and infinity fail isfinite, and negative times are refused before the project is opened.
    if (!std::isfinite(seconds) || seconds < 0) {
        *error = QStringLiteral("the time must be a number of seconds, 0 or more");
        return false;
    }
    const QMAVRenderSnapshotPtr snapshot = openProject(projectPath, error);
    if (!snapshot)
        return false;
    QMAVCompositor compositor;
    QElapsedTimer timer;
    // Only the compose call is timed; opening the project and writing the PNG fall outside
    // compose_seconds.
    timer.start();
    const QImage picture = compositor.compose(*snapshot, seconds, size);
    const double elapsed = timer.nsecsElapsed() / 1e9;
    // The format is forced to PNG whatever extension outPath has.
    QImageWriter writer(outPath, "png");
    if (!writer.write(picture)) {
        *error = QStringLiteral("cannot write %1: %2").arg(outPath, writer.errorString());
        return false;
    }
    result->insert(QStringLiteral("path"), QFileInfo(outPath).absoluteFilePath());
    result->insert(QStringLiteral("seconds"), seconds);
    result->insert(QStringLiteral("width"), size.width());
    result->insert(QStringLiteral("height"), size.height());
    result->insert(QStringLiteral("compose_seconds"), elapsed);
    return true;
}

bool BenchTool::render(const QString &projectPath, QSize size, QJsonObject *result, QString *error)
{
    const QMAVRenderSnapshotPtr snapshot = openProject(projectPath, error);
    if (!snapshot)
        return false;
    // The small epsilon keeps floating error from adding a frame. A 10 s project gives ceil(300 -
    // 1e-9) = 300 frames, 10.01 s gives 301, and an empty project gives 0.
    const int frames = int(std::ceil(snapshot->visualEnd() * kFramesPerSecond - 1e-9));
    QMAVCompositor compositor;
    QElapsedTimer timer;
    timer.start();
    // Frame i is composed at i / 30 s and its picture is discarded. Only the composing is
    // measured, and nothing is encoded.
    for (int i = 0; i < frames; ++i)
        compositor.compose(*snapshot, i / kFramesPerSecond, size);
    // The lower bound keeps fps finite when there are no frames and the timer reads zero.
    const double elapsed = std::max(1e-9, timer.nsecsElapsed() / 1e9);
    result->insert(QStringLiteral("frames"), frames);
    result->insert(QStringLiteral("seconds"), elapsed);
    result->insert(QStringLiteral("fps"), frames / elapsed);
    result->insert(QStringLiteral("width"), size.width());
    result->insert(QStringLiteral("height"), size.height());
    result->insert(QStringLiteral("project_seconds"), snapshot->visualEnd());
    result->insert(QStringLiteral("seeks"), compositor.sources().totalSeeks());
    return true;
}

bool BenchTool::probe(const QString &mediaPath, QJsonObject *result, QString *error)
{
    const QMAVMediaInfo info = QMAVMediaProbe::probe(mediaPath);
    result->insert(QStringLiteral("path"), mediaPath);
    result->insert(QStringLiteral("valid"), info.valid);
    // On failure the result already holds path and valid=false, and gets the probe's error too.
    // main prints it before reporting the failure.
    if (!info.valid) {
        *error = QStringLiteral("cannot probe %1: %2").arg(mediaPath, info.error);
        result->insert(QStringLiteral("error"), info.error);
        return false;
    }
    result->insert(QStringLiteral("container"), info.containerFormat);
    result->insert(QStringLiteral("duration"), info.durationSeconds);
    result->insert(QStringLiteral("bit_rate"), double(info.bitRate));
    result->insert(QStringLiteral("still"), info.isStill);
    // The video and audio objects are always present with their "present" flag. Stream details are
    // added only when that stream exists.
    QJsonObject video;
    video.insert(QStringLiteral("present"), info.hasVideo);
    if (info.hasVideo) {
        video.insert(QStringLiteral("stream"), info.videoStreamIndex);
        video.insert(QStringLiteral("codec"), info.videoCodec);
        video.insert(QStringLiteral("width"), info.naturalSize.width());
        video.insert(QStringLiteral("height"), info.naturalSize.height());
        video.insert(QStringLiteral("rotation"), info.rotationDegrees);
        video.insert(QStringLiteral("frame_rate"), info.frameRate);
        video.insert(QStringLiteral("bit_rate"), double(info.videoBitRate));
        video.insert(QStringLiteral("duration"), info.videoDurationSeconds);
    }
    result->insert(QStringLiteral("video"), video);
    QJsonObject audio;
    audio.insert(QStringLiteral("present"), info.hasAudio);
    if (info.hasAudio) {
        audio.insert(QStringLiteral("stream"), info.audioStreamIndex);
        audio.insert(QStringLiteral("codec"), info.audioCodec);
        audio.insert(QStringLiteral("format_id"), info.audioFormatID);
        audio.insert(QStringLiteral("sample_rate"), info.sampleRate);
        audio.insert(QStringLiteral("channels"), info.channels);
        audio.insert(QStringLiteral("bit_rate"), double(info.audioBitRate));
        audio.insert(QStringLiteral("duration"), info.audioDurationSeconds);
    }
    result->insert(QStringLiteral("audio"), audio);
    result->insert(QStringLiteral("artwork"), !info.artwork.isNull());
    return true;
}

bool BenchTool::seek(const QString &mediaPath, double seconds, QJsonObject *result, QString *error)
{
    if (!std::isfinite(seconds) || seconds < 0) {
        *error = QStringLiteral("the time must be a number of seconds, 0 or more");
        return false;
    }
    QElapsedTimer timer;
    // The timer starts before the source is constructed. open_seconds therefore covers
    // construction and opening, and seconds is the total since then, so the seek alone is seconds
    // minus open_seconds.
    timer.start();
    QMAVFrameSource source(mediaPath);
    if (!source.open(error))
        return false;
    const double opened = timer.nsecsElapsed() / 1e9;
    const QMAVVideoFramePtr picture = source.frameAtTime(seconds, QSize(), QImage::Format_RGB32, error);
    // Read before the null check so the decode time is taken right after frameAtTime returns.
    const double elapsed = timer.nsecsElapsed() / 1e9;
    if (!picture)
        return false;
    result->insert(QStringLiteral("path"), mediaPath);
    result->insert(QStringLiteral("target"), seconds);
    // frame_time is the time of the picture returned, which can differ from target.
    result->insert(QStringLiteral("frame_time"), picture->timeSeconds);
    result->insert(QStringLiteral("open_seconds"), opened);
    result->insert(QStringLiteral("seconds"), elapsed);
    // The statistics come from this freshly opened source only, so they count this single seek's
    // work.
    result->insert(QStringLiteral("decoded_frames"), source.statistics().decodedFrames);
    result->insert(QStringLiteral("seeks"), source.statistics().seeks);
    return true;
}

qint64 BenchTool::processStatusField(const char *name)
{
    // This file exists only on Linux. Where it cannot be opened the field reads -1.
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a name from matching a longer field that shares its prefix. "VmRSS:\t
    // 123456 kB" becomes "123456 kB" after mid and trim, then "123456", then 123456.
    // "Threads:\t12" gives 12.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    // A field that is not in the file gives -1, the same as an unreadable file.
    return -1;
}
