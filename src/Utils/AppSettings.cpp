#include "Utils/AppSettings.h"

#include "Engine/Comm/CommUtils.h"
#include "Platform/StandardFolders.h"
#include "Utils/NSStringExtension.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <limits>

namespace {

std::atomic<bool> g_sourceDraggingOut{false};

constexpr int kMenuTitleWidth = 30;

QString joined(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString createdSubFolder(const QString &name)
{
    const QString path = joined(AppSettings::applicationSupportDir(), name);
    CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString corvaneFolder(const QString &leaf)
{
    return joined(joined(joined(StandardFolders::documents(), QStringLiteral("Corvane")), QStringLiteral("Ovrin")), leaf);
}

QStringList filesIn(const QString &folder, bool skipDotNames)
{
    QStringList result;
    if (folder.isEmpty())
        return result;
    const QDir dir(folder);
    if (!dir.exists())
        return result;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (skipDotNames && name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = joined(folder, name);
        const QFileInfo info(path);
        if (info.exists() && !info.isDir())
            result.append(path);
    }
    return result;
}

} // namespace

// ---- Settings -------------------------------------------------------------

QString AppSettings::getSaveTime()
{
    return QMUserDefaultKit::getFromUserDefaults_NSString_withDefaultValue(UserDefaultKeys::KSaveTime,
                                                                          QStringLiteral("5"));
}

void AppSettings::saveTime(const QString &minutes)
{
    QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::KSaveTime, minutes);
}

bool AppSettings::closeWindowExitProgram()
{
    return QMUserDefaultKit::getFromUserDefaults_BOOL_withDefaultValue(UserDefaultKeys::KExitProgram, true);
}

void AppSettings::setCloseWindowExitProgra(bool exitProgram)
{
    QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::KExitProgram, exitProgram);
}

QString AppSettings::defoultSaveWork()
{
    const QString path = QMUserDefaultKit::getFromUserDefaults_NSString_withDefaultValue(
        UserDefaultKeys::KDefoultSaveFilePath, QStringLiteral(""));
    if (!CommUtils::FileExist(path)) {
        setDefoultSavework(QStringLiteral(""));
        return QStringLiteral("");
    }
    return path;
}

void AppSettings::setDefoultSavework(const QString &path)
{
    QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::KDefoultSaveFilePath, path);
}

void AppSettings::clearDefoultSave()
{
    setDefoultSavework(QStringLiteral(""));
}

int AppSettings::defaultFrameRatio()
{
    return QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(UserDefaultKeys::KFrameRatio, -1);
}

void AppSettings::setDefaultFrameRatio(int ratioCode)
{
    QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(UserDefaultKeys::KFrameRatio, ratioCode);
}

bool AppSettings::isFirstLaunch()
{
    return QMUserDefaultKit::getFromUserDefaults_BOOL_withDefaultValue(UserDefaultKeys::finstLunch, true);
}

int AppSettings::getPlayVolum()
{
    return QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(UserDefaultKeys::playVolum, 100);
}

void AppSettings::setPlayVolum(int percent)
{
    QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(UserDefaultKeys::playVolum, percent);
}

// ---- Drag-out flag ----------------------------------------------------------

void AppSettings::setSourceIsDraggingOut(bool dragging)
{
    g_sourceDraggingOut.store(dragging);
}

bool AppSettings::isSourceDraggingOut()
{
    return g_sourceDraggingOut.load();
}

// ---- Folders ----------------------------------------------------------------

QString AppSettings::applicationSupportDir()
{
    return joined(StandardFolders::applicationSupport(), QStringLiteral("Pelorin"));
}

QString AppSettings::pathForDBDir()
{
    return createdSubFolder(QStringLiteral("database"));
}

QString AppSettings::pathForCoverDir()
{
    return createdSubFolder(QStringLiteral("cover"));
}

QString AppSettings::pathForThumbDir()
{
    return createdSubFolder(QStringLiteral("thumb"));
}

QString AppSettings::pathForSourceThumbDir()
{
    return createdSubFolder(QStringLiteral("srcthumb"));
}

QString AppSettings::pathForSourceAnimation()
{
    return createdSubFolder(QStringLiteral("Animation"));
}

QString AppSettings::pathForFile()
{
    return createdSubFolder(QStringLiteral("File"));
}

QString AppSettings::exportFileDir()
{
    const QString path = corvaneFolder(QStringLiteral("Output"));
    CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString AppSettings::tempFilePathByAppendingPathComponent(const QString &component)
{
    const QString temp = corvaneFolder(QStringLiteral("Temp"));
    if (QDir::isAbsolutePath(component))
        return QString();
    const QString path = QDir::cleanPath(joined(temp, component));
    if (path != temp && !path.startsWith(temp + QLatin1Char('/')))
        return QString();
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

QString AppSettings::desktopDir()
{
    return StandardFolders::desktop();
}

QString AppSettings::documentDir()
{
    return StandardFolders::documents();
}

QString AppSettings::downloadDir()
{
    return StandardFolders::downloads();
}

// ---- Unique names -----------------------------------------------------------

QString AppSettings::sorceFileNameCount(int count)
{
    const QString desktop = desktopDir();
    for (int n = count;; ++n) {
        const QString fileName = QStringLiteral("VideoEdit_%1.ve").arg(n);
        if (!CommUtils::FileExist(joined(desktop, fileName)) || n == std::numeric_limits<int>::max())
            return QStringLiteral("VideoEdit_%1").arg(n);
    }
}

QString AppSettings::exportFilePath_withCount(const QString &path, int count)
{
    const QString folder = NSStringExtension::stringByDeletingLastPathComponent(path);
    const QString baseName = NSStringExtension::fileName(path);
    const QString extension = NSStringExtension::pathExtension(path);
    for (int n = count;; ++n) {
        QString name = QStringLiteral("%1_%2").arg(baseName, QString::number(n));
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        const QString candidate = joined(folder, name);
        if (!CommUtils::FileExist(candidate) || n == std::numeric_limits<int>::max())
            return candidate;
    }
}

QString AppSettings::exportFilePath(const QString &path)
{
    return exportFilePath_withCount(path, 1);
}

// ---- Folder listings ----------------------------------------------------------

QStringList AppSettings::getAllFilesAtFolderPath(const QString &folder)
{
    return filesIn(folder, true);
}

QStringList AppSettings::allFilesAtPath(const QString &folder)
{
    return filesIn(folder, false);
}

// ---- Menu titles ----------------------------------------------------------------

QString AppSettings::title_withKeyString(const QString &title, const QString &keyString)
{
    const qsizetype blanks = kMenuTitleWidth - title.size() - keyString.size();
    return title + QString(blanks > 0 ? blanks : 0, QLatin1Char(' ')) + keyString;
}
