/*
 * Tests QMMediaLibrary against a database freshly emptied before each test. The cases cover
 * choosing a kind and a sort, removing a record together with its files, turning dropped paths
 * into an import plan, selecting the records of a finished import batch, and picking a track for a
 * record. Most tests store the same three records through storeThree, so expected orders refer to
 * c.png, a.mp4 and b.mp3 with ids 1001 to 1003.
 */
#include "Model/QMDatabaseUtil.h"
#include "Model/QMMediaLibrary.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/LibraryRecords.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppFolders.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(QMMediaLibrary::Import)

namespace {

using LibraryRecords::fileNames;


// Creates the parent folders, then writes a single byte. Returns true only when the file opened
// and that byte was written, so a failed mkpath shows up as a failed open.
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class tst_QMMediaLibrary : public QObject
{
    Q_OBJECT

    void storeThree()
    {
        // Stored in this order: c.png as an image, a.mp4 as a video, b.mp3 as audio; the category
        // 0 listing keeps this order.
        QMDatabaseUtil &db = QMDatabaseUtil::instance();
        db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeImage, QStringLiteral("1001"), QStringLiteral("c.png")));
        db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeVideo, QStringLiteral("1002"), QStringLiteral("a.mp4"),
                                        QStringLiteral("00:10:00")));
        db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeAudio, QStringLiteral("1003"), QStringLiteral("b.mp3"),
                                        QStringLiteral("00:09:59")));
    }

