/*
 * Tests the frame-thumbnail cache on disk, the waveform view and the video clip's picture strip
 * against two generated videos: a 3 s pattern clip with sound and a 2 s solid clip without sound.
 * initTestCase builds both once in a temporary folder and scales dispatch timing by 0.001. Each
 * test starts from a reset engine and ends with a reset track manager. Most answers arrive on
 * background queues, so checks poll with QTRY until the work reaches the main thread.
 */
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"
#include "Lanes/QMImageCollectionViewItem.h"
#include "Lanes/QMImageManger.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMWaveView.h"
#include "Platform/Dispatch.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "TestSupport/ThreadGate.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

/** Frame thumbnails on disk, the waveform view and a video clip's strip. */
class TestVideoClipMedia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cacheFilesAreNamedByPathAndTenthOfASecond();
    void firstAnswerIsTheFrameSourcesLaterTheStoredBox();
    void withoutFrameSourceNothingIsAnswered();
    void storingWaitsForTheVisiblePicturesUnlessTheQueueIsFull();
    void waveformOutlineForHalfLoudness();
    void waveViewReadsTheFileOnceAndKeepsOldPointsForMissingFiles();
    void stripAsksOnlyForVisibleCellsAndDropsStaleAnswers();
    void soundlessVideoHidesTheWaveAndUsesWideCells();

private:
    // Lives for the whole test case, so the generated videos are shared by every test.
    QTemporaryDir m_dir;
    QString m_video;
    QString m_silent;
};

void TestVideoClipMedia::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The strip test relies on this clip being 3 s long.
    m_video = MediaFixtures::testPatternVideo(m_dir.path(), QStringLiteral("pattern.mp4"), 3.0, QSize(320, 180));
    // The false flag gives this clip no sound, which the waveform and strip tests depend on.
    m_silent = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("silent.mp4"), Qt::blue, 2.0, QSize(160, 120),
                                         false);
    QVERIFY(!m_video.isEmpty() && !m_silent.isEmpty());
    setDispatchTimeScale(0.001);
}

void TestVideoClipMedia::init()
{
    TestEnvironment::resetEngine();
}

void TestVideoClipMedia::cleanup()
{
    QMTrackManager::resetForTests();
}

void TestVideoClipMedia::cacheFilesAreNamedByPathAndTenthOfASecond()
{
    // Both paths end in clip.mp4; only the folder, the md5 of the full path, tells them apart.
    const QString a = QMImageManger::cachePathForFile(QStringLiteral("/one/clip.mp4"), 12.5f);
    const QString b = QMImageManger::cachePathForFile(QStringLiteral("/two/clip.mp4"), 12.5f);
    QCOMPARE(QFileInfo(a).fileName(), QStringLiteral("12.5.jpg"));
    // Zero is still written with one decimal place.
    QCOMPARE(QFileInfo(QMImageManger::cachePathForFile(QStringLiteral("/x.mp4"), 0.0f)).fileName(),
             QStringLiteral("0.0.jpg"));
    QCOMPARE(QFileInfo(a).dir().dirName(), NSStringExtension::md5(QStringLiteral("/one/clip.mp4")));
    QVERIFY(QFileInfo(a).dir() != QFileInfo(b).dir());
    QCOMPARE(QFileInfo(a).dir().absolutePath(),
             QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(QStringLiteral("/one/clip.mp4"))));
    // 10.01 and 10.04 share 10.0.jpg.
    QCOMPARE(QMImageManger::cachePathForFile(m_video, 10.01f), QMImageManger::cachePathForFile(m_video, 10.04f));
}

void TestVideoClipMedia::firstAnswerIsTheFrameSourcesLaterTheStoredBox()
{
    QMAVAssetThumb thumb(m_video);
    const QString stored = QMImageManger::cachePathForFile(m_video, 1.04f);
    // Removed first so the answer must come from the frame source, not from a file left by an
    // earlier run.
    QFile::remove(stored);
    QImage first;
    QMImageManger::getImageFilePath_withTime_withAssetThumb_imageBlock(m_video, 1.04f, &thumb,
                                                                       [&first](const QImage &image) { first = image; });
    QTRY_VERIFY(!first.isNull());
    // The frame source's own picture (fitted in its 240 box), not the stored 120 box.
    QCOMPARE(first.size(), QSize(240, 135));
    // The smaller copy is written after the first answer, so the test waits for it on its own.
    QTRY_VERIFY(QFileInfo::exists(stored));
    QImage second;
    // 1.01 maps to the same 1.0.jpg as 1.04, and with no frame source the answer can only come
    // from that stored file.
    QMImageManger::getImageFilePath_withTime_withAssetThumb_imageBlock(m_video, 1.01f, nullptr,
                                                                       [&second](const QImage &image) { second = image; });
    QTRY_VERIFY(!second.isNull());
    // Aspect-filled to cover 120 × 120.
    QCOMPARE(second.height(), 120);
    // A 16:9 picture scaled to 120 high is about 213 wide, so any width of at least 120 passes.
    QVERIFY(second.width() >= 120);
}

