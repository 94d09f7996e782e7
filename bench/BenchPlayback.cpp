/*
 * Plays a project file through the editor's shared player and reports frame statistics. After the
 * project opens, the overlay picture items are handed to the player as its capture order. A nested
 * event loop then waits for the first picture, the statistics are reset, and a second loop runs
 * playback until a single-shot limit timer or the player's end-of-play signal quits it. The shared
 * player instance is released on every return after the project opened.
 */
#include "BenchPlayback.h"

#include "BenchTool.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Project/QMTrackManager.h"
#include "Project/QMTrackModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

bool BenchPlayback::play(const QString &projectPath, double seconds, QJsonObject *result, QString *error)
{
    // Rejects NaN, infinities and negatives; 0 is allowed and means the whole project.
    if (!std::isfinite(seconds) || seconds < 0) {
        *error = QStringLiteral("the length must be a number of seconds, 0 or more");
        return false;
    }
    // Silent: the measurement is of the pictures, and the tool never sounds.
    qputenv("OVRIN_NO_AUDIO", "1");
    if (!BenchTool::openProject(projectPath, error))
        return false;

    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    // Picture layers from the bottom, as the editor orders them.
    QMAVRenderSnapshot::CaptureOptions options;
    const auto &tracks = QMTrackManager::trackManager().tracklists();
    // Tracks are walked from last to first, and within each overlay picture track the items keep
    // their own order.
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it)
        if ((*it)->trackCode() == QMAVTrackCode::OverlayPicture)
            for (const QMAVBaseItemPtr &item : (*it)->trackItems())
                options.layerOrder.push_back(item);
    player.setCaptureOptions(options);
    player.refreshUI();

    const double length = QMAVBuilder::sharedInstance().totalDuration().seconds();
    // Also catches a NaN length; the player is released before failing because it is already in
    // use at this point.
    if (!(length > 0.0)) {
        QMAVVideoPlayer::releaseSharedInstance();
        *error = QStringLiteral("the project is empty: %1").arg(projectPath);
        return false;
    }
    // Example: seconds 30 on a 12 s project gives 12; no limit timer is started then, so the
    // end-of-play signal stops the loop.
    const double playSeconds = seconds > 0.0 ? std::min(seconds, length) : length;

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(player.currentPlayer(), &QMAVPlatformPlayer::playedToEnd, &loop, &QEventLoop::quit);

    // The first picture opens the files; counting starts once it is shown.
    {
        QEventLoop first;
        QObject::connect(&player, &QMAVVideoPlayer::pictureShown, &first, &QEventLoop::quit);
        // If no picture comes within 10 s, the wait ends and measuring goes on regardless.
        QTimer::singleShot(10000, &first, &QEventLoop::quit);
        player.seekToTime(CMTimeMake(1, kEngineTimescale));
        player.seekToTime(kCMTimeZero);
        first.exec();
    }
    // Drops the counts from the first picture so only the timed playback is measured.
    player.resetStatistics();

    QElapsedTimer timer;
    timer.start();
    player.play();
    if (playSeconds < length)
        limit.start(int(std::lround(playSeconds * 1000)));
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    player.pause();

    const QMAVVideoPlayer::Statistics statistics = player.statistics();
    const QSize size = QMAVDefaultSettings::playFrameSize().toSize();
    result->insert(QStringLiteral("seconds"), elapsed);
    result->insert(QStringLiteral("frames_shown"), statistics.framesShown);
    result->insert(QStringLiteral("frames_dropped"), statistics.framesDropped);
    // Guarded against a zero elapsed time.
    result->insert(QStringLiteral("fps"), elapsed > 0 ? statistics.framesShown / elapsed : 0.0);
    result->insert(QStringLiteral("played_seconds"), playSeconds);
    result->insert(QStringLiteral("width"), size.width());
    result->insert(QStringLiteral("height"), size.height());
    QMAVVideoPlayer::releaseSharedInstance();
    return true;
}
