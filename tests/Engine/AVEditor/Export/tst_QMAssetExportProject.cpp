#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAssetExport.h"
#include "ExportTestSupport.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cmath>

using namespace ExportTestSupport;

// A real project (one clip with sound on the main track) exported through the builder.
class AssetExportProjectTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;

    static double meanDifference(const QImage &a, const QImage &b)
    {
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i) {
                const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * x.width() * x.height());
    }

private slots:
    void initTestCase()
    {
        m_clip = MediaFixtures::testPatternVideo(m_dir.filePath(QStringLiteral("media")), QStringLiteral("clip.mp4"), 2.0,
                                                 QSize(320, 240), true);
        QVERIFY(!m_clip.isEmpty());
    }

    void init()
    {
        QMAVBuilder::resetSharedInstanceForTests();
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
        QVERIFY(!progress.isEmpty() && progress.last() == 1.0);

        const Probe p = probe(path);
        QVERIFY(p.ok);
        QCOMPARE(p.codecs, codecs);
        if (codecs.contains(QStringLiteral("h264"))) {
            QCOMPARE(QSize(p.width, p.height), QSize(240, 180));
            QVERIFY2(std::abs(p.videoSeconds - before->visualEnd()) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(p.videoSeconds)));
            QMAVCompositor compositor;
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
        QVERIFY2(std::abs(p.audioSeconds - before->totalEnd()) <= 1.0 / 30 + 0.03, qPrintable(QString::number(p.audioSeconds)));
    }
};

OVRIN_TEST_MAIN(AssetExportProjectTest)
#include "tst_QMAssetExportProject.moc"
