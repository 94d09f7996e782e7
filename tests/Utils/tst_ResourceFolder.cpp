// Where the program finds its resources: the installed copy beside it, or in
// a build tree the source's folder that the build's link names.

#include "TestSupport/TestEnvironment.h"
#include "Utils/ResourceFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_ResourceFolder : public QObject
{
    Q_OBJECT

private slots:
    void locateFor_data();
    void locateFor();
    void theRunningTestFindsTheSourcesResources();
    void theEnvironmentComesFirst();
};

namespace {

bool makeFile(const QString &path)
{
    // Creates the missing parent folders first, as opening a QFile for writing does not; the empty
    // file is closed when the QFile goes out of scope.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

void tst_ResourceFolder::locateFor_data()
{
    // Folders below a scratch root: "+" makes a folder, "@link>target" a
    // symbolic link, anything else a file. The program, then the answer.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    // An installed program looks in ../share/ovrin beside its bin folder.
    QTest::newRow("installed") << QStringList{"usr/bin/ovrin", "+usr/share/ovrin/Lan"} << "usr/bin/ovrin"
                               << "usr/share/ovrin";
    QTest::newRow("installed elsewhere") << QStringList{"opt/o/bin/ovrin", "+opt/o/share/ovrin/Lan"}
                                         << "opt/o/bin/ovrin" << "opt/o/share/ovrin";
    // An installed folder without a Lan folder is not accepted.
    QTest::newRow("an installed copy without its tables") << QStringList{"usr/bin/ovrin", "+usr/share/ovrin/Images"}
                                                          << "usr/bin/ovrin" << "";
    // In a build tree, an ovrin-resources link beside the program points to the source's Resources
    // folder, and the answer is the folder the link leads to.
    QTest::newRow("the build folder's program")
        << QStringList{"+src/Resources/Lan", "build/ovrin", "@build/ovrin-resources>../src/Resources"} << "build/ovrin"
        << "src/Resources";
    QTest::newRow("a test below it") << QStringList{"+src/Resources/Lan", "build/tests/tst_Utils",
                                                    "@build/ovrin-resources>../src/Resources"}
                                     << "build/tests/tst_Utils" << "src/Resources";
    // The link is also found from the program's parent and grandparent folders: build/tools/art
    // reaches build in two steps.
    QTest::newRow("a tool two below it")
        << QStringList{"+src/Resources/Lan", "build/tools/art/ovrin-catalogue-art",
                       "@build/ovrin-resources>../src/Resources"}
        << "build/tools/art/ovrin-catalogue-art" << "src/Resources";
    // From build/a/b/c it would take three steps, so no folder is found.
    QTest::newRow("three below is too far")
        << QStringList{"+src/Resources/Lan", "build/a/b/c/x", "@build/ovrin-resources>../src/Resources"}
        << "build/a/b/c/x" << "";
    // A link whose target does not exist counts as no folder.
    QTest::newRow("a link to nothing") << QStringList{"build/ovrin", "@build/ovrin-resources>../gone"} << "build/ovrin"
                                       << "";
    // When both are present, the installed share folder wins.
    QTest::newRow("the installed copy before a link")
        << QStringList{"usr/bin/ovrin", "+usr/share/ovrin/Lan", "+src/Resources/Lan", "@usr/bin/ovrin-resources>../../src/Resources"}
        << "usr/bin/ovrin" << "usr/share/ovrin";
    QTest::newRow("neither") << QStringList{"home/me/ovrin"} << "home/me/ovrin" << "";
}

void tst_ResourceFolder::locateFor()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Answers come back with links resolved, as the link rows expect src/Resources, so the root is
    // resolved too; a temporary folder may itself sit behind a link.
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    for (const QString &entry : layout) {
        if (entry.startsWith(QLatin1Char('+'))) {
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + entry.mid(1)));
        } else if (entry.startsWith(QLatin1Char('@'))) {
            const QStringList parts = entry.mid(1).split(QLatin1Char('>'));
            const QString link = root + QLatin1Char('/') + parts.at(0);
            QVERIFY(QDir().mkpath(QFileInfo(link).path()));
            // The link's relative target is read from the link's own folder, so ../src/Resources
            // from build reaches the source tree wherever the scratch root lies.
            QVERIFY(QFile::link(parts.at(1), link));
        } else {
            QVERIFY(makeFile(root + QLatin1Char('/') + entry));
        }
    }
    const QString found = ResourceFolder::locateFor(root + QLatin1Char('/') + program);
    // An empty expectation stands for no folder found.
    QCOMPARE(found, expected.isEmpty() ? QString() : root + QLatin1Char('/') + expected);
}

void tst_ResourceFolder::theRunningTestFindsTheSourcesResources()
{
    // The test programs run in the build tree: the source's own tables, by the build's link.
    const QString folder = ResourceFolder::programFolder();
    // The folder must hold the language table Lan/en.txt, be named Resources, and already be a
    // canonical path with links resolved.
    QVERIFY2(QFileInfo(folder + QStringLiteral("/Lan/en.txt")).isFile(), qPrintable(folder));
    QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("Resources"));
    QCOMPARE(QFileInfo(folder).canonicalFilePath(), folder);
}

void tst_ResourceFolder::theEnvironmentComesFirst()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // The override carries two trailing slashes to check that path() drops them.
    qputenv("OVRIN_RESOURCES", QFile::encodeName(scratch.path() + QStringLiteral("//")));
    const QString overridden = ResourceFolder::path();
    // filePath joins the relative name onto path() with a single slash.
    const QString image = ResourceFolder::filePath(QStringLiteral("Images/a.png"));
    // Unset before the comparisons, since a failing QCOMPARE returns at once and would leave the
    // override in place for later tests.
    qunsetenv("OVRIN_RESOURCES");
    QCOMPARE(overridden, scratch.path());
    QCOMPARE(image, scratch.path() + QStringLiteral("/Images/a.png"));
    // Without the override, path() falls back to programFolder.
    QCOMPARE(ResourceFolder::path(), ResourceFolder::programFolder());
}

OVRIN_TEST_MAIN(tst_ResourceFolder)
#include "tst_ResourceFolder.moc"