private slots:
    void init()
    {
        UserDefaults::standardUserDefaults().resetForTests();
        QMDatabaseUtil::resetForTests();
        // The first reset and instance() give the path of the database file, which is deleted; the
        // second reset lets the next instance() start with no file at all.
        QFile::remove(QMDatabaseUtil::instance().databasePath());
        QMDatabaseUtil::resetForTests();
    }

    void cleanup() { QMDatabaseUtil::resetForTests(); }

    // Kinds and sorts as the view's menus choose them, read through the database.
    void kindsAndSorts()
    {
        storeThree();
        QMMediaLibrary library;
        QVERIFY(library.records().isEmpty()); // nothing is read before it is asked
        QVERIFY(library.showCategory(0));
        QCOMPARE(fileNames(library.records()), (QStringList{"c.png", "a.mp4", "b.mp3"}));
        QVERIFY(library.sortBy(0));
        QCOMPARE(fileNames(library.records()), (QStringList{"a.mp4", "b.mp3", "c.png"}));
        // Sort method 1 reverses the key-0 order: a, b, c becomes c, b, a.
        QVERIFY(library.setSortMethod(1));
        QCOMPARE(fileNames(library.records()), (QStringList{"c.png", "b.mp3", "a.mp4"}));
        QVERIFY(library.showCategory(1));
        QCOMPARE(fileNames(library.records()), QStringList{"b.mp3"});
        // Out-of-range choices change nothing.
        QVERIFY(!library.showCategory(4));
        QVERIFY(!library.sortBy(-1));
        QVERIFY(!library.setSortMethod(2));
        QCOMPARE(library.category(), 1);
        QCOMPARE(library.sortKey(), 0);
        QCOMPARE(library.sortMethod(), 1);
        // A reload keeps the kind and the sort and sees what was stored meanwhile.
        QMDatabaseUtil::instance().insertResource(
            LibraryRecords::record(QMResourceEntity::FileTypeAudio, QStringLiteral("1004"), QStringLiteral("d.wav")));
        library.reload();
        // Under category 1 with method 1, the newly stored d.wav comes before b.mp3.
        QCOMPARE(fileNames(library.records()), (QStringList{"d.wav", "b.mp3"}));
        // Ids are answered in the order given, and an id with no record, here gone, is skipped
        // rather than leaving a gap.
        QCOMPARE(fileNames(library.recordsWithIds({"1003", "gone", "1004"})), (QStringList{"b.mp3", "d.wav"}));
        // Indexes count within the current list d.wav, b.mp3; 1001 is the image, which category 1
        // does not show, so it answers -1.
        QCOMPARE(library.indexOfId(QStringLiteral("1003")), 1);
        QCOMPARE(library.indexOfId(QStringLiteral("1001")), -1);
    }

    // A removal takes the row, the thumbnail folder and the cover (only inside the cover folder) and
    // leaves the other records alone.
    void removalTakesThumbnailsAndCover_data()
    {
        QTest::addColumn<QString>("cover"); // "inside", "outside", "by id" or "none"
        QTest::addColumn<bool>("coverGoes");
        QTest::newRow("its own cover") << "inside" << true;
        QTest::newRow("a picture elsewhere named as cover") << "outside" << false;
        QTest::newRow("no cover path: the cover its id names") << "by id" << true;
    }

    void removalTakesThumbnailsAndCover()
    {
        QFETCH(QString, cover);
        QFETCH(bool, coverGoes);
        storeThree();
        QMMediaLibrary library;
        library.showCategory(0);
        QMResourceEntityPtr doomed = library.records().at(1); // a.mp4, id 1002
        QMResourceEntityPtr kept = library.records().at(0);
        // Each record's thumbnails sit in a folder named by the md5 of its file path; the kept
        // record's folder shows that removal touches only the removed record's folder.
        const QString thumbs = QDir(AppFolders::pathForThumbDir()).filePath(NSStringExtension::md5(doomed->filePath()));
        const QString keptThumbs = QDir(AppFolders::pathForThumbDir()).filePath(NSStringExtension::md5(kept->filePath()));
        QVERIFY(writeFile(thumbs + QStringLiteral("/0.jpg")));
        QVERIFY(writeFile(keptThumbs + QStringLiteral("/0.jpg")));
        QString coverFile;
        if (cover == QLatin1String("inside"))
            coverFile = QDir(AppFolders::pathForCoverDir()).filePath(QStringLiteral("a-cover.jpg"));
        else if (cover == QLatin1String("outside"))
            coverFile = TestEnvironment::home() + QStringLiteral("/Pictures/precious.jpg");
        else
            coverFile = QDir(AppFolders::pathForCoverDir()).filePath(QStringLiteral("1002.jpg"));
        QVERIFY(writeFile(coverFile));
        // The cover path is set only on the record object taken from the list, not written to the
        // database; the by-id row leaves it empty.
        doomed->setCoverPath(cover == QLatin1String("by id") ? QString() : coverFile);

        QVERIFY(library.removeFirstWithPath(doomed->filePath()));
        QCOMPARE(fileNames(library.records()), (QStringList{"c.png", "b.mp3"}));
        QVERIFY(!QFileInfo::exists(thumbs));
        QVERIFY(QFileInfo::exists(keptThumbs));
        // For the by-id row, the file removed is 1002.jpg, named from the doomed record's id.
        QCOMPARE(!QFileInfo::exists(coverFile), coverGoes);
        // Reloading shows the row is gone from the database, not only from the list in memory.
        library.reload();
        QCOMPARE(fileNames(library.records()), (QStringList{"c.png", "b.mp3"}));
        // A second removal of the same path, and a removal with an empty path, both find nothing
        // and return false.
        QVERIFY(!library.removeFirstWithPath(doomed->filePath()));
        QVERIFY(!library.removeFirstWithPath(QString()));
    }

    // What a drop or a choice imports: each accepted file alone, each folder's files as one list.
    void importPlan()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString picture = dir.filePath(QStringLiteral("a.PNG"));
        const QString sound = dir.filePath(QStringLiteral("b.mp3"));
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        const QString folder = dir.filePath(QStringLiteral("shoot"));
        const QString inner = folder + QStringLiteral("/c.mov");
        for (const QString &path : {picture, sound, text, inner})
            QVERIFY(writeFile(path));
        const QStringList dropped{text, picture, folder, sound};
        // notes.txt is left out; the upper-case .PNG and the folder stay, in the order they were
        // dropped.
        QCOMPARE(QMMediaLibrary::usableFileList(dropped), (QStringList{picture, folder, sound}));
        const QList<QMMediaLibrary::Import> plan = QMMediaLibrary::importPlan(dropped);
        QCOMPARE(plan.size(), 3);
        // A single file becomes a plan of one path with asList false; the folder becomes one plan
        // with asList true holding the files found inside it.
        QCOMPARE(plan.at(0), (QMMediaLibrary::Import{false, {picture}}));
        QVERIFY(plan.at(1).asList);
        QVERIFY(plan.at(1).paths.contains(inner));
        QCOMPARE(plan.at(2), (QMMediaLibrary::Import{false, {sound}}));
        // A drop with nothing usable gives an empty plan.
        QVERIFY(QMMediaLibrary::importPlan({text}).isEmpty());
    }

    // The files of a batch of imports are selected once the last of them ended, after the reload.
    void importedRecordsAreSelectedOnceTheBatchEnds()
    {
        QMMediaLibrary library;
        library.importStarted();
        library.importStarted();
        // Two imports are running, so the first end returns false and the batch is not over.
        QVERIFY(!library.importEnded({QStringLiteral("/media/a.mp4")}));
        QVERIFY(library.selectionAfterImports().isEmpty()); // one still runs
        QVERIFY(library.importEnded({QStringLiteral("/media/b.mp3")}));
        // Records are stored and the list loaded only after the batch ended, so the selection is
        // worked out when it is asked for.
        storeThree();
        library.showCategory(0);
        // The values are the positions of a.mp4 and b.mp3 in the category 0 list c.png, a.mp4,
        // b.mp3.
        QCOMPARE(library.selectionAfterImports(), (QList<qint64>{1, 2}));
        QVERIFY(library.selectionAfterImports().isEmpty()); // forgotten once given
    }

    void trackOfARecord()
    {
        QCOMPARE(QMMediaLibrary::trackFor(LibraryRecords::record(QMResourceEntity::FileTypeAudio, "1", "s.m4a")),
                 QMAVTrackCode::Audio);
        QCOMPARE(QMMediaLibrary::trackFor(LibraryRecords::record(QMResourceEntity::FileTypeVideo, "2", "v.mov")),
                 QMAVTrackCode::MainVideo);
        // A picture goes to the main video track, the same as a video.
        QCOMPARE(QMMediaLibrary::trackFor(LibraryRecords::record(QMResourceEntity::FileTypeImage, "3", "p.heic")),
                 QMAVTrackCode::MainVideo);
    }
};

OVRIN_TEST_MAIN(tst_QMMediaLibrary)
#include "tst_QMMediaLibrary.moc"
