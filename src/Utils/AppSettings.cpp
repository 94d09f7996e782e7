/*
 * Reads and writes the program's settings through QMUserDefaultKit, with each getter giving its
 * own default when the key was never saved. It also keeps the library grids' drag-out flag in a
 * process-wide atomic and pads menu titles to a fixed width. The setters write straight through
 * without checking the value, so each getter returns whatever was last stored. Reading the
 * recovery pointer can rewrite the stored value, so that getter has a side effect.
 */
#include "Utils/AppSettings.h"

#include "Engine/Comm/CommUtils.h"
#include "Platform/StandardFolders.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QFileInfo>

#include <atomic>

namespace {

// Atomic so that any thread can set or read the flag without a lock; it starts false.
std::atomic<bool> g_sourceDraggingOut{false};

// The target length, in UTF-16 units, of a menu title together with its key text.
constexpr int kMenuTitleWidth = 30;

} // namespace

// ---- Settings -------------------------------------------------------------

QString AppSettings::getSaveTime()
{
    // The interval is stored as text; "5" applies only while the key is absent.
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
    // A stale pointer is erased from the defaults before the empty text is returned, so a project
    // whose file is gone is not offered again.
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
    // -1 is returned only while no ratio has been saved.
    return QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(UserDefaultKeys::KFrameRatio, -1);
}

void AppSettings::setDefaultFrameRatio(int ratioCode)
{
    QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(UserDefaultKeys::KFrameRatio, ratioCode);
}

QString AppSettings::importStartDir()
{
    const QString last = QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::KLastImportFolder);
    // An empty value means no folder was remembered. A remembered folder that was deleted, or that
    // is now a file, falls through to the standard folders.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString videos = StandardFolders::videos();
    // If the Videos folder does not exist either, the home folder is used.
    return QFileInfo(videos).isDir() ? videos : StandardFolders::home();
}

void AppSettings::setLastImportFolder(const QString &folder)
{
    // An empty folder is ignored so that the last good folder is kept.
    if (!folder.isEmpty())
        QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::KLastImportFolder, folder);
}

bool AppSettings::isFirstLaunch()
{
    return QMUserDefaultKit::getFromUserDefaults_BOOL_withDefaultValue(UserDefaultKeys::finstLunch, true);
}

int AppSettings::getPlayVolum()
{
    // The stored number is returned as it is, with no clamping to 0–100.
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

// ---- Menu titles ----------------------------------------------------------------

QString AppSettings::title_withKeyString(const QString &title, const QString &keyString)
{
    // For example, "Open" (4 units) with "Ctrl+O" (6) gives 20 blanks and 30 units in all. A
    // 28-unit title with the same key gives -4, so no blank is added and the result is 34 units.
    const qsizetype blanks = kMenuTitleWidth - title.size() - keyString.size();
    return title + QString(blanks > 0 ? blanks : 0, QLatin1Char(' ')) + keyString;
}
