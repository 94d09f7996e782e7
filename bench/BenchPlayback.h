#pragma once

#include <QJsonObject>
#include <QString>

/**
 * @brief The `play` command of ovrin-bench: plays a project with the
 * editor's own player on the real clock, silently, at the picture size of
 * its ratio, and counts the pictures shown and dropped.
 */
class BenchPlayback
{
public:
    /**
     * @brief Plays @p projectPath from the start for its whole length, or for
     * @p seconds when that is above 0. Answers "seconds" (wall time),
     * "frames_shown", "frames_dropped", "fps" (pictures shown per second),
     * and the picture size and length played.
     */
    static bool play(const QString &projectPath, double seconds, QJsonObject *result, QString *error);
};
