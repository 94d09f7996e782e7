/*
 * Puts the start-up recovery question to the user and reports a single yes/no answer.
 * buildInterface creates the message label and the two buttons inside the dialog body and lays
 * them out. awakeFromNib runs after that and relies on those widgets to set texts, looks and the
 * default and cancel buttons. Both buttons only dismiss the window; m_save is set only by OK, and
 * closeEvent turns it into 1 or 0, so every way of closing reports one answer.
 */
#include "Shell/QMFileRecoveryWindow.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Utils/AppSettings.h"
#include "Controls/QMDialogLook.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QMFileRecoveryWindow::QMFileRecoveryWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMFileRecoveryWindow *QMFileRecoveryWindow::showOnScreen()
{
    return dialogOnScreen<QMFileRecoveryWindow>(kSize);
}

void QMFileRecoveryWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    m_backgroundView = QMDialogLook::addBody(this, QString());
    m_titleLabel = QMDialogLook::plainLabel(m_backgroundView, 14);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_saveBtn = loadForNib<QMHoverButton>(m_backgroundView);
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    m_cancelBtn = loadForNib<QMHoverButton>(m_backgroundView);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    // Both buttons get one fixed size so the right-aligned row stays even, whatever their
    // translated titles are.
    for (QMHoverButton *button : {m_cancelBtn, m_saveBtn})
        button->setFixedSize(100, 32);
    m_saveBtn->setAction([this](QMHoverButton *) { actionForSave(); });
    m_cancelBtn->setAction([this](QMHoverButton *) { actionForCancel(); });

    auto *layout = new QVBoxLayout(m_backgroundView);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->addWidget(m_titleLabel);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_saveBtn);
    // The stretch added above pushes this button row to the bottom of the body, below a label that
    // may wrap over several lines.
    layout->addLayout(buttons);
}

void QMFileRecoveryWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    // Return activates OK and Escape activates Cancel, so keyboard answers take the same paths as
    // clicks.
    setDefaultButton(m_saveBtn);
    setCancelButton(m_cancelBtn);
    setTitle(AppSettings::GetAppLang(QStringLiteral("project_recovery")));
    m_titleLabel->setText(AppSettings::GetAppLang(QStringLiteral("project_recovery_remind")));
    m_saveBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
    m_cancelBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    QMDialogLook::applyPrimaryLook(m_saveBtn);
    QMDialogLook::applySecondaryLook(m_cancelBtn);
}

void QMFileRecoveryWindow::actionForSave()
{
    // Set before dismissWindow, because closeEvent reads this flag to pick the answer; in the
    // other order the close could report 0.
    m_save = true;
    dismissWindow();
}

void QMFileRecoveryWindow::actionForCancel()
{
    // m_save stays false here, so the close that follows reports 0, just as a title-bar close
    // would.
    dismissWindow();
}

void QMFileRecoveryWindow::closeEvent(QCloseEvent *event)
{
    // Every way of closing ends here; sendOkAction answers only the first time.
    sendOkAction(m_save ? 1 : 0);
    // The answer is sent before the base class handles the close.
    QMBaseWindow::closeEvent(event);
}
