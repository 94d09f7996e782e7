#pragma once

#include <QString>
#include <QStringList>

/**
 * @brief The interface language and its texts: the language part of the
 * settings facade (AppSettings offers them under the same names).
 *
 * Tables are read from the resource folder's "Lan" folder (LanguageTables); a
 * code outside the 19 languages is kept as the current code but never read
 * from disk, so every text then comes from English. Main thread only.
 */
class AppLocalization
{
public:
    AppLocalization() = delete;

    /** @brief The text of @p key in the current table, else in English; a null text when neither has it. */
    static QString GetAppLang(const QString &key);
    /** @brief The same for a key written in the code as a Latin-1 literal. */
    static QString GetAppLang(const char *key);
    /** @brief The current language code; a null text until the language was chosen. */
    static QString appLang();
    /** @brief The display name of @p code ("中文繁體" for "tw"); a null text for a code outside the 19. */
    static QString getLangrageName(const QString &code);
    /** @brief Full paths of the files in the "Lan" folder, one per language of the menu. */
    static QStringList getAppLangInfos();
    /** @brief Makes @p code current, stores it, loads its table and hands the framework a fresh identity record. */
    static void SetAppLanguage(const QString &code);
    /**
     * @brief Chooses and loads the language at start-up and returns its code:
     * on the first launch the desktop's language ("hk" read as "zh", "jp" as
     * "ja"), afterwards the stored choice ("jp" stored again as "ja").
     */
    static QString AppLanguage();
    /** @brief Loads the table of @p code as the current table; logs and clears it when there is none. */
    static void readLang(const QString &code);
    /** @brief Loads the English table. */
    static void readEnglishLang();
    /** @brief Tests: no language chosen, no tables loaded. */
    static void resetLanguageForTests();
};
