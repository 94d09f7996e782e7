#include "Engine/Comm/CommUtils.h"

#include <QDir>
#include <QFileInfo>

bool CommUtils::CreateDirectoryAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkpath(path);
}

bool CommUtils::FileExist(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}
