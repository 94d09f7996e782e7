#include "Shell/QMShellMessageWindow.h"

#include "Engine/Widgets/QMColorView.h"
#include "Engine/Widgets/QMHoverButton.h"
#include "Utils/AppSettings.h"
#include "Utils/Controls/QMDialogLook.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

QMShellMessageWindow::QMShellMessageWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMShellMessageWindow *QMShellMessageWindow::showOver(QWidget *supView, const QString &text)
{
    auto *panel = windowWithSupView_withFram_withMaskColor<QMShellMessageWindow>(
        supView, QRectF(QPointF(), kSize), defaultMaskColor());
    if (!panel)
        return showFreeStanding(text);
    panel->minButton()->hide();
    panel->zoomButton()->hide();
    panel->setText(text);
    return panel;
}

QMShellMessageWindow *QMShellMessageWindow::showFreeStanding(const QString &text)
{
    auto *panel = loadForNib<QMShellMessageWindow>(nullptr);
    panel->minButton()->hide();
    panel->zoomButton()->hide();
    panel->setText(text);
    QRect frame(QPoint(), kSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    panel->setFrame_display(frame, true);
    panel->show();
    panel->makeKeyWindow();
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
    m_okBtn->setAction([this](QMHoverButton *) { dismissWindow(); });

    auto *layout = new QVBoxLayout(m_backgroundView);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->addWidget(m_textLabel);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okBtn);
    layout->addLayout(buttons);
}

void QMShellMessageWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    m_okBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
    QMDialogLook::applyPrimaryLook(m_okBtn);
}

void QMShellMessageWindow::setText(const QString &text)
{
    m_textLabel->setText(text);
}

QString QMShellMessageWindow::text() const
{
    return m_textLabel->text();
}
