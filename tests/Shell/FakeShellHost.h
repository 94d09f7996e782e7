#pragma once

#include "Shell/QMMainWindow.h"
#include "Shell/QMShellHost.h"

#include <QList>
#include <QPointer>
#include <QStringList>

/** @brief A shell host that only records what the windows ask of it. */
class FakeShellHost : public QMShellHost
{
public:
    QMMainWindow *mainWindow() const override { return loaded.isEmpty() ? nullptr : loaded.constLast().data(); }
    void mainWindowDidLoad(QMMainWindow *window) override { loaded.append(window); }
    void openProjectFromStartWindow(const QString &path, std::shared_ptr<QMProjectFile::Contents> decoded) override
    {
        openedPaths.append(path);
        openedWithContents.append(decoded != nullptr);
    }
    void hideApplication() override { ++hides; }
    bool requestTermination(QMShellDecisions::TerminationSource source) override
    {
        terminations.append(source);
        return false;
    }
    void requestTerminationSoon(QMShellDecisions::TerminationSource source) override { laterTerminations.append(source); }

    QList<QPointer<QMMainWindow>> loaded;
    QStringList openedPaths;
    QList<bool> openedWithContents;
    int hides = 0;
    QList<QMShellDecisions::TerminationSource> terminations;
    QList<QMShellDecisions::TerminationSource> laterTerminations;
};
