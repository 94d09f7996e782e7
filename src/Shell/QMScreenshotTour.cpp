#include "Shell/QMScreenshotTour.h"

#include "Platform/Dispatch.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Utils/Controls/QMFrameOptionButton.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {
constexpr double kSettleSeconds = 1.5;
} // namespace

QString QMScreenshotTour::requestedFolder()
{
    return qEnvironmentVariable("OVRIN_SCREENSHOT_DIR");
}

QMScreenshotTour::QMScreenshotTour(AppDelegate *delegate, const QString &folder)
    : QObject(delegate)
    , m_delegate(delegate)
    , m_folder(folder)
{
    QDir().mkpath(m_folder);
}

void QMScreenshotTour::start()
{
    // The pictures show the windows at rest, not under the pointer.
    QCursor::setPos(QPoint(0, 0));
    dispatchAfter(kSettleSeconds, this, [this] {
        if (QMMainSelectWindow *startWindow = m_delegate->mainSelectWindow()) {
            saveWindow(startWindow, QStringLiteral("start.png"));
            startWindow->onSelectedAction(startWindow->ratio169Button());
        }
        dispatchAfter(kSettleSeconds, this, [this] {
            saveWindow(QMMainWindow::mainWindow(), QStringLiteral("main.png"));
            saveScreen(QStringLiteral("screen.png"));
            finish();
        });
    });
}

void QMScreenshotTour::saveWindow(QWidget *window, const QString &name) const
{
    if (!window)
        return;
    const QString path = QDir(m_folder).filePath(name);
    if (!window->grab().save(path))
        qWarning("screenshot: could not write %s", qUtf8Printable(path));
}

void QMScreenshotTour::saveScreen(const QString &name) const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QString path = QDir(m_folder).filePath(name);
    if (!screen->grabWindow(0).save(path))
        qWarning("screenshot: could not write %s", qUtf8Printable(path));
}

void QMScreenshotTour::finish()
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    if (qEnvironmentVariableIsSet("OVRIN_SCREENSHOT_LEAVE_CHANGED"))
        manager.setProjectChange(true);
    // A recovery question still open would refuse the first request.
    m_delegate->setRecoveryFile(false);
    if (!m_delegate->requestTermination(QMShellDecisions::TerminationSource::User))
        m_delegate->requestTermination(QMShellDecisions::TerminationSource::System);
}
