/*
 * Resolves the web API address. A stored string user default wins, even when empty; otherwise the
 * build value is used. Both are trimmed.
 */
#include "Engine/Comm/CommSettings.h"

#include "Platform/BuildSettings.h"
#include "Platform/UserDefaults.h"

#include <QVariant>

QString CommSettings::apiUrl()
{
    const QVariant stored = UserDefaults::standardUserDefaults().objectForKey(kApiUrlKey);
    if (stored.metaType().id() == QMetaType::QString)
        return stored.toString().trimmed();
    return buildApiUrl();
}

QString CommSettings::buildApiUrl()
{
    return BuildSettings::apiUrl().trimmed();
}
