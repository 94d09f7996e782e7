/*
 * Shows a one-button message in the shell's dialog look, or, after setQuestion, a Yes/Cancel
 * question, either over a window or free-standing. buildInterface makes the label and both buttons
 * with Cancel hidden, and awakeFromNib titles OK. setQuestion retitles OK as Yes, shows Cancel and
 * stores the answer callback. Both a button press and a window close take the callback out of
 * m_answer before calling it, so it runs at most once.
 */
#include "Shell/QMShellMessageWindow.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Utils/AppSettings.h"
#include "Controls/QMDialogLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QMShellMessageWindow::QMShellMessageWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMShellMessageWindow *QMShellMessageWindow::showOver(QWidget *supView, const QString &text)
{
    // When dialogOver gives no panel, the message still appears as a window of its own instead of
    // being lost.
    auto *panel = dialogOver<QMShellMessageWindow>(supView, kSize);
    if (!panel)
        return showFreeStanding(text);
    panel->setText(text);
    return panel;
}

QMShellMessageWindow *QMShellMessageWindow::showFreeStanding(const QString &text)
{
    auto *panel = dialogOnScreen<QMShellMessageWindow>(kSize);
    panel->setText(text);
    return panel;
}

void QMShellMessageWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    setObjectName(QStringLiteral("QMShellMessageWindow"));
    m_backgroundView = QMDialogLook::addBody(this, QStringLiteral("Ovrin"));
    m_textLabel = QMDialogLook::plainLabel(m_backgroundView, 14);
    m_textLabel->setObjectName(QStringLiteral("messageText"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_okBtn = loadForNib<QMHoverButton>(m_backgroundView);
    m_okBtn->setObjectName(QStringLiteral("okBtn"));
    m_okBtn->setFixedSize(100, 32);
    m_okBtn->setAction([this](QMHoverButton *) { answer(true); });
    m_cancelBtn = loadForNib<QMHoverButton>(m_backgroundView);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelBtn->setFixedSize(100, 32);
    m_cancelBtn->setAction([this](QMHoverButton *) { answer(false); });
    // Cancel stays hidden until setQuestion, so a plain message shows only OK.
    m_cancelBtn->hide();
    // Every other way the window closes answers no.
    connect(this, &QMBaseWindow::windowClosed, this, [this] {
        // std::exchange empties m_answer, so a close after a button answer finds nothing and does
        // not answer no a second time.
        if (auto pending = std::exchange(m_answer, {}))
            pending(false);
    });

    auto *layout = new QVBoxLayout(m_backgroundView);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->addWidget(m_textLabel);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_okBtn);
    buttons->setSpacing(12);
    layout->addLayout(buttons);
}

void QMShellMessageWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    setDefaultButton(m_okBtn);
    m_okBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
    QMDialogLook::applyPrimaryLook(m_okBtn);
}

void QMShellMessageWindow::setQuestion(std::function<void(bool yes)> answer)
{
    // Replaces any earlier callback without calling it.
    m_answer = std::move(answer);
    m_okBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("yes")));
    m_cancelBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    QMDialogLook::applySecondaryLook(m_cancelBtn);
    m_cancelBtn->show();
    setCancelButton(m_cancelBtn);
}

void QMShellMessageWindow::answer(bool yes)
{
    // The window goes first, so that what the answer opens is not under it.
    auto pending = std::exchange(m_answer, {});
    // Because the callback was taken before dismissing, a close signal sent during dismissal finds
    // m_answer empty.
    dismissWindow();
    if (pending)
        pending(yes);
}

void QMShellMessageWindow::setText(const QString &text)
{
    m_textLabel->setText(text);
}

QString QMShellMessageWindow::text() const
{
    return m_textLabel->text();
}
