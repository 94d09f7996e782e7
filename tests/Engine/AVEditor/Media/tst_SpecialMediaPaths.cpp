// Every media opener refuses, at once, a path that is no regular file: a
// named pipe would block open() for good, /dev/zero would be read without end.

#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/Media/QMAVAudioSource.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Engine/AVEditor/Media/QMAVStillImage.h"
#include "Engine/AVEditor/Media/QMAVWaveformReader.h"
#include "Platform/RegularFile.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/SpecialPaths.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each entry pairs a name, used only in failure messages, with a callable that returns true when
// its opener refused the path. Entries whose opener reports a reason write it into error. The
// isStill and isHeif entries ignore error and leave it untouched.
struct Opener
{
    const char *name;
    std::function<bool(const QString &path, QString *error)> refuses;
};

// Builds a fresh list on each call, with one entry per media entry point, so the same special path
// can be run through all of them. Entries that report failure through a returned struct copy its
// error field out, so every entry reports through the same signature.
QList<Opener> openers()
{
    return {
        {"RegularFile::open",
         [](const QString &path, QString *error) {
             QFile file;
             return !RegularFile::open(&file, path, error);
         }},
        {"QMAVInputFile::open",
         [](const QString &path, QString *error) {
             QMAVInputFile input;
             return !input.open(path, error);
         }},
        {"QMAVMediaProbe::probe",
         [](const QString &path, QString *error) {
             // Here refusal is an invalid probe result and not a false return, so the entry
             // negates info.valid.
             const QMAVMediaInfo info = QMAVMediaProbe::probe(path);
             *error = info.error;
             return !info.valid;
         }},
        {"QMAVStillImage::isStill", [](const QString &path, QString *) { return !QMAVStillImage::isStill(path); }},
        {"QMAVStillImage::isHeif", [](const QString &path, QString *) { return !QMAVStillImage::isHeif(path); }},
        {"QMAVStillImage::probe",
         [](const QString &path, QString *error) {
             QMAVMediaInfo info;
             const bool read = QMAVStillImage::probe(path, &info);
             *error = info.error;
             return !read;
         }},
        {"QMAVStillImage::load", [](const QString &path, QString *error) { return QMAVStillImage::load(path, error).isNull(); }},
        {"QMAVFrameSource::open",
         [](const QString &path, QString *error) {
             QMAVFrameSource source(path);
             return !source.open(error);
         }},
        {"QMAVAudioSource::open",
         [](const QString &path, QString *error) {
             QMAVAudioSource source(path);
             return !source.open(error);
         }},
        {"QMAVWaveformReader::read",
         [](const QString &path, QString *error) {
             // The waveform reader has no boolean result, so a waveform with no channels counts as
             // a refusal.
             const QMAVWaveform waveform = QMAVWaveformReader::read(path, 64);
             *error = waveform.error;
             return waveform.channels.isEmpty();
         }},
        {"QMAVAssetThumb::copyImageAtTime",
         [](const QString &path, QString *error) {
             // CMTimeMake(0, 600) is time zero at a timescale of 600. A null image counts as a
             // refusal.
             return QMAVAssetThumb::copyImageAtTime(path, CMTimeMake(0, 600), QSize(64, 64), nullptr, error).isNull();
         }},
    };
}

} // namespace

class tst_SpecialMediaPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyOpenerRefusesAtOnce_data();
    void everyOpenerRefusesAtOnce();
    void regularFilesStillOpen();
    void thumbnailRequestOfAPipeIsAnsweredAsFailed();

private:
    // Holds every special path and fixture that the tests create. QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Filled once in initTestCase. Each item carries a row name, the path to open and the fifo
    // handed to SpecialPaths::finishes and SpecialPaths::release.
    QList<SpecialPaths::Item> m_items;
};

void tst_SpecialMediaPaths::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The .mp4 suffix makes each special path look like media by its name alone, so a refusal
    // cannot come from the extension.
    m_items = SpecialPaths::make(m_dir.filePath(QStringLiteral("special")), QStringLiteral(".mp4"));
    // With an empty list, the data-driven test would have no rows and would pass without checking
    // anything.
    QVERIFY(!m_items.isEmpty());
}

