#include "Shell/QMDefaultShellPrompts.h"

#include "Widgets/QMWhenShown.h"
#include "Shell/QMFileRecoveryWindow.h"
#include "Shell/QMShellMessageWindow.h"
#include "Shell/QMWorkChangeSaveWindow.h"
#include "Utils/ToolLog.h"

#include <QApplication>

QWidget *QMDefaultShellPrompts::showRecoveryQuestion(std::function<void(int result)> answer)
{
    QMFileRecoveryWindow *window = QMFileRecoveryWindow::showOnScreen();
    window->setOkAction([answer = std::move(answer)](int result) {
        if (answer)
            answer(result == 1 ? 1 : 0);
    });
    // Made key once more when it is on screen, after what its show queued.
    QMWhenShown::run(window, window, [window] { window->makeKeyWindow(); });
    return window;
}

void QMDefaultShellPrompts::showSaveChanges(QWidget *mainWindow, const SaveChangesRequest &request)
{
    // The question on screen keeps what it was asked for: its answer must not
    // start something other than what the user read when they chose.
    if (QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(mainWindow)) {
        ToolLog(QStringLiteral("save-changes question already open; later request dropped"));
        return;
    }
    QMWorkChangeSaveWindow *dialog = QMWorkChangeSaveWindow::showOver(mainWindow);
    if (!dialog)
        return;
    dialog->setAnswering(request.save, request.answer);
    dialog->setOpenNewProject(request.openNewProject);
    dialog->setOpenNewUrl(request.openNewUrl);
    if (request.preViewRatio >= 0)
        dialog->setPreViewRatio(request.preViewRatio);
}

namespace {

// Over the window asked for, else over the program's window in front (the
// start window before there is an editor); free-standing when none is shown.
QMShellMessageWindow *showText(QWidget *window, const QString &text)
{
    if (!window || !window->isVisible())
        window = qobject_cast<QMWindow *>(QApplication::activeWindow());
    if (window && window->isVisible())
        return QMShellMessageWindow::showOver(window, text);
    return QMShellMessageWindow::showFreeStanding(text);
}

} // namespace

void QMDefaultShellPrompts::showMessage(QWidget *window, const QString &text)
{
    showText(window, text);
}

void QMDefaultShellPrompts::askQuestion(QWidget *window, const QString &text, std::function<void(bool yes)> answer)
{
    showText(window, text)->setQuestion(std::move(answer));
}
