// Desktop entries: which installed entry a name finds, and the argument list
// an entry's Exec line gives for one file (which must stay one argument,
// whatever characters its path holds).

#include "Platform/DesktopEntries.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders first, so nested paths such as applications/kde/ can be written. A
// failed QVERIFY2 here returns only from this helper, so the test records the failure and goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// A minimal entry with a leading comment, a German Name and a trailing action group whose own Name
// and Exec must not be taken for the entry's. extra is placed inside the [Desktop Entry] group,
// before the action.
QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &extra = {})
{
    return "# comment\n[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Anders\nExec=" + exec + "\n"
           + extra + "[Desktop Action new]\nName=Other\nExec=other\n";
}

} // namespace

class tst_DesktopEntries : public QObject
{
    Q_OBJECT
private slots:
    void commandFor_data();
    void commandFor();
    void findsTheFirstFoldersEntry();
    void unusableEntriesAreNotApplications_data();
    void unusableEntriesAreNotApplications();
};

void tst_DesktopEntries::commandFor_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("command");
    // A space, double quotes, a dollar sign and a semicolon, each of which must reach the program
    // unchanged inside a single argument.
    const QString file = QStringLiteral("/media/My Clips/a \"b\" $HOME;rm.mp4");
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QTest::newRow("file code") << "player %f" << file << QStringList{"player", file};
    QTest::newRow("list code") << "player --new %F" << file << QStringList{"player", "--new", file};
    // %U and %u pass the file as a fully percent-encoded file URL.
    QTest::newRow("address codes") << "player %U" << file << QStringList{"player", uri};
    QTest::newRow("no file code: added at the end") << "player --fullscreen" << file
                                                   << QStringList{"player", "--fullscreen", file};
    // %i, %c and %k drop out entirely, leaving no empty argument.
    QTest::newRow("other codes stand for nothing") << "player %i %c %k %f" << file << QStringList{"player", file};
    QTest::newRow("percent sign") << "player --zoom=100%% %f" << file << QStringList{"player", "--zoom=100%", file};
    QTest::newRow("code inside an argument") << "player --open=%u" << file << QStringList{"player", "--open=" + uri};
    QTest::newRow("quoted program") << "\"/opt/My Player/run\" %f" << file << QStringList{"/opt/My Player/run", file};
    QTest::newRow("escapes in quotes") << R"(sh -c "echo \"\$1\" \\ \`x\`" %f)" << file
                                       << QStringList{"sh", "-c", R"(echo "$1" \ `x`)", file};
    QTest::newRow("empty quoted argument") << "player \"\" %f" << file << QStringList{"player", "", file};
    QTest::newRow("extra blanks") << "  player \t %f  " << file << QStringList{"player", file};
    // An unclosed quote, like an empty Exec below, gives an empty list, meaning no command.
    QTest::newRow("open quote") << "player \"--x %f" << file << QStringList{};
    QTest::newRow("nothing but codes") << "%f" << file << QStringList{file};
    QTest::newRow("empty") << "" << file << QStringList{};
}

void tst_DesktopEntries::commandFor()
{
    QFETCH(QString, exec);
    QFETCH(QString, file);
    QFETCH(QStringList, command);
    QCOMPARE(DesktopEntries::commandFor(exec, file), command);
}

void tst_DesktopEntries::findsTheFirstFoldersEntry()
{
    QTemporaryDir system;
    QVERIFY(system.isValid());
    const QByteArray previous = qgetenv("XDG_DATA_DIRS");
    // The second folder is relative, and line-by-line checks below expect it to be ignored.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()) + ":relative/ignored");
    const QString home = TestEnvironment::home() + QStringLiteral("/.local/share/applications");
    // The user's entry hides the system's of the same id; sub-folders make ids with "-".
    writeFile(home + QStringLiteral("/cutter.desktop"), entry("Cutter Mine", "cutter-mine %f"));
    writeFile(system.filePath(QStringLiteral("applications/cutter.desktop")), entry("Cutter", "cutter %f"));
    writeFile(system.filePath(QStringLiteral("applications/kde/viewer.desktop")), entry("Viewer", "viewer %u"));
    writeFile(system.filePath(QStringLiteral("applications/escaped.desktop")), entry("Escaped", R"(tool\sx --a=\\b %f)"));

    // The user's folder comes before the system folders in the search order.
    QCOMPARE(DesktopEntries::searchFolders(), (QStringList{home, system.filePath(QStringLiteral("applications"))}));
    std::optional<DesktopEntries::Entry> found = DesktopEntries::findApplication(QStringLiteral("cutter"));
    QVERIFY(found);
    QCOMPARE(found->name, QStringLiteral("Cutter Mine"));
    QCOMPARE(found->path, home + QStringLiteral("/cutter.desktop"));
    // "Cutter", the hidden system entry's name, finds the user's entry by its id.
    QCOMPARE(DesktopEntries::findApplication(QStringLiteral("Cutter"))->name, QStringLiteral("Cutter Mine"));

    // A file in a sub-folder takes an id joined with "-", so kde/viewer.desktop is kde-viewer.
    found = DesktopEntries::findApplication(QStringLiteral("kde-viewer"));
    QVERIFY(found);
    QCOMPARE(found->id, QStringLiteral("kde-viewer"));
    QCOMPARE(found->exec, QStringLiteral("viewer %u"));
    // Blanks around the name are trimmed before the lookup.
    QVERIFY(DesktopEntries::findApplication(QStringLiteral("  Viewer ")));
    // The localised name and the actions' names find nothing.
    QVERIFY(!DesktopEntries::findApplication(QStringLiteral("Anders")));
    QVERIFY(!DesktopEntries::findApplication(QStringLiteral("Other")));
    found = DesktopEntries::findApplication(QStringLiteral("Escaped"));
    QVERIFY(found);
    QCOMPARE(found->exec, QStringLiteral(R"(tool x --a=\b %f)"));
    QFile::remove(home + QStringLiteral("/cutter.desktop"));
    qputenv("XDG_DATA_DIRS", previous);
}

void tst_DesktopEntries::unusableEntriesAreNotApplications_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("hidden") << entry("Tool", "tool %f", "Hidden=true\n");
    QTest::newRow("a link") << QByteArray("[Desktop Entry]\nType=Link\nName=Tool\nURL=https://example.org\n");
    QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=Tool\n");
    QTest::newRow("Exec of another group") << QByteArray("[Other]\nExec=tool\n[Desktop Entry]\nType=Application\nName=Tool\n");
    QTest::newRow("not an entry") << QByteArray("\x89PNG\r\n");
}

void tst_DesktopEntries::unusableEntriesAreNotApplications()
{
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tool.desktop"));
    writeFile(path, content);
    // Each unusable row yields no entry, and neither does a folder path.
    QVERIFY(!DesktopEntries::readEntry(path));
    QVERIFY(DesktopEntries::readEntry(folder.path()) == std::nullopt);
    // Rewriting the same path with a good entry succeeds, so the failure above came from the
    // content and not from the path.
    writeFile(path, entry("Tool", "tool %f"));
    QVERIFY(DesktopEntries::readEntry(path));
}

OVRIN_TEST_MAIN(tst_DesktopEntries)
#include "tst_DesktopEntries.moc"
