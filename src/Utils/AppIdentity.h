#pragma once

#include "Engine/Comm/CommAppInfo.h"

#include <QString>

#include <optional>

/**
 * @brief What the utilities framework is told about this installation: the
 * identity part of the settings facade (AppSettings offers them under the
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
    /** @brief "v<version> (Build <buildDate>)". */
    static QString AppVersion();
    /** @brief The product's number in the maker's catalogue: 395. */
    static int AppID();
    /** @brief The product identity of the catalogue. */
    static QString AppIdentify();
    /** @brief The identity without blanks, a dot and the maker's web domain. */
    static QString AppIdentifyName();
    /**
     * @brief The per-product folder that may hold the installation's marker
     * files: AppIdentifyName in the per-user data folder (there is no per-user
     * Applications folder on this desktop); created when missing.
     */
    static QString ApplicationDirectory();
    /**
     * @brief The installation type, worked out once per process from the marker
     * files ".APP_TRACK" (JSON: status 200 with data.apptype and data.gaid) and
     * ".APP_Type" (plain text) of ApplicationDirectory; "saas" when neither gives one.
     */
    static QString AppType();
    /** @brief A new identity record for the utilities framework. */
    static CommAppInfo getCommAppInfo();
    /** @brief The product's help page (build setting `BuildSettings::webHelpPage`); empty when the build has none. */
    static QString helpPageAddress();
    /** @brief The maker's video channel (build setting `BuildSettings::webVideoChannel`); empty when the build has none. */
    static QString videoChannelAddress();
    /** @brief Tests: addresses in place of the build's (empty optional: the build's again). */
    static void setLinkAddressesForTests(std::optional<QString> helpPage, std::optional<QString> videoChannel);
    /** @brief Tests: forgets the installation type and tracking id. */
    static void resetAppTypeForTests();
};
