/*
 * Exports a real project held by the shared QMAVBuilder and checks the output against what
 * QMAVCompositor draws for the same render snapshot. initTestCase makes the fixture media once;
 * init resets the builder and adds the 2 s clip before every test, and cleanup resets it again. A
 * snapshot captured before the export is the reference, because edits to the builder after the
 * start do not reach the export. Decoded output pictures are compared with composed ones by mean
 * channel difference, and sound is measured as RMS over a time window.
 */
#include "Engine/AVEditor/Media/QMAVAudioSource.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Engine/AVEditor/QMAssetExport.h"
#include "ExportTestSupport.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <vector>

using namespace ExportTestSupport;

// A real project (one clip with sound on the main track) exported through the builder.
class AssetExportProjectTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the 2 s, 320x240 test-pattern clip with sound, added to the main track by init().
    QString m_clip;

    static double meanDifference(const QImage &a, const QImage &b)
    {
        // Both images are converted to RGB32, and b is read at a's coordinates, so callers must
        // pass images of equal size.
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i) {
                const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        // Mean absolute difference per channel on a 0–255 scale. For example, if every pixel
        // differs by 3 in red only, sum = 3·N and 3·N/(3·N) = 1.0.
        return sum / (3.0 * x.width() * x.height());
    }

    // 3.5 s sound fixture; placed at 1.5 s it ends at 5.0 s.
    QString m_tone;
    QString m_picture;

    // Any pixel with gray above 40 counts as not black, which allows for compression noise in
    // near-black frames.
    static bool isBlack(const QImage &image)
    {
        const QImage x = image.convertToFormat(QImage::Format_RGB32);
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i)
                if (qGray(x.pixel(i, j)) > 40)
                    return false;
        return true;
    }

    // Exports the builder's project to @p path at 160x90 and waits for the completion.
    std::optional<QMAssetExport::Error> exportTo(const QString &path)
    {
        QMAssetExport exporter;
        int completions = 0;
        std::optional<QMAssetExport::Error> error;
        exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
            path, QStringLiteral("160x90"), false, {},
            [&](const std::optional<QMAssetExport::Error> &e) { ++completions; error = e; });
        // qWaitFor keeps the event loop running so the queued completion can arrive. A timeout is
        // turned into an Encoding error, so the caller's QVERIFY2 prints "no completion".
        if (!QTest::qWaitFor([&] { return completions == 1; }, 120000))
            return QMAssetExport::Error{QMAssetExport::ErrorCode::Encoding, QStringLiteral("no completion")};
        return error;
    }

    // Returns the RMS of interleaved samples between `from` and `to`: -1 when seeking fails, 0
    // when nothing is read. A sine of amplitude A gives about A/√2.
    static double soundLevel(const QString &path, double from, double to)
    {
        QMAVAudioSource source(path);
        if (!source.seek(from))
            return -1.0;
        // The buffer holds (to - from) seconds of sample frames times the channel count; read()
        // may fill fewer, and only `frames` of them are summed.
        std::vector<float> samples(size_t(std::lround((to - from) * QMAVAudioSource::kSampleRate)) * QMAVAudioSource::kChannels);
        const int frames = source.read(samples.data(), int(samples.size() / QMAVAudioSource::kChannels));
        double sum = 0;
        for (int i = 0; i < frames * QMAVAudioSource::kChannels; ++i)
            sum += double(samples[size_t(i)]) * samples[size_t(i)];
        return frames > 0 ? std::sqrt(sum / (frames * QMAVAudioSource::kChannels)) : 0.0;
    }

