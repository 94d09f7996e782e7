#pragma once

#include "Utils/ToolError.h"

#include <QString>

/**
 * Log functions. Each line is "[<yyyy-mm-dd hh:mm:ss>] <message>\n" in local
 * time; it goes to the platform log (logging category "ovrin.utils.log") and,
 * once ToolOpenLogFile has chosen a file, is appended to that file too.
 *
 * The message is written as it stands: it is never used as a format, so text
 * from outside (file names, errors) is safe to pass. Any thread.
 */

/** @brief "<caches folder>/<name with its extension replaced by log>"; folders in @p name are dropped. */
QString ToolLogFilePath(const QString &name);
/** @brief Chooses the log file of @p name: a file over 1 MiB is emptied, a missing one created. */
void ToolOpenLogFile(const QString &name);
/** @brief Appends "\n================<date>================\n" to the log file. */
void ToolLogSeparator();
/** @brief The log file in use; a null text when none was opened. */
QString ToolCurrentLogFile();
/** @brief Writes one log line with @p message. */
void ToolLog(const QString &message);
/** @brief Logs "*NSException*\n <name> -> <reason>". */
void ToolLogException(const QString &name, const QString &reason);
/** @brief Logs the error's domain, code, user information, description and reason, one per line. */
void ToolLogError(const ToolError &error);
