/*
 * Works out how this installation identifies itself to the utilities framework. It reports the
 * build date and version, the catalogue identity, and the per-product support folder. It also
 * reads the installation type, once per process, from marker files in that folder. getCommAppInfo
 * gathers all of these and overrides the catalogue's links and names with the build's own. AppType
 * must run before the tracking id is read, because it is AppType that fills that id in. Both
 * caches can be cleared only through the test hooks.
 */
#include "Utils/AppIdentity.h"

#include "Engine/Comm/CommLang.h"
#include "Engine/Comm/CommProductInfo.h"
#include "Engine/Comm/CommUtils.h"
#include "Platform/BuildSettings.h"
#include "Platform/StandardFolders.h"
#include "Utils/AppFolders.h"
#include "Utils/AppLocalization.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolString.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

constexpr int kProductId = 395;
// Marker files are written by installers; anything bigger is not one.
constexpr qint64 kMaximumMarkerSize = 64 * 1024;

// Filled only by AppType. trackingId is set only when .APP_TRACK passes every check, and
// getCommAppInfo reads it.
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
    // The size is checked before reading, and one byte more than the limit is read. A file that
    // grew after it was opened is therefore also rejected, and any file over the limit counts as
    // unreadable.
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
    // Any non-text value, such as a number or a nested object, gives a null text rather than a
    // conversion.
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QString AppIdentity::buildDate()
{
    return BuildSettings::buildDate();
}

namespace {

struct LinkAddresses
{
    // Both optionals are empty unless a test sets them, so the build settings are used. Either
    // source is trimmed before use.
    std::optional<QString> helpPage;
    std::optional<QString> videoChannel;
};

LinkAddresses &linkAddressesForTests()
{
    static LinkAddresses addresses;
    return addresses;
}

} // namespace

QString AppIdentity::helpPageAddress()
{
    return linkAddressesForTests().helpPage.value_or(BuildSettings::webHelpPage()).trimmed();
}

QString AppIdentity::videoChannelAddress()
{
    return linkAddressesForTests().videoChannel.value_or(BuildSettings::webVideoChannel()).trimmed();
}

void AppIdentity::setLinkAddressesForTests(std::optional<QString> helpPage, std::optional<QString> videoChannel)
{
    linkAddressesForTests() = {std::move(helpPage), std::move(videoChannel)};
}

QString AppIdentity::AppVersion()
{
    return QStringLiteral("v%1 (Build %2)").arg(BuildSettings::version(), buildDate());
}

int AppIdentity::AppID()
{
    return kProductId;
}

QString AppIdentity::AppIdentify()
{
    return CommProductInfo::getAppIdentifyByID(kProductId);
}

QString AppIdentity::AppIdentifyName()
{
    QString identity = AppIdentify();
    // Example: an identity "Ab Cd" becomes "AbCd." followed by the build's web domain.
    identity.remove(QLatin1Char(' '));
    return identity + QLatin1Char('.') + BuildSettings::webDomain();
}

QString AppIdentity::ApplicationDirectory()
{
    const QString path = AppFolders::joined(StandardFolders::applicationSupport(), AppIdentifyName());
    if (!QFileInfo(path).isDir())
        CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString AppIdentity::AppType()
{
    InstallationState &state = installationState();
    // Once the type has been cached, an empty result included, the marker files are not read
    // again.
    if (state.type)
        return *state.type;

    const QString folder = ApplicationDirectory();
    QString type;
    const QString trackPath = AppFolders::joined(folder, QStringLiteral(".APP_TRACK"));
    if (QFileInfo::exists(trackPath)) {
        const std::optional<QString> text = readMarkerFile(trackPath);
        const std::optional<QVariantMap> root =
            text ? ToolString::dictionaryWithJsonString(ToolString::trim(*text)) : std::nullopt;
        // The status must be the number 200 and data must be an object; otherwise this file gives
        // no type and no tracking id.
        if (root && isStatusValid(root->value(QStringLiteral("status")))
            && root->value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap) {
            const QVariantMap data = root->value(QStringLiteral("data")).toMap();
            type = textMember(data, QStringLiteral("apptype"));
            // The tracking id is kept even when apptype is missing, and .APP_Type is then still
            // consulted for the type.
            state.trackingId = textMember(data, QStringLiteral("gaid"));
        }
    }

    if (type.isEmpty()) {
        const QString typePath = AppFolders::joined(folder, QStringLiteral(".APP_Type"));
        if (QFileInfo::exists(typePath)) {
            const std::optional<QString> text = readMarkerFile(typePath);
            // An .APP_Type that exists but can't be read, or is over the size limit, gives "saas".
            // A readable one gives its trimmed text, even when that text is empty.
            type = text ? ToolString::trim(*text) : QStringLiteral("saas");
            // A null result from trim is stored as an empty, non-null text.
            if (type.isNull())
                type = QStringLiteral("");
        } else {
            type = QStringLiteral("saas");
        }
    }

    // Later changes to the marker files go unseen until resetAppTypeForTests clears this cache.
    state.type = type;
    return type;
}

CommAppInfo AppIdentity::getCommAppInfo()
{
    // The language name comes from AppLocalization::appLang, so SetAppLanguage sets the code
    // before it calls this.
    const QString languageName = CommLang::GetLangName(AppLocalization::appLang());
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
    // The catalogue logo is set first and replaced by the brand logo only when that image loads.
    info.setAppImage(ResourceFolder::imageNamed(QStringLiteral("aboutUsLogo")));
    // The brand's own pages replace the catalogue's, except its home address.
    info.setUrlSupport(BuildSettings::webSupport());
    info.setUrlForum(BuildSettings::webSupport());
    info.setUrlProduct(BuildSettings::webHome());
    info.setUrlFAQ(BuildSettings::webFaq());
    const QImage brandLogo = ResourceFolder::imageNamed(QStringLiteral("ovrinaboutlogo"));
    if (!brandLogo.isNull())
        info.setAppImage(brandLogo);
    info.setAppName(QStringLiteral("Ovrin"));
    info.setAppLocalizedName(QStringLiteral("Ovrin"));
    return info;
}

void AppIdentity::resetAppTypeForTests()
{
    installationState() = InstallationState();
}
