/*
 * Builds media files for tests, mostly by running the ffmpeg command line through runFfmpeg with
 * lavfi sources such as colour fields, test patterns, sine tones and expressions, and in a few
 * cases by patching or cutting the bytes ffmpeg wrote. Each maker creates its folder, places the
 * file there under the given name, and returns the path, or an empty string when ffmpeg, ffprobe
 * or a patch fails. The byte patches share rewrite, which reads the whole file, lets a lambda
 * change it, and writes it back. truncatedVideo asks ffprobe where the packets lie before cutting.
 * No state is kept between calls.
 */
#include "TestSupport/MediaFixtures.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtEndian>

#include <functional>
#include <QtDebug>

namespace MediaFixtures {

// The -y, -nostdin and "-v error" added in front make ffmpeg overwrite any file already at the
// path, never wait for input, and print only errors. With the channels merged, readAll holds both
// outputs. @p errorText, when given, receives that output on success as well as on failure.
bool runFfmpeg(const QStringList &arguments, QString *errorText)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-v"),
                              QStringLiteral("error")} + arguments);
    // waitForFinished also returns false when the process could not start at all, so a missing
    // ffmpeg is reported as "did not finish" too, not only a run past 120 seconds.
    if (!process.waitForFinished(120000)) {
        process.kill();
        if (errorText)
            *errorText = QStringLiteral("ffmpeg did not finish");
        return false;
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (errorText)
        *errorText = output;
    // A crash counts as failure even if the exit code happens to be 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg failed:" << arguments.join(QLatin1Char(' ')) << output;
        return false;
    }
    return true;
}

// QSize(320, 240) gives "320x240", the size form ffmpeg filters take.
static QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

static QString secondsText(double seconds)
{
    // Three decimals, so 1.5 becomes "1.500" and anything under 0.0005 becomes "0.000".
    return QString::number(seconds, 'f', 3);
}

// Video from the lavfi @p videoSource, with an optional second input of a 440 Hz sine at 48 kHz
// lasting the same time, encoded as stereo AAC. The -t limits the output to @p seconds, and -g
// sets the largest distance between key frames in frames. The inputs come before the output
// options and the path comes last, as ffmpeg reads them in order.
static QString videoWithSource(const QString &folder, const QString &name, const QString &videoSource,
                               double seconds, bool withAudio, int fps, int keyFrameInterval)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), videoSource};
    if (withAudio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(secondsText(seconds));
    args << QStringLiteral("-t") << secondsText(seconds) << QStringLiteral("-r") << QString::number(fps)
         << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-g") << QString::number(keyFrameInterval);
    if (withAudio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ac") << QStringLiteral("2");
    args << path;
    return runFfmpeg(args) ? path : QString();
}

QString solidVideo(const QString &folder, const QString &name, QColor color, double seconds, QSize size,
                   bool withAudio, int fps)
{
    // QColor::name() gives "#rrggbb". Dropping the '#' and prefixing 0x gives the hex form the
    // color source accepts.
    const QString source = QStringLiteral("color=c=0x%1:s=%2:r=%3")
                               .arg(color.name().mid(1), sizeText(size))
                               .arg(fps);
    // The key frame interval equals @p fps, so there is one key frame per second; at 30 fps that
    // is -g 30.
    return videoWithSource(folder, name, source, seconds, withAudio, fps, fps);
}

QString testPatternVideo(const QString &folder, const QString &name, double seconds, QSize size,
                         bool withAudio, int fps, int keyFrameInterval)
{
    const QString source = QStringLiteral("testsrc2=s=%1:r=%2").arg(sizeText(size)).arg(fps);
    return videoWithSource(folder, name, source, seconds, withAudio, fps, keyFrameInterval);
}

// AAC is named only for .m4a and .aac. For other extensions ffmpeg picks the codec from the
// extension itself.
QString tone(const QString &folder, const QString &name, double seconds, int frequency, int sampleRate,
             int channels)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                         .arg(frequency)
                         .arg(sampleRate)
                         .arg(secondsText(seconds)),
                     QStringLiteral("-ac"), QString::number(channels)};
    if (path.endsWith(QLatin1String(".m4a"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".aac"), Qt::CaseInsensitive))
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    args << path;
    return runFfmpeg(args) ? path : QString();
}

