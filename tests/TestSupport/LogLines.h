#pragma once

// The program's log as a test reads it: a log file of the test's own, opened
// through the program's log functions, and the messages written to it.

#include "Utils/ToolLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace LogLines {

/** @brief Has the log functions write to an empty log file named @p name from now on; its path. */
inline QString openEmptyLog(const QString &name)
{
    const QString path = ToolLogFilePath(name);
    QFile::remove(path);
    ToolOpenLogFile(name);
    return path;
}

/**
 * @brief The messages of the log file at @p path, in order: each line
 * without its "[yyyy-mm-dd hh:mm:ss] " stamp; a line without a stamp (a
 * message of several lines) is listed as it stands.
 */
inline QStringList messages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        line.remove(stamp);
    return lines;
}

} // namespace LogLines
