#pragma once

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

/**
 * @brief Text utilities: JSON, typed web addresses, comparisons, date and
 * duration texts, trimming, numbered renaming, Base64, MD5 and decimal size
 * texts. Class operations only; pure functions of their arguments except where
 * a comment says they read the file system or the clock. Any thread.
 *
 * "nil" results are std::nullopt, an invalid QUrl or a null QString as the
 * signature says; nothing throws.
 */
class ToolString
{
public:
    ToolString() = delete;

    // ---- JSON -------------------------------------------------------------------

    /** @brief Pretty-printed JSON of a map or list; the empty text for anything else. */
    static QString dictionaryToJson(const QVariant &object);
    /**
     * @brief The JSON object in @p text; nullopt for a null text, a parse error
     * (logged) or a JSON value that is not an object.
     */
    static std::optional<QVariantMap> dictionaryWithJsonString(const QString &text);

    // ---- Web addresses and comparisons ---------------------------------------------

    /**
     * @brief A web address from typed text: blanks and tabs trimmed; no "://"
     * gives "http://<text>"; a scheme other than http or https (any case) gives
     * an invalid QUrl, as do empty and malformed texts.
     */
    static QUrl smartURLForString(const QString &text);
    /** @brief Both present, @p sub not empty and found in @p super. */
    static bool isSuperString_containsSubString(const QString &superString, const QString &subString);
    /** @brief Every occurrence of @p from replaced by @p to (unchanged when @p from is empty). */
    static QString replaceString_fromString_toString(const QString &text, const QString &from, const QString &to);
    /** @brief Both present and equal after lower-casing. */
    static bool isEqualIgnoreCase_toString(const QString &a, const QString &b);
    /** @brief Both present and exactly equal. */
    static bool isEqual_toString(const QString &a, const QString &b);

    // ---- Dates and durations --------------------------------------------------------

    /** @brief "yyyy-MM-dd HH:mm:ss" in local time. */
    static QString stringFromDate(const QDateTime &date);
    /** @brief The locale's short date, a blank and "HH:mm:ss" (local time). */
    static QString stringFromDateWithLocalization(const QDateTime &date);
    /** @brief @p date in local time with the QDateTime format @p format. */
    static QString stringFromDate_formatterString(const QDateTime &date, const QString &format);
    /** @brief "HH:MM:SS"; "00:00:00" unless @p seconds is above 0. */
    static QString stringFromDuration(double seconds);
    /** @brief "HH:MM:SS.mmm"; "00:00:00.000" unless @p milliseconds is above 0. */
    static QString stringFromDurationWithMS(double milliseconds);
    /**
     * @brief Whole seconds of "[[H:]M:]S[.fraction]" texts: fields from the
     * right weigh 1, 60, 3600, ...; a text without ":" gives 0. Saturates
     * instead of overflowing.
     */
    static qint64 secondFromString(const QString &text);

    // ---- Trimming and pieces ---------------------------------------------------------

    /** @brief White space and line breaks removed at both ends; null stays null. */
    static QString trim(const QString &text);
    /** @brief The characters of @p characters removed at both ends; a null set behaves as trim(). */
    static QString trim_withCustomCharacterSet(const QString &text, const QString &characters);
    /** @brief The sub-range; the empty text when the range does not lie inside @p text. */
    static QString substring_FromInex_Length(const QString &text, quint64 start, quint64 length);

    // ---- Numbered renaming (reads the file system) --------------------------------------

    /**
     * @brief The first free file path among P, "<name>(1).<ext>", "<name>(2).<ext>", ...
     * (a folder at a candidate does not block it). Start with @p count 0.
     */
    static QString renameFromFilePath_renameCount(const QString &path, int count);
    /** @brief The same for folders: "<name>(1)", ... in the parent folder (a file does not block). */
    static QString renameFromDirectory_renameCount(const QString &path, int count);

    // ---- Encodings ------------------------------------------------------------------------

    /** @brief Standard Base64 of the ASCII bytes; the empty text for non-ASCII text. */
    static QString base64String(const QString &text);
    static QString base64Encode(const QString &text);
    /**
     * @brief Decodes standard Base64 (white space skipped, the first "=" ends
     * the data, a trailing partial group is dropped) and reads the bytes as
     * UTF-8. nullopt for non-ASCII input, a character outside the alphabet, a
     * "=" right after the first character of a group, or bytes that are not UTF-8.
     */
    static std::optional<QString> base64Decode(const QString &text);
    /** @brief As NSStringExtension::md5. */
    static QString md5(const QString &text);

    // ---- Sizes ------------------------------------------------------------------------------

    /**
     * @brief Decimal size text: KB for up to 1000 bytes, then MB, GB and TB by
     * steps of 1000 (staying at TB); "%4.<d>f <unit>" for 1 to 4 decimals, no
     * decimals otherwise.
     */
    static QString formatSizeFromByte_withDecimalCount(qint64 bytes, int decimals);
    static QString formatSizeFromByte(qint64 bytes);

    // ---- The running system --------------------------------------------------------------------

    /**
     * @brief "Mac version: %@" with the version number of the running system
     * (VERSION_ID of os-release; the kernel's version where it has none).
     */
    static QString getOSversion();
    /** @brief The first of the user's preferred languages (preferredLanguageOf the process environment). */
    static QString getOSLanguage();
    /**
     * @brief The first preferred language that the locale settings of
     * @p environment give, as gettext reads them: the first entry of LANGUAGE
     * unless the messages locale (LC_ALL, else LC_MESSAGES, else LANG) is "C"
     * or "POSIX" or unset, otherwise that locale. A POSIX name becomes a
     * language tag ("de_DE.UTF-8@euro" gives "de-DE"); "C", "POSIX" and no
     * setting give "en".
     */
    static QString preferredLanguageOf(const QProcessEnvironment &environment);

    // ---- Unique names ------------------------------------------------------------------------

    /** @brief A new globally unique text. */
    static QString getGUID();
    /** @brief The user's caches folder. */
    static QString getTempDir();
    /** @brief "<caches>/<GUID>.<extension>". */
    static QString getUniqeNameInTempDirWithExtenionName(const QString &extension);
};
