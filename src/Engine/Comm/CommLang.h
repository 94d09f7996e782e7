#pragma once

#include <QString>

/**
 * @brief Language codes and names of the shared utilities framework.
 *
 * The program speaks in two-letter codes ("en", "de", "ja", "zh" for
 * Simplified Chinese, "tw" for Traditional Chinese, "no" for Norwegian). This
 * class turns the desktop's preferred language into such a code and names a
 * code for the web services. Stateless apart from the test override; main
 * thread.
 */
class CommLang
{
public:
    CommLang() = delete;

    /**
     * @brief The desktop's preferred language as a BCP 47 tag, e.g. "de-DE",
     * "zh-Hant-TW" (the first of QLocale::system().uiLanguages()).
     */
    static QString GetSystemLanguage();

    /**
     * @brief The two-letter code of @p language (a BCP 47 tag or a POSIX
     * locale name such as "pt_BR.UTF-8").
     *
     * Chinese written in Traditional characters (script Hant, or Taiwan, Hong
     * Kong and Macao without a script) gives "tw", other Chinese "zh";
     * Norwegian Bokmål and Nynorsk give "no". The old codes "jp" and "hk" are
     * passed through as they stand, for the caller to map. Anything that is no
     * language tag (empty, "C", "POSIX", stray characters) gives "en".
     */
    static QString GetLangCode(const QString &language);

    /** @brief The English name of a language code ("English", "German", ...); "English" for a code it does not know. */
    static QString GetLangName(const QString &code);

    /** @brief Tests: makes GetSystemLanguage answer @p language; the empty text restores the desktop's. */
    static void setSystemLanguageForTests(const QString &language);
};
