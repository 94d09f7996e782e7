/*
 * Turns stored QVariant values into text, and reads numbers and truth values leniently out of
 * text. description() switches on the variant's meta type and recurses through listDescription and
 * mapDescription for nested lists and maps. The number readers skip leading white space with
 * skipSpace, take the longest numeric prefix, and saturate instead of failing; intValue narrows
 * the 64-bit reading of longLongValue. No state is kept between calls.
 */
#include "Utils/TextValue.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {

// QChar::isSpace also counts Unicode spaces, not only ASCII blanks; the result is text.size() when
// the rest is all white space.
qsizetype skipSpace(const QString &text, qsizetype i)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

QString listDescription(const QVariantList &list)
{
    QStringList parts;
    parts.reserve(list.size());
    for (const QVariant &item : list)
        parts.append(TextValue::description(item));
    // Items are joined by ", " inside parentheses, so a list of 1 and "a" gives "(1, a)" and an
    // empty list gives "()".
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QString mapDescription(const QVariantMap &map)
{
    QStringList parts;
    // QVariantMap is ordered by key, so entries come out sorted: {"b": 2, "a": 1} gives "{a = 1; b
    // = 2;}".
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts.append(it.key() + QStringLiteral(" = ") + TextValue::description(it.value()) + QLatin1Char(';'));
    return QStringLiteral("{") + parts.join(QLatin1Char(' ')) + QStringLiteral("}");
}

} // namespace

QString TextValue::description(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    // Integer types are split by signedness so that an unsigned 64-bit value above the qint64
    // range is not printed as negative.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back to the same double, so a double 0.1 prints as "0.1"
        // and not as a 17-digit expansion.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        // Bytes as lower-case hex in angle brackets, two digits per byte; an empty array gives
        // "<>".
        return QLatin1Char('<') + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('>');
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return listDescription(value.toList());
    case QMetaType::QVariantMap:
        return mapDescription(value.toMap());
    default:
        return value.toString();
    }
}

double TextValue::doubleValue(const QString &text)
{
    qsizetype i = skipSpace(text, 0);
    const qsizetype start = i;
    // start stays on the sign, so the sign is part of the text handed to the C-locale reader and
    // can be checked again for infinity.
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    // Only the first three letters are tested, so "infinity" and "Inf" both read as infinity, and
    // "-inf" as negative infinity.
    if (rest.startsWith(QLatin1String("inf"), Qt::CaseInsensitive))
        return text.at(start) == QLatin1Char('-') ? -std::numeric_limits<double>::infinity()
                                                  : std::numeric_limits<double>::infinity();
    if (rest.startsWith(QLatin1String("nan"), Qt::CaseInsensitive))
        return std::numeric_limits<double>::quiet_NaN();
    qsizetype digits = 0;
    // isDigit alone would accept digits of other scripts; the unicode() < 128 test limits the
    // reading to ASCII 0 to 9.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // Digits before and after the point are counted together, so "5.", ".5" and "5.5" are numbers,
    // while "." or "-" alone give 0.
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    // The exponent joins the prefix only when at least one digit follows "e" and its sign, so "3e"
    // and "3e+" read as 3.
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < text.size() && text.at(j).isDigit() && text.at(j).unicode() < 128)
            ++j;
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).mid(start, end - start), &ok);
    if (ok)
        return value;
    // Out of range for a double: the reading saturates like the C library's.
    const bool negative = text.at(start) == QLatin1Char('-');
    const QStringView exponentPart = QStringView(text).mid(start, end - start);
    const bool tiny = exponentPart.contains(QLatin1String("e-"), Qt::CaseInsensitive);
    if (tiny)
        return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

qint64 TextValue::longLongValue(const QString &text)
{
    qsizetype i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulate as a negative number so the minimum fits exactly.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    bool saturated = false;
    while (i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
        const int digit = text.at(i).unicode() - '0';
        if (!saturated) {
            // Tests before multiplying whether value * 10 - digit would fall below kMin; after
            // saturation the remaining digits are consumed but ignored. Example:
            // "-9223372036854775808" reaches -922337203685477580, the bound for digit 8 is exactly
            // that, so the last step lands on kMin; a final 9 would saturate.
            if (value < (kMin + digit) / 10)
                saturated = true;
            else
                value = value * 10 - digit;
        }
        ++i;
    }
    if (saturated)
        return negative ? kMin : std::numeric_limits<qint64>::max();
    if (negative)
        return value;
    // A positive text whose magnitude is 2^63 accumulates to kMin, which cannot be negated, so it
    // is clamped to the maximum.
    return value == kMin ? std::numeric_limits<qint64>::max() : -value;
}

int TextValue::intValue(const QString &text)
{
    const qint64 value = longLongValue(text);
    // Example: "3000000000" reads as 3000000000 from longLongValue and is clamped to 2147483647.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

bool TextValue::boolValue(const QString &text)
{
    qsizetype i = skipSpace(text, 0);
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // One sign and any leading zeros are skipped before deciding, so "-007" is true, while "000"
    // and the empty text are false.
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    // Only the first remaining character decides: "yes" and "true" are true; "no", "false" and
    // "0x1" are false.
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c.unicode() >= '1' && c.unicode() <= '9');
}
