#include "Utils/AppMediaOperations.h"

#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Platform/Dispatch.h"
#include "Utils/ToolFile.h"

#include <QImageWriter>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kCoverSide = 120;
constexpr int kJpegQuality = 80;
// Names tried for the file a picture is written into before it is renamed into place.
constexpr int kNameAttempts = 8;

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
    dispatchGlobal([image, path] { writeImage_toPath(image, path); });
}

void AppMediaOperations::writeImage_toPath(const QImage &image, const QString &path)
{
    if (image.isNull() || path.isEmpty())
        return;
    // Written to a file of its own beside it and renamed over it, so a reader sees the
    // old picture or the whole new one. These pictures are made again when missing, so
    // the file is not forced to the disk: a sync for every thumbnail of a long timeline
    // held up the thumbnail work queued behind it. The file is made as every other file
    // of the program is (the permissions the user's umask leaves), not private to its
    // owner as a temporary file would be.
    const QFileInfo target(path);
    QFile file;
    for (int attempt = 0; attempt < kNameAttempts && !file.isOpen(); ++attempt) {
        file.setFileName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
                         + QString::number(QRandomGenerator::global()->generate64(), 36));
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!file.isOpen())
        return;
    auto removeUnlessRenamed = qScopeGuard([&file] { file.remove(); });
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image) || !file.flush())
        return;
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0)
        removeUnlessRenamed.dismiss();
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
