/*
 * A process-wide host for windows made without another host. It remembers the last main and start
 * windows that loaded, hands over from the start window on demand, and minimises visible QMWindows
 * when hiding.
 */
#include "Shell/QMStandaloneShellHost.h"

#include "Widgets/QMWindow.h"

#include <QApplication>

QMStandaloneShellHost::QMStandaloneShellHost()
    : m_session(this)
{
}

QMStandaloneShellHost &QMStandaloneShellHost::instance()
{
    // Made on the first call, then shared.
    static QMStandaloneShellHost host;
    return host;
}

QWidget *QMStandaloneShellHost::showEditorWindow()
{
    // Hands over only while no editor exists and the start window is still alive; QPointer turns
    // deleted windows into null.
    if (!m_editor && m_startWindow && m_handOver)
        m_handOver();
    return m_editor;
}

void QMStandaloneShellHost::startWindowDidLoad(QWidget *window, std::function<void()> handOver)
{
    m_startWindow = window;
    m_handOver = std::move(handOver);
}

void QMStandaloneShellHost::hideApplication()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only visible QMWindow top-levels are minimised; other windows stay as they are.
        if (window->isVisible() && qobject_cast<QMWindow *>(window))
            window->showMinimized();
    }
}
