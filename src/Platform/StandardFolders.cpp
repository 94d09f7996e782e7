/*
 * Returns each standard folder from Qt's writable location, falling back to the home folder when
 * Qt reports none. Every result passes through cleanPath, which removes a trailing separator and
 * "." or ".." parts.
 */
#include "Platform/StandardFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString location(QStandardPaths::StandardLocation which)
{
    QString path = QStandardPaths::writableLocation(which);
    // An empty result means Qt knows no such folder on this desktop, so home stands in for it.
    if (path.isEmpty())
        path = QDir::homePath();
    return QDir::cleanPath(path);
}
} // namespace

QString StandardFolders::applicationSupport()
{
    return location(QStandardPaths::GenericDataLocation);
}

QString StandardFolders::documents()
{
    return location(QStandardPaths::DocumentsLocation);
}

QString StandardFolders::desktop()
{
    return location(QStandardPaths::DesktopLocation);
}

QString StandardFolders::downloads()
{
    return location(QStandardPaths::DownloadLocation);
}

QString StandardFolders::videos()
{
    return location(QStandardPaths::MoviesLocation);
}

QString StandardFolders::home()
{
    return QDir::cleanPath(QDir::homePath());
}

QString StandardFolders::config()
{
    return location(QStandardPaths::GenericConfigLocation);
}
