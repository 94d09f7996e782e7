#include "Utils/AppSettings.h"

#include "Engine/Comm/CommUtils.h"
#include "Platform/StandardFolders.h"
#include "Utils/AppFolders.h"
#include "Utils/AppIdentity.h"
#include "Utils/AppLocalization.h"
#include "Utils/AppMediaOperations.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<bool> g_sourceDraggingOut{false};

constexpr int kMenuTitleWidth = 30;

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

QString AppSettings::importStartDir()
{
    const QString last = QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::KLastImportFolder);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString videos = StandardFolders::videos();
    return QFileInfo(videos).isDir() ? videos : StandardFolders::home();
}

void AppSettings::setLastImportFolder(const QString &folder)
{
    if (!folder.isEmpty())
        QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::KLastImportFolder, folder);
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

// ---- Menu titles ----------------------------------------------------------------

QString AppSettings::title_withKeyString(const QString &title, const QString &keyString)
{
    const qsizetype blanks = kMenuTitleWidth - title.size() - keyString.size();
    return title + QString(blanks > 0 ? blanks : 0, QLatin1Char(' ')) + keyString;
}

// ---- AppFolders ------------------------------------------------------------

QString AppSettings::applicationSupportDir()
{
    return AppFolders::applicationSupportDir();
}

QString AppSettings::pathForDBDir()
{
    return AppFolders::pathForDBDir();
}

QString AppSettings::pathForCoverDir()
{
    return AppFolders::pathForCoverDir();
}

QString AppSettings::pathForThumbDir()
{
    return AppFolders::pathForThumbDir();
}

QString AppSettings::pathForSourceThumbDir()
{
    return AppFolders::pathForSourceThumbDir();
}

QString AppSettings::pathForSourceAnimation()
{
    return AppFolders::pathForSourceAnimation();
}

QString AppSettings::pathForFile()
{
    return AppFolders::pathForFile();
}

QString AppSettings::exportFileDir()
{
    return AppFolders::exportFileDir();
}

QString AppSettings::tempFilePathByAppendingPathComponent(const QString &component)
{
    return AppFolders::tempFilePathByAppendingPathComponent(component);
}

QString AppSettings::desktopDir()
{
    return AppFolders::desktopDir();
}

QString AppSettings::documentDir()
{
    return AppFolders::documentDir();
}

QString AppSettings::downloadDir()
{
    return AppFolders::downloadDir();
}

QString AppSettings::sorceFileNameCount(int count)
{
    return AppFolders::sorceFileNameCount(count);
}

QString AppSettings::exportFilePath_withCount(const QString &path, int count)
{
    return AppFolders::exportFilePath_withCount(path, count);
}

QString AppSettings::exportFilePath(const QString &path)
{
    return AppFolders::exportFilePath(path);
}

QStringList AppSettings::getAllFilesAtFolderPath(const QString &folder)
{
    return AppFolders::getAllFilesAtFolderPath(folder);
}

QStringList AppSettings::allFilesAtPath(const QString &folder)
{
    return AppFolders::allFilesAtPath(folder);
}

// ---- AppLocalization -------------------------------------------------------

QString AppSettings::GetAppLang(const char *key)
{
    return GetAppLang(QString::fromLatin1(key));
}

QString AppSettings::GetAppLang(const QString &key)
{
    return AppLocalization::GetAppLang(key);
}

QString AppSettings::appLang()
{
    return AppLocalization::appLang();
}

QString AppSettings::getLangrageName(const QString &code)
{
    return AppLocalization::getLangrageName(code);
}

QStringList AppSettings::getAppLangInfos()
{
    return AppLocalization::getAppLangInfos();
}

void AppSettings::SetAppLanguage(const QString &code)
{
    AppLocalization::SetAppLanguage(code);
}

QString AppSettings::AppLanguage()
{
    return AppLocalization::AppLanguage();
}

void AppSettings::readLang(const QString &code)
{
    AppLocalization::readLang(code);
}

void AppSettings::readEnglishLang()
{
    AppLocalization::readEnglishLang();
}

void AppSettings::resetLanguageForTests()
{
    AppLocalization::resetLanguageForTests();
}

// ---- AppIdentity -----------------------------------------------------------

QString AppSettings::AppVersion()
{
    return AppIdentity::AppVersion();
}

int AppSettings::AppID()
{
    return AppIdentity::AppID();
}

QString AppSettings::AppIdentify()
{
    return AppIdentity::AppIdentify();
}

QString AppSettings::AppIdentifyName()
{
    return AppIdentity::AppIdentifyName();
}

QString AppSettings::ApplicationDirectory()
{
    return AppIdentity::ApplicationDirectory();
}

QString AppSettings::AppType()
{
    return AppIdentity::AppType();
}

CommAppInfo AppSettings::getCommAppInfo()
{
    return AppIdentity::getCommAppInfo();
}

void AppSettings::resetAppTypeForTests()
{
    AppIdentity::resetAppTypeForTests();
}

// ---- AppMediaOperations ----------------------------------------------------

float AppSettings::getMediaFileTime(const QUrl &fileUrl)
{
    return AppMediaOperations::getMediaFileTime(fileUrl);
}

QImage AppSettings::getCoverWithAssetUrl(const QUrl &fileUrl)
{
    return AppMediaOperations::getCoverWithAssetUrl(fileUrl);
}

void AppSettings::saveImage_toPath(const QImage &image, const QString &path)
{
    AppMediaOperations::saveImage_toPath(image, path);
}

bool AppSettings::legalVideoFileWithUrl(const QUrl &fileUrl)
{
    return AppMediaOperations::legalVideoFileWithUrl(fileUrl);
}

void AppSettings::playAudio()
{
    AppMediaOperations::playAudio();
}
