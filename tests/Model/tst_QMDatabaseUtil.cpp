/*
 * Exercises QMDatabaseUtil through its public calls: inserting video, audio and image records,
 * looking them up by path, listing them by kind and sort order, renaming, deleting, inserting from
 * several threads, reopening and meeting a damaged file. The helpers in the anonymous namespace
 * build records whose text fields all derive from one value, and compare records field by field.
 * init resets the instance and removes the database folder before each test, so each test begins
 * with no file and QMDatabaseUtil::instance() creates a fresh one. Listings are expected in
 * insertion order unless a sort is requested.
 */
#include "Model/QMDatabaseUtil.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <thread>
#include <vector>

namespace {

// Fills every video field with value plus a field-specific suffix, e.g. value "x" gives file name
// "x.mp4" and duration "x duration", so a field read back from the wrong column fails the
// comparison.
QMReVideoEntityPtr videoRecord(const QString &path, const QString &fid, const QString &value = QStringLiteral("v"))
{
    auto record = std::make_shared<QMReVideoEntity>();
    record->setFid(fid);
    record->setFileName(value + QStringLiteral(".mp4"));
    record->setFilePath(path);
    record->setFileSize(value + QStringLiteral(" size"));
    record->setCoverPath(value + QStringLiteral(" cover"));
    record->setDuration(value + QStringLiteral(" duration"));
    record->setVideoFormat(value + QStringLiteral(" vformat"));
    record->setVideoPixFrame(value + QStringLiteral(" pix"));
    record->setVideoFps(value + QStringLiteral(" fps"));
    record->setVideoBitRate(value + QStringLiteral(" vrate"));
    record->setAudioFormat(value + QStringLiteral(" aformat"));
    record->setAudioChannel(value + QStringLiteral(" channels"));
    record->setAudioHz(value + QStringLiteral(" hz"));
    record->setAudioBitRate(value + QStringLiteral(" arate"));
    return record;
}

// Same scheme for audio: value "x" gives "x.m4a", "x hz" and so on.
QMReAudioEntityPtr audioRecord(const QString &path, const QString &fid, const QString &value = QStringLiteral("a"))
{
    auto record = std::make_shared<QMReAudioEntity>();
    record->setFid(fid);
    record->setFileName(value + QStringLiteral(".m4a"));
    record->setFilePath(path);
    record->setFileSize(value + QStringLiteral(" size"));
    record->setCoverPath(value + QStringLiteral(" cover"));
    record->setDuration(value + QStringLiteral(" duration"));
    record->setAudioFormat(value + QStringLiteral(" aformat"));
    record->setAudioChannel(value + QStringLiteral(" channels"));
    record->setAudioHz(value + QStringLiteral(" hz"));
    record->setAudioBitRate(value + QStringLiteral(" arate"));
    return record;
}

// Same scheme for images, with a ".png" name and only format and pix beyond the shared fields.
QMReImageEntityPtr imageRecord(const QString &path, const QString &fid, const QString &value = QStringLiteral("i"))
{
    auto record = std::make_shared<QMReImageEntity>();
    record->setFid(fid);
    record->setFileName(value + QStringLiteral(".png"));
    record->setFilePath(path);
    record->setFileSize(value + QStringLiteral(" size"));
    record->setCoverPath(value + QStringLiteral(" cover"));
    record->setImageFormat(value + QStringLiteral(" iformat"));
    record->setImagePix(value + QStringLiteral(" pix"));
    return record;
}

/** Every field of two records, side by side, so a mismatch names the field. */
void compareRecords(const QMResourceEntityPtr &actual, const QMResourceEntityPtr &expected)
{
    QVERIFY(actual);
    QCOMPARE(actual->fid(), expected->fid());
    QCOMPARE(actual->fileName(), expected->fileName());
    QCOMPARE(actual->filePath(), expected->filePath());
    QCOMPARE(actual->fileSize(), expected->fileSize());
    QCOMPARE(actual->coverPath(), expected->coverPath());
    // QString equality treats null and empty as equal, so nullness is compared on its own; without
    // it an unset cover stored as empty text would still pass.
    QCOMPARE(actual->coverPath().isNull(), expected->coverPath().isNull());
    QCOMPARE(actual->fileType(), expected->fileType());
    // The expected record's dynamic type picks which extra fields are compared, and the actual
    // record must cast to that same type.
    if (const auto video = std::dynamic_pointer_cast<QMReVideoEntity>(expected)) {
        const auto got = std::dynamic_pointer_cast<QMReVideoEntity>(actual);
        QVERIFY(got);
        QCOMPARE(got->duration(), video->duration());
        QCOMPARE(got->videoFormat(), video->videoFormat());
        QCOMPARE(got->videoPixFrame(), video->videoPixFrame());
        QCOMPARE(got->videoFps(), video->videoFps());
        QCOMPARE(got->videoBitRate(), video->videoBitRate());
        QCOMPARE(got->audioFormat(), video->audioFormat());
        QCOMPARE(got->audioFormat().isNull(), video->audioFormat().isNull());
        QCOMPARE(got->audioChannel(), video->audioChannel());
        QCOMPARE(got->audioHz(), video->audioHz());
        QCOMPARE(got->audioBitRate(), video->audioBitRate());
    } else if (const auto audio = std::dynamic_pointer_cast<QMReAudioEntity>(expected)) {
        const auto got = std::dynamic_pointer_cast<QMReAudioEntity>(actual);
        QVERIFY(got);
        QCOMPARE(got->duration(), audio->duration());
        QCOMPARE(got->audioFormat(), audio->audioFormat());
        QCOMPARE(got->audioChannel(), audio->audioChannel());
        QCOMPARE(got->audioHz(), audio->audioHz());
        QCOMPARE(got->audioBitRate(), audio->audioBitRate());
    } else {
        // A record that is neither video nor audio must be an image on both sides.
        const auto image = std::dynamic_pointer_cast<QMReImageEntity>(expected);
        const auto got = std::dynamic_pointer_cast<QMReImageEntity>(actual);
        QVERIFY(image);
        QVERIFY(got);
        QCOMPARE(got->imageFormat(), image->imageFormat());
        QCOMPARE(got->imagePix(), image->imagePix());
    }
}

// Keeps the records' order, so comparing these lists also checks row order.
QStringList fidsOf(const QList<QMResourceEntityPtr> &records)
{
    QStringList fids;
    for (const auto &record : records)
        fids.append(record->fid());
    return fids;
}

// The path the tests expect QMDatabaseUtil::databasePath() to report and the file they inspect or
// damage directly.
QString databaseFile()
{
    return QDir(AppSettings::pathForDBDir()).filePath(QStringLiteral("VORuduzo.sqlite"));
}

} // namespace

