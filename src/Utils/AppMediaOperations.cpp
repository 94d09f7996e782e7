#include "Utils/AppMediaOperations.h"

#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Platform/Dispatch.h"
#include "Utils/ToolFile.h"

#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCoverSide = 120;
constexpr int kJpegQuality = 80;

QString localPathOf(const QUrl &fileUrl)
{
    return fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
}

} // namespace

float AppMediaOperations::getMediaFileTime(const QUrl &fileUrl)
{
    const QString path = localPathOf(fileUrl);
    if (path.isEmpty())
        return 0.0f;
    const QMAVMediaInfo info = QMAVProbeCache::shared().probe(path);
    if (!info.valid || !std::isfinite(info.durationSeconds) || info.durationSeconds <= 0.0)
        return 0.0f;
    return static_cast<float>(info.durationSeconds);
}

QImage AppMediaOperations::getCoverWithAssetUrl(const QUrl &fileUrl)
{
    const QString path = localPathOf(fileUrl);
    if (path.isEmpty())
        return QImage();
    QMAVFrameSource source(path);
    if (!source.open())
        return QImage();
    const QSize shown = source.info().displaySize();
    if (shown.isEmpty())
        return QImage();
    QSize fitted = shown;
    if (shown.width() > kCoverSide || shown.height() > kCoverSide) {
        const double scale = std::min(double(kCoverSide) / shown.width(), double(kCoverSide) / shown.height());
        fitted = QSize(qRound(shown.width() * scale), qRound(shown.height() * scale))
                     .boundedTo(QSize(kCoverSide, kCoverSide))
                     .expandedTo(QSize(1, 1));
    }
    const QMAVVideoFramePtr frame = source.frameAtTime(CMTimeMake(1, kEngineTimescale), fitted);
    return frame ? frame->image : QImage();
}

void AppMediaOperations::saveImage_toPath(const QImage &image, const QString &path)
{
    if (image.isNull() || path.isEmpty())
        return;
    // QImage shares its pixels between threads safely; the caller may go on using its copy.
    dispatchGlobal([image, path] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(kJpegQuality);
        if (!writer.write(image)) {
            file.cancelWriting();
            return;
        }
        file.commit();
    });
}

bool AppMediaOperations::legalVideoFileWithUrl(const QUrl &fileUrl)
{
    const QString path = localPathOf(fileUrl);
    return !path.isEmpty() && QMAVProbeCache::shared().probe(path).hasAudio;
}

void AppMediaOperations::playAudio()
{
    ToolFile::playSoundWithName(QStringLiteral("success"));
}
