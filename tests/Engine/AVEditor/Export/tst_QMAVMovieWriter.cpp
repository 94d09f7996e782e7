/*
 * Exercises QMAVMovieWriter in its open, write, then finish or abandon order. open takes Settings
 * (target path, a container chosen from the path's extension, output size, whether sound is
 * written) and writes into a temporary file. Only finish puts the result at the target; abandon,
 * or destruction without finish, deletes the temporary file. Finished files are probed for codecs,
 * size, pixel format, frame rate, sample rate and durations, then decoded back through
 * QMAVFrameSource. Further cases cover refusal of an existing or bad target and the permission
 * bits a finished file gets under different umasks.
 */
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVMovieWriter.h"
#include "ExportTestSupport.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sys/stat.h>

using namespace ExportTestSupport;

class MovieWriterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Left half red, right half blue, drawn at @p size.
    static QImage halves(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        // The right half starts at width / 2 and takes width - width / 2 columns, so an odd width
        // is still covered to its last column.
        painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
        painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
        return image;
    }

    // Interleaved stereo: both channels of each frame carry the same 440 Hz sine at 48 kHz and
    // amplitude 0.4. Its phase comes from the absolute sample index start + i, so consecutive
    // blocks join without a jump.
    static std::vector<float> tone(int frames, int64_t start)
    {
        std::vector<float> samples(size_t(frames) * 2);
        for (int i = 0; i < frames; ++i)
            samples[2 * i] = samples[2 * i + 1] = float(0.4 * std::sin(2 * M_PI * 440.0 * double(start + i) / 48000.0));
        return samples;
    }

    // Allows 24 levels per channel for the colour lost to encoding and decoding.
    static bool near(QRgb pixel, QColor expected)
    {
        return std::abs(qRed(pixel) - expected.red()) <= 24 && std::abs(qGreen(pixel) - expected.green()) <= 24
               && std::abs(qBlue(pixel) - expected.blue()) <= 24;
    }

