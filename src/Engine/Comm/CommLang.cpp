/*
 * Turns desktop locale names into the program's two-letter language codes and names those codes in
 * English. GetLangCode normalises a tag (lower case, POSIX encoding and modifier cut off,
 * underscores to hyphens) and checks its primary subtag. It then folds Chinese by script or region
 * and Norwegian variants into one code each. GetLangName looks the code up in a fixed table. A
 * function-local static lets tests replace what GetSystemLanguage reports.
 */
#include "Engine/Comm/CommLang.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Empty means no override. Being a function-local static, it is built on first use.
QString &systemLanguageOverride()
{
    static QString language;
    return language;
}

// True when text has between minimum and maximum characters and each one is a lowercase ASCII
// letter. GetLangCode lowercases first, so "De" passes as "de".
bool isLetters(const QString &text, int minimum, int maximum)
{
    if (text.size() < minimum || text.size() > maximum)
        return false;
    for (const QChar c : text) {
        if (c < u'a' || c > u'z')
            return false;
    }
    return true;
}

} // namespace

QString CommLang::GetSystemLanguage()
{
    if (!systemLanguageOverride().isEmpty())
        return systemLanguageOverride();
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    // uiLanguages is in order of preference; system.name(), such as "de_DE", is used only when
    // that list is empty.
    return languages.isEmpty() ? system.name() : languages.constFirst();
}

QString CommLang::GetLangCode(const QString &language)
{
    QString tag = language.trimmed().toLower();
    // POSIX names carry an encoding and a modifier: "de_DE.UTF-8@euro".
    const qsizetype cut = tag.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        tag.truncate(cut);
    tag.replace(u'_', u'-');

    // Example: "pt_BR.UTF-8" becomes "pt-br", giving parts ["pt","br"] and the code "pt". "C" (one
    // letter) and "posix" (five letters) fail the 2–3 letter check and give "en".
    const QStringList parts = tag.split(u'-', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("en");
    const QString primary = parts.constFirst();
    if (!isLetters(primary, 2, 3))
        return QStringLiteral("en");

    if (primary == u"zh") {
        QString script;
        QString region;
        // The first four-letter part counts as the script and the first two-letter part as the
        // region. "zh-Hant-TW" gives "tw". A script decides before the region, so "zh-Hans-HK"
        // gives "zh".
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts.at(i).size() == 4 && script.isEmpty())
                script = parts.at(i);
            else if (parts.at(i).size() == 2 && region.isEmpty())
                region = parts.at(i);
        }
        if (script == u"hant")
            return QStringLiteral("tw");
        if (script == u"hans")
            return QStringLiteral("zh");
        if (region == u"tw" || region == u"hk" || region == u"mo")
            return QStringLiteral("tw");
        return QStringLiteral("zh");
    }
    if (primary == u"nb" || primary == u"nn")
        return QStringLiteral("no");
    return primary;
}

QString CommLang::GetLangName(const QString &code)
{
    // Any code missing here, including one GetLangCode passes through unchanged such as "ko", is
    // named "English".
    static const struct
    {
        const char16_t *code;
        const char16_t *name;
    } names[] = {
        {u"cs", u"Czech"},      {u"da", u"Danish"},     {u"de", u"German"},
        {u"el", u"Greek"},      {u"en", u"English"},    {u"es", u"Spanish"},
        {u"fi", u"Finnish"},    {u"fr", u"French"},     {u"hu", u"Hungarian"},
        {u"it", u"Italian"},    {u"ja", u"Japanese"},   {u"nl", u"Dutch"},
        {u"no", u"Norwegian"},  {u"pl", u"Polish"},     {u"pt", u"Portuguese"},
        {u"sv", u"Swedish"},    {u"tr", u"Turkish"},    {u"tw", u"ChineseTraditional"},
        {u"zh", u"ChineseSimplified"},
    };
    for (const auto &entry : names) {
        if (code == QStringView(entry.code))
            return QString::fromUtf16(entry.name);
    }
    return QStringLiteral("English");
}

void CommLang::setSystemLanguageForTests(const QString &language)
{
    systemLanguageOverride() = language;
}
