/*
 * Update checks that contact no server. The silent one only counts and logs. The interactive one
 * opens the product page, falling back to the build's home address.
 */
#include "Engine/Comm/CommUpdate.h"

#include "Engine/Comm/CommUtils.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Platform/BuildSettings.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcUpdate, "ovrin.comm.update")
int g_silentChecks = 0;
} // namespace

void CommUpdate::checkSilent()
{
    // Start-up tests read this counter through silentCheckCount.
    ++g_silentChecks;
    qCDebug(lcUpdate) << "silent update check: updates come from the system's package manager";
}

bool CommUpdate::check()
{
    qCInfo(lcUpdate) << "update check: updates come from the system's package manager; showing the product page";
    QString address = VAViroviRedad::appInfo().urlProduct();
    // An empty product address in the record falls back to the build's home page.
    if (address.isEmpty())
        address = BuildSettings::webHome();
    return CommUtils::openWebAddress(address);
}

int CommUpdate::silentCheckCount()
{
    return g_silentChecks;
}

void CommUpdate::resetForTests()
{
    g_silentChecks = 0;
}
