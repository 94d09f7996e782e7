/*
 * Tests QMAVProbeCache, which is built with an entry limit and a probe function and hands back a
 * QMAVMediaInfo for a path. Most tests give it contentsProbe, which reports the file's bytes as
 * the container format, so an answer kept for a file that has since changed shows up as the wrong
 * text. probesRun() tells a fresh probe from a kept answer. The tests check which changes to a
 * file force a new probe, that refused and unreadable paths are never kept, the
 * least-recently-used limit, one probe shared by askers on several threads, and that decoding a
 * project probes each distinct media file once through the shared instance.
 */
#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include "Engine/AVEditor/QMAVAssetProbe.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>

#include <atomic>
#include <fcntl.h>
#include <semaphore>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Answers with the file's bytes as its "format", so a stale answer shows.
QMAVMediaInfo contentsProbe(const QString &path)
{
    // A path that cannot be opened returns at once, carrying only the error text.
    QMAVMediaInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        info.error = QStringLiteral("cannot open %1").arg(path);
        return info;
    }
    // The whole file becomes the format, so a file written with "one" answers exactly "one".
    info.containerFormat = QString::fromUtf8(file.readAll());
    // Contents starting with "bad" are refused, which gives an invalid answer for a file that
    // exists and can be read.
    info.valid = !info.containerFormat.startsWith(QLatin1String("bad"));
    if (!info.valid)
        info.error = QStringLiteral("refused");
    return info;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the open succeeded and every byte was written; Truncate drops any longer old
    // contents before the new bytes go in.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Sets the modification time of @p path to @p seconds (and nanoseconds).
bool setModified(const QString &path, qint64 seconds, long nanoseconds = 0)
{
    // Index 0 is the access time and index 1 the modification time; UTIME_OMIT in tv_nsec leaves
    // the access time as it is, so only the modification time changes.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = nanoseconds;
    // AT_FDCWD resolves a relative path against the current folder, and flag 0 follows symbolic
    // links; utimensat returns 0 on success.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Each value is one thing done to the file between the first and second probe in
// aFileIsProbedAgainOnlyWhenItChanged; Q_DECLARE_METATYPE below lets it be a QTest data column.
enum class Change { None, OtherSize, SameSizeNewTime, ReplacedKeepingSizeAndTime, AccessOnly, OtherSpelling, Removed };

} // namespace

Q_DECLARE_METATYPE(Change)

class ProbeCacheTest : public QObject
{
    Q_OBJECT

private:
    // Every file the tests write lives in this one folder, which QTemporaryDir removes when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { TestEnvironment::resetEngine(); }

