/*
 * Owns one dialog, made lazily by makeWindow(), and shows it window-modal on the top-level window
 * of a given widget. The end of the dialog is reported twice, first to the
 * sheetDidEnd_returnCode_contextInfo hook and then through the sheetEnded signal.
 */
#include "Utils/Controls/QMBaseSheetController.h"

#include <QDialog>

QMBaseSheetController::QMBaseSheetController(QObject *parent)
    : QObject(parent)
{
}

QMBaseSheetController::~QMBaseSheetController()
{
    // The sheet is parented to the window it was shown on; it goes with the controller.
    delete m_window.data();
}

QDialog *QMBaseSheetController::makeWindow()
{
    // window() calls this only while no dialog exists.
    return new QDialog;
}

QDialog *QMBaseSheetController::window()
{
    if (!m_window) {
        m_window = makeWindow();
        // Connected once, when the dialog is made, so each finish runs the hook and then emits
        // sheetEnded.
        connect(m_window, &QDialog::finished, this, [this](int code) {
            if (m_window)
                sheetDidEnd_returnCode_contextInfo(m_window, code, nullptr);
            emit sheetEnded(code);
        });
    }
    return m_window;
}

void QMBaseSheetController::beginSheetModalForWindow(QWidget *window)
{
    if (!window)
        return;
    QDialog *sheet = this->window();
    QWidget *host = window->window();
    // setParent hides a widget, so the sheet is reparented only when the host differs. The
    // Qt::Dialog flag keeps it a window of its own rather than a child widget.
    if (sheet->parentWidget() != host)
        sheet->setParent(host, sheet->windowFlags() | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void QMBaseSheetController::endSheet(int returnCode)
{
    // Ending a sheet that is not shown does nothing, so finished is not emitted a second time.
    if (m_window && m_window->isVisible())
        m_window->done(returnCode);
}

bool QMBaseSheetController::isSheetOpen() const
{
    return m_window && m_window->isVisible();
}

void QMBaseSheetController::sheetDidEnd_returnCode_contextInfo(QDialog *sheet, int, void *)
{
    if (sheet)
        sheet->hide();
}