private slots:
    void initTestCase()
    {
        m_clip = MediaFixtures::testPatternVideo(m_dir.filePath(QStringLiteral("media")), QStringLiteral("clip.mp4"), 2.0,
                                                 QSize(320, 240), true);
        m_tone = MediaFixtures::tone(m_dir.filePath(QStringLiteral("media")), QStringLiteral("tone.m4a"), 3.5);
        m_picture = MediaFixtures::solidImage(m_dir.filePath(QStringLiteral("media")), QStringLiteral("green.png"),
                                              QColor(0, 200, 0), QSize(64, 48));
        QVERIFY(!m_clip.isEmpty() && !m_tone.isEmpty() && !m_picture.isEmpty());
    }

    void init()
    {
        QMAVBuilder::resetSharedInstanceForTests();
        // A CMTime() start places the clip at the beginning of the main track.
        auto item = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_clip), CMTime());
        QVERIFY(QMAVBuilder::sharedInstance().addAsset(item));
    }

    void cleanup() { QMAVBuilder::resetSharedInstanceForTests(); }

    void exportsTheComposition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codecs");
        QTest::newRow("mp4") << "project.mp4" << QStringList{"h264", "aac"};
        QTest::newRow("m4a") << "project.M4A" << QStringList{"aac"};
    }
    void exportsTheComposition()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codecs);
        const QString path = m_dir.filePath(name);
        const QMAVRenderSnapshotPtr before = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
        QVERIFY(before->visualEnd() > 1.5);
        QMAssetExport exporter;
        int completions = 0;
        std::optional<QMAssetExport::Error> error;
        QList<double> progress;
        exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
            path, QStringLiteral("240x180"), false, [&](double value) { progress << value; },
            [&](const std::optional<QMAssetExport::Error> &e) { ++completions; error = e; });
        // Edits after the start do not reach the export.
        QMAVBuilder::sharedInstance().clear();
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 120000);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");
        // Progress is only collected here; the value 1.0 at the end shows the export ran to its
        // end.
        QVERIFY(!progress.isEmpty() && progress.last() == 1.0);

        const Probe p = probe(path);
        QVERIFY(p.ok);
        QCOMPARE(p.codecs, codecs);
        if (codecs.contains(QStringLiteral("h264"))) {
            QCOMPARE(QSize(p.width, p.height), QSize(240, 180));
            QVERIFY2(std::abs(p.videoSeconds - before->visualEnd()) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(p.videoSeconds)));
            QMAVCompositor compositor;
            // Composes at the output size so the decoded picture and the reference compare pixel
            // for pixel.
            const QImage expected = compositor.compose(*before, 1.0, QSize(240, 180));
            QMAVFrameSource source(path);
            QString decodeError;
            const QMAVVideoFramePtr frame = source.frameAtTime(1.0, QSize(), QImage::Format_RGB32, &decodeError);
            QVERIFY2(frame, qPrintable(decodeError));
            QCOMPARE(frame->image.size(), expected.size());
            const double difference = meanDifference(frame->image, expected);
            QVERIFY2(difference < 6.0, qPrintable(QString::number(difference)));
        }
        QCOMPARE(p.sampleRate, 48000);
        QCOMPARE(p.channels, 2);
        // Sound is measured against totalEnd rather than visualEnd, with 0.03 s more slack than
        // video for audio block rounding.
        QVERIFY2(std::abs(p.audioSeconds - before->totalEnd()) <= 1.0 / 30 + 0.03, qPrintable(QString::number(p.audioSeconds)));
    }

    // The clip's own pictures are encoded as they are where they fill the output, so the output
    // carries the clip's colour description; otherwise the composed pictures are converted.
    void keepsTheClipsColours_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("colorSpace");
        QTest::addColumn<QString>("colorRange");
        const QStringList bt709{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"};
        // "As it is" rows use the clip's own 320x240 size, so its pictures pass straight through;
        // "scaled" rows go through composing and conversion.
        QTest::newRow("untagged, as it is") << QStringList() << QSize(320, 240) << "unknown" << "tv";
        QTest::newRow("untagged, scaled") << QStringList() << QSize(160, 120) << "unknown" << "tv";
        QTest::newRow("BT.709, as it is") << bt709 << QSize(320, 240) << "bt709" << "tv";
        QTest::newRow("BT.709, scaled") << bt709 << QSize(160, 120) << "bt709" << "tv";
        const QStringList bt601{"-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m"};
        QTest::newRow("BT.601, as it is") << bt601 << QSize(320, 240) << "smpte170m" << "tv";
        // A full-range clip decodes to a format the encoder does not take: converted to BT.709.
        QTest::newRow("full range") << (bt709 + QStringList{"-color_range", "pc"}) << QSize(320, 240) << "bt709" << "tv";
    }
    void keepsTheClipsColours()
    {
        QFETCH(QStringList, tags);
        QFETCH(QSize, size);
        QFETCH(QString, colorSpace);
        QFETCH(QString, colorRange);
        // Spaces in the data tag become '-' so each row gets its own file name; an existing clip
        // is reused rather than regenerated.
        const QString clip = m_dir.filePath(QStringLiteral("tagged-%1.mp4").arg(QTest::currentDataTag()).replace(' ', '-'));
        if (!QFile::exists(clip)) {
            // ffmpeg's lavfi testsrc2 makes a 1.5 s, 320x240, 30 per second yuv420p clip, and the
            // row's tags set its colour description.
            QStringList args{"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=1.5", "-c:v", "libx264", "-preset",
                             "ultrafast", "-pix_fmt", "yuv420p"};
            QString error;
            QVERIFY2(MediaFixtures::runFfmpeg(args + tags + QStringList{clip}, &error), qPrintable(error));
        }
        // Replaces the clip added by init() with the tagged one, so the snapshot holds only it.
        QMAVBuilder::resetSharedInstanceForTests();
        QVERIFY(QMAVBuilder::sharedInstance().addAsset(QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(clip), CMTime())));
        const QMAVRenderSnapshotPtr before = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
        const QString path = m_dir.filePath(QStringLiteral("colours-%1.mp4").arg(QTest::currentDataTag()).replace(' ', '-'));
        QMAssetExport exporter;
        int completions = 0;
        std::optional<QMAssetExport::Error> error;
        exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
            path, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), false, {},
            [&](const std::optional<QMAssetExport::Error> &e) { ++completions; error = e; });
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 120000);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");

        const Probe p = probe(path);
        QVERIFY(p.ok);
        QCOMPARE(p.pixelFormat, QStringLiteral("yuv420p"));
        QCOMPARE(p.colorSpace, colorSpace);
        // An unknown range is treated as "tv", so untagged and limited-range outputs compare
        // alike.
        QCOMPARE(p.colorRange == QLatin1String("unknown") ? QStringLiteral("tv") : p.colorRange, colorRange);
        QMAVCompositor compositor;
        QMAVFrameSource source(path);
        // Checks both near the start and in the middle, so a colour shift in either the
        // passed-through or the converted path shows up.
        for (double seconds : {0.2, 1.0}) {
            const QImage expected = compositor.compose(*before, seconds, size);
            QString decodeError;
            const QMAVVideoFramePtr frame = source.frameAtTime(seconds, QSize(), QImage::Format_RGB32, &decodeError);
            QVERIFY2(frame, qPrintable(decodeError));
            const double difference = meanDifference(frame->image, expected);
            QVERIFY2(difference < 6.0, qPrintable(QStringLiteral("%1 s: %2").arg(seconds).arg(difference)));
        }
    }

    // A sound whose header claims years (an MP3 whose frame count says 2^31 frames) lies on
    // the timeline as long as the sound it holds, so the project and its export end with it.
    void aSoundWhoseHeaderClaimsYearsEndsWithItsSound()
    {
        const QString claims = MediaFixtures::mp3ClaimingFrames(m_dir.filePath(QStringLiteral("media")),
                                                                QStringLiteral("claims.mp3"), 4.0, 0x7fffffff);
        QVERIFY(!claims.isEmpty());
        auto sound = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(claims), CMTime());
        QVERIFY(sound);
        QVERIFY(QMAVBuilder::sharedInstance().addAsset(sound));
        const QMAVRenderSnapshotPtr project = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
        // The project must end near the 4 s of sound the file actually holds, not at the length
        // its header claims.
        QVERIFY2(std::abs(project->totalEnd() - 4.0) < 0.1, qPrintable(QString::number(project->totalEnd())));

        const QString path = m_dir.filePath(QStringLiteral("claims.mp4"));
        const auto error = exportTo(path);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");
        const Probe p = probe(path);
        QVERIFY(p.ok);
        QVERIFY2(std::abs(p.videoSeconds - project->totalEnd()) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(p.videoSeconds)));
        QVERIFY2(std::abs(p.audioSeconds - project->totalEnd()) <= 1.0 / 30 + 0.03, qPrintable(QString::number(p.audioSeconds)));
        // A level above 0.05 between 3.0 and 3.9 s shows the sound is still present just before
        // its end.
        QVERIFY2(soundLevel(path, 3.0, 3.9) > 0.05, "the sound is heard to its end");
    }

    // The file ends where the project's last clip ends, whatever its kind (as
    // the preview's total shows it), with that clip in it: past the pictures
    // it is black, with the clips' sound.
    void endsWithTheProjectsLastClip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sound") << "sound";
        QTest::newRow("title") << "title";
        QTest::newRow("filter") << "filter";
        QTest::newRow("picture layer") << "layer";
    }
    void endsWithTheProjectsLastClip()
    {
        QFETCH(QString, kind);
        // The 2 s main clip ends first; the clip of the row lasts from 1.5 s to 5 s.
        const CMTime start = CMTimeMake(900, 600);
        const CMTimeRange span{CMTimeMake(0, 600), CMTimeMake(2100, 600)};
        QMAVBaseItemPtr last;
        if (kind == QLatin1String("sound")) {
            // The sound needs no time range: the 3.5 s tone placed at 1.5 s ends at 5.0 s by
            // itself.
            last = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_tone), start);
        } else if (kind == QLatin1String("title")) {
            auto text = std::make_shared<QMAVTextLayerItem>();
            text->setText(QStringLiteral("END"));
            text->setFontSize(200);
            text->setColor(Qt::white);
            // The text frame is given in 1280x720 coordinates while the export renders at 160x90.
            text->setFrame(QRectF(0, 0, 1280, 720));
            auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("t"), QString(), {}, start);
            title->setTextArray({text});
            last = title;
        } else if (kind == QLatin1String("filter")) {
            // The invert filter draws nothing of its own, so past the main clip's end its pictures
            // stay black.
            last = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("negative"), QMAVEffectCodes::FilterInvert, start);
        } else {
            last = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_picture), start);
        }
        QVERIFY(last);
        if (kind != QLatin1String("sound"))
            QVERIFY(last->setTimeRange(span));
        QVERIFY(QMAVBuilder::sharedInstance().addAsset(last));
        const QMAVRenderSnapshotPtr project = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
        QVERIFY2(std::abs(project->totalEnd() - 5.0) < 0.02, qPrintable(QString::number(project->totalEnd())));

        const QString path = m_dir.filePath(QStringLiteral("ends-with-%1.mp4").arg(kind));
        const auto error = exportTo(path);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");
        const Probe p = probe(path);
        QVERIFY(p.ok);
        QVERIFY2(std::abs(p.videoSeconds - project->totalEnd()) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(p.videoSeconds)));
        QVERIFY2(std::abs(p.audioSeconds - project->totalEnd()) <= 1.0 / 30 + 0.03, qPrintable(QString::number(p.audioSeconds)));

        // The last second's pictures are the compositor's (the preview's): the title or the layer, or black.
        QMAVCompositor compositor;
        QMAVFrameSource source(path);
        for (double seconds : {4.2, 4.9}) {
            const QImage expected = compositor.compose(*project, seconds, QSize(160, 90));
            QString decodeError;
            const QMAVVideoFramePtr frame = source.frameAtTime(seconds, QSize(), QImage::Format_RGB32, &decodeError);
            QVERIFY2(frame, qPrintable(decodeError));
            const double difference = meanDifference(frame->image, expected);
            QVERIFY2(difference < 6.0, qPrintable(QStringLiteral("%1 s: %2").arg(seconds).arg(difference)));
            const bool drawn = kind == QLatin1String("title") || kind == QLatin1String("layer");
            // Only the title and the picture layer draw after 2 s; for the sound and filter rows
            // the expected picture must be black.
            QCOMPARE(isBlack(expected), !drawn);
        }
        // The sound is heard to the end; the main clip's own sound ended at 2 s.
        const double level = soundLevel(path, 4.0, 4.9);
        if (kind == QLatin1String("sound"))
            QVERIFY2(level > 0.05, qPrintable(QString::number(level)));
        else
            QVERIFY2(level >= 0.0 && level < 0.01, qPrintable(QString::number(level)));
    }

    // The export names the media files it did without: gone before it started, or gone before
    // it came to read them (a layer's video, a sound starting later); a file that is there is not named.
    void namesTheFilesItDidWithout_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("whileExporting");
        // An empty kind adds no extra item, so missingFiles() must stay empty.
        QTest::newRow("every file there") << QString() << false;
        QTest::newRow("a sound gone before the start") << QStringLiteral("sound") << false;
        QTest::newRow("a sound gone while it exports") << QStringLiteral("sound") << true;
        QTest::newRow("a layer's video gone before the start") << QStringLiteral("layer") << false;
        QTest::newRow("a layer's video gone while it exports") << QStringLiteral("layer") << true;
    }
    void namesTheFilesItDidWithout()
    {
        QFETCH(QString, kind);
        QFETCH(bool, whileExporting);
        QTemporaryDir media;
        QVERIFY(media.isValid());
        // Its own copy of a fixture, so that removing it leaves the others' files alone.
        const QString copy = media.filePath(kind == QLatin1String("sound") ? QStringLiteral("rain.m4a")
                                                                           : QStringLiteral("street.mp4"));
        QVERIFY(QFile::copy(kind == QLatin1String("sound") ? m_tone : m_clip, copy));
        // Read from 1 s on: nothing of it is read before the export gets there.
        const CMTime start = CMTimeMake(600, 600);
        QMAVBaseItemPtr item;
        if (kind == QLatin1String("sound"))
            item = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(copy), start);
        else if (kind == QLatin1String("layer"))
            item = QMAVVideoStackItem::initWithAssetURL_atTime(QUrl::fromLocalFile(copy), start);
        // item is null for the "every file there" row, so nothing is added or removed.
        if (item)
            QVERIFY(QMAVBuilder::sharedInstance().addAsset(item));
        if (item && !whileExporting)
            QVERIFY(QFile::remove(copy));

        const QString path = m_dir.filePath(QStringLiteral("without-%1-%2.mp4").arg(kind).arg(whileExporting));
        QMAssetExport exporter;
        int completions = 0;
        std::optional<QMAssetExport::Error> error;
        exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
            path, QStringLiteral("160x90"), false, {},
            [&](const std::optional<QMAssetExport::Error> &e) {
                ++completions;
                error = e;
                // Known when the completion comes.
                QCOMPARE(exporter.missingFiles().isEmpty(), !item);
            });
        // Held before its first picture while the file goes.
        exporter.pauseExport();
        if (item && whileExporting)
            QVERIFY(QFile::remove(copy));
        exporter.resumeExport();
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 120000);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");
        // The missing file is reported by its full path, and the export still succeeds without it.
        QCOMPARE(exporter.missingFiles(), item ? QStringList{copy} : QStringList());
        QVERIFY(probe(path).ok);
    }
};

OVRIN_TEST_MAIN(AssetExportProjectTest)
#include "tst_QMAssetExportProject.moc"
