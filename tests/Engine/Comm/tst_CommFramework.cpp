/*
 * Checks the communication layer's language-code and language-name mapping, its product catalogue,
 * the global record held by VAViroviRedad, and the update and feedback calls. VAViroviRedad and
 * CommUpdate keep static state, so the tests that touch them call resetForTests first and again at
 * the end; otherwise one case's record or window would carry into the next. The update and
 * feedback test runs with a FakeSystemServices in scope and compares the URLs in its openedUrls
 * list with the pages expected for each row.
 */
#include "Platform/BuildSettings.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/TestEnvironment.h"

#include "Engine/Comm/CommFeedback.h"
#include "Engine/Comm/CommLang.h"
#include "Engine/Comm/CommProductInfo.h"
#include "Engine/Comm/CommUpdate.h"
#include "Engine/Comm/VAViroviRedad.h"

class CommFrameworkTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a system language tag with the code GetLangCode must return: region, POSIX
    // encoding and modifier, and case are dropped; Chinese becomes tw for the Traditional script
    // or for the TW, HK and MO regions, and zh otherwise; both Norwegian tags become no; C, POSIX,
    // empty, blank and malformed tags become en.
    void languageCodes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");

        QTest::newRow("plain") << "de" << "de";
        QTest::newRow("with region") << "fr-CA" << "fr";
        QTest::newRow("POSIX name") << "pt_BR.UTF-8" << "pt";
        QTest::newRow("POSIX modifier") << "de_DE@euro" << "de";
        QTest::newRow("upper case") << "EL-GR" << "el";
        QTest::newRow("Japanese") << "ja-JP" << "ja";
        QTest::newRow("old Japanese code passes") << "jp" << "jp";
        QTest::newRow("old Hong Kong code passes") << "hk" << "hk";
        QTest::newRow("Simplified script") << "zh-Hans-CN" << "zh";
        // The script outranks the region: zh-Hant-HK gives tw, while zh-Hans-HK gives zh.
        QTest::newRow("Traditional script") << "zh-Hant" << "tw";
        QTest::newRow("Traditional script in Hong Kong") << "zh-Hant-HK" << "tw";
        QTest::newRow("Taiwan without script") << "zh_TW" << "tw";
        QTest::newRow("Hong Kong without script") << "zh-HK" << "tw";
        QTest::newRow("Macao without script") << "zh-MO" << "tw";
        QTest::newRow("China without script") << "zh-CN" << "zh";
        QTest::newRow("Singapore") << "zh-SG" << "zh";
        QTest::newRow("Simplified script in Hong Kong") << "zh-Hans-HK" << "zh";
        QTest::newRow("Chinese alone") << "zh" << "zh";
        QTest::newRow("Bokmål") << "nb-NO" << "no";
        QTest::newRow("Nynorsk") << "nn" << "no";
        QTest::newRow("three letters") << "fil-PH" << "fil";
        QTest::newRow("C locale") << "C" << "en";
        QTest::newRow("POSIX locale") << "POSIX" << "en";
        QTest::newRow("empty") << "" << "en";
        QTest::newRow("blanks") << "   " << "en";
        // These rows yield en because the part before the separator is not two or three letters:
        // digits, a path, and the seven letters of "english".
        QTest::newRow("digits") << "12-34" << "en";
        QTest::newRow("path") << "../../etc" << "en";
        QTest::newRow("too long") << "english" << "en";
    }

    void languageCodes()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QCOMPARE(CommLang::GetLangCode(language), code);
    }

    void systemLanguageOverride()
    {
        // The override replaces what GetSystemLanguage reports; passing a null string removes it,
        // and the system value that returns is never empty.
        CommLang::setSystemLanguageForTests(QStringLiteral("zh-Hant-TW"));
        QCOMPARE(CommLang::GetSystemLanguage(), QStringLiteral("zh-Hant-TW"));
        CommLang::setSystemLanguageForTests(QString());
        QVERIFY(!CommLang::GetSystemLanguage().isEmpty());
    }

    void languageNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << "en" << "English";
        QTest::newRow("tw") << "tw" << "ChineseTraditional";
        QTest::newRow("zh") << "zh" << "ChineseSimplified";
        QTest::newRow("no") << "no" << "Norwegian";
        // A code with no entry, such as ko, and a null code both fall back to the name English.
        QTest::newRow("unknown") << "ko" << "English";
        QTest::newRow("null") << QString() << "English";
    }

    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(CommLang::GetLangName(code), name);
    }

    void productCatalogue()
    {
        // Product 395 has a catalogue entry whose identifier matches getAppIdentifyByID and whose
        // every page address starts with the build's web home; id 1 has no entry, so the record,
        // its home address and its identifier are all empty.
        const CommProductInfo product =
            CommProductInfo::getInfoWithProductID_appLang_appType(395, QStringLiteral("English"), QStringLiteral("saas"));
        QVERIFY(!product.isEmpty());
        QCOMPARE(product.identify(), CommProductInfo::getAppIdentifyByID(395));
        for (const QString &address : {product.urlHome(), product.urlSupport(), product.urlFAQ(), product.urlForum(),
                                       product.urlProduct()})
            QVERIFY2(address.startsWith(BuildSettings::webHome()), qPrintable(address));

        const CommProductInfo unknown =
            CommProductInfo::getInfoWithProductID_appLang_appType(1, QStringLiteral("English"), QStringLiteral("saas"));
        QVERIFY(unknown.isEmpty());
        QVERIFY(unknown.urlHome().isEmpty());
        QVERIFY(CommProductInfo::getAppIdentifyByID(1).isEmpty());
    }

    void frameworkHoldsRecordAndWindow()
    {
        // The record is static, so the reset is needed first to see the uninitialized state.
        VAViroviRedad::resetForTests();
        QVERIFY(!VAViroviRedad::isInitialized());

        CommAppInfo early;
        early.setAppLang(QStringLiteral("German"));
        VAViroviRedad::setAppInfo(early); // before the start: kept, no window
        QCOMPARE(VAViroviRedad::appInfo().appLang(), QStringLiteral("German"));
        QVERIFY(!VAViroviRedad::isInitialized());

        auto *window = new QObject;
        CommAppInfo info;
        info.setAppID(395);
        // Initialising sets the window and replaces the record with the one passed, so appID reads
        // 395 and the earlier German language is no longer in the record.
        VAViroviRedad::initWithCommAppInfo_parentWindow(info, window);
        QVERIFY(VAViroviRedad::isInitialized());
        QCOMPARE(VAViroviRedad::parentWindow(), window);
        QCOMPARE(VAViroviRedad::appInfo().appID(), 395);

        CommAppInfo switched = info;
        switched.setAppLang(QStringLiteral("Japanese"));
        // After the start, setAppInfo replaces only the record; the window stays.
        VAViroviRedad::setAppInfo(switched);
        QCOMPARE(VAViroviRedad::appInfo().appLang(), QStringLiteral("Japanese"));
        QCOMPARE(VAViroviRedad::parentWindow(), window);

        delete window; // held weakly
        QVERIFY(VAViroviRedad::parentWindow() == nullptr);
        VAViroviRedad::resetForTests();
    }

    // No update or feedback server exists: both only open a web page.
    void updateCheckAndFeedbackOpenWebPages_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("updatePage");
        QTest::addColumn<QString>("feedbackPage");
        // The first two columns go into the record; the last two are the pages update and feedback
        // must open, where empty means the call returns false and opens nothing.
        QTest::newRow("addresses of the record") << "https://product.example/p" << "http://help.example/s"
                                                 << "https://product.example/p" << "http://help.example/s";
        // With no addresses in the record, update falls back to webHome and feedback to
        // webSupport.
        QTest::newRow("no record: the build's addresses") << "" << "" << BuildSettings::webHome() << BuildSettings::webSupport();
        QTest::newRow("a local file is refused") << "file:///usr/bin/env" << "file:///etc/passwd" << "" << "";
        QTest::newRow("other schemes are refused") << "javascript:alert(1)" << "ftp://help.example/" << "" << "";
        QTest::newRow("a web address without host is refused") << "https://" << "http:relative" << "" << "";
    }

    void updateCheckAndFeedbackOpenWebPages()
    {
        QFETCH(QString, product);
        QFETCH(QString, support);
        QFETCH(QString, updatePage);
        QFETCH(QString, feedbackPage);
        FakeSystemServices services;
        // Both statics are reset so the record holds only this row's addresses and the
        // silent-check count starts at zero.
        VAViroviRedad::resetForTests();
        CommUpdate::resetForTests();
        CommAppInfo info;
        info.setUrlProduct(product);
        info.setUrlSupport(support);
        VAViroviRedad::setAppInfo(info);

        QCOMPARE(CommUpdate::check(), !updatePage.isEmpty());
        QCOMPARE(CommFeedback::submit(), !feedbackPage.isEmpty());
        QList<QUrl> expected;
        // The expected list follows call order, update first and then feedback, and skips refused
        // pages; the first row expects product.example/p and then help.example/s.
        for (const QString &page : {updatePage, feedbackPage}) {
            if (!page.isEmpty())
                expected.append(QUrl(page));
        }
        QCOMPARE(services.openedUrls, expected);
        QCOMPARE(CommUpdate::silentCheckCount(), 0); // the interactive check is not the silent one
        VAViroviRedad::resetForTests();
    }
};

OVRIN_TEST_MAIN(CommFrameworkTest)
#include "tst_CommFramework.moc"
