#pragma once

#include "Shell/QMProjectSession.h"
#include "Shell/QMShellHost.h"

#include <QPointer>
#include <QWidget>

/**
 * @brief The host of windows made without one (tests, tools): a window on
 * its own. Hiding minimises the program's windows, nothing ends the program
 * and no export question is asked; the editor window is the last main window
 * that loaded, and a start window that loaded hands over to it. One for the
 * process, with its own project session. Main thread only.
 */
class QMStandaloneShellHost : public QMShellHost
{
    Q_OBJECT
public:
    static QMStandaloneShellHost &instance();

    QMProjectSession &session() override { return m_session; }
    QWidget *editorWindow() const override { return m_editor; }
    QWidget *showEditorWindow() override;
    void mainWindowDidLoad(QWidget *window) override { m_editor = window; }
    void startWindowDidLoad(QWidget *window, std::function<void()> handOver) override;
    void hideApplication() override;
    bool requestTermination(QMShellDecisions::TerminationSource) override { return false; }
    void requestTerminationSoon(QMShellDecisions::TerminationSource) override {}
    bool askToStopExport(std::function<void()>) override { return false; }

private:
    QMStandaloneShellHost();

    QMProjectSession m_session;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_startWindow;
    std::function<void()> m_handOver;
};
