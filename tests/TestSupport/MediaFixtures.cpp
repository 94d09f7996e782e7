#include "TestSupport/MediaFixtures.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QtDebug>

namespace MediaFixtures {

bool runFfmpeg(const QStringList &arguments, QString *errorText)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-v"),
                              QStringLiteral("error")} + arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        if (errorText)
            *errorText = QStringLiteral("ffmpeg did not finish");
        return false;
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (errorText)
        *errorText = output;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg failed:" << arguments.join(QLatin1Char(' ')) << output;
        return false;
    }
    return true;
}

static QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

static QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', 3);
}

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
    const QString source = QStringLiteral("color=c=0x%1:s=%2:r=%3")
                               .arg(color.name().mid(1), sizeText(size))
                               .arg(fps);
    return videoWithSource(folder, name, source, seconds, withAudio, fps, fps);
}

QString testPatternVideo(const QString &folder, const QString &name, double seconds, QSize size,
                         bool withAudio, int fps, int keyFrameInterval)
{
    const QString source = QStringLiteral("testsrc2=s=%1:r=%2").arg(sizeText(size)).arg(fps);
    return videoWithSource(folder, name, source, seconds, withAudio, fps, keyFrameInterval);
}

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

QString solidImage(const QString &folder, const QString &name, QColor color, QSize size)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path) ? path : QString();
}

} // namespace MediaFixtures
