#pragma once

#include "Shell/QMShellDecisions.h"

#include <QObject>

#include <functional>

class QMProjectSession;
class QWidget;

/**
 * @brief What the program's windows and their menus ask of the application:
 * the project session, the editor window, hiding the program and ending it.
 *
 * The application delegate implements it and hands it to every window it
 * makes, at construction; a window passes it on to the windows and the menu
 * bar it makes itself. A window made without one uses
 * QMStandaloneShellHost, a window on its own (it minimises instead of hiding,
 * and nothing ends the program); tests give it a fake. The windows hold it
 * through a QPointer, so a host that goes first is simply gone.
 * Main thread only.
 */
class QMShellHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /** @brief The one owner of opening, saving, new projects and the quit question. */
    virtual QMProjectSession &session() = 0;
    /** @brief The editor window, whoever made it; null before there is one. */
    virtual QWidget *editorWindow() const = 0;
    /** @brief The editor window shown, made first when there is none (the start window hands over). */
    virtual QWidget *showEditorWindow() = 0;
    /** @brief The editor window @p window has finished loading. */
    virtual void mainWindowDidLoad(QWidget *window) = 0;
    /** @brief The start window @p window has loaded; @p handOver replaces it by the editor window. */
    virtual void startWindowDidLoad(QWidget *window, std::function<void()> handOver) = 0;
    /** @brief Hides the program's windows (to the tray, or minimised). */
    virtual void hideApplication() = 0;
    /** @brief Asks to end the program; true when it ends. */
    virtual bool requestTermination(QMShellDecisions::TerminationSource source) = 0;
    /** @brief requestTermination() on the next turn of the event loop. */
    virtual void requestTerminationSoon(QMShellDecisions::TerminationSource source) = 0;
    /**
     * @brief While an export runs: asks whether to stop it; after a yes the
     * export is stopped and @p afterStop runs. False when no export runs.
     */
    virtual bool askToStopExport(std::function<void()> afterStop) = 0;
};
