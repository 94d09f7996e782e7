/*
 * Exports a project through the product's exporter and reports what it cost. The project is opened
 * with BenchTool::openProject, and its snapshot is kept for the project length. The exporter runs
 * asynchronously with a "WxH" size string and no watermark, and a local QEventLoop blocks until
 * the completion handler quits it. After that, the answer gathers timing, frame rate, peak memory,
 * the writer's default settings, the file size and probed stream durations, plus the media files
 * the export did without.
 */
#include "BenchExport.h"

#include "BenchTool.h"

#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Engine/AVEditor/QMAVMovieWriter.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAssetExport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>

#include <sys/resource.h>

#include <algorithm>
#include <optional>

namespace {

// ru_maxrss is the process's peak over its whole life, so the value also covers what ran before
// the export; it is -1 if getrusage fails.
double peakResidentMegabytes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1.0;
    return double(usage.ru_maxrss) / 1024.0;   // kilobytes on Linux
}

} // namespace

bool BenchExport::exportProject(const QString &projectPath, const QString &outPath, QSize size, QJsonObject *result,
                                QString *error)
{
    // Opening the project fills the builder, which the exporter captures.
    const QMAVRenderSnapshotPtr project = BenchTool::openProject(projectPath, error);
    if (!project)
        return false;
    const QString target = QFileInfo(outPath).absoluteFilePath();
    // For example, 1280 by 720 gives "1280x720".
    const QString solution = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());

    QMAssetExport exporter;
    QEventLoop loop;
    std::optional<QMAssetExport::Error> failure;
    double lastProgress = 0.0;
    QElapsedTimer timer;
    timer.start();
    // The progress handler keeps only the latest value, reported as "progress". The completion
    // handler stores any error and leaves the loop.
    exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
        target, solution, false, [&lastProgress](double progress) { lastProgress = progress; },
        [&](const std::optional<QMAssetExport::Error> &outcome) {
            failure = outcome;
            loop.quit();
        });
    // Returns only once the completion handler has called quit.
    loop.exec();
    // Clamped to 1 ns, so the fps division never divides by zero.
    const double elapsed = std::max(1e-9, timer.nsecsElapsed() / 1e9);
    if (failure) {
        *error = QStringLiteral("export to %1 failed: %2").arg(target, failure->message);
        return false;
    }

    // The exporter leaves the writer's settings as they are: its defaults are what was used.
    const QMAVMovieWriter::Settings used;
    const auto frames = exporter.framesWritten();
    result->insert(QStringLiteral("path"), target);
    result->insert(QStringLiteral("width"), size.width());
    result->insert(QStringLiteral("height"), size.height());
    result->insert(QStringLiteral("seconds"), elapsed);
    result->insert(QStringLiteral("frames"), double(frames));
    // For example, 750 frames in 25 s give 30 fps.
    result->insert(QStringLiteral("fps"), double(frames) / elapsed);
    result->insert(QStringLiteral("peak_rss_mb"), peakResidentMegabytes());
    result->insert(QStringLiteral("preset"), used.preset);
    result->insert(QStringLiteral("crf"), used.crf);
    result->insert(QStringLiteral("sample_rate"), QMAVMovieWriter::kSampleRate);
    result->insert(QStringLiteral("channels"), QMAVMovieWriter::kChannels);
    result->insert(QStringLiteral("audio_bit_rate"), used.audioBitRate);
    result->insert(QStringLiteral("progress"), lastProgress);
    result->insert(QStringLiteral("bytes"), double(QFileInfo(target).size()));
    // The project's end (the preview's total) and what the file holds, to compare.
    result->insert(QStringLiteral("project_seconds"), project->totalEnd());
    // The probe reads the written file itself, so its durations can be compared with
    // project_seconds.
    const QMAVMediaInfo written = QMAVMediaProbe::probe(target);
    result->insert(QStringLiteral("video_seconds"), written.videoDurationSeconds);
    result->insert(QStringLiteral("audio_seconds"), written.audioDurationSeconds);
    // The media files the export did without (black and silent in the file), as the export window names them.
    result->insert(QStringLiteral("missing"), QJsonArray::fromStringList(exporter.missingFiles()));
    return true;
}
