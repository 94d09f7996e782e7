#include "Engine/AVEditor/Media/QMAVAudioSource.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAssetExport.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

using ProjectFixtures::at600;
using Code = QMAVTrackCode;

namespace {

QStringList muteFaults()
{
    return QMTimelineCheck::faults(manager().tracklists(), builder());
}

QList<qsizetype> audioRows()
{
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < manager().tracklists().size(); ++row)
        if (manager().tracklists().at(row)->trackCode() == Code::Audio)
            rows << row;
    return rows;
}

/** @brief Root mean square of the sound of @p path between @p from and @p to seconds. */
double level(const QString &path, double from, double to)
{
    QMAVAudioSource source(path);
    QString error;
    if (!source.open(&error) || !source.seek(from, &error))
        return -1;
    const int frames = int((to - from) * QMAVAudioSource::kSampleRate);
    std::vector<float> samples(size_t(frames) * QMAVAudioSource::kChannels);
    source.read(samples.data(), frames, &error);
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / double(samples.size()));
}

} // namespace

/**
 * A track's mute, end to end: the header's request through the edit class
 * reaches the model and the engine together, survives a save and a reopen,
 * and keeps the track's sound out of an export.
 */
class TestTrackMute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void muteWritesModelAndEngineTogether();
    void muteSurvivesSaveAndReopen();
    void repackedRowsKeepTheirMute();
    void mutedTrackIsSilentInAnExport();

private:
    /** @brief A still on the main track and two overlapping tones (0–2 s and 1–3 s), on two audio rows. */
    void makeTwoSoundRows();

    QTemporaryDir m_folder;
    QString m_tone;
    QString m_image;
};

void TestTrackMute::initTestCase()
{
    m_tone = MediaFixtures::tone(m_folder.path(), QStringLiteral("tone.wav"), 2.0);
    m_image = MediaFixtures::solidImage(m_folder.path(), QStringLiteral("still.png"), Qt::gray);
    QVERIFY(!m_tone.isEmpty() && !m_image.isEmpty());
}

void TestTrackMute::init()
{
    ProjectFixtures::restartProgram();
    manager().reloadData();
    manager().setProjectChange(false);
}

void TestTrackMute::makeTwoSoundRows()
{
    QVERIFY(edits().placeMain(QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_image), at600(0))));
    QVERIFY(edits().placeAt(QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_tone), at600(0)), at600(0)));
    QVERIFY(edits().placeAt(QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_tone), at600(0)), at600(600)));
    QCOMPARE(audioRows().size(), 2);
    manager().setProjectChange(false);
    QVERIFY2(muteFaults().isEmpty(), qPrintable(muteFaults().join('\n')));
}

void TestTrackMute::muteWritesModelAndEngineTogether()
{
    makeTwoSoundRows();
    const qsizetype first = audioRows().at(0);
    const qsizetype second = audioRows().at(1);
    const QMAVBaseItemPtr firstSound = manager().tracklists().at(first)->trackItems().first();
    const QMAVBaseItemPtr secondSound = manager().tracklists().at(second)->trackItems().first();
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);

    QVERIFY(edits().setTrackMuted(first, true));
    QCOMPARE(edited.count(), 1);
    QVERIFY(manager().projectChange());
    QVERIFY(manager().tracklists().at(first)->Mute());
    // Only that row is silent: each row plays on an engine track of its own.
    QVERIFY(builder().isItemSilenced(*firstSound));
    QVERIFY(!builder().isItemSilenced(*secondSound));
    QVERIFY2(muteFaults().isEmpty(), qPrintable(muteFaults().join('\n')));

    // The same state again, a track without sound, a row that is not there: refused, nothing changes.
    manager().setProjectChange(false);
    QVERIFY(!edits().setTrackMuted(first, true));
    QVERIFY(!edits().setTrackMuted(1, true)); // overlay picture
    QVERIFY(!edits().setTrackMuted(99, true));
    QCOMPARE(edited.count(), 1);
    QVERIFY(!manager().projectChange());

    QVERIFY(edits().setTrackMuted(first, false));
    QVERIFY(!builder().isItemSilenced(*firstSound));
    QVERIFY(!manager().tracklists().at(first)->Mute());
    QVERIFY2(muteFaults().isEmpty(), qPrintable(muteFaults().join('\n')));
}

