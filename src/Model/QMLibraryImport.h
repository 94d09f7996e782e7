#pragma once

#include <QImage>
#include <QString>

/**
 * @brief The two operations that connect the timeline with the media library:
 * adding a file to the library and reading a library record's cover.
 *
 * Class operations only, over the shared library database
 * (QMDatabaseUtil::instance); main thread.
 */
class QMLibraryImport
{
public:
    QMLibraryImport() = delete;

    /**
     * @brief Adds the media file at @p path to the library unless it is there
     * already or is a downloaded animation clip, then posts
     * "NotificationReloadResource" (also when the file is of no media kind or
     * cannot be read as media, QMMediaCheck: then nothing is stored).
     * A file already in the library, or an animation clip, changes nothing
     * and posts nothing.
     */
    static void importFileWithSourcePath(const QString &path);
    /** @brief The cover picture of the library record of @p path; null without record, cover or readable file. */
    static QImage thumbImageWithImagePath(const QString &path);
};
