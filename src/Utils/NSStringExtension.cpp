/*
 * Builds display texts for durations, frame times and byte sizes, classifies media paths by
 * lower-cased extension, and splits and joins slash-separated paths. Every path helper first drops
 * trailing separators through withoutTrailingSeparators, except that a lone "/" stays.
 * extensionDot decides what counts as an extension. pathExtension, fileName and the media tests
 * are built on lastPathComponent and that rule, so changing either changes all of them.
 */
#include "Utils/NSStringExtension.h"

#include "Utils/DurationParts.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QString withoutTrailingSeparators(const QString &path)
{
    QString result = path;
    // The size check keeps the root: "///" becomes "/", not an empty text.
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

/** Index of the extension dot in @p name, or -1 when it has no extension. */
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 is the start of a hidden name such as ".hidden", not an extension dot.
    return dot > 0 ? dot : -1;
}

template <std::size_t N>
bool hasExtensionIn(const QString &path, const std::array<QLatin1String, N> &extensions)
{
    // Lower-casing first lets "CLIP.MOV" match "mov"; a name without an extension never matches.
    const QString extension = NSStringExtension::pathExtension(path).toLower();
    if (extension.isEmpty())
        return false;
    for (const QLatin1String &candidate : extensions)
        if (extension == candidate)
            return true;
    return false;
}

constexpr std::array<QLatin1String, 2> kVideoExtensions = {QLatin1String("mov"), QLatin1String("mp4")};
constexpr std::array<QLatin1String, 7> kAudioExtensions = {
    QLatin1String("mp3"),  QLatin1String("caf"),  QLatin1String("wav"), QLatin1String("aac"),
    QLatin1String("aiff"), QLatin1String("flac"), QLatin1String("m4a")};
constexpr std::array<QLatin1String, 6> kImageExtensions = {QLatin1String("jpg"), QLatin1String("jpeg"),
                                                           QLatin1String("png"), QLatin1String("gif"),
                                                           QLatin1String("apng"), QLatin1String("heic")};

} // namespace

QString NSStringExtension::convertDoubleDurationToString(double seconds)
{
    const DurationParts parts = DurationParts::fromSeconds(seconds);
    // %02d is a minimum width, so an hour count above 99 prints with more digits.
    return QString::asprintf("%02d:", parts.hours) + QString::asprintf("%02d:", parts.minutes)
         + QString::asprintf("%02d", parts.seconds);
}

QString NSStringExtension::convertDoubleToFrameString(double seconds)
{
    const double clamped = DurationParts::clampedSeconds(seconds);
    // The twentieths are counted over the whole time, with a tolerance far
    // below one twentieth: a time that is a whole number of twentieths (7.6 s,
    // 4560/600) reads as that twentieth although its binary value lies a hair
    // under it, and the count carries into the seconds (59.9999999999 s is a
    // minute). Counts a double cannot hold exactly keep the plain fraction.
    constexpr double kToleranceInTwentieths = 1e-6;
    constexpr double kExactCounts = 4503599627370496.0; // 2^52
    // Example: 7.6 s times 20 is a hair under 152, and adding the tolerance before floor gives
    // 152.
    const double count = std::floor(clamped * 20.0 + kToleranceInTwentieths);
    DurationParts parts;
    int twentieths = 0;
    if (count < kExactCounts) {
        const double whole = std::floor(count / 20.0);
        parts = DurationParts::fromSeconds(whole);
        // Continuing the example: whole = floor(152 / 20) = 7 and twentieths = 152 − 140 = 12,
        // giving "00:00:07.12". Because the seconds come from the count, a count of 1200 is
        // exactly one minute.
        twentieths = int(count - whole * 20.0);
    } else {
        parts = DurationParts::fromSeconds(clamped);
        // Beyond 2^52 twentieths the count is no longer exact, so the fraction of the clamped time
        // is divided by 0.05 directly.
        twentieths = int((clamped - std::floor(clamped)) / 0.05);
    }
    // Keeps FF within 0 to 19 whichever branch produced it.
    twentieths = std::clamp(twentieths, 0, 19);
    return QString::asprintf("%02d:", parts.hours) + QString::asprintf("%02d:", parts.minutes)
         + QString::asprintf("%02d.", parts.seconds) + QString::asprintf("%02d", twentieths);
}

QString NSStringExtension::convertDoubleFileSizeToString(double bytes)
{
    static const std::array<QLatin1String, 5> units = {QLatin1String("B"), QLatin1String("KB"),
                                                       QLatin1String("MB"), QLatin1String("GB"),
                                                       QLatin1String("TB")};
    double value = std::isfinite(bytes) ? bytes : 0.0;
    std::size_t unit = 0;
    // The test is strictly greater than 1024, so 1024 bytes stay "1024.0 B", while 1536 becomes "
    // 1.5 KB". The factor is 1/1024. A non-finite input starts at 0 and gives " 0.0 B".
    while (value > 1024 && unit + 1 < units.size()) {
        value *= 0.0009765625;
        ++unit;
    }
    return QString::asprintf("%4.1f ", value) + units[unit];
}

bool NSStringExtension::isVideoType(const QString &path)
{
    return hasExtensionIn(path, kVideoExtensions);
}

bool NSStringExtension::isAudioType(const QString &path)
{
    return hasExtensionIn(path, kAudioExtensions);
}

bool NSStringExtension::isImageType(const QString &path)
{
    return hasExtensionIn(path, kImageExtensions);
}

QStringList NSStringExtension::mediaExtensions()
{
    // Order is video, then audio, then image extensions, as declared above.
    QStringList extensions;
    for (const QLatin1String &extension : kVideoExtensions)
        extensions.append(extension);
    for (const QLatin1String &extension : kAudioExtensions)
        extensions.append(extension);
    for (const QLatin1String &extension : kImageExtensions)
        extensions.append(extension);
    return extensions;
}

bool NSStringExtension::isDirPath(const QString &path)
{
    // An empty path is rejected before any file system lookup.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString NSStringExtension::fileName(const QString &path)
{
    // Only the last dot goes: "/a/b.tar.gz" gives "b.tar".
    return stringByDeletingPathExtension(lastPathComponent(path));
}

QString NSStringExtension::md5(const QString &text)
{
    // toHex gives lower-case digits, two for each of the 16 digest bytes.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString NSStringExtension::lastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSeparators(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    // With no slash, lastIndexOf gives −1 and mid(0) returns the whole name.
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString NSStringExtension::pathExtension(const QString &path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString NSStringExtension::stringByDeletingPathExtension(const QString &path)
{
    const QString trimmed = withoutTrailingSeparators(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    const QString name = trimmed.mid(slash + 1);
    const qsizetype dot = extensionDot(name);
    if (dot < 0)
        return trimmed;
    // For "/a/b.mp4", slash is 2, the name "b.mp4" has its dot at 1, and left(2 + 1 + 1) gives
    // "/a/b".
    return trimmed.left(slash + 1 + dot);
}

QString NSStringExtension::stringByDeletingLastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSeparators(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    // A slash at 0 was handled above, so "/b" gives "/" rather than an empty text.
    return trimmed.left(slash);
}

QString NSStringExtension::stringByAppendingPathComponent(const QString &folder, const QString &component)
{
    if (folder.isEmpty())
        return component;
    QString c = component;
    // Leading slashes are dropped so the join never doubles a separator, and a folder that already
    // ends in "/" gets none added.
    while (c.startsWith(QLatin1Char('/')))
        c.remove(0, 1);
    if (folder.endsWith(QLatin1Char('/')))
        return folder + c;
    return folder + QLatin1Char('/') + c;
}
