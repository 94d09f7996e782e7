#pragma once

#include <QImage>
#include <QString>

/**
 * @brief Where the program's read-only resources live: language tables,
 * template catalogues, images and sounds.
 *
 * The folder is the environment variable OVRIN_RESOURCES when it is set and
 * not empty; otherwise it is found from the running program's place
 * (programFolder()): the installed copy, share/ovrin beside the program's
 * bin folder, or in a build tree the source's Resources folder, named by the
 * link "ovrin-resources" that the build leaves in its folder. No folder of
 * the machine the program was built on is compiled into it. Any thread.
 */
class ResourceFolder
{
public:
    ResourceFolder() = delete;

    /** @brief The name of the link a build folder holds to the source's resources. */
    static constexpr const char *kBuildTreeLink = "ovrin-resources";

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

    /**
     * @brief The resource folder found from the running program's place,
     * whatever OVRIN_RESOURCES says; looked for once.
     */
    static QString programFolder();
    /**
     * @brief The resource folder of a program at @p programPath: its
     * installed copy (<prefix>/share/ovrin for <prefix>/bin/<program>, when it
     * holds the language tables), else the folder the build tree's link names,
     * from the program's folder or one or two folders above it (where the
     * tests and tools are built), with links resolved; empty when neither is
     * there.
     */
    static QString locateFor(const QString &programPath);
};
