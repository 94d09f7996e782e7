#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/AVEditor/QMAssetExport.h"
#include "Platform/Dispatch.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CompositionTestSupport;

// Two overlapping picture layers on the overlay-picture tracks in rows 1 and
// 2: the preview and the export draw the upper track's layer on top, and
// when the clips change tracks the other one is on top, in both.
class TestTimelineLayerOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void upperTrackIsOnTopInPreviewAndExport();

private:
    /** The centre of the preview's picture at @p seconds. */
    QRgb previewCentre(double seconds);
    /** The centre of the exported movie's frame at @p seconds. */
    QRgb exportCentre(double seconds, const QString &name);

    QTemporaryDir m_dir;
    QString m_red;
    QString m_lime;
};

namespace {

const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);

} // namespace

void TestTimelineLayerOrder::initTestCase()
{
    m_red = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("red.png"), kRed, QSize(64, 48));
    m_lime = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("lime.png"), kLime, QSize(64, 48));
    QVERIFY(!m_red.isEmpty() && !m_lime.isEmpty());
}

void TestTimelineLayerOrder::init()
{
    setDispatchTimeScale(0.05);
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    QMTrackManager::trackManager().reloadData();
}

void TestTimelineLayerOrder::cleanup()
{
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    setDispatchTimeScale(1.0);
}

QRgb TestTimelineLayerOrder::previewCentre(double seconds)
{
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    // The builder's queued "updatePlayer" reaches the player first.
    if (!QTest::qWaitFor([] { return !QMAVBuilder::sharedInstance().isUpdateScheduled(); }, 5000))
        qWarning("the builder's update never ran");
    QCoreApplication::processEvents();
    QSignalSpy shown(&player, &QMAVVideoPlayer::pictureShown);
    player.seekToTime(CMTimeMakeWithSeconds(seconds, 600));
    QImage picture;
    const bool came = QTest::qWaitFor([&] {
        for (int i = shown.size() - 1; i >= 0; --i)
            if (std::abs(shown.at(i).at(1).toDouble() - seconds) < 1e-6) {
                picture = shown.at(i).at(0).value<QImage>();
                return true;
            }
        return false;
    }, 10000);
    if (!came)
        qWarning("no preview picture at %f s", seconds);
    return picture.isNull() ? QRgb(0) : pixelAt(picture, 0.5, 0.5);
}

QRgb TestTimelineLayerOrder::exportCentre(double seconds, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QMAssetExport exporter;
    int completions = 0;
    std::optional<QMAssetExport::Error> error;
    exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
        path, QStringLiteral("160x90"), false, [](double) {},
        [&](const std::optional<QMAssetExport::Error> &e) { ++completions; error = e; });
    if (!QTest::qWaitFor([&] { return completions == 1; }, 60000) || error) {
        qWarning("export failed: %s", error ? qPrintable(error->message) : "timeout");
        return 0;
    }
    QMAVFrameSource source(path);
    QString decodeError;
    const QMAVVideoFramePtr frame = source.frameAtTime(seconds, QSize(), QImage::Format_RGB32, &decodeError);
    if (!frame) {
        qWarning("no exported frame: %s", qPrintable(decodeError));
        return 0;
    }
    return pixelAt(frame->image, 0.5, 0.5);
}

void TestTimelineLayerOrder::upperTrackIsOnTopInPreviewAndExport()
{
    // Red 0–2 s and lime 0.5–2.5 s overlap: red takes the upper track (row 1), lime the one below.
    auto red = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_red), at600(0));
    auto lime = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_lime), at600(0));
    red->setTimeRange(CMTimeRangeMake(at600(0), at600(1200)));
    lime->setTimeRange(CMTimeRangeMake(at600(0), at600(1200)));
    QVERIFY(edits().placeAt(red, at600(0)));
    QVERIFY(edits().placeAt(lime, at600(300)));
    QCOMPARE(edits().rowOf(edits().trackOf(red)), 1);
    QCOMPARE(edits().rowOf(edits().trackOf(lime)), 2);
    QVERIFY(QMTimelineCheck::faults(QMTrackManager::trackManager().tracklists(), QMAVBuilder::sharedInstance()).isEmpty());
    // Both layers are centred: the centre shows the one on top.
    QRgb preview = previewCentre(1.0);
    QVERIFY2(near(preview, kRed), qPrintable(describe(preview)));
    QRgb exported = exportCentre(1.0, QStringLiteral("red-on-top.mp4"));
    QVERIFY2(near(exported, kRed), qPrintable(describe(exported)));

    // Lime moved to start first and red after it: the packing gives lime the upper track.
    QVERIFY(edits().moveFree(lime, at600(0)));
    QVERIFY(edits().moveFree(red, at600(300)));
    QCOMPARE(edits().rowOf(edits().trackOf(lime)), 1);
    QCOMPARE(edits().rowOf(edits().trackOf(red)), 2);
    preview = previewCentre(1.0);
    QVERIFY2(near(preview, kLime), qPrintable(describe(preview)));
    exported = exportCentre(1.0, QStringLiteral("lime-on-top.mp4"));
    QVERIFY2(near(exported, kLime), qPrintable(describe(exported)));
}

OVRIN_TEST_MAIN(TestTimelineLayerOrder)
#include "tst_QMTimelineLayerOrder.moc"
