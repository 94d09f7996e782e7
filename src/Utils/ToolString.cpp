/*
 * Collects string helpers: JSON conversion, web-address parsing, null-aware comparisons, date and
 * duration texts, trimming, numbered renaming, base64, size texts, the system language and unique
 * names. Most functions are independent and keep no state. Renaming asks ToolFile whether a path
 * is taken, durations and number readings use DurationParts and TextValue, and getTempDir also
 * decides where ToolLog keeps its files. Integer overflow is saturated through saturatingAdd and
 * saturatingMul instead of wrapping.
 */
#include "Utils/ToolString.h"

#include "Utils/DurationParts.h"
#include "Utils/NSStringExtension.h"
#include "Utils/TextValue.h"
#include "Utils/ToolFile.h"
#include "Utils/ToolLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace {

bool isAscii(const QString &text)
{
    // Any code unit above 0x7f fails, so one accented letter rejects the whole text.
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

QString trimmedOf(const QString &text, const std::function<bool(QChar)> &remove)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both ends are trimmed; when every character is removable, begin meets end and the result is
    // empty.
    while (begin < end && remove(text.at(begin)))
        ++begin;
    while (end > begin && remove(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result;
}

/** The numbered name of one renaming step: "(1)" appended first, then "(n-1)" → "(n)". */
QString numberedName(const QString &name, int count)
{
    if (count == 0)
        return name + QStringLiteral("(1)");
    QString result = name;
    // Every "(count-1)" is replaced, so "clip(2)" at count 3 becomes "clip(3)"; a name without
    // that group comes back unchanged.
    return result.replace(QStringLiteral("(%1)").arg(count - 1), QStringLiteral("(%1)").arg(count));
}

int base64Value(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Standard base64 alphabet; padding, white space and other characters give -1 and are handled
    // by the caller.
    return -1;
}

} // namespace

// ---- JSON -------------------------------------------------------------------

QString ToolString::dictionaryToJson(const QVariant &object)
{
    const int type = object.metaType().id();
    // Only container types can form a JSON document; a bare number or string gives the empty text.
    if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList && type != QMetaType::QStringList
        && type != QMetaType::QVariantHash)
        return QString();
    const QJsonDocument document = QJsonDocument::fromVariant(object);
    if (document.isNull())
        return QString();
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

std::optional<QVariantMap> ToolString::dictionaryWithJsonString(const QString &text)
{
    // A null text returns nullopt without a log; an empty non-null text goes to the parser and is
    // logged as a parse failure.
    if (text.isNull())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        ToolLog(QStringLiteral("json解析失败：") + error.errorString());
        return std::nullopt;
    }
    // Valid JSON arrays and scalars are rejected too: only a top-level object becomes a map.
    if (!document.isObject()) {
        ToolLog(QStringLiteral("json解析失败：") + QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    return document.object().toVariantMap();
}

// ---- Web addresses and comparisons ---------------------------------------------

QUrl ToolString::smartURLForString(const QString &text)
{
    // Only spaces and tabs are trimmed, not newlines.
    const QString trimmed = trimmedOf(text, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
    if (trimmed.isEmpty())
        return QUrl();
    const qsizetype separator = trimmed.indexOf(QLatin1String("://"));
    QUrl url;
    if (separator < 0) {
        url = QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    } else {
        const QString scheme = trimmed.left(separator);
        // Any explicit scheme other than http or https, in any letter case, gives an empty URL.
        if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
            && scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return QUrl();
        url = QUrl(trimmed, QUrl::StrictMode);
    }
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

bool ToolString::isSuperString_containsSubString(const QString &superString, const QString &subString)
{
    // An empty subString is never reported as contained, although QString::contains would say
    // true.
    return !superString.isNull() && !subString.isEmpty() && superString.contains(subString);
}

QString ToolString::replaceString_fromString_toString(const QString &text, const QString &from, const QString &to)
{
    // An empty "from" would match between every pair of characters, so the text comes back
    // unchanged.
    if (from.isEmpty())
        return text;
    QString result = text;
    return result.replace(from, to);
}

bool ToolString::isEqualIgnoreCase_toString(const QString &a, const QString &b)
{
    // A null text never equals anything, not even another null, while two empty non-null texts are
    // equal.
    return !a.isNull() && !b.isNull() && a.toLower() == b.toLower();
}

bool ToolString::isEqual_toString(const QString &a, const QString &b)
{
    return !a.isNull() && !b.isNull() && a == b;
}

// ---- Dates and durations --------------------------------------------------------

QString ToolString::stringFromDate(const QDateTime &date)
{
    // Converted to local time first, so a UTC date prints in the machine's zone.
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ToolString::stringFromDateWithLocalization(const QDateTime &date)
{
    const QDateTime local = date.toLocalTime();
    return QLocale().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
         + local.toString(QStringLiteral("HH:mm:ss"));
}

QString ToolString::stringFromDate_formatterString(const QDateTime &date, const QString &format)
{
    return date.toLocalTime().toString(format);
}

QString ToolString::stringFromDuration(double seconds)
{
    // Written as !(x > 0) so that zero, negatives and NaN all give the zero text.
    if (!(seconds > 0.0))
        return QStringLiteral("00:00:00");
    const DurationParts parts = DurationParts::fromSeconds(seconds);
    return QString::asprintf("%02d:%02d:%02d", parts.hours, parts.minutes, parts.seconds);
}

QString ToolString::stringFromDurationWithMS(double milliseconds)
{
    if (!(milliseconds > 0.0))
        return QStringLiteral("00:00:00.000");
    const double clampedMs = DurationParts::clampedSeconds(milliseconds / 1000.0) * 1000.0;
    const DurationParts parts = DurationParts::fromSeconds(clampedMs / 1000.0);
    // clampedMs is at most INT_MAX hours in milliseconds, well inside qint64.
    const int msField = int(qint64(std::trunc(clampedMs)) % 1000);
    return QString::asprintf("%02d:%02d:%02d.%03d", parts.hours, parts.minutes, parts.seconds, msField);
}

qint64 ToolString::secondFromString(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QString whole = text;
    const qsizetype dot = whole.indexOf(QLatin1Char('.'));
    // Any fraction after the first dot is dropped before splitting.
    if (dot >= 0)
        whole.truncate(dot);
    // Text without a colon is not read as a time and gives 0, so "90" reads as 0 and not as 90
    // seconds.
    if (!whole.contains(QLatin1Char(':')))
        return 0;
    const QStringList fields = whole.split(QLatin1Char(':'));
    qint64 total = 0;
    qint64 weight = 1;
    // Fields are weighted from the right by 1, 60, 3600 and so on, each read leniently by
    // intValue. Example: "01:02:03.5" becomes "01:02:03" and gives 3 + 2*60 + 1*3600 = 3723;
    // "1:xx" gives 60.
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        total = saturatingAdd(total, saturatingMul(TextValue::intValue(fields.at(i)), weight));
        weight = saturatingMul(weight, 60);
    }
    return total;
}

// ---- Trimming and pieces ---------------------------------------------------------

QString ToolString::trim(const QString &text)
{
    if (text.isNull())
        return QString();
    return text.trimmed();
}

QString ToolString::trim_withCustomCharacterSet(const QString &text, const QString &characters)
{
    if (text.isNull())
        return QString();
    // A null character set falls back to white-space trimming; an empty non-null set trims
    // nothing.
    if (characters.isNull())
        return trim(text);
    return trimmedOf(text, [&characters](QChar c) { return characters.contains(c); });
}

QString ToolString::substring_FromInex_Length(const QString &text, quint64 start, quint64 length)
{
    const quint64 size = quint64(text.size());
    // start is checked against size before the subtraction, so size - start cannot wrap. With size
    // 5 and start 2, length 3 succeeds and length 4 gives the null text.
    if (start > size || length > size - start)
        return QString();
    return text.mid(qsizetype(start), qsizetype(length));
}

// ---- Numbered renaming ----------------------------------------------------------------

QString ToolString::renameFromFilePath_renameCount(const QString &path, int count)
{
    QString candidate = path;
    // A negative count starts at 0. Each pass returns the candidate when nothing is there;
    // otherwise it renames the candidate with the next number and tests again.
    for (int n = count < 0 ? 0 : count; n < std::numeric_limits<int>::max(); ++n) {
        if (!ToolFile::isFileExistsAtPath(candidate))
            return candidate;
        const QString folder = NSStringExtension::stringByDeletingLastPathComponent(candidate);
        const QString extension = NSStringExtension::pathExtension(candidate);
        // The name comes from the current candidate, so each number builds on the previous step's
        // name; the extension is split off and added back after the number.
        QString name = numberedName(ToolFile::fileNameAtPath(candidate), n);
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        candidate = NSStringExtension::stringByAppendingPathComponent(folder, name);
    }
    return candidate;
}

QString ToolString::renameFromDirectory_renameCount(const QString &path, int count)
{
    QString candidate = path;
    for (int n = count < 0 ? 0 : count; n < std::numeric_limits<int>::max(); ++n) {
        if (!ToolFile::isFolderExistsAtPath(candidate))
            return candidate;
        const QString parent = NSStringExtension::stringByDeletingLastPathComponent(candidate);
        // Folders are renamed on their last component as fileNameAtPath gives it, and no extension
        // is added back.
        candidate = NSStringExtension::stringByAppendingPathComponent(parent, numberedName(ToolFile::fileNameAtPath(candidate), n));
    }
    return candidate;
}

// ---- Encodings ------------------------------------------------------------------------

QString ToolString::base64String(const QString &text)
{
    // Non-ASCII text gives an empty non-null text; for ASCII text the Latin-1 bytes are the
    // characters themselves.
    if (!isAscii(text))
        return QStringLiteral("");
    return QString::fromLatin1(text.toLatin1().toBase64());
}

QString ToolString::base64Encode(const QString &text)
{
    return base64String(text);
}

std::optional<QString> ToolString::base64Decode(const QString &text)
{
    if (!isAscii(text))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int bitCount = 0;
    int groupPosition = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // White space anywhere is skipped, so wrapped base64 decodes.
        if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')
            continue;
        if (c == '=') {
            // "=" ends the input; padding after a single character of a group is invalid, since
            // six bits cannot make a byte.
            if (groupPosition == 1)
                return std::nullopt;
            break;
        }
        const int value = base64Value(c);
        if (value < 0)
            return std::nullopt;
        // Six bits are shifted in per character, and a byte is emitted whenever eight are
        // available: four characters give 24 bits and three bytes; two give 12 bits, one byte and
        // 4 leftover bits that are dropped.
        bits = (bits << 6) | quint32(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.append(char((bits >> bitCount) & 0xff));
        }
        groupPosition = (groupPosition + 1) % 4;
    }
    // The bytes must form valid UTF-8; an invalid sequence gives nullopt.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Input with no data decodes to nothing and is returned as the empty non-null text.
    return decoded.isNull() ? QStringLiteral("") : decoded;
}

QString ToolString::md5(const QString &text)
{
    return NSStringExtension::md5(text);
}

// ---- Sizes ------------------------------------------------------------------------------

QString ToolString::formatSizeFromByte_withDecimalCount(qint64 bytes, int decimals)
{
    static const std::array<QLatin1String, 4> units = {QLatin1String("KB"), QLatin1String("MB"),
                                                       QLatin1String("GB"), QLatin1String("TB")};
    double value = double(bytes);
    std::size_t unit = 0;
    // Up to 1000 bytes show as a fraction of KB: with two decimals, 500 bytes gives "0.50 KB".
    if (bytes < 1001) {
        value /= 1000.0;
    } else {
        std::size_t divisions = 0;
        // Divides by 1000 while the value is above 1000, at most four times, and the unit is one
        // below the division count: 1500 gives 1.5 KB and 2500000 gives 2.5 MB. Beyond that range
        // the value keeps growing in TB.
        while (value > 1000.0 && divisions < units.size()) {
            value /= 1000.0;
            ++divisions;
        }
        unit = divisions - 1;
    }
    QString number;
    switch (decimals) {
    // Only 1 to 4 decimals are honoured and any other count prints whole numbers; the width of 4
    // pads short numbers with spaces.
    case 1: number = QString::asprintf("%4.1f", value); break;
    case 2: number = QString::asprintf("%4.2f", value); break;
    case 3: number = QString::asprintf("%4.3f", value); break;
    case 4: number = QString::asprintf("%4.4f", value); break;
    default: number = QString::asprintf("%4.0f", value); break;
    }
    return number + QLatin1Char(' ') + units[unit];
}

QString ToolString::formatSizeFromByte(qint64 bytes)
{
    return formatSizeFromByte_withDecimalCount(bytes, 0);
}

// ---- The running system --------------------------------------------------------------------

QString ToolString::getOSversion()
{
    QString version = QSysInfo::productVersion();
    // Falls back to the kernel version when the product version is empty or unknown.
    if (version.isEmpty() || version == QLatin1String("unknown"))
        version = QSysInfo::kernelVersion();
    return QStringLiteral("Mac version: %1").arg(version);
}

QString ToolString::getOSLanguage()
{
    return preferredLanguageOf(QProcessEnvironment::systemEnvironment());
}

QString ToolString::preferredLanguageOf(const QProcessEnvironment &environment)
{
    auto isUntranslated = [](const QString &locale) {
        return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX")
               || locale.startsWith(QLatin1String("C."));
    };
    QString locale;
    // The first non-empty of LC_ALL, LC_MESSAGES and LANG is taken as the locale.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QString::fromLatin1(name));
        if (!locale.isEmpty())
            break;
    }
    QString chosen = locale;
    // LANGUAGE is a list of preferences that counts only in a translated locale.
    if (!isUntranslated(locale)) {
        const QStringList preferred = environment.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (!preferred.isEmpty())
            chosen = preferred.first();
    }
    // C and POSIX locales, or none at all, count as English, even when they come from LANGUAGE.
    if (isUntranslated(chosen))
        return QStringLiteral("en");
    // "de_DE.UTF-8@euro": the encoding and the modifier say nothing about the language.
    const qsizetype cut = chosen.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        chosen.truncate(cut);
    // Example: "de_DE.UTF-8" is cut to "de_DE" and becomes "de-DE".
    chosen.replace(QLatin1Char('_'), QLatin1Char('-'));
    return chosen.isEmpty() ? QStringLiteral("en") : chosen;
}

// ---- Unique names ------------------------------------------------------------------------

QString ToolString::getGUID()
{
    // 36 characters of upper-case hex with hyphens and no braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString ToolString::getTempDir()
{
    // The generic cache location, which is also where ToolLogFilePath puts log files.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString ToolString::getUniqeNameInTempDirWithExtenionName(const QString &extension)
{
    // An empty extension leaves a trailing dot after the GUID.
    return QStringLiteral("%1/%2.%3").arg(getTempDir(), getGUID(), extension);
}
