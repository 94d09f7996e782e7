#pragma once

#include <QString>
#include <QStringList>

/**
 * @brief The interface language and its texts: the language part of the
 * settings facade (AppSettings forwards to it under the same names).
 *
 * Tables are read from the resource folder's "Lan" folder (LanguageTables); a
 * code outside the 19 languages is kept as the current code but never read
 * from disk, so every text then comes from English. Main thread only.
 */
class AppLocalization
{
public:
    AppLocalization() = delete;

    static QString GetAppLang(const QString &key);
    static QString appLang();
    static QString getLangrageName(const QString &code);
    static QStringList getAppLangInfos();
    static void SetAppLanguage(const QString &code);
    static QString AppLanguage();
    static void readLang(const QString &code);
    static void readEnglishLang();
    static void resetLanguageForTests();
};
