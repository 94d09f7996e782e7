#include "Engine/Comm/CommProductInfo.h"

#include "Platform/BuildSettings.h"

namespace {

struct CatalogueEntry
{
    int productId;
    const char *identify;
    const char *localizedName;
    const char *productPath;
};

// The products of this build. The identity names the per-product folder of
// an installation, so it never changes once shipped.
constexpr CatalogueEntry kCatalogue[] = {
    {395, "Ovrin Video Editor", "Ovrin", "/products/ovrin"},
};

const CatalogueEntry *findEntry(int productId)
{
    for (const CatalogueEntry &entry : kCatalogue) {
        if (entry.productId == productId)
            return &entry;
    }
    return nullptr;
}

} // namespace

QString CommProductInfo::getAppIdentifyByID(int productId)
{
    const CatalogueEntry *entry = findEntry(productId);
    return entry ? QString::fromUtf8(entry->identify) : QString();
}

CommProductInfo CommProductInfo::getInfoWithProductID_appLang_appType(int productId, const QString &appLang,
                                                                      const QString &appType)
{
    // The catalogue's pages are the same for every language and installation
    // type; the web site picks the language itself.
    Q_UNUSED(appLang)
    Q_UNUSED(appType)

    CommProductInfo info;
    const CatalogueEntry *entry = findEntry(productId);
    if (!entry)
        return info;
    const QString home = BuildSettings::webHome();
    info.m_identify = QString::fromUtf8(entry->identify);
    info.m_localizedName = QString::fromUtf8(entry->localizedName);
    info.m_urlHome = home;
    info.m_urlProduct = home + QString::fromUtf8(entry->productPath);
    info.m_urlSupport = info.m_urlProduct + QStringLiteral("/support");
    info.m_urlFAQ = info.m_urlProduct + QStringLiteral("/faq");
    info.m_urlForum = home + QStringLiteral("/forum");
    return info;
}
