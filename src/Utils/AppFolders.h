#pragma once

#include <QString>
#include <QStringList>

/**
 * @brief The program's folders, unique names for new projects and exported
 * files, and folder listings: the paths-and-names part of the settings facade
 * (AppSettings offers them under the same names).
 *
 * Class operations only; they may be asked for from any thread.
 */
class AppFolders
{
public:
    AppFolders() = delete;

    /** @brief @p folder and @p name joined by one "/" (just @p name for an empty folder). */
    static QString joined(const QString &folder, const QString &name);

    // ---- Folders ----------------------------------------------------------------
    // Sub-folder operations create their folder (with parents) on every call and
    // return the path whether or not that succeeded.

    /** @brief The support folder "Pelorin" in the per-user data folder; not created here. */
    static QString applicationSupportDir();
    static QString pathForDBDir();
    static QString pathForCoverDir();
    static QString pathForThumbDir();
    static QString pathForSourceThumbDir();
    static QString pathForSourceAnimation();
    static QString pathForFile();
    /** @brief Documents/Corvane/Ovrin/Output, the default export folder. */
    static QString exportFileDir();
    /**
     * @brief Documents/Corvane/Ovrin/Temp/<component>, created as a folder when
     * nothing exists there. A component that would lead outside the Temp folder
     * (absolute, or climbing with "..") gives the empty text and creates nothing.
     */
    static QString tempFilePathByAppendingPathComponent(const QString &component);
    static QString desktopDir();
    static QString documentDir();
    static QString downloadDir();

    // ---- Unique names -----------------------------------------------------------
    // Existence tests only; nothing is reserved.

    /** @brief "VideoEdit_<n>" for the first n from @p count with no VideoEdit_<n>.ve on the Desktop. */
    static QString sorceFileNameCount(int count);
    /** @brief <folder>/<name>_<n>.<ext> for the first n from @p count whose file does not exist. */
    static QString exportFilePath_withCount(const QString &path, int count);
    /** @brief exportFilePath_withCount from 1. */
    static QString exportFilePath(const QString &path);

    // ---- Folder listings ----------------------------------------------------------
    // Full paths of the files directly inside a folder (no sub-folders, no
    // descent), sorted by name; empty for a missing folder.

    /** @brief Skips names that begin with ".". */
    static QStringList getAllFilesAtFolderPath(const QString &folder);
    /** @brief Keeps names that begin with ".". */
    static QStringList allFilesAtPath(const QString &folder);
};
