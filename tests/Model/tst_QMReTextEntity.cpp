/*
 * Checks that a text template built from a dictionary shows its title and sample texts in
 * whichever app language is set when they are read, while the elements it stores keep their
 * original text. entityWithTexts builds the dictionary, and cleanup resets the language after
 * every test function.
 */
#include "Model/QMReTextEntity.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"

/** A text template hands out its sample texts in the current language. */
class QMReTextEntityTest : public QObject
{
    Q_OBJECT

    static QMReTextEntityPtr entityWithTexts(const QStringList &texts)
    {
        // One element per given text, each with the same font size of 72, under the "textArray"
        // key.
        QVariantList elements;
        for (const QString &text : texts)
            elements.append(QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("fontSize"), 72.0}});
        return QMReTextEntity::initWithDictionary({{QStringLiteral("title"), QStringLiteral("text_plain_title")},
                                                    {QStringLiteral("textArray"), elements}});
    }

private slots:
    void cleanup()
    {
        // Without this reset, the language set by one test would carry over into the next.
        AppSettings::resetLanguageForTests();
    }

    void sampleTextsFollowTheLanguage()
    {
        AppSettings::AppLanguage();
        AppSettings::SetAppLanguage(QStringLiteral("de"));
        const QMReTextEntityPtr entity = entityWithTexts({QStringLiteral("Your Title Here"), QStringLiteral("Mein eigener Text")});

        const QList<QMAVTextItemPtr> shown = entity->textArray();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0)->text, AppSettings::GetAppLang(QStringLiteral("your title here")));
        // Guards against the look-up echoing its input, which would let the comparison above pass
        // without any translation.
        QVERIFY(shown.at(0)->text != QLatin1String("Your Title Here"));
        QCOMPARE(shown.at(0)->fontSize, 72.0);
        // A text no table has stays as it is, and as the same element.
        QCOMPARE(shown.at(1)->text, QStringLiteral("Mein eigener Text"));
        // The title is looked up by its key the same way the sample texts are.
        QCOMPARE(entity->title(), AppSettings::GetAppLang(QStringLiteral("text_plain_title")));

        AppSettings::SetAppLanguage(QStringLiteral("ja"));
        QCOMPARE(entity->textArray().at(0)->text, AppSettings::GetAppLang(QStringLiteral("your title here")));
        // The text changes after the language switch on an already built entity, so the
        // translation is made on each textArray call and not fixed when the entity is constructed.
        QVERIFY(entity->textArray().at(0)->text != shown.at(0)->text);
        // The stored element was not changed by either look-up.
        AppSettings::SetAppLanguage(QStringLiteral("en"));
        QCOMPARE(entity->textArray().at(0)->text, QStringLiteral("Your Title Here"));
    }
};

OVRIN_TEST_MAIN(QMReTextEntityTest)
#include "tst_QMReTextEntity.moc"
