#pragma once

#include "Shell/QMShellDecisions.h"
#include "Timeline/Project/QMProjectFile.h"

#include <QObject>
#include <QString>

#include <memory>

class QMMainWindow;

/**
 * @brief What the program's windows ask of the application: the editor
 * window, the hand-over of a project from the start window, hiding the
 * program and ending it.
 *
 * The application delegate implements it and hands it to every window it
 * makes, at construction; a window passes it on to the windows it makes
 * itself. A window made without one works on its own (it minimises instead of
 * hiding, and nothing ends the program); tests give it a fake. The windows
 * hold it through a QPointer, so a host that goes first is simply gone.
 * Main thread only.
 */
class QMShellHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /** @brief The editor window, whoever made it; null before there is one. */
    virtual QMMainWindow *mainWindow() const = 0;
    /** @brief The editor window @p window has finished loading. */
    virtual void mainWindowDidLoad(QMMainWindow *window) = 0;
    /** @brief The start window hands over to open @p path, already read into @p decoded. */
    virtual void openProjectFromStartWindow(const QString &path, std::shared_ptr<QMProjectFile::Contents> decoded) = 0;
    /** @brief Hides the program's windows (to the tray, or minimised). */
    virtual void hideApplication() = 0;
    /** @brief Asks to end the program; true when it ends. */
    virtual bool requestTermination(QMShellDecisions::TerminationSource source) = 0;
    /** @brief requestTermination() on the next turn of the event loop. */
    virtual void requestTerminationSoon(QMShellDecisions::TerminationSource source) = 0;
};