private slots:
    void writesContainers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<bool>("withAudio");
        QTest::addColumn<QStringList>("codecs");
        // Extensions in any letter case are accepted. The source sizes lie on both sides of the
        // 320 × 180 output, so scaling is tried in each direction.
        QTest::newRow("mp4, scaled up") << "a.mp4" << QSize(160, 90) << true << QStringList{"h264", "aac"};
        QTest::newRow("MOV, scaled down") << "b.MOV" << QSize(640, 360) << true << QStringList{"h264", "aac"};
        QTest::newRow("mp4 without sound") << "c.mp4" << QSize(320, 180) << false << QStringList{"h264"};
        // M4A carries no video, so the empty source size is never drawn.
        QTest::newRow("m4a") << "d.M4a" << QSize() << true << QStringList{"aac"};
    }
    void writesContainers()
    {
        QFETCH(QString, name);
        QFETCH(QSize, sourceSize);
        QFETCH(bool, withAudio);
        QFETCH(QStringList, codecs);
        const QString path = m_dir.filePath(name);
        QMAVMovieWriter::Settings settings;
        settings.targetPath = path;
        QVERIFY(QMAVMovieWriter::containerForPath(path, &settings.container));
        settings.size = QSize(320, 180);
        settings.withAudio = withAudio;
        QMAVMovieWriter writer;
        QString error;
        QVERIFY2(writer.open(settings, &error), qPrintable(error));
        QVERIFY(!QFile::exists(path));   // only the temporary file until finish
        QVERIFY(QFile::exists(writer.temporaryPath()));
        const int frames = 25;           // 5/6 s
        const bool video = settings.container != QMAVMovieWriter::Container::M4A;
        int64_t samples = 0;
        for (int i = 0; i < frames; ++i) {
            if (video)
                QVERIFY2(writer.writeVideoFrame(halves(sourceSize), &error), qPrintable(error));
            if (writer.hasAudio()) {
                // next is the running total of samples due by the end of video frame i, at 48000 /
                // 30 = 1600 per frame.
                const int64_t next = int64_t(i + 1) * 48000 / 30;
                // Each block swings by ±7 around that total, except on the last frame, where the
                // multiplier is 0 so the sum lands exactly on it. Frame 0 writes 1600 + 7 = 1607,
                // frame 1 writes 3200 - 1607 - 7 = 1586, and frame 24 writes 40000 minus what came
                // before.
                const int count = int(next - samples) + (i % 3 == 0 ? 7 : -7) * (i + 1 < frames); // uneven blocks
                const std::vector<float> block = tone(count, samples);
                QVERIFY2(writer.writeAudio(block.data(), count, &error), qPrintable(error));
                samples += count;
            }
        }
        const QString temp = writer.temporaryPath();
        QVERIFY2(writer.finish(&error), qPrintable(error));
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(temp));
        // Hidden files are listed too; no leftover name containing ".part" may remain beside the
        // result.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());

        const Probe p = probe(path);
        QVERIFY(p.ok);
        QCOMPARE(p.codecs, codecs);
        // 25 / 30 = 0.833 s; the video duration may be off by one frame time.
        const double expected = frames / 30.0;
        if (video) {
            QCOMPARE(QSize(p.width, p.height), QSize(320, 180));
            QCOMPARE(p.pixelFormat, QStringLiteral("yuv420p"));
            QCOMPARE(p.frameRate, QStringLiteral("30/1"));
            QVERIFY2(std::abs(p.videoSeconds - expected) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(p.videoSeconds)));
        }
        if (withAudio) {
            QCOMPARE(p.sampleRate, 48000);
            QCOMPARE(p.channels, 2);
            // 25 × 1600 = 40,000 samples in total.
            QCOMPARE(samples, int64_t(frames) * 48000 / 30);
            QVERIFY2(std::abs(p.audioSeconds - expected) <= 1.0 / 30, qPrintable(QString::number(p.audioSeconds)));
        }
        if (video) {
            QMAVFrameSource source(path);
            QString decodeError;
            // The null QSize asks for the picture at its stored 320 × 180, which is checked next.
            const QMAVVideoFramePtr frame = source.frameAtTime(0.5, QSize(), QImage::Format_RGB32, &decodeError);
            QVERIFY2(frame, qPrintable(decodeError));
            QCOMPARE(frame->image.size(), QSize(320, 180));
            // x = 40 and x = 280 lie well inside the red and blue halves, away from the seam at x
            // = 160 where chroma subsampling blurs the colours.
            QVERIFY(near(frame->image.pixel(40, 90), Qt::red));
            QVERIFY(near(frame->image.pixel(280, 90), Qt::blue));
        }
    }

    // A target created elsewhere after open makes finish fail with an error mentioning that it
    // exists. abandon then removes the temporary file, and the other content stays intact.
    void neverReplacesATarget()
    {
        const QString path = m_dir.filePath(QStringLiteral("late.mp4"));
        QMAVMovieWriter::Settings settings;
        settings.targetPath = path;
        settings.size = QSize(64, 64);
        QMAVMovieWriter writer;
        QString error;
        QVERIFY2(writer.open(settings, &error), qPrintable(error));
        QVERIFY(writer.writeVideoFrame(halves(QSize(64, 64)), &error));
        {   // another program writes the target meanwhile
            QFile other(path);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("someone else's");
        }
        const QString temp = writer.temporaryPath();
        QVERIFY(!writer.finish(&error));
        QVERIFY(error.contains(QStringLiteral("exists")));
        writer.abandon();
        QVERIFY(!QFile::exists(temp));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("someone else's"));

        // A path that already exists fails in open itself, before any temporary file is made.
        QMAVMovieWriter second;   // an existing target is refused at once
        QVERIFY(!second.open(settings, &error));
        QVERIFY(second.temporaryPath().isEmpty());
    }

    void finishedFileGetsTheModeOfANewFile_data()
    {
        QTest::addColumn<uint>("umask");
        QTest::addColumn<uint>("mode");
        QTest::newRow("umask 022") << 022u << 0644u;
        QTest::newRow("umask 002") << 002u << 0664u;
        QTest::newRow("umask 077") << 077u << 0600u;
    }
    // umask is process-wide, so it is set only around the writing and restored before QVERIFY2,
    // which returns from the test on failure. Each expected mode is 0666 with the umask's bits
    // cleared, e.g. 0666 & ~022 = 0644.
    void finishedFileGetsTheModeOfANewFile()
    {
        QFETCH(uint, umask);
        QFETCH(uint, mode);
        const mode_t before = ::umask(mode_t(umask));
        // The umask in three octal digits names the file, e.g. mode-022.mp4, so no two rows write
        // the same path.
        const QString path = m_dir.filePath(QStringLiteral("mode-%1.mp4").arg(umask, 3, 8, QLatin1Char('0')));
        QMAVMovieWriter::Settings settings;
        settings.targetPath = path;
        settings.size = QSize(64, 64);
        QMAVMovieWriter writer;
        QString error;
        const bool written = writer.open(settings, &error) && writer.writeVideoFrame(halves(QSize(64, 64)), &error)
                             && writer.finish(&error);
        ::umask(before);
        QVERIFY2(written, qPrintable(error));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Only the permission bits are compared, since st_mode also holds the file type.
        QCOMPARE(uint(info.st_mode & 0777), mode);
    }

    void refusesBadSettings_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("relative") << "out.mp4" << QSize(64, 64);
        QTest::newRow("missing folder") << "missing/out.mp4" << QSize(64, 64);
        QTest::newRow("odd width") << "odd.mp4" << QSize(63, 64);
        QTest::newRow("no size") << "none.mp4" << QSize();
    }
    void refusesBadSettings()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QMAVMovieWriter::Settings settings;
        // Only the "relative" row keeps its path bare. The others become absolute paths inside the
        // temporary folder, where "missing" does not exist.
        settings.targetPath = path == QLatin1String("out.mp4") ? path : m_dir.filePath(path);
        settings.size = size;
        QMAVMovieWriter writer;
        QString error;
        QVERIFY(!writer.open(settings, &error));
        QVERIFY(!error.isEmpty());
        // A refused open leaves nothing at the target.
        QVERIFY(!QFile::exists(settings.targetPath));
    }

    // The writer is destroyed in the inner block without finish or abandon. Destruction alone must
    // remove the partial file, and no target may appear.
    void abandonRemovesThePartialFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("gone.mp4"));
        QString temp;
        {
            QMAVMovieWriter::Settings settings;
            settings.targetPath = path;
            settings.size = QSize(64, 64);
            QMAVMovieWriter writer;
            QString error;
            QVERIFY(writer.open(settings, &error));
            QVERIFY(writer.writeVideoFrame(halves(QSize(64, 64)), &error));
            temp = writer.temporaryPath();
            QVERIFY(QFile::exists(temp));
        }   // destroyed unfinished
        QVERIFY(!QFile::exists(temp));
        QVERIFY(!QFile::exists(path));
    }
};

OVRIN_TEST_MAIN(MovieWriterTest)
#include "tst_QMAVMovieWriter.moc"
