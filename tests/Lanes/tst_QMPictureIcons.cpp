/*
 * Tests QMPictureIcons, the icon cache for picture clips. A request returns the icon at once when
 * it is cached, and otherwise returns a null image and later calls the given callback for its
 * receiver when a background read ends. The tests check several things: one read is shared by
 * every requester, callbacks of destroyed receivers are dropped, unreadable files answer a null
 * icon, the library's cover is preferred, a file with a new modification time is read again, and
 * QMWatermarkTrackView cards show the icon. init and cleanup empty the cache, so no test sees
 * icons left by another.
 */
#include "Widgets/QMNibView.h"
#include "Lanes/QMPictureIcons.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMLibraryImport.h"
#include "Model/QMResourceEntity.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMClipFactory.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// The bounds are loose, so pixels that were scaled or re-encoded still count as red.
bool reddish(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// The same loose bounds as reddish, which matters for the cover saved as JPEG, whose pixels are
// not exactly blue.
bool bluish(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

} // namespace

/**
 * The icons of picture clips: read once per file in the background, shared by
 * every clip of the file, the library's cover before the file itself.
 */
class TestPictureIcons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aPictureIsReadOnceForEveryClipOfIt();
    void theLibrarysCoverComesBeforeTheFile();
    void aChangedFileIsReadAgain();
    void aPictureClipShowsItsIconWhenItIsRead();

private:
    // Holds the fixture files of every test and is removed with the test object.
    QTemporaryDir m_dir;
};

void TestPictureIcons::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestPictureIcons::init()
{
    QMPictureIcons::clear();
}

void TestPictureIcons::cleanup()
{
    // Pending reads must finish, and their queued callbacks must run, before the cache is cleared.
    // Otherwise a late answer could fill the cache for the next test.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QMPictureIcons::clear();
    QMTrackManager::resetForTests();
}

void TestPictureIcons::aPictureIsReadOnceForEveryClipOfIt()
{
    const QString picture =
        MediaFixtures::solidImage(m_dir.path(), QStringLiteral("wide.png"), Qt::red, QSize(960, 480));
    QVERIFY(!picture.isEmpty());
    QObject first;
    QObject second;
    // Held by a unique_ptr so that its receiver can be destroyed between the request and the
    // answer.
    auto gone = std::make_unique<QObject>();
    QList<QImage> firstAnswers;
    QList<QImage> secondAnswers;
    int goneAnswers = 0;
    // Not there yet: each clip that asks is told once it has been read.
    QVERIFY(QMPictureIcons::icon(picture, &first, [&](const QImage &icon) { firstAnswers << icon; }).isNull());
    QVERIFY(QMPictureIcons::icon(picture, &second, [&](const QImage &icon) { secondAnswers << icon; }).isNull());
    QVERIFY(QMPictureIcons::icon(picture, gone.get(), [&](const QImage &) { ++goneAnswers; }).isNull());
    gone.reset(); // a clip that went before the answer hears nothing
    QTRY_COMPARE(firstAnswers.size(), 1);
    QTRY_COMPARE(secondAnswers.size(), 1);
    QCOMPARE(goneAnswers, 0);
    // One read, one picture shared, at the icon's size (filling 240 by 240).
    QCOMPARE(firstAnswers.first().cacheKey(), secondAnswers.first().cacheKey());
    // 960 by 480 filling 240 by 240 scales the short side to 240, a factor of 0.5, giving 480 by
    // 240, and (240, 120) is its centre.
    QCOMPARE(firstAnswers.first().size(), QSize(480, 240));
    QVERIFY(reddish(firstAnswers.first().pixel(240, 120)));
    // Asked again: answered at once, and nobody is called.
    const QImage again = QMPictureIcons::icon(picture, &first, [&](const QImage &icon) { firstAnswers << icon; });
    QCOMPARE(again.cacheKey(), firstAnswers.first().cacheKey());
    // Any callback that had been queued would run here, so a count still at 1 shows the cached
    // answer calls nobody.
    QCoreApplication::processEvents();
    QCOMPARE(firstAnswers.size(), 1);

    // A file that is no picture answers a null icon, once.
    const QString broken = m_dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    int brokenAnswers = 0;
    QVERIFY(QMPictureIcons::icon(broken, &first, [&](const QImage &icon) {
                QVERIFY(icon.isNull());
                ++brokenAnswers;
            }).isNull());
    QTRY_COMPARE(brokenAnswers, 1);
}

