#include "Utils/AppSettings.h"

#include "Engine/Comm/CommLang.h"
#include "Engine/Comm/CommProductInfo.h"
#include "Engine/Comm/CommUtils.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Platform/Dispatch.h"
#include "Platform/StandardFolders.h"
#include "Platform/SystemServices.h"
#include "Utils/LanguageTables.h"
#include "Utils/NSStringExtension.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"
#include "Utils/ToolString.h"
#include "Utils/UserDefaultKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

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

// ---- Language -------------------------------------------------------------------

namespace {

struct LanguageState
{
    QString code;                                 // null until the language is chosen
    std::optional<LanguageTables::Table> current; // replaced, never changed in place
    std::optional<LanguageTables::Table> english;
};

LanguageState &languageState()
{
    static LanguageState state;
    return state;
}

} // namespace

QString AppSettings::GetAppLang(const QString &key)
{
    const LanguageState &state = languageState();
    if (state.current) {
        const auto found = state.current->constFind(key);
        if (found != state.current->constEnd())
            return found.value();
    }
    if (state.english) {
        const auto found = state.english->constFind(key);
        if (found != state.english->constEnd())
            return found.value();
    }
    return QString();
}

QString AppSettings::appLang()
{
    return languageState().code;
}

QString AppSettings::getLangrageName(const QString &code)
{
    return LanguageTables::nameOfCode(code);
}

QStringList AppSettings::getAppLangInfos()
{
    // Only the tables of known languages make menu entries: a stray file in
    // the folder would otherwise give an item without a title.
    QStringList paths;
    for (const QString &path : allFilesAtPath(LanguageTables::folder())) {
        const QFileInfo info(path);
        if (info.suffix() == QLatin1String("txt") && LanguageTables::isKnownCode(info.completeBaseName()))
            paths.append(path);
    }
    return paths;
}

void AppSettings::SetAppLanguage(const QString &code)
{
    languageState().code = code;
    QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::userdefaultAppLanguage, code);
    readLang(code);
    VAViroviRedad::setAppInfo(getCommAppInfo());
}

QString AppSettings::AppLanguage()
{
    QString defaultCode = QStringLiteral("en");
    if (isFirstLaunch()) {
        QString systemCode = CommLang::GetLangCode(CommLang::GetSystemLanguage());
        if (systemCode == QLatin1String("hk"))
            systemCode = QStringLiteral("zh");
        else if (systemCode == QLatin1String("jp"))
            systemCode = QStringLiteral("ja");
        SetAppLanguage(systemCode);
        QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(UserDefaultKeys::finstLunch, false);
        defaultCode = systemCode;
    }

    QString code = QMUserDefaultKit::getFromUserDefaults_NSString_withDefaultValue(
        UserDefaultKeys::userdefaultAppLanguage, defaultCode);
    if (code.isEmpty())
        code = defaultCode;
    if (code == QLatin1String("jp")) {
        code = QStringLiteral("ja");
        SetAppLanguage(code);
    }

    languageState().code = code;
    readLang(code);
    readEnglishLang();
    return code;
}

void AppSettings::readLang(const QString &code)
{
    LanguageTables::Failure failure = LanguageTables::Failure::None;
    std::optional<LanguageTables::Table> table = LanguageTables::load(code, &failure);
    if (!table) {
        ToolLog(failure == LanguageTables::Failure::NotATable ? QStringLiteral("readLang json dic    nil")
                                                              : QStringLiteral("readLang json data    nil"));
    }
    languageState().current = std::move(table);
}

void AppSettings::readEnglishLang()
{
    languageState().english = LanguageTables::load(QStringLiteral("en"));
}

void AppSettings::resetLanguageForTests()
{
    languageState() = LanguageState();
}

// ---- Application identity ---------------------------------------------------------

namespace {

constexpr int kProductId = 395;
// Marker files are written by installers; anything bigger is not one.
constexpr qint64 kMaximumMarkerSize = 64 * 1024;

struct InstallationState
{
    std::optional<QString> type; // worked out once per process
    QString trackingId;          // null when the installation has none
};

InstallationState &installationState()
{
    static InstallationState state;
    return state;
}

std::optional<QString> readMarkerFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumMarkerSize)
        return std::nullopt;
    const QByteArray data = file.read(kMaximumMarkerSize + 1);
    if (data.size() > kMaximumMarkerSize)
        return std::nullopt;
    return QString::fromUtf8(data);
}

bool isStatusValid(const QVariant &status)
{
    // A JSON number with the value 200; texts and booleans do not count.
    switch (status.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return status.toLongLong() == 200;
    case QMetaType::Double:
        return status.toDouble() == 200.0;
    default:
        return false;
    }
}

