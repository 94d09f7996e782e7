/*
 * Tests AppSettings' media helpers against small files that MediaFixtures generates into a
 * temporary folder. The helpers cover a file's duration, whether it has a sound track, a cover
 * frame scaled to fit within 120 pixels and turned upright, saving JPEG covers, and the success
 * sound. initTestCase builds the two shared videos before any data function reads their paths. The
 * tests wait for the global thread pool after saveImage_toPath before reading the file, and
 * FakeSystemServices captures the path of the played sound so the file can be checked.
 */
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include "Utils/AppSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>

namespace {

// Each channel may differ by up to tolerance, because JPEG and video encoding shift colours. A
// pixel of (250, 5, 5) is near Qt::red with the default of 40.
bool colourNear(QRgb pixel, QColor expected, int tolerance = 40)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance
           && qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QUrl fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// The right half takes the remaining width, so an odd width leaves no column unpainted: a width of
// 7 splits into 3 and 4.
QImage twoColours(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
    return image;
}

// This encodes the image exactly as the saved file is expected to be encoded, so comparing bytes
// confirms quality 80 and a plain JPEG stream.
QByteArray jpegAtQuality80(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    writer.write(image);
    return bytes;
}

// An unreadable or missing file gives an empty array, so comparing it with expected bytes fails
// instead of throwing.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Blocks until every task queued on the global pool has finished, including any background save.
void waitForBackgroundWork()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

class AppSettingsMediaTest : public QObject
{
    Q_OBJECT

private:
    // The folder lasts for the whole test case and holds both the fixtures and the files the tests
    // write; it is removed when the test object is destroyed.
    QTemporaryDir m_media;
    QString folder() const { return m_media.path(); }
    QString m_silentVideo;
    QString m_soundVideo;

private slots:
    // The silent video is 10.5 s at 64x48 and the sound video is 1 s at 320x240. Their paths must
    // exist before duration_data and soundTrack_data run, which is why they are built here.
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_silentVideo = MediaFixtures::solidVideo(folder(), QStringLiteral("silent.mp4"), Qt::green, 10.5,
                                                  QSize(64, 48), false);
        m_soundVideo = MediaFixtures::solidVideo(folder(), QStringLiteral("sound.mp4"), Qt::green, 1.0,
                                                 QSize(320, 240), true);
        QVERIFY(!m_silentVideo.isEmpty());
        QVERIFY(!m_soundVideo.isEmpty());
    }

    // Tolerances are wider for the compressed files with sound. A picture or a missing file must
    // measure 0, with no tolerance.
    void duration_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("tolerance");

