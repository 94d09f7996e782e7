#pragma once

#include "Shell/QMMainWindow.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMShellHost.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

/**
 * @brief A shell host that records what the windows ask of it, with a real
 * project session of its own. Its editor window is @ref editor when set,
 * else the last main window that loaded; a start window that loaded hands
 * over when the session asks for the editor.
 */
class FakeShellHost : public QMShellHost
{
public:
    FakeShellHost()
        : m_session(this)
    {
    }

    QMProjectSession &session() override { return m_session; }
    QWidget *editorWindow() const override
    {
        if (editor)
            return editor;
        return loaded.isEmpty() ? nullptr : loaded.constLast().data();
    }
    QWidget *showEditorWindow() override
    {
        if (!editorWindow() && handOver)
            handOver();
        return editorWindow();
    }
    void mainWindowDidLoad(QWidget *window) override { loaded.append(qobject_cast<QMMainWindow *>(window)); }
    void startWindowDidLoad(QWidget *, std::function<void()> startHandOver) override { handOver = std::move(startHandOver); }
    void hideApplication() override
    {
        ++hides;
        if (onRequest)
            onRequest();
    }
    bool requestTermination(QMShellDecisions::TerminationSource source) override
    {
        terminations.append(source);
        // As the application delegate does: the session settles the project (it ends nothing here).
        if (settlesTerminations)
            m_session.terminationRequested(source, false);
        if (onRequest)
            onRequest();
        return false;
    }
    void requestTerminationSoon(QMShellDecisions::TerminationSource source) override
    {
        laterTerminations.append(source);
        if (onRequest)
            onRequest();
    }
    bool askToStopExport(std::function<void()>) override { return false; }

    QList<QPointer<QMMainWindow>> loaded;
    QPointer<QWidget> editor;
    std::function<void()> handOver;
    /** @brief A termination request has the session settle the project, as the delegate's does. */
    bool settlesTerminations = false;
    /** @brief Runs after each hide or termination request is recorded. */
    std::function<void()> onRequest;
    int hides = 0;
    QList<QMShellDecisions::TerminationSource> terminations;
    QList<QMShellDecisions::TerminationSource> laterTerminations;

private:
    QMProjectSession m_session;
};