// No ffmpeg is involved here. QImage chooses the file format from the name's extension, and a
// failed save yields an empty string.
QString solidImage(const QString &folder, const QString &name, QColor color, QSize size)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path) ? path : QString();
}

// -bf 3 lets up to three B-frames stand between references, so decode order differs from display
// order. Setting keyint_min equal to -g and sc_threshold to 0 stops key frames from being placed
// at scene cuts, so one falls exactly every @p keyFrameInterval frames.
QString reorderedPatternVideo(const QString &folder, const QString &name, double seconds, QSize size, int fps,
                              int keyFrameInterval)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    const QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=s=%1:r=%2").arg(sizeText(size)).arg(fps),
                           QStringLiteral("-t"), secondsText(seconds), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                           QStringLiteral("-bf"), QStringLiteral("3"), QStringLiteral("-g"),
                           QString::number(keyFrameInterval), QStringLiteral("-keyint_min"),
                           QString::number(keyFrameInterval), QStringLiteral("-sc_threshold"),
                           QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path};
    return runFfmpeg(args) ? path : QString();
}

// Two seconds at 30 fps give 60 frames. setpts adds @p gapSeconds to every frame whose index N is
// at least gapAfter + 1. With gapAfter 29 and a gap of 1.0, frame 29 stays at 0.967 s, while frame
// 30 moves from 1.000 s to 2.000 s. The "\\," escapes the comma inside the filter expression.
QString timestampGapVideo(const QString &folder, const QString &name, int gapAfter, double gapSeconds, QSize size)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    const QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=s=%1:r=30:d=2").arg(sizeText(size)), QStringLiteral("-vf"),
                           QStringLiteral("setpts=PTS+gte(N\\,%1)*%2/TB").arg(gapAfter + 1).arg(secondsText(gapSeconds)),
                           QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                           QStringLiteral("-x264-params"),
                           QStringLiteral("bframes=3:b-adapt=0:b-pyramid=none:keyint=300:min-keyint=300:scenecut=0"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path};
    return runFfmpeg(args) ? path : QString();
}

QString rotatedVideo(const QString &folder, const QString &name, int rotationDegrees, double seconds, QSize size)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // The first encode goes to this side file, which is removed afterwards whether or not either
    // step succeeded.
    const QString plain = QDir(folder).filePath(QStringLiteral("unrotated-") + name);
    // Each coloured band is half the height: a red one on top and a blue one below, stacked into
    // one picture.
    const QString half = sizeText(QSize(size.width(), size.height() / 2));
    const QString graph = QStringLiteral("color=c=red:s=%1:r=30:d=%2[top];color=c=blue:s=%1:r=30:d=%2[bottom];"
                                         "[top][bottom]vstack[v]")
                              .arg(half, secondsText(seconds));
    const QStringList encode{QStringLiteral("-filter_complex"), graph, QStringLiteral("-map"),
                             QStringLiteral("[v]"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                             QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                             QStringLiteral("yuv420p"), plain};
    // The rotate tag becomes a display matrix only when the stream is copied.
    const QStringList tag{QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                          QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(rotationDegrees), path};
    // The tagging pass runs only if the encode succeeded.
    const bool ok = runFfmpeg(encode) && runFfmpeg(tag);
    QFile::remove(plain);
    return ok ? path : QString();
}

