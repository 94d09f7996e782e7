#pragma once

#include <QImage>
#include <QString>

/**
 * @brief The record that describes the running application to the utilities
 * framework: identity, version, installation type, language, web addresses
 * and logo.
 *
 * A plain value type filled field by field by AppSettings::getCommAppInfo and
 * handed to VAViroviRedad. A text field that was never set is a null QString
 * (the tracking id stays null when the installation has none).
 */
class CommAppInfo
{
public:
    /** @brief Tracking id of the installation; null when there is none. */
    const QString &appqmga() const { return m_appqmga; }
    void setAppqmga(const QString &value) { m_appqmga = value; }

    /** @brief The product's number in the maker's catalogue. */
    int appID() const { return m_appID; }
    void setAppID(int value) { m_appID = value; }

    const QString &appName() const { return m_appName; }
    void setAppName(const QString &value) { m_appName = value; }

    const QString &appLocalizedName() const { return m_appLocalizedName; }
    void setAppLocalizedName(const QString &value) { m_appLocalizedName = value; }

    const QString &appVersion() const { return m_appVersion; }
    void setAppVersion(const QString &value) { m_appVersion = value; }

    /** @brief Installation type, e.g. "saas". */
    const QString &appType() const { return m_appType; }
    void setAppType(const QString &value) { m_appType = value; }

    /** @brief Language name of the interface language (CommLang::GetLangName). */
    const QString &appLang() const { return m_appLang; }
    void setAppLang(const QString &value) { m_appLang = value; }

    const QString &urlHome() const { return m_urlHome; }
    void setUrlHome(const QString &value) { m_urlHome = value; }

    const QString &urlSupport() const { return m_urlSupport; }
    void setUrlSupport(const QString &value) { m_urlSupport = value; }

    const QString &urlFAQ() const { return m_urlFAQ; }
    void setUrlFAQ(const QString &value) { m_urlFAQ = value; }

    const QString &urlForum() const { return m_urlForum; }
    void setUrlForum(const QString &value) { m_urlForum = value; }

    const QString &urlProduct() const { return m_urlProduct; }
    void setUrlProduct(const QString &value) { m_urlProduct = value; }

    /** @brief The logo shown in the framework's own windows; null when none was found. */
    const QImage &appImage() const { return m_appImage; }
    void setAppImage(const QImage &value) { m_appImage = value; }

private:
    QString m_appqmga;
    int m_appID = 0;
    QString m_appName;
    QString m_appLocalizedName;
    QString m_appVersion;
    QString m_appType;
    QString m_appLang;
    QString m_urlHome;
    QString m_urlSupport;
    QString m_urlFAQ;
    QString m_urlForum;
    QString m_urlProduct;
    QImage m_appImage;
};
