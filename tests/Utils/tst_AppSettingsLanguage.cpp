/*
 * Checks how AppSettings chooses the app language at start, how it looks up texts in per-language
 * JSON tables under a Lan folder, how it falls back to English, and how it names and lists
 * languages. Before every test, init clears the user defaults, the cached language,
 * VAViroviRedad's state and the simulated system language, so no test inherits another's choice.
 * Tests that need tables of their own point OVRIN_RESOURCES at a temporary folder through
 * ScratchResources; the others read the shipped tables. Each failed table read is declared with
 * ignoreMessage, so QtTest reports an expected log line that never arrives.
 */
#include "TestSupport/TestEnvironment.h"

#include "Engine/Comm/CommLang.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Platform/UserDefaults.h"
#include "Utils/AppSettings.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The pattern matches a bracketed prefix without a closing bracket inside, then one space, then
// exactly the message. Escaping makes any special characters in the message match literally, so
// "[anything] readLang json data    nil" matches and a line with extra text does not.
QRegularExpression logLine(const QString &message)
{
    return QRegularExpression(QStringLiteral("^\\[[^]]*\\] ") + QRegularExpression::escape(message) + u'$');
}

// Missing parent folders are created first, so callers can pass paths such as "Lan/de.txt". The
// result is true only if the file opened and every byte of content was written; Truncate replaces
// any earlier content.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

/** A resource folder of the test's own, in use while the object lives. */
class ScratchResources
{
public:
    // Setting OVRIN_RESOURCES sends AppSettings to this temporary folder for its tables while the
    // object lives.
    ScratchResources() { qputenv("OVRIN_RESOURCES", QFile::encodeName(m_dir.path())); }
    // The destructor unsets the variable rather than restoring an earlier value. It runs before
    // m_dir is destroyed, so the variable is cleared before the folder disappears.
    ~ScratchResources() { qunsetenv("OVRIN_RESOURCES"); }
    // Paths are relative to the temporary folder: "Lan/de.txt" becomes <folder>/Lan/de.txt, and
    // Lan is created if needed.
    bool write(const QString &relativePath, const QByteArray &content) const
    {
        return writeFile(m_dir.filePath(relativePath), content);
    }
    QString path() const { return m_dir.path(); }

private:
    // The folder and every file written into it are removed when the object is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

// Each private slot is a test; QtTest calls init before each test and before each data row.
class AppSettingsLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    // Resetting all four pieces is needed because the chosen language is cached in AppSettings and
    // passed on to VAViroviRedad; a choice left over from an earlier test would change every later
    // result.
    void init()
    {
        UserDefaults::standardUserDefaults().resetForTests();
        AppSettings::resetLanguageForTests();
        VAViroviRedad::resetForTests();
        CommLang::setSystemLanguageForTests(QString());
    }

    // Until AppLanguage() has chosen a language, appLang() and lookups return null rather than an
    // English fallback.
    void nothingBeforeTheLanguageIsChosen()
    {
        QVERIFY(AppSettings::appLang().isNull());
        QVERIFY(AppSettings::GetAppLang(QStringLiteral("ok")).isNull());
        QVERIFY(AppSettings::GetAppLang(QStringLiteral("untitled")).isNull());
    }

    // On a first launch, the system language is mapped to a code: hk and jp become zh and ja,
    // Traditional and Hong Kong variants become tw, region and encoding are dropped from POSIX
    // names, and C gives en. Any stored code is ignored. On a later launch, the stored code is
    // used as it is, except that jp becomes ja, and a missing or empty value gives en. A code
    // without a table, such as ko, is kept as the code, but its texts come out in English.
    void choosingAtStart_data()
    {
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<QString>("systemLanguage");
        QTest::addColumn<QString>("stored"); // null: nothing stored
        QTest::addColumn<QString>("expectedCode");
        QTest::addColumn<QString>("expectedSave"); // text of "save" afterwards

        QTest::newRow("first launch, hk") << true << "hk" << QString() << "zh" << "保存";
        QTest::newRow("first launch, jp") << true << "jp" << QString() << "ja" << "保存";
        QTest::newRow("first launch, ja-JP") << true << "ja-JP" << QString() << "ja" << "保存";
        QTest::newRow("first launch, Traditional Chinese") << true << "zh-Hant-TW" << QString() << "tw" << "儲存";
        QTest::newRow("first launch, Hong Kong") << true << "zh-HK" << QString() << "tw" << "儲存";
        QTest::newRow("first launch, Simplified Chinese") << true << "zh-Hans-CN" << QString() << "zh" << "保存";
        QTest::newRow("first launch, German") << true << "de-DE" << QString() << "de" << "Speichern";
        QTest::newRow("first launch, Norwegian Bokmål") << true << "nb-NO" << QString() << "no" << "Lagre";
        QTest::newRow("first launch, POSIX name") << true << "pt_BR.UTF-8" << QString() << "pt" << "Guardar";
        QTest::newRow("first launch, C locale") << true << "C" << QString() << "en" << "Save";
        QTest::newRow("first launch, language without table") << true << "ko-KR" << QString() << "ko" << "Save";
        QTest::newRow("first launch ignores a stored choice") << true << "fr-FR" << "de" << "fr" << "Enregistrer";
        QTest::newRow("later launch, stored jp") << false << "de-DE" << "jp" << "ja" << "保存";
        QTest::newRow("later launch, stored fr") << false << "de-DE" << "fr" << "fr" << "Enregistrer";
        QTest::newRow("later launch, nothing stored") << false << "de-DE" << QString() << "en" << "Save";
        QTest::newRow("later launch, empty stored") << false << "de-DE" << "" << "en" << "Save";
        QTest::newRow("later launch, stored code without table") << false << "de-DE" << "ko" << "ko" << "Save";
    }

