/*
 * Exercises ToolFile's file helpers against a temporary folder that cleanup empties after every
 * test function and data row. The tests cover writing only into existing files, existence and
 * creation checks, move, copy and remove with error reporting, recursive listings, attributes,
 * size text and name splitting. Actions that leave the process, such as opening web addresses,
 * revealing files, opening with an installed application and playing sounds, are observed through
 * a FakeSystemServices that records each request. These tests therefore assert both the returned
 * value and exactly what reached the service layer.
 */
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/SpecialPaths.h"
#include "TestSupport/TestEnvironment.h"

#include "Utils/ToolFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Creates any missing parent folders first, so tests can write nested paths in one step. If the
// open fails, QVERIFY2 returns only from this helper: the test is marked failed but goes on.
void writeToolFile(const QString &path, const QByteArray &content = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// Gives an empty array both for an empty file and for one that cannot be opened, so callers
// compare it only against non-empty content or check existence separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ToolFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void cleanup()
    {
        // removeRecursively deletes the temporary folder itself, so mkpath recreates it; without
        // that, the next test would write into a path that no longer exists.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void writingNeverCreatesAFile_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("append") << true;
        QTest::newRow("replace") << false;
    }
    void writingNeverCreatesAFile()
    {
        QFETCH(bool, append);
        // In either mode, a missing target, a folder or an empty path fails, and the missing file
        // must not appear afterwards.
        QVERIFY(!ToolFile::writeData_toFile_append("data", path("missing.txt"), append));
        QVERIFY(!QFileInfo::exists(path("missing.txt")));
        QVERIFY(QDir().mkpath(path("folder")));
        QVERIFY(!ToolFile::writeData_toFile_append("data", path("folder"), append));
        QVERIFY(!ToolFile::writeData_toFile_append("data", QString(), append));
    }

    void appendAndReplace()
    {
        writeToolFile(path("f.txt"), "one\n");
        QVERIFY(ToolFile::writeData_toFile_append("two\n", path("f.txt"), true));
        QCOMPARE(readFile(path("f.txt")), QByteArray("one\ntwo\n"));
        QVERIFY(ToolFile::writeData_toFile_append("new", path("f.txt"), false));
        QCOMPARE(readFile(path("f.txt")), QByteArray("new"));
        // Replacing with empty data still succeeds and truncates the file to zero bytes.
        QVERIFY(ToolFile::writeData_toFile_append(QByteArray(), path("f.txt"), false));
        QCOMPARE(QFileInfo(path("f.txt")).size(), 0);
    }

    void imagesAreWrittenAsPng()
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(ToolFile::writeImage_toFile(image, path("p.png")));
        const QImage back(path("p.png"));
        QCOMPARE(back.size(), QSize(4, 3));
        // Reading one pixel back shows that the colour survived the PNG round trip unchanged.
        QCOMPARE(QColor(back.pixel(1, 1)), QColor(Qt::red));
        QVERIFY(!ToolFile::writeImage_toFile(QImage(), path("null.png")));
        // The writer does not create missing folders.
        QVERIFY(!ToolFile::writeImage_toFile(image, path("no/such/folder/p.png")));
    }

    void existence()
    {
        writeToolFile(path("file"));
        QVERIFY(QDir().mkpath(path("dir")));
        QVERIFY(ToolFile::isFileExistsAtPath(path("file")));
        QVERIFY(!ToolFile::isFileExistsAtPath(path("dir")));
        QVERIFY(!ToolFile::isFileExistsAtPath(path("none")));
        QVERIFY(!ToolFile::isFileExistsAtPath(QString()));
        // What is no regular file counts as missing; a link counts as what it names.
        QVERIFY(QFile::link(path("file"), path("link")));
        QVERIFY(ToolFile::isFileExistsAtPath(path("link")));
        // Every item made here must be reported missing; the isEmpty check keeps the loop from
        // passing without testing anything.
        const QList<SpecialPaths::Item> special = SpecialPaths::make(path("special"), QStringLiteral(".mp4"));
        QVERIFY(!special.isEmpty());
        for (const SpecialPaths::Item &item : special)
            QVERIFY2(!ToolFile::isFileExistsAtPath(item.path), item.name);
        QVERIFY(ToolFile::isFolderExistsAtPath(path("dir")));
        QVERIFY(!ToolFile::isFolderExistsAtPath(path("file")));
        QVERIFY(!ToolFile::isFolderExistsAtPath(path("none")));
    }

    void creating()
    {
        QVERIFY(ToolFile::createFileAtPath(path("empty")));
        QCOMPARE(QFileInfo(path("empty")).size(), 0);
        writeToolFile(path("full"), "keep");
        // An existing file is never overwritten: the call fails and the earlier bytes remain.
        QVERIFY(!ToolFile::createFileAtPath(path("full")));
        QCOMPARE(readFile(path("full")), QByteArray("keep"));
        QVERIFY(!ToolFile::createFileAtPath(QString()));

        QVERIFY(ToolFile::createFolderAtPath(path("a/b/c")));
        QVERIFY(QFileInfo(path("a/b/c")).isDir());
        // Creating a folder that already exists counts as success.
        QVERIFY(ToolFile::createFolderAtPath(path("a/b/c")));
        QVERIFY(!ToolFile::createFolderAtPath(QString()));
        // The next failure logs an error dump as a warning. Registering the pattern before the
        // call silences it and also fails the test if no such warning appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\*NSError\\*"));
        // A folder cannot be created beneath a regular file.
        QVERIFY(!ToolFile::createFolderAtPath(path("full/sub")));
    }

    void moveCopyRemove()
    {
        writeToolFile(path("src"), "content");
        QVERIFY(ToolFile::copyFileFormPath_toPath_error(path("src"), path("copy")));
        QCOMPARE(readFile(path("copy")), QByteArray("content"));
        QVERIFY(ToolFile::moveFileFromPath_toPath_error(path("copy"), path("moved")));
        QVERIFY(!QFileInfo::exists(path("copy")));
        QCOMPARE(readFile(path("moved")), QByteArray("content"));
        QVERIFY(ToolFile::removeFileAtPath_error(path("moved")));
        QVERIFY(!QFileInfo::exists(path("moved")));
    }

    void failuresAreReportedAndHandedBack_data()
    {
        QTest::addColumn<int>("operation"); // 0 move, 1 copy
        QTest::newRow("move onto an existing file") << 0;
        QTest::newRow("copy onto an existing file") << 1;
    }
    void failuresAreReportedAndHandedBack()
    {
        QFETCH(int, operation);
        writeToolFile(path("src"), "new");
        writeToolFile(path("dst"), "old");
        ToolError error;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\*NSError\\*"));
        // Neither move nor copy replaces an existing destination.
        const bool ok = operation == 0 ? ToolFile::moveFileFromPath_toPath_error(path("src"), path("dst"), &error)
                                       : ToolFile::copyFileFormPath_toPath_error(path("src"), path("dst"), &error);
        QVERIFY(!ok);
        QVERIFY(!error.domain.isEmpty());
        // The error handed back through the pointer carries a domain and a description that names
        // the source path.
        QVERIFY(error.localizedDescription.contains(path("src")));
        // Both files keep their content, so a failed move also leaves the source in place.
        QCOMPARE(readFile(path("dst")), QByteArray("old"));
        QCOMPARE(readFile(path("src")), QByteArray("new"));
    }

    void missingSourcesFailQuietly()
    {
        QVERIFY(QDir().mkpath(path("dir")));
        ToolError error;
        // A missing source, or a folder where a file is expected, fails before any error is filled
        // in.
        QVERIFY(!ToolFile::moveFileFromPath_toPath_error(path("none"), path("x"), &error));
        QVERIFY(!ToolFile::copyFileFormPath_toPath_error(path("dir"), path("x"), &error));
        QVERIFY(!ToolFile::removeFileAtPath_error(path("dir"), &error));
        // The error stays empty, unlike in the collision cases of
        // failuresAreReportedAndHandedBack.
        QVERIFY(error.domain.isEmpty());
        // Removing a folder through the file remover leaves the folder intact.
        QVERIFY(QFileInfo(path("dir")).isDir());
    }

    void listingsGoToEveryDepth()
    {
        writeToolFile(path("root/b.txt"));
        writeToolFile(path("root/a/inner.txt"));
        writeToolFile(path("root/a/deeper/x"));
        writeToolFile(path("root/.hidden"));
        // A link to a folder is listed as an entry but not followed, so nothing is listed below
        // it.
        QVERIFY(QFile::link(path("root/a"), path("root/link")));
        // Names are relative to the root and sorted, and they include hidden files and folders at
        // every depth; sorting puts "a" before "a/deeper" and "a/deeper/x" before "a/inner.txt".
        const QStringList names{".hidden", "a", "a/deeper", "a/deeper/x", "a/inner.txt", "b.txt", "link"};
        QCOMPARE(ToolFile::subFileNamesWithFolderPath(path("root")), names);
        QStringList full;
        for (const QString &name : names)
            full.append(path("root/") + name);
        QCOMPARE(ToolFile::subFilePathsWithFolderPath(path("root")), full);
        // A missing folder or an empty path gives an empty list rather than an error.
        QCOMPARE(ToolFile::subFileNamesWithFolderPath(path("none")), QStringList());
        QCOMPARE(ToolFile::subFileNamesWithFolderPath(QString()), QStringList());
    }

    void attributes()
    {
        writeToolFile(path("f"), "12345");
        QVERIFY(QDir().mkpath(path("d")));
        const auto file = ToolFile::getFileAttributesAtPath_error(path("f"));
        QVERIFY(file);
        // The size is in bytes: the five characters that were written.
        QCOMPARE(file->value(ToolFile::kFileSize).toLongLong(), 5);
        QCOMPARE(file->value(ToolFile::kFileType).toString(), QStringLiteral("file"));
        const auto folder = ToolFile::getFileAttributesAtPath_error(path("d"));
        QVERIFY(folder);
        QCOMPARE(folder->value(ToolFile::kFileType).toString(), QStringLiteral("folder"));
        QVERIFY(!ToolFile::getFileAttributesAtPath_error(path("none")));

        QCOMPARE(ToolFile::fileSizeAtPath_error(path("f")), 5);
        // A missing file reports size 0, so 0 alone does not tell an empty file from a missing
        // one.
        QCOMPARE(ToolFile::fileSizeAtPath_error(path("none")), 0);
        const QDateTime modified = ToolFile::fileModificationDateAtPath_error(path("f"));
        QVERIFY(modified.isValid());
        // A tolerance of one hour keeps the check loose against differences between the clock and
        // the filesystem timestamp.
        QVERIFY(qAbs(modified.secsTo(QDateTime::currentDateTime())) < 3600);
        QVERIFY(!ToolFile::fileModificationDateAtPath_error(path("none")).isValid());
        QVERIFY(!ToolFile::fileCreateDateAtPath_error(path("none")).isValid());
        const QDateTime created = ToolFile::fileCreateDateAtPath_error(path("f"));
        // Some filesystems record no creation time, so the date is compared only when one exists;
        // one second of slack allows for timestamps rounded differently.
        if (created.isValid())
            QVERIFY(created <= modified.addSecs(1));
    }

    void sizeText()
    {
        // 1234567 bytes divided by 1000 twice is 1.234567, shown with two decimals as 1.23 MB;
        // zero stays in KB, the smallest unit.
        QCOMPARE(ToolFile::fileSizeFormatterToString(1234567), QStringLiteral("1.23 MB"));
        QCOMPARE(ToolFile::fileSizeFormatterToString(0), QStringLiteral("0.00 KB"));
    }

    void nameParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        // The extension is the text after the last dot of the last path part, or the whole name
        // when there is no dot. The name drops the dot and extension, except that a lone leading
        // dot keeps the whole name, as with .profile.
        QTest::newRow("plain") << "/a/clip.mp4" << "mp4" << "clip";
        QTest::newRow("no dot gives the whole name") << "/a/README" << "README" << "README";
        QTest::newRow("two dots") << "/a/x.tar.gz" << "gz" << "x.tar";
        QTest::newRow("dot in folder") << "/a.b/file" << "file" << "file";
        QTest::newRow("hidden") << "/a/.profile" << "profile" << ".profile";
    }
    void nameParts()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QCOMPARE(ToolFile::fileExtensionAtPath(path), extension);
        QCOMPARE(ToolFile::fileNameAtPath(path), name);
    }

    void typeIdentifiers()
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path("pic.png")));
        QCOMPARE(ToolFile::fileTypeIdentifierAtURL(QUrl::fromLocalFile(path("pic.png"))), QStringLiteral("image/png"));
        // A missing file gives no type even with a .png suffix, so the type is not taken from the
        // name alone.
        QCOMPARE(ToolFile::fileTypeIdentifierAtURL(QUrl::fromLocalFile(path("none.png"))), QString());
        // Only local files are examined; web addresses and empty addresses give an empty type.
        QCOMPARE(ToolFile::fileTypeIdentifierAtURL(QUrl(QStringLiteral("https://example.org/pic.png"))), QString());
        QCOMPARE(ToolFile::fileTypeIdentifierAtURL(QUrl()), QString());
    }

    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QUrl("https://example.org/help") << true;
        QTest::newRow("http") << QUrl("http://example.org") << true;
        // The scheme is matched without regard to letter case.
        QTest::newRow("upper-case scheme") << QUrl("HTTPS://example.org") << true;
        QTest::newRow("file") << QUrl::fromLocalFile("/etc/passwd") << false;
        QTest::newRow("ftp") << QUrl("ftp://example.org") << false;
        QTest::newRow("custom scheme") << QUrl("x-handler:run") << false;
        QTest::newRow("empty") << QUrl() << false;
    }
    void onlyWebAddressesAreOpened()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        // While this fake lives it is the service instance, so nothing leaves the process and
        // every forwarded address is recorded.
        FakeSystemServices services;
        QCOMPARE(ToolFile::openFileAtURL(url), opened);
        // Refused addresses must not reach the service at all, not merely return false.
        QCOMPARE(services.openedUrls.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(services.openedUrls.first(), url);
    }

    void openFailureIsPassedOn()
    {
        FakeSystemServices services;
        // The helper returns the service's own answer rather than assuming success.
        services.openUrlResult = false;
        QVERIFY(!ToolFile::openFileAtURL(QUrl("https://example.org")));
    }

    void revealGoesThroughSystemServices()
    {
        FakeSystemServices services;
        writeToolFile(path("shown.mp4"));
        QVERIFY(ToolFile::showFileInFinder(path("shown.mp4")));
        QCOMPARE(services.revealedPaths, QStringList{path("shown.mp4")});
        // An empty path fails without a call, so the recorded count stays at one.
        QVERIFY(!ToolFile::showFileInFinder(QString()));
        QCOMPARE(services.revealedPaths.size(), 1);
    }

    void severalFilesAreRevealedTogether()
    {
        FakeSystemServices services;
        writeToolFile(path("a.mp4"));
        writeToolFile(path("sub/b.png"));
        const QList<QUrl> urls = {QUrl::fromLocalFile(path("a.mp4")), QUrl(QStringLiteral("https://example.org/c.mp4")),
                                  QUrl::fromLocalFile(path("sub/b.png"))};
        QVERIFY(ToolFile::showMultipleFilesInFinder(urls));
        // One call with every local file, web addresses left out.
        QCOMPARE(services.revealedFileLists, (QList<QStringList>{{path("a.mp4"), path("sub/b.png")}}));
        // The single-path reveal is not used for a group.
        QVERIFY(services.revealedPaths.isEmpty());

        // Lists without any local file fail without calling the service, so the recorded count
        // stays at one.
        QVERIFY(!ToolFile::showMultipleFilesInFinder({}));
        QVERIFY(!ToolFile::showMultipleFilesInFinder({QUrl(QStringLiteral("https://example.org/c.mp4"))}));
        QCOMPARE(services.revealedFileLists.size(), 1);
        // A refusal by the service is passed back as a failure.
        services.revealResult = false;
        QVERIFY(!ToolFile::showMultipleFilesInFinder({QUrl::fromLocalFile(path("a.mp4"))}));
    }

    void filesOpenWithAnInstalledApplicationByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry"); // the desktop entry chosen; empty: none, nothing opens
        QTest::newRow("by its name") << "Clip Player" << "clipplayer.desktop";
        QTest::newRow("name in other letter case") << "clip player" << "clipplayer.desktop";
        QTest::newRow("by its id") << "clipplayer" << "clipplayer.desktop";
        QTest::newRow("by its file name") << "clipplayer.desktop" << "clipplayer.desktop";
        QTest::newRow("a hidden entry") << "Gone Player" << "";
        QTest::newRow("not installed") << "Nothing Such" << "";
        QTest::newRow("empty name") << "" << "";
    }
    void filesOpenWithAnInstalledApplicationByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        // Desktop entries are written under the test home's per-user applications folder, which is
        // where the lookup is expected to find them.
        const QString applications = TestEnvironment::home() + QStringLiteral("/.local/share/applications");
        writeToolFile(applications + QStringLiteral("/clipplayer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Clip Player\nExec=clipplayer --play %f\n");
        writeToolFile(applications + QStringLiteral("/goneplayer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Gone Player\nExec=goneplayer %f\nHidden=true\n");
        writeToolFile(path("clip.mp4"));
        FakeSystemServices services;
        // A match is made by display name in any letter case, by id or by the entry's file name.
        // The fake records the file together with the full path of the chosen entry file.
        QCOMPARE(ToolFile::openFileAtURL_withApplication(path("clip.mp4"), name), !entry.isEmpty());
        if (entry.isEmpty()) {
            QVERIFY(services.openedWithApplication.isEmpty());
        } else {
            QCOMPARE(services.openedWithApplication.size(), 1);
            QCOMPARE(services.openedWithApplication.first().first, path("clip.mp4"));
            QCOMPARE(services.openedWithApplication.first().second, applications + QLatin1Char('/') + entry);
        }
        // With the service refusing, every row fails, including the rows that matched an entry.
        services.openWithApplicationResult = false;
        QVERIFY(!ToolFile::openFileAtURL_withApplication(path("clip.mp4"), name));
    }

    void soundsArePlayedByResourceName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("played"); // relative to the resource folder; empty: nothing plays
        QTest::newRow("in the sounds folder") << "ding" << "Sounds/ding.wav";
        QTest::newRow("sounds folder first") << "both" << "Sounds/both.wav";
        QTest::newRow("at the top") << "chime" << "chime.wav";
        QTest::newRow("missing") << "silence" << "";
        QTest::newRow("the type is added, not replaced") << "ding.wav" << "Sounds/ding.wav.wav";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("a path") << "Sounds/ding" << "";
        QTest::newRow("climbing out") << "../outside" << "";
        QTest::newRow("hidden") << ".ding" << "";
    }

    void soundsArePlayedByResourceName()
    {
        QFETCH(QString, name);
        QFETCH(QString, played);
        const QString resources = path("resources");
        // Sounds/.ding.wav exists so the hidden row can only be refused by the naming rule, and
        // Sounds/ding.wav.wav exists so the suffixed row has a file to play.
        for (const char *file : {"Sounds/ding.wav", "Sounds/both.wav", "both.wav", "chime.wav", "Sounds/.ding.wav",
                                 "Sounds/ding.wav.wav"})
            writeToolFile(resources + QLatin1Char('/') + QLatin1String(file), "RIFF");
        // A sound one level above the resource folder, which "../outside" would reach if names
        // were treated as paths.
        writeToolFile(path("outside.wav"), "RIFF");
        const QByteArray previous = qgetenv("OVRIN_RESOURCES");
        // The resource folder is read from this variable, and the previous value is put back right
        // after the call, before any comparison can fail.
        qputenv("OVRIN_RESOURCES", resources.toUtf8());
        FakeSystemServices services;
        // The name gets .wav appended and the Sounds folder is searched before the top of the
        // resource folder. Names that are empty, contain a slash or start with a dot play nothing.
        ToolFile::playSoundWithName(name);
        qputenv("OVRIN_RESOURCES", previous);
        QCOMPARE(services.playedSounds,
                 played.isEmpty() ? QStringList() : QStringList{resources + QLatin1Char('/') + played});
    }
};

OVRIN_TEST_MAIN(ToolFileTest)
#include "tst_ToolFile.moc"
