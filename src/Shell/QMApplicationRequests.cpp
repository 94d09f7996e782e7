/*
 * Keeps one installed handler per request in a function-local static, and falls back to Qt's own
 * behaviour when none is set.
 */
#include "Shell/QMApplicationRequests.h"

#include <QApplication>
#include <QWidget>

namespace {
struct Handlers {
    QMApplicationRequests::Handler terminate;
    QMApplicationRequests::Handler hide;
};

Handlers &handlers()
{
    static Handlers installed;
    return installed;
}
} // namespace

void QMApplicationRequests::terminate()
{
    // The handler is copied before it runs, so a handler that replaces itself stays alive until it
    // returns.
    if (const Handler handler = handlers().terminate) {
        handler();
        return;
    }
    QCoreApplication::quit();
}

void QMApplicationRequests::hide()
{
    if (const Handler handler = handlers().hide) {
        handler();
        return;
    }
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only normal windows and dialogs are minimised; popups, tool windows and other kinds are
        // left alone.
        const bool ordinaryWindow = window->windowType() == Qt::Window || window->windowType() == Qt::Dialog;
        if (ordinaryWindow && window->isVisible() && !window->isMinimized())
            window->showMinimized();
    }
}

void QMApplicationRequests::setTerminateHandler(Handler handler)
{
    handlers().terminate = std::move(handler);
}

void QMApplicationRequests::setHideHandler(Handler handler)
{
    handlers().hide = std::move(handler);
}
