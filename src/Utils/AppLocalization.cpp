/*
 * Holds the chosen interface language and its text tables, and looks up texts in them. Each lookup
 * tries the chosen language first, then English, and gives a null text when neither table has the
 * key. AppLanguage settles the code at startup: it detects the system language on the first launch
 * and migrates an old stored code. It then loads both tables and switches Qt's own translations.
 * SetAppLanguage stores a new choice and passes the changed identity on to the utilities
 * framework.
 */
#include "Utils/AppLocalization.h"

#include "Engine/Comm/CommLang.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Utils/AppFolders.h"
#include "Utils/AppIdentity.h"
#include "Utils/AppSettings.h"
#include "Utils/LanguageTables.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/QtTextTranslation.h"
#include "Utils/ToolLog.h"
#include "Utils/UserDefaultKeys.h"

#include <QFileInfo>

#include <optional>

namespace {

// A single state shared by every static member. Lookups go only through current and english, never
// straight to the files.
struct LanguageState
{
    QString code;                                 // null until the language is chosen
    std::optional<LanguageTables::Table> current; // replaced, never changed in place
    std::optional<LanguageTables::Table> english;
    QString loggedPath;                           // the table file last named in the log
};

LanguageState &languageState()
{
    static LanguageState state;
    return state;
}

} // namespace

QString AppLocalization::GetAppLang(const char *key)
{
    return GetAppLang(QString::fromLatin1(key));
}

QString AppLocalization::GetAppLang(const QString &key)
{
    // Example: a key found only in English returns the English text. A key found in neither table
    // returns a null text.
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

QString AppLocalization::appLang()
{
    return languageState().code;
}

QString AppLocalization::getLangrageName(const QString &code)
{
    return LanguageTables::nameOfCode(code);
}

QStringList AppLocalization::getAppLangInfos()
{
    // Only the tables of known languages make menu entries: a stray file in
    // the folder would otherwise give an item without a title.
    QStringList paths;
    for (const QString &path : AppFolders::allFilesAtPath(LanguageTables::folder())) {
        const QFileInfo info(path);
        // The suffix must be exactly "txt", and the base name, such as "fr" for fr.txt, must be a
        // known code.
        if (info.suffix() == QLatin1String("txt") && LanguageTables::isKnownCode(info.completeBaseName()))
            paths.append(path);
    }
    return paths;
}

void AppLocalization::SetAppLanguage(const QString &code)
{
    // The code is set before getCommAppInfo runs on the last line, so the new identity carries the
    // new language name.
    languageState().code = code;
    QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(UserDefaultKeys::userdefaultAppLanguage, code);
    readLang(code);
    QtTextTranslation::use(code);
    VAViroviRedad::setAppInfo(AppIdentity::getCommAppInfo());
}

QString AppLocalization::AppLanguage()
{
    QString defaultCode = QStringLiteral("en");
    // On the first launch the system language is mapped and saved, and the flag is cleared, so
    // detection happens only once.
    if (AppSettings::isFirstLaunch()) {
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
    // A stored "jp" is rewritten to "ja" and saved, so later launches read "ja".
    if (code == QLatin1String("jp")) {
        code = QStringLiteral("ja");
        SetAppLanguage(code);
    }

    languageState().code = code;
    // English is loaded after the chosen language, so lookups can fall back to it.
    readLang(code);
    readEnglishLang();
    QtTextTranslation::use(code);
    return code;
}

void AppLocalization::readLang(const QString &code)
{
    LanguageTables::Failure failure = LanguageTables::Failure::None;
    std::optional<LanguageTables::Table> table = LanguageTables::load(code, &failure);
    // When loading fails, the table is empty and current becomes empty below, so every lookup
    // falls through to English.
    if (!table) {
        ToolLog(failure == LanguageTables::Failure::NotATable ? QStringLiteral("readLang json dic    nil")
                                                              : QStringLiteral("readLang json data    nil"));
    } else if (const QString path = LanguageTables::filePath(code); path != languageState().loggedPath) {
        // Which file the texts came from (an installed copy or a build tree's), once a file.
        ToolLog(QStringLiteral("language table %1: %2 texts").arg(path).arg(table->size()));
        languageState().loggedPath = path;
    }
    // Replaces the table whether or not it loaded, so a failed load never leaves the previous
    // language's texts in place.
    languageState().current = std::move(table);
}

void AppLocalization::readEnglishLang()
{
    languageState().english = LanguageTables::load(QStringLiteral("en"));
}

void AppLocalization::resetLanguageForTests()
{
    // Clears the code, both tables and the logged path, and switches Qt's translations off.
    languageState() = LanguageState();
    QtTextTranslation::use(QString());
}