// Each private slot is a test run by QtTest; a slot ending in _data supplies rows, and its
// matching test runs once per row with init before each run.
class tst_QMDatabaseUtil : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The instance is reset before the folder is removed, and the check below proves no file
        // survives into the test.
        QMDatabaseUtil::resetForTests();
        QDir(AppSettings::pathForDBDir()).removeRecursively();
        QVERIFY(!QFileInfo::exists(databaseFile()));
    }

    void cleanupTestCase() { QMDatabaseUtil::resetForTests(); }

    void createsTheFileInTheDatabaseFolder()
    {
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        QVERIFY(db.isOpen());
        QCOMPARE(db.databasePath(), databaseFile());
        QVERIFY(QFileInfo(databaseFile()).isFile());
        // Kind 0 is the code the listing tests use for all kinds; a fresh file lists nothing.
        QVERIFY(db.getResourceWithType(0).isEmpty());
    }

    void hostileValuesRoundTrip_data()
    {
        // Each value below becomes part of the path, fid and every text field, so any quoting,
        // placeholder or escaping slip in the statements would alter, merge or lose rows.
        QTest::addColumn<QString>("value");
        QTest::newRow("single quote") << QStringLiteral("O'Brien's clip");
        QTest::newRow("double quote") << QStringLiteral("say \"cheese\"");
        QTest::newRow("drop table") << QStringLiteral("x'); DROP TABLE Library; --");
        QTest::newRow("always true") << QStringLiteral("' OR '1'='1");
        QTest::newRow("semicolons") << QStringLiteral(";;; select * from Library;");
        QTest::newRow("placeholders") << QStringLiteral("? ?1 :name @p $x %1 %@ %s");
        QTest::newRow("backslashes") << QStringLiteral("C:\\clips\\new\\x.mp4");
        QTest::newRow("new lines") << QStringLiteral("line one\nline two\r\n\ttabbed");
        QTest::newRow("unicode") << QStringLiteral("夏の思い出 – été 🎬");
        // Twelve UTF-16 units: six for "before", one nul, five for "after"; the length is passed
        // so the string does not stop at the nul.
        QTest::newRow("embedded nul") << QString::fromUtf16(u"before\0after", 12);
        // A non-null empty string, unlike QString().
        QTest::newRow("empty") << QString(QLatin1String(""));
        // 5000 single quotes in a row.
        QTest::newRow("long") << QString(5000, QLatin1Char('\''));
    }

    void hostileValuesRoundTrip()
    {
        QFETCH(QString, value);
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        // The suffixes "1", "2", "3" keep the fids distinct even for the empty value, where the
        // paths become "/v/", "/a/", "/i/" and the fids "1", "2", "3".
        const QList<QMResourceEntityPtr> records = {
            videoRecord(QStringLiteral("/v/") + value, value + QStringLiteral("1"), value),
            audioRecord(QStringLiteral("/a/") + value, value + QStringLiteral("2"), value),
            imageRecord(QStringLiteral("/i/") + value, value + QStringLiteral("3"), value),
        };
        for (const auto &record : records)
            QVERIFY(db.insertResource(record));

        for (const auto &record : records) {
            QVERIFY(db.isSourceExistWithPath(record->filePath()));
            // The path look-up returns records of any kind; compareRecords checks the returned
            // dynamic type.
            compareRecords(db.getImageEntityWithFilePath(record->filePath()), record);
        }
        const QList<QMResourceEntityPtr> all = db.getResourceWithType(0);
        QCOMPARE(all.size(), records.size());
        // Listing all kinds must give the rows back in the order they were inserted.
        for (int i = 0; i < records.size(); ++i)
            compareRecords(all.at(i), records.at(i));

        // The values act on their own row only.
        QVERIFY(db.renameResource_newName(records.at(0), value + QStringLiteral(" renamed")));
        QCOMPARE(db.getImageEntityWithFilePath(records.at(0)->filePath())->fileName(), value + QStringLiteral(" renamed"));
        // Renaming the video must leave the audio row's name untouched.
        QCOMPARE(db.getImageEntityWithFilePath(records.at(1)->filePath())->fileName(), records.at(1)->fileName());
        QVERIFY(db.deleteResourceForId(records.at(1)->fid()));
        // Deleting the audio fid leaves exactly the video and image rows, still in insertion
        // order.
        QCOMPARE(fidsOf(db.getResourceWithType(0)), QStringList({records.at(0)->fid(), records.at(2)->fid()}));
    }

    void missingFieldsStayNull()
    {
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        // Only fid, path, name and video format are set; every other field must read back null
        // rather than empty.
        auto silent = std::make_shared<QMReVideoEntity>();
        silent->setFid(QStringLiteral("1"));
        silent->setFilePath(QStringLiteral("/silent.mp4"));
        silent->setFileName(QStringLiteral("silent.mp4"));
        silent->setVideoFormat(QStringLiteral("h264"));
        // An audio record with nothing but fid and path set.
        auto plain = std::make_shared<QMReAudioEntity>();
        plain->setFid(QStringLiteral("2"));
        plain->setFilePath(QStringLiteral("/plain.wav"));
        QVERIFY(db.insertResource(silent));
        QVERIFY(db.insertResource(plain));

        const auto video = std::dynamic_pointer_cast<QMReVideoEntity>(db.getImageEntityWithFilePath(QStringLiteral("/silent.mp4")));
        QVERIFY(video);
        QVERIFY(video->audioFormat().isNull());
        QVERIFY(video->audioHz().isNull());
        QVERIFY(video->coverPath().isNull());
        QCOMPARE(video->videoFormat(), QStringLiteral("h264"));
        compareRecords(db.getImageEntityWithFilePath(QStringLiteral("/plain.wav")), plain);
        // Checked apart from compareRecords, which would accept a null cover on both sides or an
        // empty one on both.
        QVERIFY(db.getImageEntityWithFilePath(QStringLiteral("/plain.wav"))->coverPath().isNull());
    }

    void insertingAKnownPathKeepsTheRow()
    {
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        const auto first = imageRecord(QStringLiteral("/same.png"), QStringLiteral("100"), QStringLiteral("first"));
        const auto second = videoRecord(QStringLiteral("/same.png"), QStringLiteral("200"), QStringLiteral("second"));
        QVERIFY(db.insertResource(first));
        // A second insert on a stored path reports success yet adds nothing: the first row keeps
        // its kind, fid and fields.
        QVERIFY(db.insertResource(second));
        const QList<QMResourceEntityPtr> all = db.getResourceWithType(0);
        QCOMPARE(all.size(), 1);
        compareRecords(all.first(), first);
        // A null record is refused.
        QVERIFY(!db.insertResource(nullptr));
    }

    void duplicateImportsUnderConcurrency()
    {
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        constexpr int kThreads = 8;
        constexpr int kPaths = 25;
        std::vector<std::thread> threads;
        // Counted atomically because all eight threads write it; QVERIFY is not used inside the
        // threads.
        std::atomic<int> failures{0};
        for (int t = 0; t < kThreads; ++t) {
            // Captures by reference are valid because every thread is joined before this function
            // returns.
            threads.emplace_back([&db, &failures, t] {
                for (int p = 0; p < kPaths; ++p) {
                    // Each thread imports the same files in its own order.
                    const int index = (p * 7 + t * 3) % kPaths;
                    const QString path = QStringLiteral("/shared/clip%1.mp4").arg(index);
                    // An insert that loses the race to another thread's insert of the same path
                    // must still report success, and the path must be found right after the call
                    // returns.
                    if (!db.insertResource(videoRecord(path, QStringLiteral("%1-%2").arg(t).arg(index))))
                        ++failures;
                    if (!db.isSourceExistWithPath(path))
                        ++failures;
                }
            });
        }
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
        const QList<QMResourceEntityPtr> all = db.getResourceWithType(0);
        QSet<QString> paths;
        for (const auto &record : all)
            paths.insert(record->filePath());
        // One row per path: 25 rows and 25 distinct paths.
        QCOMPARE(all.size(), kPaths);
        QCOMPARE(paths.size(), kPaths);
    }

    void listsByKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("fids");
        // Kind codes as used here: 0 all, 1 audio, 2 video, 3 image; an unknown code lists
        // nothing.
        QTest::newRow("all") << 0 << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("audio") << 1 << QStringList{"2", "5"};
        QTest::newRow("video") << 2 << QStringList{"1", "4"};
        QTest::newRow("image") << 3 << QStringList{"3"};
        QTest::newRow("no such kind") << 9 << QStringList{};
    }

    void listsByKind()
    {
        QFETCH(int, type);
        QFETCH(QStringList, fids);
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        QVERIFY(db.insertResource(videoRecord("/1.mp4", "1")));
        QVERIFY(db.insertResource(audioRecord("/2.m4a", "2")));
        QVERIFY(db.insertResource(imageRecord("/3.png", "3")));
        QVERIFY(db.insertResource(videoRecord("/4.mov", "4")));
        QVERIFY(db.insertResource(audioRecord("/5.wav", "5")));
        const QList<QMResourceEntityPtr> records = db.getResourceWithType(type);
        QCOMPARE(fidsOf(records), fids);
        for (const auto &record : records) {
            // Kind 0 returns rows of their own kinds, so only filtered listings are checked
            // against the requested kind.
            if (type != 0)
                QCOMPARE(record->fileType(), type);
        }
    }

    void sortedListing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sortType");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("fids");
        // Rows (fid: name, duration, kind), inserted in fid order.
        QTest::newRow("name asc") << 0 << 0 << true << QStringList{"1700000000003", "1700000000001", "1700000000004", "1700000000002", "1700000000005"};
        QTest::newRow("name desc") << 0 << 0 << false << QStringList{"1700000000005", "1700000000002", "1700000000004", "1700000000001", "1700000000003"};
        // Video durations 01:00:00 (fid 4) and 00:01:05 (fid 1).
        QTest::newRow("video duration desc") << 2 << 1 << false << QStringList{"1700000000004", "1700000000001"};
        QTest::newRow("video duration asc") << 2 << 1 << true << QStringList{"1700000000001", "1700000000004"};
        // Audio tone at 00:00:09 comes before song at 00:03:30.
        QTest::newRow("audio duration asc") << 1 << 1 << true << QStringList{"1700000000005", "1700000000002"};
        // Rows of one kind may come in any order among themselves: compare the kinds.
        QTest::newRow("kind asc") << 0 << 2 << true << QStringList{"type 1", "type 1", "type 2", "type 2", "type 3"};
        QTest::newRow("kind desc") << 0 << 2 << false << QStringList{"type 3", "type 2", "type 2", "type 1", "type 1"};
        // This order matches both fid order and insertion order here.
        QTest::newRow("import time asc") << 0 << 3 << true << QStringList{"1700000000001", "1700000000002", "1700000000003", "1700000000004", "1700000000005"};
        QTest::newRow("import time desc") << 0 << 3 << false << QStringList{"1700000000005", "1700000000004", "1700000000003", "1700000000002", "1700000000001"};
        QTest::newRow("images by name") << 3 << 0 << true << QStringList{"1700000000003"};
        // Sort code 7 falls back to insertion order.
        QTest::newRow("unknown sort code") << 0 << 7 << true << QStringList{"1700000000001", "1700000000002", "1700000000003", "1700000000004", "1700000000005"};
        // With code -1 the descending flag still yields 1 then 4, the insertion order.
        QTest::newRow("negative sort code") << 2 << -1 << false << QStringList{"1700000000001", "1700000000004"};
    }

    void sortedListing()
    {
        QFETCH(int, type);
        QFETCH(int, sortType);
        QFETCH(bool, ascending);
        QFETCH(QStringList, fids);
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        // Names and durations are overwritten after construction so the sort keys differ from the
        // generated defaults.
        const auto v1 = videoRecord("/1.mp4", "1700000000001");
        v1->setFileName("beach.mp4");
        v1->setDuration("00:01:05");
        const auto a2 = audioRecord("/2.m4a", "1700000000002");
        a2->setFileName("song.m4a");
        a2->setDuration("00:03:30");
        const auto i3 = imageRecord("/3.png", "1700000000003");
        i3->setFileName("Alps.png");
        const auto v4 = videoRecord("/4.mp4", "1700000000004");
        v4->setFileName("party.mp4");
        v4->setDuration("01:00:00");
        const auto a5 = audioRecord("/5.wav", "1700000000005");
        a5->setFileName("tone.wav");
        a5->setDuration("00:00:09");
        for (const QMResourceEntityPtr &record : QList<QMResourceEntityPtr>{v1, a2, i3, v4, a5})
            QVERIFY(db.insertResource(record));
        const QList<QMResourceEntityPtr> sorted = db.getResourceWithType_sortType_asc(type, sortType, ascending);
        // For the kind sort only kinds are compared, since rows of one kind have no fixed order.
        if (sortType == QMDatabaseUtil::SortByType) {
            QStringList types;
            for (const auto &record : sorted)
                types.append(QStringLiteral("type %1").arg(record->fileType()));
            QCOMPARE(types, fids);
        } else {
            QCOMPARE(fidsOf(sorted), fids);
        }
    }

    void renameAndDelete()
    {
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        const auto record = videoRecord("/r.mp4", "42");
        QVERIFY(db.insertResource(record));
        const QString before = record->fileName();

        // Null and empty new names are both refused, as is a null record, and the stored name
        // stays as it was.
        QVERIFY(!db.renameResource_newName(record, QString()));
        QVERIFY(!db.renameResource_newName(record, QStringLiteral("")));
        QVERIFY(!db.renameResource_newName(nullptr, QStringLiteral("x")));
        QCOMPARE(db.getImageEntityWithFilePath("/r.mp4")->fileName(), before);

        QVERIFY(db.renameResource_newName(record, QStringLiteral("holiday")));
        QCOMPARE(db.getImageEntityWithFilePath("/r.mp4")->fileName(), QStringLiteral("holiday"));
        // Renaming changes the stored row only; the record passed in keeps its old name.
        QCOMPARE(record->fileName(), before);

        // Deleting an id matching no row reports success; the quoted id here must not match every
        // row, so the record below survives.
        QVERIFY(db.deleteResourceForId(QStringLiteral("' OR '1'='1")));
        QVERIFY(db.deleteResourceForId(QStringLiteral("no such id")));
        QVERIFY(db.isSourceExistWithPath("/r.mp4"));
        QVERIFY(db.deleteResourceForId(QStringLiteral("42")));
        QVERIFY(!db.isSourceExistWithPath("/r.mp4"));
        // After deletion the path look-up returns null.
        QVERIFY(!db.getImageEntityWithFilePath("/r.mp4"));
    }

    void otherKindsReadAsPictures()
    {
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        const auto odd = imageRecord("/odd", "7");
        // Kind 0 is outside the audio, video and image codes used elsewhere; such a row still
        // reads back as an image entity and keeps kind 0.
        odd->setFileType(0);
        QVERIFY(db.insertResource(odd));
        const auto back = db.getImageEntityWithFilePath("/odd");
        QVERIFY(std::dynamic_pointer_cast<QMReImageEntity>(back));
        QCOMPARE(back->fileType(), 0);
        QCOMPARE(std::dynamic_pointer_cast<QMReImageEntity>(back)->imagePix(), odd->imagePix());
    }

    void statementsArePreparedOnce()
    {
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        // One round touches every call shape: three inserts, existence and path look-ups, rename,
        // two plain listings, eight sorted listings and a delete.
        const auto round = [&db](int n) {
            const QString path = QStringLiteral("/round/%1.mp4").arg(n);
            QVERIFY(db.insertResource(videoRecord(path, QString::number(n))));
            QVERIFY(db.insertResource(audioRecord(path + QStringLiteral(".m4a"), QString::number(n) + "a")));
            QVERIFY(db.insertResource(imageRecord(path + QStringLiteral(".png"), QString::number(n) + "i")));
            QVERIFY(db.isSourceExistWithPath(path));
            QVERIFY(db.getImageEntityWithFilePath(path));
            QVERIFY(db.renameResource_newName(db.getImageEntityWithFilePath(path), QStringLiteral("renamed")));
            QVERIFY(!db.getResourceWithType(0).isEmpty());
            QVERIFY(!db.getResourceWithType(2).isEmpty());
            for (int sort = 0; sort < 4; ++sort) {
                QVERIFY(!db.getResourceWithType_sortType_asc(0, sort, true).isEmpty());
                QVERIFY(!db.getResourceWithType_sortType_asc(1, sort, false).isEmpty());
            }
            // Only the image row is deleted, so the video and audio rows keep the listings above
            // non-empty in later rounds.
            QVERIFY(db.deleteResourceForId(QString::number(n) + "i"));
        };
        round(1);
        // The count after the first round covers every statement the round needs.
        const int afterOne = db.preparedStatementCount();
        QVERIFY(afterOne > 0);
        for (int n = 2; n < 30; ++n)
            round(n);
        // Twenty-eight more rounds with different values must not add statements.
        QCOMPARE(db.preparedStatementCount(), afterOne);
    }

    void rowsSurviveReopening()
    {
        QVERIFY(QMDatabaseUtil::instance().insertResource(audioRecord("/keep.mp3", "9")));
        // After the reset, instance() opens the file again from disk, so reading fid "9" back
        // shows the row was stored in the file.
        QMDatabaseUtil::resetForTests();
        QCOMPARE(fidsOf(QMDatabaseUtil::instance().getResourceWithType(1)), QStringList{"9"});
    }

    void unusableDatabaseGivesEmptyAnswers_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("folder in the way") << "folder";
        QTest::newRow("not a database") << "garbage";
    }

    void unusableDatabaseGivesEmptyAnswers()
    {
        QFETCH(QString, damage);
        if (damage == QLatin1String("folder")) {
            // A directory at the database file's path so it cannot be opened as a file.
            QVERIFY(QDir().mkpath(databaseFile()));
        } else {
            QFile file(databaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of one repeated value, which the library cannot accept as a database.
            file.write(QByteArray(4096, '\x5a'));
        }
        // Opening leaves one line saying why, and every refused unit of work one more.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^library database: (cannot open|cannot prepare|cannot create)")));
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        // Opening must fail without replacing the damaged path.
        QVERIFY(!db.isOpen());
        const QRegularExpression refused(QStringLiteral("^library database: not open, not run: "));
        // Nine refusals: two for the insert, then one each for the existence check, the path
        // look-up, both plain listings, the sorted listing, the delete and the rename; QtTest
        // fails the test if an ignored message never arrives.
        for (int line = 0; line < 9; ++line) // the insert refuses its look-up and its write
            QTest::ignoreMessage(QtWarningMsg, refused);
        const auto record = videoRecord("/x.mp4", "1");
        // Every call on an unopened database answers false, null or empty.
        QVERIFY(!db.insertResource(record));
        QVERIFY(!db.isSourceExistWithPath("/x.mp4"));
        QVERIFY(!db.getImageEntityWithFilePath("/x.mp4"));
        QVERIFY(db.getResourceWithType(0).isEmpty());
        QVERIFY(db.getResourceWithType(2).isEmpty());
        QVERIFY(db.getResourceWithType_sortType_asc(0, 0, true).isEmpty());
        QVERIFY(!db.deleteResourceForId("1"));
        QVERIFY(!db.renameResource_newName(record, "name"));
        // The damaged file is left for the user; nothing was written over it.
        if (damage == QLatin1String("garbage")) {
            QFile file(databaseFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file still holds exactly the 4096 bytes written above.
            QCOMPARE(file.readAll(), QByteArray(4096, '\x5a'));
        }
    }
};

OVRIN_TEST_MAIN(tst_QMDatabaseUtil)
#include "tst_QMDatabaseUtil.moc"
