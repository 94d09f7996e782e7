/*
 * Runs ffprobe with JSON output on a file and copies the container's format and duration, one
 * codec name per stream, and the properties of the video and audio streams into a Probe. When a
 * file holds several streams of one kind, the last one's values are kept. A Probe whose ok is
 * false holds only its defaults.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// What ffprobe reads in an exported file.
namespace ExportTestSupport {

struct Probe
{
    // Set once ffprobe exits normally with code 0, even if its output held no streams.
    bool ok = false;
    QString formatName;
    double durationSeconds = 0.0;
    QStringList codecs;          // one per stream, in stream order
    int width = 0;
    int height = 0;
    QString pixelFormat;
    // Falls back to "unknown" when ffprobe reports no color_space.
    QString colorSpace;          // "bt709", "unknown", ...
    QString colorRange;          // "tv", "pc", "unknown"
    QString frameRate;           // "30/1"
    int sampleRate = 0;
    int channels = 0;
    // Duration of the video stream, 0 when ffprobe reports none. audioSeconds is the same for the
    // audio stream.
    double videoSeconds = 0.0;
    double audioSeconds = 0.0;
};

inline Probe probe(const QString &path)
{
    Probe result;
    QProcess process;
    process.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                              QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
    // A missing ffprobe program, a run longer than 30 seconds, a crash or a non-zero exit code all
    // give ok false.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return result;
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    result.formatName = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
    // ffprobe writes durations as strings, so they go through toString(); a missing value reads as
    // 0.
    result.durationSeconds = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    for (const QJsonValue &value : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        result.codecs << stream.value(QStringLiteral("codec_name")).toString();
        const double seconds = stream.value(QStringLiteral("duration")).toString().toDouble();
        if (type == QLatin1String("video")) {
            result.width = stream.value(QStringLiteral("width")).toInt();
            result.height = stream.value(QStringLiteral("height")).toInt();
            result.pixelFormat = stream.value(QStringLiteral("pix_fmt")).toString();
            result.colorSpace = stream.value(QStringLiteral("color_space")).toString(QStringLiteral("unknown"));
            result.colorRange = stream.value(QStringLiteral("color_range")).toString(QStringLiteral("unknown"));
            result.frameRate = stream.value(QStringLiteral("r_frame_rate")).toString();
            result.videoSeconds = seconds;
        } else if (type == QLatin1String("audio")) {
            // ffprobe gives sample_rate as a string but channels as a number, hence the two
            // different reads.
            result.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
            result.channels = stream.value(QStringLiteral("channels")).toInt();
            result.audioSeconds = seconds;
        }
    }
    result.ok = true;
    return result;
}

} // namespace ExportTestSupport
