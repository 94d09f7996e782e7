// ovrin-bench: a developer's tool that builds, renders and measures projects
// headlessly with the product's own engine. Not part of the product.

#include "BenchDownload.h"
#include "BenchEdit.h"
#include "BenchEditWindow.h"
#include "BenchExport.h"
#include "BenchIdle.h"
#include "BenchPlayback.h"
#include "BenchProjectMaker.h"
#include "BenchScrub.h"
#include "BenchTimeline.h"
#include "BenchTool.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Utils/ResourceFolder.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Printed to stderr by usage(). The every-kind counts are written out by hand and match
// BenchTimeline's constants: 600+300+75+600+600+300 = 2,475 items, and 4 times that is 9,900. The
// 200 transitions are not counted among the items.
const char *const kUsage =
    "usage: ovrin-bench COMMAND ...\n"
    "  make-project DESCRIPTION.json OUT.ve build a project from a JSON description and save it\n"
    "  pad-archive PROJECT.ve OBJECTS OUT.ve grow the project's archive to OBJECTS entries (texts it does not use)\n"
    "  frame PROJECT.ve SECONDS OUT.png WxH  write the picture of the project at SECONDS\n"
    "  render PROJECT.ve WxH                 compose every picture at 30 fps (no encoding), print JSON\n"
    "  probe MEDIA                           print what the media probe reads, as JSON\n"
    "  seek MEDIA SECONDS                    time one accurate seek from a freshly opened file, as JSON\n"
    "  export PROJECT.ve OUT WxH             export through the product's exporter (mp4, mov, m4a), timed, as JSON\n"
    "  scrub MEDIA N                         seek the editor's player to N random times (fixed seed) until each picture is shown,\n"
    "                                        against FFmpeg's accurate seek of the same times in process; p50 and p95 as JSON\n"
    "  scrub MEDIA N --drag                  N seeded drags of the player's time, a step every 16 ms: each step until a picture is\n"
    "                                        shown, each release until the exact picture, against FFmpeg's accurate seek of the\n"
    "                                        released times in process; p50 and p95 as JSON\n"
    "  play PROJECT.ve [SECONDS]             play with the editor's player on the real clock, silently; shown and dropped pictures as JSON\n"
    "  idle [ITEMS] [SECONDS]                main-thread processor time of an idle, paused project of ITEMS items (500, 10 s), as JSON\n"
    "  edit ITEMS [RUNS]                     time every timeline edit on a generated project of ITEMS items (RUNS, default 20, each), as JSON\n"
    "  edit ITEMS --window [STEPS]           the shown timeline offscreen: STEPS (default 300) seeded moves, trims, splits and deletes,\n"
    "                                        each until the views are up to date; p50, p95 and worst as JSON\n"
    "  download [LISTED]                     download an animation clip listed at LISTED bytes (31744; -1: not listed) from a local\n"
    "                                        server that sends without end; where it stops and resident memory before, at peak, after\n"
    "  timeline CLIPS FILES                  open CLIPS clips on FILES videos in the editor's window (offscreen, empty thumbnail cache);\n"
    "                                        peak memory, threads, the time until the visible strips have their pictures and the closing, as JSON\n"
    "                                        (OVRIN_BENCH_MEDIA: a folder where the videos are made once and used again)\n"
    "  timeline every-kind [--long-titles] [--times N]\n"
    "                                        the same for 2,475 items of every kind, 0.5 s each (600 main clips, half of them\n"
    "                                        pictures, 200 with transitions; 300 picture layers, 75 sounds, 600 titles, 600 filters,\n"
    "                                        300 overlays); --long-titles: one title in ten holds a text of 324 KB; --times N\n"
    "                                        (1 to 8): N times every count (4: 9,900 items)\n"
    "The editor's settings and libraries are kept in a temporary home (OVRIN_BENCH_HOME to choose one);\n"
    "set OVRIN_BENCH_VERBOSE=1 for the engine's log.\n";

