#include "Engine/AVEditor/Media/QMAVMediaEngine.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMAppearance.h"
#include "Shell/QMCommandLine.h"
#include "Shell/QMInstanceChannel.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMScreenshotTour.h"
#include "Shell/QMShellMessageWindow.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"
#include "Utils/ToolString.h"

#include <QApplication>

#include <cstdio>

namespace {

// Prints text on out and gives status: the command line's answers.
int answer(const QString &text, FILE *out, int status)
{
    std::fputs(qPrintable(text), out);
    std::fflush(out);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (QMCommandLine::hasOptions(argc, argv)) {
        // --help and --version answer before the window system is asked for
        // anything, so they answer without a display too.
        QCoreApplication probe(argc, argv);
        const QMCommandLine::Request request =
            QMCommandLine::parse(QCoreApplication::arguments(), QMCommandLine::Stage::BeforeApplication);
        if (request.action == QMCommandLine::Action::ShowHelp || request.action == QMCommandLine::Action::ShowVersion)
            return answer(request.text, stdout, 0);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ovrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ovrin"));
    // The engine draws masks and title backgrounds from the application's images.
    QMAVShapeImages::setResourceProvider(ResourceFolder::imageNamed);

    // Qt's own options are out of the arguments now.
    const QMCommandLine::Request request =
        QMCommandLine::parse(QCoreApplication::arguments(), QMCommandLine::Stage::Application);
    if (request.action == QMCommandLine::Action::Refuse)
        return answer(request.text, stderr, 1);
    const QString document = request.project;
    const QString screenshotFolder = QMScreenshotTour::requestedFolder();
    QMAppearance::apply(app);
    if (screenshotFolder.isEmpty()) {
        // The running editor takes only paths of existing project files; for
        // anything else it is only brought forward, and this start says why
        // nothing opens.
        const bool usable = document.isEmpty() || !QMInstanceChannel::acceptedProjectPath(document.toUtf8()).isEmpty();
        if (QMInstanceChannel::sendToRunningInstance(usable ? document : QString())) {
            // Said where the user started this one (a terminal, a launcher's log).
            std::fputs(qPrintable(QMInstanceChannel::handedOverText(usable ? document : QString()) + QLatin1Char('\n')), stdout);
            std::fflush(stdout);
            if (usable)
                return 0;
            AppSettings::AppLanguage();
            QMShellMessageWindow::showFreeStanding(QMProjectSession::openFailedText(document));
            return app.exec();
        }
    }

    ToolOpenLogFile(QStringLiteral("Ovrin"));
    ToolLogSeparator();
    // Each run's log names the system it runs on.
    ToolLog(ToolString::getOSversion());
    ToolLog(QStringLiteral("system language: %1").arg(ToolString::getOSLanguage()));
    // The interface language is chosen before the first window is built (the
    // menu bar does it on the desktop where the program has one).
    AppSettings::AppLanguage();

    AppDelegate delegate;
    delegate.installProcessHooks();
    if (screenshotFolder.isEmpty())
        delegate.startInstanceChannel();
    if (!document.isEmpty())
        delegate.application_openURLs({QUrl::fromLocalFile(document)});
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    if (!screenshotFolder.isEmpty())
        (new QMScreenshotTour(&delegate, screenshotFolder))->start();
    const int status = app.exec();
    // The player's threads end while the application object still exists, then the
    // media engine's queue, decoders and caches, in their order.
    QMAVVideoPlayer::releaseSharedInstance();
    QMAVMediaEngine::stop();
    return status;
}
