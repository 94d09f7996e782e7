/*
 * Checks FileStamp, which records a file's inode, size and modification time. ofFile follows
 * symbolic links, ofEntry stamps the named entry itself, and ofHandle stamps an open descriptor;
 * directories, missing paths, empty paths and bad descriptors give no stamp. The second test shows
 * that two other changes alter the stamp: a rewrite to the same size with an older time, and
 * another file renamed into place.
 */
#include "Platform/FileStamp.h"

#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Truncation makes the file hold exactly @p bytes, which the tests then compare with stamp->size.
void writeStampedFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class FileStampTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyRegularFilesHaveOne()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("a.bin"));
        const QString link = folder.filePath(QStringLiteral("link"));
        writeStampedFile(file, "four");
        QVERIFY(QFile::link(file, link));

        const std::optional<FileStamp> stamp = FileStamp::ofFile(file);
        QVERIFY(stamp);
        QCOMPARE(stamp->size, 4);
        // For a regular file the entry and the file it names are one, so ofEntry agrees with
        // ofFile.
        QCOMPARE(FileStamp::ofEntry(file), stamp);
        // A link leads to its file, or is no file of its own.
        QCOMPARE(FileStamp::ofFile(link), stamp);
        QVERIFY(!FileStamp::ofEntry(link));
        QVERIFY(!FileStamp::ofFile(folder.path()));
        QVERIFY(!FileStamp::ofFile(folder.filePath(QStringLiteral("missing"))));
        QVERIFY(!FileStamp::ofFile(QString()));
        QVERIFY(!FileStamp::ofEntry(QString()));

        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // A descriptor opened on the same file must give the stamp the path gave; a directory
        // descriptor and -1 give none.
        QCOMPARE(FileStamp::ofHandle(fd), stamp);
        ::close(fd);
        const int dir = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(dir >= 0);
        QVERIFY(!FileStamp::ofHandle(dir));
        ::close(dir);
        QVERIFY(!FileStamp::ofHandle(-1));
    }

    void aChangedOrReplacedFileHasAnotherStamp()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("a.bin"));
        writeStampedFile(file, "four");
        const std::optional<FileStamp> first = FileStamp::ofFile(file);
        QVERIFY(first);

        // Same size, another time: the version differs.
        struct timespec times[2] = {{0, UTIME_OMIT}, {first->modifiedSeconds - 10, 0}};
        writeStampedFile(file, "FOUR");
        // Rewriting through truncation keeps the inode and the 4-byte size. Only the modification
        // time is then set, to ten seconds before the first stamp's, with UTIME_OMIT leaving the
        // access time alone. After that, the time alone tells the two versions apart.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        const std::optional<FileStamp> touched = FileStamp::ofFile(file);
        QVERIFY(touched);
        QCOMPARE(touched->inode, first->inode);
        QVERIFY(touched != first);

        // Another file under the name: another inode, whatever the times say.
        const QString other = folder.filePath(QStringLiteral("b.bin"));
        writeStampedFile(other, "FOUR");
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
        QVERIFY(QFile::remove(file));
        // Removing then renaming puts b.bin's inode under a.bin, with the same size and
        // modification time as touched.
        QVERIFY(QFile::rename(other, file));
        const std::optional<FileStamp> replaced = FileStamp::ofFile(file);
        QVERIFY(replaced);
        QCOMPARE(replaced->modifiedSeconds, touched->modifiedSeconds);
        QVERIFY(replaced != touched);
    }
};

OVRIN_TEST_MAIN(FileStampTest)
#include "tst_FileStamp.moc"
