#pragma once

#include "Platform/SystemServices.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QList>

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
        playedSounds.clear();
        powerOffRequests = 0;
    }

    QList<QUrl> openedUrls;
    QStringList revealedPaths;
    QStringList playedSounds;
    int powerOffRequests = 0;

    bool openUrlResult = true;
    bool revealResult = true;
    bool playSoundResult = true;
    bool powerOffResult = true;
};
