#pragma once

#include "Engine/Comm/CommAppInfo.h"

#include <QString>

#include <optional>

/**
 * @brief What the utilities framework is told about this installation: the
 * identity part of the settings facade (AppSettings forwards to it under the
 * same names). Main thread only.
 */
class AppIdentity
{
public:
    AppIdentity() = delete;

    /**
     * @brief The day the program was built, "MM/dd/yyyy" (UTC): the time the
     * build was configured, or SOURCE_DATE_EPOCH when that is set, so a
     * reproducible build gives the same text.
     */
    static QString buildDate();
    static QString AppVersion();
    static int AppID();
    static QString AppIdentify();
    static QString AppIdentifyName();
    static QString ApplicationDirectory();
    static QString AppType();
    static CommAppInfo getCommAppInfo();
    /** @brief The product's help page (build setting `BuildSettings::webHelpPage`); empty when the build has none. */
    static QString helpPageAddress();
    /** @brief The maker's video channel (build setting `BuildSettings::webVideoChannel`); empty when the build has none. */
    static QString videoChannelAddress();
    /** @brief Tests: addresses in place of the build's (empty optional: the build's again). */
    static void setLinkAddressesForTests(std::optional<QString> helpPage, std::optional<QString> videoChannel);
    static void resetAppTypeForTests();
};
