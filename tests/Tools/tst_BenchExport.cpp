// ovrin-bench export, run as its users run it: its answer names the media
// files the export did without, as the export window does, under "missing".

#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// exitCode stays -1 when the program timed out or did not exit normally; the outputs are then
// empty.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the bench program with OVRIN_BENCH_HOME set to home and the offscreen platform, so no
// display is needed.
Run bench(const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OVRIN_BENCH_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OVRIN_BENCH_PROGRAM), arguments);
    Run run;
    // Allows 120 s; on a timeout the process is killed and reaped, and an empty Run is returned.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash counts as -1, so the exit code is 0 only for a normal exit with code 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class tst_BenchExport : public QObject
{
    Q_OBJECT

private slots:
    void theAnswerNamesTheMissingFiles_data();
    void theAnswerNamesTheMissingFiles();
};

void tst_BenchExport::theAnswerNamesTheMissingFiles_data()
{
    QTest::addColumn<bool>("soundGone");
    QTest::newRow("every file there") << false;
    QTest::newRow("the sound's file gone") << true;
}

void tst_BenchExport::theAnswerNamesTheMissingFiles()
{
    QFETCH(bool, soundGone);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clip = MediaFixtures::solidVideo(dir.path(), QStringLiteral("street.mp4"), Qt::blue, 1.0,
                                                   QSize(64, 36), true);
    const QString sound = MediaFixtures::tone(dir.path(), QStringLiteral("rain.wav"), 1.0);
    QVERIFY(!clip.isEmpty() && !sound.isEmpty());
    // One clip on the main track and one sound on the audio track.
    const QJsonObject description{
        {QStringLiteral("main"), QJsonArray{QJsonObject{{QStringLiteral("path"), clip}}}},
        {QStringLiteral("audio"), QJsonArray{QJsonObject{{QStringLiteral("path"), sound}}}}};
    const QString describedAt = dir.filePath(QStringLiteral("street.json"));
    {
        QFile file(describedAt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(description).toJson());
    }
    const QString project = dir.filePath(QStringLiteral("street.ve"));
    // Both runs use the same home folder.
    const Run made = bench({QStringLiteral("make-project"), describedAt, project}, dir.filePath(QStringLiteral("home")));
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // The sound is removed only after the project is made, so the project still refers to it at
    // export time.
    if (soundGone)
        QVERIFY(QFile::remove(sound));

    const QString movie = dir.filePath(QStringLiteral("street-out.mp4"));
    const Run exported = bench({QStringLiteral("export"), project, movie, QStringLiteral("64x36")},
                               dir.filePath(QStringLiteral("home")));
    // The export completes, black and silent where the file is gone.
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    QVERIFY(QFileInfo(movie).size() > 0);
    // Standard output must parse as a JSON object; if it does not, the answer is empty and the
    // check below fails.
    const QJsonObject answer = QJsonDocument::fromJson(exported.out).object();
    QVERIFY2(answer.contains(QStringLiteral("missing")), exported.out.constData());
    // Missing must be exactly the removed sound's path, or an empty array when every file is
    // there.
    QCOMPARE(answer.value(QStringLiteral("missing")).toArray(),
             soundGone ? QJsonArray{sound} : QJsonArray());
}

OVRIN_TEST_MAIN(tst_BenchExport)
#include "tst_BenchExport.moc"
