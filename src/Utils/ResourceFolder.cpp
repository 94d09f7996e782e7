#include "Utils/ResourceFolder.h"

#include "Platform/BuildSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

QString ResourceFolder::path()
{
    const QString overridden = qEnvironmentVariable("OVRIN_RESOURCES");
    QString folder = overridden.isEmpty() ? BuildSettings::resourcesFolder() : overridden;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString ResourceFolder::filePath(const QString &relativePath)
{
    return path() + QLatin1Char('/') + relativePath;
}

QImage ResourceFolder::imageNamed(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return QImage();
    static const char *const extensions[] = {".png", ".jpg", ".svg"};
    for (const char *extension : extensions) {
        const QString candidate = filePath(QStringLiteral("Images/") + name + QLatin1String(extension));
        if (!QFileInfo(candidate).isFile())
            continue;
        QImageReader reader(candidate);
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return QImage();
}
