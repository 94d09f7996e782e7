/*
 * Generates media with the ffmpeg command line, builds benchmark projects from them through
 * BenchProjectMaker, and measures opening each project in a full main window. timeline() fills the
 * main track with many one-second clips over a few video files. everyKind() puts items of every
 * kind on the timeline, scaled by a factor. Both hand the saved project to openAndMeasure, which
 * times the open and polls the visible filmstrip tiles until all have pictures. It then waits for
 * the engine to go idle, reads the process's memory and thread counts, and times closing the
 * window.
 */
#include "BenchTimeline.h"

#include "BenchProjectMaker.h"
#include "BenchTool.h"
#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Lanes/QMImageCollectionViewItem.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMShellHost.h"
#include "Timeline/QMTrackView.h"
#include "Widgets/QMNibView.h"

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

#include <cmath>
#include <functional>

namespace {

// The longest wait, counted from the start of the open, for every visible tile to have its
// picture.
constexpr int kStripDeadlineMs = 120000;
// Bounds each wait after the strips: the engine going idle, the queue emptying after closing, and
// the global thread pool.
constexpr int kSettleDeadlineMs = 30000;
constexpr int kPollMs = 25;

// A field of /proc/self/status in its own unit (kB for sizes).
bool makeVideo(const QString &path, int index, QString *error)
{
    // Makes a 3 s, 640x360, 30 frames a second H.264 video with an AAC tone and a key frame every
    // 15 pictures. The tone is 220 + index % 400 Hz, so index 0 gives 220 Hz and index 401 gives
    // 221 Hz.
    QProcess ffmpeg;
    const QString pattern = QStringLiteral("testsrc2=size=640x360:rate=30:duration=3");
    const QString tone = QStringLiteral("sine=frequency=%1:duration=3").arg(220 + index % 400);
    // -y overwrites a file already there, and -shortest stops at the shorter input; both inputs
    // last 3 s.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-f", "lavfi", "-i", pattern, "-f", "lavfi", "-i", tone,
                                           "-c:v", "libx264", "-preset", "ultrafast", "-g", "15", "-pix_fmt", "yuv420p",
                                           "-c:a", "aac", "-shortest", path});
    // Waits up to 60 s. A timeout, a crash or a non-zero exit all fail, with ffmpeg's error output
    // in the message.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg could not make %1: %2").arg(path, QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
        return false;
    }
    return true;
}

// A still picture of the test pattern (@p index shifts it, so no two files are alike).
bool makePicture(const QString &path, int index, QString *error)
{
    QProcess ffmpeg;
    // The pattern runs 1 + index seconds at one picture a second, and -ss index keeps its last
    // second, so index 2 takes the picture at 2 s. -update 1 with one frame writes a single image
    // file.
    const QString pattern = QStringLiteral("testsrc2=size=640x360:rate=1:duration=%1").arg(1 + index);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-f", "lavfi", "-i", pattern, "-update", "1",
                                           "-frames:v", "1", "-ss", QString::number(index), path});
    // A zero exit code alone does not pass: the file must also be non-empty.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0
        || QFileInfo(path).size() <= 0) {
        *error = QStringLiteral("ffmpeg could not make %1: %2").arg(path, QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
        return false;
    }
    return true;
}

// A sound of @p seconds (AAC in an .m4a file).
bool makeSound(const QString &path, int index, double seconds, QString *error)
{
    QProcess ffmpeg;
    // The pitch is 330 + 55 * index Hz (index 2 gives 440 Hz); the length is @p seconds.
    const QString tone = QStringLiteral("sine=frequency=%1:duration=%2").arg(330 + index * 55).arg(seconds);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-f", "lavfi", "-i", tone, "-c:a", "aac", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg could not make %1: %2").arg(path, QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
        return false;
    }
    return true;
}

// Where a run's media go: OVRIN_BENCH_MEDIA names a folder whose files are
// made once and used again by later runs; without it, the run's own
// temporary folder, made afresh.
struct MediaFolder
{
    // Where media are read and made: the OVRIN_BENCH_MEDIA folder when it is set, the scratch
    // folder otherwise.
    QDir dir;
    // True only with OVRIN_BENCH_MEDIA, so ensure() keeps existing non-empty files only in a kept
    // folder.
    bool reuse = false;

