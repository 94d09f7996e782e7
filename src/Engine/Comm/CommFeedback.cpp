/*
 * Opens the support page in the browser, preferring the application record's address over the
 * build's.
 */
#include "Engine/Comm/CommFeedback.h"

#include "Engine/Comm/CommUtils.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Platform/BuildSettings.h"

bool CommFeedback::submit()
{
    QString address = VAViroviRedad::appInfo().urlSupport();
    if (address.isEmpty())
        address = BuildSettings::webSupport();
    return CommUtils::openWebAddress(address);
}
