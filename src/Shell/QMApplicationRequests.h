#pragma once

#include <functional>

/**
 * @brief What the dialogs and menus ask of the running application: to end
 * (through the application's own termination check) and to hide.
 *
 * The application delegate installs the handlers at start-up; until then,
 * terminate() asks Qt to quit (QCoreApplication::quit, whose Quit event the
 * application may refuse) and hide() minimises every visible top-level
 * window. Tests install recording handlers and reset them afterwards.
 * Main thread only.
 */
class QMApplicationRequests
{
public:
    using Handler = std::function<void()>;

    QMApplicationRequests() = delete;

    /** @brief Asks the application to terminate. */
    static void terminate();
    /** @brief Hides the application. */
    static void hide();

    /** @brief Replaces what terminate() does; an empty handler restores the default. */
    static void setTerminateHandler(Handler handler);
    /** @brief Replaces what hide() does; an empty handler restores the default. */
    static void setHideHandler(Handler handler);
};