    bool open(const QTemporaryDir &scratch, QString *error)
    {
        // The scratch folder is needed even when media are kept elsewhere, since callers write
        // their project into it.
        if (!scratch.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString kept = qEnvironmentVariable("OVRIN_BENCH_MEDIA");
        // mkpath makes missing parent folders too and succeeds when the folder already exists.
        if (!kept.isEmpty() && !QDir().mkpath(kept)) {
            *error = QStringLiteral("cannot make %1").arg(kept);
            return false;
        }
        dir = QDir(kept.isEmpty() ? scratch.path() : kept);
        reuse = !kept.isEmpty();
        return true;
    }

    // @p count files named @p name(i), each made by @p make(path, i) unless an
    // existing file of the name is used again; their paths are added to @p paths.
    bool ensure(int count, const std::function<QString(int)> &name,
                const std::function<bool(const QString &, int, QString *)> &make, QStringList *paths,
                QString *error) const
    {
        // Stops at the first file that cannot be made; paths added before it stay in @p paths.
        // Paths are appended in index order, so callers can cycle over them by index.
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(name(i));
            // A reused file must be non-empty; an empty or missing one is made again. Without
            // reuse, every file is made afresh.
            if (!(reuse && QFileInfo(path).size() > 0) && !make(path, i, error))
                return false;
            *paths << path;
        }
        return true;
    }
};

QString videoName(int i)
{
    // Zero-padded to three digits: index 7 gives clip007.mp4, and from 1000 on the name has four
    // digits.
    return QStringLiteral("clip%1.mp4").arg(i, 3, 10, QLatin1Char('0'));
}

