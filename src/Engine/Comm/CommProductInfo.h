#pragma once

#include <QString>

/**
 * @brief One product of the maker's catalogue as the utilities framework
 * knows it: its identity text, localised name and web addresses.
 *
 * A value type. The catalogue is built in: it knows the products this build
 * ships; an unknown product id gives an empty record (every text empty). The
 * addresses derive from the build setting `BuildSettings::webHome`. Any thread.
 */
class CommProductInfo
{
public:
    /** @brief The identity text of product @p productId; the empty text for an unknown id. */
    static QString getAppIdentifyByID(int productId);

    /**
     * @brief The catalogue record of @p productId for a user of @p appLang (a
     * language name of CommLang::GetLangName) and installation type @p appType.
     */
    static CommProductInfo getInfoWithProductID_appLang_appType(int productId, const QString &appLang,
                                                               const QString &appType);

    const QString &identify() const { return m_identify; }
    const QString &localizedName() const { return m_localizedName; }
    const QString &urlHome() const { return m_urlHome; }
    const QString &urlSupport() const { return m_urlSupport; }
    const QString &urlFAQ() const { return m_urlFAQ; }
    const QString &urlForum() const { return m_urlForum; }
    const QString &urlProduct() const { return m_urlProduct; }

    bool isEmpty() const { return m_identify.isEmpty(); }

private:
    QString m_identify;
    QString m_localizedName;
    QString m_urlHome;
    QString m_urlSupport;
    QString m_urlFAQ;
    QString m_urlForum;
    QString m_urlProduct;
};
