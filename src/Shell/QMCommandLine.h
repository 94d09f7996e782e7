#pragma once

#include <QString>
#include <QStringList>

/**
 * @brief The program's command line, read by Qt's QCommandLineParser: one
 * optional project file, and the options --help (-h) and --version (-v).
 *
 * The arguments are given with the program's name first. Read before the
 * application object exists (Stage::BeforeApplication), they still hold
 * Qt's own options (-platform, -style, ...), which QApplication takes out
 * later; then an unknown option is no error and only --help and --version
 * count, so that both answer on a terminal without a display. Read once the
 * application exists (Stage::Application), an unknown option is refused.
 * The project is the first argument that is no option (or the one after
 * "--"), as an absolute path; others after it are ignored.
 *
 * The help text is Qt's, which names the program from the arguments of the
 * running QCoreApplication: one must exist when parse() is called.
 */
class QMCommandLine
{
public:
    QMCommandLine() = delete;

    enum class Stage { BeforeApplication, Application };
    enum class Action {
        Start,       ///< start the editor (with project when it is not empty)
        ShowHelp,    ///< print text on standard output and end with 0
        ShowVersion, ///< print text on standard output and end with 0
        Refuse,      ///< print text on standard error and end with 1
    };

    struct Request
    {
        Action action = Action::Start;
        QString project;
        QString text;
    };

    static Request parse(const QStringList &arguments, Stage stage);

    /** @brief True when any argument after the program's name starts with '-'. */
    static bool hasOptions(int argc, const char *const *argv);
};
