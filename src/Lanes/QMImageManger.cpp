/*
 * Finds a thumbnail for a file at a time. A background job first reads the cached JPEG. Only when
 * none is readable does it ask the frame source on the main thread. Once a frame arrives, a
 * reduced copy is written back to the cache off the main thread, and the full frame goes to the
 * caller. A frame source destroyed before its turn drops the request without calling back.
 */
#include "Lanes/QMImageManger.h"

#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Platform/CMTime.h"
#include "Platform/Dispatch.h"
#include "Platform/RegularFile.h"
#include "Utils/AppSettings.h"
#include "Utils/NSImageExtension.h"
#include "Utils/NSStringExtension.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QPointer>

#include <cmath>

QString QMImageManger::cachePathForFile(const QString &path, float seconds)
{
    // Each file's folder is named by the MD5 of its path. The time is written with one decimal, so
    // 1.24 s and 1.21 s share "1.2.jpg".
    const QString folder = QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(path));
    return QDir(folder).filePath(QString::asprintf("%.1f.jpg", double(seconds)));
}

void QMImageManger::getImageFilePath_withTime_withAssetThumb_imageBlock(const QString &path, float seconds,
                                                                        QMAVAssetThumb *assetThumb,
                                                                        ImageBlock block)
{
    // NaN, infinite and negative times fall back to 0, so the file name and the frame time stay
    // valid.
    if (!std::isfinite(seconds) || seconds < 0.0f)
        seconds = 0.0f;
    const QString cachePath = cachePathForFile(path, seconds);
    QObject *app = QCoreApplication::instance();
    // The QPointer lets the later main-thread step see that the frame source was destroyed in the
    // meantime.
    const QPointer<QMAVAssetThumb> thumb(assetThumb);
    dispatchGlobal([cachePath, seconds, thumb, block, app] {
        QFile file;
        QImage stored;
        if (RegularFile::open(&file, cachePath)) {
            QImageReader reader(&file);
            stored = reader.read();
        }
        if (!stored.isNull()) {
            if (block)
                dispatchAsyncMain(app, [block, stored] { block(stored); });
            return;
        }
        // The folder is made before any frame is requested, so the later save has a place to
        // write.
        QDir().mkpath(QFileInfo(cachePath).absolutePath());
        // The frame source lives on the main thread: the request is made there.
        dispatchAsyncMain(app, [cachePath, seconds, thumb, block] {
            if (!thumb)
                return;
            // The seconds become a time in 600 units, truncated: 1.5 s gives value 900. This can
            // differ from the one-decimal time in the file name.
            const CMTime time = CMTimeMake(int64_t(seconds * 600.0f), 600);
            thumb->getThunbAtTimeLists_completionHandler({time}, [cachePath, block](const QMAVThumbResult &result) {
                // A failed or empty frame ends the request without calling the block, and nothing
                // is stored.
                if (!result.succeeded || result.image.isNull())
                    return;
                // The smaller copy for the folder is made with the saving, off the main thread.
                dispatchGlobal([image = result.image, cachePath] {
                    AppSettings::saveImage_toPath(
                        NSImageExtension::adjuectWithNewSize(image, QSizeF(kStoredBox, kStoredBox)), cachePath);
                });
                // The caller gets the full-size frame, not the reduced copy written to the folder.
                if (block)
                    block(result.image);
            });
        });
    });
}

void QMImageManger::cancelLoadImageWithAssetThumb(QMAVAssetThumb *assetThumb)
{
    if (assetThumb)
        assetThumb->cancelLoadingImage();
}
