/*
 * Builds and drives the missing-file dialog. showForPath opens it over a window and stores the
 * path, then buildInterface and awakeFromNib make and style the title, the path label and the OK
 * button. clickForSure closes the dialog and posts the path. The path label is shortened again
 * whenever it is resized, through the event filter installed on it, because its real width is
 * known only after layout.
 */
#include "Controls/QMDeleteFileWindow.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"
#include "Controls/QMDialogLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QMDeleteFileWindow::QMDeleteFileWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMDeleteFileWindow *QMDeleteFileWindow::showForPath(QWidget *supView, const QString &path)
{
    // A null result from dialogOver is passed on, and no path is stored.
    auto *panel = dialogOver<QMDeleteFileWindow>(supView, kSize);
    if (!panel)
        return nullptr;
    panel->setPathString(path);
    return panel;
}

void QMDeleteFileWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    // The title is empty, so the frame shows no title text above the body.
    m_bgView = QMDialogLook::addBody(this, QString());
    m_bgView->setObjectName(QStringLiteral("bgView"));

    m_titleLabel = QMDialogLook::plainLabel(m_bgView, 14);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pathLabel = QMDialogLook::plainLabel(m_bgView, 12, QColor(120, 120, 120));
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label shows as much of the path as its width allows; its text must not widen the dialog.
    m_pathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Resizes of the label reach eventFilter, which shortens the path again for the new width.
    m_pathLabel->installEventFilter(this);
    m_sureBtn = loadForNib<QMHoverButton>(m_bgView);
    m_sureBtn->setFixedSize(100, 32);
    m_sureBtn->setAction([this](QMHoverButton *) { clickForSure(); });

    auto *layout = new QVBoxLayout(m_bgView);
    layout->setContentsMargins(30, 30, 30, 24);
    layout->setSpacing(14);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_pathLabel);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_sureBtn);
    layout->addLayout(buttons);
}

void QMDeleteFileWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    setDefaultButton(m_sureBtn);
    QMDialogLook::applyBodyLook(m_bgView);
    m_titleLabel->setText(AppSettings::GetAppLang(QStringLiteral("fileWarning")));
    m_sureBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
    QMDialogLook::applyPrimaryLook(m_sureBtn);
}

void QMDeleteFileWindow::setPathString(const QString &path)
{
    m_pathString = path;
    showPath();
}

void QMDeleteFileWindow::showPath()
{
    // Guards calls made before buildInterface has created the label.
    if (!m_pathLabel)
        return;
    // A long path is shortened in the middle, where it says least; the whole
    // path stays in the tooltip.
    const int room = qMax(0, m_pathLabel->width());
    const QFontMetrics metrics(m_pathLabel->font());
    // Before the first layout the width is 0, so the whole path is set; the resize that follows
    // shortens it to fit.
    m_pathLabel->setText(room > 0 ? metrics.elidedText(m_pathString, Qt::ElideMiddle, room) : m_pathString);
    m_pathLabel->setToolTip(m_pathString);
}

bool QMDeleteFileWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pathLabel && event->type() == QEvent::Resize)
        showPath();
    return QMBaseWindow::eventFilter(watched, event);
}

void QMDeleteFileWindow::clickForSure()
{
    // Once the dialog is dismissed, a repeated OK posts nothing, so the notification goes out at
    // most once.
    if (isDismissed())
        return;
    // The path is copied first so the value posted does not depend on what dismissing does to the
    // dialog.
    const QString path = m_pathString;
    dismissWindow();
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDeleteLibary, path);
}
