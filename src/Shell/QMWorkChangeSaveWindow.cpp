/*
 * Shows a save-changes dialog with a title, a failure line that stays hidden until a save fails,
 * and the buttons Save, Don't save and Cancel, each routed to its action method. Save writes to
 * the current project file or, for an untitled project, opens a window-modal save panel whose end
 * is handled in savePanelEnded. Every write goes through saveProjectTo and the asker's m_save
 * callback. Only a written save or Don't save reaches closeWithAnswer, which closes the dialog
 * before calling m_answer. While m_savePanel is set, Save, Don't save and Cancel are all ignored,
 * so the panel must end first.
 */
#include "Shell/QMWorkChangeSaveWindow.h"

#include "Engine/AVEditor/QMAVEditTools.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Platform/Dispatch.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/QMDialogLook.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kSavedProjectExtension = QStringLiteral("ve");

// Appends ".ve" unless the path already ends with it, ignoring case: "demo" becomes "demo.ve", and
// "demo.VE" is returned as it is.
QString withProjectExtension(const QString &path)
{
    if (path.endsWith(QLatin1Char('.') + kSavedProjectExtension, Qt::CaseInsensitive))
        return path;
    return path + QLatin1Char('.') + kSavedProjectExtension;
}
} // namespace

QMWorkChangeSaveWindow::QMWorkChangeSaveWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMWorkChangeSaveWindow *QMWorkChangeSaveWindow::showOver(QWidget *supView)
{
    return dialogOver<QMWorkChangeSaveWindow>(supView, kSize);
}

void QMWorkChangeSaveWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    m_backgroundView = QMDialogLook::addBody(this, QString());
    m_titleLabel = QMDialogLook::plainLabel(m_backgroundView, 14);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The failure line is red and starts hidden; saveProjectTo shows or hides it after each save
    // attempt.
    m_failureLabel = QMDialogLook::plainLabel(m_backgroundView, 12, QColor(214, 48, 49));
    m_failureLabel->setWordWrap(true);
    m_failureLabel->hide();

    m_saveBtn = loadForNib<QMHoverButton>(m_backgroundView);
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    m_notSaveBtn = loadForNib<QMHoverButton>(m_backgroundView);
    m_notSaveBtn->setObjectName(QStringLiteral("notSaveBtn"));
    m_cancelBtn = loadForNib<QMHoverButton>(m_backgroundView);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    // All three buttons get the same fixed size, so the button row's width does not depend on the
    // translated titles.
    for (QMHoverButton *button : {m_saveBtn, m_notSaveBtn, m_cancelBtn})
        button->setFixedSize(100, 32);
    m_saveBtn->setAction([this](QMHoverButton *) { actionForSave(); });
    m_notSaveBtn->setAction([this](QMHoverButton *) { actionForNotSave(); });
    m_cancelBtn->setAction([this](QMHoverButton *) { actionForCancel(); });

    auto *layout = new QVBoxLayout(m_backgroundView);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->setSpacing(8);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_failureLabel);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Don't save sits alone on the left; the stretch pushes Cancel and Save to the right edge.
    buttons->addWidget(m_notSaveBtn);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_saveBtn);
    layout->addLayout(buttons);
}

void QMWorkChangeSaveWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    // Makes Save the default button and Cancel the cancel button of the dialog.
    setDefaultButton(m_saveBtn);
    setCancelButton(m_cancelBtn);
    // The recovery pointer is left alone here: until the project is settled
    // (saved, or its changes given up) the recovery file is its only copy.
    m_titleLabel->setText(AppSettings::GetAppLang(QStringLiteral("project_save_remind")));
    m_saveBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("save")));
    m_notSaveBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("no")));
    m_cancelBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    QMDialogLook::applyPrimaryLook(m_saveBtn);
    QMDialogLook::applySecondaryLook(m_notSaveBtn);
    QMDialogLook::applySecondaryLook(m_cancelBtn);
}

QString QMWorkChangeSaveWindow::saveFailureText() const
{
    // An empty string means either that no save has failed or that the last save succeeded,
    // because a success hides the label again; the null check covers calls made before
    // buildInterface.
    return (m_failureLabel && !m_failureLabel->isHidden()) ? m_failureLabel->text() : QString();
}

void QMWorkChangeSaveWindow::setAnswering(std::function<bool(const QString &path)> save,
                                          std::function<void(QMShellPrompts::SaveChangesAnswer)> answer)
{
    m_save = std::move(save);
    m_answer = std::move(answer);
}

