/*
 * Turns an argument list into one Request. Help and version come first, then a refusal of bad
 * options at the application stage; otherwise the result is a start, with an optional absolute
 * project path.
 */
#include "Shell/QMCommandLine.h"

#include "Platform/BuildSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

QMCommandLine::Request QMCommandLine::parse(const QStringList &arguments, Stage stage)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ovrin, a video editor with a multi-track timeline.\n"
                       "Opens the project file when one is given; when Ovrin is already running,\n"
                       "the running editor opens it and comes to the front."));
    // Qt's own help option would add --help-all, the help of Qt's options,
    // which only Qt's own process() prints.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("A project file (.ve) to open."),
                                 QStringLiteral("[project]"));
    // A parse failure is only held here, because help and version still win: "--help --bogus"
    // prints the help.
    const bool parsed = parser.parse(arguments);

    Request request;
    if (parser.isSet(help)) {
        request.action = Action::ShowHelp;
        request.text = parser.helpText();
        return request;
    }
    if (parser.isSet(version)) {
        request.action = Action::ShowVersion;
        request.text = QStringLiteral("Ovrin %1\n").arg(BuildSettings::version());
        return request;
    }
    // Before the application exists, Qt's own options still look unknown, so a failure is ignored
    // at that stage.
    if (!parsed && stage == Stage::Application) {
        request.action = Action::Refuse;
        request.text = QStringLiteral("ovrin: %1\nTry 'ovrin --help' for more information.\n").arg(parser.errorText());
        return request;
    }
    const QStringList positional = parser.positionalArguments();
    // Only the first positional argument counts, and an empty one gives no project; "a.ve b.ve"
    // opens a.ve, made absolute against the current directory.
    if (!positional.isEmpty() && !positional.constFirst().isEmpty())
        request.project = QFileInfo(positional.constFirst()).absoluteFilePath();
    return request;
}

bool QMCommandLine::hasOptions(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        // A lone "-" counts too, as does any file name that begins with '-'.
        if (argv[i] && argv[i][0] == '-')
            return true;
    }
    return false;
}
