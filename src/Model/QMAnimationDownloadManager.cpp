/*
 * Tracks clip downloads in a hash keyed by each clip's local file path, so a clip's state and
 * progress are found by that path and not by the clip object. startDownload checks the path, any
 * file already on disk and the address before it inserts an entry, then hands the transfer to the
 * shared HTTP client. The client's callback updates progress, and on an error or on finishing it
 * removes the entry and emits downloadFinished. cancelDownload only asks the client to cancel by
 * the stored id; the entry is removed only by that callback. The manager is a singleton built on
 * first use, which tests can drop.
 */
#include "Model/QMAnimationDownloadManager.h"

#include "Engine/Comm/QMHTTPClient.h"
#include "Model/QMModelLog.h"
#include "Utils/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {
std::unique_ptr<QMAnimationDownloadManager> g_manager;
} // namespace

QMAnimationDownloadManager &QMAnimationDownloadManager::sharedManager()
{
    // Created on first use without a lock, so the first call must come from the main thread, like
    // every other call.
    if (!g_manager)
        g_manager.reset(new QMAnimationDownloadManager);
    return *g_manager;
}

void QMAnimationDownloadManager::resetForTests()
{
    g_manager.reset();
}

QMAnimationDownloadManager::~QMAnimationDownloadManager()
{
    // The hash is copied and emptied before cancelling, so any callback that fires during cancel
    // finds no entry at the check in the callback and emits nothing from a dying manager.
    const auto downloads = m_downloads;
    m_downloads.clear();
    // At the program's end the client goes by itself, taking its temporary files along.
    if (!QCoreApplication::instance())
        return;
    // Each cancel uses the id stored after the request was made; an entry whose id was never set
    // still holds 0.
    for (const Download &download : downloads)
        QMHTTPClient::sharedClient().cancel(download.id);
}

QMAnimationDownloadManager::State QMAnimationDownloadManager::stateOf(const QMReAnimationEntityPtr &clip) const
{
    if (!clip)
        return State::NotOnDisk;
    // Checked before the file, so a clip in mid-download reads as Downloading even if a file
    // already sits at its path.
    if (m_downloads.contains(clip->previewPath()))
        return State::Downloading;
    return clip->checkLocalFile() ? State::OnDisk : State::NotOnDisk;
}

float QMAnimationDownloadManager::progressOf(const QMReAnimationEntityPtr &clip) const
{
    // value() gives a default Download when no entry exists, so a clip that is not downloading
    // reads as progress 0.
    return clip ? m_downloads.value(clip->previewPath()).progress : 0.0f;
}

bool QMAnimationDownloadManager::startDownload(const QMReAnimationEntityPtr &clip)
{
    if (!clip)
        return false;
    // This path is both the target file and the key of the clip's entry.
    const QString localPath = clip->previewPath();
    if (localPath.isEmpty()) {
        qCWarning(lcModel).noquote() << "animation download refused: the clip name" << clip->storedSourceName()
                                     << "gives no file name";
        return false;
    }
    // The path is built from a safe file name; this only guards against a change of that rule.
    const QString folder = QDir(AppSettings::pathForSourceAnimation()).absolutePath();
    // Compares the file's parent folder with the Animation folder; for example
    // ".../Animation/sub/a.mp4" has the parent ".../Animation/sub" and is refused.
    if (QFileInfo(localPath).absolutePath() != folder) {
        qCWarning(lcModel).noquote() << "animation download refused:" << localPath << "lies outside" << folder;
        return false;
    }
    if (m_downloads.contains(localPath)) {
        qCInfo(lcModel).noquote() << "animation download of" << localPath << "is already under way";
        return false;
    }
    // A file already on disk refuses the download without a log line.
    if (clip->checkLocalFile())
        return false;
    QString why;
    // The address is parsed in strict mode; isFetchableUrl fills why with the reason it refuses.
    if (!QMHTTPClient::isFetchableUrl(QUrl(clip->downFileUrl(), QUrl::StrictMode), &why)) {
        qCWarning(lcModel).noquote() << "animation download refused:" << why << ":" << clip->downFileUrl();
        return false;
    }
    // The entry goes in before the request, so a callback that arrives during the call finds it,
    // and a second start for the same path is refused.
    m_downloads.insert(localPath, Download{});
    // The QPointer lets the callback see that the manager was destroyed, for example by
    // resetForTests.
    QPointer<QMAnimationDownloadManager> self(this);
    const quint64 id = QMHTTPClient::sharedClient().downloadFile_withFilePath_withProgressBlcok(
        clip->downFileUrl(), localPath,
        [self, localPath](float progress, bool finished, const QString &error) {
            // Callbacks that come after the entry was removed, by finishing or by the destructor,
            // are ignored.
            if (!self || !self->m_downloads.contains(localPath))
                return;
            // An error ends the download even when finished is false; success is reported only
            // when it finished with an empty error.
            if (!error.isEmpty() || finished) {
                self->m_downloads.remove(localPath);
                if (!error.isEmpty())
                    qCWarning(lcModel).noquote() << "animation download of" << localPath << "failed:" << error;
                emit self->downloadFinished(localPath, error.isEmpty(), error);
                return;
            }
            self->m_downloads[localPath].progress = progress;
            emit self->progressChanged(localPath, progress);
        },
        // Bounded by what the catalogue lists: a server that sends more than the
        // clip's size (and its margin) is stopped there.
        clip->byteCount(), QMHTTPClient::downloadLimitsForListedSize(clip->byteCount()));
    // The callback may already have ended the download and removed the entry during the call;
    // checking again keeps operator[] from creating a stale entry.
    if (m_downloads.contains(localPath))
        m_downloads[localPath].id = id;
    return true;
}

void QMAnimationDownloadManager::cancelDownload(const QMReAnimationEntityPtr &clip)
{
    if (!clip)
        return;
    // Does nothing when the clip is not downloading.
    const auto it = m_downloads.constFind(clip->previewPath());
    if (it != m_downloads.cend())
        QMHTTPClient::sharedClient().cancel(it->id);
}
