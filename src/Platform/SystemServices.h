#pragma once

#include "Platform/DesktopEntries.h"

#include <QString>
#include <QStringList>
#include <QUrl>

/**
 * @brief The one replaceable door to the machine: opening web addresses and
 * files, revealing a file in the file manager, playing a sound and asking the
 * system to power off.
 *
 * Everything in the program that would leave a trace outside its own window
 * goes through SystemServices::instance(), so tests can install a recording
 * fake (tests/TestSupport/FakeSystemServices.h) and never touch the desktop.
 *
 * The real implementation:
 * - openUrl: QDesktopServices (browser or the default application);
 * - revealInFileManager, revealFilesInFileManager: D-Bus
 *   org.freedesktop.FileManager1.ShowItems with the files' file:// URIs; when
 *   that service does not answer, each containing folder is opened instead;
 * - openFileWithApplication: the program of the desktop entry's "Exec" line,
 *   started detached with the file as one argument (no shell);
 * - playSound: Qt Multimedia; silent and harmless without an audio device;
 * - requestPowerOff: logind (org.freedesktop.login1.Manager.PowerOff) on the
 *   system bus.
 * While the environment variable OVRIN_TESTING is set, the real implementation
 * refuses everything that would reach the desktop or the machine (it returns
 * false and does nothing): a test that forgot to install a fake still opens no
 * browser and never powers off the machine.
 *
 * Thread: call from the main thread; playSound and revealInFileManager may be
 * called from any thread and hand their work to the main thread.
 */
class SystemServices
{
public:
    virtual ~SystemServices();

    /** @brief The installed services: the real ones unless a test installed others. */
    static SystemServices &instance();
    /** @brief Installs @p services (not owned); nullptr restores the real ones. */
    static void setInstance(SystemServices *services);

    /** @brief Opens @p url in the browser or its default application; false when refused or failed. */
    virtual bool openUrl(const QUrl &url) = 0;
    /** @brief Shows the file manager with @p path selected; false when nothing exists at the path. */
    virtual bool revealInFileManager(const QString &path) = 0;
    /** @brief Shows the file manager with every existing one of @p paths selected; false when none exists. */
    virtual bool revealFilesInFileManager(const QStringList &paths) = 0;
    /** @brief Opens the file @p path with the application of @p entry; false when it could not be started. */
    virtual bool openFileWithApplication(const QString &path, const DesktopEntries::Entry &entry) = 0;
    /** @brief Starts playing the sound file @p wavPath (any format Qt Multimedia reads); false when it cannot start. */
    virtual bool playSound(const QString &wavPath) = 0;
    /** @brief Asks the system to power off; always false while OVRIN_TESTING is set. */
    virtual bool requestPowerOff() = 0;

    /** @brief True while the process runs under the test environment (OVRIN_TESTING set). */
    static bool isTesting();
};
