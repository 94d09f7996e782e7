// The whole path of a user through the real program, on a real X server.
//
// Run without arguments, this program is the driver: it makes a throw-away
// home, starts Xvfb, makes the media a user would import, and runs itself
// twice as the editor, "--phase 1" and "--phase 2", in that home and on that
// display. Each phase is the real program object (the application delegate,
// the start window, the main window) driven by real pointer and key events
// (EndToEndSteps); only the services that touch the machine are replaced. The
// first phase ends by quitting the editor, the second starts it again.

#include "EndToEnd/EndToEndSteps.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <cstdio>

namespace {

/** @brief Starts Xvfb on a free display; the display name (":N"), or empty. */
QString startXvfb(QProcess &server)
{
    server.setProgram(QStringLiteral("Xvfb"));
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset")});
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start();
    if (!server.waitForStarted(10000))
        return {};
    QByteArray number;
    while (!number.contains('\n')) {
        if (!server.waitForReadyRead(15000))
            return {};
        number += server.readAllStandardOutput();
    }
    return QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeMedia(const QString &folder)
{
    using namespace MediaFixtures;
    QDir().mkpath(folder);
    // Two videos of different sizes and rates, a picture and a sound.
    return !testPatternVideo(folder, QStringLiteral("pattern.mp4"), 3.0, QSize(640, 360), true, 30).isEmpty()
        && runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("smptehdbars=size=480x360:rate=25:duration=4"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=660:duration=4"), QStringLiteral("-c:v"),
                      QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"),
                      folder + QStringLiteral("/bars.mp4")})
        && !solidImage(folder, QStringLiteral("still.png"), QColor(230, 40, 40), QSize(400, 300)).isEmpty()
        && !tone(folder, QStringLiteral("tone.wav"), 4.0, 523).isEmpty()
        // Files the import leaves out, each for its reason: notes under a clip's
        // name, an empty clip, and a kind the library does not take.
        && writeBytes(folder + QStringLiteral("/notes.mp4"), "notes, not a clip\n")
        && writeBytes(folder + QStringLiteral("/empty.mp4"), QByteArray())
        && QFile::copy(folder + QStringLiteral("/bars.mp4"), folder + QStringLiteral("/clip.webm"));
}

int runPhase(const QString &self, int phase, const QProcessEnvironment &environment)
{
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start(self, {QStringLiteral("--phase"), QString::number(phase)});
    if (!editor.waitForStarted(10000))
        return 1;
    editor.waitForFinished(-1);
    if (editor.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "phase %d crashed\n", phase);
        return 1;
    }
    return editor.exitCode();
}

int drive(int argc, char **argv)
{
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    const QString media = TestEnvironment::home() + QStringLiteral("/Media");
    if (!makeMedia(media)) {
        std::fprintf(stderr, "the media of the path could not be made with ffmpeg\n");
        return 1;
    }
    QProcess server;
    const QString display = startXvfb(server);
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start (is the xvfb package installed?)\n");
        return 1;
    }
    QString shots = qEnvironmentVariable("OVRIN_E2E_SHOTS");
    if (shots.isEmpty())
        shots = QDir::currentPath() + QStringLiteral("/EndToEnd-screens");
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    env.insert(QStringLiteral("OVRIN_E2E_MEDIA"), media);
    env.insert(QStringLiteral("OVRIN_E2E_SHOTS"), shots);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    int failures = 0;
    for (int phase = 1; phase <= 2 && failures == 0; ++phase)
        failures += runPhase(QCoreApplication::applicationFilePath(), phase, env);
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    std::printf("screenshots of the steps: %s\n", qPrintable(shots));
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    int phase = 0;
    QStringList testArguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--phase" && i + 1 < argc) {
            phase = QByteArray(argv[++i]).toInt();
            continue;
        }
        testArguments.append(QString::fromLocal8Bit(argument));
    }
    if (phase == 0)
        return drive(argc, argv);
    return EndToEndSteps::runPhase(phase, argc, argv, testArguments);
}
