#pragma once

#include <QString>
#include <QStringList>

/**
 * @brief The program's folders, unique names for new projects and exported
 * files, and folder listings: the paths-and-names part of the settings facade
 * (AppSettings forwards to it under the same names).
 *
 * Class operations only; they may be asked for from any thread. Sub-folder
 * operations create their folder (with parents) on every call and return the
 * path whether or not that succeeded.
 */
class AppFolders
{
public:
    AppFolders() = delete;

    /** @brief @p folder and @p name joined by one "/" (just @p name for an empty folder). */
    static QString joined(const QString &folder, const QString &name);

    static QString applicationSupportDir();
    static QString pathForDBDir();
    static QString pathForCoverDir();
    static QString pathForThumbDir();
    static QString pathForSourceThumbDir();
    static QString pathForSourceAnimation();
    static QString pathForFile();
    static QString exportFileDir();
    static QString tempFilePathByAppendingPathComponent(const QString &component);
    static QString desktopDir();
    static QString documentDir();
    static QString downloadDir();

    static QString sorceFileNameCount(int count);
    static QString exportFilePath_withCount(const QString &path, int count);
    static QString exportFilePath(const QString &path);

    static QStringList getAllFilesAtFolderPath(const QString &folder);
    static QStringList allFilesAtPath(const QString &folder);
};
