#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

/**
 * @brief The language tables of the program: which languages exist, their
 * display names, and reading one table from the resource folder.
 *
 * A table is the file Lan/<code>.txt of the resource folder: UTF-8 JSON, one
 * object whose member named by the code maps text keys to texts. Only the
 * codes of languages() are ever turned into a file path, so a stored or
 * system code from outside never names a file. Files are read with a size
 * cap; members that are not texts are left out. Stateless; any thread.
 */
class LanguageTables
{
public:
    LanguageTables() = delete;

    struct Language
    {
        QString code;
        QString name; ///< the language's own name, shown in the language menu
    };

    using Table = QHash<QString, QString>;

    enum class Failure {
        None,
        Unreadable, ///< unknown code, missing, unreadable or oversized file
        NotATable,  ///< no JSON, or no object under the code
    };

    /** @brief Largest table file read, in bytes. */
    static constexpr qint64 kMaximumFileSize = 4 * 1024 * 1024;

    /** @brief The 19 languages, in the order of the language menu's names. */
    static const QList<Language> &languages();
    static bool isKnownCode(const QString &code);
    /** @brief The display name of @p code; a null text for a code outside languages(). */
    static QString nameOfCode(const QString &code);

    /** @brief The folder "Lan" of the resource folder. */
    static QString folder();
    /** @brief The table file of @p code; a null text for a code outside languages(). */
    static QString filePath(const QString &code);

    /** @brief Reads the table of @p code; nullopt with @p failure set when there is none. */
    static std::optional<Table> load(const QString &code, Failure *failure = nullptr);
};
