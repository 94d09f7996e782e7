#pragma once

#include <QString>

/**
 * @brief File-system and web-address helpers of the shared utilities framework.
 *
 * Stateless; the file helpers are safe to call from any thread, the web
 * opener from the main thread. Failures are answered with false, never raised.
 */
class CommUtils
{
public:
    /** @brief Creates the folder @p path with every missing parent; true when it exists afterwards. */
    static bool CreateDirectoryAtPath(const QString &path);
    /** @brief True when an item (file or folder) exists at @p path; false for the empty text. */
    static bool FileExist(const QString &path);
    /**
     * @brief Opens the web page @p address in the browser through
     * SystemServices; anything but an http or https address with a host is
     * refused (false), so no file or program is ever opened this way.
     */
    static bool openWebAddress(const QString &address);
};