void QMWorkChangeSaveWindow::closeWithAnswer(QMShellPrompts::SaveChangesAnswer answer)
{
    // The callback may outlive the dialog's close: it is taken before.
    const std::function<void(QMShellPrompts::SaveChangesAnswer)> answered = m_answer;
    dismissWindow();
    if (answered)
        answered(answer);
}

bool QMWorkChangeSaveWindow::saveProjectTo(const QString &path)
{
    // A missing save callback counts as a failed save, so the dialog stays open and shows the
    // failure.
    if (m_save && m_save(path)) {
        m_failureLabel->hide();
        return true;
    }
    QString text = AppSettings::GetAppLang(QStringLiteral("project_save_failed"));
    // Falls back to built-in English text when no translation for the key is found.
    if (text.isEmpty())
        text = QStringLiteral("The project could not be saved.");
    // The failure text and the path go on separate lines, with the path in the platform's
    // separators.
    m_failureLabel->setText(text + QLatin1Char('\n') + QDir::toNativeSeparators(path));
    m_failureLabel->show();
    return false;
}

void QMWorkChangeSaveWindow::actionForSave()
{
    // Ignores presses after the dialog is dismissed and while a save panel is already open.
    if (isDismissed() || m_savePanel)
        return;
    // A titled project has a file of its own; an untitled one asks where.
    const QString titledPath = QMTrackManager::trackManager().currentFileName();
    if (titledPath.isEmpty()) {
        runSavePanel();
        return;
    }
    if (!saveProjectTo(titledPath))
        return;
    closeWithAnswer(QMShellPrompts::SaveChangesAnswer::SavedInPlace);
}

void QMWorkChangeSaveWindow::runSavePanel()
{
    QMAVEditTools::instance().setOpenWorkType(1);
    QWidget *owner = window() != this ? window() : this;
    auto *panel = new QFileDialog(owner);
    // The panel deletes itself when closed, and the QPointer m_savePanel then becomes null on its
    // own.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setDirectory(AppSettings::desktopDir());
    panel->setNameFilter(QStringLiteral("*.") + kSavedProjectExtension);
    // The default suffix is added when the user types a bare name; withProjectExtension checks the
    // extension again later.
    panel->setDefaultSuffix(kSavedProjectExtension);
    panel->selectFile(AppSettings::sorceFileNameCount(1) + QLatin1Char('.') + kSavedProjectExtension);
    panel->setWindowModality(Qt::WindowModal);
    if (auto *main = qobject_cast<QMWindow *>(owner))
        main->placeSheet(panel);
    // The connection has this dialog as its context, so the handler is not called once the dialog
    // is gone.
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        returnKeyboardTo(this, panel);
        const QStringList chosen = panel->selectedFiles();
        savePanelEnded(result, chosen.isEmpty() ? QString() : chosen.constFirst());
    });
    // Set before open, so the guards in the three action methods already see an open panel.
    m_savePanel = panel;
    panel->open();
}

void QMWorkChangeSaveWindow::savePanelEnded(int result, const QString &path)
{
    // Cleared first, so that after a failed save the user can press Save again and get a new
    // panel.
    m_savePanel = nullptr;
    if (isDismissed())
        return;
    if (result != QDialog::Accepted || path.isEmpty()) {
        // The project stays unsaved and the follow-up is dropped.
        dismissWindow();
        return;
    }
    // For example "~/Desktop/demo" is saved as "~/Desktop/demo.ve". On a failed save the dialog
    // stays open with the panel closed.
    if (!saveProjectTo(withProjectExtension(path)))
        return;
    closeWithAnswer(QMShellPrompts::SaveChangesAnswer::SavedAs);
}

void QMWorkChangeSaveWindow::actionForNotSave()
{
    if (isDismissed() || m_savePanel || m_notSavePending)
        return;
    // Blocks a second press from queuing a second Declined answer before the first one has run.
    m_notSavePending = true;
    // The answer is deferred through dispatchAsyncMain. The isDismissed check drops it if the
    // dialog has closed in the meantime.
    dispatchAsyncMain(this, [this] {
        m_notSavePending = false;
        if (isDismissed())
            return;
        closeWithAnswer(QMShellPrompts::SaveChangesAnswer::Declined);
    });
}

void QMWorkChangeSaveWindow::actionForCancel()
{
    // Cancel does nothing while the save panel is open; otherwise it closes the dialog without
    // calling the answer callback.
    if (m_savePanel)
        return;
    dismissWindow();
}
