#include "Engine/Comm/CommFeedback.h"

#include "Engine/Comm/CommUtils.h"
#include "Engine/Comm/VAViroviRedad.h"

bool CommFeedback::submit()
{
    QString address = VAViroviRedad::appInfo().urlSupport();
    if (address.isEmpty())
        address = QStringLiteral(OVRIN_WEB_SUPPORT);
    return CommUtils::openWebAddress(address);
}
