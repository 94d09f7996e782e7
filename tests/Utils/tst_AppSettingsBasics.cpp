/*
 * Tests the static settings helpers in AppSettings, QMUserDefaultKit and CommUtils against a
 * shared user-defaults store and against folders that lie under the test home. Before every test,
 * init clears the defaults store, empties the desktop folder, deletes the application support
 * folder and clears the drag-out flag, so each test sees empty defaults and only the files it
 * places itself. Data-driven slots pair a *_data table with a slot that pulls each column through
 * QFETCH. The round-trip rows carry their writer and reader as std::function values. Folder tests
 * check both the returned path and that the folder really exists on disk.
 */
#include "TestSupport/TestEnvironment.h"

#include "Engine/Comm/CommUtils.h"
#include "Platform/StandardFolders.h"
#include "Platform/UserDefaults.h"
#include "Utils/AppSettings.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

// These registrations let std::function values serve as QTest column types and be pulled out again
// with QFETCH.
Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<QVariant()>)
Q_DECLARE_METATYPE(std::function<QString()>)

namespace {

// Creates an empty file at path, making any missing parent folders first; a failed open records a
// test failure and returns from touch only.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opening write-only creates the file or cuts it to zero length; the QFile closes it when it
    // goes out of scope.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

class AppSettingsBasicsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Clears every stored key, so each test starts from the values given when nothing is
        // stored.
        UserDefaults::standardUserDefaults().resetForTests();
        // The desktop is emptied and made again so the project-naming rows see only the entries
        // they place.
        QDir(AppSettings::desktopDir()).removeRecursively();
        QDir().mkpath(AppSettings::desktopDir());
        // Deleting the support tree lets the subfolder tests see their folders made from scratch,
        // and lets supportFolderLiesInTheDataFolder check that the path alone creates nothing.
        QDir(AppSettings::applicationSupportDir()).removeRecursively();
        // The drag-out flag keeps its value between calls, so it is set back here for each test.
        AppSettings::setSourceIsDraggingOut(false);
    }

    // With no keys stored, save time reads as the text "5", exit on close as true, the recovery
    // path as empty text, frame ratio as -1, first launch as true and volume as 100.
    void emptyDefaultsGiveTheDocumentedValues()
    {
        QCOMPARE(AppSettings::getSaveTime(), QStringLiteral("5"));
        QCOMPARE(AppSettings::closeWindowExitProgram(), true);
        QCOMPARE(AppSettings::defoultSaveWork(), QStringLiteral(""));
        QCOMPARE(AppSettings::defaultFrameRatio(), -1);
        QCOMPARE(AppSettings::isFirstLaunch(), true);
        QCOMPARE(AppSettings::getPlayVolum(), 100);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(UserDefaultKeys::FileLists, {}),
                 QVariantList());
        QCOMPARE(AppSettings::isSourceDraggingOut(), false);
    }

    // Each row holds a writer, a reader, the value the reader must give back and the key the
    // writer must have stored.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<std::function<void()>>("write");
        QTest::addColumn<std::function<QVariant()>>("read");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("key");

        QTest::newRow("save time") << std::function<void()>([] { AppSettings::saveTime(QStringLiteral("10")); })
                                   << std::function<QVariant()>([] { return QVariant(AppSettings::getSaveTime()); })
                                   << QVariant(QStringLiteral("10")) << UserDefaultKeys::KSaveTime;
        QTest::newRow("exit program NO")
            << std::function<void()>([] { AppSettings::setCloseWindowExitProgra(false); })
            << std::function<QVariant()>([] { return QVariant(AppSettings::closeWindowExitProgram()); })
            << QVariant(false) << UserDefaultKeys::KExitProgram;
        // 0 differs from the -1 given when nothing is stored, so this row shows that a stored zero
        // is read back, not treated as missing.
        QTest::newRow("frame ratio 0")
            << std::function<void()>([] { AppSettings::setDefaultFrameRatio(0); })
            << std::function<QVariant()>([] { return QVariant(AppSettings::defaultFrameRatio()); })
            << QVariant(0) << UserDefaultKeys::KFrameRatio;
        QTest::newRow("frame ratio 4")
            << std::function<void()>([] { AppSettings::setDefaultFrameRatio(4); })
            << std::function<QVariant()>([] { return QVariant(AppSettings::defaultFrameRatio()); })
            << QVariant(4) << UserDefaultKeys::KFrameRatio;
        // Likewise a stored volume of 0 must not fall back to 100.
        QTest::newRow("volume 0") << std::function<void()>([] { AppSettings::setPlayVolum(0); })
                                  << std::function<QVariant()>([] { return QVariant(AppSettings::getPlayVolum()); })
                                  << QVariant(0) << UserDefaultKeys::playVolum;
        QTest::newRow("first launch handled")
            << std::function<void()>([] {
                   QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
               })
            << std::function<QVariant()>([] { return QVariant(AppSettings::isFirstLaunch()); }) << QVariant(false)
            << UserDefaultKeys::finstLunch;
    }
    void settingsRoundTrip()
    {
        QFETCH(std::function<void()>, write);
        QFETCH(std::function<QVariant()>, read);
        QFETCH(QVariant, expected);
        QFETCH(QString, key);
        // Writes, reads back, then checks that the value sits under exactly the expected key in
        // the standard store.
        write();
        QCOMPARE(read(), expected);
        QVERIFY(UserDefaults::standardUserDefaults().containsKey(key));
    }

    // The key is stored with its trailing blank, exactly as written: the trimmed form is absent,
    // and the backing file already holds the key text with the blank right after the save.
    void keysAreStoredLetterForLetter()
    {
        QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        QVERIFY(defaults.containsKey(QStringLiteral("finstLunch ")));
        QVERIFY(!defaults.containsKey(QStringLiteral("finstLunch")));
        QFile file(defaults.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<key>finstLunch </key>"));
    }

    // An integer stored under the save-time key is read as its decimal text, so 15 comes back as
    // "15".
    void saveTimeReadsANumberAsItsText()
    {
        QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(UserDefaultKeys::KSaveTime, 15);
        QCOMPARE(AppSettings::getSaveTime(), QStringLiteral("15"));
    }

    // pathForFile makes the File folder, so the project file can be placed in it; reading twice
    // shows that the read keeps a pointer to a file that exists.
    void recoveryPointerToAnExistingFileIsKept()
    {
        const QString project = AppSettings::pathForFile() + QStringLiteral("/tempFile.ve");
        touch(project);
        AppSettings::setDefoultSavework(project);
        QCOMPARE(AppSettings::defoultSaveWork(), project);
        QCOMPARE(AppSettings::defoultSaveWork(), project);
    }

    // Once the file is gone, the read gives empty text and also rewrites the stored value as empty
    // text, so the key stays with "" rather than being removed.
    void recoveryPointerToADeletedFileIsCleared()
    {
        const QString project = AppSettings::pathForFile() + QStringLiteral("/tempFile.ve");
        touch(project);
        AppSettings::setDefoultSavework(project);
        QVERIFY(QFile::remove(project));
        QCOMPARE(AppSettings::defoultSaveWork(), QStringLiteral(""));
        QCOMPARE(UserDefaults::standardUserDefaults().objectForKey(UserDefaultKeys::KDefoultSaveFilePath),
                 QVariant(QStringLiteral("")));
    }

    // Clearing stores empty text under the key rather than deleting it.
    void clearDefoultSaveStoresTheEmptyText()
    {
        AppSettings::setDefoultSavework(QStringLiteral("/somewhere.ve"));
        AppSettings::clearDefoultSave();
        QCOMPARE(UserDefaults::standardUserDefaults().objectForKey(UserDefaultKeys::KDefoultSaveFilePath),
                 QVariant(QStringLiteral("")));
    }

    void dragOutFlag()
    {
        AppSettings::setSourceIsDraggingOut(true);
        QVERIFY(AppSettings::isSourceDraggingOut());
        AppSettings::setSourceIsDraggingOut(false);
        QVERIFY(!AppSettings::isSourceDraggingOut());
    }

    // The support folder is the platform support folder plus one fixed subfolder; asking for the
    // path does not create it, since init deleted it.
    void supportFolderLiesInTheDataFolder()
    {
        QCOMPARE(AppSettings::applicationSupportDir(), StandardFolders::applicationSupport() + QStringLiteral("/Pelorin"));
        QVERIFY(AppSettings::applicationSupportDir().startsWith(TestEnvironment::home()));
        QVERIFY(!QFileInfo::exists(AppSettings::applicationSupportDir()));
    }

    void subFoldersAreCreatedWithParentsOnEveryCall_data()
    {
        QTest::addColumn<std::function<QString()>>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("database") << std::function<QString()>(&AppSettings::pathForDBDir) << "database";
        QTest::newRow("cover") << std::function<QString()>(&AppSettings::pathForCoverDir) << "cover";
        QTest::newRow("thumb") << std::function<QString()>(&AppSettings::pathForThumbDir) << "thumb";
        QTest::newRow("srcthumb") << std::function<QString()>(&AppSettings::pathForSourceThumbDir) << "srcthumb";
        QTest::newRow("Animation") << std::function<QString()>(&AppSettings::pathForSourceAnimation) << "Animation";
        QTest::newRow("File") << std::function<QString()>(&AppSettings::pathForFile) << "File";
    }
    // Each accessor returns support folder + '/' + name and makes the folder with any missing
    // parents; after the whole support tree is deleted, the second call makes both again.
    void subFoldersAreCreatedWithParentsOnEveryCall()
    {
        QFETCH(std::function<QString()>, folder);
        QFETCH(QString, name);
        const QString expected = AppSettings::applicationSupportDir() + QLatin1Char('/') + name;
        QCOMPARE(folder(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QVERIFY(QDir(AppSettings::applicationSupportDir()).removeRecursively());
        QCOMPARE(folder(), expected);
        QVERIFY(QFileInfo(expected).isDir());
    }

    // The top folder below documents is removed first, so the call must create all three nested
    // levels itself.
    void exportFolderIsCreatedUnderDocuments()
    {
        const QString expected = StandardFolders::documents() + QStringLiteral("/Corvane/Ovrin/Output");
        QDir(StandardFolders::documents() + QStringLiteral("/Corvane")).removeRecursively();
        QCOMPARE(AppSettings::exportFileDir(), expected);
        QVERIFY(QFileInfo(expected).isDir());
    }

    void folderCreationFailureStillGivesThePath()
    {
        // A file where the support folder should be: nothing can be created below it.
        QDir().mkpath(StandardFolders::applicationSupport());
        // A plain file at the support path makes every folder below it impossible to create, yet
        // the accessor still returns the expected path.
        touch(AppSettings::applicationSupportDir());
        QCOMPARE(AppSettings::pathForCoverDir(), AppSettings::applicationSupportDir() + QStringLiteral("/cover"));
        QVERIFY(!QFileInfo::exists(AppSettings::pathForCoverDir()));
        // Removes the blocking file so the support path is free for later tests.
        QFile::remove(AppSettings::applicationSupportDir());
    }

    // A row with empty expectedRelative must be refused: the call returns an empty path and
    // creates nothing outside Temp.
    void tempFolderPaths_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("expectedRelative"); // to the Temp folder; empty: refused
        QTest::newRow("plain") << "scratch" << "scratch";
        QTest::newRow("nested") << "a/b" << "a/b";
        // Resolved from documents/…/Temp, "../../escape" would land two levels up, in the folder
        // checked on the refused branch, so it must be refused.
        QTest::newRow("climbs out") << "../../escape" << "";
        QTest::newRow("absolute") << "/tmp/elsewhere" << "";
    }
    void tempFolderPaths()
    {
        QFETCH(QString, component);
        QFETCH(QString, expectedRelative);
        const QString temp = StandardFolders::documents() + QStringLiteral("/Corvane/Ovrin/Temp");
        const QString path = AppSettings::tempFilePathByAppendingPathComponent(component);
        if (expectedRelative.isEmpty()) {
            QVERIFY(path.isEmpty());
            QVERIFY(!QFileInfo::exists(StandardFolders::documents() + QStringLiteral("/Corvane/escape")));
        } else {
            QCOMPARE(path, temp + QLatin1Char('/') + expectedRelative);
            // An accepted component is created as a folder, nested levels included.
            QVERIFY(QFileInfo(path).isDir());
        }
    }

    void standardFolders()
    {
        // Each folder accessor returns the platform standard folder unchanged, and these lie under
        // the test home.
        QCOMPARE(AppSettings::desktopDir(), StandardFolders::desktop());
        QCOMPARE(AppSettings::documentDir(), StandardFolders::documents());
        QCOMPARE(AppSettings::downloadDir(), StandardFolders::downloads());
        QVERIFY(AppSettings::desktopDir().startsWith(TestEnvironment::home()));
    }

    // The result is VideoEdit_N for the first N from start whose VideoEdit_N.ve is absent on the
    // desktop; another extension does not block, a folder with the .ve name does, and numbers
    // below start are never checked.
    void projectNamesSkipExistingDesktopFiles_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty desktop") << QStringList{} << 1 << "VideoEdit_1";
        QTest::newRow("1 and 2 taken") << QStringList{"VideoEdit_1.ve", "VideoEdit_2.ve"} << 1 << "VideoEdit_3";
        QTest::newRow("only 2 taken") << QStringList{"VideoEdit_2.ve"} << 1 << "VideoEdit_1";
        QTest::newRow("other extension free") << QStringList{"VideoEdit_1.mp4"} << 1 << "VideoEdit_1";
        QTest::newRow("folder of that name blocks") << QStringList{"VideoEdit_1.ve/"} << 1 << "VideoEdit_2";
        QTest::newRow("starts at the given number") << QStringList{"VideoEdit_1.ve"} << 5 << "VideoEdit_5";
    }
    void projectNamesSkipExistingDesktopFiles()
    {
        QFETCH(QStringList, existing);
        QFETCH(int, start);
        QFETCH(QString, expected);
        const QString desktop = AppSettings::desktopDir();
        for (const QString &name : existing) {
            // A trailing slash in a row marks an entry to create as a folder instead of a file.
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(QDir().mkpath(desktop + QLatin1Char('/') + name));
            else
                touch(desktop + QLatin1Char('/') + name);
        }
        QCOMPARE(AppSettings::sorceFileNameCount(start), expected);
    }

    // A number is always inserted before the last extension, from start upward, skipping taken
    // names; the unnumbered file never counts, so "my.video.m4a" gives "my.video_1.m4a" and "clip"
    // gives "clip_1".
    void exportPathsAreNumbered_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number always added") << QStringList{} << "MyVideo.mp4" << 1 << "MyVideo_1.mp4";
        QTest::newRow("original present does not matter") << QStringList{"MyVideo.mp4"} << "MyVideo.mp4" << 1
                                                           << "MyVideo_1.mp4";
        QTest::newRow("_1 present") << QStringList{"MyVideo_1.mp4"} << "MyVideo.mp4" << 1 << "MyVideo_2.mp4";
        QTest::newRow("_1 and _2 present") << QStringList{"MyVideo_1.mp4", "MyVideo_2.mp4"} << "MyVideo.mp4" << 1
                                           << "MyVideo_3.mp4";
        QTest::newRow("gap is used") << QStringList{"MyVideo_2.mp4"} << "MyVideo.mp4" << 1 << "MyVideo_1.mp4";
        QTest::newRow("from a count") << QStringList{} << "MyVideo.mp4" << 7 << "MyVideo_7.mp4";
        QTest::newRow("dotted name") << QStringList{} << "my.video.m4a" << 1 << "my.video_1.m4a";
        QTest::newRow("no extension, no trailing dot") << QStringList{} << "clip" << 1 << "clip_1";
        // "%1" in a name stays as written and is never filled in like a format argument.
        QTest::newRow("percent signs stay") << QStringList{} << "a%1b.mp4" << 1 << "a%1b_1.mp4";
    }
    void exportPathsAreNumbered()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, path);
        QFETCH(int, start);
        QFETCH(QString, expected);
        // Each row gets its own temporary folder, deleted when dir is destroyed.
        QTemporaryDir dir;
        for (const QString &name : existing)
            touch(dir.filePath(name));
        QCOMPARE(AppSettings::exportFilePath_withCount(dir.filePath(path), start), dir.filePath(expected));
        // exportFilePath gives the same result as the counted form started at 1, so it is only
        // compared on rows that start at 1.
        if (start == 1)
            QCOMPARE(AppSettings::exportFilePath(dir.filePath(path)), dir.filePath(expected));
    }

    // Title and key are joined with enough blanks to make 30 UTF-16 units: "copy" (4) plus "⌘+C"
    // (3) gets 23 blanks; 26 + 3 gets one blank, 27 + 3 none, and 29 + 3 is left at 32 without
    // cutting.
    void menuTitlesArePaddedTo30Units_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("copy") << "copy" << QString::fromUtf8("⌘+C")
                              << QStringLiteral("copy") + QString(23, QLatin1Char(' ')) + QString::fromUtf8("⌘+C");
        QTest::newRow("29 + 3, no blank") << QString(29, QLatin1Char('t')) << "Del" << QString(29, QLatin1Char('t')) + "Del";
        QTest::newRow("27 + 3, no blank") << QString(27, QLatin1Char('t')) << "Del" << QString(27, QLatin1Char('t')) + "Del";
        QTest::newRow("26 + 3, one blank") << QString(26, QLatin1Char('t')) << "Del"
                                           << QString(26, QLatin1Char('t')) + " Del";
        // Two empty texts give 30 blanks.
        QTest::newRow("both empty") << "" << "" << QString(30, QLatin1Char(' '));
        // A character outside the basic plane counts as two units.
        QTest::newRow("surrogate pair") << QString::fromUtf8("😀") << "V" << QString::fromUtf8("😀") + QString(27, QLatin1Char(' ')) + "V";
    }
    void menuTitlesArePaddedTo30Units()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString result = AppSettings::title_withKeyString(title, key);
        QCOMPARE(result, expected);
    }

    // getAllFilesAtFolderPath lists, in name order, the top-level files and links to files,
    // leaving out hidden files, broken links, links to folders and subfolder contents;
    // allFilesAtPath adds hidden files.
    void folderListings()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral(".hidden")));
        touch(dir.filePath(QStringLiteral("a.mp4")));
        touch(dir.filePath(QStringLiteral("c.wav")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("b"))));
        touch(dir.filePath(QStringLiteral("b/inner.mp4")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("a.mp4")), dir.filePath(QStringLiteral("link.mp4"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("broken.mp4"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("b")), dir.filePath(QStringLiteral("folderlink"))));

        QCOMPARE(AppSettings::getAllFilesAtFolderPath(dir.path()),
                 (QStringList{dir.filePath("a.mp4"), dir.filePath("c.wav"), dir.filePath("link.mp4")}));
        QCOMPARE(AppSettings::allFilesAtPath(dir.path()),
                 (QStringList{dir.filePath(".hidden"), dir.filePath("a.mp4"), dir.filePath("c.wav"),
                              dir.filePath("link.mp4")}));
        // A missing folder or an empty path yields an empty list.
        QCOMPARE(AppSettings::getAllFilesAtFolderPath(dir.filePath(QStringLiteral("nothing here"))), QStringList());
        QCOMPARE(AppSettings::allFilesAtPath(QString()), QStringList());
    }

    // CreateDirectoryAtPath makes nested folders, succeeds when the folder already exists and
    // fails for an empty path or below a file; FileExist holds for files and folders but not for
    // empty or missing paths.
    void commUtils()
    {
        QTemporaryDir dir;
        const QString deep = dir.filePath(QStringLiteral("x/y/z"));
        QVERIFY(CommUtils::CreateDirectoryAtPath(deep));
        QVERIFY(QFileInfo(deep).isDir());
        QVERIFY(CommUtils::CreateDirectoryAtPath(deep)); // already there
        QVERIFY(!CommUtils::CreateDirectoryAtPath(QString()));
        QVERIFY(CommUtils::FileExist(deep));
        QVERIFY(!CommUtils::FileExist(QString()));
        QVERIFY(!CommUtils::FileExist(dir.filePath(QStringLiteral("none"))));
        touch(dir.filePath(QStringLiteral("file")));
        QVERIFY(CommUtils::FileExist(dir.filePath(QStringLiteral("file"))));
        QVERIFY(!CommUtils::CreateDirectoryAtPath(dir.filePath(QStringLiteral("file/sub"))));
    }
};

OVRIN_TEST_MAIN(AppSettingsBasicsTest)
#include "tst_AppSettingsBasics.moc"
