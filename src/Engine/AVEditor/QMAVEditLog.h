#pragma once

#include <QLoggingCategory>
#include <QString>

/** @brief Log category of the engine's model and builder ("ovrin.engine"). */
Q_DECLARE_LOGGING_CATEGORY(lcAVEditor)
/** @brief Log category of the engine's renderer ("ovrin.engine.render"). */
Q_DECLARE_LOGGING_CATEGORY(lcAVRender)

/**
 * @brief The engine's two log files: the edit log and the renderer's log.
 *
 * The main window hands over the paths ("editLog.log" and "openGlLog.log"
 * beside the program's own log) before the renderer starts. Every line also
 * goes to its logging category; until a path is set a line goes to the
 * category only. Lines are appended as "[yyyy-MM-dd HH:mm:ss] text".
 * Thread-safe: render threads log too.
 */
class QMAVEditLog
{
public:
    static void setEditLogPath(const QString &path);
    static QString editLogPath();
    static void setOpenGLLogPath(const QString &path);
    static QString openGLLogPath();

    /** @brief Writes one line of the model and builder. */
    static void editLog(const QString &line);
    /** @brief Writes one line of the renderer. */
    static void openGLLog(const QString &line);

    /** @brief Tests: forgets both paths. */
    static void resetForTests();
};
