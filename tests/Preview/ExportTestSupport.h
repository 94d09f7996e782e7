#pragma once

// The project exported as a user exports it, and a frame of the file read back.

#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAssetExport.h"

#include <QDebug>
#include <QImage>
#include <QString>
#include <QTest>

#include <optional>

namespace ExportTestSupport {

/** The picture of @p path at @p seconds, as a player of that file would show it. */
inline QImage exportedFrame(const QString &path, double seconds)
{
    QMAVFrameSource source(path);
    const QMAVVideoFramePtr frame = source.frameAtTime(seconds, QSize(), QImage::Format_RGB32);
    return frame ? frame->image : QImage();
}

/** Exports the current project to @p path at @p size ("320x180"); answers whether it completed without error. */
inline bool exportProject(const QString &path, const QString &size)
{
    QMAssetExport exporter;
    int completions = 0;
    std::optional<QMAssetExport::Error> error;
    exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
        path, size, false, [](double) {}, [&](const std::optional<QMAssetExport::Error> &e) {
            ++completions;
            error = e;
        });
    if (!QTest::qWaitFor([&] { return completions == 1; }, 120000))
        return false;
    if (error)
        qWarning() << error->message;
    return !error;
}

} // namespace ExportTestSupport
