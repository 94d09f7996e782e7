#pragma once

#include "Platform/CMTime.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

/** @brief The answer for one requested time of QMAVAssetThumb. */
struct QMAVThumbResult
{
    CMTime requestedTime = kCMTimeInvalid;
    CMTime actualTime = kCMTimeInvalid; ///< presentation time of the picture, timescale 600
    QImage image;                       ///< upright, within the maximum size; null on failure
    bool succeeded = false;
    QString error;
};

Q_DECLARE_METATYPE(QMAVThumbResult)

/**
 * @brief Frame pictures of one media file, made in the background (a video
 * item's `assetThumb`).
 *
 * Requests queue up and are worked off one at a time as a job of the
 * engine's media queue (QMAVMediaQueue), each with a decoder borrowed from
 * the engine's decoder pool (QMAVDecoderPool), so a thumbnailer keeps no
 * decoder open of its own between requests. Each requested time gets one
 * answer, in the order asked, on the main thread. cancelLoadingImage drops
 * what is still pending: called on the main thread, nothing more of the
 * earlier requests is delivered after it returns. Create, use and destroy the
 * object on the main thread; destroying it cancels as well.
 */
class QMAVAssetThumb : public QObject
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(const QMAVThumbResult &)>;

    /** @brief Requests waiting at most; further ones fail at once. */
    static constexpr int kMaxPendingRequests = 1024;

    explicit QMAVAssetThumb(const QString &path, QObject *parent = nullptr);
    ~QMAVAssetThumb() override;

    const QString &path() const { return m_path; }

    /** @brief Pictures fit into this size, keeping their aspect, never enlarged (default 240 × 240; empty: natural size). */
    void setMaximumSize(QSize size);
    QSize maximumSize() const;

    /** @brief Asks for the pictures at @p times; @p handler runs once per time on the main thread. */
    void getThunbAtTimeLists_completionHandler(const QList<CMTime> &times, CompletionHandler handler);
    /** @brief Drops every pending request; none of them is delivered any more. */
    void cancelLoadingImage();
    /** @brief True while requests are pending or being worked on. */
    bool isBusy() const;
    /**
     * @brief Whether the clip that shows these pictures is in view (default: yes).
     * Out of view, pending requests are dropped before they decode anything.
     */
    void setInView(bool inView);
    bool isInView() const;

    /**
     * @brief One picture at @p time, made on the calling thread (covers): upright,
     * fitted into @p maximumSize (empty: natural size). Null with @p error on failure.
     */
    static QImage copyImageAtTime(const QString &path, const CMTime &time, QSize maximumSize,
                                  CMTime *actualTime = nullptr, QString *error = nullptr);

private:
    struct Shared;
    static void schedule(const std::shared_ptr<Shared> &shared, const QPointer<QMAVAssetThumb> &guard);

    QString m_path;
    std::shared_ptr<Shared> m_shared;
};
