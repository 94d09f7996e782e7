/*
 * Runs cheap tests before the costly probe: existence, extension kind and zero size, then the
 * cached probe, whose promised and readable lengths split whole files from shortened or damaged
 * ones; reason turns the verdict into the user's text, using clockText for lengths.
 */
#include "Model/QMMediaCheck.h"

#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QFileInfo>

#include <cmath>

namespace {

/** Less than this missing is the last frame's rounding, not lost data. */
constexpr double kShortenedMargin = 0.05;

} // namespace

QString QMMediaCheck::clockText(double seconds)
{
    // Negative values give 0 and NaN or infinity give "0:00"; e.g. 3725.4 rounds to 3725, that is
    // 1 hour, 2 minutes, 5 seconds, "1:02:05", while 65.6 gives "1:06".
    const qint64 total = std::isfinite(seconds) ? std::llround(std::max(0.0, seconds)) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 rest = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString QMMediaCheck::Answer::reason() const
{
    switch (verdict) {
    case Verdict::Readable:
        return {};
    case Verdict::Gone:
        return AppSettings::GetAppLang(QStringLiteral("media_gone"));
    case Verdict::WrongKind:
        return AppSettings::GetAppLang(QStringLiteral("media_wrong_kind"));
    case Verdict::Empty:
        return AppSettings::GetAppLang(QStringLiteral("media_empty"));
    case Verdict::NotMedia:
        return AppSettings::GetAppLang(QStringLiteral("media_not_media"));
    case Verdict::Damaged:
        // A Damaged answer that has a promised length, where nothing can be read from the start,
        // shares the partial message, e.g. "0:00 of 0:10".
        if (promisedSeconds <= 0.0)
            return AppSettings::GetAppLang(QStringLiteral("media_damaged"));
        [[fallthrough]];
    case Verdict::Shortened:
        return AppSettings::GetAppLang(QStringLiteral("media_damaged_part"))
            .replace(QStringLiteral("{0}"), clockText(readableSeconds))
            .replace(QStringLiteral("{1}"), clockText(promisedSeconds));
    }
    return {};
}

QMMediaCheck::Answer QMMediaCheck::check(const QString &path, bool kindByExtension)
{
    Answer answer;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        answer.verdict = Verdict::Gone;
        return answer;
    }
    const bool video = NSStringExtension::isVideoType(path);
    const bool audio = NSStringExtension::isAudioType(path);
    const bool image = NSStringExtension::isImageType(path);
    if (kindByExtension && !video && !audio && !image) {
        answer.verdict = Verdict::WrongKind;
        return answer;
    }
    // Only a regular file is tested for size; a folder goes on to the probe.
    if (info.isFile() && info.size() == 0) {
        answer.verdict = Verdict::Empty;
        return answer;
    }
    const QMAVMediaInfo media = QMAVProbeCache::shared().probe(path);
    if (!media.valid) {
        // A failed probe counts as Damaged only for a regular file that still looks like media.
        answer.verdict = info.isFile() && QMAVMediaProbe::looksLikeMedia(path) ? Verdict::Damaged : Verdict::NotMedia;
        return answer;
    }
    // A clip named as a picture is no picture the library can show.
    if (kindByExtension && image && !media.isStill) {
        answer.verdict = Verdict::NotMedia;
        return answer;
    }
    answer.readableSeconds = media.durationSeconds;
    // The larger of the two keeps promised never below readable; e.g. 9.98 read of 10.0 is a 0.02
    // shortfall, within the margin, so Readable; 2 of 10 is Shortened, 0 of 10 Damaged. Stills are
    // always Readable.
    answer.promisedSeconds = std::max(media.promisedSeconds, media.durationSeconds);
    if (!media.isStill && answer.promisedSeconds - answer.readableSeconds > kShortenedMargin)
        answer.verdict = answer.readableSeconds > 0.0 ? Verdict::Shortened : Verdict::Damaged;
    else
        answer.verdict = Verdict::Readable;
    return answer;
}
