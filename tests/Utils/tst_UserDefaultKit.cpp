/*
 * Tests the QMUserDefaultKit helpers against the shared UserDefaults store, which `init` empties
 * before every test and every data row. The getters are checked on absent keys, on values stored
 * with each typed save, and on values of other kinds saved through the object setter. Separate
 * tables check the getters that take a default, which go through the stored value's text, and the
 * plain getters. Arrays are stored as keyed-archive bytes, so their tests decode the raw value
 * with `KeyedUnarchiver`. They also feed bad data to the getter with a default and expect the
 * fallback back.
 */
#include "TestSupport/TestEnvironment.h"

#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/UserDefaults.h"
#include "Utils/QMUserDefaultKit.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

class UserDefaultKitTest : public QObject
{
    Q_OBJECT

private:
    // Every test goes through this one shared store, so direct checks such as `objectForKey` and
    // `filePath` see exactly what the kit's helpers wrote.
    static UserDefaults &defaults() { return UserDefaults::standardUserDefaults(); }

private slots:
    // Qt Test calls `init` before each test function and each data row, so every case starts with
    // an empty store; `everyWriteReachesTheFile` depends on this to find no file at first.
    void init() { defaults().resetForTests(); }

    void absentKeyGivesDefaults()
    {
        const QString key = QStringLiteral("absent");
        // On an absent key the plain getters give zero, false, a null string or byte array, or an
        // invalid variant.
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Double(key), 0.0);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Integer(key), 0);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_BOOL(key), false);
        QVERIFY(QMUserDefaultKit::getFromUserDefaults_NSString(key).isNull());
        QVERIFY(!QMUserDefaultKit::getFromUserDefaults_Object(key).isValid());
        QVERIFY(QMUserDefaultKit::getFromUserDefaults_Data(key).isNull());
        QVERIFY(!QMUserDefaultKit::getFromUserDefaults_Array(key).isValid());

        // The same absent key makes each getter with a default return exactly the default it was
        // given.
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Double_withDefaultValue(key, 2.5), 2.5);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(key, -1), -1);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_BOOL_withDefaultValue(key, true), true);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_NSString_withDefaultValue(key, QStringLiteral("5")),
                 QStringLiteral("5"));
        const QVariantList fallback{QStringLiteral("x")};
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(key, fallback), fallback);
    }

    // The getters with a default read the stored value through its text.
    void gettersWithDefaultReadThroughText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<QString>("asText");

        // The bool column does not follow the int column: `"true"` and `"YES"` give true with int
        // 0, while `"0.1"` gives false because its integer prefix is 0.
        QTest::newRow("BOOL NO") << QVariant(false) << false << 0 << 0.0 << "0";
        QTest::newRow("BOOL YES") << QVariant(true) << true << 1 << 1.0 << "1";
        QTest::newRow("int 7") << QVariant(7) << true << 7 << 7.0 << "7";
        QTest::newRow("int 0") << QVariant(0) << false << 0 << 0.0 << "0";
        QTest::newRow("int -3") << QVariant(-3) << true << -3 << -3.0 << "-3";
        QTest::newRow("double 2.5") << QVariant(2.5) << true << 2 << 2.5 << "2.5";
        // The text of 0.1 is expected to be `"0.1"`, the shortest form that reads back as the same
        // double.
        QTest::newRow("double 0.1 shortest") << QVariant(0.1) << false << 0 << 0.1 << "0.1";
        QTest::newRow("text number prefix") << QVariant(QStringLiteral("12abc")) << true << 12 << 12.0 << "12abc";
        QTest::newRow("text word") << QVariant(QStringLiteral("abc")) << false << 0 << 0.0 << "abc";
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true << 0 << 0.0 << "true";
        QTest::newRow("text YES") << QVariant(QStringLiteral("YES")) << true << 0 << 0.0 << "YES";
        QTest::newRow("text NO") << QVariant(QStringLiteral("NO")) << false << 0 << 0.0 << "NO";
        QTest::newRow("text empty") << QVariant(QStringLiteral("")) << false << 0 << 0.0 << "";
        // The leading space and zeros are skipped when reading the number, so `" 007"` gives 7,
        // while the text getter returns the stored string unchanged.
        QTest::newRow("text zeros then digit") << QVariant(QStringLiteral(" 007")) << true << 7 << 7.0 << " 007";
        // 99999999999 is beyond `int`, so the integer clamps to `INT_MAX` while the double keeps
        // the full value.
        QTest::newRow("text beyond int") << QVariant(QStringLiteral("99999999999")) << true
                                         << std::numeric_limits<int>::max() << 99999999999.0 << "99999999999";
        // The integer read stops at the `'.'` and gives 1, while the double read takes the
        // exponent: 1.5e3 = 1500.
        QTest::newRow("text exponent") << QVariant(QStringLiteral("1.5e3")) << true << 1 << 1500.0 << "1.5e3";
    }
    void gettersWithDefaultReadThroughText()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, asBool);
        QFETCH(int, asInt);
        QFETCH(double, asDouble);
        QFETCH(QString, asText);
        const QString key = QStringLiteral("value");
        QMUserDefaultKit::saveToUserDefaultsForKey_ObjectValue(key, stored);
        // The opposite default proves that the stored value was read.
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_BOOL_withDefaultValue(key, !asBool), asBool);
        // `asInt ^ 1` flips the lowest bit, so it differs from `asInt` for every int; likewise
        // `asDouble + 1` differs for every row's finite value.
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(key, asInt ^ 1), asInt);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Double_withDefaultValue(key, asDouble + 1), asDouble);
        // No row's expected text is `"default"`, so a match proves the stored value was read.
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_NSString_withDefaultValue(key, QStringLiteral("default")), asText);
    }

    void boolNoRoundTripsAsNo()
    {
        QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(QStringLiteral("KExitProgram"), false);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_BOOL_withDefaultValue(QStringLiteral("KExitProgram"), true), false);
        // A stored false is expected to read as the text `"0"`, the same as the `"BOOL NO"` row of
        // the table.
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_NSString_withDefaultValue(QStringLiteral("KExitProgram"), QString()),
                 QStringLiteral("0"));
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_BOOL(QStringLiteral("KExitProgram")), false);
    }

    void typedSavesKeepTheirKind()
    {
        QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(QStringLiteral("b"), true);
        QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(QStringLiteral("i"), -42);
        QMUserDefaultKit::saveToUserDefaultsForKey_DoubleValue(QStringLiteral("d"), 0.25);
        QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(QStringLiteral("s"), QStringLiteral("text"));
        // Checking the type id shows that the bool save stores a real `Bool`, not an int or text.
        QCOMPARE(defaults().objectForKey(QStringLiteral("b")).typeId(), int(QMetaType::Bool));
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_BOOL(QStringLiteral("b")), true);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Integer(QStringLiteral("i")), -42);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Double(QStringLiteral("d")), 0.25);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_NSString(QStringLiteral("s")), QStringLiteral("text"));
    }

    void everyWriteReachesTheFile()
    {
        // After `init` has reset the store, its backing file must not exist yet.
        const QString file = defaults().filePath();
        QVERIFY(!QFileInfo::exists(file));
        // A single save, with no separate flush call, is expected to create the file.
        QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(QStringLiteral("playVolum"), 30);
        QVERIFY(QFileInfo::exists(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The raw file bytes must contain the key name.
        QVERIFY(f.readAll().contains("playVolum"));
    }

    void plainGettersConvertLikeThePlatform_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<bool>("asBool");

        // Doubles are cut toward zero (3.9 gives 3, -3.9 gives -3) and 1e30 clamps to `INT_MAX`;
        // text `"3.5"` is parsed as a number; `"YES"` is true but numerically 0; a byte array
        // counts as no number at all.
        QTest::newRow("double cut toward zero") << QVariant(3.9) << 3.9 << 3 << true;
        QTest::newRow("negative double") << QVariant(-3.9) << -3.9 << -3 << true;
        QTest::newRow("huge double clamps") << QVariant(1e30) << 1e30 << std::numeric_limits<int>::max() << true;
        QTest::newRow("text number") << QVariant(QStringLiteral("3.5")) << 3.5 << 3 << true;
        QTest::newRow("text YES") << QVariant(QStringLiteral("YES")) << 0.0 << 0 << true;
        QTest::newRow("text zero") << QVariant(QStringLiteral("0")) << 0.0 << 0 << false;
        QTest::newRow("data is no number") << QVariant(QByteArray("12")) << 0.0 << 0 << false;
        // 2^40 = 1099511627776 is exact as a double but exceeds `int`, so the integer getter
        // clamps it to `INT_MAX`.
        QTest::newRow("64-bit integer clamps") << QVariant(qint64(1) << 40) << double(qint64(1) << 40)
                                               << std::numeric_limits<int>::max() << true;
    }
    void plainGettersConvertLikeThePlatform()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, asDouble);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        QMUserDefaultKit::saveToUserDefaultsForKey_ObjectValue(QStringLiteral("k"), stored);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Double(QStringLiteral("k")), asDouble);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Integer(QStringLiteral("k")), asInt);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_BOOL(QStringLiteral("k")), asBool);
    }

    void textAndDataGettersRefuseOtherKinds()
    {
        QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(QStringLiteral("n"), 5);
        // The text and data getters return null for an integer instead of converting it.
        QVERIFY(QMUserDefaultKit::getFromUserDefaults_NSString(QStringLiteral("n")).isNull());
        QVERIFY(QMUserDefaultKit::getFromUserDefaults_Data(QStringLiteral("n")).isNull());
        // The explicit length 2 keeps both bytes exactly as written.
        QMUserDefaultKit::saveToUserDefaultsForKey_ObjectValue(QStringLiteral("data"), QByteArray("\x01\x02", 2));
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Data(QStringLiteral("data")), QByteArray("\x01\x02", 2));
    }

    void objectSaveOfNothingRemovesTheKey()
    {
        QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(QStringLiteral("gone"), QStringLiteral("x"));
        // Saving an invalid variant removes the key, so the object getter then finds nothing.
        QMUserDefaultKit::saveToUserDefaultsForKey_ObjectValue(QStringLiteral("gone"), QVariant());
        QVERIFY(!QMUserDefaultKit::getFromUserDefaults_Object(QStringLiteral("gone")).isValid());
    }

    void arraySaveThenReadGivesAnEqualArray_data()
    {
        QTest::addColumn<QVariantList>("array");
        QTest::newRow("empty") << QVariantList{};
        QTest::newRow("paths") << QVariantList{QStringLiteral("/a/one.ve"), QStringLiteral("/b/two words.ve")};
        QTest::newRow("non-ASCII") << QVariantList{QStringLiteral("/home/用户/项目.ve")};
    }
    void arraySaveThenReadGivesAnEqualArray()
    {
        QFETCH(QVariantList, array);
        const QString key = QStringLiteral("FileLists");
        QMUserDefaultKit::saveToUserDefaultsForKey_ArrayValue(key, array);
        // Stored as archive data, not as a plain list.
        const QVariant raw = QMUserDefaultKit::getFromUserDefaults_Array(key);
        // The plain array getter returns the stored archive bytes as they are; only `decodeRoot`
        // turns them back into the list.
        QCOMPARE(raw.typeId(), int(QMetaType::QByteArray));
        // Even the empty list archives to bytes that are not empty.
        QVERIFY(!raw.toByteArray().isEmpty());
        QCOMPARE(KeyedUnarchiver().decodeRoot(raw.toByteArray()).toList(), array);
        const QVariantList fallback{QStringLiteral("fallback")};
        // The getter with a default decodes the archive and returns the stored array, including an
        // empty one, instead of the fallback.
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(key, fallback), array);
    }

    void arrayGetterFallsBackOnUnusableData_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Each row is unusable in its own way: bytes of length zero, bytes that are not an
        // archive, an archive whose root is a string rather than a list, or a plain string rather
        // than bytes. Every row must yield the fallback.
        QTest::newRow("data of length 0") << QVariant(QByteArray(""));
        QTest::newRow("not an archive") << QVariant(QByteArray("garbage bytes"));
        QTest::newRow("archive of a text") << QVariant(KeyedArchiver::archivedDataWithRootObject(QStringLiteral("x")));
        QTest::newRow("plain text, not data") << QVariant(QStringLiteral("/a.ve"));
    }
    void arrayGetterFallsBackOnUnusableData()
    {
        QFETCH(QVariant, stored);
        QMUserDefaultKit::saveToUserDefaultsForKey_ObjectValue(QStringLiteral("FileLists"), stored);
        const QVariantList fallback{QStringLiteral("fallback")};
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(QStringLiteral("FileLists"), fallback),
                 fallback);
    }
};

OVRIN_TEST_MAIN(UserDefaultKitTest)
#include "tst_UserDefaultKit.moc"
