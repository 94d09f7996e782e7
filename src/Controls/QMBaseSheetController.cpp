#include "Controls/QMBaseSheetController.h"

#include "Widgets/QMWindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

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
    return new QDialog;
}

QDialog *QMBaseSheetController::window()
{
    if (!m_window) {
        m_window = makeWindow();
        m_window->installEventFilter(this);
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
    if (sheet->parentWidget() != host)
        sheet->setParent(host, sheet->windowFlags() | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void QMBaseSheetController::endSheet(int returnCode)
{
    if (m_window && m_window->isVisible())
        m_window->done(returnCode);
}

bool QMBaseSheetController::isSheetOpen() const
{
    return m_window && m_window->isVisible();
}

void QMBaseSheetController::sheetDidEnd_returnCode_contextInfo(QDialog *sheet, int, void *)
{
    if (!sheet)
        return;
    sheet->hide();
    // The window the sheet hung on takes the keyboard back, so its shortcuts
    // work without a click first.
    QMWindow::returnKeyboardTo(sheet->parentWidget(), sheet);
}

bool QMBaseSheetController::eventFilter(QObject *watched, QEvent *event)
{
    // Keys that no control of the sheet took reach the sheet itself, before
    // the dialog's own handling (which knows only push buttons).
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    QAbstractButton *button = nullptr;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        button = sheetDefaultButton();
    else if (key->key() == Qt::Key_Escape)
        button = sheetCancelButton();
    else
        return false;
    if (!button)
        return false; // Esc: the dialog rejects and the sheet ends
    if (button->isEnabled() && button->isVisibleTo(m_window))
        button->click();
    return true;
}