void TestVideoClipMedia::withoutFrameSourceNothingIsAnswered()
{
    const QString path = m_dir.filePath(QStringLiteral("never-read.mp4"));
    bool called = false;
    QMImageManger::getImageFilePath_withTime_withAssetThumb_imageBlock(path, 2.0f, nullptr,
                                                                       [&called](const QImage &) { called = true; });
    // The folder appears (the background part ran); the block never runs.
    const QString folder = QFileInfo(QMImageManger::cachePathForFile(path, 2.0f)).absolutePath();
    QTRY_VERIFY(QFileInfo::exists(folder));
    // Lets any queued callback reach the main thread before the test checks that none ran.
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void TestVideoClipMedia::storingWaitsForTheVisiblePicturesUnlessTheQueueIsFull()
{
    // The same size the frame source delivered in the previous test.
    QImage picture(240, 135, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    const QString folder = m_dir.filePath(QStringLiteral("stored"));
    QVERIFY(QDir().mkpath(folder));

    {
        // A visible picture asked for after the store still goes first.
        // What the jobs use is declared before the queue, which goes first; the gate opens before it.
        ThreadGate busy;
        std::atomic_bool visibleRan{false};
        std::atomic_bool storedBeforeVisible{false};
        const QString path = folder + QStringLiteral("/1.0.jpg");
        QMAVMediaQueue queue(1);
        const auto open = qScopeGuard([&busy] { busy.release(); });
        // This job blocks on the gate and holds the queue, so the jobs added after it must wait.
        QVERIFY(queue.enqueue({[] { return QMAVMediaQueue::kPriorityVisible; }, [&busy] { busy.wait(); }, {}}));
        // Waits until the blocking job is running; otherwise the store could start before it.
        QTRY_VERIFY(busy.entered.load());
        QMImageManger::storeLater(picture, path, queue);
        QVERIFY(queue.enqueue({[] { return QMAVMediaQueue::kPriorityVisible; },
                               [&] {
                                   // Records whether the stored file already existed when the
                                   // visible job ran; the test expects it did not.
                                   storedBeforeVisible.store(QFileInfo::exists(path));
                                   visibleRan.store(true);
                               },
                               {}}));
        busy.release();
        QTRY_VERIFY(QFileInfo::exists(path));
        QVERIFY(visibleRan.load());
        QVERIFY(!storedBeforeVisible.load());
        QTRY_VERIFY(queue.isIdle());
        const QImage stored(path);
        // Worked: 240×135 scaled to cover 120 high gives 240 × 120 / 135 ≈ 213.3 wide.
        QCOMPARE(stored.height(), 120); // the smaller copy, aspect-filled to cover the box
        QVERIFY(stored.width() >= 213);
    }
    {
        // A queue full of wanted work does not lose the picture: it is stored beside it.
        ThreadGate busy;
        const QString path = folder + QStringLiteral("/2.0.jpg");
        QMAVMediaQueue queue(1, 1);
        const auto open = qScopeGuard([&busy] { busy.release(); });
        QVERIFY(queue.enqueue({[] { return QMAVMediaQueue::kPriorityVisible; }, [&busy] { busy.wait(); }, {}}));
        QTRY_VERIFY(busy.entered.load());
        // With the second constructor argument 1, this waiting job fills the queue, so storeLater
        // cannot add its own.
        QVERIFY(queue.enqueue({[] { return QMAVMediaQueue::kPriorityVisible; }, [] {}, {}}));
        QMImageManger::storeLater(picture, path, queue);
        QTRY_VERIFY(QFileInfo::exists(path));
        // The file appeared while the gate was still closed, so the queue's worker did not write
        // it.
        QVERIFY(!busy.isOpen());
        busy.release();
        QTRY_VERIFY(queue.isIdle());
    }
}

void TestVideoClipMedia::waveformOutlineForHalfLoudness()
{
    QMWaveView view;
    view.resize(200, 40);
    QVector<float> samples(8, 0.5f);
    view.setSampleData_length(samples.constData(), int(samples.size()));
    QCOMPARE(view.pointCount(), 8);
    // Worked: 200 wide over 8 points is 25 per step, and half loudness gives y = 40 − 0.5 × 40 =
    // 20.
    const QVector<QPointF> line = QMWaveView::outline(view.points(), QSizeF(200, 40));
    // Rises from the base line (bottom), runs at half height, falls back at the end.
    QCOMPARE(line.first(), QPointF(0, 40));
    QCOMPARE(line.at(1), QPointF(25, 20));
    QCOMPARE(line.at(6), QPointF(150, 20));
    QCOMPARE(line.last(), QPointF(175, 40));
    // Twice as wide: the same points stretched.
    const QVector<QPointF> wide = QMWaveView::outline(view.points(), QSizeF(400, 40));
    // Worked: 400 / 8 = 50 per step, with the same heights.
    QCOMPARE(wide.at(1), QPointF(50, 20));
    // Painted: the wave colour at half height inside, nothing above it.
    view.backGroundColor_waveColor(Qt::transparent, QColor(51, 70, 119));
    QImage picture(view.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // y 30 lies below the half-height line, inside the wave; y 10 lies above it.
    QCOMPARE(picture.pixelColor(100, 30), QColor(51, 70, 119));
    QCOMPARE(picture.pixelColor(100, 10).alpha(), 0);
    // Empty answers are ignored.
    view.setSampleData_length(samples.constData(), 0);
    QCOMPARE(view.pointCount(), 8);
}

void TestVideoClipMedia::waveViewReadsTheFileOnceAndKeepsOldPointsForMissingFiles()
{
    // Empties the shared answers so the first view must really read the file.
    QMWaveView::clearCache();
    QMWaveView view;
    view.setFilePath(QUrl::fromLocalFile(m_video));
    QVERIFY(view.isReading());
    QTRY_COMPARE(view.pointCount(), QMWaveView::kPointCount);
    QCOMPARE(view.points().first().y(), 0.0);
    // The pattern video has audible sound at point 500.
    QVERIFY(view.points().at(500).y() > 0.05);
    // A second view of the same unchanged file answers at once from the kept answer.
    QMWaveView other;
    other.setFilePath(QUrl::fromLocalFile(m_video));
    // Answered at once from the answer kept for the first view of the same file.
    QVERIFY(!other.isReading());
    QCOMPARE(other.pointCount(), QMWaveView::kPointCount);
    // A missing file keeps the old points.
    view.setFilePath(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.mp4"))));
    QCOMPARE(view.pointCount(), QMWaveView::kPointCount);
    // A file without sound delivers nothing.
    QMWaveView silent;
    silent.setFilePath(QUrl::fromLocalFile(m_silent));
    // Waits for the read to finish before checking that it delivered no points.
    QTRY_VERIFY(!silent.isReading());
    QCOMPARE(silent.pointCount(), 0);
}

void TestVideoClipMedia::stripAsksOnlyForVisibleCellsAndDropsStaleAnswers()
{
    QMTrackManager::trackManager().setTimeScale(0.05); // 3 s clip = 720 points
    auto item = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), kCMTimeZero);
    auto *view = loadForNib<QMVideoTrackPreviewView>(nullptr);
    // Zero width, 62 high; setTrackItem gives the view its width from the clip's length.
    view->setFrame(QRectF(0, 0, 0, 62));
    view->setTrackItem(item);
    QCOMPARE(view->frameWidth(), 720.0);
    // Without a scroll view the clip's own width is visible: ceil(720 / 112) cells.
    QCOMPARE(view->stripLayout().showCount, 7);
    QCOMPARE(view->cells().size(), 7);
    // The wave row counts as visible unless the preview view itself is not shown.
    QVERIFY(view->waveView()->isVisible() || !view->isVisible());
    const quint64 generation = view->stripGeneration();
    // A rebuild before any answer came: the earlier answers are dropped by the generation.
    view->reloadStrip();
    QVERIFY(view->stripGeneration() != generation);
    // Waits for the first cell to be answered after the rebuild.
    QTRY_VERIFY(!view->cells().first()->representedObject().isNull());
    // Every cell carries the newest generation, so no answer from the first build was kept.
    for (QMImageCollectionViewItem *cell : view->cells())
        QCOMPARE(cell->generation(), view->stripGeneration());
    // Made without a parent, so the test deletes the view itself.
    delete view;
}

void TestVideoClipMedia::soundlessVideoHidesTheWaveAndUsesWideCells()
{
    QMTrackManager::trackManager().setTimeScale(1.0);
    auto item = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_silent), kCMTimeZero);
    auto *view = loadForNib<QMVideoTrackPreviewView>(nullptr);
    view->setFrame(QRectF(0, 0, 0, 62));
    view->setTrackItem(item);
    QVERIFY(!view->hasSoundRow());
    // Without a sound row the cells are 63 high.
    QCOMPARE(view->stripLayout().cellSize.height(), 63.0);
    QVERIFY(view->waveView()->isHidden());
    delete view;
}

OVRIN_TEST_MAIN(TestVideoClipMedia)
#include "tst_QMVideoClipMedia.moc"
