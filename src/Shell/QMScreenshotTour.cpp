/*
 * Drives the editor through a fixed, timed sequence of UI actions, saves grabs of single windows
 * and of the whole primary screen into m_folder, and then ends the program. Each stage is
 * scheduled with dispatchAfter from inside the previous stage's callback, so the order is fixed:
 * start, timeline media, dialogs, menus, language switch, then one picture per side-bar library,
 * then finish(). Any stage that cannot go on calls finish() directly, so every path reaches
 * termination. Between stages the code reads windows again from m_delegate, and dialogs or menus
 * kept across a wait are held in QPointers.
 */
#include "Shell/QMScreenshotTour.h"

#include "Platform/Dispatch.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSetWindow.h"
#include "Shell/QMSideBar.h"
#include "Preview/QMAVExportWindow.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMMenu.h"
#include "Library/QMMediaLibraryView.h"
#include "Project/QMTrackManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"
#include "Controls/QMFrameOptionButton.h"
#include "Utils/NSStringExtension.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
constexpr double kSettleSeconds = 1.5;
} // namespace

QString QMScreenshotTour::requestedFolder()
{
    // Returns an empty string when the variable is unset.
    return qEnvironmentVariable("OVRIN_SCREENSHOT_DIR");
}

QMScreenshotTour::QMScreenshotTour(AppDelegate *delegate, const QString &folder)
    : QObject(delegate)
    , m_delegate(delegate)
    , m_folder(folder)
{
    // Creates any missing parent folders; a failure here only shows up later as write warnings
    // from the save calls.
    QDir().mkpath(m_folder);
}

void QMScreenshotTour::start()
{
    // The pictures show the windows at rest, not under the pointer.
    QCursor::setPos(QPoint(0, 0));
    // Nesting each stage inside the previous callback keeps the grabs in order, since every wait
    // starts after the step before it.
    dispatchAfter(kSettleSeconds, this, [this] {
        if (QMMainSelectWindow *startWindow = m_delegate->mainSelectWindow()) {
            saveWindow(startWindow, QStringLiteral("start.png"));
            // Choosing 16:9 hands over to the main window, which the next stage grabs after
            // another pause.
            startWindow->onSelectedAction(startWindow->ratio169Button());
        }
        dispatchAfter(kSettleSeconds, this, [this] {
            saveWindow(m_delegate->mainWindow(), QStringLiteral("main.png"));
            saveScreen(QStringLiteral("screen.png"));
            // With no media and no templates named, the timeline, dialog, menu, language and
            // library stages are all skipped.
            if (!addTimelineMedia()) {
                finish();
                return;
            }
            // Thumbnails and waveforms arrive in the background.
            dispatchAfter(kSettleSeconds * 2, this, [this] {
                saveWindow(m_delegate->mainWindow(), QStringLiteral("timeline.png"));
                saveDialogs();
            });
        });
    });
}

bool QMScreenshotTour::addTimelineMedia() const
{
    // Files named by OVRIN_SCREENSHOT_MEDIA (separated by ':') go to the
    // timeline as the libraries' "add" commands send them.
    const QStringList paths = qEnvironmentVariable("OVRIN_SCREENSHOT_MEDIA").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &path : paths) {
        // Audio paths get resource type 3 and all other paths get 1.
        const quint64 type = NSStringExtension::isAudioType(path) ? 3 : 1;
        NotificationCenter::defaultCenter().postNotificationName(
            NotificationNames::NotificationAddToTrack, QVariant(),
            {{NotificationKeys::resourceType, type}, {NotificationKeys::resourcePath, path}});
    }
    // Each template entry is a "type-index" pair: "2-5" posts type 2 with index 5, while "2" or
    // "2-5-1" is skipped.
    const QStringList templates = qEnvironmentVariable("OVRIN_SCREENSHOT_TEMPLATES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &code : templates) {
        const QStringList pieces = code.split(QLatin1Char('-'));
        if (pieces.size() != 2)
            continue;
        NotificationCenter::defaultCenter().postNotificationName(
            NotificationNames::NotificationAddToTrack, QVariant(),
            {{NotificationKeys::resourceType, pieces.at(0).toULongLong()},
             {NotificationKeys::resourceIndex, pieces.at(1).toLongLong()}});
    }
    // Counts entries as named, not as posted, so a value holding only a skipped template still
    // returns true.
    return !paths.isEmpty() || !templates.isEmpty();
}

