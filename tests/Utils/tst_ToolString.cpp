/*
 * Pins down ToolString's text helpers row by row. The tests cover JSON parsing that accepts only
 * top-level objects, web address cleanup, comparisons and trimming, date and duration text,
 * seconds read back from clock text, bounded substrings, Base64 and MD5, decimal size text, free
 * file and folder names, and the preferred language chosen from locale variables. Most tests are
 * data-driven, with edge cases such as NaN, infinities, overflow and empty or null input listed as
 * separate rows, so a change in behaviour shows up as a named failing row. preferredLanguage feeds
 * a built QProcessEnvironment, while runningSystem changes the real environment and then restores
 * it.
 */
#include "TestSupport/TestEnvironment.h"

#include "Utils/ToolString.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <limits>
#include <optional>

namespace {
// The infinity and NaN rows check that duration text clamps rather than converting a non-finite
// value to an integer.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Creates an empty file, which closes when the QFile goes out of scope.
void touchFile(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}
} // namespace

// Registers the optional type so it can be used as a data column; an empty optional marks input
// that must fail to decode.
Q_DECLARE_METATYPE(std::optional<QString>)

class ToolStringTest : public QObject
{
    Q_OBJECT

private slots:
    void jsonObjectsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isObject");
        // Only a top-level object yields a map; any other valid JSON value gives no value, just as
        // invalid text does.
        QTest::newRow("object") << R"({"status": 200, "data": {"apptype": "x"}})" << true;
        QTest::newRow("empty object") << "{}" << true;
        QTest::newRow("array") << "[1, 2]" << false;
        QTest::newRow("number") << "42" << false;
        QTest::newRow("text") << "\"word\"" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("not JSON") << "status: 200" << false;
        QTest::newRow("truncated") << R"({"a": )" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("null text") << QString() << false;
    }
    void jsonObjectsOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, isObject);
        const std::optional<QVariantMap> map = ToolString::dictionaryWithJsonString(text);
        QCOMPARE(map.has_value(), isObject);
    }

    void jsonValuesArrive()
    {
        const auto map = ToolString::dictionaryWithJsonString(
            QString::fromUtf8(R"(  {"status": 200, "data": {"apptype": "trial", "gaid": "G-1"}, "名": "值"} )"));
        QVERIFY(map);
        QCOMPARE(map->value(QStringLiteral("status")).toLongLong(), 200);
        QCOMPARE(map->value(QStringLiteral("data")).toMap().value(QStringLiteral("apptype")).toString(),
                 QStringLiteral("trial"));
        QCOMPARE(map->value(QString::fromUtf8("名")).toString(), QString::fromUtf8("值"));
    }

    void jsonParseErrorIsLogged()
    {
        // The parse-failure info message must be logged, and the pattern matches only its leading
        // text.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QString::fromUtf8("json解析失败：")));
        QVERIFY(!ToolString::dictionaryWithJsonString(QStringLiteral("{broken")));
    }

    void jsonWriting()
    {
        const QVariantMap map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}};
        const QString json = ToolString::dictionaryToJson(map);
        QVERIFY(json.contains(QLatin1Char('\n'))); // pretty printed
        // Parsing the written text gives back an equal map, and a value that is not a map gives an
        // empty string.
        QCOMPARE(ToolString::dictionaryWithJsonString(json), std::optional<QVariantMap>(map));
        QCOMPARE(ToolString::dictionaryToJson(QVariant(5)), QString());
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: no address
        // Blanks and tabs are trimmed and a missing scheme becomes http; only http and https are
        // accepted, in any letter case.
        QTest::newRow("bare word with blanks") << "  example  " << "http://example";
        QTest::newRow("tabs trimmed") << "\texample.org/page\t" << "http://example.org/page";
        QTest::newRow("http kept") << "http://example.org/a?b=c" << "http://example.org/a?b=c";
        QTest::newRow("upper HTTPS accepted") << "HTTPS://Example.org/x" << "https://example.org/x";
        QTest::newRow("ftp refused") << "ftp://example.org" << "";
        QTest::newRow("file refused") << "file:///etc/passwd" << "";
        QTest::newRow("script is no host") << "javascript:alert(1)" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks") << "   " << "";
        QTest::newRow("no host") << "http://" << "";
    }
    void webAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QUrl url = ToolString::smartURLForString(text);
        // A row that expects no address passes if the result is either invalid or empty.
        if (expected.isEmpty())
            QVERIFY2(!url.isValid() || url.isEmpty(), qPrintable(url.toString()));
        else
            QCOMPARE(url, QUrl(expected));
    }

    void comparisons()
    {
        QVERIFY(ToolString::isSuperString_containsSubString("movie.mp4", ".mp4"));
        QVERIFY(!ToolString::isSuperString_containsSubString("movie.mp4", ".MP4"));
        // An empty substring never counts as contained, and two null strings are not equal, unlike
        // QString's own operations.
        QVERIFY(!ToolString::isSuperString_containsSubString("movie", QString()));
        QVERIFY(!ToolString::isSuperString_containsSubString(QString(), "a"));
        QVERIFY(ToolString::isEqualIgnoreCase_toString("MoVie", "movie"));
        QVERIFY(!ToolString::isEqualIgnoreCase_toString("movie", "movies"));
        QVERIFY(ToolString::isEqual_toString("a", "a"));
        QVERIFY(!ToolString::isEqual_toString("a", "A"));
        QVERIFY(!ToolString::isEqual_toString(QString(), QString()));
        QCOMPARE(ToolString::replaceString_fromString_toString("a-b-c", "-", "+"), QStringLiteral("a+b+c"));
        // An empty search text leaves the input unchanged.
        QCOMPARE(ToolString::replaceString_fromString_toString("abc", "", "x"), QStringLiteral("abc"));
    }

    void dates()
    {
        // The time is built in the system zone, so local formatting shows the same clock time on
        // any machine.
        const QDateTime date(QDate(2023, 3, 3), QTime(9, 5, 7), QTimeZone::systemTimeZone());
        QCOMPARE(ToolString::stringFromDate(date), QStringLiteral("2023-03-03 09:05:07"));
        QCOMPARE(ToolString::stringFromDate_formatterString(date, QStringLiteral("yyyyMMdd")), QStringLiteral("20230303"));
        // Only the time part is fixed; the layout of the date depends on the locale.
        QVERIFY(ToolString::stringFromDateWithLocalization(date).endsWith(QLatin1String(" 09:05:07")));
    }

    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        // Seconds are truncated and clamped. Negative values, NaN and minus infinity give zero,
        // and 3725.9 becomes 3725, that is 1 h, 2 min and 5 s. Infinity and huge values cap the
        // hours at 2147483647, the largest 32-bit int.
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("negative") << -5.0 << "00:00:00";
        QTest::newRow("NaN") << kNotANumber << "00:00:00";
        QTest::newRow("minus infinity") << -kInfinity << "00:00:00";
        QTest::newRow("fraction") << 3725.9 << "01:02:05";
        QTest::newRow("under a second") << 0.5 << "00:00:00";
        QTest::newRow("infinity") << kInfinity << "2147483647:00:00";
        QTest::newRow("huge") << 1e200 << "2147483647:00:00";
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(ToolString::stringFromDuration(seconds), expected);
    }

    void durationsWithMilliseconds_data()
    {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<QString>("expected");
        // Milliseconds are clamped the same way: 3725123.9 ms drops its fraction to 3725123, which
        // is 01:02:05 plus 123 ms.
        QTest::newRow("zero") << 0.0 << "00:00:00.000";
        QTest::newRow("negative") << -1.0 << "00:00:00.000";
        QTest::newRow("NaN") << kNotANumber << "00:00:00.000";
        QTest::newRow("999") << 999.0 << "00:00:00.999";
        QTest::newRow("fractional ms cut") << 3725123.9 << "01:02:05.123";
        QTest::newRow("infinity") << kInfinity << "2147483647:00:00.000";
        QTest::newRow("huge") << 1e300 << "2147483647:00:00.000";
    }
    void durationsWithMilliseconds()
    {
        QFETCH(double, milliseconds);
        QFETCH(QString, expected);
        QCOMPARE(ToolString::stringFromDurationWithMS(milliseconds), expected);
    }

    void secondsFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // Everything from the first dot on is ignored. The last field is seconds and each earlier
        // field weighs 60 times more, so 01:02:03 is 3600 + 120 + 3 = 3723 and 1:00:00:00 is 60
        // cubed, 216000. Text with no colon before a dot gives 0, and fields that are not numbers
        // count as 0. A field beyond int range clamps to 2147483647. With 12 fields the top
        // weight, 60 to the 11th, exceeds qint64, so the result saturates at its maximum.
        QTest::newRow("null") << QString() << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("no colon") << "45" << qint64(0);
        QTest::newRow("fraction ignored") << "00:01:30.75" << qint64(90);
        QTest::newRow("h:m:s") << "01:02:03" << qint64(3723);
        QTest::newRow("m:s") << "2:30" << qint64(150);
        QTest::newRow("four fields") << "1:00:00:00" << qint64(216000);
        QTest::newRow("letters read as 0") << "a:b" << qint64(0);
        QTest::newRow("field beyond int clamps") << "99999999999:0" << qint64(2147483647) * 60;
        QTest::newRow("many fields saturate") << "1:0:0:0:0:0:0:0:0:0:0:0" << std::numeric_limits<qint64>::max();
        QTest::newRow("colon after dot ignored") << "5.1:2" << qint64(0);
    }
    void secondsFromText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QCOMPARE(ToolString::secondFromString(text), seconds);
    }

    void trimming()
    {
        // A null input stays null rather than becoming an empty string.
        QVERIFY(ToolString::trim(QString()).isNull());
        QCOMPARE(ToolString::trim(" \t a b \n"), QStringLiteral("a b"));
        QCOMPARE(ToolString::trim_withCustomCharacterSet("xxaxbxx", "x"), QStringLiteral("axb"));
        // A null character set means whitespace, while an empty one trims nothing.
        QCOMPARE(ToolString::trim_withCustomCharacterSet("  a  ", QString()), QStringLiteral("a"));
        QCOMPARE(ToolString::trim_withCustomCharacterSet("  a  ", ""), QStringLiteral("  a  "));
        QVERIFY(ToolString::trim_withCustomCharacterSet(QString(), "x").isNull());
    }

    void substrings_data()
    {
        QTest::addColumn<quint64>("start");
        QTest::addColumn<quint64>("length");
        QTest::addColumn<QString>("expected");
        // Start and length are unsigned. Any range that reaches past the five characters gives an
        // empty string rather than a partial one, including a length that would wrap around when
        // added to the start.
        QTest::newRow("inside") << quint64(1) << quint64(3) << "ell";
        QTest::newRow("whole") << quint64(0) << quint64(5) << "hello";
        QTest::newRow("empty at end") << quint64(5) << quint64(0) << "";
        QTest::newRow("past end") << quint64(4) << quint64(2) << "";
        QTest::newRow("start past end") << quint64(6) << quint64(0) << "";
        QTest::newRow("overflowing length") << quint64(1) << std::numeric_limits<quint64>::max() << "";
    }
    void substrings()
    {
        QFETCH(quint64, start);
        QFETCH(quint64, length);
        QFETCH(QString, expected);
        QCOMPARE(ToolString::substring_FromInex_Length(QStringLiteral("hello"), start, length), expected);
    }

    void base64Encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Both encoders must agree. Padding follows the input length modulo 3, and any non-ASCII
        // text encodes to an empty string.
        QTest::newRow("Hello") << "Hello" << "SGVsbG8=";
        QTest::newRow("two pads") << "H" << "SA==";
        QTest::newRow("no pad") << "abc" << "YWJj";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("non-ASCII gives empty") << QString::fromUtf8("é") << "";
    }
    void base64Encoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(ToolString::base64String(text), encoded);
        QCOMPARE(ToolString::base64Encode(text), encoded);
    }

    void base64Decoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("decoded");
        // The decoder skips whitespace, stops at the first =, accepts missing padding and drops a
        // lone trailing character, which carries fewer than 8 bits. An = right after the first
        // character of a group, a character outside the alphabet, non-ASCII input, or bytes that
        // are not UTF-8 give no value. Empty input decodes to an empty string.
        QTest::newRow("padded") << "SGVsbG8=" << std::optional<QString>(QStringLiteral("Hello"));
        QTest::newRow("unpadded") << "SGVsbG8" << std::optional<QString>(QStringLiteral("Hello"));
        QTest::newRow("white space skipped") << " SGVs\tbG8=\r\n" << std::optional<QString>(QStringLiteral("Hello"));
        QTest::newRow("first = ends") << "SGVsbG8=garbage!" << std::optional<QString>(QStringLiteral("Hello"));
        QTest::newRow("two pads") << "SA==" << std::optional<QString>(QStringLiteral("H"));
        QTest::newRow("lone char dropped") << "SGVsbG8hS" << std::optional<QString>(QStringLiteral("Hello!"));
        QTest::newRow("= after first char of group") << "SGVsS===" << std::optional<QString>();
        QTest::newRow("= first") << "=" << std::optional<QString>(QStringLiteral(""));
        QTest::newRow("outside alphabet") << "SGV*" << std::optional<QString>();
        QTest::newRow("UTF-8 text") << "wqk=" << std::optional<QString>(QString::fromUtf8("©"));
        QTest::newRow("bytes not UTF-8") << "/w==" << std::optional<QString>();
        QTest::newRow("non-ASCII input") << QString::fromUtf8("SGVsé") << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>(QStringLiteral(""));
    }
    void base64Decoding()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, decoded);
        QCOMPARE(ToolString::base64Decode(text), decoded);
    }

    void md5MatchesTheReference()
    {
        // Compared with the standard MD5 digest of "abc", written as lowercase hex.
        QCOMPARE(ToolString::md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    }

    void decimalSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // Sizes use steps of 1000 and start at KB, and a unit is climbed only while the value is
        // above 1000. So 1000000 stays 1000 KB, but 1000001 becomes 1.000001 MB. Values are
        // right-aligned to a width of 4, TB is the top unit, and decimals from 0 to 4 are honoured
        // while any other count means none.
        QTest::newRow("zero") << qint64(0) << 0 << "   0 KB";
        QTest::newRow("1000") << qint64(1000) << 0 << "   1 KB";
        QTest::newRow("1000 one decimal") << qint64(1000) << 1 << " 1.0 KB";
        QTest::newRow("1001 divides once") << qint64(1001) << 3 << "1.001 KB";
        QTest::newRow("million and one") << qint64(1000001) << 0 << "   1 MB";
        QTest::newRow("exactly a million stays KB") << qint64(1000000) << 0 << "1000 KB";
        QTest::newRow("two decimals") << qint64(1234567) << 2 << "1.23 MB";
        QTest::newRow("four decimals") << qint64(1234567890) << 4 << "1.2346 GB";
        QTest::newRow("decimals 5 means none") << qint64(1234567890) << 5 << "   1 GB";
        QTest::newRow("negative decimals mean none") << qint64(5000) << -1 << "   5 KB";
        QTest::newRow("5 TB") << qint64(5000000000000) << 1 << " 5.0 TB";
        QTest::newRow("petabytes stay TB") << qint64(2000000000000000) << 1 << "2000.0 TB";
        QTest::newRow("largest stays TB") << std::numeric_limits<qint64>::max() << 1 << "9223372.0 TB";
        QTest::newRow("negative") << qint64(-5000) << 0 << "  -5 KB";
    }
    void decimalSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(ToolString::formatSizeFromByte_withDecimalCount(bytes, decimals), expected);
        // With no decimals, the short form must give the same text.
        if (decimals == 0)
            QCOMPARE(ToolString::formatSizeFromByte(bytes), expected);
    }

    void renamingFiles_data()
    {
        QTest::addColumn<QStringList>("existing"); // names ending in "/" are folders
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // A taken name gets the lowest free "(n)" before the extension, counting from 1. Only
        // regular files block a name, and a name without an extension gets no dot.
        QTest::newRow("free") << QStringList{} << "a.txt" << "a.txt";
        QTest::newRow("taken") << QStringList{"a.txt"} << "a.txt" << "a(1).txt";
        QTest::newRow("(1) taken") << QStringList{"a.txt", "a(1).txt"} << "a.txt" << "a(2).txt";
        QTest::newRow("up to (3)") << QStringList{"a.txt", "a(1).txt", "a(2).txt", "a(3).txt"} << "a.txt" << "a(4).txt";
        QTest::newRow("folder does not block") << QStringList{"a.txt", "a(1).txt/"} << "a.txt" << "a(1).txt";
        QTest::newRow("no extension, no dot added") << QStringList{"file"} << "file" << "file(1)";
    }
    void renamingFiles()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : existing) {
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(QDir().mkpath(dir.filePath(name)));
            else
                touchFile(dir.filePath(name));
        }
        QCOMPARE(ToolString::renameFromFilePath_renameCount(dir.filePath(path), 0), dir.filePath(expected));
    }

    void renamingFolders()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("d"))));
        QCOMPARE(ToolString::renameFromDirectory_renameCount(dir.filePath(QStringLiteral("new")), 0),
                 dir.filePath(QStringLiteral("new")));
        // Only folders block a folder name: with d taken the result is d(1), and with d(1) also
        // taken it is d(2).
        QCOMPARE(ToolString::renameFromDirectory_renameCount(dir.filePath(QStringLiteral("d")), 0),
                 dir.filePath(QStringLiteral("d(1)")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("d(1)"))));
        QCOMPARE(ToolString::renameFromDirectory_renameCount(dir.filePath(QStringLiteral("d")), 0),
                 dir.filePath(QStringLiteral("d(2)")));
        touchFile(dir.filePath(QStringLiteral("d(2)"))); // a file does not block a folder name
        QCOMPARE(ToolString::renameFromDirectory_renameCount(dir.filePath(QStringLiteral("d")), 0),
                 dir.filePath(QStringLiteral("d(2)")));
    }

    void preferredLanguage_data()
    {
        QTest::addColumn<QString>("language"); // LANGUAGE
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("first");
        // Sources are tried in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG; the encoding and
        // @modifier are dropped and the underscore becomes a hyphen. LANGUAGE's colon list gives
        // its first non-empty entry, but only when a real locale is set, not C, POSIX or none.
        // Otherwise the answer is en.
        QTest::newRow("LANG only") << "" << "" << "" << "de_DE.UTF-8" << "de-DE";
        QTest::newRow("encoding and modifier dropped") << "" << "" << "" << "de_DE.UTF-8@euro" << "de-DE";
        QTest::newRow("language alone") << "" << "" << "" << "fr" << "fr";
        QTest::newRow("LC_MESSAGES before LANG") << "" << "" << "ja_JP.UTF-8" << "de_DE.UTF-8" << "ja-JP";
        QTest::newRow("LC_ALL before both") << "" << "pt_BR.UTF-8" << "ja_JP.UTF-8" << "de_DE.UTF-8" << "pt-BR";
        QTest::newRow("LANGUAGE list first") << "zh_TW:zh_CN:en" << "" << "" << "de_DE.UTF-8" << "zh-TW";
        QTest::newRow("LANGUAGE with empty entries") << "::sv:en" << "" << "" << "de_DE.UTF-8" << "sv";
        QTest::newRow("LANGUAGE ignored in the C locale") << "de" << "" << "" << "C.UTF-8" << "en";
        QTest::newRow("LANGUAGE ignored without a locale") << "de" << "" << "" << "" << "en";
        QTest::newRow("POSIX") << "" << "POSIX" << "" << "de_DE" << "en";
        QTest::newRow("nothing set") << "" << "" << "" << "" << "en";
    }
    void preferredLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(QString, first);
        QProcessEnvironment environment;
        const QList<std::pair<const char *, QString>> settings = {
            {"LANGUAGE", language}, {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
        // Empty values are not inserted, so an empty column means the variable is unset.
        for (const auto &[name, value] : settings) {
            if (!value.isEmpty())
                environment.insert(QString::fromLatin1(name), value);
        }
        QCOMPARE(ToolString::preferredLanguageOf(environment), first);
    }

    void runningSystem()
    {
        // The version number of this system, in the text the log writes.
        const QString version = ToolString::getOSversion();
        // The text begins with a fixed 13-character prefix, followed by a version number that
        // starts with a digit.
        QVERIFY2(version.startsWith(QStringLiteral("Mac version: ")), qPrintable(version));
        const QString number = version.mid(13);
        QVERIFY2(!number.isEmpty() && number.at(0).isDigit(), qPrintable(version));
        // The language comes from the process's own settings as they are now.
        const QByteArray lcAll = qgetenv("LC_ALL");
        const QByteArray language = qgetenv("LANGUAGE");
        // LANGUAGE is emptied so that LC_ALL decides. The real environment is restored before the
        // comparison, so a failure cannot affect later tests.
        qputenv("LC_ALL", "it_IT.UTF-8");
        qputenv("LANGUAGE", "");
        const QString first = ToolString::getOSLanguage();
        qputenv("LC_ALL", lcAll);
        qputenv("LANGUAGE", language);
        QCOMPARE(first, QStringLiteral("it-IT"));
    }

    void uniqueNames()
    {
        const QString a = ToolString::getGUID();
        const QString b = ToolString::getGUID();
        QVERIFY(!a.isEmpty());
        // Two calls must give different identifiers.
        QVERIFY(a != b);
        // The temporary folder lies inside the test home, so generated files stay within the test
        // environment.
        QVERIFY(ToolString::getTempDir().startsWith(TestEnvironment::home()));
        // The extension is passed without a dot and is added with one.
        const QString path = ToolString::getUniqeNameInTempDirWithExtenionName(QStringLiteral("png"));
        QVERIFY(path.startsWith(ToolString::getTempDir() + QLatin1Char('/')));
        QVERIFY(path.endsWith(QLatin1String(".png")));
    }
};

OVRIN_TEST_MAIN(ToolStringTest)
#include "tst_ToolString.moc"
