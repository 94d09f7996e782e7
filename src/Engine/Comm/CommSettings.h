#pragma once

#include <QString>

/**
 * @brief Addresses of the maker's web service that the utilities framework
 * talks to.
 *
 * The web API address is a build value (`BuildSettings::apiUrl`, empty by default) that
 * the user default "apiUrl" overrides when it is stored, even as an empty
 * text. An empty address means the program has no web service: nothing is
 * requested. Any thread.
 */
class CommSettings
{
public:
    CommSettings() = delete;

    /** @brief The user-default key that overrides the build's web API address. */
    static inline const QString kApiUrlKey = QStringLiteral("apiUrl");

    /** @brief The web API address in force; empty when there is none. */
    static QString apiUrl();
    /** @brief The address the program was built with. */
    static QString buildApiUrl();
};
