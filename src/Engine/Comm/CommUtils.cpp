/*
 * File-system helpers and a guarded browser opener. Every failure is answered with false.
 */
#include "Engine/Comm/CommUtils.h"

#include "Platform/SystemServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcCommUtils, "ovrin.comm.utils")
} // namespace

bool CommUtils::openWebAddress(const QString &address)
{
    // StrictMode rejects malformed text instead of repairing it. Requiring http or https plus a
    // host keeps "file:" or "mailto:" addresses away from SystemServices.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcCommUtils) << "refusing to open a non-web address:" << address;
        return false;
    }
    return SystemServices::instance().openUrl(url);
}

bool CommUtils::CreateDirectoryAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // An existing folder is success without calling mkpath. Otherwise mkpath creates each missing
    // parent.
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkpath(path);
}

bool CommUtils::FileExist(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}
