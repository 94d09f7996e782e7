/*
 * Measures main-thread CPU time while the editor sits idle. A synthetic project is registered with
 * the shared builder from a small generated picture. The shared player's UI is then refreshed and
 * left to settle for a second. After that, pictureShown signals are counted and thread CPU time is
 * read across an event loop of the requested length. OVRIN_NO_AUDIO is set before the player is
 * first obtained in this call, and the shared player is released before returning.
 */
#include "BenchIdle.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <ctime>

namespace {

// Reads CPU time of the calling thread only, not wall time, so it counts just the work the event
// loop does on the main thread.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

CMTime atSeconds(double seconds)
{
    return CMTimeMakeWithSeconds(seconds, kEngineTimescale);
}

// One item of each kind in turn, each 4 s long, titles with two text layers.
bool registerProject(int count, const QString &picture, QString *error)
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const QList<QMAVTextItemPtr> texts = {
        QMAVTextItem::initWithDictionary({{QStringLiteral("text"), QStringLiteral("Title")}}),
        QMAVTextItem::initWithDictionary({{QStringLiteral("text"), QStringLiteral("Subtitle")},
                                          {QStringLiteral("frame"), QStringLiteral("{{0.1, 0.1}, {0.8, 0.2}}")}}),
    };
    const QStringList overlays = QMAVEffectCodes::overlays();
    for (int i = 0; i < count; ++i) {
        // Five items share each 4 s slot: items 0 to 4 start at 0, items 5 to 9 at 4, and item 12
        // at 8.
        const double start = 4.0 * (i / 5);
        QMAVBaseItemPtr item;
        switch (i % 5) {
        case 0:
            item = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(picture), atSeconds(start));
            break;
        case 1:
            item = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(picture), atSeconds(start));
            break;
        case 2:
            item = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("Title"), QString(),
                                                                                texts, atSeconds(start));
            break;
        case 3:
            item = QMAVFilterItem::initWithTitle_filterType_atTime(QString(), QMAVEffectCodes::FilterSepia,
                                                                   atSeconds(start));
            break;
        default:
            // Uses the first overlay name, or an empty name when there is none.
            item = QMAVOverLayerItem::initWithSourceName_atTime(overlays.isEmpty() ? QString() : overlays.first(),
                                                                atSeconds(start));
            break;
        }
        // Items are added with false as the update flag, and refreshUI is called once after all of
        // them.
        if (!item || !builder.addAsset_withUpdate(item, false)) {
            *error = QStringLiteral("item %1 could not be made").arg(i);
            return false;
        }
    }
    builder.refreshUI();
    return true;
}

void runEventLoop(double seconds)
{
    QEventLoop loop;
    // The length is rounded to milliseconds, so 2.5 s gives 2500. The timer is tied to the loop
    // and ends it.
    QTimer::singleShot(int(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool BenchIdle::idle(int items, double seconds, QJsonObject *result, QString *error)
{
    // isfinite rejects NaN and infinities, which the <= 0 test alone would let through.
    if (items < 1 || !std::isfinite(seconds) || seconds <= 0) {
        *error = QStringLiteral("the item count must be 1 or more and the length above 0 seconds");
        return false;
    }
    qputenv("OVRIN_NO_AUDIO", "1");
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("picture.png"));
    // The picture is written into the temporary folder, which is removed when folder goes out of
    // scope at return.
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    if (!folder.isValid() || !image.save(picture)) {
        *error = QStringLiteral("the test picture could not be written");
        return false;
    }
    // The frame ratio is set before any item is registered.
    QMAVDefaultSettings::SetEditFrameRatio(0);
    if (!registerProject(items, picture, error))
        return false;

    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    player.refreshUI();
    // Let the first picture and the queued post settle before measuring.
    runEventLoop(1.0);
    int updates = 0;
    QObject counter;
    // The counter ties the connection to this call, so the shared player's later signals never
    // touch updates.
    QObject::connect(&player, &QMAVVideoPlayer::pictureShown, &counter, [&updates] { ++updates; });

    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuSeconds();
    runEventLoop(seconds);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;

    // The count is read from the shared builder, not taken from the items argument.
    result->insert(QStringLiteral("items"), int(QMAVBuilder::sharedInstance().assets().size()));
    result->insert(QStringLiteral("seconds"), elapsed);
    result->insert(QStringLiteral("main_thread_cpu_ms"), cpu * 1000.0);
    result->insert(QStringLiteral("main_thread_cpu_ms_per_second"), elapsed > 0 ? cpu * 1000.0 / elapsed : 0.0);
    result->insert(QStringLiteral("picture_updates"), updates);
    QMAVVideoPlayer::releaseSharedInstance();
    return true;
}
