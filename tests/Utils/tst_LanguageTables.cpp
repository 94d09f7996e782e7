/*
 * Checks the shipped language tables against their files and against the English table. Each file
 * must parse as JSON with its code as the only top-level key and non-blank string texts, each
 * translation must hold exactly the English keys, keep the English placeholders in order and leave
 * few texts equal to English. Data-driven slots get one row per code from
 * LanguageTables::languages(), English left out where it is the reference. Further slots check the
 * pattern helpers on fixed texts and that codes outside the list map to no file.
 */
#include "TestSupport/TestEnvironment.h"

#include "Utils/LanguageTables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

/**
 * The shipped tables: each loads, has its own code as its one member, holds
 * exactly the English keys with the same placeholders, and is translated.
 */
class LanguageTablesTest : public QObject
{
    Q_OBJECT

private:
    // At most this percentage of the English texts may stay equal in a translation: with 400
    // English texts, 60.
    static constexpr int kMostPercentLikeEnglish = 15;

    /** The placeholders of @p text in order: printf kinds (%@, %d, %.0f, %%), %1 and {0}. */
    static QStringList placeholdersOf(const QString &text)
    {
        // Alternatives are tried left to right: %%, then a printf conversion with optional n$,
        // flags, width, precision and length, then %1 to %99, then {n}; in %1 of %2 the printf
        // branch fails because no conversion letter follows the 1, so %\d{1,2} takes %1.
        static const QRegularExpression pattern(QStringLiteral(
            "%%|%(?:\\d+\\$)?[-+#0']*(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?(?:hh|h|ll|l|L|q|z|j|t)?[@diuxXoeEfFgGcsp]"
            "|%\\d{1,2}|\\{\\d+\\}"));
        QStringList found;
        for (auto it = pattern.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        return found;
    }

    /** A ratio label, resolution or format name: no letters, or one word of digits with at most one lower-case letter in a row. */
    static bool isShownAsItStands(const QString &text)
    {
        // Two lower-case letters in a row make a word, as in tips; 1080p has only one.
        static const QRegularExpression word(QStringLiteral("\\p{Ll}{2}"));
        bool letters = false;
        bool digits = false;
        for (const QChar c : text) {
            letters = letters || c.isLetter();
            digits = digits || c.isDigit();
        }
        // 16:9 has no letters; MP4 and H.264 have digits, no space and no two lower-case letters
        // in a row; OK has no digits and Top 10 tips has spaces, so both must be translated.
        return !letters || (digits && !text.contains(u' ') && !word.match(text).hasMatch());
    }

    /** @brief The keys of @p from that @p table lacks, sorted. */
    static QStringList keysNotIn(const LanguageTables::Table &from, const LanguageTables::Table &table)
    {
        QStringList keys;
        for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
            if (!table.contains(it.key()))
                keys.append(it.key());
        }
        // Sorted so a failure message lists keys in a stable order.
        keys.sort();
        return keys;
    }

    // Adds a code column and one row per known language, named by its code; English only when
    // withEnglish, since the other checks compare against it.
    static void addCodeRows(bool withEnglish)
    {
        QTest::addColumn<QString>("code");
        for (const LanguageTables::Language &language : LanguageTables::languages()) {
            if (withEnglish || language.code != QLatin1String("en"))
                QTest::newRow(qPrintable(language.code)) << language.code;
        }
    }

private slots:
    void everyTableLoads_data() { addCodeRows(true); }

    void everyTableLoads()
    {
        QFETCH(QString, code);
        const QString path = LanguageTables::filePath(code);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // Parsing happens on the raw file, apart from load, so a malformed file is reported with
        // the JSON error itself.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(document.isObject());
        QCOMPARE(document.object().keys(), QStringList{code});
        const QJsonObject table = document.object().value(code).toObject();
        QVERIFY(!table.isEmpty());
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            QVERIFY2(it.value().isString(), qPrintable(it.key()));
            QVERIFY2(!it.value().toString().trimmed().isEmpty(), qPrintable(it.key()));
        }

