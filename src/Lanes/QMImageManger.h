#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QMAVAssetThumb;
class QMAVMediaQueue;

/**
 * @brief The disk cache of the timeline's frame thumbnails.
 *
 * One folder per media file in the thumbnail folder, named with the MD5 text
 * of the file's full path, one JPEG per tenth of a second ("%.1f.jpg"),
 * aspect-filled to cover 120 × 120 and written atomically in the background,
 * after the pictures in view (storeLater).
 * A request is answered from the file when it is there, else by the item's
 * frame source (QMAVAssetThumb), whose picture is stored and handed on.
 * Answers always arrive on the main thread. Class operations only.
 */
class QMImageManger
{
public:
    using ImageBlock = std::function<void(const QImage &image)>;

    QMImageManger() = delete;

    /**
     * @brief Asks for the picture of @p path at @p seconds. Returns at once;
     * @p block runs later on the main thread (never without a frame source
     * and no stored picture). Call on the main thread.
     */
    static void getImageFilePath_withTime_withAssetThumb_imageBlock(const QString &path, float seconds,
                                                                    QMAVAssetThumb *assetThumb, ImageBlock block);
    /** @brief Stops the frame source's pending frames. */
    static void cancelLoadImageWithAssetThumb(QMAVAssetThumb *assetThumb);

    /**
     * @brief Stores the smaller copy of @p image at @p cachePath as a job of
     * @p queue's lowest priority, after every visible picture waiting there;
     * beside the queue when it is full. Any thread.
     */
    static void storeLater(const QImage &image, const QString &cachePath, QMAVMediaQueue &queue);
    /** @brief The cache file of @p path at @p seconds. */
    static QString cachePathForFile(const QString &path, float seconds);
    /** @brief Side of the box the stored pictures cover. */
    static constexpr double kStoredBox = 120.0;
};
