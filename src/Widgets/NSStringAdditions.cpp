/*
 * Text and file helpers that turn failure into neutral results: an empty path or an unreadable
 * file gives the empty text, and an empty search text leaves the input unchanged.
 */
#include "Widgets/NSStringAdditions.h"

#include <QFile>
#include <QFileInfo>

bool NSStringAdditions::fileExist(const QString &path)
{
    // The empty check comes first, so an empty path is false without a file-system lookup.
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString NSStringAdditions::contentFromPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString NSStringAdditions::trim(const QString &text)
{
    return text.trimmed();
}

QString NSStringAdditions::replaceFromString_toString(const QString &text, const QString &from, const QString &to)
{
    // QString::replace with an empty needle would insert `to` between every character.
    if (from.isEmpty())
        return text;
    QString result = text;
    result.replace(from, to);
    return result;
}
