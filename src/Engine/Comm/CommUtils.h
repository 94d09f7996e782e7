#pragma once

#include <QString>

/**
 * @brief File-system helpers of the shared utilities framework.
 *
 * Stateless; safe to call from any thread. Failures are answered with false,
 * never raised.
 */
class CommUtils
{
public:
    /** @brief Creates the folder @p path with every missing parent; true when it exists afterwards. */
    static bool CreateDirectoryAtPath(const QString &path);
    /** @brief True when an item (file or folder) exists at @p path; false for the empty text. */
    static bool FileExist(const QString &path);
};
