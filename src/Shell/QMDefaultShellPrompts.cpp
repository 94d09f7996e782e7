#include "Shell/QMDefaultShellPrompts.h"

#include "Platform/Dispatch.h"
#include "Shell/QMFileRecoveryWindow.h"
#include "Shell/QMShellMessageWindow.h"
#include "Shell/QMWorkChangeSaveWindow.h"

QWidget *QMDefaultShellPrompts::showRecoveryQuestion(std::function<void(int result)> answer)
{
    QMFileRecoveryWindow *window = QMFileRecoveryWindow::showOnScreen();
    window->setOkAction([answer = std::move(answer)](int result) {
        if (answer)
            answer(result == 1 ? 1 : 0);
    });
    // Made key once more when the windows of the launch have settled.
    const QPointer<QMFileRecoveryWindow> shown(window);
    dispatchAfter(0.2, window, [shown] {
        if (shown)
            shown->makeKeyWindow();
    });
    return window;
}

void QMDefaultShellPrompts::showSaveChanges(QWidget *mainWindow, const SaveChangesRequest &request)
{
    QMWorkChangeSaveWindow *dialog = QMWorkChangeSaveWindow::showOver(mainWindow);
    if (!dialog)
        return;
    dialog->setOpenNewProject(request.openNewProject);
    dialog->setOpenNewUrl(request.openNewUrl);
    if (request.preViewRatio >= 0)
        dialog->setPreViewRatio(request.preViewRatio);
}

void QMDefaultShellPrompts::showMessage(QWidget *window, const QString &text)
{
    if (window && window->isVisible())
        QMShellMessageWindow::showOver(window, text);
    else
        QMShellMessageWindow::showFreeStanding(text);
}
