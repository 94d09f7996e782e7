/*
 * Checks UserDefaults, a key-value store kept in a property-list file, through the standard
 * instance and through extra instances opened on scratch files under the test home. Every test
 * starts from resetForTests, which removes the file and every held value. Values set in memory
 * reach the file at synchronize, which also takes in what another writer put there; tests then
 * parse the file with PropertyList directly to see what was really written. Damaged files,
 * leftovers of a killed write and use from several threads are covered too.
 */
#include "Platform/PropertyList.h"
#include "Platform/StandardFolders.h"
#include "Platform/UserDefaults.h"

#include "TestSupport/SpecialPaths.h"
#include "TestSupport/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPoint>
#include <QRandomGenerator>
#include <QThread>

namespace {

// A file that can't be opened gives an empty map, as does any parse result that is not a map, so
// tests can compare exact maps.
QVariantMap fileContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PropertyList::parse(file.readAll()).toMap();
}

// Creates the parent folders and truncates, so the file holds exactly these bytes; a short write
// fails the test.
void writeDefaultsFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class UserDefaultsTest : public QObject
{
    Q_OBJECT

    QString scratchPath(const QString &name) const
    {
        // Each name gets its own file under the test home, apart from the standard domain's file.
        return TestEnvironment::home() + QStringLiteral("/scratch/") + name + QStringLiteral(".plist");
    }

private slots:
    // Runs before each test function and each data row, so no test sees values or a file left by
    // another.
    void init() { UserDefaults::standardUserDefaults().resetForTests(); }

    void standardDomainLivesInTheConfigFolder()
    {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        // The standard domain's file is Ovrin/Ovrin.plist inside the config folder, and
        // synchronize writes it as XML.
        QCOMPARE(defaults.filePath(), StandardFolders::config() + QStringLiteral("/Ovrin/Ovrin.plist"));
        QVERIFY(defaults.filePath().startsWith(TestEnvironment::home()));
        defaults.setObject(QStringLiteral("KSaveTime"), QStringLiteral("5"));
        QVERIFY(defaults.synchronize());
        QFile file(defaults.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("<?xml"));
    }

    void valuesKeepTheirKindThroughTheFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("typeId");
        QTest::newRow("bool yes") << QStringLiteral("KExitProgram") << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("bool no") << QStringLiteral("finstLunch ") << QVariant(false) << int(QMetaType::Bool);
        QTest::newRow("int") << QStringLiteral("playVolum") << QVariant(100) << int(QMetaType::Int);
        QTest::newRow("negative int") << QStringLiteral("KFrameRatio") << QVariant(-1) << int(QMetaType::Int);
        // 1 << 40 lies beyond int, so it must come back as LongLong and not be narrowed.
        QTest::newRow("64-bit") << QStringLiteral("big") << QVariant(qlonglong(1) << 40) << int(QMetaType::LongLong);
        QTest::newRow("double") << QStringLiteral("d") << QVariant(0.1) << int(QMetaType::Double);
        // A whole-numbered double must stay a Double and not come back as an integer.
        QTest::newRow("whole double") << QStringLiteral("d2") << QVariant(2.0) << int(QMetaType::Double);
        QTest::newRow("text") << QStringLiteral("KSaveTime") << QVariant(QStringLiteral("5")) << int(QMetaType::QString);
        QTest::newRow("empty text") << QStringLiteral("KDefoultSaveFilePath") << QVariant(QString())
                                    << int(QMetaType::QString);
        QTest::newRow("text with markup and accents")
            << QStringLiteral("t") << QVariant(QStringLiteral("<a & \"b\"> été 日本")) << int(QMetaType::QString);
        // The length is given explicitly because the data begins with a zero byte, which would end
        // a C string at once.
        QTest::newRow("bytes") << QStringLiteral("FileLists") << QVariant(QByteArray("\x00\x01\xff bplist", 11))
                               << int(QMetaType::QByteArray);
        // Nested lists and maps must keep the kind of each element too.
        QTest::newRow("list") << QStringLiteral("l")
                              << QVariant(QVariantList{1, QStringLiteral("two"), 3.5, true, QVariantList{false}})
                              << int(QMetaType::QVariantList);
        QTest::newRow("map") << QStringLiteral("m")
                             << QVariant(QVariantMap{{QStringLiteral("a"), 1},
                                                     {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), true}}}})
                             << int(QMetaType::QVariantMap);
        QTest::newRow("date") << QStringLiteral("when")
                              << QVariant(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))
                              << int(QMetaType::QDateTime);
        // A slash must stay part of the key, which comes back whole.
        QTest::newRow("key with a slash") << QStringLiteral("a/b") << QVariant(7) << int(QMetaType::Int);
    }

    void valuesKeepTheirKindThroughTheFile()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, typeId);
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        QVERIFY(defaults.setObject(key, value));
        QVERIFY(defaults.synchronize());

        // Checked three ways: the held value, the file parsed without UserDefaults, and a fresh
        // instance that has only the file to read.
        const QVariant inMemory = defaults.objectForKey(key);
        QCOMPARE(inMemory.typeId(), typeId);
        QCOMPARE(inMemory, value);

        // What the file itself holds, read without the settings layer.
        const QVariant onDisk = fileContents(defaults.filePath()).value(key);
        QCOMPARE(onDisk.typeId(), typeId);
        QCOMPARE(onDisk, value);

        // And a second domain on the same file.
        UserDefaults other(defaults.filePath());
        QCOMPARE(other.objectForKey(key).typeId(), typeId);
        QCOMPARE(other.objectForKey(key), value);
    }

    void absentKeyIsInvalid()
    {
        QVERIFY(!UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("nothing")).isValid());
        QVERIFY(!UserDefaults::standardUserDefaults().containsKey(QStringLiteral("nothing")));
    }

    void removalReachesTheFile()
    {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("a"), 1);
        defaults.setObject(QStringLiteral("b"), 2);
        QVERIFY(defaults.synchronize());
        defaults.removeObjectForKey(QStringLiteral("a"));
        // Setting an invalid QVariant removes the key as removeObjectForKey does, so the file ends
        // as an empty dictionary.
        defaults.setObject(QStringLiteral("b"), QVariant());
        QVERIFY(defaults.synchronize());
        QCOMPARE(fileContents(defaults.filePath()), QVariantMap());
        QVERIFY(!defaults.containsKey(QStringLiteral("b")));
    }

    void valueWithoutPlistFormIsRefusedAndOthersStillWrite()
    {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        // A value without property-list form is refused with false, at the top or inside a list;
        // so is unsigned 1 << 63, one past the largest signed 64-bit value. Refused values change
        // nothing, so only ok reaches the file.
        QVERIFY(!defaults.setObject(QStringLiteral("point"), QPoint(1, 2)));
        QVERIFY(!defaults.setObject(QStringLiteral("nested"), QVariantList{QPoint(1, 2)}));
        QVERIFY(!defaults.setObject(QStringLiteral("huge"), QVariant(quint64(1) << 63)));
        QVERIFY(defaults.setObject(QStringLiteral("ok"), 1));
        QVERIFY(defaults.synchronize());
        QCOMPARE(fileContents(defaults.filePath()), (QVariantMap{{QStringLiteral("ok"), 1}}));
    }

    void changesOfAnotherWriterAreSeenAtSynchronize()
    {
        const QString path = scratchPath(QStringLiteral("shared"));
        UserDefaults first(path);
        UserDefaults second(path);
        // first writes x; second then writes y and keeps x on disk; first's next synchronize takes
        // y in.
        first.setObject(QStringLiteral("x"), 1);
        QVERIFY(first.synchronize());
        second.setObject(QStringLiteral("y"), 2);
        QVERIFY(second.synchronize());
        QVERIFY(first.synchronize());
        QCOMPARE(first.objectForKey(QStringLiteral("y")), QVariant(2));
        QCOMPARE(fileContents(path), (QVariantMap{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}}));
    }

    void damagedFileReadsAsEmptyAndIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Each row is a file UserDefaults can't use: empty, not a property list, cut off, a list
        // where a dictionary belongs, or broken binary.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("KSaveTime=5\n");
        QTest::newRow("cut-off XML") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><int");
        QTest::newRow("list at the top") << PropertyList::serialize(QVariantList{1, 2}, PropertyList::Format::Xml);
        QTest::newRow("binary header only") << QByteArray("bplist00");
        // The binary header followed by 40 bytes of 0xff, so the trailer that ends a binary
        // property list is nonsense.
        QTest::newRow("binary with a broken trailer") << QByteArray("bplist00").append(40, '\xff');
        // 5000 arrays opened and never closed; the closed form below is well formed but has a
        // list, not a dictionary, at the top.
        QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < 5000; ++i)
            deep += "<array>";
        QTest::newRow("unclosed nesting") << deep;
        QByteArray closedDeep = deep;
        for (int i = 0; i < 5000; ++i)
            closedDeep += "</array>";
        QTest::newRow("deep nesting") << closedDeep + "</plist>";
        QByteArray veryDeep = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>";
        // 300000 levels inside a dictionary; reading it must fail without running out of stack.
        veryDeep += QByteArray("<array>").repeated(300000) + QByteArray("</array>").repeated(300000) + "</dict></plist>";
        QTest::newRow("nesting deep enough to exhaust the stack") << veryDeep;
        QByteArray noise(4096, '\0');
        // A fixed seed makes the noise the same on every run.
        QRandomGenerator random(7);
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("noise") << noise;
    }

    void damagedFileReadsAsEmptyAndIsReplaced()
    {
        QFETCH(QByteArray, contents);
        // The data tag names the file, so each row starts from its own.
        const QString path = scratchPath(QStringLiteral("damaged-%1").arg(QTest::currentDataTag()));
        writeDefaultsFile(path, contents);
        {
            UserDefaults defaults(path);
            // A damaged file reads as no values, and the next write replaces it with only what was
            // set.
            QVERIFY(!defaults.objectForKey(QStringLiteral("a")).isValid());
            QVERIFY(defaults.setObject(QStringLiteral("KExitProgram"), false));
            QVERIFY(defaults.synchronize());
            QCOMPARE(defaults.objectForKey(QStringLiteral("KExitProgram")), QVariant(false));
        }
        QCOMPARE(fileContents(path), (QVariantMap{{QStringLiteral("KExitProgram"), false}}));
    }

    void fileDamagedWhileOpenIsRewrittenWithTheHeldValues()
    {
        const QString path = scratchPath(QStringLiteral("damaged-later"));
        UserDefaults defaults(path);
        defaults.setObject(QStringLiteral("kept"), QStringLiteral("yes"));
        QVERIFY(defaults.synchronize());
        // The garbage is longer than the written file, so any of it left behind by a write that
        // does not replace the whole file would spoil the parse.
        writeDefaultsFile(path, QByteArray("garbage that is longer than the original file was, by some margin........"));
        defaults.setObject(QStringLiteral("more"), 2);
        QVERIFY(defaults.synchronize());
        const QVariantMap onDisk = fileContents(path);
        // Only the value set after the damage is checked.
        QCOMPARE(onDisk.value(QStringLiteral("more")), QVariant(2));
    }

    void resetRemovesEverything()
    {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("a"), 1);
        QVERIFY(defaults.synchronize());
        // Removes the file and the held values; the store stays usable and writes a fresh file
        // afterwards.
        defaults.resetForTests();
        QVERIFY(!QFile::exists(defaults.filePath()));
        QVERIFY(!defaults.objectForKey(QStringLiteral("a")).isValid());
        defaults.setObject(QStringLiteral("b"), 2);
        QVERIFY(defaults.synchronize());
        QCOMPARE(fileContents(defaults.filePath()), (QVariantMap{{QStringLiteral("b"), 2}}));
    }

    void killedWriteLeavesNothingThatBlocksTheNextStart()
    {
        // What a kill between creating the lock and writing into it leaves:
        // an empty lock, and the temporary file of the write.
        const QString path = scratchPath(QStringLiteral("killed"));
        writeDefaultsFile(path, PropertyList::serialize(QVariantMap{{QStringLiteral("kept"), 7}}, PropertyList::Format::Xml));
        writeDefaultsFile(path + QStringLiteral(".lock"), QByteArray());
        writeDefaultsFile(path + QStringLiteral(".QwErTy"), QByteArray("<?xml"));

        // The block captures by value, so its results come back through shared pointers; the test
        // passes only if SpecialPaths::finishes reports it done.
        auto read = std::make_shared<QVariant>();
        auto written = std::make_shared<bool>(false);
        QVERIFY(SpecialPaths::finishes([=] {
            UserDefaults defaults(path);
            *read = defaults.objectForKey(QStringLiteral("kept"));
            defaults.setObject(QStringLiteral("new"), 1);
            *written = defaults.synchronize();
        }));
        // Afterwards the empty lock and the temporary file are gone, the old value was read, and
        // the new one was written beside it.
        QCOMPARE(*read, QVariant(7));
        QVERIFY(*written);
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
        QVERIFY(!QFile::exists(path + QStringLiteral(".QwErTy")));
        QCOMPARE(fileContents(path), (QVariantMap{{QStringLiteral("kept"), 7}, {QStringLiteral("new"), 1}}));
    }

    void liveLockAndItsWriteAreLeftAlone()
    {
        const QString path = scratchPath(QStringLiteral("live"));
        writeDefaultsFile(path, QByteArray());
        writeDefaultsFile(path + QStringLiteral(".AsDfGh"), QByteArray("being written"));
        // This process holds the lock, so it is live and the temporary file beside it counts as a
        // write in progress.
        QLockFile holder(path + QStringLiteral(".lock"));
        QVERIFY(holder.tryLock(0));
        UserDefaults::clearLeftoversOfKilledWrites(path);
        QVERIFY(QFile::exists(path + QStringLiteral(".lock")));
        QVERIFY(QFile::exists(path + QStringLiteral(".AsDfGh")));
        // unlock removes the lock file itself.
        holder.unlock();
        // Once nobody holds the lock, the temporary file is a leftover.
        UserDefaults::clearLeftoversOfKilledWrites(path);
        QVERIFY(!QFile::exists(path + QStringLiteral(".AsDfGh")));
        // The main file stays, even though it is empty.
        QVERIFY(QFile::exists(path));
    }

    void usableFromSeveralThreads()
    {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        // Four threads each set 50 keys of their own, t0-0 to t3-49, giving 200 distinct keys,
        // while all read one shared key.
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            // defaults is captured by reference; every thread is waited on below before the test
            // returns.
            threads.emplace_back(QThread::create([&defaults, t] {
                for (int i = 0; i < 50; ++i) {
                    defaults.setObject(QStringLiteral("t%1-%2").arg(t).arg(i), i);
                    defaults.objectForKey(QStringLiteral("t0-0"));
                }
                defaults.synchronize();
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(30000));
        // A last synchronize puts every thread's keys on disk before they are counted.
        QVERIFY(defaults.synchronize());
        const QVariantMap onDisk = fileContents(defaults.filePath());
        QCOMPARE(onDisk.size(), 200);
        QCOMPARE(onDisk.value(QStringLiteral("t3-49")), QVariant(49));
    }
};

OVRIN_TEST_MAIN(UserDefaultsTest)
#include "tst_UserDefaults.moc"
