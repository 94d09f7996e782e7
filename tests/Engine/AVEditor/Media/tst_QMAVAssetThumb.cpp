/*
 * Qt Test cases for QMAVAssetThumb frame thumbnails and QMAVWaveformReader waveforms. initTestCase
 * makes one test-pattern clip in a temporary folder, and most cases reuse it. The thumbnail cases
 * check that results arrive on the main thread in request order, that sizes are fitted, that
 * failures are answered, and that cancelling or destroying the thumbnailer stops delivery. The
 * waveform cases compute expected RMS values from generated audio, check the failure answers, and
 * check asynchronous delivery tied to a context object. cleanup waits for the global thread pool
 * after each case, so no background work from one case reaches the next.
 */
#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVWaveformReader.h"
#include "MediaTestHelpers.h"
#include "TestSupport/TestEnvironment.h"

#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <cmath>

using namespace MediaTestHelpers;

// Background work of the lanes: frame thumbnails and waveforms.
class AssetThumbTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_clip; // 4 s test pattern 320×180 with a 440 Hz tone
    QString folder() const { return m_dir.path(); }

    // Values are i*300 at timescale 600, giving 0, 0.5, 1.0 s and so on. A count of 8 reaches 3.5
    // s, inside the 4 s clip.
    static QList<CMTime> everyHalfSecond(int count)
    {
        QList<CMTime> times;
        for (int i = 0; i < count; ++i)
            times << CMTimeMake(i * 300, 600);
        return times;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clip = MediaFixtures::testPatternVideo(folder(), QStringLiteral("clip.mp4"), 4.0, QSize(320, 180), true, 30, 30);
        QVERIFY(!m_clip.isEmpty());
    }

    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    void picturesArriveOnTheMainThreadInOrder()
    {
        QMAVAssetThumb thumb(m_clip);
        // The default bound is 240×240 when none is set.
        QCOMPARE(thumb.maximumSize(), QSize(240, 240));
        QList<QMAVThumbResult> results;
        bool allOnMain = true;
        const QList<CMTime> times = everyHalfSecond(8);
        thumb.getThunbAtTimeLists_completionHandler(times, [&](const QMAVThumbResult &result) {
            allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
            results << result;
        });
        // QTRY polls while processing events, which is what lets queued results reach the lambda.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), times.size(), 60000);
        QVERIFY(allOnMain);
        QVERIFY(!thumb.isBusy());
        QSet<QByteArray> distinct;
        for (int i = 0; i < times.size(); ++i) {
            const QMAVThumbResult &r = results[i];
            QVERIFY2(r.succeeded, qPrintable(r.error));
            // Result i is matched to request i, which checks delivery order as well as content.
            QCOMPARE(r.requestedTime, times[i]);
            QCOMPARE(r.actualTime.timescale, kEngineTimescale);
            // 20 ticks at timescale 600 is 1/30 s.
            QVERIFY(std::abs(double(r.actualTime.value - times[i].value)) <= 20); // within a frame
            // 320×180 fitted into 240×240 scales by 0.75, giving 240×135.
            QCOMPARE(r.image.size(), QSize(240, 135)); // fitted, aspect kept
            distinct << pixelChecksum(r.image);
        }
        // Each half-second frame of the pattern must give a different picture, so a repeated frame
        // would shrink this set.
        QCOMPARE(distinct.size(), times.size());
    }

    void maximumSizeNeverEnlarges()
    {
        QMAVAssetThumb thumb(m_clip);
        // The 1000×1000 bound would allow 1000×562, but the result stays at the source 320×180.
        thumb.setMaximumSize(QSize(1000, 1000));
        QList<QMAVThumbResult> results;
        thumb.getThunbAtTimeLists_completionHandler({CMTimeMake(1, 600)}, [&](const QMAVThumbResult &r) { results << r; });
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 30000);
        QCOMPARE(results[0].image.size(), QSize(320, 180));
    }

    void failuresAreAnswered()
    {
        // The file is never created, so every request must fail.
        QMAVAssetThumb thumb(QDir(folder()).filePath(QStringLiteral("gone.mp4")));
        QList<QMAVThumbResult> results;
        thumb.getThunbAtTimeLists_completionHandler(everyHalfSecond(2), [&](const QMAVThumbResult &r) { results << r; });
        // A missing file still gives one failed result per requested time.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 30000);
        for (const QMAVThumbResult &r : results) {
            QVERIFY(!r.succeeded);
            QVERIFY(r.image.isNull());
            QVERIFY(!r.error.isEmpty());
        }
    }

    void cancelBeforeAnyPicture()
    {
        QMAVAssetThumb thumb(m_clip);
        int delivered = 0;
        thumb.getThunbAtTimeLists_completionHandler(everyHalfSecond(8), [&](const QMAVThumbResult &) { ++delivered; });
        // The cancel comes before control returns to the event loop, so no result has been
        // delivered yet.
        thumb.cancelLoadingImage();
        QTRY_VERIFY_WITH_TIMEOUT(!thumb.isBusy(), 30000);
        // Two event passes flush deliveries posted before the cancel took effect, so a late result
        // would still be counted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }

    void cancelFromTheHandlerStopsTheRest()
    {
        QMAVAssetThumb thumb(m_clip);
        int delivered = 0;
        thumb.getThunbAtTimeLists_completionHandler(everyHalfSecond(8), [&](const QMAVThumbResult &) {
            ++delivered;
            // Cancelling inside the first callback must stop all later ones, leaving exactly one.
            thumb.cancelLoadingImage();
        });
        QTRY_COMPARE_WITH_TIMEOUT(delivered, 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!thumb.isBusy(), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 1);

        // The thumbnailer still works after a cancel.
        QList<QMAVThumbResult> later;
        // Proves a cancel leaves the thumbnailer reusable, not stuck.
        thumb.getThunbAtTimeLists_completionHandler({CMTimeMake(600, 600)}, [&](const QMAVThumbResult &r) { later << r; });
        QTRY_COMPARE_WITH_TIMEOUT(later.size(), 1, 30000);
        QVERIFY(later[0].succeeded);
    }

    void destroyedThumbnailerDeliversNothing()
    {
        int delivered = 0;
        {
            // Destroyed at the end of this scope with work still pending; nothing may be delivered
            // afterwards.
            QMAVAssetThumb thumb(m_clip);
            thumb.getThunbAtTimeLists_completionHandler(everyHalfSecond(6), [&](const QMAVThumbResult &) { ++delivered; });
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }

    void coverPictureIsUpright()
    {
        const QString rotated = MediaFixtures::rotatedVideo(folder(), QStringLiteral("portrait.mp4"), 90, 0.5, QSize(320, 240));
        CMTime actual;
        QString error;
        // The 320×240 source turned 90° is 240×320 upright, and fitting that into 120×120 gives
        // 90×120. The frame at 0 is the nearest one to 1/600 s, hence actual time 0.
        const QImage cover = QMAVAssetThumb::copyImageAtTime(rotated, CMTimeMake(1, 600), QSize(120, 120), &actual, &error);
        QVERIFY2(!cover.isNull(), qPrintable(error));
        QCOMPARE(cover.size(), QSize(90, 120));
        QCOMPARE(actual, CMTimeMake(0, 600));
    }

    // Waveform: 1024 points per channel, each the RMS of its slice.
    void waveformOfASine()
    {
        // 3.2 s at 48 kHz: 1024 slices of exactly 150 samples, two periods of 640 Hz each.
        const QString path = MediaFixtures::audioExpression(folder(), QStringLiteral("sine.wav"),
                                                            QStringLiteral("0.8*sin(2*PI*640*t)"), 3.2, 48000, 2);
        // 640 Hz at 48 kHz is 75 samples per period, so 150-sample slices each hold whole periods.
        // The RMS of a 0.8-amplitude sine is then 0.8/√2 ≈ 0.566 in every slice.
        const QMAVWaveform waveform = QMAVWaveformReader::read(path);
        QVERIFY2(waveform.valid, qPrintable(waveform.error));
        QCOMPARE(waveform.sampleRate, 48000);
        QCOMPARE(waveform.frames, int64_t(1024 * 150));
        QCOMPARE(waveform.channels.size(), 2);
        for (const QVector<float> &points : waveform.channels) {
            QCOMPARE(points.size(), 1024);
            for (int k = 0; k < points.size(); ++k)
                QVERIFY2(std::abs(points[k] - 0.8 / std::sqrt(2.0)) < 0.002,
                         qPrintable(QStringLiteral("point %1: %2").arg(k).arg(points[k])));
        }
    }

    void waveformFollowsLoudness_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("short: decoded once") << 2.0;
        // Past what one pass keeps: decoded a second time to measure.
        const double longer = std::ceil(double(QMAVWaveformReader::kSamplesKeptForOnePass) / (2 * 48000)) + 4.0;
        QTest::newRow("long: decoded twice") << longer;
    }

    void waveformFollowsLoudness()
    {
        QFETCH(double, seconds);
        // Channel 0 silent for the first half, then a steady 0.5; channel 1 a steady 0.25, then silent.
        const QString half = QString::number(seconds / 2);
        const QString path = MediaFixtures::audioExpression(
            folder(), QStringLiteral("steps-%1.wav").arg(int(seconds)),
            QStringLiteral("if(lt(t\\,%1)\\,0\\,0.5)|if(lt(t\\,%1)\\,0.25\\,0)").arg(half), seconds, 48000, 2);
        // Asks for 8 points per channel instead of the default.
        const QMAVWaveform waveform = QMAVWaveformReader::read(path, 8);
        QVERIFY2(waveform.valid, qPrintable(waveform.error));
        // Two seconds gives 96000 frames.
        QCOMPARE(waveform.frames, int64_t(std::llround(seconds * 48000)));
        QCOMPARE(waveform.channel(0).size(), 8);
        const QVector<float> left = waveform.channel(0);
        const QVector<float> right = waveform.channel(1);
        for (int k = 0; k < 4; ++k) {
            // Silence gets a tighter bound than the steady levels, since its RMS should be near
            // zero.
            QVERIFY(std::abs(left[k]) < 1e-4);
            QVERIFY(std::abs(right[k] - 0.25f) < 1e-3);
        }
        for (int k = 4; k < 8; ++k) {
            QVERIFY(std::abs(left[k] - 0.5f) < 1e-3);
            QVERIFY(std::abs(right[k]) < 1e-4);
        }
    }

    void waveformOfAVideoClip()
    {
        const QMAVWaveform waveform = QMAVWaveformReader::read(m_clip);
        QVERIFY2(waveform.valid, qPrintable(waveform.error));
        QCOMPARE(waveform.channels.size(), 2);
        QCOMPARE(waveform.channels[0].size(), 1024);
        // The fixture's tone: amplitude 1/8, upmixed to two channels at −3 dB.
        const float expected = float(0.125 * std::sqrt(0.5) / std::sqrt(2.0));
        // Point 512 is mid-clip, clear of any fade at either end.
        QVERIFY(std::abs(waveform.channels[0][512] - expected) < 0.005f);
    }

    void noWaveform_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("video without sound") << "silent";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("random bytes") << "random";
    }

    void noWaveform()
    {
        QFETCH(QString, kind);
        QString path;
        if (kind == QLatin1String("silent"))
            path = MediaFixtures::solidVideo(folder(), QStringLiteral("mute.mp4"), Qt::red, 0.5, QSize(64, 48), false);
        else if (kind == QLatin1String("missing"))
            path = QDir(folder()).filePath(QStringLiteral("nothing.wav"));
        else
            path = randomFile(folder(), QStringLiteral("noise.m4a"), 30000, 9);
        const QMAVWaveform waveform = QMAVWaveformReader::read(path);
        QVERIFY(!waveform.valid);
        QVERIFY(waveform.channels.isEmpty());
        // channel(0) on a failed read returns an empty vector rather than failing on a missing
        // index.
        QVERIFY(waveform.channel(0).isEmpty());
        QVERIFY(!waveform.error.isEmpty());
    }

    void waveformDeliveredOnTheMainThread()
    {
        const QString path = MediaFixtures::tone(folder(), QStringLiteral("t.m4a"), 1.0);
        QObject context;
        QList<QMAVWaveform> answers;
        bool onMain = false;
        // The answer is tied to the context object and must arrive on the main thread.
        QMAVWaveformReader::readAsync(path, 1024, &context, [&](const QMAVWaveform &w) {
            onMain = QThread::currentThread() == qApp->thread();
            answers << w;
        });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 30000);
        QVERIFY(onMain);
        QVERIFY(answers[0].valid);
        QCOMPARE(answers[0].channel(0).size(), 1024);
    }

    void waveformForAGoneViewIsDropped()
    {
        const QString path = MediaFixtures::tone(folder(), QStringLiteral("t2.m4a"), 2.0);
        int delivered = 0;
        {
            QObject context;
            // The context is destroyed before the read can finish, so the answer must be dropped.
            QMAVWaveformReader::readAsync(path, 1024, &context, [&](const QMAVWaveform &) { ++delivered; });
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }
};

OVRIN_TEST_MAIN(AssetThumbTest)
#include "tst_QMAVAssetThumb.moc"
