#pragma once

/**
 * @brief The update check of the shared utilities framework.
 *
 * On this desktop the program is updated by the system's package manager, so
 * the framework has no update server to ask: the silent check finds nothing
 * and shows nothing, and the interactive check opens the product's page (the
 * product address of the framework's application record, else the one of the
 * build) in the browser, where the newest version is described. Nothing is
 * downloaded or run. The silent calls are counted so that the shell's
 * start-up can be checked. Main thread.
 */
class CommUpdate
{
public:
    CommUpdate() = delete;

    /** @brief The silent check at start-up; shows a window only when an update exists (never here). */
    static void checkSilent();
    /** @brief The interactive check of the "check for updates" command; false when the page could not be opened. */
    static bool check();

    /** @brief How often checkSilent() ran since the start (or the last reset). */
    static int silentCheckCount();
    /** @brief Tests: sets the count back to 0. */
    static void resetForTests();
};