// Exit status 1 marks a command that ran and failed. The message goes to stderr behind the tool's
// name.
int fail(const QString &message)
{
    std::fprintf(stderr, "ovrin-bench: %s\n", qPrintable(message));
    return 1;
}

// Exit status 2 marks arguments that do not fit any command, as opposed to 1 for a failed command.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// The result is one compact line on stdout with exit status 0. All messages go to stderr, so
// stdout carries only the JSON.
int printJson(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// The tool never touches the user's own settings, recent files or libraries.
void sealHome(QTemporaryDir &temporary)
{
    // OVRIN_BENCH_HOME chooses a lasting home. Otherwise the temporary directory is used, and it
    // is removed when main's QTemporaryDir goes out of scope.
    QString home = qEnvironmentVariable("OVRIN_BENCH_HOME");
    if (home.isEmpty())
        home = temporary.path();
    QDir().mkpath(home);
    // The three folders exist before the XDG variables point at them.
    for (const char *folder : {"config", "data", "cache"})
        QDir(home).mkpath(QLatin1String(folder));
    // These variables must be set before the application object is built and before anything asks
    // for standard paths. main therefore calls sealHome first.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")));
    // An XDG_RUNTIME_DIR from the environment is kept. Otherwise one is made under the home and
    // restricted to the owner, the permissions Qt expects of that folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = home + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    // The offscreen platform is used unless the caller named another. It must be set before a
    // QGuiApplication or QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool readSeconds(const QString &text, double *seconds)
{
    bool ok = false;
    *seconds = text.toDouble(&ok);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a command there is nothing to dispatch, so usage is printed with exit status 2.
    if (argc < 2)
        return usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir temporary;
    // Must run before the application object below, which reads the platform and path variables.
    sealHome(temporary);

    // The seek measurement needs no windowing system; everything else draws text.
    std::unique_ptr<QCoreApplication> app;
    // The application class follows the command. probe and seek need no windowing system. timeline
    // and edit with --window build widgets and need QApplication. Every other command draws text
    // and needs QGuiApplication. The --window scan reads raw argv from the first argument after
    // the command.
    if (command == QLatin1String("seek") || command == QLatin1String("probe"))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else if (command == QLatin1String("timeline")
             || (command == QLatin1String("edit")
                 && std::any_of(argv + 2, argv + argc, [](const char *a) { return qstrcmp(a, "--window") == 0; })))
        app = std::make_unique<QApplication>(argc, argv); // the editor's real window
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    // Set before any command runs, so standard locations that include the application name resolve
    // inside the sealed home.
    QCoreApplication::setApplicationName(QStringLiteral("Ovrin"));
    QMAVShapeImages::setResourceProvider(ResourceFolder::imageNamed);
    // Unless verbose, the filter hides info and debug output of the ovrin categories and debug
    // output of every category, while warnings still show.
    if (qEnvironmentVariableIsEmpty("OVRIN_BENCH_VERBOSE"))
        QLoggingCategory::setFilterRules(QStringLiteral("ovrin.*.info=false\novrin.*.debug=false\n*.debug=false"));

    // Taken after the application object exists, dropping the program name and the command.
    const QStringList args = QCoreApplication::arguments().mid(2);
    QString error;
    QJsonObject result;
    // The every-kind form is tested before plain timeline because both share the command. Options
    // may come in any order, as in "timeline every-kind --times 4 --long-titles". times is only
    // parsed here; its range is left to everyKind.
    if (command == QLatin1String("timeline") && !args.isEmpty() && args[0] == QLatin1String("every-kind")) {
        bool longTitles = false;
        int times = 1;
        for (qsizetype a = 1; a < args.size(); ++a) {
            if (args[a] == QLatin1String("--long-titles")) {
                longTitles = true;
            } else if (args[a] == QLatin1String("--times") && a + 1 < args.size()) {
                bool ok = false;
                times = args[++a].toInt(&ok);
                if (!ok)
                    return usage();
            } else {
                return usage();
            }
        }
        if (!BenchTimeline::everyKind(longTitles, times, &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("timeline")) {
        bool okClips = false;
        bool okFiles = false;
        // Exactly two numbers are required, so "timeline 100" prints usage. Their ranges are not
        // checked here.
        if (args.size() != 2)
            return usage();
        const int clips = args[0].toInt(&okClips);
        const int files = args[1].toInt(&okFiles);
        if (!okClips || !okFiles)
            return usage();
        if (!BenchTimeline::timeline(clips, files, &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("scrub")) {
        bool ok = false;
        // Drag mode needs "--drag" as the third argument. "scrub a.mp4 50 --drag" drags, while
        // "scrub a.mp4 --drag 50" has three arguments without "--drag" last and prints usage.
        const bool drag = args.size() == 3 && args[2] == QLatin1String("--drag");
        if (args.size() != 2 && !drag)
            return usage();
        const int count = args[1].toInt(&ok);
        // A count below one is refused. The message names drags or seeks to match the mode.
        if (!ok || count < 1)
            return fail(QStringLiteral("not a number of %1: %2").arg(drag ? "drags" : "seeks", args[1]));
        if (!(drag ? BenchScrub::scrubDrag(args[0], count, &result, &error)
                   : BenchScrub::scrub(args[0], count, &result, &error)))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("make-project")) {
        if (args.size() != 2)
            return usage();
        // makeProject writes the project, so the answer only reports where it went.
        if (!BenchProjectMaker::makeProject(args[0], args[1], &error))
            return fail(error);
        result.insert(QStringLiteral("project"), QFileInfo(args[1]).absoluteFilePath());
        return printJson(result);
    }
    if (command == QLatin1String("pad-archive")) {
        if (args.size() != 3)
            return usage();
        bool ok = false;
        // toUInt refuses "-5". Zero is refused separately. bytes is the size of the written file,
        // read after padArchive returns.
        const uint objects = args[1].toUInt(&ok);
        if (!ok || objects == 0)
            return fail(QStringLiteral("not a number of objects: %1").arg(args[1]));
        if (!BenchProjectMaker::padArchive(args[0], objects, args[2], &error))
            return fail(error);
        result.insert(QStringLiteral("archive"), QFileInfo(args[2]).absoluteFilePath());
        result.insert(QStringLiteral("objects"), double(objects));
        result.insert(QStringLiteral("bytes"), double(QFileInfo(args[2]).size()));
        return printJson(result);
    }
    if (command == QLatin1String("frame")) {
        double seconds = 0;
        if (args.size() != 4)
            return usage();
        // The size is parsed before the seconds, but a bad time is reported first. A negative time
        // passes here and is refused inside frame.
        const QSize size = BenchTool::parseSize(args[3]);
        if (!readSeconds(args[1], &seconds))
            return fail(QStringLiteral("not a number of seconds: %1").arg(args[1]));
        if (size.isEmpty())
            return fail(QStringLiteral("not a size like 1280x720: %1").arg(args[3]));
        if (!BenchTool::frame(args[0], seconds, args[2], size, &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("render")) {
        if (args.size() != 2)
            return usage();
        const QSize size = BenchTool::parseSize(args[1]);
        if (size.isEmpty())
            return fail(QStringLiteral("not a size like 1280x720: %1").arg(args[1]));
        if (!BenchTool::render(args[0], size, &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("probe")) {
        if (args.size() != 1)
            return usage();
        // The probe's JSON is printed even when it fails, then the message follows on stderr and
        // the exit status is 1.
        const bool ok = BenchTool::probe(args[0], &result, &error);
        printJson(result);
        return ok ? 0 : fail(error);
    }
    if (command == QLatin1String("seek")) {
        double seconds = 0;
        if (args.size() != 2)
            return usage();
        if (!readSeconds(args[1], &seconds))
            return fail(QStringLiteral("not a number of seconds: %1").arg(args[1]));
        if (!BenchTool::seek(args[0], seconds, &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("export")) {
        if (args.size() != 3)
            return usage();
        const QSize size = BenchTool::parseSize(args[2]);
        if (size.isEmpty())
            return fail(QStringLiteral("not a size like 1920x1080: %1").arg(args[2]));
        if (!BenchExport::exportProject(args[0], args[1], size, &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("play")) {
        double seconds = 0;
        // With one argument seconds stays 0 and is passed to play as is.
        if (args.size() < 1 || args.size() > 2)
            return usage();
        if (args.size() == 2 && !readSeconds(args[1], &seconds))
            return fail(QStringLiteral("not a number of seconds: %1").arg(args[1]));
        if (!BenchPlayback::play(args[0], seconds, &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("idle")) {
        // Defaults are 500 items for 10 s. The item count is read as a decimal and must be a whole
        // number in 1..100,000, so "2.5" and "0" are refused.
        double items = 500;
        double seconds = 10;
        if (args.size() > 2)
            return usage();
        if (args.size() >= 1 && (!readSeconds(args[0], &items) || items < 1 || items > 100000 || items != std::floor(items)))
            return fail(QStringLiteral("not a number of items: %1").arg(args[0]));
        if (args.size() == 2 && !readSeconds(args[1], &seconds))
            return fail(QStringLiteral("not a number of seconds: %1").arg(args[1]));
        if (!BenchIdle::idle(int(items), seconds, &result, &error))
            return fail(error);
        return printJson(result);
    }
    // The window form of edit is tested before plain edit. "--window" may stand anywhere; it is
    // removed and one or two numbers must remain, as in "edit --window 1000 50" for 1,000 items
    // and 50 steps.
    if (command == QLatin1String("edit") && args.contains(QStringLiteral("--window"))) {
        QStringList rest = args;
        rest.removeAll(QStringLiteral("--window"));
        double items = 0;
        double steps = 300;
        if (rest.isEmpty() || rest.size() > 2)
            return usage();
        // Items must be whole and within 10..1,000,000; steps default to 300 and must be whole
        // within 1..100,000.
        if (!readSeconds(rest[0], &items) || items < 10 || items > 1000000 || items != std::floor(items))
            return fail(QStringLiteral("not a number of items (10 or more): %1").arg(rest[0]));
        if (rest.size() == 2 && (!readSeconds(rest[1], &steps) || steps < 1 || steps > 100000 || steps != std::floor(steps)))
            return fail(QStringLiteral("not a number of steps: %1").arg(rest[1]));
        if (!BenchEditWindow::edit(int(items), int(steps), &result, &error))
            return fail(error);
        return printJson(result);
    }
    if (command == QLatin1String("download")) {
        // The default of 31 * 1024 is the 31,744 bytes named in the usage. -1 is accepted and
        // anything below it is refused.
        qint64 listed = 31 * 1024;
        bool ok = true;
        if (args.size() > 1)
            return usage();
        if (!args.isEmpty())
            listed = args[0].toLongLong(&ok);
        if (!ok || listed < -1)
            return fail(QStringLiteral("not a number of bytes: %1").arg(args.value(0)));
        if (!BenchDownload::download(listed, &result, &error))
            return fail(error);
        return printJson(result);
    }
    // Reached only when "--window" is absent. Runs default to 20 and must be whole within
    // 1..10,000.
    if (command == QLatin1String("edit")) {
        double items = 0;
        double runs = 20;
        if (args.isEmpty() || args.size() > 2)
            return usage();
        if (!readSeconds(args[0], &items) || items < 10 || items > 1000000 || items != std::floor(items))
            return fail(QStringLiteral("not a number of items (10 or more): %1").arg(args[0]));
        if (args.size() == 2 && (!readSeconds(args[1], &runs) || runs < 1 || runs > 10000 || runs != std::floor(runs)))
            return fail(QStringLiteral("not a number of runs: %1").arg(args[1]));
        if (!BenchEdit::edit(int(items), int(runs), &result, &error))
            return fail(error);
        return printJson(result);
    }
    // An unknown command, or a known one that matched none of the forms above, ends with usage and
    // exit status 2.
    return usage();
}