        // Starts from a failure other than None so the comparison below shows load really set it.
        LanguageTables::Failure failure = LanguageTables::Failure::NotATable;
        const std::optional<LanguageTables::Table> loaded = LanguageTables::load(code, &failure);
        QVERIFY(loaded.has_value());
        QCOMPARE(failure, LanguageTables::Failure::None);
        // load keeps every entry of the file's table.
        QCOMPARE(loaded->size(), table.size());
    }

    void translationsUseEnglishKeys_data() { addCodeRows(false); }

    void translationsUseEnglishKeys()
    {
        QFETCH(QString, code);
        // Keys the translation has beyond English; the next slot checks the other direction, so
        // together the key sets are equal.
        const QStringList extra = keysNotIn(LanguageTables::load(code).value(), LanguageTables::load(QStringLiteral("en")).value());
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("not in English: %1").arg(extra.join(QStringLiteral(", ")))));
    }

    // Every text a user can meet exists in every language: a key added to
    // English alone shows up in English to everyone else.
    void everyTableHoldsEveryEnglishKey_data() { addCodeRows(false); }

    void everyTableHoldsEveryEnglishKey()
    {
        QFETCH(QString, code);
        const QStringList missing = keysNotIn(LanguageTables::load(QStringLiteral("en")).value(), LanguageTables::load(code).value());
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 keys missing (scripts/format-language-tables lists them): %2")
                                                   .arg(missing.size())
                                                   .arg(missing.join(QStringLiteral(", ")))));
    }

    void placeholdersOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("placeholders");
        QTest::newRow("none") << "Export complete" << QStringList{};
        QTest::newRow("printf kinds") << "%@ of %d at %.0f %%" << QStringList{"%@", "%d", "%.0f", "%%"};
        QTest::newRow("width and length") << "%4.1f %@ %02d %lld %s" << QStringList{"%4.1f", "%@", "%02d", "%lld", "%s"};
        QTest::newRow("positional") << "%1 of %2" << QStringList{"%1", "%2"};
        QTest::newRow("braces") << "in {0} seconds" << QStringList{"{0}"};
        QTest::newRow("percent before a word") << "100% sure" << QStringList{};
        QTest::newRow("percent at the end") << "at 50%" << QStringList{};
    }

    void placeholdersOf()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, placeholders);
        QCOMPARE(placeholdersOf(text), placeholders);
    }

    // The program fills the placeholders in by position and kind: a
    // translation that drops one, adds one or turns a number into a text
    // shows garbage or crashes the formatter.
    void placeholdersMatchEnglish_data() { addCodeRows(false); }

    void placeholdersMatchEnglish()
    {
        QFETCH(QString, code);
        const LanguageTables::Table english = LanguageTables::load(QStringLiteral("en")).value();
        const LanguageTables::Table table = LanguageTables::load(code).value();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            // The lists are compared in order, so swapped placeholders also fail; a key English
            // lacks gives an empty English text and no wanted placeholders.
            const QStringList wanted = placeholdersOf(english.value(it.key()));
            const QStringList found = placeholdersOf(it.value());
            QVERIFY2(found == wanted, qPrintable(QStringLiteral("%1: English has [%2], %3 has [%4]")
                                                     .arg(it.key(), wanted.join(QLatin1Char(' ')), code,
                                                          found.join(QLatin1Char(' ')))));
        }
    }

    // Ratio labels, resolutions and format names are shown as they stand;
    // every other text is translated, except the few words a language really
    // shares with English ("OK", a product name).
    void textsAreTranslated_data() { addCodeRows(false); }

    void textsAreTranslated()
    {
        QFETCH(QString, code);
        const LanguageTables::Table english = LanguageTables::load(QStringLiteral("en")).value();
        const LanguageTables::Table table = LanguageTables::load(code).value();
        QStringList same;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            const QString englishText = english.value(it.key());
            // Texts shown as they stand must be copied exactly; the rest count toward the limit
            // only when unchanged.
            if (isShownAsItStands(englishText))
                QVERIFY2(it.value() == englishText, qPrintable(QStringLiteral("%1 must stay %2").arg(it.key(), englishText)));
            else if (it.value() == englishText)
                same.append(it.key());
        }
        same.sort();
        // Integer form of same / English size at most 15 percent: 61 equal texts out of 400 give
        // 6100 against 6000 and fail.
        QVERIFY2(same.size() * 100 <= english.size() * kMostPercentLikeEnglish,
                 qPrintable(QStringLiteral("%1 of %2 texts equal English: %3")
                                .arg(same.size())
                                .arg(english.size())
                                .arg(same.join(QStringLiteral(", ")))));
    }

    void isShownAsItStands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asItStands");
        QTest::newRow("ratio") << "16:9" << true;
        QTest::newRow("resolution") << "1920×1080" << true;
        QTest::newRow("format") << "MP4" << true;
        QTest::newRow("codec") << "H.264" << true;
        QTest::newRow("lines") << "1080p" << true;
        QTest::newRow("word") << "OK" << false;
        QTest::newRow("sentence") << "Export complete" << false;
        QTest::newRow("word with a number") << "Top 10 tips" << false;
        QTest::newRow("capitals with a number") << "SALE 50% OFF" << false;
    }

    void isShownAsItStands()
    {
        QFETCH(QString, text);
        QFETCH(bool, asItStands);
        QCOMPARE(isShownAsItStands(text), asItStands);
    }

    void theFolderHoldsExactlyTheTables()
    {
        // Hidden files are listed too, so any stray file beside the tables fails the comparison.
        const QStringList files = QDir(LanguageTables::folder()).entryList(QDir::Files | QDir::Hidden);
        QSet<QString> expected;
        for (const LanguageTables::Language &language : LanguageTables::languages())
            expected.insert(language.code + QStringLiteral(".txt"));
        QCOMPARE(QSet<QString>(files.begin(), files.end()), expected);
        // Pins the number of languages, so a change to languages() also fails here until the count
        // is updated.
        QCOMPARE(expected.size(), 19);
    }

    // Codes outside the list, including ones with folder parts, a different case or no text, must
    // get no path.
    void onlyKnownCodesNameFiles_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("parent folder") << "../en";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("unknown language") << "ko";
        QTest::newRow("old Japanese code") << "jp";
        QTest::newRow("upper case") << "EN";
        QTest::newRow("empty") << "";
    }

    void onlyKnownCodesNameFiles()
    {
        QFETCH(QString, code);
        QVERIFY(LanguageTables::filePath(code).isNull());
        // Starts at None so the comparison below shows load set Unreadable.
        LanguageTables::Failure failure = LanguageTables::Failure::None;
        QVERIFY(!LanguageTables::load(code, &failure).has_value());
        QCOMPARE(failure, LanguageTables::Failure::Unreadable);
    }
};

OVRIN_TEST_MAIN(LanguageTablesTest)
#include "tst_LanguageTables.moc"
