#pragma once

#include "Utils/ToolError.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

/**
 * @brief File-system and desktop utilities: writing data and images,
 * revealing files and opening web pages (through SystemServices), existence
 * tests, creating, moving, copying and removing items, listings, attributes
 * and name pieces. Class operations only; any thread.
 *
 * Nothing throws: failures give false, nullopt, an invalid date, 0 or the
 * empty text. File-system errors are written to the log with ToolLogError and,
 * when the caller passes a place for it, handed back in a ToolError.
 */
class ToolFile
{
public:
    ToolFile() = delete;

    // Keys of getFileAttributesAtPath_error.
    static inline const QString kFileSize = QStringLiteral("fileSize");                   // qint64 bytes
    static inline const QString kFileType = QStringLiteral("fileType");                   // "file", "folder", "link", "other"
    static inline const QString kFileCreationDate = QStringLiteral("fileCreationDate");   // QDateTime, absent when unknown
    static inline const QString kFileModificationDate = QStringLiteral("fileModificationDate"); // QDateTime
    static inline const QString kFilePermissions = QStringLiteral("filePermissions");     // int, QFileDevice::Permissions

    // ---- Writing ----------------------------------------------------------------

    /**
     * @brief Writes @p data into the existing file @p path: appended at its end,
     * or replacing its content atomically. False when no file is there (a folder
     * does not count): a missing file is never created.
     */
    static bool writeData_toFile_append(const QByteArray &data, const QString &path, bool append);
    /** @brief Writes @p image as PNG to @p path (not atomically); false for a null image or a failed write. */
    static bool writeImage_toFile(const QImage &image, const QString &path);

    // ---- Desktop ---------------------------------------------------------------------

    /** @brief Selects @p path in the file manager (SystemServices). */
    static bool showFileInFinder(const QString &path);
    /**
     * @brief Selects every local file of @p urls in the file manager
     * (SystemServices; each containing folder is opened where no file manager
     * answers). Addresses that are not local files are left out; false when
     * none is left.
     */
    static bool showMultipleFilesInFinder(const QList<QUrl> &urls);
    /** @brief Opens an http or https address in the browser (SystemServices); any other scheme is refused. */
    static bool openFileAtURL(const QUrl &url);
    /**
     * @brief Opens the file @p path with the installed application called
     * @p applicationName (its desktop entry's id or name, DesktopEntries);
     * false when there is no such application or it could not be started.
     */
    static bool openFileAtURL_withApplication(const QString &path, const QString &applicationName);

    // ---- Existence and changes --------------------------------------------------------

    /**
     * @brief A file exists at @p path (links followed): not a folder, and not
     * a named pipe, socket or device either, which count as missing.
     */
    static bool isFileExistsAtPath(const QString &path);
    /** @brief An item exists at @p path and it is a folder. */
    static bool isFolderExistsAtPath(const QString &path);
    /** @brief Creates an empty file; false for the empty path or when something already exists there. */
    static bool createFileAtPath(const QString &path);
    /** @brief Creates the folder with every missing parent; true when it exists afterwards. */
    static bool createFolderAtPath(const QString &path);
    /** @brief Moves the file at @p from to @p to (which must not exist yet). */
    static bool moveFileFromPath_toPath_error(const QString &from, const QString &to, ToolError *error = nullptr);
    /** @brief Copies the file at @p from to @p to (which must not exist yet). */
    static bool copyFileFormPath_toPath_error(const QString &from, const QString &to, ToolError *error = nullptr);
    /** @brief Removes the file at @p path (not a folder). */
    static bool removeFileAtPath_error(const QString &path, ToolError *error = nullptr);

    // ---- Listings ------------------------------------------------------------------------

    /**
     * @brief Every item below @p folder at any depth, as paths relative to it,
     * each folder before its contents, names sorted; links to folders are not
     * entered. Empty for a missing folder.
     */
    static QStringList subFileNamesWithFolderPath(const QString &folder);
    /** @brief The same items as full paths. */
    static QStringList subFilePathsWithFolderPath(const QString &folder);

    // ---- Attributes -----------------------------------------------------------------------

    /** @brief The item's attributes (keys above); nullopt when nothing exists at @p path. */
    static std::optional<QVariantMap> getFileAttributesAtPath_error(const QString &path, ToolError *error = nullptr);
    /** @brief Creation (birth) time; invalid when unknown to the file system or nothing exists. */
    static QDateTime fileCreateDateAtPath_error(const QString &path, ToolError *error = nullptr);
    static QDateTime fileModificationDateAtPath_error(const QString &path, ToolError *error = nullptr);
    /** @brief Size in bytes; 0 when nothing exists. */
    static qint64 fileSizeAtPath_error(const QString &path, ToolError *error = nullptr);
    /** @brief The decimal size text with two decimals ("%4.2f <unit>"). */
    static QString fileSizeFormatterToString(qint64 bytes);

    // ---- Name pieces -------------------------------------------------------------------------

    /** @brief The text after the last "." of the last component; the whole component when it has none. */
    static QString fileExtensionAtPath(const QString &path);
    /** @brief The last component without its extension. */
    static QString fileNameAtPath(const QString &path);
    /** @brief The MIME type name of a local file; the empty text for other URLs or a missing file. */
    static QString fileTypeIdentifierAtURL(const QUrl &url);
    /**
     * @brief Starts the sound "<name>.wav" of the resource folder's "Sounds"
     * folder (or of the resource folder itself) through SystemServices and
     * keeps no hold on it. A name that is empty, holds a path or names no
     * file plays nothing (logged).
     */
    static void playSoundWithName(const QString &name);
};
