/*
 * Tests for WriterLeftovers, which recognises and clears temporary files that a writer left beside
 * its target. matches takes a target's bare file name, a candidate name and an infix, and decides
 * whether the candidate is a leftover of that target. temporaryPathFor builds such a name beside a
 * target path. removeBeside deletes the matching leftovers in the target's directory and returns
 * how many it removed. The data rows expect the target name, then the infix, then exactly six
 * ASCII letters of either case.
 */
#include "Platform/WriterLeftovers.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_WriterLeftovers : public QObject
{
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void temporaryNamesMatchTheirTarget();
    void removesOnlyLeftoversOfTheTarget();
};

void tst_WriterLeftovers::matches_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("infix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("leftover");

    // With kSaveFileInfix the rows expect the target, a dot and six letters. The project writer's
    // ".saving-" infix puts its six letters after that word instead.
    const QString saveFile = WriterLeftovers::kSaveFileInfix;
    const QString own = QStringLiteral(".saving-");
    QTest::newRow("six letters") << "Ovrin.plist" << saveFile << "Ovrin.plist.AbCdEf" << true;
    QTest::newRow("upper case only") << "Ovrin.plist" << saveFile << "Ovrin.plist.QWERTY" << true;
    QTest::newRow("the target itself") << "Ovrin.plist" << saveFile << "Ovrin.plist" << false;
    QTest::newRow("five letters") << "Ovrin.plist" << saveFile << "Ovrin.plist.AbCdE" << false;
    QTest::newRow("seven letters") << "Ovrin.plist" << saveFile << "Ovrin.plist.AbCdEfG" << false;
    QTest::newRow("a digit") << "Ovrin.plist" << saveFile << "Ovrin.plist.AbCd3f" << false;
    QTest::newRow("no dot") << "Ovrin.plist" << saveFile << "Ovrin.plistAbCdEfg" << false;
    QTest::newRow("another file") << "Ovrin.plist" << saveFile << "Ovrin2.plist.AbCdEf" << false;
    QTest::newRow("prefix of the name") << "Ovrin.plist" << saveFile << "Ovrin.pl.AbCdEf" << false;
    // "lock" has only four letters, so a lock file beside the settings never counts as a leftover.
    QTest::newRow("the lock") << "Ovrin.plist" << saveFile << "Ovrin.plist.lock" << false;
    QTest::newRow("non-ASCII letter") << "Ovrin.plist" << saveFile << QStringLiteral("Ovrin.plist.AbCdEä") << false;
    // An empty target must not turn every dotfile with six letters into a leftover.
    QTest::newRow("empty target") << "" << saveFile << ".AbCdEf" << false;
    // A project's writer has a pattern of its own, which a user's file beside it does not fit.
    QTest::newRow("project leftover") << "Holiday.ve" << own << "Holiday.ve.saving-AbCdEf" << true;
    QTest::newRow("a backup copy") << "Holiday.ve" << own << "Holiday.ve.backup" << false;
    QTest::newRow("Qt's pattern") << "Holiday.ve" << own << "Holiday.ve.AbCdEf" << false;
    QTest::newRow("infix without letters") << "Holiday.ve" << own << "Holiday.ve.saving-" << false;
    // Wildcard characters in the target are taken literally, so in the next row "a*.ve" does not
    // match "abc.ve".
    QTest::newRow("wildcard in the name") << "a*[1].ve" << own << "a*[1].ve.saving-xyzXYZ" << true;
    QTest::newRow("wildcard matches no other") << "a*.ve" << own << "abc.ve.saving-xyzXYZ" << false;
}

void tst_WriterLeftovers::matches()
{
    QFETCH(QString, target);
    QFETCH(QString, infix);
    QFETCH(QString, name);
    QFETCH(bool, leftover);
    // The candidate is a bare file name, not a path; the target comes first and the infix last.
    QCOMPARE(WriterLeftovers::matches(target, name, infix), leftover);
}

void tst_WriterLeftovers::temporaryNamesMatchTheirTarget()
{
    const QString target = QStringLiteral("/projects/Holiday.ve");
    for (const QString &infix : {WriterLeftovers::kSaveFileInfix, QStringLiteral(".saving-")}) {
        const QString first = WriterLeftovers::temporaryPathFor(target, infix);
        QVERIFY(first.startsWith(QStringLiteral("/projects/")));
        // mid(10) drops "/projects/", which is ten characters, leaving the bare name that matches
        // compares with the target's name.
        QVERIFY2(WriterLeftovers::matches(QStringLiteral("Holiday.ve"), first.mid(10), infix), qPrintable(first));
        // Random: a second name differs (52^6 choices).
        QVERIFY(WriterLeftovers::temporaryPathFor(target, infix) != first);
    }
}

void tst_WriterLeftovers::removesOnlyLeftoversOfTheTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto write = [&](const QString &name) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
    };
    write(QStringLiteral("Ovrin.plist"));
    write(QStringLiteral("Ovrin.plist.AbCdEf"));
    write(QStringLiteral("Ovrin.plist.ZyXwVu"));
    // Digits break the six-letter rule, so this file stays.
    write(QStringLiteral("Ovrin.plist.AbC123"));
    write(QStringLiteral("Other.plist.AbCdEf"));
    write(QStringLiteral("elsewhere"));
    // A directory and a symbolic link with leftover-shaped names must survive. Only AbCdEf and
    // ZyXwVu are regular files that fit, which gives the count of 2 below; Other.plist.AbCdEf
    // belongs to another target.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Ovrin.plist.FolDer")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("Ovrin.plist.LinkEd"))));

    QCOMPARE(WriterLeftovers::removeBeside(dir.filePath(QStringLiteral("Ovrin.plist"))), 2);

    // AllEntries with System lists every kind of entry, so anything removed by mistake would be
    // missing from the comparison.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, QStringList({QStringLiteral("Other.plist.AbCdEf"), QStringLiteral("Ovrin.plist"),
                                QStringLiteral("Ovrin.plist.AbC123"), QStringLiteral("Ovrin.plist.FolDer"),
                                QStringLiteral("Ovrin.plist.LinkEd"), QStringLiteral("elsewhere")}));
    // The link was not followed: what it names is still there.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("elsewhere"))));
    // A second call finds nothing left to remove and returns 0.
    QCOMPARE(WriterLeftovers::removeBeside(dir.filePath(QStringLiteral("Ovrin.plist"))), 0);
}

OVRIN_TEST_MAIN(tst_WriterLeftovers)
#include "tst_WriterLeftovers.moc"
