#include "TestSupport/TestEnvironment.h"

#include "Utils/LanguageTables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

/** The shipped tables: each loads, has its own code as its one member, and translates only English keys. */
class LanguageTablesTest : public QObject
{
    Q_OBJECT

private:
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
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(document.isObject());
        QCOMPARE(document.object().keys(), QStringList{code});
        const QJsonObject table = document.object().value(code).toObject();
        QVERIFY(!table.isEmpty());
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            QVERIFY2(it.value().isString(), qPrintable(it.key()));
            QVERIFY2(!it.value().toString().trimmed().isEmpty(), qPrintable(it.key()));
        }

        LanguageTables::Failure failure = LanguageTables::Failure::NotATable;
        const std::optional<LanguageTables::Table> loaded = LanguageTables::load(code, &failure);
        QVERIFY(loaded.has_value());
        QCOMPARE(failure, LanguageTables::Failure::None);
        QCOMPARE(loaded->size(), table.size());
    }

    void translationsUseEnglishKeys_data() { addCodeRows(false); }

    void translationsUseEnglishKeys()
    {
        QFETCH(QString, code);
        const LanguageTables::Table english = LanguageTables::load(QStringLiteral("en")).value();
        const LanguageTables::Table table = LanguageTables::load(code).value();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            QVERIFY2(english.contains(it.key()), qPrintable(QStringLiteral("%1 not in English").arg(it.key())));
            // A text with a placeholder is filled in by the program; the translation must keep it.
            if (english.value(it.key()).contains(QLatin1String("{0}")))
                QVERIFY2(it.value().contains(QLatin1String("{0}")), qPrintable(it.key()));
        }
    }

    void theFolderHoldsExactlyTheTables()
    {
        const QStringList files = QDir(LanguageTables::folder()).entryList(QDir::Files | QDir::Hidden);
        QSet<QString> expected;
        for (const LanguageTables::Language &language : LanguageTables::languages())
            expected.insert(language.code + QStringLiteral(".txt"));
        QCOMPARE(QSet<QString>(files.begin(), files.end()), expected);
        QCOMPARE(expected.size(), 19);
    }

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
        LanguageTables::Failure failure = LanguageTables::Failure::None;
        QVERIFY(!LanguageTables::load(code, &failure).has_value());
        QCOMPARE(failure, LanguageTables::Failure::Unreadable);
    }
};

OVRIN_TEST_MAIN(LanguageTablesTest)
#include "tst_LanguageTables.moc"
