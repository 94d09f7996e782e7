/*
 * Holds the fixed list of languages and reads one JSON table per code from the resource folder.
 * Lookups by code are linear scans over the list, and filePath gives no path for a code outside
 * it, so load() opens files only for listed codes. load() reports why it failed through an
 * optional out-parameter and returns a hash of the text members only.
 */
#include "Utils/LanguageTables.h"

#include "Utils/ResourceFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

const QList<LanguageTables::Language> &LanguageTables::languages()
{
    // Built once, on the first call, as a function-local static; "hu" stands last.
    static const QList<Language> list = {
        {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("el"), QStringLiteral("Ελλάδα")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fi"), QStringLiteral("Suomi")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("no"), QStringLiteral("Norsk")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("tw"), QStringLiteral("中文繁體")},
        {QStringLiteral("zh"), QStringLiteral("中文简体")},
        {QStringLiteral("hu"), QStringLiteral("Magyar")},
    };
    return list;
}

bool LanguageTables::isKnownCode(const QString &code)
{
    // nameOfCode returns a null text only for an unlisted code, and every listed name is
    // non-empty.
    return !nameOfCode(code).isNull();
}

QString LanguageTables::nameOfCode(const QString &code)
{
    for (const Language &language : languages()) {
        // The match is exact and case-sensitive, so "ZH" or "zh " is unknown.
        if (language.code == code)
            return language.name;
    }
    return QString();
}

QString LanguageTables::folder()
{
    return ResourceFolder::filePath(QStringLiteral("Lan"));
}

QString LanguageTables::filePath(const QString &code)
{
    if (!isKnownCode(code))
        return QString();
    // For example, "de" gives <resource folder>/Lan/de.txt.
    return folder() + QLatin1Char('/') + code + QStringLiteral(".txt");
}

std::optional<LanguageTables::Table> LanguageTables::load(const QString &code, Failure *failure)
{
    // The reason is written only when the caller passed a pointer; the std::nullopt returned
    // converts to the empty optional<Table>.
    auto fail = [failure](Failure reason) {
        if (failure)
            *failure = reason;
        return std::nullopt;
    };

    const QString path = filePath(code);
    if (path.isNull())
        return fail(Failure::Unreadable);
    QFile file(path);
    // Checking the size before reading rejects an oversized file without reading it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFileSize)
        return fail(Failure::Unreadable);
    // Reading at most one byte past the cap catches a file that grew after the size check.
    const QByteArray data = file.read(kMaximumFileSize + 1);
    if (data.size() > kMaximumFileSize)
        return fail(Failure::Unreadable);

    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return fail(Failure::NotATable);
    // The table must sit under a member named by the code itself, for example {"de": {...}} in
    // de.txt.
    const QJsonValue member = document.object().value(code);
    if (!member.isObject())
        return fail(Failure::NotATable);

    const QJsonObject object = member.toObject();
    Table table;
    table.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Members whose value is not a string are dropped without a report.
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    // The failure is set to None only once a table has been built.
    if (failure)
        *failure = Failure::None;
    return table;
}
