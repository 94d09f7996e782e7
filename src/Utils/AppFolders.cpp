/*
 * Builds the program's folder paths, picks unused names for new projects and exports, and lists
 * the files in a folder. Every path is assembled with joined, so slashes never double. The
 * sub-folders of the support folder and the export and temp folders are created on demand each
 * time they are asked for. The two unique-name searches only test whether files exist, counting
 * upward until a name is free.
 */
#include "Utils/AppFolders.h"

#include "Engine/Comm/CommUtils.h"
#include "Platform/StandardFolders.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

// Each call rebuilds the path under applicationSupportDir and asks for the folder again, so a
// folder removed while the program runs comes back on the next call. The result of the creation is
// not checked.
QString createdSubFolder(const QString &name)
{
    const QString path = AppFolders::joined(AppFolders::applicationSupportDir(), name);
    CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString corvaneFolder(const QString &leaf)
{
    // The export and temp folders both sit in one product folder inside Documents, two levels
    // deep. Nothing is created here; each caller creates what it needs.
    const QString product =
        AppFolders::joined(AppFolders::joined(StandardFolders::documents(), QStringLiteral("Corvane")), QStringLiteral("Ovrin"));
    return AppFolders::joined(product, leaf);
}

QStringList filesIn(const QString &folder, bool skipDotNames)
{
    QStringList result;
    // An empty path returns here, before QDir, which would read it as the current directory.
    if (folder.isEmpty())
        return result;
    const QDir dir(folder);
    if (!dir.exists())
        return result;
    // Hidden is asked for so that dot names are always listed; skipDotNames alone decides whether
    // they are dropped.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (skipDotNames && name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = AppFolders::joined(folder, name);
        const QFileInfo info(path);
        // The listing and this check are separate steps, so only paths that still exist and are
        // not folders are kept.
        if (info.exists() && !info.isDir())
            result.append(path);
    }
    return result;
}

} // namespace

QString AppFolders::joined(const QString &folder, const QString &name)
{
    // Examples: ("a", "b") gives "a/b", ("a/", "b") gives "a/b", and ("", "b") gives "b".
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString AppFolders::applicationSupportDir()
{
    return joined(StandardFolders::applicationSupport(), QStringLiteral("Pelorin"));
}

QString AppFolders::pathForDBDir()
{
    return createdSubFolder(QStringLiteral("database"));
}

QString AppFolders::pathForCoverDir()
{
    return createdSubFolder(QStringLiteral("cover"));
}

QString AppFolders::pathForThumbDir()
{
    return createdSubFolder(QStringLiteral("thumb"));
}

QString AppFolders::pathForSourceThumbDir()
{
    return createdSubFolder(QStringLiteral("srcthumb"));
}

QString AppFolders::pathForSourceAnimation()
{
    return createdSubFolder(QStringLiteral("Animation"));
}

QString AppFolders::pathForFile()
{
    return createdSubFolder(QStringLiteral("File"));
}

QString AppFolders::exportFileDir()
{
    const QString path = corvaneFolder(QStringLiteral("Output"));
    CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString AppFolders::tempFilePathByAppendingPathComponent(const QString &component)
{
    const QString temp = corvaneFolder(QStringLiteral("Temp"));
    // Example: "x/y" cleans to Temp/x/y and is accepted. "../z" cleans to a sibling of Temp, fails
    // the prefix test and returns empty. An empty component cleans to Temp itself, which the
    // equality test lets through.
    if (QDir::isAbsolutePath(component))
        return QString();
    const QString path = QDir::cleanPath(joined(temp, component));
    if (path != temp && !path.startsWith(temp + QLatin1Char('/')))
        return QString();
    // mkpath creates the whole chain, so a nested component gets every missing parent.
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

QString AppFolders::desktopDir()
{
    return StandardFolders::desktop();
}

QString AppFolders::documentDir()
{
    return StandardFolders::documents();
}

QString AppFolders::downloadDir()
{
    return StandardFolders::downloads();
}

QString AppFolders::sorceFileNameCount(int count)
{
    const QString desktop = desktopDir();
    for (int n = count;; ++n) {
        const QString fileName = QStringLiteral("VideoEdit_%1.ve").arg(n);
        // Example: with count 3, if VideoEdit_3.ve exists and VideoEdit_4.ve does not, the result
        // is "VideoEdit_4", without the extension. At the largest int the loop stops instead of
        // overflowing.
        if (!CommUtils::FileExist(joined(desktop, fileName)) || n == std::numeric_limits<int>::max())
            return QStringLiteral("VideoEdit_%1").arg(n);
    }
}

QString AppFolders::exportFilePath_withCount(const QString &path, int count)
{
    const QString folder = NSStringExtension::stringByDeletingLastPathComponent(path);
    const QString baseName = NSStringExtension::fileName(path);
    const QString extension = NSStringExtension::pathExtension(path);
    for (int n = count;; ++n) {
        QString name = QStringLiteral("%1_%2").arg(baseName, QString::number(n));
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        const QString candidate = joined(folder, name);
        // Example: if the _1 and _2 candidates already exist, the _3 one is returned. The
        // extension is added only when the source path has one.
        if (!CommUtils::FileExist(candidate) || n == std::numeric_limits<int>::max())
            return candidate;
    }
}

QString AppFolders::exportFilePath(const QString &path)
{
    return exportFilePath_withCount(path, 1);
}

QStringList AppFolders::getAllFilesAtFolderPath(const QString &folder)
{
    return filesIn(folder, true);
}

QStringList AppFolders::allFilesAtPath(const QString &folder)
{
    return filesIn(folder, false);
}
