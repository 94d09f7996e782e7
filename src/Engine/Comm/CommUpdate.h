#pragma once

/**
 * @brief The update check of the shared utilities framework.
 *
 * On this desktop the program is updated by the system's package manager, so
 * the framework has no update server to ask: the silent check finds nothing
 * and shows nothing, and the interactive check only writes a log line. The
 * calls are counted so that the shell's start-up can be checked. Main thread.
 */
class CommUpdate
{
public:
    CommUpdate() = delete;

    /** @brief The silent check at start-up; shows a window only when an update exists (never here). */
    static void checkSilent();
    /** @brief The interactive check of the "check for updates" command. */
    static void check();

    /** @brief How often checkSilent() ran since the start (or the last reset). */
    static int silentCheckCount();
    /** @brief Tests: sets the count back to 0. */
    static void resetForTests();
};
