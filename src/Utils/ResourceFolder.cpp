/*
 * Finds the program's read-only resource folder and the files in it. path() prefers a non-empty
 * OVRIN_RESOURCES, which it rereads on each call, and otherwise uses programFolder().
 * programFolder() computes its folder once from the running program's path through locateFor.
 * filePath and imageNamed build on path(), so an override set later still takes effect for them.
 */
#include "Utils/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

QString runningProgramPath()
{
    // The kernel's name of the running program, also before an application object exists.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString trimmedResourceFolder(QString folder)
{
    // As for paths elsewhere, a lone "/" is kept.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

QString ResourceFolder::locateFor(const QString &programPath)
{
    if (programPath.isEmpty())
        return QString();
    const QDir programDir = QFileInfo(programPath).absoluteDir();
    // Installed: <prefix>/bin/ovrin beside <prefix>/share/ovrin.
    const QFileInfo installed(programDir.absoluteFilePath(QStringLiteral("../share/ovrin")));
    // A share/ovrin folder counts as installed only when it holds the Lan folder.
    if (QFileInfo(installed.absoluteFilePath() + QStringLiteral("/Lan")).isDir())
        return QDir::cleanPath(installed.absoluteFilePath());
    // A build tree: the program in the build folder, a test or a tool below it.
    QDir dir = programDir;
    // Levels 0, 1 and 2 check the program's folder and up to two folders above it.
    for (int level = 0; level < 3; ++level) {
        const QFileInfo link(dir.absoluteFilePath(QString::fromLatin1(kBuildTreeLink)));
        // isDir follows the link, and canonicalFilePath returns the folder with links resolved.
        if (link.isDir())
            return link.canonicalFilePath();
        if (!dir.cdUp())
            break;
    }
    return QString();
}

QString ResourceFolder::programFolder()
{
    // The lambda runs once, on first call; C++ makes the static's initialisation happen once
    // across threads.
    static const QString folder = [] {
        const QString program = runningProgramPath();
        const QString found = locateFor(program);
        if (!found.isEmpty())
            return found;
        // Where an installed copy would be: what a missing file's message names.
        return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../share/ovrin"));
    }();
    return folder;
}

QString ResourceFolder::path()
{
    const QString overridden = qEnvironmentVariable("OVRIN_RESOURCES");
    // Trailing separators are trimmed from the override too, so filePath never doubles a slash.
    return trimmedResourceFolder(overridden.isEmpty() ? programFolder() : overridden);
}

QString ResourceFolder::filePath(const QString &relativePath)
{
    return path() + QLatin1Char('/') + relativePath;
}

QImage ResourceFolder::imageNamed(const QString &name)
{
    // Names with separators or ".." are refused, so the lookup stays inside the Images folder.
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
        // A file that exists but does not read as an image falls through to the next extension.
        if (!image.isNull())
            return image;
    }
    return QImage();
}