QString animatedGif(const QString &folder, const QString &name, QColor first, QColor second, QSize size)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // Two clips of 0.2 s at 10 fps give two frames each, so the concatenation holds four frames:
    // two of @p first followed by two of @p second.
    const QString graph = QStringLiteral("color=c=0x%1:s=%3:r=10:d=0.2[a];color=c=0x%2:s=%3:r=10:d=0.2[b];"
                                         "[a][b]concat=n=2:v=1:a=0[v]")
                              .arg(first.name().mid(1), second.name().mid(1), sizeText(size));
    // rgb8 keeps pure colours; left alone, ffmpeg would choose grey for a plain colour source.
    const QStringList args{QStringLiteral("-filter_complex"), graph, QStringLiteral("-map"),
                           QStringLiteral("[v]"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb8"), path};
    return runFfmpeg(args) ? path : QString();
}

QString animatedPng(const QString &folder, const QString &name, QColor first, QColor second, QSize size)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    const QString graph = QStringLiteral("color=c=0x%1:s=%3:r=10:d=0.2[a];color=c=0x%2:s=%3:r=10:d=0.2[b];"
                                         "[a][b]concat=n=2:v=1:a=0[v]")
                              .arg(first.name().mid(1), second.name().mid(1), sizeText(size));
    // The same four-frame graph as animatedGif, kept as rgb24 and written with the apng muxer.
    const QStringList args{QStringLiteral("-filter_complex"), graph, QStringLiteral("-map"), QStringLiteral("[v]"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-f"),
                           QStringLiteral("apng"), path};
    return runFfmpeg(args) ? path : QString();
}

// 192k AAC for .m4a and .mp4, 192k MP3 for .mp3. Any other extension gets no codec arguments,
// leaving the choice to ffmpeg.
static QStringList audioCodecArguments(const QString &path)
{
    if (path.endsWith(QLatin1String(".m4a"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
        return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    if (path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    return {};
}

QString audioExpression(const QString &folder, const QString &name, const QString &expression, double seconds,
                        int sampleRate, int channels)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // One expression per channel, so every channel carries the signal at full level;
    // an expression that lists its channels ("left|right") is taken as it is.
    QStringList perChannel;
    // For "sin(2*PI*440*t)" with @p channels 2 the joined list is
    // "sin(2*PI*440*t)|sin(2*PI*440*t)". A channel count of 0 or less still yields one channel.
    if (expression.contains(QLatin1Char('|')))
        perChannel << expression;
    else
        for (int i = 0; i < std::max(1, channels); ++i)
            perChannel << expression;
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=%1:s=%2:d=%3")
                         .arg(perChannel.join(QLatin1Char('|')))
                         .arg(sampleRate)
                         .arg(secondsText(seconds))};
    args << audioCodecArguments(path) << path;
    return runFfmpeg(args) ? path : QString();
}

QString audioWithArtwork(const QString &folder, const QString &name, QColor color, double seconds,
                         QSize artworkSize)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // The colour source yields a single frame (-frames:v 1) encoded as PNG and marked
    // attached_pic, so the file carries cover art beside an AAC sine track.
    const QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(secondsText(seconds)),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("color=c=0x%1:s=%2:d=0.1").arg(color.name().mid(1), sizeText(artworkSize)),
                           QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"),
                           QStringLiteral("1:v"), QStringLiteral("-frames:v"), QStringLiteral("1"),
                           QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:v"),
                           QStringLiteral("png"), QStringLiteral("-disposition:v:0"),
                           QStringLiteral("attached_pic"), path};
    return runFfmpeg(args) ? path : QString();
}

QString truncatedVideo(const QString &folder, const QString &name, double promisedSeconds, double keptSeconds,
                       bool indexFirst)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // 160x120 at 25 fps with a key frame every 25 frames, encoded for the full @p promisedSeconds.
    // faststart moves the index to the front of the file.
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=s=160x120:r=25"), QStringLiteral("-t"), secondsText(promisedSeconds),
                     QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                     QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                     QStringLiteral("-g"), QStringLiteral("25")};
    if (indexFirst)
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    args << path;
    if (!runFfmpeg(args))
        return {};
    // Where the last picture before the kept length ends, from the packets' places in the file.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                            QStringLiteral("packet=pts_time,pos,size"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        qWarning() << "ffprobe failed on" << path;
        return {};
    }
    qint64 cut = 0;
    // Each ffprobe line reads "pts_time,pos,size". The empty last line and any other short line
    // are skipped. cut becomes the furthest end byte (pos + size) of any packet shown before
    // keptSeconds - 0.02. With keptSeconds 1.0 the frame at 0.96 s counts, but the one at 1.00 s
    // does not.
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 3)
            continue;
        const double pts = fields.at(0).toDouble();
        if (pts < keptSeconds - 0.02)
            cut = std::max(cut, fields.at(2).toLongLong() + fields.at(1).toLongLong());
    }
    QFile file(path);
    // cut stays 0 when no packet qualifies, for example when keptSeconds is 0.02 or less; then
    // nothing is written and an empty path is returned. Without the index in front, the file is
    // cut to half of that byte count.
    if (cut <= 0 || !file.resize(indexFirst ? cut : cut / 2))
        return {};
    return path;
}

// If @p change returns false the file is left as it was. After writing from the start, the resize
// drops any old tail when the changed bytes are shorter.
static bool rewrite(const QString &path, const std::function<bool(QByteArray &)> &change)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (!change(bytes))
        return false;
    return file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size());
}

