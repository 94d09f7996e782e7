#pragma once

#include <QImage>
#include <QString>

/**
 * @brief Where the program's read-only resources live: language tables,
 * template catalogues, images and sounds.
 *
 * The folder is the environment variable OVRIN_RESOURCES when it is set and
 * not empty, otherwise the Resources folder the build was made from
 * (`BuildSettings::resourcesFolder`). Any thread.
 */
class ResourceFolder
{
public:
    ResourceFolder() = delete;

    /** @brief The resource folder, without a trailing separator. */
    static QString path();
    /** @brief @p relativePath inside the resource folder (not checked for existence). */
    static QString filePath(const QString &relativePath);
    /**
     * @brief The named image of the application: the first of
     * Images/<name>.png, .jpg and .svg that reads as a picture; null when none
     * does. A name holding a path separator or ".." gives null.
     */
    static QImage imageNamed(const QString &name);
};
