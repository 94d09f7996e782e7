/*
 * Exercises the resource records for video, audio and image files against real media that
 * MediaFixtures generates into one temporary folder. The tests cover unique record ids, the
 * formatted media texts, probing each kind of file, the cover and thumbnail files, a round trip
 * through the database, and failures such as unreadable files or a blocked thumbnail folder.
 * Records come from static factory methods that return at once. Covers are written later, so the
 * tests poll with QTRY_* or wait on the global thread pool before checking them.
 */
#include "Model/QMDatabaseUtil.h"
#include "Model/QMMediaTexts.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Returns an empty string if the file cannot be opened or fewer bytes than given were written, so
// callers check isEmpty before going on.
QString writeBytes(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// QImageReader reads only the header for the size and gives an invalid QSize when the file cannot
// be read.
QSize imageSizeAt(const QString &path)
{
    return QImageReader(path).size();
}

} // namespace

class tst_QMResourceEntity : public QObject
{
    Q_OBJECT

private:
    // Shared by every test function and deleted with its contents when the test object is
    // destroyed.
    QTemporaryDir m_media;

private slots:
    void initTestCase() { QVERIFY(m_media.isValid()); }

    // Eight threads each ask for 3000 ids, so 24000 distinct values are expected.
    void recordIdsAreUniqueAcrossThreads()
    {
        constexpr int kThreads = 8;
        constexpr int kIdsPerThread = 3000;
        // Taken before any thread starts, so every id, read as milliseconds since 1970, must be at
        // least this.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        std::vector<std::vector<qint64>> made(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread appends only to its own vector made[t], so no lock is needed. t is
            // captured by value so each thread keeps its own index.
            threads.emplace_back([&made, t] {
                for (int i = 0; i < kIdsPerThread; ++i)
                    made[t].push_back(QMResourceEntity::makeRecordId().toLongLong());
            });
        }
        for (auto &thread : threads)
            thread.join();
        QSet<qint64> all;
        for (const auto &ids : made) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                QVERIFY(ids[i] >= before);
                if (i > 0)
                    QVERIFY(ids[i] > ids[i - 1]); // each thread sees its ids rise
                all.insert(ids[i]);
            }
        }
        // A duplicate from any two threads collapses in the set and leaves fewer than 24000
        // entries.
        QCOMPARE(all.size(), kThreads * kIdsPerThread);
        // Still milliseconds since 1970 in text form: 13 digits today.
        QCOMPARE(QMResourceEntity::makeRecordId().size(), 13);
    }

    // Each row pairs a formatter call with its expected text. 29.97 fps rounds to 30. For the
    // duration, 3725.9 s gives 01:02:05, so the fraction is dropped: rounding would give 3726 s
    // and 01:02:06.
    void mediaTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pix") << QMMediaTexts::videoPixFrame(QSize(1920, 1080)) << "1920 x 1080";
        QTest::newRow("fps rounds") << QMMediaTexts::videoFps(29.97) << "30 fps";
        QTest::newRow("kbps") << QMMediaTexts::bitRate(2500400) << "2500 kbps";
        QTest::newRow("no rate") << QMMediaTexts::bitRate(0) << "0 kbps";
        QTest::newRow("hz") << QMMediaTexts::audioHz(48000) << "48000 HZ";
        QTest::newRow("channels") << QMMediaTexts::audioChannel(2) << "2 Channels";
        QTest::newRow("image") << QMMediaTexts::imagePix(QSizeF(800, 600)) << "800x600";
        QTest::newRow("duration") << QMMediaTexts::duration(3725.9) << "01:02:05";
        // The format id is used when it is set: the trailing blank of "aac " stays and the leading
        // dot of ".mp3" is removed. With no id, the codec name is used instead.
        QMAVMediaInfo aac;
        aac.audioFormatID = QStringLiteral("aac ");
        QMAVMediaInfo mp3;
        mp3.audioFormatID = QStringLiteral(".mp3");
        QMAVMediaInfo other;
        other.audioCodec = QStringLiteral("opus");
        QTest::newRow("aac keeps its blank") << QMMediaTexts::audioFormat(aac) << "aac ";
        QTest::newRow("mp3 loses its dot") << QMMediaTexts::audioFormat(mp3) << "mp3";
        QTest::newRow("no format id") << QMMediaTexts::audioFormat(other) << "opus";
    }

    void mediaTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Full import of a 2-second, 320 × 240, 30 fps clip with sound.
    void videoRecord()
    {
        const QString path = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("clip.mp4"), Qt::red, 2.0,
                                                       QSize(320, 240), true, 30);
        QVERIFY(!path.isEmpty());
        int completions = 0;
        bool onMainThread = false;
        bool progressed = false;
        // A completion with true adds 1 and one with false adds 100, so a failure or a repeated
        // call shows up in the count.
        const auto record = QMReVideoEntity::initWithFileUrl_progress_completion(
            QUrl::fromLocalFile(path), [&](double) { progressed = true; },
            [&](bool done) {
                completions += done ? 1 : 100;
                onMainThread = QThread::currentThread() == qApp->thread();
            });
        // The completion must be delivered later, not from inside the factory call.
        QCOMPARE(completions, 0); // never before the record is handed out
        // Type 2 is a video; the audio and image tests expect 1 and 3.
        QCOMPARE(record->fileType(), 2);
        QCOMPARE(record->filePath(), path);
        QCOMPARE(record->fileName(), QStringLiteral("clip.mp4"));
        QCOMPARE(record->fileSize(), NSStringExtension::convertDoubleFileSizeToString(QFileInfo(path).size()));
        // The fid has the same 13-digit millisecond form that makeRecordId produces.
        QCOMPARE(record->fid().size(), 13);
        QCOMPARE(record->videoPixFrame(), QStringLiteral("320 x 240"));
        QCOMPARE(record->videoFps(), QStringLiteral("30 fps"));
        QCOMPARE(record->videoFormat(), QStringLiteral("h264"));
        QVERIFY(record->videoBitRate().endsWith(QLatin1String(" kbps")));
        QCOMPARE(record->duration(), QStringLiteral("00:00:02"));
        QCOMPARE(record->audioFormat(), QStringLiteral("aac "));
        QCOMPARE(record->audioHz(), QStringLiteral("48000 HZ"));
        QCOMPARE(record->audioChannel(), QStringLiteral("2 Channels"));
        QVERIFY(record->audioBitRate().endsWith(QLatin1String(" kbps")));
        QCOMPARE(record->coverPath(), QDir(AppSettings::pathForCoverDir()).filePath(record->fid() + ".jpg"));
        QVERIFY(QFileInfo(record->thumbnailFolder()).isDir());
        QCOMPARE(QFileInfo(record->thumbnailFolder()).fileName(), NSStringExtension::md5(path));

        // Polls the event loop until exactly one successful completion arrives, and that
        // completion must run on the main thread.
        QTRY_COMPARE(completions, 1);
        QVERIFY(onMainThread);
        QVERIFY(!progressed);
        QTRY_VERIFY(QFileInfo::exists(record->coverPath()));
        const QSize cover = imageSizeAt(record->coverPath());
        QVERIFY(cover.width() <= 120 && cover.height() <= 120);
        // 320 × 240 scaled to fit inside 120 × 120 keeps 4:3 and gives 120 × 90.
        QCOMPARE(cover, QSize(120, 90));

        // What the library stores is what the record says.
        QMDatabaseUtil::resetForTests();
        QVERIFY(QMDatabaseUtil::instance().insertResource(record));
        // The look-up by path returns a base pointer, which must cast back to a video record.
        const auto stored = std::dynamic_pointer_cast<QMReVideoEntity>(QMDatabaseUtil::instance().getImageEntityWithFilePath(path));
        QVERIFY(stored);
        QCOMPARE(stored->fid(), record->fid());
        QCOMPARE(stored->audioFormat(), QStringLiteral("aac "));
        QCOMPARE(stored->videoPixFrame(), record->videoPixFrame());

        // Cancelling marks the record and removes its thumbnail folder from disk.
        record->cancelImport();
        QVERIFY(record->isCanceledImport());
        QVERIFY(!QFileInfo::exists(record->thumbnailFolder()));
    }

    // Clips that are not H.264 must report the codec they really use.
    void videoFormatNamesTheCodecInTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("format");
        QTest::newRow("mpeg4 part 2") << "part2.mov" << "mpeg4" << "mpeg4";
        QTest::newRow("motion jpeg") << "mjpeg.mov" << "mjpeg" << "mjpeg";
    }

    void videoFormatNamesTheCodecInTheFile()
    {
        // Shown as what the file holds, so a clip that is not H.264 is not labelled as one.
        QFETCH(QString, name);
        QFETCH(QString, codec);
        QFETCH(QString, format);
        const QString path = QDir(m_media.path()).filePath(name);
        // mjpeg is encoded with the full-range yuvj420p pixel format and the other codecs with
        // yuv420p. The testsrc source has no sound, so the audio format below stays null.
        QVERIFY(MediaFixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=0.4", "-c:v", codec,
                                          "-pix_fmt", codec == "mjpeg" ? "yuvj420p" : "yuv420p", path}));
        const auto record = QMReVideoEntity::initWithFileUrl_progress_completion(QUrl::fromLocalFile(path), nullptr, nullptr);
        QCOMPARE(record->videoFormat(), format);
        QCOMPARE(record->videoPixFrame(), QStringLiteral("160 x 120"));
        QCOMPARE(record->videoFps(), QStringLiteral("25 fps"));
        QVERIFY(record->audioFormat().isNull());
    }

    // Three containers go through the audio probe; a PCM wav file reports "lpcm".
    void audioFormatsThroughTheProbe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("format");
        QTest::newRow("aac keeps its blank") << "a.m4a" << 44100 << 2 << "aac ";
        QTest::newRow("mp3 loses its dot") << "b.mp3" << 44100 << 2 << "mp3";
        QTest::newRow("pcm") << "c.wav" << 22050 << 1 << "lpcm";
    }

    void audioFormatsThroughTheProbe()
    {
        QFETCH(QString, name);
        QFETCH(int, sampleRate);
        QFETCH(int, channels);
        QFETCH(QString, format);
        // A 0.5-second 440 Hz sine tone; its duration shows as 00:00:00 because the half second is
        // dropped.
        const QString path = MediaFixtures::audioExpression(m_media.path(), name, QStringLiteral("0.3*sin(2*PI*440*t)"),
                                                            0.5, sampleRate, channels);
        QVERIFY(!path.isEmpty());
        const auto record = QMReAudioEntity::initWithFileUrl(QUrl::fromLocalFile(path));
        QCOMPARE(record->audioFormat(), format);
        QCOMPARE(record->audioHz(), QStringLiteral("%1 HZ").arg(sampleRate));
        QCOMPARE(record->audioChannel(), QStringLiteral("%1 Channels").arg(channels));
        QCOMPARE(record->duration(), QStringLiteral("00:00:00"));
    }

    void silentVideoHasNoSoundTexts()
    {
        const QString path = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("silent.mp4"), Qt::blue, 1.0,
                                                       QSize(160, 120), false);
        QVERIFY(!path.isEmpty());
        // Every sound field must be a null string, not merely an empty one, when the clip has no
        // audio.
        const auto record = QMReVideoEntity::initWithFileUrl_progress_completion(QUrl::fromLocalFile(path), nullptr, nullptr);
        QCOMPARE(record->videoPixFrame(), QStringLiteral("160 x 120"));
        QVERIFY(record->audioFormat().isNull());
        QVERIFY(record->audioHz().isNull());
        QVERIFY(record->audioChannel().isNull());
        QVERIFY(record->audioBitRate().isNull());
    }

    // The size texts show the formatter's rules: 1024 bytes is still shown in bytes as "1024.0 B",
    // while 1536 bytes becomes " 1.5 KB" with a leading blank.
    void unreadableFilesKeepTheirBaseFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("video of 1536 bytes") << "broken.mp4" << 1536 << " 1.5 KB";
        QTest::newRow("audio of 1024 bytes") << "broken.m4a" << 1024 << "1024.0 B";
        QTest::newRow("picture of 10 bytes") << "broken.png" << 10 << "10.0 B";
    }

    void unreadableFilesKeepTheirBaseFields()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(QString, sizeText);
        // Filled with 'x' bytes so that no decoder can read it, whatever the extension says.
        const QString path = writeBytes(m_media.path(), name, QByteArray(bytes, 'x'));
        QVERIFY(!path.isEmpty());
        const QUrl url = QUrl::fromLocalFile(path);
        QMResourceEntityPtr record;
        if (name.endsWith(QLatin1String(".mp4"))) {
            const auto video = QMReVideoEntity::initWithFileUrl_progress_completion(url, nullptr, nullptr);
            QVERIFY(video->duration().isNull());
            QVERIFY(video->videoPixFrame().isNull());
            QVERIFY(video->audioFormat().isNull());
            QVERIFY(!video->coverPath().isEmpty()); // named, never written
            record = video;
        } else if (name.endsWith(QLatin1String(".m4a"))) {
            const auto audio = QMReAudioEntity::initWithFileUrl(url);
            QVERIFY(audio->duration().isNull());
            QVERIFY(audio->audioHz().isNull());
            // An audio file with no artwork gets a null cover path.
            QVERIFY(audio->coverPath().isNull());
            record = audio;
        } else {
            const auto image = QMReImageEntity::initWithFileUrl(url);
            // An unreadable image reports 0x0, and its format is taken from the extension.
            QCOMPARE(image->imagePix(), QStringLiteral("0x0"));
            QCOMPARE(image->imageFormat(), QStringLiteral("png"));
            QVERIFY(!image->coverPath().isEmpty());
            record = image;
        }
        QCOMPARE(record->fileName(), name);
        QCOMPARE(record->fileSize(), sizeText);
        QVERIFY(!record->fid().isEmpty());
        QThreadPool::globalInstance()->waitForDone(); // every background cover write has finished
        // A cover path that was named must not exist once all background work has ended.
        QVERIFY(record->coverPath().isEmpty() || !QFileInfo::exists(record->coverPath()));
    }

    void audioRecords()
    {
        // A plain 3-second tone carries no artwork, so it gets no cover.
        const QString plain = MediaFixtures::tone(m_media.path(), QStringLiteral("tone.m4a"), 3.0);
        QVERIFY(!plain.isEmpty());
        const auto record = QMReAudioEntity::initWithFileUrl(QUrl::fromLocalFile(plain));
        QCOMPARE(record->fileType(), 1);
        QCOMPARE(record->audioFormat(), QStringLiteral("aac "));
        QCOMPARE(record->audioHz(), QStringLiteral("48000 HZ"));
        QCOMPARE(record->audioChannel(), QStringLiteral("2 Channels"));
        QCOMPARE(record->duration(), QStringLiteral("00:00:03"));
        QVERIFY(record->coverPath().isNull());

        // Artwork of 200 × 100 is scaled by max(120/200, 120/100) = 1.2, which gives the 240 × 120
        // checked below.
        const QString withArt = MediaFixtures::audioWithArtwork(m_media.path(), QStringLiteral("art.m4a"), Qt::green,
                                                                1.0, QSize(200, 100));
        QVERIFY(!withArt.isEmpty());
        const auto art = QMReAudioEntity::initWithFileUrl(QUrl::fromLocalFile(withArt));
        QCOMPARE(art->coverPath(), QDir(AppSettings::pathForCoverDir()).filePath(art->fid() + ".jpg"));
        QTRY_VERIFY(QFileInfo::exists(art->coverPath()));
        QCOMPARE(imageSizeAt(art->coverPath()), QSize(240, 120)); // aspect fill of 120 × 120
    }

    // Covers fill a 120 × 120 box by the larger scale. 800 × 600 uses 0.2 and gives 160 × 120. 60
    // × 90 uses 2 and gives 120 × 180, so small images are enlarged. 64 × 48 uses 2.5 and gives
    // 160 × 120. The format keeps the extension's case, as in "PNG".
    void imageRecords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("pix");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("cover");
        QTest::newRow("png") << "photo.png" << QSize(800, 600) << "800x600" << "png" << QSize(160, 120);
        QTest::newRow("capital extension") << "A.PNG" << QSize(60, 90) << "60x90" << "PNG" << QSize(120, 180);
        QTest::newRow("jpeg") << "shot.jpg" << QSize(64, 48) << "64x48" << "jpg" << QSize(160, 120);
    }

    void imageRecords()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QString, pix);
        QFETCH(QString, format);
        QFETCH(QSize, cover);
        const QString path = MediaFixtures::solidImage(m_media.path(), name, Qt::yellow, size);
        QVERIFY(!path.isEmpty());
        const auto record = QMReImageEntity::initWithFileUrl(QUrl::fromLocalFile(path));
        QCOMPARE(record->fileType(), 3);
        QCOMPARE(record->imagePix(), pix);
        QCOMPARE(record->imageFormat(), format);
        QTRY_VERIFY(QFileInfo::exists(record->coverPath()));
        QCOMPARE(imageSizeAt(record->coverPath()), cover);
    }

    // A plain file sits where the md5-named thumbnail folder should go, so makeDir fails. The
    // import must still probe the clip and leave that file untouched.
    void thumbnailFolderInTheWayIsReported()
    {
        const QString path = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("blocked.mp4"), Qt::gray, 0.5);
        QVERIFY(!path.isEmpty());
        // A file where the folder should go: the import goes on without it.
        const QString folder = QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(path));
        QVERIFY(!writeBytes(AppSettings::pathForThumbDir(), NSStringExtension::md5(path), "x").isEmpty());
        QVERIFY(!QMReVideoEntity::makeDir(folder));
        const auto record = QMReVideoEntity::initWithFileUrl_progress_completion(QUrl::fromLocalFile(path), nullptr, nullptr);
        QVERIFY(!record->videoPixFrame().isEmpty());
        QVERIFY(QFileInfo(folder).isFile());
    }
};

OVRIN_TEST_MAIN(tst_QMResourceEntity)
#include "tst_QMResourceEntity.moc"
