#pragma once

#include "Engine/Comm/CommAppInfo.h"

#include <QObject>
#include <QPointer>

/**
 * @brief Entry point of the shared utilities framework: it is started once
 * with the application's identity record and main window, and told of every
 * new record (a language switch makes one).
 *
 * The framework's windows (update check, feedback) take the parent window
 * and the record from here. The parent window is any QObject (in practice
 * the main window); it is held weakly, so a closed window is simply gone.
 * Main thread only.
 */
class VAViroviRedad
{
public:
    VAViroviRedad() = delete;

    /** @brief Starts the framework with @p info and @p parentWindow; a later call replaces both. */
    static void initWithCommAppInfo_parentWindow(const CommAppInfo &info, QObject *parentWindow);
    /** @brief Replaces the record; the parent window stays. Works before the start too. */
    static void setAppInfo(const CommAppInfo &info);

    /** @brief The record in use (an empty record before the first one arrived). */
    static CommAppInfo appInfo();
    /** @brief The parent window given at the start; null before it or once that object is gone. */
    static QObject *parentWindow();
    /** @brief True once initWithCommAppInfo_parentWindow has run. */
    static bool isInitialized();

    /** @brief Tests: forgets the record, the window and the start. */
    static void resetForTests();
};
