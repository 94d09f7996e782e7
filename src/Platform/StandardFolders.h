#pragma once

#include <QString>

/**
 * @brief The user's standard folders on this desktop.
 *
 * applicationSupport() is the per-user data folder where the program keeps
 * its support folder. Every path is absolute, without a trailing separator;
 * a folder is not created here.
 */
class StandardFolders
{
public:
    static QString applicationSupport();
    static QString documents();
    static QString desktop();
    static QString downloads();
    static QString videos();
    static QString home();
    static QString config();
};
