/*
 * Implements SystemServices for the desktop. instance() returns the object stored by
 * setInstance(), or else one DesktopSystemServices built on first use. Each desktop method checks
 * its arguments, then refuses under isTesting(), and only then reaches the machine through
 * QDesktopServices, D-Bus, QProcess or Qt Multimedia. Objects that must outlive the call, such as
 * the file-manager request and a playing sound, are created through runOnMainThread so that they
 * belong to the application's thread. Each of them deletes itself when it is done.
 */
#include "Platform/SystemServices.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QThread>

#include <atomic>

Q_LOGGING_CATEGORY(lcSystemServices, "ovrin.platform.system")

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginManager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kPowerOffTimeoutMs = 10000;

/** Runs @p fn on the application's thread; false when there is no application. */
bool runOnMainThread(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // On the application's thread the work runs at once. From any other thread it is queued, and
    // true only means it was handed over.
    if (QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    return true;
}

// Opens the folders of @p paths, each once.
void openFoldersOf(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        // Files in the same folder give one entry, so three files in /a open /a once.
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            qCWarning(lcSystemServices) << "could not open folder" << folder;
    }
}

/** Plays one sound and deletes itself when it ends or fails. */
void startSound(const QString &path)
{
    // Parented to the application so that it outlives this function. The handlers below delete it
    // when playback ends, the media is invalid or an error is reported.
    auto *player = new QMediaPlayer(QCoreApplication::instance());
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            player->deleteLater();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [player](QMediaPlayer::Error, const QString &message) {
                         qCInfo(lcSystemServices) << "sound not played:" << message;
                         player->deleteLater();
                     });
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

class DesktopSystemServices final : public SystemServices
{
public:
    bool openUrl(const QUrl &url) override
    {
        if (!url.isValid() || url.isEmpty())
            return false;
        if (isTesting()) {
            qCInfo(lcSystemServices) << "test environment: not opening" << url.toString();
            return false;
        }
        return QDesktopServices::openUrl(url);
    }

    bool revealInFileManager(const QString &path) override
    {
        if (path.isEmpty())
            return false;
        return revealFilesInFileManager({path});
    }

    bool revealFilesInFileManager(const QStringList &paths) override
    {
        QStringList absolute;
        for (const QString &path : paths) {
            const QFileInfo info(path);
            // Missing paths are dropped, and paths with the same absolute form are kept once, so
            // "a.txt" and "./a.txt" select a single item.
            if (!path.isEmpty() && info.exists() && !absolute.contains(info.absoluteFilePath()))
                absolute.append(info.absoluteFilePath());
        }
        if (absolute.isEmpty())
            return false;
        if (isTesting()) {
            qCInfo(lcSystemServices) << "test environment: not revealing" << absolute;
            return false;
        }
        // True means only that the request was started or queued. A failing file manager is logged
        // and answered by opening the folders.
        return runOnMainThread([absolute] {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected()) {
                openFoldersOf(absolute);
                return;
            }
            QStringList uris;
            for (const QString &path : absolute)
                uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
            QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath,
                                                               kFileManagerService, QStringLiteral("ShowItems"));
            // ShowItems takes the URI list and a startup id; the empty text passes no startup id.
            call << uris << QString();
            // Asynchronous so a slow or absent file manager never blocks the interface.
            auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
            // The watcher is its own context and deletes itself after any reply. On an error
            // reply, each containing folder is opened instead.
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                             [absolute](QDBusPendingCallWatcher *w) {
                                 if (w->isError()) {
                                     qCInfo(lcSystemServices) << "file manager did not answer:" << w->error().message();
                                     openFoldersOf(absolute);
                                 }
                                 w->deleteLater();
                             });
        });
    }

    bool openFileWithApplication(const QString &path, const DesktopEntries::Entry &entry) override
    {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            return false;
        const QStringList command = DesktopEntries::commandFor(entry.exec, info.absoluteFilePath());
        // An empty argument list from the Exec line leaves no program to start.
        if (command.isEmpty()) {
            qCWarning(lcSystemServices) << "unusable Exec line in" << entry.path;
            return false;
        }
        if (isTesting()) {
            qCInfo(lcSystemServices) << "test environment: not starting" << command;
            return false;
        }
        // The file is one argument of the program itself: no shell reads it.
        if (!QProcess::startDetached(command.first(), command.mid(1))) {
            qCWarning(lcSystemServices) << "could not start" << command.first();
            return false;
        }
        return true;
    }

    bool playSound(const QString &wavPath) override
    {
        const QFileInfo info(wavPath);
        if (wavPath.isEmpty() || !info.isFile() || !info.isReadable())
            return false;
        // With no audio output, no player is created for a sound that nobody would hear.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            qCInfo(lcSystemServices) << "no audio output; sound skipped";
            return false;
        }
        const QString path = info.absoluteFilePath();
        return runOnMainThread([path] { startSound(path); });
    }

    bool requestPowerOff() override
    {
        if (isTesting()) {
            qCWarning(lcSystemServices) << "test environment: power-off refused";
            return false;
        }
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            qCWarning(lcSystemServices) << "no system bus; cannot power off";
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kLoginService, kLoginPath, kLoginManager,
                                                           QStringLiteral("PowerOff"));
        call << true; // interactive: the policy agent may ask the user
        // This blocks the calling thread for up to kPowerOffTimeoutMs. A refusal or a timeout
        // comes back as an error reply and gives false.
        const QDBusMessage reply = bus.call(call, QDBus::Block, kPowerOffTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            qCWarning(lcSystemServices) << "power-off refused:" << reply.errorMessage();
            return false;
        }
        return true;
    }
};

DesktopSystemServices &desktopServices()
{
    static DesktopSystemServices services;
    return services;
}

// Not owned: whoever installs an object must keep it alive until it is replaced or cleared with
// nullptr.
std::atomic<SystemServices *> g_installed{nullptr};

} // namespace

SystemServices::~SystemServices() = default;

SystemServices &SystemServices::instance()
{
    // The acquire load pairs with the release store in setInstance, so a thread that sees the
    // pointer also sees a fully built object.
    SystemServices *installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : desktopServices();
}

void SystemServices::setInstance(SystemServices *services)
{
    g_installed.store(services, std::memory_order_release);
}

bool SystemServices::isTesting()
{
    // Only the presence of the variable counts, so an empty value also means testing.
    return qEnvironmentVariableIsSet("OVRIN_TESTING");
}
