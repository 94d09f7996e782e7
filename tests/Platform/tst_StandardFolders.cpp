/*
 * Checks that each StandardFolders path lies at its place inside the test home from
 * TestEnvironment, absolute and without a trailing slash, and that the support folder follows
 * XDG_DATA_HOME.
 */
#include "Platform/StandardFolders.h"

#include "TestSupport/TestEnvironment.h"

#include <QDir>

class StandardFoldersTest : public QObject
{
    Q_OBJECT

private slots:
    void foldersLieInTheUsersHome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString home = TestEnvironment::home();
        QTest::newRow("application support") << StandardFolders::applicationSupport() << home + "/.local/share";
        QTest::newRow("documents") << StandardFolders::documents() << home + "/Documents";
        QTest::newRow("desktop") << StandardFolders::desktop() << home + "/Desktop";
        QTest::newRow("downloads") << StandardFolders::downloads() << home + "/Downloads";
        QTest::newRow("home") << StandardFolders::home() << home;
        QTest::newRow("config") << StandardFolders::config() << home + "/.config";
    }

    void foldersLieInTheUsersHome()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // Canonical paths are compared so a symbolic link in either path does not make equal
        // folders differ.
        QCOMPARE(QDir(path).canonicalPath(), QDir(expected).canonicalPath());
        QVERIFY(QDir::isAbsolutePath(path));
        QVERIFY(!path.endsWith(QLatin1Char('/')));
    }

    void supportFolderFollowsTheDataHome()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // The trailing slash is expected to be dropped; the variable is put back before comparing,
        // so a failure leaves it restored.
        const QString other = TestEnvironment::home() + QStringLiteral("/elsewhere/data/");
        QDir().mkpath(other);
        qputenv("XDG_DATA_HOME", other.toUtf8());
        const QString support = StandardFolders::applicationSupport();
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(support, QDir::cleanPath(other));
    }
};

OVRIN_TEST_MAIN(StandardFoldersTest)
#include "tst_StandardFolders.moc"
