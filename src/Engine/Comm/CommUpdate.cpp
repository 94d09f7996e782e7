#include "Engine/Comm/CommUpdate.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcUpdate, "ovrin.comm.update")
int g_silentChecks = 0;
} // namespace

void CommUpdate::checkSilent()
{
    ++g_silentChecks;
    qCDebug(lcUpdate) << "silent update check: updates come from the system's package manager";
}

void CommUpdate::check()
{
    qCInfo(lcUpdate) << "update check: updates come from the system's package manager";
}

int CommUpdate::silentCheckCount()
{
    return g_silentChecks;
}

void CommUpdate::resetForTests()
{
    g_silentChecks = 0;
}
