#pragma once

#include <QString>

/**
 * @brief Small text and path helpers of the widget set.
 *
 * They never fail loudly: a missing file reads as the empty text, an empty
 * search text replaces nothing.
 */
class NSStringAdditions
{
public:
    NSStringAdditions() = delete;

    /** @brief True when a file or folder exists at @p path. */
    static bool fileExist(const QString &path);
    /** @brief The file's text read as UTF-8; empty when it cannot be read. */
    static QString contentFromPath(const QString &path);
    /** @brief @p text without leading and trailing blanks and line breaks. */
    static QString trim(const QString &text);
    /** @brief @p text with every occurrence of @p from replaced by @p to; unchanged when @p from is empty. */
    static QString replaceFromString_toString(const QString &text, const QString &from, const QString &to);
};
