#pragma once

// Common ground of the shell tests: a clean program state before each test,
// small project files, and the recovery pointer of an "earlier run".

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEditTools.h"
#include "Engine/Comm/CommUpdate.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Model/QMDatabaseUtil.h"
#include "Platform/Dispatch.h"
#include "Platform/UserDefaults.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMShellHost.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackManager.h"
#include "Project/QMTrackModel.h"
#include "Utils/AppSettings.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace ShellFixtures {

/** @brief Every window closed and deleted, every singleton and setting back to its start. */
inline void resetProgram()
{
    // A window may own others (the preview's full-screen window, menus,
    // dialogs): each is deleted once, with its owner or before it.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget> &window : std::as_const(windows))
        delete window.data();
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    QMAVEditTools::resetForTests();
    QMDatabaseUtil::resetForTests();
    CommUpdate::resetForTests();
    VAViroviRedad::resetForTests();
    UserDefaults::standardUserDefaults().resetForTests();
    AppSettings::resetLanguageForTests();
    AppSettings::readEnglishLang();
    QDir(TestEnvironment::home() + QStringLiteral("/projects")).removeRecursively();
    QFile::remove(QMTrackManager::recoveryFilePath());
    setDispatchTimeScale(0.001);
}

inline QList<QMTrackModelPtr> emptyTracks()
{
    QList<QMTrackModelPtr> tracks;
    const quint64 types[] = {1, 2, 4, 3};
    for (int i = 0; i < 4; ++i) {
        auto track = std::make_shared<QMTrackModel>();
        track->setTrackType(types[i]);
        track->setIndexItem(i);
        tracks.append(track);
    }
    return tracks;
}

/** @brief A project file of ratio @p ratio with the four empty tracks, in the test's project folder. */
inline QString writeProject(const QString &name, qint64 ratio = 0)
{
    const QString folder = TestEnvironment::home() + QStringLiteral("/projects");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QString error;
    if (!QMProjectFile::write(path, ratio, emptyTracks(), &error))
        qWarning("could not write %s: %s", qUtf8Printable(path), qUtf8Printable(error));
    return path;
}

/** @brief A file named like a project that is not one. */
inline QString writeDamagedProject(const QString &name)
{
    const QString folder = TestEnvironment::home() + QStringLiteral("/projects");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("bplist00 this is not a keyed archive");
    return path;
}

/** @brief What an earlier run leaves after an auto-save of an untitled project: the recovery file and its pointer. */
inline QString leaveRecoveryFile(qint64 ratio = 2)
{
    const QString path = QMTrackManager::recoveryFilePath();
    QMProjectFile::write(path, ratio, emptyTracks());
    AppSettings::setDefoultSavework(path);
    return path;
}

inline QString storedRecoveryPointer()
{
    return QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::KDefoultSaveFilePath);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** @brief A main window for @p host, centred, shown and active (a warning when it does not become active). */
inline QMMainWindow *showMainWindow(QMShellHost *host = nullptr)
{
    QMMainWindow *window = loadForNib<QMMainWindow>(nullptr, host);
    window->center();
    window->makeKeyAndOrderFront();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("main window not active");
    return window;
}

/** @brief A key pressed and released as the window system delivers it: through the window's shortcuts to its focused widget. */
inline void pressWindowKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(window->windowHandle(), type, key, modifiers);
}

} // namespace ShellFixtures