QString mp3ClaimingFrames(const QString &folder, const QString &name, double seconds, quint32 claimedFrames)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    const QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(secondsText(seconds)),
                           QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                           QStringLiteral("-b:a"), QStringLiteral("128k"), path};
    if (!runFfmpeg(args))
        return {};
    // A claimedFrames of 0 leaves the file as ffmpeg encoded it.
    if (claimedFrames == 0)
        return path;
    // The header of a constant-rate file is "Info" (a variable-rate one's "Xing"): the tag, four
    // bytes of flags (bit 0: the frame count follows), the count, big-endian.
    const bool patched = rewrite(path, [claimedFrames](QByteArray &bytes) {
        // The first "Info" or "Xing" anywhere in the file is taken. The flags occupy bytes at+4 to
        // at+7 big-endian, so bit 0 lives in byte at+7, and the count fills at+8 to at+11. That is
        // why at + 12 must fit, and why a header without the frame-count bit fails the patch.
        qsizetype at = bytes.indexOf("Info");
        if (at < 0)
            at = bytes.indexOf("Xing");
        if (at < 0 || at + 12 > bytes.size() || !(bytes.at(at + 7) & 1))
            return false;
        qToBigEndian(claimedFrames, bytes.data() + at + 8);
        return true;
    });
    return patched ? path : QString();
}

QString aiffClaimingRate(const QString &folder, const QString &name, double seconds, quint32 claimedRate)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    const QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=8000:duration=%1").arg(secondsText(seconds)),
                           QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16be"),
                           path};
    // A claimedRate of 0 returns an empty string even though the file was written.
    if (!runFfmpeg(args) || claimedRate == 0)
        return {};
    // "COMM", its size, channels (2 bytes), sample frames (4), sample size (2), then the rate as
    // an 80-bit extended number: sign and exponent (2 bytes), a 64-bit mantissa whose top bit is
    // the integer bit.
    const bool patched = rewrite(path, [claimedRate](QByteArray &bytes) {
        const qsizetype at = bytes.indexOf("COMM");
        // Offsets from the tag: size at+4, channels at+8, sample frames at+10, sample size at+14,
        // and the 10-byte rate at+16 through at+25, hence the bound at + 26.
        if (at < 0 || at + 26 > bytes.size())
            return false;
        // This finds the highest set bit of claimedRate, and the loop ends because the rate is
        // nonzero here. For 44100 the highest bit is 15, so the stored exponent is 16383 + 15 =
        // 16398. The mantissa is 44100 shifted left by 48, which puts that highest bit in the top
        // position as the integer bit.
        int exponent = 31;
        while (!(claimedRate & (quint32(1) << exponent)))
            --exponent;
        const quint16 signAndExponent = quint16(16383 + exponent);
        const quint64 mantissa = quint64(claimedRate) << (63 - exponent);
        qToBigEndian(signAndExponent, bytes.data() + at + 16);
        qToBigEndian(mantissa, bytes.data() + at + 18);
        return true;
    });
    return patched ? path : QString();
}

bool cutWavData(const QString &path, qint64 keptBytes, bool headerFollows)
{
    return rewrite(path, [keptBytes, headerFollows](QByteArray &bytes) {
        // Chunks after "RIFF", its size and "WAVE": a tag, a little-endian size, the data.
        qsizetype at = 12;
        // This skips each chunk by its stated size until the "data" tag. A size that runs past the
        // end leaves the loop and fails the patch.
        while (at + 8 <= bytes.size() && bytes.mid(at, 4) != "data")
            at += 8 + qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (at + 8 > bytes.size())
            return false;
        // No more than the data bytes actually present can be kept.
        const qint64 kept = std::min<qint64>(keptBytes, bytes.size() - at - 8);
        if (headerFollows) {
            // The data chunk's size becomes kept, and the RIFF size becomes at + kept: the new
            // file length, at + 8 + kept, minus the 8 bytes of "RIFF" and its size field. Without
            // @p headerFollows the header still claims the sizes it had before the cut.
            qToLittleEndian(quint32(kept), bytes.data() + at + 4);
            qToLittleEndian(quint32(at + kept), bytes.data() + 4);
        }
        bytes.truncate(at + 8 + kept);
        return true;
    });
}

} // namespace MediaFixtures