    void choosingAtStart()
    {
        QFETCH(bool, firstLaunch);
        QFETCH(QString, systemLanguage);
        QFETCH(QString, stored);
        QFETCH(QString, expectedCode);
        QFETCH(QString, expectedSave);

        CommLang::setSystemLanguageForTests(systemLanguage);
        // The rows with a later launch store false under finstLunch. The first-launch rows store
        // nothing there, and the test still expects a first launch, so a missing value counts as
        // one.
        if (!firstLaunch)
            QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
        if (!stored.isNull())
            QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::userdefaultAppLanguage, stored);
        // A code without a table is read once by the switch of a first launch and once by the start.
        const int failedReads = LanguageTablesKnown(expectedCode) ? 0 : (firstLaunch ? 2 : 1);
        // In the row "first launch, language without table", ko has no language name, so
        // failedReads is 2 and two identical log lines must arrive; for tw it is 0 and none are
        // expected.
        for (int i = 0; i < failedReads; ++i)
            QTest::ignoreMessage(QtInfoMsg, logLine(QStringLiteral("readLang json data    nil")));

        // AppLanguage() makes the choice; appLang() then returns the same cached code.
        QCOMPARE(AppSettings::AppLanguage(), expectedCode);
        QCOMPARE(AppSettings::appLang(), expectedCode);
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("save")), expectedSave);
        // Both branches clear the first-launch flag, so a second start in the same defaults takes
        // the later-launch path.
        QCOMPARE(AppSettings::isFirstLaunch(), false);
        // The stored value is rewritten on a first launch, or when a stored jp was turned into ja.
        // Other later launches leave it untouched, so an empty stored string stays empty and "ko"
        // stays "ko". In the row "later launch, stored jp", storedAfter is "ja".
        const bool choiceStored = firstLaunch || stored == QLatin1String("jp");
        const QString storedAfter = QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::userdefaultAppLanguage);
        QCOMPARE(storedAfter, choiceStored ? expectedCode : stored);
        // When the choice was written, VAViroviRedad's app info must carry the name CommLang gives
        // for that code.
        if (choiceStored)
            QCOMPARE(VAViroviRedad::appInfo().appLang(), CommLang::GetLangName(expectedCode));
    }

    // The ko table exists here and would answer "PLANTED", yet "ko" still gets English texts, so a
    // code only reaches a file when it is one of the named languages. The other codes show that a
    // stored code is never joined into a path. Each code is still kept as the chosen code.
    void aForeignCodeNeverNamesAFile()
    {
        // A stored code is not a path: "../planted" must not read Lan/../planted.txt.
        ScratchResources resources;
        QVERIFY(resources.write(QStringLiteral("Lan/en.txt"), R"({"en": {"save": "Save"}})"));
        QVERIFY(resources.write(QStringLiteral("planted.txt"), R"({"../planted": {"save": "PLANTED"}})"));
        QVERIFY(resources.write(QStringLiteral("Lan/ko.txt"), R"({"ko": {"save": "PLANTED"}})"));

        const QStringList codes = {QStringLiteral("../planted"), QStringLiteral("ko"), QStringLiteral("/etc/passwd")};
        for (const QString &code : codes) {
            // Only the cached language is reset, so the next pass chooses again from the newly
            // stored code without clearing the defaults.
            AppSettings::resetLanguageForTests();
            QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
            QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::userdefaultAppLanguage, code);
            // Each code produces exactly one data-read failure before the English fallback is
            // used.
            QTest::ignoreMessage(QtInfoMsg, logLine(QStringLiteral("readLang json data    nil")));
            QCOMPARE(AppSettings::AppLanguage(), code);
            QCOMPARE(AppSettings::GetAppLang(QStringLiteral("save")), QStringLiteral("Save"));
        }
    }

    // Lookups try the chosen table first and then English: "shared" comes from German, while
    // "english_only" and "number" come from English because German lacks a text for them. Unknown
    // keys, keys in another letter case and a null key give null.
    void lookUpFallsBackToEnglish()
    {
        ScratchResources resources;
        QVERIFY(resources.write(QStringLiteral("Lan/en.txt"),
                                R"({"en": {"shared": "EN", "english_only": "E", "number": "N"}})"));
        QVERIFY(resources.write(QStringLiteral("Lan/de.txt"),
                                R"({"de": {"shared": "DE", "german_only": "D", "number": 5}})"));
        QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
        QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::userdefaultAppLanguage,
                                                               QStringLiteral("de"));
        QCOMPARE(AppSettings::AppLanguage(), QStringLiteral("de"));

        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("shared")), QStringLiteral("DE"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("german_only")), QStringLiteral("D"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("english_only")), QStringLiteral("E"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("number")), QStringLiteral("N")); // not a text: skipped
        QVERIFY(AppSettings::GetAppLang(QStringLiteral("missing")).isNull());
        QVERIFY(AppSettings::GetAppLang(QStringLiteral("SHARED")).isNull()); // letter case counts
        QVERIFY(AppSettings::GetAppLang(QString()).isNull());
    }

    // Each row breaks Lan/de.txt or Lan/en.txt in one way. A missing German file, or one padded
    // past 5 MiB, logs the data message. Content that is not a JSON object holding an object under
    // "de" logs the dic message. In those rows "german_only" is null and "shared" comes from
    // English. A missing or broken English file logs nothing, and German still answers.
    void brokenTables_data()
    {
        QTest::addColumn<QByteArray>("german"); // content of Lan/de.txt; null: no file
        QTest::addColumn<QByteArray>("english"); // content of Lan/en.txt; null: no file
        QTest::addColumn<QString>("expectedLog"); // empty: none
        QTest::addColumn<QString>("sharedText"); // GetAppLang("shared"); null: nil
        QTest::addColumn<QString>("germanOnlyText");

        const QByteArray english = R"({"en": {"shared": "EN"}})";
        const QByteArray german = R"({"de": {"shared": "DE", "german_only": "D"}})";
        QTest::newRow("no German file") << QByteArray() << english << "readLang json data    nil" << "EN" << QString();
        QTest::newRow("German file no JSON") << QByteArray("{\"de\": {") << english << "readLang json dic    nil"
                                             << "EN" << QString();
        QTest::newRow("German file a JSON list") << QByteArray("[\"de\"]") << english << "readLang json dic    nil"
                                                 << "EN" << QString();
        QTest::newRow("German file under another code")
            << QByteArray(R"({"en": {"shared": "XX"}})") << english << "readLang json dic    nil" << "EN" << QString();
        QTest::newRow("German table not an object")
            << QByteArray(R"({"de": "Deutsch"})") << english << "readLang json dic    nil" << "EN" << QString();
        QTest::newRow("German file oversized")
            << QByteArray(R"({"de": {"shared": "DE", "pad": ")") + QByteArray(5 * 1024 * 1024, 'x') + "\"}}"
            << english << "readLang json data    nil" << "EN" << QString();
        QTest::newRow("no English file") << german << QByteArray() << QString() << "DE" << "D";
        QTest::newRow("neither file") << QByteArray() << QByteArray() << "readLang json data    nil" << QString()
                                      << QString();
        QTest::newRow("English file no JSON") << german << QByteArray("nonsense") << QString() << "DE" << "D";
    }

    void brokenTables()
    {
        QFETCH(QByteArray, german);
        QFETCH(QByteArray, english);
        QFETCH(QString, expectedLog);
        QFETCH(QString, sharedText);
        QFETCH(QString, germanOnlyText);

        ScratchResources resources;
        // Lan is created up front, so the rows without files still have the folder and only the
        // file itself is missing.
        QVERIFY(QDir().mkpath(resources.path() + QStringLiteral("/Lan")));
        if (!german.isNull())
            QVERIFY(resources.write(QStringLiteral("Lan/de.txt"), german));
        if (!english.isNull())
            QVERIFY(resources.write(QStringLiteral("Lan/en.txt"), english));
        QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
        QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::userdefaultAppLanguage,
                                                               QStringLiteral("de"));
        // Only rows that name a log line declare it; the English-file rows expect no failure
        // message at all.
        if (!expectedLog.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, logLine(expectedLog));

        QCOMPARE(AppSettings::AppLanguage(), QStringLiteral("de"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("shared")), sharedText);
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("german_only")), germanOnlyText);
        QVERIFY(AppSettings::GetAppLang(QStringLiteral("missing")).isNull());
    }

    // SetAppLanguage stores the code, reloads the texts and passes the language name to
    // VAViroviRedad. Keys that only the English table holds, such as "16:9", still resolve after
    // switching.
    void switchingKeepsEnglishAndTellsTheFramework()
    {
        QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
        QCOMPARE(AppSettings::AppLanguage(), QStringLiteral("en"));

        AppSettings::SetAppLanguage(QStringLiteral("de"));
        QCOMPARE(AppSettings::appLang(), QStringLiteral("de"));
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::userdefaultAppLanguage),
                 QStringLiteral("de"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("save")), QStringLiteral("Speichern"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("16:9")), QStringLiteral("16:9")); // English only
        QCOMPARE(VAViroviRedad::appInfo().appLang(), QStringLiteral("German"));

        AppSettings::SetAppLanguage(QStringLiteral("tw"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("save")), QStringLiteral("儲存"));
        QCOMPARE(VAViroviRedad::appInfo().appLang(), QStringLiteral("ChineseTraditional"));

        // The message has to be declared before SetAppLanguage runs, because QtTest only ignores
        // messages that arrive after ignoreMessage. For ko, texts come from English and
        // VAViroviRedad is told "English".
        QTest::ignoreMessage(QtInfoMsg, logLine(QStringLiteral("readLang json data    nil")));
        AppSettings::SetAppLanguage(QStringLiteral("ko"));
        QCOMPARE(AppSettings::GetAppLang(QStringLiteral("save")), QStringLiteral("Save"));
        QCOMPARE(VAViroviRedad::appInfo().appLang(), QStringLiteral("English"));
    }

    // Names exist only for codes that have a table. Letter case counts, and jp, which is accepted
    // as a stored code, has no name of its own.
    void languageNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name"); // null: none

        QTest::newRow("tw") << "tw" << "中文繁體";
        QTest::newRow("zh") << "zh" << "中文简体";
        QTest::newRow("el") << "el" << "Ελλάδα";
        QTest::newRow("hu") << "hu" << "Magyar";
        QTest::newRow("ko") << "ko" << QString();
        QTest::newRow("jp") << "jp" << QString();
        QTest::newRow("upper case") << "EN" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(AppSettings::getLangrageName(code), name);
        // QCOMPARE treats a null and an empty QString as equal, so this second check is what tells
        // "no name" apart from an empty name.
        QCOMPARE(AppSettings::getLangrageName(code).isNull(), name.isNull());
    }

    // This test reads the shipped resources: it expects 19 tables, each given as an absolute path
    // whose base name is a named language, with en and tw among them.
    void languageListHasOneEntryPerTable()
    {
        const QStringList paths = AppSettings::getAppLangInfos();
        QCOMPARE(paths.size(), 19);
        QStringList codes;
        for (const QString &path : paths) {
            QVERIFY2(QFileInfo(path).isAbsolute(), qPrintable(path));
            const QString code = QFileInfo(path).completeBaseName();
            QVERIFY2(!AppSettings::getLangrageName(code).isNull(), qPrintable(path));
            codes.append(code);
        }
        QVERIFY(codes.contains(QStringLiteral("en")));
        QVERIFY(codes.contains(QStringLiteral("tw")));
    }

    // Only de and en are listed, in that order. README has no .txt suffix, the hidden file and ko
    // are skipped, and fr.txt is a folder, not a file.
    void languageListSkipsStrayFiles()
    {
        ScratchResources resources;
        QVERIFY(resources.write(QStringLiteral("Lan/en.txt"), R"({"en": {}})"));
        QVERIFY(resources.write(QStringLiteral("Lan/de.txt"), R"({"de": {}})"));
        QVERIFY(resources.write(QStringLiteral("Lan/ko.txt"), R"({"ko": {}})"));
        QVERIFY(resources.write(QStringLiteral("Lan/README"), "notes"));
        QVERIFY(resources.write(QStringLiteral("Lan/.hidden.txt"), "{}"));
        QVERIFY(QDir().mkpath(resources.path() + QStringLiteral("/Lan/fr.txt")));

        QStringList codes;
        for (const QString &path : AppSettings::getAppLangInfos())
            codes.append(QFileInfo(path).completeBaseName());
        QCOMPARE(codes, (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
    }

private:
    // A code counts as having a table exactly when it has a language name; choosingAtStart derives
    // its expected number of log lines from this.
    static bool LanguageTablesKnown(const QString &code) { return !AppSettings::getLangrageName(code).isNull(); }
};

OVRIN_TEST_MAIN(AppSettingsLanguageTest)
#include "tst_AppSettingsLanguage.moc"
