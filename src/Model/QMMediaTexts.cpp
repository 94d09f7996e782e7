/*
 * Turns values read by the media probe into display strings for library records. Every rounded
 * number goes through wholeNumber, which uses QString::number and so ignores the user's locale;
 * NaN or infinity prints as 0.
 */
#include "Model/QMMediaTexts.h"

#include "Utils/NSStringExtension.h"

#include <cmath>

namespace {

/** "%.0f" in the C locale; what cannot be shown as a number shows 0. */
QString wholeNumber(double value)
{
    if (!std::isfinite(value))
        value = 0;
    return QString::number(value, 'f', 0);
}

} // namespace

QString QMMediaTexts::duration(double seconds)
{
    return NSStringExtension::convertDoubleDurationToString(seconds);
}

QString QMMediaTexts::videoPixFrame(QSize naturalSize)
{
    // The sides are already integers, so nothing is rounded here, unlike imagePix.
    return QStringLiteral("%1 x %2").arg(naturalSize.width()).arg(naturalSize.height());
}

QString QMMediaTexts::videoFps(double framesPerSecond)
{
    return wholeNumber(framesPerSecond) + QStringLiteral(" fps");
}

QString QMMediaTexts::bitRate(qint64 bitsPerSecond)
{
    // Divides before rounding, so 128000 bits per second shows "128 kbps".
    return wholeNumber(double(bitsPerSecond) / 1000.0) + QStringLiteral(" kbps");
}

QString QMMediaTexts::audioFormat(const QMAVMediaInfo &info)
{
    if (info.audioFormatID.isEmpty())
        return info.audioCodec;
    QString format = info.audioFormatID;
    // Removes dots anywhere in the id, not only at its start.
    format.remove(QLatin1Char('.'));
    return format;
}

QString QMMediaTexts::audioHz(int sampleRate)
{
    return wholeNumber(sampleRate) + QStringLiteral(" HZ");
}

QString QMMediaTexts::audioChannel(int channels)
{
    return QStringLiteral("%1 Channels").arg(channels);
}

QString QMMediaTexts::imagePix(QSizeF size)
{
    return wholeNumber(size.width()) + QLatin1Char('x') + wholeNumber(size.height());
}
