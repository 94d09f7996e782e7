/*
 * Drives QMAssetExport end to end on a synthetic source: a picture callable that paints a red/blue
 * split frame and an audio callable that writes a stereo sine. `start` wires the export's progress
 * and completion callbacks into a Record, so each test can check what reached the main thread: how
 * many completions, in what order, and on which thread. Tests wait on the event loop for the
 * single completion, then probe the output file and the folder for leftover ".part" files. Pause,
 * resume and cancel are triggered from inside the picture callable, which runs on the export's
 * worker, so they land at a known picture index.
 */
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAssetExport.h"
#include "Engine/AVEditor/QMAVExportBudget.h"
#include "ExportTestSupport.h"
#include "TestSupport/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>
#include <malloc.h>

using namespace ExportTestSupport;
using Code = QMAssetExport::ErrorCode;

Q_DECLARE_METATYPE(QMAssetExport::ErrorCode)

namespace {

// What the main thread received from one export.
struct Record
{
    // Every value the progress handler delivered, in order; tests expect a non-decreasing list
    // ending at 1.0.
    QList<double> progress;
    // Counted so a second completion, which would be a contract break, is visible after settle().
    int completions = 0;
    // Becomes true if any progress call arrives once a completion has been counted.
    bool progressAfterCompletion = false;
    // Becomes true if any callback runs on a thread other than the one that called start().
    bool offMainThread = false;
    // Left empty on success; holds the last completion's error otherwise.
    std::optional<QMAssetExport::Error> error;
};

// Gives an empty array when the file cannot be opened, so callers can check isEmpty() before
// comparing two hashes.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

// Bytes the C library's allocator has handed out and not taken back, over every thread.
qint64 heapBytesInUse()
{
    // Uses glibc's mallinfo2: uordblks counts bytes in chunks allocated from the arenas, and
    // hblkhd counts bytes in mmapped blocks; large allocations go to the latter, so both are
    // summed.
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
}

QStringList partialFiles(const QString &folder)
{
    // Matches any file whose name contains ".part", hidden ones included, because a dot-prefixed
    // partial file would otherwise be skipped.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part"));
}

} // namespace

class AssetExportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Left half red, right half blue; a 440 Hz tone; @p onFrame runs on the worker before each picture.
    static QMAssetExport::Source synthetic(double seconds, bool sound, std::function<void(int)> onFrame = {})
    {
        QMAssetExport::Source source;
        source.durationSeconds = seconds;
        source.hasSound = sound;
        // The counter lives in a shared_ptr so every copy of the frame callable advances one
        // shared count, which starts at 0 for the first picture.
        auto index = std::make_shared<int>(0);
        // The requested time is ignored: every picture is the same split, which keeps the colour
        // check at any decoded time simple.
        source.frame = [index, onFrame](double, QSize size) {
            if (onFrame)
                onFrame((*index)++);
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            // The right half is width - width/2 wide, so an odd width still fills every column.
            painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
            painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
            return image;
        };
        auto position = std::make_shared<int64_t>(0);
        // Fills interleaved stereo (left, right per sample frame) at 48000 Hz; `position` carries
        // the sample index across calls so the tone stays continuous between blocks.
        source.audio = [position](float *out, int frames) {
            for (int i = 0; i < frames; ++i, ++*position)
                out[2 * i] = out[2 * i + 1] = float(0.4 * std::sin(2 * M_PI * 440.0 * double(*position) / 48000.0));
        };
        return source;
    }

    // The callbacks capture `record` by reference, so it must outlive the export, and they compare
    // against the thread that called start().
    static void start(QMAssetExport &exporter, QMAssetExport::Source source, const QString &path,
                      const QString &solution, Record &record)
    {
        QThread *main = QThread::currentThread();
        exporter.asyncExportSource(
            std::move(source), path, solution,
            [&record, main](double value) {
                record.offMainThread |= QThread::currentThread() != main;
                record.progressAfterCompletion |= record.completions > 0;
                record.progress << value;
            },
            [&record, main](const std::optional<QMAssetExport::Error> &error) {
                record.offMainThread |= QThread::currentThread() != main;
                ++record.completions;
                record.error = error;
            });
    }

    // Lets queued calls arrive for a moment after the completion, so a second one would be seen.
    static void settle()
    {
        // Five rounds of at most 20 ms each, so a late queued completion or progress call has
        // about 100 ms to show up.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private slots:
    void exportsEachContainer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QStringList>("codecs");
        // Extensions are matched case-insensitively (".MOV", ".Mp4"), and the container decides
        // which streams appear: a silent mp4 carries only video, and an m4a carries only sound.
        QTest::newRow("mp4") << "movie.mp4" << true << QStringList{"h264", "aac"};
        QTest::newRow("MOV upper case") << "movie.MOV" << true << QStringList{"h264", "aac"};
        QTest::newRow("silent mp4") << "silent.Mp4" << false << QStringList{"h264"};
        QTest::newRow("m4a") << "sound.m4a" << true << QStringList{"aac"};
    }
    void exportsEachContainer()
    {
        QFETCH(QString, name);
        QFETCH(bool, sound);
        QFETCH(QStringList, codecs);
        const QString path = m_dir.filePath(name);
        const double seconds = 1.5;
        QMAssetExport exporter;
        Record record;
        start(exporter, synthetic(seconds, sound), path, QStringLiteral("320x180"), record);
        // A 60 s timeout allows for slow encoders; settle() then checks that no second completion
        // follows the first.
        QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 60000);
        settle();
        QCOMPARE(record.completions, 1);
        QVERIFY2(!record.error, record.error ? qPrintable(record.error->message) : "");
        QVERIFY(!record.offMainThread);
        QVERIFY(!record.progressAfterCompletion);
        QVERIFY(!record.progress.isEmpty());
        QCOMPARE(record.progress.last(), 1.0);
        QVERIFY(std::is_sorted(record.progress.begin(), record.progress.end()));
        QVERIFY(record.progress.first() >= 0.0);
        QVERIFY(!exporter.isExporting());
        QCOMPARE(partialFiles(m_dir.path()), QStringList());

        const Probe p = probe(path);
        QVERIFY(p.ok);
        QCOMPARE(p.codecs, codecs);
        const bool video = codecs.contains(QStringLiteral("h264"));
        if (video) {
            QCOMPARE(QSize(p.width, p.height), QSize(320, 180));
            QCOMPARE(p.pixelFormat, QStringLiteral("yuv420p"));
            QVERIFY2(std::abs(p.videoSeconds - seconds) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(p.videoSeconds)));
            QCOMPARE(exporter.framesWritten(), int64_t(45));
            QMAVFrameSource frames(path);
            QString error;
            const QMAVVideoFramePtr frame = frames.frameAtTime(1.0, QSize(), QImage::Format_RGB32, &error);
            QVERIFY2(frame, qPrintable(error));
            // x=40 and x=280 sit well inside the left and right halves of a 320-wide frame. The
            // 220/40 thresholds leave room for compression and YUV conversion error.
            const QRgb left = frame->image.pixel(40, 90), right = frame->image.pixel(280, 90);
            QVERIFY2(qRed(left) > 220 && qGreen(left) < 40 && qBlue(left) < 40, qPrintable(QString::number(left, 16)));
            QVERIFY2(qBlue(right) > 220 && qRed(right) < 40 && qGreen(right) < 40, qPrintable(QString::number(right, 16)));
        }
        if (sound) {
            QCOMPARE(p.sampleRate, 48000);
            QCOMPARE(p.channels, 2);
            // Audio length may differ from the requested length by up to one picture's duration.
            QVERIFY2(std::abs(p.audioSeconds - seconds) <= 1.0 / 30, qPrintable(QString::number(p.audioSeconds)));
        }
    }

    void refusesBadRequests_data()
    {
        QTest::addColumn<QString>("path");        // relative to the test folder unless it starts with "!"
        QTest::addColumn<QString>("solution");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<Code>("code");
        QTest::newRow("other extension") << "out.avi" << "320x180" << 1.0 << true << Code::UnsupportedContainer;
        QTest::newRow("no extension") << "out" << "320x180" << 1.0 << true << Code::UnsupportedContainer;
        QTest::newRow("relative path") << "!out.mp4" << "320x180" << 1.0 << true << Code::InvalidPath;
        // A lone "!" becomes an empty path, and "!out.mp4" stays relative, because the "!" prefix
        // skips joining the test folder.
        QTest::newRow("empty path") << "!" << "320x180" << 1.0 << true << Code::InvalidPath;
        QTest::newRow("missing folder") << "missing/out.mp4" << "320x180" << 1.0 << true << Code::InvalidPath;
        QTest::newRow("empty name") << ".mp4" << "320x180" << 1.0 << true << Code::InvalidPath;
        // The "sub" folder is created by the test before the export, so the target names an
        // existing directory.
        QTest::newRow("folder as name") << "sub/" << "320x180" << 1.0 << true << Code::InvalidPath;
        QTest::newRow("empty project") << "empty.mp4" << "320x180" << 0.0 << true << Code::NothingToExport;
        QTest::newRow("m4a without sound") << "quiet.m4a" << "320x180" << 1.0 << false << Code::NoSound;
        QTest::newRow("bad size text") << "size.mp4" << "big" << 1.0 << true << Code::InvalidSolution;
        QTest::newRow("odd size") << "odd.mp4" << "321x180" << 1.0 << true << Code::InvalidSolution;
        // Rows cover a non-numeric size, an odd width and a zero size; each must be refused before
        // anything is written.
        QTest::newRow("zero size") << "zero.mp4" << "0x0" << 1.0 << true << Code::InvalidSolution;
    }
    void refusesBadRequests()
    {
        QFETCH(QString, path);
        QFETCH(QString, solution);
        QFETCH(double, seconds);
        QFETCH(bool, sound);
        QFETCH(Code, code);
        // mkpath is a no-op when "sub" already exists from an earlier row.
        QDir(m_dir.path()).mkpath(QStringLiteral("sub"));
        const QString full = path.startsWith(QLatin1Char('!')) ? path.mid(1) : m_dir.filePath(path);
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QMAssetExport exporter;
        Record record;
        start(exporter, synthetic(seconds, sound), full, solution, record);
        QCOMPARE(record.completions, 0);   // never synchronous
        QTRY_COMPARE(record.completions, 1);
        settle();
        QCOMPARE(record.completions, 1);
        QVERIFY(record.error);
        QCOMPARE(record.error->code, code);
        QVERIFY(!record.error->message.isEmpty());
        // A refused request must report no progress at all, not even 0.
        QVERIFY(record.progress.isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    void leavesAnExistingTargetUntouched()
    {
        const QString path = m_dir.filePath(QStringLiteral("taken.mp4"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        QMAssetExport exporter;
        Record record;
        // The existing target is refused up front as InvalidPath rather than overwritten.
        start(exporter, synthetic(1.0, true), path, QStringLiteral("64x64"), record);
        QTRY_COMPARE(record.completions, 1);
        QVERIFY(record.error);
        QCOMPARE(record.error->code, Code::InvalidPath);

        // The target appears while the export runs: the export fails, the newcomer stays.
        const QString late = m_dir.filePath(QStringLiteral("late.mp4"));
        Record second;
        start(exporter, synthetic(1.0, true, [late](int frame) {
                  // The fourth picture (index 3) creates the target mid-export. The export must
                  // then fail with Encoding at its final step instead of replacing the newcomer.
                  if (frame == 3) {
                      QFile file(late);
                      if (file.open(QIODevice::WriteOnly))
                          file.write("newcomer");
                  }
              }), late, QStringLiteral("64x64"), second);
        QTRY_COMPARE_WITH_TIMEOUT(second.completions, 1, 60000);
        QVERIFY(second.error);
        QCOMPARE(second.error->code, Code::Encoding);
        QFile kept(path), newcomer(late);
        QVERIFY(kept.open(QIODevice::ReadOnly) && newcomer.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        QCOMPARE(newcomer.readAll(), QByteArray("newcomer"));
        QCOMPARE(partialFiles(m_dir.path()), QStringList());
    }

    void pauseHoldsAndResumeFinishes()
    {
        const QString path = m_dir.filePath(QStringLiteral("paused.mp4"));
        QMAssetExport exporter;
        Record record;
        start(exporter, synthetic(1.0, true, [&exporter](int frame) {
                  // The sixth picture (index 5) pauses from the worker thread itself, so the hold
                  // lands at a known point.
                  if (frame == 5)
                      exporter.pauseExport();
              }), path, QStringLiteral("64x64"), record);
        QTRY_VERIFY_WITH_TIMEOUT(exporter.isHeld(), 30000);
        // Pictures composed before the pause may be encoded; those after it wait.
        const int64_t held = exporter.framesWritten();
        // At most the six pictures composed before the pause may be written.
        QVERIFY2(held <= 6, qPrintable(QString::number(held)));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(exporter.framesWritten(), held);   // nothing is written while held
        QVERIFY(exporter.isHeld());
        QCOMPARE(record.completions, 0);
        QVERIFY(exporter.isExporting());
        // Only the partial file exists while held; the final name appears only on success.
        QVERIFY(!QFile::exists(path));
        exporter.resumeExport();
        QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 60000);
        QVERIFY(!record.error);
        // 1.0 s at 30 pictures per second gives 30; pausing loses and duplicates none.
        QCOMPARE(exporter.framesWritten(), int64_t(30));
        QVERIFY(QFile::exists(path));
    }

    void cancelEndsTheExport_data()
    {
        QTest::addColumn<bool>("whilePaused");
        QTest::newRow("running") << false;
        QTest::newRow("while paused") << true;
    }
    void cancelEndsTheExport()
    {
        QFETCH(bool, whilePaused);
        const QString path = m_dir.filePath(QStringLiteral("cancelled.mp4"));
        QMAssetExport exporter;
        Record record;
        start(exporter, synthetic(2.0, true, [&exporter, whilePaused](int frame) {
                  // The fifth picture (index 4) either cancels directly or pauses, so that the
                  // "while paused" row can cancel from the main thread while held.
                  if (frame == 4)
                      whilePaused ? exporter.pauseExport() : exporter.cancelExport();
              }), path, QStringLiteral("64x64"), record);
        if (whilePaused) {
            QTRY_VERIFY_WITH_TIMEOUT(exporter.isHeld(), 30000);
            QVERIFY(!partialFiles(m_dir.path()).isEmpty());   // the partial file exists while held
            exporter.cancelExport();
        }
        QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 60000);
        settle();
        QCOMPARE(record.completions, 1);
        QVERIFY(record.error);
        QCOMPARE(record.error->code, Code::Cancelled);
        // 2.0 s would be 60 pictures, so fewer proves the export stopped early.
        QVERIFY(exporter.framesWritten() < 60);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(partialFiles(m_dir.path()), QStringList());
    }

    // A picture that cannot be made, or an encoder that cannot open (composing has started by then),
    // stops every thread of the export soon after; one completion says why, and nothing is left behind.
    void failureStopsTheExport_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("failingPicture");   // the picture that cannot be made, from 1; 0 for none
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("picture") << QSize(64, 64) << 12 << 11 << QStringLiteral("No picture");
        // The 16388x2 size passes the even-size rule but the encoder refuses to open, so nothing
        // is written.
        QTest::newRow("encoder") << QSize(16388, 2) << 0 << 0 << QStringLiteral("H.264 encoder");   // beyond libx264's sizes
    }
    void failureStopsTheExport()
    {
        QFETCH(QSize, size);
        QFETCH(int, failingPicture);
        QFETCH(int, written);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("failed.mp4"));
        QMAssetExport exporter;
        Record record;
        QMAssetExport::Source source = synthetic(3.0, true);
        // Atomic because the picture callable runs on the export's worker while the main thread
        // reads the count afterwards.
        auto made = std::make_shared<std::atomic_int>(0);
        source.frame = [inner = source.frame, made, failingPicture](double seconds, QSize size) {
            // The pre-increment makes the first call 1, so failingPicture 12 fails the twelfth
            // picture, 11 are written, and 0 never matches.
            return ++*made == failingPicture ? QImage() : inner(seconds, size);
        };
        start(exporter, std::move(source), path, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), record);
        QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 60000);
        settle();
        QCOMPARE(record.completions, 1);
        QVERIFY(record.error);
        QCOMPARE(record.error->code, Code::Encoding);
        QVERIFY2(record.error->message.contains(message), qPrintable(record.error->message));
        QCOMPARE(exporter.framesWritten(), int64_t(written));
        // Composing may run ahead of encoding by at most the machine's picturesAhead budget, so
        // that many extra pictures past the failure are tolerated.
        QVERIFY(*made <= failingPicture + QMAVExportBudget::forThisMachine(size).picturesAhead);   // composing stopped soon after
        QVERIFY(!exporter.isExporting());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(partialFiles(m_dir.path()), QStringList());
    }

    // Nothing an export holds grows with the project's length: a project of the longest length
    // an engine time can have (1000 hours, 108 million pictures) holds as little while it runs
    // as a short one.
    void heldMemoryDoesNotGrowWithTheLength_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("movie") << "long.mp4";
        QTest::newRow("sound") << "long.m4a";
    }
    void heldMemoryDoesNotGrowWithTheLength()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        QMAssetExport exporter;
        Record record;
        QMAssetExport::Source source = synthetic(1000.0 * 3600.0, true);
        // Measured on the export's own threads once the third picture or sound block is asked
        // for: every stage is running and holds what it holds for the rest of the export.
        auto asked = std::make_shared<std::atomic_int>(0);
        auto held = std::make_shared<std::atomic<qint64>>(-1);
        // Taken on the main thread before the export starts, so the difference counts what the
        // running export and its threads hold.
        const qint64 before = heapBytesInUse();
        auto measure = [asked, held, before, &exporter] {
            if (++*asked == 3) {
                *held = heapBytesInUse() - before;
                // Cancelling right after measuring ends a 1000-hour export at once; the test then
                // expects a Cancelled error and no partial file.
                exporter.cancelExport();
            }
        };
        source.frame = [inner = source.frame, measure](double seconds, QSize size) {
            measure();
            return inner(seconds, size);
        };
        // For a sound-only file the audio callable is wrapped too, so the measurement also fires
        // when the export reads sound.
        if (name.endsWith(QLatin1String(".m4a")))
            source.audio = [inner = source.audio, measure](float *out, int frames) {
                measure();
                inner(out, frames);
            };
        start(exporter, std::move(source), path, QStringLiteral("64x64"), record);
        QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 60000);
        QVERIFY(record.error);
        QCOMPARE(record.error->code, Code::Cancelled);
        QVERIFY(*held >= 0);
        // An entry a picture would be 108 million entries: hundreds of megabytes.
        QVERIFY2(*held < 64 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes held").arg(*held)));
        QCOMPARE(partialFiles(m_dir.path()), QStringList());
    }

    void cancelAfterFinishDoesNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("done.mp4"));
        QMAssetExport exporter;
        Record record;
        start(exporter, synthetic(0.5, true), path, QStringLiteral("64x64"), record);
        QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 60000);
        QVERIFY(!record.error);
        const QByteArray hash = fileHash(path);
        QVERIFY(!hash.isEmpty());
        // After the completion, cancel, pause and resume must change neither the completion count
        // nor the finished file's bytes.
        exporter.cancelExport();
        exporter.pauseExport();
        exporter.resumeExport();
        settle();
        QCOMPARE(record.completions, 1);
        QVERIFY(!record.error);
        QCOMPARE(fileHash(path), hash);
    }

    void emptyBuilderIsNothingToExport()
    {
        // Resets the shared builder so it holds no assets; the builder entry point must then
        // report NothingToExport without creating the file.
        QMAVBuilder::resetSharedInstanceForTests();
        QMAssetExport exporter;
        int completions = 0;
        std::optional<QMAssetExport::Error> error;
        exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
            m_dir.filePath(QStringLiteral("builder.mp4")), QStringLiteral("1280x720"), false, {},
            [&](const std::optional<QMAssetExport::Error> &e) { ++completions; error = e; });
        QTRY_COMPARE(completions, 1);
        QVERIFY(error);
        QCOMPARE(error->code, Code::NothingToExport);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("builder.mp4"))));
    }
};

OVRIN_TEST_MAIN(AssetExportTest)
#include "tst_QMAssetExport.moc"
