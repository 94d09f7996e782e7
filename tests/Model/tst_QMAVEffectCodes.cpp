/*
 * Checks the tables that QMAVEffectCodes hands out. Transitions, filters and motions are tables of
 * numbered entries, and overlays, masks and text backgrounds are lists of names. Each table must
 * have unique, non-empty keys and at least a minimum number of entries. Filters split into a
 * colour kind and a shader kind at code 100, and every colour entry must come before the first
 * shader entry. The code and name look-ups must give exact answers. The helpers checkCodeTable and
 * checkNameTable are shared by the slots, and a failed QVERIFY inside a helper returns only from
 * that helper.
 */
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "TestSupport/TestEnvironment.h"

#include <QRegularExpression>
#include <QSet>

// The code table is the contract between the catalogues and the compositor:
// a duplicate code or name would make two catalogue entries render alike.
class tst_QMAVEffectCodes : public QObject
{
    Q_OBJECT

private:
    // Refuses a code of zero or below, an empty name, and any code or name already seen in the
    // same table. Each failure message is the entry's name, or its code when the name is empty.
    // The sets are local to each call, so the same code may appear in two different tables.
    static void checkCodeTable(const QList<QMAVEffectCodes::CodeEntry> &table)
    {
        QSet<int> codes;
        QSet<QString> names;
        for (const auto &entry : table) {
            // Code 0 is the "none" case in the look-up rows, which is why no entry may use it.
            QVERIFY2(entry.code > 0, qPrintable(entry.name));
            QVERIFY2(!entry.name.isEmpty(), qPrintable(QString::number(entry.code)));
            QVERIFY2(!codes.contains(entry.code), qPrintable(entry.name));
            QVERIFY2(!names.contains(entry.name), qPrintable(entry.name));
            codes.insert(entry.code);
            names.insert(entry.name);
        }
    }

    // Uses the same duplicate check as for codes, plus a character rule: only lower-case ASCII
    // letters, digits and underscores pass, so "Snow" or " snow" fail here.
    static void checkNameTable(const QStringList &table)
    {
        QSet<QString> names;
        for (const QString &name : table) {
            QVERIFY(!name.isEmpty());
            QVERIFY2(!names.contains(name), qPrintable(name));
            // Names become file names of picture resources and placeholder look-ups.
            QVERIFY2(name.contains(QRegularExpression(QStringLiteral("^[a-z0-9_]+$"))), qPrintable(name));
            names.insert(name);
        }
    }

private slots:
    // A failure in one table returns only from that helper call, so the remaining tables are still
    // checked and reported in the same run.
    void tablesHaveUniqueCodesAndNames()
    {
        checkCodeTable(QMAVEffectCodes::transitions());
        checkCodeTable(QMAVEffectCodes::filters());
        checkCodeTable(QMAVEffectCodes::motions());
        checkNameTable(QMAVEffectCodes::overlays());
        checkNameTable(QMAVEffectCodes::masks());
        checkNameTable(QMAVEffectCodes::textBackgrounds());
    }

    // These are lower bounds only: adding entries never breaks this check, but removing entries
    // below these counts does.
    void tablesOfferAFullSet()
    {
        QVERIFY(QMAVEffectCodes::transitions().size() >= 12);
        QVERIFY(QMAVEffectCodes::filters().size() >= 16);
        QVERIFY(QMAVEffectCodes::overlays().size() >= 8);
        QVERIFY(QMAVEffectCodes::masks().size() >= 10);
        QVERIFY(QMAVEffectCodes::motions().size() >= 10);
    }

    // First counts each kind, which must reach at least 8 apiece. Then it pins the boundary: 99 is
    // not a shader code and 100 is.
    void filterKindsAreSplitAtTheShaderBoundary()
    {
        int colour = 0;
        int shader = 0;
        for (const auto &entry : QMAVEffectCodes::filters()) {
            if (QMAVEffectCodes::isShaderFilter(entry.code))
                ++shader;
            else
                ++colour;
        }
        QVERIFY(colour >= 8);
        QVERIFY(shader >= 8);
        QVERIFY(!QMAVEffectCodes::isShaderFilter(99));
        QVERIFY(QMAVEffectCodes::isShaderFilter(100));
        // The colour kind comes first, so a library lists them together.
        bool seenShader = false;
        // After the first shader entry, any later colour entry fails with its name. For example,
        // the order mono, soft_blur, then another colour filter would fail at that last one.
        for (const auto &entry : QMAVEffectCodes::filters()) {
            if (QMAVEffectCodes::isShaderFilter(entry.code))
                seenShader = true;
            else
                QVERIFY2(!seenShader, qPrintable(entry.name));
        }
    }

    // Each row names a table, a code, whether it is known, and the name expected back, which is
    // empty for unknown codes. The rows probe 0, a negative code, the gap at 99 and codes past the
    // end.
    void lookups_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("name");
        QTest::newRow("transition none") << "transition" << 0 << false << "";
        QTest::newRow("transition dissolve") << "transition" << 1 << true << "dissolve";
        QTest::newRow("transition negative") << "transition" << -1 << false << "";
        QTest::newRow("transition beyond") << "transition" << 999 << false << "";
        QTest::newRow("filter none") << "filter" << 0 << false << "";
        QTest::newRow("filter mono") << "filter" << 1 << true << "mono";
        QTest::newRow("filter gap") << "filter" << 99 << false << "";
        QTest::newRow("filter first shader") << "filter" << 100 << true << "soft_blur";
        QTest::newRow("motion none") << "motion" << 0 << false << "";
        QTest::newRow("motion zoom in") << "motion" << 1 << true << "zoom_in";
        QTest::newRow("motion beyond") << "motion" << 1000 << false << "";
    }

    void lookups()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(bool, known);
        QFETCH(QString, name);
        // Any kind other than "transition" or "filter" falls through to the motion look-ups.
        if (kind == QLatin1String("transition")) {
            QCOMPARE(QMAVEffectCodes::isKnownTransition(code), known);
            QCOMPARE(QMAVEffectCodes::transitionName(code), name);
        } else if (kind == QLatin1String("filter")) {
            QCOMPARE(QMAVEffectCodes::isKnownFilter(code), known);
            QCOMPARE(QMAVEffectCodes::filterName(code), name);
        } else {
            QCOMPARE(QMAVEffectCodes::isKnownMotion(code), known);
            QCOMPARE(QMAVEffectCodes::motionName(code), name);
        }
    }

    // Shows that matching is case- and whitespace-sensitive: "Snow" and " snow" are not the
    // overlay "snow", and the empty string matches nothing.
    void namedLookupsAreExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<bool>("mask");
        QTest::newRow("snow") << "snow" << true << false;
        QTest::newRow("capital snow") << "Snow" << false << false;
        QTest::newRow("circle mask") << "mask_circle" << false << true;
        QTest::newRow("no mask") << "" << false << false;
        QTest::newRow("padded") << " snow" << false << false;
    }

    void namedLookupsAreExact()
    {
        QFETCH(QString, name);
        QFETCH(bool, overlay);
        QFETCH(bool, mask);
        QCOMPARE(QMAVEffectCodes::isKnownOverlay(name), overlay);
        QCOMPARE(QMAVEffectCodes::isKnownMask(name), mask);
        // No row names a text background, so this must be false for every row, including the empty
        // string.
        QVERIFY(!QMAVEffectCodes::isKnownTextBackground(name));
    }
};

OVRIN_TEST_MAIN(tst_QMAVEffectCodes)
#include "tst_QMAVEffectCodes.moc"