        QTest::newRow("video of 10.5 s") << m_silentVideo << 10.5 << 0.01;
        QTest::newRow("video with sound") << m_soundVideo << 1.0 << 0.05;
        QTest::newRow("wav tone") << MediaFixtures::tone(folder(), QStringLiteral("tone.wav"), 1.5) << 1.5 << 0.01;
        QTest::newRow("m4a tone") << MediaFixtures::tone(folder(), QStringLiteral("tone.m4a"), 2.0) << 2.0 << 0.05;
        QTest::newRow("picture") << MediaFixtures::solidImage(folder(), QStringLiteral("still.png"), Qt::red) << 0.0
                                 << 0.0;
        QTest::newRow("missing file") << folder() + QStringLiteral("/missing.mp4") << 0.0 << 0.0;
    }

    void duration()
    {
        QFETCH(QString, path);
        QFETCH(double, seconds);
        QFETCH(double, tolerance);
        QVERIFY(!path.isEmpty());
        const float measured = AppSettings::getMediaFileTime(fileUrl(path));
        // On failure, the measured value is printed so the size of the drift is visible.
        QVERIFY2(qAbs(measured - seconds) <= tolerance, qPrintable(QString::number(measured)));
    }

    // The inputs are a file that begins like an MP4 but holds noise, a web URL, an empty URL and a
    // relative name. Each must give a duration of 0, a null cover and no sound track, with none of
    // them failing in any other way.
    void corruptAndForeignInputs()
    {
        const QString corrupt = folder() + QStringLiteral("/corrupt.mp4");
        QFile file(corrupt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray noise(64 * 1024, '\0');
        // The bytes are computed rather than random, so every run sees the same corrupt file.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        file.write("\0\0\0\x18" "ftypmp42");
        file.write(noise);
        file.close();

        for (const QUrl &url : {fileUrl(corrupt), QUrl(QStringLiteral("https://example.org/clip.mp4")), QUrl(),
                                QUrl(QStringLiteral("clip.mp4"))}) {
            QCOMPARE(AppSettings::getMediaFileTime(url), 0.0f);
            QVERIFY(AppSettings::getCoverWithAssetUrl(url).isNull());
            QVERIFY(!AppSettings::legalVideoFileWithUrl(url));
        }
    }

    // legalVideoFileWithUrl is true for these inputs exactly when the file carries audio: the
    // silent MP4, the picture and the missing file are false, while the MP3, the M4A and the MP4
    // with sound are true.
    void soundTrack_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasSound");
        QTest::newRow("mp4 without sound") << m_silentVideo << false;
        QTest::newRow("mp4 with sound") << m_soundVideo << true;
        QTest::newRow("mp3") << MediaFixtures::audioExpression(folder(), QStringLiteral("song.mp3"),
                                                               QStringLiteral("0.3*sin(2*PI*440*t)"), 1.0)
                             << true;
        QTest::newRow("m4a") << MediaFixtures::tone(folder(), QStringLiteral("voice.m4a"), 1.0) << true;
        QTest::newRow("picture") << MediaFixtures::solidImage(folder(), QStringLiteral("photo.jpg"), Qt::red) << false;
        QTest::newRow("missing") << folder() + QStringLiteral("/none.mp3") << false;
    }

    void soundTrack()
    {
        QFETCH(QString, path);
        QFETCH(bool, hasSound);
        QVERIFY(!path.isEmpty());
        QCOMPARE(AppSettings::legalVideoFileWithUrl(fileUrl(path)), hasSound);
    }

    // The longer side becomes 120 and the other side is scaled by the same factor and rounded;
    // frames are never enlarged. For 640x360 the factor is 120/640 = 0.1875, and 360 × 0.1875 =
    // 67.5, which rounds to 68. A 64x48 frame stays as it is.
    void coverFitsWithin120_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("cover");
        QTest::newRow("4:3") << QSize(320, 240) << QSize(120, 90);
        QTest::newRow("16:9") << QSize(640, 360) << QSize(120, 68);
        QTest::newRow("9:16") << QSize(180, 320) << QSize(68, 120);
        QTest::newRow("small stays small") << QSize(64, 48) << QSize(64, 48);
    }

    void coverFitsWithin120()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, cover);
        const QString path = MediaFixtures::solidVideo(
            folder(), QStringLiteral("cover-%1x%2.mp4").arg(frame.width()).arg(frame.height()), Qt::red, 0.5, frame,
            false);
        QVERIFY(!path.isEmpty());
        const QImage image = AppSettings::getCoverWithAssetUrl(fileUrl(path));
        QCOMPARE(image.size(), cover);
        // Sampling the centre checks that the cover shows the red frame, not just a blank image of
        // the right size.
        QVERIFY(colourNear(image.pixel(cover.width() / 2, cover.height() / 2), Qt::red));
    }

    void coverOfARotatedRecordingIsUpright_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }

    void coverOfARotatedRecordingIsUpright()
    {
        QFETCH(int, rotation);
        const QString path =
            MediaFixtures::rotatedVideo(folder(), QStringLiteral("portrait%1.mp4").arg(rotation), rotation);
        QVERIFY(!path.isEmpty());
        // What FFmpeg itself shows for the file is upright.
        const QString reference = folder() + QStringLiteral("/portrait%1.png").arg(rotation);
        QVERIFY(MediaFixtures::runFfmpeg({QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"),
                                          reference}));
        const QImage shown(reference);
        QVERIFY(!shown.isNull());

        const QImage cover = AppSettings::getCoverWithAssetUrl(fileUrl(path));
        // The reference goes through the same fit-within-120 rule, so the cover's size must match
        // the upright frame. For 90 and 270 that frame is taller than it is wide; 180 keeps the
        // original shape.
        const double scale = std::min(120.0 / shown.width(), 120.0 / shown.height());
        const QSize expected(qRound(shown.width() * scale), qRound(shown.height() * scale));
        QCOMPARE(cover.size(), expected);
        if (rotation != 180)
            QVERIFY(cover.height() > cover.width());
        // Points near the middle of each edge must match the reference in colour, so a cover
        // turned differently from the reference fails wherever those regions differ.
        for (const QPointF f : {QPointF(0.15, 0.5), QPointF(0.85, 0.5), QPointF(0.5, 0.15), QPointF(0.5, 0.85)}) {
            const QRgb want = shown.pixel(int(f.x() * shown.width()), int(f.y() * shown.height()));
            const QRgb got = cover.pixel(int(f.x() * cover.width()), int(f.y() * cover.height()));
            QVERIFY2(colourNear(got, QColor(want)), qPrintable(QStringLiteral("at %1,%2").arg(f.x()).arg(f.y())));
        }
    }

    // A file with sound only has no frame to take, so the cover is null.
    void coverOfSoundOnlyIsNull()
    {
        QVERIFY(AppSettings::getCoverWithAssetUrl(fileUrl(MediaFixtures::tone(folder(), QStringLiteral("c.m4a"), 0.5)))
                    .isNull());
    }

    void savedImageIsAReadableJpeg()
    {
        const QString path = folder() + QStringLiteral("/covers/123.jpg");
        QVERIFY(QDir().mkpath(folder() + QStringLiteral("/covers")));
        const QImage image = twoColours(QSize(120, 90), Qt::red, Qt::blue);

        AppSettings::saveImage_toPath(image, path);
        // The file only exists once the background save has finished.
        waitForBackgroundWork();

        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage read = reader.read();
        QCOMPARE(read.size(), QSize(120, 90));
        QVERIFY(colourNear(read.pixel(20, 45), Qt::red));
        QVERIFY(colourNear(read.pixel(100, 45), Qt::blue));
        QCOMPARE(contentOf(path), jpegAtQuality80(image)); // quality 80
        // Written through a temporary file that is renamed: nothing else is left behind.
        QCOMPARE(QDir(folder() + QStringLiteral("/covers")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("123.jpg")});
        // Its permissions are those of any other file the program saves, not a temporary file's private ones.
        QSaveFile reference(folder() + QStringLiteral("/reference.plist"));
        // The reference must be committed to exist on disk with the permissions a normal save
        // gives.
        QVERIFY(reference.open(QIODevice::WriteOnly) && reference.write("x") == 1 && reference.commit());
        QCOMPARE(QFileInfo(path).permissions(), QFileInfo(reference.fileName()).permissions());

        // Saving again replaces the whole file.
        const QImage second = twoColours(QSize(60, 60), Qt::yellow, Qt::yellow);
        AppSettings::saveImage_toPath(second, path);
        waitForBackgroundWork();
        // The file must equal a fresh encoding of the smaller image, with no bytes of the larger
        // first image left over.
        QCOMPARE(contentOf(path), jpegAtQuality80(second));
        QCOMPARE(QDir(folder() + QStringLiteral("/covers")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Eight saves are queued before waiting, each to its own file. Every file must hold its own
    // colour, so saves that run at the same time must not swap images or targets.
    void severalSavesAtOnce()
    {
        const QString target = folder() + QStringLiteral("/many");
        QVERIFY(QDir().mkpath(target));
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::white,
                                       Qt::black};
        for (int i = 0; i < colours.size(); ++i)
            AppSettings::saveImage_toPath(twoColours(QSize(100, 80), colours[i], colours[i]),
                                          target + QStringLiteral("/%1.jpg").arg(i));
        waitForBackgroundWork();
        for (int i = 0; i < colours.size(); ++i) {
            const QImage read(target + QStringLiteral("/%1.jpg").arg(i));
            QCOMPARE(read.size(), QSize(100, 80));
            QVERIFY2(colourNear(read.pixel(50, 40), colours[i]), qPrintable(QString::number(i)));
        }
    }

    // The four saves cannot work: the parent folder is missing, the image is null, the path is
    // empty, or the path is a folder. After waiting, the missing folder must not have been
    // created, no null.jpg may exist, and the folder must still be a folder.
    void nothingIsWrittenWhenSavingCannotWork()
    {
        const QString missingFolder = folder() + QStringLiteral("/no-such-folder");
        AppSettings::saveImage_toPath(twoColours(QSize(10, 10), Qt::red, Qt::red), missingFolder + QStringLiteral("/a.jpg"));
        AppSettings::saveImage_toPath(QImage(), folder() + QStringLiteral("/null.jpg"));
        AppSettings::saveImage_toPath(twoColours(QSize(10, 10), Qt::red, Qt::red), QString());
        const QString aFolder = folder() + QStringLiteral("/is-a-folder.jpg");
        QVERIFY(QDir().mkpath(aFolder));
        AppSettings::saveImage_toPath(twoColours(QSize(10, 10), Qt::red, Qt::red), aFolder);
        waitForBackgroundWork();

        QVERIFY(!QFileInfo::exists(missingFolder));
        QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/null.jpg")));
        QVERIFY(QFileInfo(aFolder).isDir());
    }

    // playAudio must hand exactly one path to the fake services. That file must be success.wav,
    // larger than the 44-byte WAV header and under 100 KiB, decodable by FFmpeg, and between 0.2
    // and 2 seconds long.
    void successSound()
    {
        FakeSystemServices services;
        AppSettings::playAudio();
        QCOMPARE(services.playedSounds.size(), 1);
        const QString path = services.playedSounds.constFirst();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("success.wav"));
        const QByteArray wav = contentOf(path);
        QVERIFY(wav.size() > 44 && wav.size() < 100 * 1024);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // Bytes 8 to 15 hold the WAVE form type followed by the id of the "fmt " chunk.
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // Decoding into FFmpeg's null output reads the whole file without writing anything, so a
        // damaged stream makes the run fail.
        QCOMPARE(MediaFixtures::runFfmpeg({QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                           QStringLiteral("-")}),
                 true);
        const float seconds = AppSettings::getMediaFileTime(fileUrl(path));
        QVERIFY(seconds > 0.2f && seconds < 2.0f);
    }
};

OVRIN_TEST_MAIN(AppSettingsMediaTest)
#include "tst_AppSettingsMedia.moc"
