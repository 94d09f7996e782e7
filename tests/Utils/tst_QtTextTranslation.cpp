/*
 * Verifies that QtTextTranslation picks the qtbase catalogue matching the app's language code and
 * installs it. QCoreApplication::translate then returns Qt's own strings in that language, here
 * the "Cancel" text of QPlatformTheme. One test needs Qt's translation files installed. Another
 * goes through AppSettings::SetAppLanguage, showing that the app's language setting also switches
 * Qt's texts.
 */
#include "TestSupport/TestEnvironment.h"

#include "Utils/AppSettings.h"
#include "Utils/QtTextTranslation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

/** Qt's own texts follow the interface language, one catalogue at a time. */
class QtTextTranslationTest : public QObject
{
    Q_OBJECT

    static QString qtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

private slots:
    // Runs after every test function; an empty code names no catalogue, so each test starts from
    // Qt's English texts.
    void cleanup() { QtTextTranslation::use(QString()); }

    void catalogueName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("Japanese") << "ja" << "qtbase_ja";
        // The app's codes differ from Qt's file names: tw and zh become zh_TW and zh_CN, no
        // becomes nn, and pt becomes pt_BR.
        QTest::newRow("Traditional Chinese") << "tw" << "qtbase_zh_TW";
        QTest::newRow("Simplified Chinese") << "zh" << "qtbase_zh_CN";
        QTest::newRow("Norwegian") << "no" << "qtbase_nn";
        QTest::newRow("Portuguese") << "pt" << "qtbase_pt_BR";
        // English needs no catalogue, since Qt's texts are written in English; unknown codes and
        // anything containing a path give none either.
        QTest::newRow("English") << "en" << QString();
        QTest::newRow("unknown") << "ko" << QString();
        QTest::newRow("a path") << "../ja" << QString();
    }

    void catalogueName()
    {
        QFETCH(QString, code);
        QFETCH(QString, catalogue);
        QCOMPARE(QtTextTranslation::catalogueName(code), catalogue);
    }

    void switchingReplacesTheCatalogue()
    {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/qtbase_ja.qm")),
                 "Qt's translations are missing (scripts/install-deps installs them)");
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));

        // use returns true when a catalogue was found and installed, and current names it.
        QVERIFY(QtTextTranslation::use(QStringLiteral("ja")));
        QCOMPARE(QtTextTranslation::current(), QStringLiteral("qtbase_ja"));
        const QString japanese = qtCancel();
        QVERIFY(japanese != QLatin1String("Cancel"));

        QVERIFY(QtTextTranslation::use(QStringLiteral("cs")));
        const QString czech = qtCancel();
        QVERIFY(czech != QLatin1String("Cancel"));
        // The Czech text differs from the Japanese one, so the new catalogue is the one answering.
        QVERIFY(czech != japanese);

        // Switching to English returns false, clears current and brings back the untranslated
        // text, so the Czech catalogue is no longer installed.
        QVERIFY(!QtTextTranslation::use(QStringLiteral("en")));
        QCOMPARE(QtTextTranslation::current(), QString());
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
    }

    void theLanguageMenusSwitchCarriesQtsTexts()
    {
        AppSettings::SetAppLanguage(QStringLiteral("tw"));
        QCOMPARE(QtTextTranslation::current(), QStringLiteral("qtbase_zh_TW"));
        AppSettings::SetAppLanguage(QStringLiteral("en"));
        QCOMPARE(QtTextTranslation::current(), QString());
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
    }
};

OVRIN_TEST_MAIN(QtTextTranslationTest)
#include "tst_QtTextTranslation.moc"