void TestTrackMute::muteSurvivesSaveAndReopen()
{
    makeTwoSoundRows();
    const qsizetype second = audioRows().at(1);
    QVERIFY(edits().setTrackMuted(second, true));
    QVERIFY(edits().setTrackMuted(0, true)); // the main track's own sound too
    const QString path = m_folder.filePath(QStringLiteral("muted.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));

    // Another program run: nothing of the engine's state is left.
    ProjectFixtures::restartProgram();
    manager().reloadData();
    QVERIFY(manager().openFile(path));
    QVERIFY(!manager().projectChange());
    QCOMPARE(audioRows().size(), 2);
    QVERIFY(manager().tracklists().at(0)->Mute());
    QVERIFY(!manager().tracklists().at(audioRows().at(0))->Mute());
    QVERIFY(manager().tracklists().at(audioRows().at(1))->Mute());
    QVERIFY(builder().isItemSilenced(*manager().tracklists().at(audioRows().at(1))->trackItems().first()));
    QVERIFY(!builder().isItemSilenced(*manager().tracklists().at(audioRows().at(0))->trackItems().first()));
    QVERIFY(builder().isItemSilenced(*manager().tracklists().at(0)->trackItems().first()));
    QVERIFY2(muteFaults().isEmpty(), qPrintable(muteFaults().join('\n')));
}

void TestTrackMute::repackedRowsKeepTheirMute()
{
    makeTwoSoundRows();
    const qsizetype second = audioRows().at(1);
    QVERIFY(edits().setTrackMuted(second, true));
    // The second tone moves but still overlaps the first: the packing makes the rows anew.
    const QMAVBaseItemPtr moved = manager().tracklists().at(second)->trackItems().first();
    const QMTrackModelPtr before = manager().tracklists().at(second);
    QVERIFY(edits().moveFree(moved, at600(300)));
    QCOMPARE(audioRows().size(), 2);
    QVERIFY(manager().tracklists().at(audioRows().at(1)) != before);
    QVERIFY(manager().tracklists().at(audioRows().at(1))->Mute());
    QVERIFY(!manager().tracklists().at(audioRows().at(0))->Mute());
    QVERIFY(builder().isItemSilenced(*moved));
    QVERIFY2(muteFaults().isEmpty(), qPrintable(muteFaults().join('\n')));
}

void TestTrackMute::mutedTrackIsSilentInAnExport()
{
    makeTwoSoundRows();
    // The first tone (0–2 s) is muted; the second (1–3 s) is heard.
    QVERIFY(edits().setTrackMuted(audioRows().at(0), true));
    const QString path = m_folder.filePath(QStringLiteral("muted.m4a"));
    QMAssetExport exporter;
    int completions = 0;
    std::optional<QMAssetExport::Error> error;
    exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
        path, QStringLiteral("160x90"), false, {}, [&](const std::optional<QMAssetExport::Error> &e) {
            ++completions;
            error = e;
        });
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 120000);
    QVERIFY2(!error, error ? qPrintable(error->message) : "");

    const double mutedSpan = level(path, 0.1, 0.9);
    const double heardSpan = level(path, 2.1, 2.9);
    QVERIFY2(heardSpan > 0.05, qPrintable(QString::number(heardSpan)));
    QVERIFY2(mutedSpan >= 0 && mutedSpan < 0.001, qPrintable(QString::number(mutedSpan)));
}

OVRIN_TEST_MAIN(TestTrackMute)
#include "tst_QMTrackMute.moc"