    void aFileIsProbedAgainOnlyWhenItChanged_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("probedAgain");
        QTest::addColumn<QString>("answer"); // format of the second answer; empty: refused
        QTest::newRow("unchanged") << Change::None << false << "one";
        QTest::newRow("rewritten with another size") << Change::OtherSize << true << "three";
        // The first write set 5 nanoseconds and this row sets 6, so the cache has to compare
        // modification times down to the nanosecond to notice this change.
        QTest::newRow("same size, another modification time") << Change::SameSizeNewTime << true << "two";
        // rename puts a different file at the path with the same size and time, and a new probe is
        // still expected, so size and modification time alone must not decide whether the kept
        // answer is reused.
        QTest::newRow("replaced by a file of the same size and time") << Change::ReplacedKeepingSizeAndTime << true << "six";
        QTest::newRow("only read (access time)") << Change::AccessOnly << false << "one";
        // Both the "/./" form and the relative form from the file's own folder are expected to
        // reuse the entry of the plain absolute path.
        QTest::newRow("asked by another spelling of the path") << Change::OtherSpelling << false << "one";
        // An empty answer means the second probe is expected to come back invalid.
        QTest::newRow("removed") << Change::Removed << true << "";
    }

    void aFileIsProbedAgainOnlyWhenItChanged()
    {
        QFETCH(Change, change);
        QFETCH(bool, probedAgain);
        QFETCH(QString, answer);
        QMAVProbeCache cache(8, contentsProbe);
        // Each row writes its own file, named after its data tag with spaces turned into
        // underscores.
        const QString path = file(QStringLiteral("media-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(writeFile(path, "one"));
        // A known modification time, including nanoseconds, lets the later rows change exactly one
        // of size or time.
        QVERIFY(setModified(path, 1'600'000'000, 5));
        QCOMPARE(cache.probe(path).containerFormat, QStringLiteral("one"));
        QCOMPARE(cache.probesRun(), quint64(1));

        // The path of the second probe; only OtherSpelling asks by a different spelling.
        QString asked = path;
        switch (change) {
        case Change::None:
            break;
        case Change::OtherSize:
            QVERIFY(writeFile(path, "three"));
            QVERIFY(setModified(path, 1'600'000'000, 5));
            break;
        case Change::SameSizeNewTime:
            QVERIFY(writeFile(path, "two"));
            QVERIFY(setModified(path, 1'600'000'000, 6));
            break;
        case Change::ReplacedKeepingSizeAndTime: {
            const QString other = path + QStringLiteral(".new");
            QVERIFY(writeFile(other, "six"));
            QVERIFY(setModified(other, 1'600'000'000, 5));
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
            break;
        }
        case Change::AccessOnly: {
            QFile reader(path);
            QVERIFY(reader.open(QIODevice::ReadOnly));
            reader.readAll();
            break;
        }
        case Change::OtherSpelling: {
            const QFileInfo info(path);
            asked = info.absolutePath() + QStringLiteral("/./") + info.fileName();
            // The relative form of the path as well, from the file's folder.
            const QString before = QDir::currentPath();
            QVERIFY(QDir::setCurrent(info.absolutePath()));
            QCOMPARE(cache.probe(info.fileName()).containerFormat, QStringLiteral("one"));
            QVERIFY(QDir::setCurrent(before));
            break;
        }
        case Change::Removed:
            QVERIFY(QFile::remove(path));
            break;
        }
        // The probe after the change decides the row: one run in all means the kept answer was
        // reused.
        const QMAVMediaInfo second = cache.probe(asked);
        QCOMPARE(cache.probesRun(), quint64(probedAgain ? 2 : 1));
        QCOMPARE(second.valid, !answer.isEmpty());
        QCOMPARE(second.containerFormat, answer);
        // And the answer is kept for the file as it is now.
        cache.probe(asked);
        // A fresh valid answer is kept, so the run count stays the same; the removed file's
        // invalid answer is not kept, so asking again runs the probe a third time.
        QCOMPARE(cache.probesRun(), quint64(probedAgain ? (answer.isEmpty() ? 3 : 2) : 1));
    }

    // The probe must run on every ask and count() stays 0, because a refused answer, a folder and
    // a missing path never take an entry.
    void refusedFilesAreProbedEveryTime()
    {
        QMAVProbeCache cache(8, contentsProbe);
        const QString path = file(QStringLiteral("refused"));
        QVERIFY(writeFile(path, "bad file"));
        QVERIFY(!cache.probe(path).valid);
        QVERIFY(!cache.probe(path).valid);
        QCOMPARE(cache.probesRun(), quint64(2));
        QCOMPARE(cache.count(), 0);
        // A folder and a missing file are never remembered either.
        QVERIFY(!cache.probe(m_dir.path()).valid);
        QVERIFY(!cache.probe(file(QStringLiteral("missing"))).valid);
        QCOMPARE(cache.count(), 0);
    }

    void holdsAtMostItsEntriesForgettingTheLeastRecentFirst()
    {
        // A limit of 3 with four files forces one eviction.
        QMAVProbeCache cache(3, contentsProbe);
        QCOMPARE(cache.maxEntries(), 3);
        QStringList paths;
        for (const char *name : {"a", "b", "c", "d"}) {
            paths << file(QStringLiteral("lru-%1").arg(QLatin1String(name)));
            QVERIFY(writeFile(paths.last(), name));
        }
        // a, b and c cost three runs; asking a again is a hit that makes a the most recent, so b
        // is the least recent when d arrives.
        cache.probe(paths[0]);
        cache.probe(paths[1]);
        cache.probe(paths[2]);
        cache.probe(paths[0]); // a is now the most recent, b the least
        QCOMPARE(cache.probesRun(), quint64(3));
        // d takes the third slot by evicting b: four runs, three entries.
        cache.probe(paths[3]);
        QCOMPARE(cache.count(), 3);
        QCOMPARE(cache.probesRun(), quint64(4));
        for (int kept : {0, 2, 3})
            QCOMPARE(cache.probe(paths[kept]).containerFormat, QFileInfo(paths[kept]).fileName().mid(4));
        QCOMPARE(cache.probesRun(), quint64(4));
        // b was evicted, so it is probed again: five runs.
        QCOMPARE(cache.probe(paths[1]).containerFormat, QStringLiteral("b"));
        QCOMPARE(cache.probesRun(), quint64(5));
        cache.clear();
        QCOMPARE(cache.count(), 0);
        // clear() drops every entry, so b costs a sixth run.
        cache.probe(paths[1]);
        QCOMPARE(cache.probesRun(), quint64(6));
    }

    // A timeline takes its files in turn, clip after clip: a cache smaller than
    // the project's files would forget each one just before it is asked again.
    void aLongTimelineOfManyFilesProbesEachFileOnce()
    {
        // 300 files asked in a cycle five times (1500 clips) may cost only 300 runs; with a
        // least-recently-used limit below 300, every single ask would miss, so kDefaultMaxEntries
        // has to hold at least that many.
        QMAVProbeCache cache(QMAVProbeCache::kDefaultMaxEntries, contentsProbe);
        QStringList paths;
        for (int i = 0; i < 300; ++i) {
            paths << file(QStringLiteral("turn-%1").arg(i));
            QVERIFY(writeFile(paths.last(), QByteArray::number(i)));
        }
        for (int clip = 0; clip < 1500; ++clip)
            QCOMPARE(cache.probe(paths[clip % paths.size()]).containerFormat, QString::number(clip % paths.size()));
        QCOMPARE(cache.probesRun(), quint64(paths.size()));
    }

    void askersOfOneFileShareOneProbeAcrossThreads()
    {
        // The gate starts with no permits, so the first probe blocks in acquire until release;
        // inside counts probes running now and mostInside the highest count seen.
        std::counting_semaphore<64> gate(0);
        std::atomic<int> inside{0};
        std::atomic<int> mostInside{0};
        QMAVProbeCache cache(8, [&](const QString &path) {
            const int now = ++inside;
            mostInside = std::max(mostInside.load(), now);
            gate.acquire();
            --inside;
            return contentsProbe(path);
        });
        const QString shared = file(QStringLiteral("shared"));
        const QString other = file(QStringLiteral("other"));
        QVERIFY(writeFile(shared, "shared"));
        QVERIFY(writeFile(other, "other"));

        constexpr int kAskers = 8;
        std::vector<QString> answers(kAskers);
        std::vector<std::thread> threads;
        // On every way out the probe is let go and every asker joined.
        bool letGo = false;
        const auto release = [&] {
            if (!std::exchange(letGo, true))
                gate.release(kAskers);
        };
        // On an early return from a failed check, the guard still opens the gate and joins every
        // thread; destroying a std::thread that can still be joined would terminate the program.
        const auto joined = qScopeGuard([&] {
            release();
            for (std::thread &thread : threads)
                if (thread.joinable())
                    thread.join();
        });
        for (int i = 0; i < kAskers; ++i)
            threads.emplace_back([&, i] { answers[size_t(i)] = cache.probe(shared).containerFormat; });
        // One probe started and every other asker waiting for it: none of them starts its own.
        QTRY_COMPARE(cache.askersWaiting(), kAskers - 1);
        QCOMPARE(inside.load(), 1);
        QCOMPARE(cache.probesRun(), quint64(1));
        release();
        for (std::thread &thread : threads)
            thread.join();
        // A peak of 1 shows that two probes of the shared file never ran at once.
        QCOMPARE(mostInside.load(), 1);
        QCOMPARE(cache.probesRun(), quint64(1));
        QCOMPARE(cache.askersWaiting(), 0);
        for (const QString &answer : answers)
            QCOMPARE(answer, QStringLiteral("shared"));
        // A different file is probed on its own after the shared one: two runs in all.
        QCOMPARE(cache.probe(other).containerFormat, QStringLiteral("other"));
        QCOMPARE(cache.probesRun(), quint64(2));
    }

    void openingAProjectProbesEachDistinctFileOnce()
    {
        const QString clip = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("clip.mp4"), Qt::blue, 1.0, QSize(64, 48));
        const QString song = MediaFixtures::tone(m_dir.path(), QStringLiteral("song.m4a"), 1.0);
        QVERIFY(!clip.isEmpty() && !song.isEmpty());
        QMAVAssetProbe::resetProvider();
        QMAVBuilder::resetSharedInstanceForTests();

        QList<QMAVBaseItemPtr> clips;
        QList<QMAVBaseItemPtr> songs;
        for (int i = 0; i < 12; ++i) {
            // Twelve clips of each file, placed i seconds apart (600 * i over a timescale of 600),
            // give 24 items but only two distinct files.
            clips.append(QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(clip), CMTimeMake(600 * i, 600)));
            songs.append(QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(song), CMTimeMake(600 * i, 600)));
        }
        auto videos = std::make_shared<QMTrackModel>(QMAVTrackCode::MainVideo, 0, clips);
        auto sounds = std::make_shared<QMTrackModel>(QMAVTrackCode::Audio, 1, songs);
        const QByteArray archive = QMProjectFile::encode(0, {videos, sounds});
        QVERIFY(!archive.isEmpty());

        QMAVProbeCache &cache = QMAVProbeCache::shared();
        // Clearing after encoding and reading the count just before decode means only the probes
        // that decode runs are counted.
        cache.clear();
        const quint64 before = cache.probesRun();
        QString error;
        const auto contents = QMProjectFile::decode(archive, &error);
        QVERIFY2(contents, qPrintable(error));
        QCOMPARE(contents->tracks.size(), 2);
        QCOMPARE(contents->tracks[0]->trackItems().size() + contents->tracks[1]->trackItems().size(), 24);
        // 24 decoded items and only 2 runs: one probe for each distinct file.
        QCOMPARE(cache.probesRun() - before, quint64(2));
        for (const QMTrackModelPtr &track : contents->tracks)
            for (const QMAVBaseItemPtr &item : track->trackItems())
                QVERIFY(item->asset().valid);
        QMAVBuilder::resetSharedInstanceForTests();
    }
};

OVRIN_TEST_MAIN(ProbeCacheTest)
#include "tst_QMAVProbeCache.moc"
