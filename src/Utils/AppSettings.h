#pragma once

#include "Engine/Comm/CommAppInfo.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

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
 * The header is grouped by concern; each group is one section below. The
 * settings values, the drag-out flag and the menu titles are its own; the
 * other concerns forward to a class each: AppFolders (paths and names),
 * AppLocalization (language), AppIdentity (identity) and AppMediaOperations
 * (media). The media library's import lives with the library
 * (QMLibraryImport in Model).
 */
class AppSettings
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

    // ---- Menu titles ----------------------------------------------------------------

    /** @brief @p title, blanks and @p keyString, 30 UTF-16 units together (no blank when already longer). */
    static QString title_withKeyString(const QString &title, const QString &keyString);

    // ---- Language ---------------------------------------------------------------
    // The interface language and its texts. Tables are read from the resource
    // folder's "Lan" folder (LanguageTables); a code outside the 19 languages is
    // kept as the current code but never read from disk, so every text then
    // comes from English. Main thread only.

    /** @brief The text of @p key in the current table, else in English; a null text when neither has it. */
    static QString GetAppLang(const QString &key);
    /** @brief The same for a key written in the code as a Latin-1 literal. */
    static QString GetAppLang(const char *key);
    /** @brief The current language code; a null text until the language was chosen. */
    static QString appLang();
    /** @brief The display name of @p code ("中文繁體" for "tw"); a null text for a code outside the 19. */
    static QString getLangrageName(const QString &code);
    /** @brief Full paths of the files in the "Lan" folder, one per language of the menu. */
    static QStringList getAppLangInfos();
    /** @brief Makes @p code current, stores it, loads its table and hands the framework a fresh identity record. */
    static void SetAppLanguage(const QString &code);
    /**
     * @brief Chooses and loads the language at start-up and returns its code:
     * on the first launch the desktop's language ("hk" read as "zh", "jp" as
     * "ja"), afterwards the stored choice ("jp" stored again as "ja").
     */
    static QString AppLanguage();
    /** @brief Loads the table of @p code as the current table; logs and clears it when there is none. */
    static void readLang(const QString &code);
    /** @brief Loads the English table. */
    static void readEnglishLang();
    /** @brief Tests: no language chosen, no tables loaded. */
    static void resetLanguageForTests();

    // ---- Application identity -------------------------------------------------------
    // What the utilities framework is told about this installation. Main thread only.

    /** @brief "v<version> (Build <AppIdentity::buildDate>)". */
    static QString AppVersion();
    /** @brief The product's number in the maker's catalogue: 395. */
    static int AppID();
    /** @brief The product identity of the catalogue. */
    static QString AppIdentify();
    /** @brief The identity without blanks, a dot and the maker's web domain. */
    static QString AppIdentifyName();
    /**
     * @brief The per-product folder that may hold the installation's marker
     * files: AppIdentifyName in the per-user data folder (there is no per-user
     * Applications folder on this desktop); created when missing.
     */
    static QString ApplicationDirectory();
    /**
     * @brief The installation type, worked out once per process from the marker
     * files ".APP_TRACK" (JSON: status 200 with data.apptype and data.gaid) and
     * ".APP_Type" (plain text) of ApplicationDirectory; "saas" when neither gives one.
     */
    static QString AppType();
    /** @brief A new identity record for the utilities framework. */
    static CommAppInfo getCommAppInfo();
    /** @brief Tests: forgets the installation type and tracking id. */
    static void resetAppTypeForTests();

    // ---- Media ------------------------------------------------------------------------
    // Small media operations on local files (file URLs), read through the engine's
    // media module. Callable from any thread; files are untrusted input.

    /** @brief The media's duration in seconds; 0 when the file gives none. */
    static float getMediaFileTime(const QUrl &fileUrl);
    /**
     * @brief The cover picture of a video: the frame at 1/600 s, upright, fitted
     * within 120 × 120 keeping its proportions (never enlarged); null when the
     * file gives no picture.
     */
    static QImage getCoverWithAssetUrl(const QUrl &fileUrl);
    /**
     * @brief Returns at once; in the background the image is encoded as JPEG at
     * quality 80 and written to @p path atomically (a reader sees the old file or
     * the whole new one). A null image or an unwritable path writes nothing, and
     * nothing is reported.
     */
    static void saveImage_toPath(const QImage &image, const QString &path);
    /** @brief YES when the media has at least one sound track. */
    static bool legalVideoFileWithUrl(const QUrl &fileUrl);
    /** @brief Plays the "success" sound of the resources (ToolFile::playSoundWithName). */
    static void playAudio();
};
