#pragma once

#include <QString>

/**
 * @brief Qt's own texts in the interface language: the edit menu of text
 * fields, Qt's file dialog, standard button titles.
 *
 * Qt ships them as the catalogues "qtbase_<locale>.qm" in its translations
 * folder (Debian: qt6-translations-l10n). The localisation facade calls
 * use() whenever it makes a language current; the catalogue of the previous
 * language is removed first, so Qt's texts never mix two languages. A
 * language Qt has no catalogue for shows Qt's English texts. Main thread.
 */
class QtTextTranslation
{
public:
    QtTextTranslation() = delete;

    /** @brief The catalogue of @p code ("qtbase_ja", "qtbase_zh_TW"); a null text for English and unknown codes. */
    static QString catalogueName(const QString &code);

    /** @brief Installs the catalogue of @p code in place of the current one; false when Qt has none for it. */
    static bool use(const QString &code);

    /** @brief The catalogue in use; empty when Qt's texts are English. */
    static QString current();
};
