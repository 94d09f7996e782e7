#pragma once

#include "Utils/AppFolders.h"
#include "Utils/AppIdentity.h"
#include "Utils/AppLocalization.h"
#include "Utils/AppMediaOperations.h"

#include <QString>

/**
 * @brief Process-wide settings facade: one named operation per setting with
 * its default, the program's folders (created on demand), unique names for new
 * projects and exported files, folder listings, the drag-out flag of the
 * library grids and the layout of menu titles with a key shortcut.
 *
 * Class operations only; settings live in the user defaults through
 * QMUserDefaultKit (keys in UserDefaultKeys.h). Settings operations run on the
 * main thread; folder paths and listings may be asked for from any thread.
 *
 * The settings values, the drag-out flag and the menu titles are its own,
 * one section each below; the other concerns are a class each, whose
 * operations it offers under the same names by deriving from them:
 * AppFolders (paths and names), AppLocalization (language), AppIdentity
 * (identity) and AppMediaOperations (media). The media library's import
 * lives with the library (QMLibraryImport in Model).
 */
class AppSettings : public AppFolders, public AppLocalization, public AppIdentity, public AppMediaOperations
{
public:
    AppSettings() = delete;

    // ---- Settings -------------------------------------------------------------

    /** @brief Auto-save interval in minutes, as text ("5" by default). */
    static QString getSaveTime();
    static void saveTime(const QString &minutes);

    /** @brief Closing the main window quits the program (YES by default). */
    static bool closeWindowExitProgram();
    static void setCloseWindowExitProgra(bool exitProgram);

    /**
     * @brief The recovery pointer: the auto-saved untitled project to offer at
     * the next start, or the empty text. A pointer whose file is gone is
     * cleared as a side effect and the empty text returned.
     */
    static QString defoultSaveWork();
    static void setDefoultSavework(const QString &path);
    static void clearDefoultSave();

    /** @brief Default ratio code of new projects; -1 (the default) means the start window asks. */
    static int defaultFrameRatio();
    static void setDefaultFrameRatio(int ratioCode);

    /**
     * @brief Where the import panels start: the folder media were last
     * imported from while it still exists, else the Videos folder (else home).
     */
    static QString importStartDir();
    /** @brief Remembers the folder of an import that was just chosen. */
    static void setLastImportFolder(const QString &folder);

    /** @brief YES until the first launch has been handled. */
    static bool isFirstLaunch();

    /** @brief Preview volume in percent (100 by default). */
    static int getPlayVolum();
    static void setPlayVolum(int percent);

    // ---- Drag-out flag ----------------------------------------------------------

    /** @brief Set while a library grid item is being dragged out; NO at start. Any thread. */
    static void setSourceIsDraggingOut(bool dragging);
    static bool isSourceDraggingOut();

    // ---- Menu titles ----------------------------------------------------------------

    /** @brief @p title, blanks and @p keyString, 30 UTF-16 units together (no blank when already longer). */
    static QString title_withKeyString(const QString &title, const QString &keyString);
};