QString textMember(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QString AppSettings::AppVersion()
{
    return QStringLiteral("v%1 (Build 03/03/2023)").arg(QStringLiteral(OVRIN_VERSION));
}

int AppSettings::AppID()
{
    return kProductId;
}

QString AppSettings::AppIdentify()
{
    return CommProductInfo::getAppIdentifyByID(kProductId);
}

QString AppSettings::AppIdentifyName()
{
    QString identity = AppIdentify();
    identity.remove(QLatin1Char(' '));
    return identity + QLatin1Char('.') + QStringLiteral(OVRIN_WEB_DOMAIN);
}

QString AppSettings::ApplicationDirectory()
{
    const QString path = joined(StandardFolders::applicationSupport(), AppIdentifyName());
    if (!QFileInfo(path).isDir())
        CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString AppSettings::AppType()
{
    InstallationState &state = installationState();
    if (state.type)
        return *state.type;

    const QString folder = ApplicationDirectory();
    QString type;
    const QString trackPath = joined(folder, QStringLiteral(".APP_TRACK"));
    if (QFileInfo::exists(trackPath)) {
        const std::optional<QString> text = readMarkerFile(trackPath);
        const std::optional<QVariantMap> root =
            text ? ToolString::dictionaryWithJsonString(ToolString::trim(*text)) : std::nullopt;
        if (root && isStatusValid(root->value(QStringLiteral("status")))
            && root->value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap) {
            const QVariantMap data = root->value(QStringLiteral("data")).toMap();
            type = textMember(data, QStringLiteral("apptype"));
            state.trackingId = textMember(data, QStringLiteral("gaid"));
        }
    }

    if (type.isEmpty()) {
        const QString typePath = joined(folder, QStringLiteral(".APP_Type"));
        if (QFileInfo::exists(typePath)) {
            const std::optional<QString> text = readMarkerFile(typePath);
            type = text ? ToolString::trim(*text) : QStringLiteral("saas");
            if (type.isNull())
                type = QStringLiteral("");
        } else {
            type = QStringLiteral("saas");
        }
    }

    state.type = type;
    return type;
}

CommAppInfo AppSettings::getCommAppInfo()
{
    const QString languageName = CommLang::GetLangName(appLang());
    CommAppInfo info;
    const QString type = AppType(); // before the tracking id is read: AppType finds it
    const CommProductInfo product =
        CommProductInfo::getInfoWithProductID_appLang_appType(kProductId, languageName, type);

    info.setAppqmga(installationState().trackingId);
    info.setAppID(kProductId);
    info.setAppName(product.identify());
    info.setAppLocalizedName(product.localizedName());
    info.setAppVersion(AppVersion());
    info.setAppType(type);
    info.setAppLang(languageName);
    info.setUrlHome(product.urlHome());
    info.setUrlSupport(product.urlSupport());
    info.setUrlFAQ(product.urlFAQ());
    info.setUrlForum(product.urlForum());
    info.setUrlProduct(product.urlProduct());
    info.setAppImage(ResourceFolder::imageNamed(QStringLiteral("aboutUsLogo")));
    // The brand's own pages replace the catalogue's, except its home address.
    info.setUrlSupport(QStringLiteral(OVRIN_WEB_SUPPORT));
    info.setUrlForum(QStringLiteral(OVRIN_WEB_SUPPORT));
    info.setUrlProduct(QStringLiteral(OVRIN_WEB_HOME));
    info.setUrlFAQ(QStringLiteral(OVRIN_WEB_FAQ));
    const QImage brandLogo = ResourceFolder::imageNamed(QStringLiteral("ovrinaboutlogo"));
    if (!brandLogo.isNull())
        info.setAppImage(brandLogo);
    info.setAppName(QStringLiteral("Ovrin"));
    info.setAppLocalizedName(QStringLiteral("Ovrin"));
    return info;
}

void AppSettings::resetAppTypeForTests()
{
    installationState() = InstallationState();
}

// ---- Media ------------------------------------------------------------------------

namespace {

constexpr int kCoverSide = 120;
constexpr int kJpegQuality = 80;

QString localPathOf(const QUrl &fileUrl)
{
    return fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
}

} // namespace

float AppSettings::getMediaFileTime(const QUrl &fileUrl)
{
    const QString path = localPathOf(fileUrl);
    if (path.isEmpty())
        return 0.0f;
    const QMAVMediaInfo info = QMAVProbeCache::shared().probe(path);
    if (!info.valid || !std::isfinite(info.durationSeconds) || info.durationSeconds <= 0.0)
        return 0.0f;
    return static_cast<float>(info.durationSeconds);
}

QImage AppSettings::getCoverWithAssetUrl(const QUrl &fileUrl)
{
    const QString path = localPathOf(fileUrl);
    if (path.isEmpty())
        return QImage();
    QMAVFrameSource source(path);
    if (!source.open())
        return QImage();
    const QSize shown = source.info().displaySize();
    if (shown.isEmpty())
        return QImage();
    QSize fitted = shown;
    if (shown.width() > kCoverSide || shown.height() > kCoverSide) {
        const double scale = std::min(double(kCoverSide) / shown.width(), double(kCoverSide) / shown.height());
        fitted = QSize(qRound(shown.width() * scale), qRound(shown.height() * scale))
                     .boundedTo(QSize(kCoverSide, kCoverSide))
                     .expandedTo(QSize(1, 1));
    }
    const QMAVVideoFramePtr frame = source.frameAtTime(CMTimeMake(1, kEngineTimescale), fitted);
    return frame ? frame->image : QImage();
}

void AppSettings::saveImage_toPath(const QImage &image, const QString &path)
{
    if (image.isNull() || path.isEmpty())
        return;
    // QImage shares its pixels between threads safely; the caller may go on using its copy.
    dispatchGlobal([image, path] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(kJpegQuality);
        if (!writer.write(image)) {
            file.cancelWriting();
            return;
        }
        file.commit();
    });
}

bool AppSettings::legalVideoFileWithUrl(const QUrl &fileUrl)
{
    const QString path = localPathOf(fileUrl);
    return !path.isEmpty() && QMAVProbeCache::shared().probe(path).hasAudio;
}

void AppSettings::playAudio()
{
    SystemServices::instance().playSound(ResourceFolder::filePath(QStringLiteral("Sounds/success.wav")));
}
