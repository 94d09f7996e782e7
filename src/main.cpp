#include "Engine/AVEditor/Media/QMAVMediaEngine.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMAppearance.h"
#include "Shell/QMInstanceChannel.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMScreenshotTour.h"
#include "Shell/QMShellMessageWindow.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"
#include "Utils/ToolString.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// The first argument that is not an option: the project the program was
// started with (what the desktop hands over when a .ve file is opened).
QString documentArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            return i + 1 < arguments.size() ? QFileInfo(arguments.at(i + 1)).absoluteFilePath() : QString();
        if (!argument.startsWith(QLatin1Char('-')))
            return QFileInfo(argument).absoluteFilePath();
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ovrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ovrin"));
    // The engine draws masks and title backgrounds from the application's images.
    QMAVShapeImages::setResourceProvider(ResourceFolder::imageNamed);

    const QString document = documentArgument(QCoreApplication::arguments());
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
