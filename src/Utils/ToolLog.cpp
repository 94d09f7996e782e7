/*
 * Writes timestamped log lines to the platform log and, once a file has been chosen, appends them
 * to that file. ToolOpenLogFile sets the shared path, and every writer reaches the file through
 * appendToLogFile, which reads the path under g_logMutex. Lines logged before a file is opened
 * reach only the platform log.
 */
#include "Utils/ToolLog.h"

#include "Utils/NSStringExtension.h"
#include "Utils/TextValue.h"
#include "Utils/ToolFile.h"
#include "Utils/ToolString.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcToolLog, "ovrin.utils.log")

namespace {

constexpr qint64 kLogFileLimit = 1024 * 1024; // bytes; a larger file is emptied when opened

// Guards g_logFilePath and serialises appends, so lines from different threads do not interleave
// in the file.
QMutex g_logMutex;
QString g_logFilePath;

void appendToLogFile(const QByteArray &bytes)
{
    QMutexLocker lock(&g_logMutex);
    // An empty path means no log file has been opened yet.
    if (g_logFilePath.isEmpty())
        return;
    ToolFile::writeData_toFile_append(bytes, g_logFilePath, true);
}

void writeLine(const QString &message, QtMsgType type)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString line = QStringLiteral("[%1] %2\n").arg(stamp, message);
    // Only the trailing newline is dropped; newlines inside the message stay.
    const QString shown = line.left(line.size() - 1); // the platform log ends lines itself
    if (type == QtWarningMsg)
        qCWarning(lcToolLog).noquote() << shown;
    else
        qCInfo(lcToolLog).noquote() << shown;
    appendToLogFile(line.toUtf8());
}

} // namespace

QString ToolLogFilePath(const QString &name)
{
    const QString base = NSStringExtension::stringByDeletingPathExtension(NSStringExtension::lastPathComponent(name));
    return QStringLiteral("%1/%2").arg(ToolString::getTempDir(), base + QStringLiteral(".log"));
}

void ToolOpenLogFile(const QString &name)
{
    const QString path = ToolLogFilePath(name);
    // The size check and truncation run before the mutex is taken; only the switch of the path is
    // locked.
    if (ToolFile::isFileExistsAtPath(path)) {
        if (ToolFile::fileSizeAtPath_error(path, nullptr) > kLogFileLimit)
            ToolFile::writeData_toFile_append(QByteArray(), path, false);
    } else {
        // The cache folder may not exist yet, so it is created with its parents before the file.
        ToolFile::createFolderAtPath(NSStringExtension::stringByDeletingLastPathComponent(path));
        ToolFile::createFileAtPath(path);
    }
    QMutexLocker lock(&g_logMutex);
    g_logFilePath = path;
}

void ToolLogSeparator()
{
    // The date follows the user's locale through stringFromDateWithLocalization, unlike the fixed
    // stamp of writeLine.
    const QString text = QStringLiteral("\n================%1================\n")
                             .arg(ToolString::stringFromDateWithLocalization(QDateTime::currentDateTime()));
    // Goes only to the file, without a time stamp, and not to the platform log.
    appendToLogFile(text.toUtf8());
}

QString ToolCurrentLogFile()
{
    QMutexLocker lock(&g_logMutex);
    return g_logFilePath;
}

void ToolLog(const QString &message)
{
    writeLine(message, QtInfoMsg);
}

void ToolLogException(const QString &name, const QString &reason)
{
    writeLine(QStringLiteral("*NSException*\n %1 -> %2").arg(name, reason), QtWarningMsg);
}

void ToolLogError(const ToolError &error)
{
    // One multi-argument arg() call: a "%1" inside a field is not substituted again.
    const QString message = QStringLiteral("*NSError*\n  domain:%1\n  code:%2\n  userInfo:%3\n  description:%4\n  resaon:%5\n")
                                .arg(error.domain, QString::number(error.code),
                                     TextValue::description(QVariant(error.userInfo)), error.localizedDescription,
                                     error.localizedFailureReason);
    writeLine(message, QtWarningMsg);
}
