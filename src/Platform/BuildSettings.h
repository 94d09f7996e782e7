#pragma once

#include <QString>

/**
 * @brief The values the build fixes: the version, the build date and the web
 * addresses. No folder of the machine it is built on is among them: the
 * program finds its resources from its own place (ResourceFolder).
 *
 * They are set when the build is configured (cmake/BuildSettings.cmake) and
 * compiled into one generated source, so no other file's compile command
 * carries them and changing one recompiles that source alone. Any thread.
 */
class BuildSettings
{
public:
    /** @brief The product version, "1.0.0". */
    static QString version();
    /** @brief The day the build was configured (UTC, or SOURCE_DATE_EPOCH's), "MM/DD/YYYY". */
    static QString buildDate();
    /** @brief The maker's web domain. */
    static QString webDomain();
    /** @brief The product's home page. */
    static QString webHome();
    /** @brief The web API address (the animation catalogue); empty when the build has none. */
    static QString apiUrl();
    /** @brief The brand's support page (also its forum). */
    static QString webSupport();
    /** @brief The brand's FAQ page of this product. */
    static QString webFaq();
    /** @brief The product's help page; empty when the build has none. */
    static QString webHelpPage();
    /** @brief The maker's video channel; empty when the build has none. */
    static QString webVideoChannel();
};
