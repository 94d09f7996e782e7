/*
 * Table-driven checks of NSStringExtension's text helpers: durations as hours:minutes:seconds,
 * times with a count of twentieths of a second, byte counts in binary units, media kind by
 * extension, MD5 digests, and splitting, joining and testing paths. Each _data slot pairs inputs
 * with the exact text expected, and the matching slot only fetches and compares. The tables
 * themselves therefore record the rules for negatives, NaN, infinities and values too large for an
 * int. Only folderTest touches the file system, inside a temporary folder.
 */
#include "TestSupport/TestEnvironment.h"

#include "Utils/NSStringExtension.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {
// Shared by the duration, frame and file size tables.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

class NSStringExtensionTest : public QObject
{
    Q_OBJECT

private slots:
    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        // Seconds are cut to whole ones, not rounded: 3725.9 becomes 3725, which is 1 hour, 2
        // minutes and 5 seconds, and 86399.5 stays 23:59:59 instead of reaching 24:00:00.
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("fraction cut off") << 3725.9 << "01:02:05";
        QTest::newRow("just below a minute") << 59.999 << "00:00:59";
        QTest::newRow("a day less half a second") << 86399.5 << "23:59:59";
        // Hours are not wrapped at 24 and take as many digits as they need.
        QTest::newRow("hundred hours") << 360000.0 << "100:00:00";
        // Anything below zero, and NaN, reads as zero.
        QTest::newRow("negative clamps to zero") << -5.0 << "00:00:00";
        QTest::newRow("negative fraction") << -0.4 << "00:00:00";
        QTest::newRow("NaN") << kNaN << "00:00:00";
        QTest::newRow("minus infinity") << -kInf << "00:00:00";
        // Infinity and any value whose hours exceed the largest int show 2147483647 hours with
        // zero minutes and seconds.
        QTest::newRow("infinity clamps") << kInf << "2147483647:00:00";
        QTest::newRow("huge clamps") << 1e300 << "2147483647:00:00";
        QTest::newRow("largest int hours") << 2147483647.0 * 3600.0 << "2147483647:00:00";
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(NSStringExtension::convertDoubleDurationToString(seconds), expected);
    }

    void frameText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        // The part after the dot counts whole twentieths of a second, from 00 to 19: 61.5 is 1
        // minute, 1 second and 0.5 × 20 = 10 twentieths.
        QTest::newRow("zero") << 0.0 << "00:00:00.00";
        QTest::newRow("61.5") << 61.5 << "00:01:01.10";
        QTest::newRow("quarter second") << 1.25 << "00:00:01.05";
        QTest::newRow("last twentieth") << 0.99 << "00:00:00.19";
        // 0.9999999 is 19.999998 twentieths, which truncates to 19, so the count never shows 20.
        QTest::newRow("never 20") << 0.9999999 << "00:00:00.19";
        QTest::newRow("hour") << 3723.5 << "01:02:03.10";
        QTest::newRow("negative") << -1.5 << "00:00:00.00";
        QTest::newRow("NaN") << kNaN << "00:00:00.00";
        // As with durations, infinity clamps the hours and leaves every other field zero.
        QTest::newRow("infinity") << kInf << "2147483647:00:00.00";
        // Exact twentieths whose binary value lies just under them read as that twentieth.
        QTest::newRow("4560/600") << 4560.0 / 600.0 << "00:00:07.12";
        // 7.6 is 152 twentieths: 7 seconds and 12.
        QTest::newRow("7.6") << 7.6 << "00:00:07.12";
        QTest::newRow("0.15") << 0.15 << "00:00:00.03";
        QTest::newRow("13.7") << 13.7 << "00:00:13.14";
        QTest::newRow("24.6") << 24.6 << "00:00:24.12";
        // 8219/600 is 13.698, about 273.97 twentieths, which is not an exact twentieth, so it
        // truncates to 13 seconds and 13 rather than reaching 14.
        QTest::newRow("8219/600") << 8219.0 / 600.0 << "00:00:13.13";
        // Within a twentieth the count still truncates.
        QTest::newRow("7.649") << 7.649 << "00:00:07.12";
        // 7.649999 is 152.99998 twentieths, short of 153 by 0.00002 of one, and still reads as 12.
        QTest::newRow("a microsecond under 7.65") << 7.649999 << "00:00:07.12";
        QTest::newRow("7.65") << 7.65 << "00:00:07.13";
        // 4589/600 is 152.97 twentieths and 4561/600 is 152.03; both read as 12.
        QTest::newRow("one 1/600 under 7.65") << 4589.0 / 600.0 << "00:00:07.12";
        QTest::newRow("one 1/600 past 7.6") << 4561.0 / 600.0 << "00:00:07.12";
        // The count carries into the seconds and the minutes.
        QTest::newRow("a hair under a minute") << 59.99999999999 << "00:01:00.00";
        // 59.999 is 1199.98 twentieths, far enough short to stay at 59 seconds and 19.
        QTest::newRow("a millisecond under a minute") << 59.999 << "00:00:59.19";
        // 2160000/600 is exactly 3600 seconds.
        QTest::newRow("an hour from 1/600 steps") << 2160000.0 / 600.0 << "01:00:00.00";
    }
    void frameText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(NSStringExtension::convertDoubleToFrameString(seconds), expected);
    }

    void fileSizeText_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("expected");
        // The value is divided by 1024 only while it is above 1024, so exactly 1024 stays in the
        // smaller unit; one decimal is kept, padded with a space to at least four characters
        // before the unit.
        QTest::newRow("zero") << 0.0 << " 0.0 B";
        QTest::newRow("1024 stays bytes") << 1024.0 << "1024.0 B";
        QTest::newRow("1536") << 1536.0 << " 1.5 KB";
        QTest::newRow("1 MiB stays KB") << 1048576.0 << "1024.0 KB";
        // 1048577 bytes is 1024.001 KB, just above 1024, so it moves on to 1.0 MB.
        QTest::newRow("just above 1 MiB") << 1048577.0 << " 1.0 MB";
        QTest::newRow("2 GiB") << 2.0 * 1024 * 1024 * 1024 << " 2.0 GB";
        QTest::newRow("2 TiB") << 2.0 * std::pow(1024.0, 4) << " 2.0 TB";
        QTest::newRow("1024 TiB stays TB") << std::pow(1024.0, 5) << "1024.0 TB";
        // TB is the last unit, so 1024 to the sixth power bytes is 1048576 TB.
        QTest::newRow("1 EiB stays TB") << std::pow(1024.0, 6) << "1048576.0 TB";
        // Negative values are not divided and need no padding, as -5.0 already has four
        // characters.
        QTest::newRow("negative") << -5.0 << "-5.0 B";
        // NaN and infinity both print as zero bytes.
        QTest::newRow("NaN") << kNaN << " 0.0 B";
        QTest::newRow("infinity") << kInf << " 0.0 B";
    }
    void fileSizeText()
    {
        QFETCH(double, bytes);
        QFETCH(QString, expected);
        QCOMPARE(NSStringExtension::convertDoubleFileSizeToString(bytes), expected);
    }

    void hugeFileSizeStaysInTB()
    {
        // Only the unit is checked here.
        const QString text = NSStringExtension::convertDoubleFileSizeToString(1e300);
        QVERIFY2(text.endsWith(QLatin1String(" TB")), qPrintable(text));
    }

    void mediaKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("image");
        // The kind comes from the extension of the last path component only, in any letter case;
        // each kind has a fixed list, so close relatives such as m4v, mkv, ogg and bmp count as
        // nothing.
        QTest::newRow("mov") << "/a/clip.mov" << true << false << false;
        QTest::newRow("MP4 upper") << "/a/clip.MP4" << true << false << false;
        QTest::newRow("m4v is no video") << "/a/clip.m4v" << false << false << false;
        QTest::newRow("mkv is no video") << "/a/clip.mkv" << false << false << false;
        QTest::newRow("MP3 upper") << "/a/song.MP3" << false << true << false;
        QTest::newRow("caf") << "x.caf" << false << true << false;
        QTest::newRow("wav") << "x.wav" << false << true << false;
        QTest::newRow("aac") << "x.aac" << false << true << false;
        QTest::newRow("aiff") << "x.aiff" << false << true << false;
        QTest::newRow("flac") << "x.flac" << false << true << false;
        QTest::newRow("m4a") << "x.M4a" << false << true << false;
        QTest::newRow("ogg is none") << "x.ogg" << false << false << false;
        QTest::newRow("jpg") << "p.jpg" << false << false << true;
        QTest::newRow("JPEG") << "p.JPEG" << false << false << true;
        QTest::newRow("png") << "p.png" << false << false << true;
        QTest::newRow("gif") << "p.gif" << false << false << true;
        QTest::newRow("apng") << "p.apng" << false << false << true;
        QTest::newRow("heic") << "p.HEIC" << false << false << true;
        QTest::newRow("bmp is none") << "p.bmp" << false << false << false;
        QTest::newRow("no extension") << "/a/mp4" << false << false << false;
        // A dot in a folder name gives the file no extension.
        QTest::newRow("dot in folder only") << "/a.mp4/file" << false << false << false;
        // Only the last of two extensions counts.
        QTest::newRow("double extension") << "/a/x.mp4.png" << false << false << true;
        // A trailing slash is ignored, so the last component is x.mov.
        QTest::newRow("trailing slash") << "/a/x.mov/" << true << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }
    void mediaKinds()
    {
        QFETCH(QString, path);
        QFETCH(bool, video);
        QFETCH(bool, audio);
        QFETCH(bool, image);
        QCOMPARE(NSStringExtension::isVideoType(path), video);
        QCOMPARE(NSStringExtension::isAudioType(path), audio);
        QCOMPARE(NSStringExtension::isImageType(path), image);
    }

    void md5Text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // The result is 32 lowercase hex digits; the first three rows are the well-known MD5
        // digests of those strings, and the é row checks a character outside ASCII.
        QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << "message digest" << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("UTF-8 bytes") << QString::fromUtf8("é") << "66ddcd97cfdeabb2f6fb8a999b4bc76f";
        QTest::newRow("media path") << "/home/user/Movies/clip.mp4" << "9c1d92acba76ff8662c2d5e3580522e2";
        QTest::newRow("long") << QString(1000, QLatin1Char('a')) << "cabe45dcc9ae5b66ba86600cca6b8ba8";
    }
    void md5Text()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(NSStringExtension::md5(text), digest);
    }

    void pathPieces_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        // Each row gives the last component, its extension, that component without the extension,
        // and the path without the last component.
        QTest::newRow("file") << "/a/b/clip.mp4" << "clip.mp4" << "mp4" << "clip" << "/a/b";
        // Only the last dot splits off the extension.
        QTest::newRow("two dots") << "/a/x.tar.gz" << "x.tar.gz" << "gz" << "x.tar" << "/a";
        QTest::newRow("no extension") << "/a/README" << "README" << "" << "README" << "/a";
        // A name that only starts with a dot has no extension and keeps its dot in the name.
        QTest::newRow("hidden") << "/a/.hidden" << ".hidden" << "" << ".hidden" << "/a";
        // A trailing slash is dropped before splitting, so dir is the last component.
        QTest::newRow("trailing slash") << "/a/dir/" << "dir" << "" << "dir" << "/a";
        // Removing the only component of a rooted path leaves /, and removing it from a bare name
        // leaves empty text.
        QTest::newRow("in root") << "/clip.mov" << "clip.mov" << "mov" << "clip" << "/";
        QTest::newRow("bare name") << "clip.mov" << "clip.mov" << "mov" << "clip" << "";
        // The root is its own last component and its own folder.
        QTest::newRow("root") << "/" << "/" << "" << "/" << "/";
        QTest::newRow("empty") << "" << "" << "" << "" << "";
    }
    void pathPieces()
    {
        QFETCH(QString, path);
        QFETCH(QString, last);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(NSStringExtension::lastPathComponent(path), last);
        QCOMPARE(NSStringExtension::pathExtension(path), extension);
        QCOMPARE(NSStringExtension::fileName(path), name);
        QCOMPARE(NSStringExtension::stringByDeletingLastPathComponent(path), folder);
    }

    void joiningPaths()
    {
        // Joining leaves exactly one slash between the parts, whatever slashes they bring, and an
        // empty base gives the bare component.
        QCOMPARE(NSStringExtension::stringByAppendingPathComponent("/a", "b"), QStringLiteral("/a/b"));
        QCOMPARE(NSStringExtension::stringByAppendingPathComponent("/a/", "/b"), QStringLiteral("/a/b"));
        QCOMPARE(NSStringExtension::stringByAppendingPathComponent("", "b"), QStringLiteral("b"));
        // Only the last component loses its extension; the dot in a.b is kept.
        QCOMPARE(NSStringExtension::stringByDeletingPathExtension("/a.b/c.d"), QStringLiteral("/a.b/c"));
        QCOMPARE(NSStringExtension::stringByDeletingPathExtension("/a.b/c"), QStringLiteral("/a.b/c"));
    }

    void folderTest()
    {
        QTemporaryDir dir;
        // The file is created and closed empty so it exists on disk as a plain file.
        QFile file(dir.filePath(QStringLiteral("f.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The result is true only for an existing folder; a file, a missing path and a null string
        // are all false.
        QVERIFY(NSStringExtension::isDirPath(dir.path()));
        QVERIFY(!NSStringExtension::isDirPath(file.fileName()));
        QVERIFY(!NSStringExtension::isDirPath(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!NSStringExtension::isDirPath(QString()));
    }
};

OVRIN_TEST_MAIN(NSStringExtensionTest)
#include "tst_NSStringExtension.moc"
