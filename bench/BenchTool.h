#pragma once

#include "Engine/AVEditor/QMAVRenderSnapshot.h"

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

/**
 * @brief The commands of ovrin-bench that read projects and media: one
 * picture of a project, every picture of a project (timed), a probe, a seek.
 *
 * Each answers a JSON object for standard output, or false with a message.
 * Projects are opened through QMTrackManager as the editor opens them.
 */
class BenchTool
{
public:
    /** @brief "1280x720" as a size; an empty size for anything else. */
    static QSize parseSize(const QString &text);

    /** @brief Opens @p projectPath and takes a snapshot of it (picture layers in track order). */
    static QMAVRenderSnapshotPtr openProject(const QString &projectPath, QString *error);

    /** @brief The picture of @p projectPath at @p seconds, written as a PNG to @p outPath. */
    static bool frame(const QString &projectPath, double seconds, const QString &outPath, QSize size,
                      QJsonObject *result, QString *error);
    /** @brief Composes every picture at 30 per second, without encoding; frames, seconds, fps. */
    static bool render(const QString &projectPath, QSize size, QJsonObject *result, QString *error);
    /** @brief What the media probe says about @p mediaPath. */
    static bool probe(const QString &mediaPath, QJsonObject *result, QString *error);
    /** @brief One accurate seek into @p mediaPath from a freshly opened file: the time it took. */
    static bool seek(const QString &mediaPath, double seconds, QJsonObject *result, QString *error);

    /** @brief A number of /proc/self/status ("VmRSS", "VmHWM" in kilobytes, "Threads"); -1 when unread. */
    static qint64 processStatusField(const char *name);

    static constexpr double kFramesPerSecond = 30.0;
};
