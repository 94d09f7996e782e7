#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

/**
 * @brief Small media files made at test time with the ffmpeg command.
 *
 * Every maker returns the path it wrote, or an empty text when ffmpeg failed
 * (the failure is printed). Files are written below the given folder.
 */
namespace MediaFixtures {

/** @brief Runs ffmpeg with the given arguments (after "-y -v error"); true on success. */
bool runFfmpeg(const QStringList &arguments, QString *errorText = nullptr);

/** @brief An H.264 clip of a solid colour; with a 440 Hz tone when @p withAudio. */
QString solidVideo(const QString &folder, const QString &name, QColor color, double seconds,
                   QSize size = QSize(320, 240), bool withAudio = true, int fps = 30);

/** @brief An H.264 clip of FFmpeg's moving test pattern. */
QString testPatternVideo(const QString &folder, const QString &name, double seconds,
                         QSize size = QSize(320, 240), bool withAudio = true, int fps = 30,
                         int keyFrameInterval = 30);

/** @brief A sine tone (AAC in .m4a, PCM in .wav, by the name's extension). */
QString tone(const QString &folder, const QString &name, double seconds, int frequency = 440,
             int sampleRate = 48000, int channels = 2);

/** @brief A still picture of one colour (format by the name's extension). */
QString solidImage(const QString &folder, const QString &name, QColor color, QSize size = QSize(64, 48));

} // namespace MediaFixtures
