#pragma once

#include "Model/QMReAnimationEntity.h"

#include <QHash>
#include <QObject>
#include <QString>

/**
 * @brief The downloads of animation clips, one state per clip.
 *
 * A clip is keyed by its local file (`previewPath`), so two tiles, or a tile
 * the grid reused for another clip, always read the state of the clip they
 * show, and one clip never downloads twice at once. A clip downloads from its
 * `downFileUrl` into the Animation folder through the utilities framework's
 * client: to a temporary file that becomes the clip's file only when the
 * answer was complete; when the catalogue stated the clip's size, an answer
 * of another length is refused. A failure is logged with its reason and the
 * clip counts as not on disk.
 *
 * Main thread only; the signals are emitted on the main thread.
 */
class QMAnimationDownloadManager : public QObject
{
    Q_OBJECT
public:
    enum class State { NotOnDisk, Downloading, OnDisk };

    static QMAnimationDownloadManager &sharedManager();
    /** @brief Tests: cancels every download and forgets the shared manager. */
    static void resetForTests();

    /** @brief The state of @p clip: downloading, else whether its file exists. */
    State stateOf(const QMReAnimationEntityPtr &clip) const;
    /** @brief The progress (0 to 1) of @p clip's download; 0 when none runs. */
    float progressOf(const QMReAnimationEntityPtr &clip) const;

    /**
     * @brief Starts the download of @p clip. False, with a log line, when it is
     * on disk, already downloading, or has no usable address or local path.
     */
    bool startDownload(const QMReAnimationEntityPtr &clip);
    /** @brief Stops @p clip's download; it ends as failed with the reason "cancelled". */
    void cancelDownload(const QMReAnimationEntityPtr &clip);
    /** @brief The number of downloads under way. */
    int downloadCount() const { return int(m_downloads.size()); }

    ~QMAnimationDownloadManager() override;

signals:
    /** @brief The download of the clip whose local file is @p localPath moved on. */
    void progressChanged(const QString &localPath, float progress);
    /** @brief It ended: @p success with the file in place, else @p error says why. */
    void downloadFinished(const QString &localPath, bool success, const QString &error);

private:
    struct Download {
        quint64 id = 0;
        float progress = 0;
    };
    QMAnimationDownloadManager() = default;

    QHash<QString, Download> m_downloads;
};