void tst_SpecialMediaPaths::everyOpenerRefusesAtOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fifo");
    // One row per special item, named after it.
    for (const SpecialPaths::Item &item : std::as_const(m_items))
        QTest::newRow(item.name) << item.path << item.fifo;
}

void tst_SpecialMediaPaths::everyOpenerRefusesAtOnce()
{
    QFETCH(QString, path);
    QFETCH(QString, fifo);
    for (const Opener &opener : openers()) {
        // The results live in shared_ptrs captured by value, so their storage lasts as long as the
        // lambda does, even if the lambda outlives this iteration.
        auto refused = std::make_shared<bool>(false);
        auto error = std::make_shared<QString>();
        const auto refuses = opener.refuses;
        // finished is false when the call did not return, which the message reports as blocking. A
        // call that returned but accepted the path fails the next check instead.
        const bool finished = SpecialPaths::finishes([=] { *refused = refuses(path, error.get()); }, fifo);
        QVERIFY2(finished, qPrintable(QStringLiteral("%1 blocked on %2").arg(QLatin1String(opener.name), path)));
        QVERIFY2(*refused, opener.name);
    }
    // The reason names what is in the way, for the log.
    QString reason;
    // The refusal reason is checked separately through RegularFile::check, because several openers
    // above report no reason at all.
    QVERIFY(!RegularFile::check(path, &reason));
    // Either wording is accepted, so the check does not depend on which kind of non-regular path
    // the row uses.
    QVERIFY2(reason.contains(QLatin1String("not a file")) || reason.contains(QLatin1String("not a regular file")),
             qPrintable(reason));
}

void tst_SpecialMediaPaths::regularFilesStillOpen()
{
    // The refusals above must not come from refusing everything.
    const QString video = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("clip.mp4"), Qt::red, 1.0,
                                                    QSize(64, 48));
    const QString picture = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("still.png"), Qt::blue);
    QVERIFY(!video.isEmpty() && !picture.isEmpty());
    const QString link = m_dir.filePath(QStringLiteral("link-to-clip.mp4"));
    // The symlink points at a regular file, so it must open like the file itself. A type check
    // that refused links would fail here.
    QVERIFY(QFile::link(video, link));

    // Each check runs twice, once on the file and once on the link to it.
    for (const QString &path : {video, link}) {
        QVERIFY(QMAVMediaProbe::probe(path).valid);
        QMAVFrameSource frames(path);
        QVERIFY(frames.open());
        QVERIFY(frames.frameAtTime(CMTimeMake(0, 600), QSize(64, 48)));
        QMAVAudioSource sound(path);
        QVERIFY(sound.open());
        QVERIFY(!QMAVWaveformReader::read(path, 64).channels.isEmpty());
    }
    QVERIFY(QMAVStillImage::isStill(picture));
    const QImage image = QMAVStillImage::load(picture);
    QCOMPARE(image.size(), QSize(64, 48));
    // The pixel check shows that the loaded image holds the decoded picture and not just an image
    // of the right size.
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::blue));
}

void tst_SpecialMediaPaths::thumbnailRequestOfAPipeIsAnsweredAsFailed()
{
    // The first special item serves as the pipe, and its fifo is released at the end.
    const SpecialPaths::Item &pipe = m_items.first();
    QMAVAssetThumb thumb(pipe.path);
    QList<QMAVThumbResult> results;
    // Two times are requested: 0 s and 300/600 = 0.5 s. Each must get exactly one answer through
    // the handler, even when the source cannot be opened.
    thumb.getThunbAtTimeLists_completionHandler({CMTimeMake(0, 600), CMTimeMake(300, 600)},
                                                [&results](const QMAVThumbResult &result) { results.append(result); });
    // QTRY_COMPARE keeps processing events until both answers have arrived or the default timeout
    // expires.
    QTRY_COMPARE(results.size(), 2);
    for (const QMAVThumbResult &result : std::as_const(results)) {
        QVERIFY(!result.succeeded);
        QVERIFY(result.image.isNull());
    }
    // Both answers can arrive before the thumbnailer reports itself idle, so this waits again.
    QTRY_VERIFY(!thumb.isBusy());
    SpecialPaths::release(pipe.fifo); // a regression leaves the pool's worker blocked on it
}

OVRIN_TEST_MAIN(tst_SpecialMediaPaths)
#include "tst_SpecialMediaPaths.moc"
