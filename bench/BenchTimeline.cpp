#include "BenchTimeline.h"

#include "BenchProjectMaker.h"
#include "BenchTool.h"
#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Lanes/QMImageCollectionViewItem.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMShellHost.h"
#include "Timeline/QMTrackView.h"
#include "Engine/Widgets/QMNibView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

constexpr int kStripDeadlineMs = 120000;
constexpr int kSettleDeadlineMs = 30000;
constexpr int kPollMs = 25;

// A field of /proc/self/status in its own unit (kB for sizes).
bool makeVideo(const QString &path, int index, QString *error)
{
    QProcess ffmpeg;
    const QString pattern = QStringLiteral("testsrc2=size=640x360:rate=30:duration=3");
    const QString tone = QStringLiteral("sine=frequency=%1:duration=3").arg(220 + index % 400);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-f", "lavfi", "-i", pattern, "-f", "lavfi", "-i", tone,
                                           "-c:v", "libx264", "-preset", "ultrafast", "-g", "15", "-pix_fmt", "yuv420p",
                                           "-c:a", "aac", "-shortest", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg could not make %1: %2").arg(path, QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
        return false;
    }
    return true;
}

struct StripState
{
    int visibleClips = 0;
    int visibleTiles = 0;
    int missing = 0;
};

// The clips in the timeline's view and the tiles of their strips still without a picture.
StripState stripState(QMMainWindow *window)
{
    StripState state;
    QScrollArea *area = window->trackView()->scrollView();
    const QRect viewport = area->viewport()->rect();
    for (QMVideoTrackPreviewView *view : window->findChildren<QMVideoTrackPreviewView *>()) {
        if (!view->isVisible())
            continue;
        const QRect onViewport(view->mapTo(area->viewport(), QPoint(0, 0)), view->size());
        if (!onViewport.intersects(viewport))
            continue;
        ++state.visibleClips;
        for (QMImageCollectionViewItem *tile : view->findChildren<QMImageCollectionViewItem *>()) {
            if (!tile->isVisible())
                continue;
            const QRect tileRect(tile->mapTo(area->viewport(), QPoint(0, 0)), tile->size());
            if (!tileRect.intersects(viewport))
                continue;
            ++state.visibleTiles;
            if (tile->representedObject().isNull())
                ++state.missing;
        }
    }
    return state;
}

} // namespace

bool BenchTimeline::timeline(int clips, int files, QJsonObject *result, QString *error)
{
    if (clips < 1 || files < 1) {
        *error = QStringLiteral("the clip and file counts must be 1 or more");
        return false;
    }
    qputenv("OVRIN_NO_AUDIO", "1");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // OVRIN_BENCH_MEDIA names a folder whose videos are made once and used again by later runs.
    const QString kept = qEnvironmentVariable("OVRIN_BENCH_MEDIA");
    const QDir mediaFolder(kept.isEmpty() ? folder.path() : kept);
    if (!kept.isEmpty() && !QDir().mkpath(kept)) {
        *error = QStringLiteral("cannot make %1").arg(kept);
        return false;
    }
    QStringList media;
    for (int i = 0; i < files; ++i) {
        const QString path = mediaFolder.filePath(QStringLiteral("clip%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
        if (!(kept.isEmpty() ? false : QFileInfo(path).size() > 0) && !makeVideo(path, i, error))
            return false;
        media << path;
    }
    QJsonArray main;
    for (int i = 0; i < clips; ++i)
        main.append(QJsonObject{{"path", media.at(i % files)}, {"in", double(i % 2)}, {"length", 1.0}});
    const QString project = folder.filePath(QStringLiteral("timeline.ve"));
    if (!BenchProjectMaker::makeProject(QJsonObject{{"main", main}}, project, error))
        return false;

    // Making the project probed its files: a program that opens it has not.
    QMAVProbeCache::shared().clear();
    QMMainWindow *window = loadForNib<QMMainWindow>(nullptr, nullptr);
    window->resize(QMMainWindow::kDefaultSize);
    window->show();
    QElapsedTimer clock;
    clock.start();
    if (!window->host().session().openProjectFile(project)) {
        *error = QStringLiteral("the project did not open");
        return false;
    }
    const qint64 openMs = clock.elapsed();
    // Every visible tile with its picture, seen twice in a row (a reload may clear them).
    // Looking through the window's views takes the main thread, which the strips need
    // too: the event loop runs freely and the views are looked at every kPollMs.
    StripState state;
    int doneInARow = 0;
    qint64 stripsMs = -1;
    const QDeadlineTimer deadline(kStripDeadlineMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        state = stripState(window);
        if (state.visibleTiles > 0 && state.missing == 0) {
            if (doneInARow == 0)
                stripsMs = clock.elapsed();
            ++doneInARow;
        } else {
            doneInARow = 0;
            stripsMs = -1;
        }
        if (doneInARow >= 2 || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    poll.stop();
    if (stripsMs < 0) {
        *error = QStringLiteral("%1 of %2 visible tiles still without a picture").arg(state.missing).arg(state.visibleTiles);
        return false;
    }
    // The engine goes idle: the queue empties and the pool closes its idle decoders.
    const QDeadlineTimer settle(kSettleDeadlineMs);
    while (!settle.hasExpired()
           && !(QMAVMediaQueue::shared().isIdle() && QMAVDecoderPool::shared().statistics().open == 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    QCoreApplication::processEvents();
    const double peakMb = double(BenchTool::processStatusField("VmHWM")) / 1024.0;
    const double afterMb = double(BenchTool::processStatusField("VmRSS")) / 1024.0;
    const double threadsAfter = double(BenchTool::processStatusField("Threads"));
    const int peakDecoders = QMAVDecoderPool::shared().statistics().peakOpen;
    const bool engineIdle = QMAVMediaQueue::shared().isIdle() && QMAVDecoderPool::shared().statistics().open == 0;

    // Closing: the window and every view in it go, as when the program quits.
    QElapsedTimer closing;
    closing.start();
    window->close();
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const qint64 closeMs = closing.elapsed();
    // Thumbnails still being stored go into the temporary home, which goes when the tool ends.
    const QDeadlineTimer stored(kSettleDeadlineMs);
    while (!stored.hasExpired() && !QMAVMediaQueue::shared().isIdle())
        QThread::msleep(10);
    QThreadPool::globalInstance()->waitForDone(kSettleDeadlineMs);

    result->insert(QStringLiteral("clips"), clips);
    result->insert(QStringLiteral("files"), files);
    result->insert(QStringLiteral("visible_clips"), state.visibleClips);
    result->insert(QStringLiteral("visible_tiles"), state.visibleTiles);
    result->insert(QStringLiteral("open_ms"), double(openMs));
    result->insert(QStringLiteral("strips_ms"), double(stripsMs));
    result->insert(QStringLiteral("close_ms"), double(closeMs));
    result->insert(QStringLiteral("peak_rss_mb"), peakMb);
    result->insert(QStringLiteral("rss_after_mb"), afterMb);
    result->insert(QStringLiteral("threads_after"), threadsAfter);
    result->insert(QStringLiteral("peak_decoders"), peakDecoders);
    result->insert(QStringLiteral("engine_idle"), engineIdle);
    return true;
}
