/*
 * Sends each engine log line to its Qt logging category and, once a path is set, also appends it
 * with a timestamp to that file. One mutex guards both paths and every file append, so threads can
 * log while the paths change. An empty path means the line goes to the category only.
 */
#include "Engine/AVEditor/QMAVEditLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcAVEditor, "ovrin.engine")
Q_LOGGING_CATEGORY(lcAVRender, "ovrin.engine.render")

namespace {

QMutex g_logMutex;
QString g_editLogPath;
QString g_openGLLogPath;

// The caller must hold g_logMutex. The file is reopened for each line, so no handle stays open
// between calls.
void appendLine(const QString &path, const QString &line)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return; // the category already has the line; a log file that cannot be written is not an error
    // For example, "render start" is written as "[<stamp>] render start" plus a newline, in UTF-8.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    file.write(QStringLiteral("[%1] %2\n").arg(stamp, line).toUtf8());
}

} // namespace

void QMAVEditLog::setEditLogPath(const QString &path)
{
    QMutexLocker locker(&g_logMutex);
    g_editLogPath = path;
}

QString QMAVEditLog::editLogPath()
{
    QMutexLocker locker(&g_logMutex);
    return g_editLogPath;
}

void QMAVEditLog::setOpenGLLogPath(const QString &path)
{
    QMutexLocker locker(&g_logMutex);
    g_openGLLogPath = path;
}

QString QMAVEditLog::openGLLogPath()
{
    QMutexLocker locker(&g_logMutex);
    return g_openGLLogPath;
}

void QMAVEditLog::editLog(const QString &line)
{
    // The category output comes before the lock is taken, so g_logMutex does not serialize it; the
    // mutex serializes only the path read and the file append.
    qCInfo(lcAVEditor).noquote() << line;
    QMutexLocker locker(&g_logMutex);
    appendLine(g_editLogPath, line);
}

void QMAVEditLog::openGLLog(const QString &line)
{
    qCInfo(lcAVRender).noquote() << line;
    QMutexLocker locker(&g_logMutex);
    appendLine(g_openGLLogPath, line);
}

// With both paths empty, later lines reach their categories only.
void QMAVEditLog::resetForTests()
{
    QMutexLocker locker(&g_logMutex);
    g_editLogPath.clear();
    g_openGLLogPath.clear();
}