// A long text of words and sentences, @p bytes of it (ASCII: as many characters).
QString longText(int bytes, int seed)
{
    static const char *const words[] = {"the", "river", "light", "evening", "over", "a", "quiet", "town", "and",
                                        "its", "long", "road", "home", "under", "summer", "rain", "we", "walked"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    QString text;
    text.reserve(bytes + 16);
    // The starting state comes from @p seed, so equal seeds give equal texts and titles with
    // different indices get different texts.
    quint32 state = quint32(seed) * 2654435761u + 1u;
    int inSentence = 0;
    while (text.size() < bytes) {
        // Each word advances a linear congruential step. Bits 16 and up pick the word, bits 8 and
        // up set the sentence length, and bit 8 picks the separator after the period.
        state = state * 1664525u + 1013904223u;
        text += QLatin1String(words[(state >> 16) % wordCount]);
        // A sentence ends after 8 to 16 words, with a period followed by either a newline or a
        // space.
        if (++inSentence >= 8 + int((state >> 8) % 9)) {
            text += (state & 0x100) ? QLatin1String(".\n") : QLatin1String(". ");
            inSentence = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    // The loop overshoots by part of a word or punctuation. Truncating leaves exactly @p bytes
    // characters, which may cut the last word.
    text.truncate(bytes);
    return text;
}

struct StripState
{
    // Preview views that are visible and fall inside the timeline's viewport.
    int visibleClips = 0;
    // Tiles of those views that are visible within the viewport.
    int visibleTiles = 0;
    // Of those tiles, the ones whose represented object is null.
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
        // Each view's rectangle is mapped into viewport coordinates. A view scrolled out of the
        // timeline is skipped even though it is visible as a widget.
        const QRect onViewport(view->mapTo(area->viewport(), QPoint(0, 0)), view->size());
        if (!onViewport.intersects(viewport))
            continue;
        ++state.visibleClips;
        // findChildren searches the view's whole subtree, so nested tiles are found too.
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
    MediaFolder mediaFolder;
    QStringList media;
    // Media are made or reused before the project, which is written into the run's own temporary
    // folder.
    if (!mediaFolder.open(folder, error) || !mediaFolder.ensure(files, videoName, makeVideo, &media, error))
        return false;
    QJsonArray main;
    for (int i = 0; i < clips; ++i)
        main.append(QJsonObject{{"path", media.at(i % files)}, {"in", double(i % 2)}, {"length", 1.0}});
    const QString project = folder.filePath(QStringLiteral("timeline.ve"));
    if (!BenchProjectMaker::makeProject(QJsonObject{{"main", main}}, project, error))
        return false;
    if (!openAndMeasure(project, result, error))
        return false;
    // The counts are added after the measurements, into the same result.
    result->insert(QStringLiteral("clips"), clips);
    result->insert(QStringLiteral("files"), files);
    return true;
}

bool BenchTimeline::everyKind(bool longTitles, int times, QJsonObject *result, QString *error)
{
    if (times < 1 || times > kMostTimes) {
        *error = QStringLiteral("every-kind: --times must be 1 to %1").arg(kMostTimes);
        return false;
    }
    // Each kind's base count is multiplied by times, so the proportions between kinds stay the
    // same.
    const int mainClipsCount = kMainClips * times;
    const int transitionsCount = kTransitions * times;
    const int pictureLayersCount = kPictureLayers * times;
    const int soundsCount = kSounds * times;
    const int titlesCount = kTitles * times;
    const int filtersCount = kFilters * times;
    const int overlaysCount = kOverlays * times;
    qputenv("OVRIN_NO_AUDIO", "1");
    QTemporaryDir folder;
    MediaFolder mediaFolder;
    QStringList videos;
    QStringList pictures;
    QStringList soundFiles;
    const auto pictureName = [](int i) { return QStringLiteral("picture%1.jpg").arg(i, 3, 10, QLatin1Char('0')); };
    // The sound's name carries kItemSeconds, so a kept folder made for another item length gets
    // new files rather than sounds of the wrong length.
    const auto soundName = [](int i) { return QStringLiteral("sound%1-%2.m4a").arg(i).arg(kItemSeconds); };
    // Adapts makeSound to the signature ensure() expects, with the length fixed at kItemSeconds.
    const auto makeItemSound = [](const QString &path, int i, QString *e) { return makeSound(path, i, kItemSeconds, e); };
    if (!mediaFolder.open(folder, error) || !mediaFolder.ensure(kEveryKindVideos, videoName, makeVideo, &videos, error)
        || !mediaFolder.ensure(kEveryKindPictures, pictureName, makePicture, &pictures, error)
        || !mediaFolder.ensure(kEveryKindSounds, soundName, makeItemSound, &soundFiles, error))
        return false;

    // Every kind, each item kItemSeconds long: the main track back to back,
    // the other kinds spread over the same length.
    QJsonArray main;
    for (int i = 0; i < mainClipsCount; ++i) {
        // Odd clips are pictures and even clips videos, each cycling through its files by i / 2.
        // Clips 0, 1, 2 and 3 are video 0, picture 0, video 1 and picture 1.
        const bool picture = i % 2 == 1;
        QJsonObject clip{{"path", picture ? pictures.at((i / 2) % pictures.size()) : videos.at((i / 2) % videos.size())},
                         {"length", kItemSeconds}};
        // Only videos get an in point, 0 or 1 s alternating by i / 2.
        if (!picture)
            clip.insert(QStringLiteral("in"), double((i / 2) % 2));
        // A transition goes on every (mainClipsCount / transitionsCount)th clip, its type cycling
        // from 1 to 18 by i / 3: clip 0 takes 1 and clip 6 takes 3.
        if (i % (mainClipsCount / transitionsCount) == 0)
            clip.insert(QStringLiteral("transition"), 1 + (i / 3) % 18);
        main.append(clip);
    }
    // The main clips run back to back, each kItemSeconds long, so this is the span the other kinds
    // spread over.
    const double length = mainClipsCount * kItemSeconds;
    // Spreads count items evenly over length and rounds each start down to a half second. Length
    // 60 and count 8 give starts 0, 7.5, 15, 22.5 and so on; no start reaches length, since index
    // stays below count.
    auto spread = [length](int index, int count) { return std::floor(index * length / count * 2.0) / 2.0; };
    QJsonArray layers;
    for (int i = 0; i < pictureLayersCount; ++i)
        layers.append(QJsonObject{{"path", pictures.at(i % pictures.size())},
                                  {"start", spread(i, pictureLayersCount)},
                                  {"length", kItemSeconds}});
    QJsonArray audio;
    for (int i = 0; i < soundsCount; ++i)
        audio.append(QJsonObject{{"path", soundFiles.at(i % soundFiles.size())}, {"start", spread(i, soundsCount)}});
    QJsonArray texts;
    int longTexts = 0;
    for (int i = 0; i < titlesCount; ++i) {
        // Templates cycle from 0 to 3, so makeProject refuses the project if the catalogue holds
        // fewer than four.
        QJsonObject title{{"template", i % 4}, {"start", spread(i, titlesCount)}, {"length", kItemSeconds}};
        // With longTitles, titles 0, 10, 20 and so on carry kLongTitleBytes of text seeded by
        // their index; the others get a short numbered text.
        if (longTitles && i % 10 == 0) {
            title.insert(QStringLiteral("text"), longText(kLongTitleBytes, i));
            ++longTexts;
        } else {
            title.insert(QStringLiteral("text"), QStringLiteral("Title %1").arg(i + 1));
        }
        texts.append(title);
    }
    QJsonArray filters;
    for (int i = 0; i < filtersCount; ++i)
        filters.append(QJsonObject{{"type", 1 + i % 10}, {"start", spread(i, filtersCount)}, {"length", kItemSeconds}});
    QJsonArray overlays;
    for (int i = 0; i < overlaysCount; ++i)
        overlays.append(QJsonObject{{"source", QMAVEffectCodes::overlays().at(i % QMAVEffectCodes::overlays().size())},
                                    {"start", spread(i, overlaysCount)},
                                    {"length", kItemSeconds}});
    const QString project = folder.filePath(QStringLiteral("every-kind.ve"));
    if (!BenchProjectMaker::makeProject(QJsonObject{{"main", main},
                                                    {"layers", layers},
                                                    {"audio", audio},
                                                    {"texts", texts},
                                                    {"filters", filters},
                                                    {"overlays", overlays}},
                                        project, error))
        return false;
    // Read before the open, so it is the size of the file as makeProject wrote it.
    const qint64 projectBytes = QFileInfo(project).size();
    if (!openAndMeasure(project, result, error))
        return false;
    result->insert(QStringLiteral("items"),
                   mainClipsCount + pictureLayersCount + soundsCount + titlesCount + filtersCount + overlaysCount);
    result->insert(QStringLiteral("main_clips"), mainClipsCount);
    result->insert(QStringLiteral("long_titles"), longTexts);
    // Integer division, so this is in whole KB.
    result->insert(QStringLiteral("long_title_kb"), longTitles ? kLongTitleBytes / 1024 : 0);
    result->insert(QStringLiteral("project_kb"), double(projectBytes) / 1024.0);
    return true;
}

bool BenchTimeline::openAndMeasure(const QString &project, QJsonObject *result, QString *error)
{
    // Making the project probed its files: a program that opens it has not.
    QMAVProbeCache::shared().clear();
    // The window has no parent and is deleted below. Showing it at the default size before the
    // open gives the timeline a viewport to lay clips out in.
    QMMainWindow *window = loadForNib<QMMainWindow>(nullptr, nullptr);
    window->resize(QMMainWindow::kDefaultSize);
    window->show();
    QElapsedTimer clock;
    // One clock times both the open and the strips, so strips_ms includes open_ms.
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
    // The number of consecutive polls that found every visible tile with a picture.
    int doneInARow = 0;
    qint64 stripsMs = -1;
    const QDeadlineTimer deadline(kStripDeadlineMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    // A run of complete polls stores in stripsMs the time of its first poll, and any incomplete
    // poll clears it. Example: complete at 1200 ms, incomplete at 1225 after a reload, then
    // complete at 1250 and 1275 gives stripsMs 1250, and the loop ends.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        state = stripState(window);
        // A poll with no visible tiles never counts as done, so an empty view runs until the
        // deadline and fails.
        if (state.visibleTiles > 0 && state.missing == 0) {
            if (doneInARow == 0)
                stripsMs = clock.elapsed();
            ++doneInARow;
        } else {
            doneInARow = 0;
            stripsMs = -1;
        }
        // If the deadline passes right after a single complete poll, stripsMs is already set and
        // the run is kept.
        if (doneInARow >= 2 || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    poll.stop();
    // Below 0 only when the last poll before the deadline was incomplete.
    if (stripsMs < 0) {
        *error = QStringLiteral("%1 of %2 visible tiles still without a picture").arg(state.missing).arg(state.visibleTiles);
        return false;
    }
    // The engine goes idle: the queue empties and the pool closes its idle decoders.
    const QDeadlineTimer settle(kSettleDeadlineMs);
    // Events keep running, up to 50 ms at a time with 50 ms sleeps between, until the queue is
    // idle and no decoder is open, or 30 s pass. engineIdle records which of the two happened.
    while (!settle.hasExpired()
           && !(QMAVMediaQueue::shared().isIdle() && QMAVDecoderPool::shared().statistics().open == 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    QCoreApplication::processEvents();
    // VmHWM and VmRSS are the Linux status fields for peak and current resident memory, in kB, so
    // dividing by 1024 gives MB. Both are read after settling and before closing.
    const double peakMb = double(BenchTool::processStatusField("VmHWM")) / 1024.0;
    const double afterMb = double(BenchTool::processStatusField("VmRSS")) / 1024.0;
    const double threadsAfter = double(BenchTool::processStatusField("Threads"));
    // The most decoders the pool had open at once during the run.
    const int peakDecoders = QMAVDecoderPool::shared().statistics().peakOpen;
    const bool engineIdle = QMAVMediaQueue::shared().isIdle() && QMAVDecoderPool::shared().statistics().open == 0;

    // Closing: the window and every view in it go, as when the program quits.
    QElapsedTimer closing;
    closing.start();
    // close(), then delete, then the deferred deletions, so objects scheduled with deleteLater are
    // destroyed within close_ms.
    window->close();
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const qint64 closeMs = closing.elapsed();
    // Thumbnails still being stored go into the temporary home, which goes when the tool ends.
    const QDeadlineTimer stored(kSettleDeadlineMs);
    // Sleeps without running events, for up to 30 s, while the media queue finishes. The global
    // thread pool then gets up to 30 s more for its tasks.
    while (!stored.hasExpired() && !QMAVMediaQueue::shared().isIdle())
        QThread::msleep(10);
    QThreadPool::globalInstance()->waitForDone(kSettleDeadlineMs);

    // Written only after the window is gone; state holds the last poll's counts.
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
