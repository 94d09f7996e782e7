/*
 * Tests QMCommandLine::parse, which turns an argument list into a request holding an action, a
 * project path and a text to print. It also tests hasOptions, which looks at raw argc/argv.
 * Parsing happens at two stages: before the application exists, while Qt's own options are still
 * in the list and unknown options are passed over, and inside the application, where an unknown
 * option is refused. The parse rows list only the user's arguments, because the program path is
 * prepended in the test.
 */
#include "Shell/QMCommandLine.h"
#include "TestSupport/TestEnvironment.h"

#include "Platform/BuildSettings.h"

#include <QDir>
#include <QtTest>

// The two enums must be registered as metatypes before they can serve as QTest columns and be read
// with QFETCH.
Q_DECLARE_METATYPE(QMCommandLine::Action)
Q_DECLARE_METATYPE(QMCommandLine::Stage)

class tst_QMCommandLine : public QObject
{
    Q_OBJECT

    using Action = QMCommandLine::Action;
    using Stage = QMCommandLine::Stage;

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("project");

        // Relative project names are expected as absolute paths under the current directory at
        // test time.
        const QString cwd = QDir::currentPath();
        const Stage before = Stage::BeforeApplication;
        const Stage app = Stage::Application;
        QTest::newRow("nothing") << QStringList{} << app << Action::Start << QString();
        QTest::newRow("relative project") << QStringList{QStringLiteral("a.ve")} << app << Action::Start
                                          << cwd + QStringLiteral("/a.ve");
        QTest::newRow("absolute project") << QStringList{QStringLiteral("/films/b.ve")} << app << Action::Start
                                          << QStringLiteral("/films/b.ve");
        // One project: the first; those after it open nothing.
        QTest::newRow("two projects") << QStringList{QStringLiteral("/a.ve"), QStringLiteral("/b.ve")} << app
                                      << Action::Start << QStringLiteral("/a.ve");
        // After "--", an argument starting with a dash is a project, not an option, and is made
        // absolute like any relative name.
        QTest::newRow("project after --") << QStringList{QStringLiteral("--"), QStringLiteral("-odd.ve")} << app
                                          << Action::Start << cwd + QStringLiteral("/-odd.ve");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << before << Action::ShowHelp << QString();
        // A help option wins even after a project, and the request then keeps no project.
        QTest::newRow("-h with a project") << QStringList{QStringLiteral("/a.ve"), QStringLiteral("-h")} << app
                                           << Action::ShowHelp << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << before << Action::ShowVersion
                                   << QString();
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << app << Action::ShowVersion << QString();
        // Qt's own options are still there before the application takes them out.
        QTest::newRow("Qt option before, then --help")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--help")} << before
            << Action::ShowHelp << QString();
        // At the early stage the unknown -platform is passed over, so its value xcb is taken as a
        // project name, giving <cwd>/xcb.
        QTest::newRow("Qt option before") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << before
                                          << Action::Start << cwd + QStringLiteral("/xcb");
        // Only the exact help spellings count; --help-all is refused rather than treated as help.
        QTest::newRow("--help-all is no option") << QStringList{QStringLiteral("--help-all")} << app << Action::Refuse
                                                 << QString();
        // The same unknown option is ignored before the application exists but refused inside it,
        // where the project given with it is dropped.
        QTest::newRow("unknown option before") << QStringList{QStringLiteral("--frobnicate")} << before
                                               << Action::Start << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("/a.ve")} << app
                                        << Action::Refuse << QString();
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Stage, stage);
        QFETCH(Action, action);
        QFETCH(QString, project);
        arguments.prepend(QStringLiteral("/usr/bin/ovrin"));
        const QMCommandLine::Request request = QMCommandLine::parse(arguments, stage);
        QCOMPARE(request.action, action);
        QCOMPARE(request.project, project);
        // Only Start carries no text; every other action must bring its help, version or refusal
        // text.
        QCOMPARE(request.text.isEmpty(), action == Action::Start);
    }

    void texts()
    {
        const QString help = QMCommandLine::parse({QStringLiteral("ovrin"), QStringLiteral("--help")},
                                                  Stage::BeforeApplication).text;
        // Each expected fragment is used as the failure message, so a missing part is named in the
        // output.
        for (const char *part : {"Usage:", "[project]", "--help", "--version", "project file"})
            QVERIFY2(help.contains(QLatin1String(part)), part);
        // The version text is the program name, a space, the build version and a newline.
        QCOMPARE(QMCommandLine::parse({QStringLiteral("ovrin"), QStringLiteral("--version")}, Stage::Application).text,
                 QStringLiteral("Ovrin %1\n").arg(BuildSettings::version()));
        const QString refused = QMCommandLine::parse({QStringLiteral("ovrin"), QStringLiteral("--frobnicate")},
                                                     Stage::Application).text;
        // The refusal must name the unknown option and point to --help; the whole text is printed
        // on failure.
        QVERIFY2(refused.contains(QLatin1String("frobnicate")) && refused.contains(QLatin1String("--help")),
                 qPrintable(refused));
    }

    // hasOptions skips argv[0], so only arguments after the program name are judged, and a project
    // alone is no option.
    void hasOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("options");
        QTest::newRow("program only") << QStringList{QStringLiteral("ovrin")} << false;
        QTest::newRow("project") << QStringList{QStringLiteral("ovrin"), QStringLiteral("/a.ve")} << false;
        QTest::newRow("option after project")
            << QStringList{QStringLiteral("ovrin"), QStringLiteral("/a.ve"), QStringLiteral("--version")} << true;
        QTest::newRow("single dash") << QStringList{QStringLiteral("ovrin"), QStringLiteral("-h")} << true;
        // The program's own name is no option, whatever it looks like.
        QTest::newRow("program named with a dash") << QStringList{QStringLiteral("-ovrin")} << false;
    }

    void hasOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, options);
        // The UTF-8 arrays are kept in their own list so the char pointers pushed into argv stay
        // valid until the call.
        QList<QByteArray> bytes;
        for (const QString &argument : arguments)
            bytes.append(argument.toUtf8());
        std::vector<const char *> argv;
        for (const QByteArray &argument : bytes)
            argv.push_back(argument.constData());
        QCOMPARE(QMCommandLine::hasOptions(int(argv.size()), argv.data()), options);
    }
};

OVRIN_TEST_MAIN(tst_QMCommandLine)
#include "tst_QMCommandLine.moc"