void TestPictureIcons::theLibrarysCoverComesBeforeTheFile()
{
    const QString picture =
        MediaFixtures::solidImage(m_dir.path(), QStringLiteral("imported.png"), Qt::red, QSize(200, 100));
    QVERIFY(!picture.isEmpty());
    QMLibraryImport::importFileWithSourcePath(picture);
    // Lets any work the import queued on the global pool finish before its record and cover are
    // looked up.
    QThreadPool::globalInstance()->waitForDone();
    const QMResourceEntityPtr record = QMDatabaseUtil::instance().getImageEntityWithFilePath(picture);
    QVERIFY(record && !record->coverPath().isEmpty());
    // The cover made blue, so that it is told from the file.
    QImage blue(120, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(record->coverPath(), "JPG"));

    QObject clip;
    QImage answer;
    QVERIFY(QMPictureIcons::icon(picture, &clip, [&](const QImage &icon) { answer = icon; }).isNull());
    QTRY_VERIFY(!answer.isNull());
    // 120 by 60 is the size the blue cover was saved at, so the icon came from the cover and not
    // from the red file.
    QCOMPARE(answer.size(), QSize(120, 60));
    QVERIFY(bluish(answer.pixel(60, 30)));
}

void TestPictureIcons::aChangedFileIsReadAgain()
{
    const QString picture =
        MediaFixtures::solidImage(m_dir.path(), QStringLiteral("changing.png"), Qt::red, QSize(64, 48));
    QVERIFY(!picture.isEmpty());
    QObject clip;
    QImage answer;
    QMPictureIcons::icon(picture, &clip, [&](const QImage &icon) { answer = icon; });
    QTRY_VERIFY(!answer.isNull());
    QVERIFY(reddish(answer.pixel(10, 10)));

    QImage blue(64, 48, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(picture, "PNG"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The modification time is moved 5 s ahead so that it differs from the time of the first read
    // even if the rewrite falls in the same second.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    answer = QImage();
    // A null result shows the red icon read earlier is no longer served for the changed file.
    QVERIFY(QMPictureIcons::icon(picture, &clip, [&](const QImage &icon) { answer = icon; }).isNull());
    QTRY_VERIFY(!answer.isNull());
    QVERIFY(bluish(answer.pixel(10, 10)));
}

void TestPictureIcons::aPictureClipShowsItsIconWhenItIsRead()
{
    const QString picture =
        MediaFixtures::solidImage(m_dir.path(), QStringLiteral("clip.png"), Qt::red, QSize(64, 48));
    QVERIFY(!picture.isEmpty());
    QWidget lane;
    lane.resize(400, 40);
    auto *firstClip = loadForNib<QMWatermarkTrackView>(&lane);
    auto *secondClip = loadForNib<QMWatermarkTrackView>(&lane);
    // The same file placed on an overlay picture lane and on the main video lane still yields a
    // single shared icon, as the cacheKey check after the waits shows.
    firstClip->setTrackItem(QMClipFactory::makeMediaItem(picture, QMAVTrackCode::OverlayPicture));
    secondClip->setTrackItem(QMClipFactory::makeMediaItem(picture, QMAVTrackCode::MainVideo));
    firstClip->setFrame(QRectF(0, 0, 200, 40));
    secondClip->setFrame(QRectF(200, 0, 200, 40));
    lane.show();
    // The icon arrives only after the background read, so QTRY polls until it is set.
    QTRY_VERIFY(!firstClip->iconImage().isNull());
    QTRY_VERIFY(!secondClip->iconImage().isNull());
    QCOMPARE(firstClip->iconImage().cacheKey(), secondClip->iconImage().cacheKey());
    QImage drawn(firstClip->size(), QImage::Format_ARGB32);
    firstClip->render(&drawn);
    QVERIFY(reddish(drawn.pixel(20, 20))); // the icon's square at the card's left
    // A clip made later of the same file has it at once.
    auto *thirdClip = loadForNib<QMWatermarkTrackView>(&lane);
    thirdClip->setTrackItem(QMClipFactory::makeMediaItem(picture, QMAVTrackCode::OverlayPicture));
    // Compared without QTRY: the file's icon is already cached, so the new card gets it while its
    // item is set.
    QCOMPARE(thirdClip->iconImage().cacheKey(), firstClip->iconImage().cacheKey());
}

OVRIN_TEST_MAIN(TestPictureIcons)
#include "tst_QMPictureIcons.moc"