void QMScreenshotTour::saveDialogs()
{
    // The settings dialog as the more menu opens it, then the export dialog
    // as the export button opens it, each on the screen over its mask.
    QPointer<QMSetWindow> settings;
    if (QMMainWindow *window = m_delegate->mainWindow())
        settings = QMSetWindow::showOver(window, QMSetWindow::kMoreMenuSize);
    // The QPointer reads null if the dialog was deleted during the wait, so a dialog that is
    // already gone is not dismissed.
    dispatchAfter(kSettleSeconds, this, [this, settings] {
        saveScreen(QStringLiteral("settings.png"));
        if (settings)
            settings->dismissWindow();
        QPointer<QMAVExportWindow> exporter;
        if (QMMainWindow *window = m_delegate->mainWindow())
            exporter = QMAVExportWindow::showExportWindowWithMode(window);
        dispatchAfter(kSettleSeconds, this, [this, exporter] {
            saveScreen(QStringLiteral("export.png"));
            if (exporter)
                exporter->dismissWindow();
            saveMenus();
        });
    });
}

void QMScreenshotTour::saveMenus()
{
    // The more menu and the library's import menu, opened as their buttons open them.
    QMMainWindow *window = m_delegate->mainWindow();
    // Keeps the menu returned by actionForMore so it can be closed after the grab, provided it
    // still exists then.
    QPointer<QMMenu> more = window ? window->actionForMore() : nullptr;
    dispatchAfter(kSettleSeconds, this, [this, more] {
        saveScreen(QStringLiteral("menu-more.png"));
        if (more)
            more->close();
        QMMainWindow *shown = m_delegate->mainWindow();
        QMMediaLibraryView *library = shown ? shown->mediaLibraryView() : nullptr;
        if (library && library->importButton())
            library->importButton()->click();
        dispatchAfter(kSettleSeconds, this, [this] {
            saveScreen(QStringLiteral("menu-import.png"));
            if (QMMainWindow *open = m_delegate->mainWindow()) {
                // The import menu was opened by a click and no pointer to it is kept, so every
                // visible menu under the main window is closed.
                for (QMMenu *menu : open->findChildren<QMMenu *>()) {
                    if (menu->isVisible())
                        menu->close();
                }
            }
            saveAfterLanguageSwitch();
        });
    });
}

void QMScreenshotTour::saveAfterLanguageSwitch()
{
    const QString code = qEnvironmentVariable("OVRIN_SCREENSHOT_SWITCH_LANGUAGE");
    QMMainWindow *window = m_delegate->mainWindow();
    const QStringList infos = AppSettings::getAppLangInfos();
    // The last match wins. For example, with entries "x/en.qm" and "y/de.qm" and a code of "de",
    // tag becomes 1.
    int tag = -1;
    for (int i = 0; i < infos.size(); ++i) {
        if (QFileInfo(infos.at(i)).completeBaseName() == code)
            tag = i;
    }
    if (!window || tag < 0) {
        // The warning appears only when a code was given but not found; an unset variable ends the
        // tour without it.
        if (!code.isEmpty())
            qWarning("screenshot: no language %s to switch to", qUtf8Printable(code));
        finish();
        return;
    }
    window->menuLuanguageClick(tag);
    dispatchAfter(kSettleSeconds, this, [this] {
        saveWindow(m_delegate->mainWindow(), QStringLiteral("switched.png"));
        saveLibrary(0);
    });
}

void QMScreenshotTour::saveLibrary(int index)
{
    QMMainWindow *window = m_delegate->mainWindow();
    // Ends the recursion once index reaches the row count: with 3 rows, library-0 to library-2 are
    // saved, then index 3 finishes.
    if (!window || !window->sideBar() || index >= window->sideBar()->numberOfRows()) {
        finish();
        return;
    }
    window->sideBar()->selectButtonAtRow(index);
    window->sideBar_didSelectButton(window->sideBar(), index);
    // Template pictures and media thumbnails arrive in the background.
    dispatchAfter(kSettleSeconds, this, [this, index] {
        saveWindow(m_delegate->mainWindow(), QStringLiteral("library-%1.png").arg(index));
        saveLibrary(index + 1);
    });
}

void QMScreenshotTour::saveWindow(QWidget *window, const QString &name) const
{
    if (!window)
        return;
    const QString path = QDir(m_folder).filePath(name);
    // grab() renders only this widget; the .png suffix selects the file format.
    if (!window->grab().save(path))
        qWarning("screenshot: could not write %s", qUtf8Printable(path));
}

void QMScreenshotTour::saveScreen(const QString &name) const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QString path = QDir(m_folder).filePath(name);
    // Window id 0 grabs the whole screen, so free-standing dialogs and their masks appear in the
    // picture.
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
    // If the user-source request is refused, the code retries once as a system-source request.
    if (!m_delegate->requestTermination(QMShellDecisions::TerminationSource::User))
        m_delegate->requestTermination(QMShellDecisions::TerminationSource::System);
}
