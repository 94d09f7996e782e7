#pragma once

#include "Platform/SystemServices.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QList>

#include <utility>

/**
 * @brief Recording stand-in for SystemServices, installed for its lifetime.
 *
 *     FakeSystemServices services;           // installed now
 *     ... code under test ...
 *     QCOMPARE(services.openedUrls, {QUrl("https://example.org")});
 *                                            // real services back at scope end
 *
 * Each call is recorded; the result of each kind of call can be chosen.
 */
class FakeSystemServices : public SystemServices
{
public:
    FakeSystemServices() { SystemServices::setInstance(this); }
    ~FakeSystemServices() override { SystemServices::setInstance(nullptr); }
    FakeSystemServices(const FakeSystemServices &) = delete;
    FakeSystemServices &operator=(const FakeSystemServices &) = delete;

    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return openUrlResult;
    }
    bool revealInFileManager(const QString &path) override
    {
        revealedPaths.append(path);
        return revealResult;
    }
    bool revealFilesInFileManager(const QStringList &paths) override
    {
        revealedFileLists.append(paths);
        return revealResult;
    }
    bool openFileWithApplication(const QString &path, const DesktopEntries::Entry &entry) override
    {
        openedWithApplication.append({path, entry.path});
        return openWithApplicationResult;
    }
    bool playSound(const QString &wavPath) override
    {
        playedSounds.append(wavPath);
        return playSoundResult;
    }
    bool requestPowerOff() override
    {
        ++powerOffRequests;
        return powerOffResult;
    }

    void clear()
    {
        openedUrls.clear();
        revealedPaths.clear();
        revealedFileLists.clear();
        openedWithApplication.clear();
        playedSounds.clear();
        powerOffRequests = 0;
    }

    QList<QUrl> openedUrls;
    QStringList revealedPaths;
    QList<QStringList> revealedFileLists;
    /** @brief Each opened file with the desktop entry file of its application. */
    QList<std::pair<QString, QString>> openedWithApplication;
    QStringList playedSounds;
    int powerOffRequests = 0;

    bool openUrlResult = true;
    bool revealResult = true;
    bool openWithApplicationResult = true;
    bool playSoundResult = true;
    bool powerOffResult = true;
};
