#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

class InputFileTest : public QObject
{
    Q_OBJECT

private slots:
    // A read the abort flag cut off leaves libavformat's reader marked as at an
    // error and at the end; once the flag is down and the deadline armed again,
    // a seek a short way on finds the key frame there rather than an end of the
    // file. Grain makes each picture a few tens of kilobytes, so some of the
    // key frames lie within the reader's short seeks of where the cut stopped.
    void seeksOnAfterACutOffRead()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("grainy.mp4"));
        QVERIFY(MediaFixtures::runFfmpeg(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=s=320x240:r=30:d=3,noise=alls=30:allf=t"), QStringLiteral("-c:v"),
             QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"),
             QStringLiteral("15"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path}));
        AVPacket *packet = av_packet_alloc();
        QVERIFY(packet);
        const auto readOne = [packet](QMAVInputFile &file, int64_t *pts = nullptr) {
            const int rc = av_read_frame(file.context(), packet);
            if (pts)
                *pts = packet->pts;
            av_packet_unref(packet);
            return rc;
        };
        QStringList failures;
        for (int before = 1; before < 75; before += 2) {
            QMAVInputFile file;
            QString error;
            QVERIFY2(file.open(path, &error), qPrintable(error));
            std::atomic_bool stop{false};
            file.setAbortFlag(&stop);
            file.armDeadline();
            for (int i = 0; i < before; ++i)
                QCOMPARE(readOne(file), 0);
            // What the reader holds already is read without asking the file; the
            // first read that needs the file is cut off.
            stop = true;
            for (int i = 0; i < 1000 && readOne(file) >= 0; ++i) {
            }
            QVERIFY(file.wasInterrupted());
            stop = false;
            file.armDeadline();
            const AVStream *stream = file.context()->streams[0];
            const int key = (before / 15 + 1) * 15;
            const int64_t keyPts = av_rescale_q(key, AVRational{1, 30}, stream->time_base);
            QVERIFY(av_seek_frame(file.context(), 0, keyPts, AVSEEK_FLAG_BACKWARD) >= 0);
            int64_t pts = AV_NOPTS_VALUE;
            const int rc = readOne(file, &pts);
            if (rc < 0 || pts != keyPts)
                failures << QStringLiteral("cut after %1 packets, seek to %2: %3")
                                .arg(before)
                                .arg(key)
                                .arg(rc < 0 ? QMAVFFmpeg::errorText(rc) : QStringLiteral("packet at %1").arg(pts));
        }
        av_packet_free(&packet);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    }
};

OVRIN_TEST_MAIN(InputFileTest)
#include "tst_QMAVInputFile.moc"
