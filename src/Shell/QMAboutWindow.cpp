/*
 * Builds and fills the about dialog and guards the web addresses it opens. buildInterface makes
 * the labels, the address button and a hidden link line inside the dialog body and stacks them in
 * one column. awakeFromNib then fills those same widgets from translations, the app version and
 * the product address. Every address shown or opened comes from productAddress, which keeps the
 * recorded product address only when isBuildTimeAddress matches it against the three build-time
 * addresses, and gives the home page otherwise.
 */
#include "Shell/QMAboutWindow.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMUrlTextView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Platform/BuildSettings.h"
#include "Utils/AppSettings.h"
#include "Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QColor kLinkBlue(27, 141, 247);

QString cssColor(const QColor &color)
{
    // Gives "#rrggbb" for the style sheet in the version label, dropping alpha; the link blue, for
    // example, becomes "#1b8df7".
    return color.name(QColor::HexRgb);
}

// The addresses this build may open; nothing from a file or a translation joins them.
const QList<QUrl> &buildTimeAddresses()
{
    // A function-local static, built from the build settings on the first call and kept for the
    // life of the program.
    static const QList<QUrl> addresses = {QUrl(BuildSettings::webHome()),
                                          QUrl(BuildSettings::webSupport()),
                                          QUrl(BuildSettings::webFaq())};
    return addresses;
}

// "https://host" and "https://host/" name the same page; so do paths with and without a final slash.
QUrl comparable(const QUrl &url)
{
    QUrl adjusted = url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    if (adjusted.path() == QLatin1String("/"))
        adjusted.setPath(QString());
    return adjusted;
}

QString copyrightLine()
{
    return QStringLiteral("Copyright \u00A9 Corvane. All rights reserved.");
}
} // namespace

QMAboutWindow::QMAboutWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMAboutWindow *QMAboutWindow::showOver(QWidget *supView)
{
    return dialogOver<QMAboutWindow>(supView, kSize);
}

bool QMAboutWindow::isBuildTimeAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QUrl candidate = comparable(url);
    for (const QUrl &known : buildTimeAddresses()) {
        if (comparable(known) == candidate)
            return true;
    }
    return false;
}

QUrl QMAboutWindow::productAddress()
{
    const QUrl recorded(AppSettings::getCommAppInfo().urlProduct());
    // The recorded address is used only when it passes the check; an empty or foreign one yields
    // the home page.
    return isBuildTimeAddress(recorded) ? recorded : QUrl(BuildSettings::webHome());
}

QString QMAboutWindow::visitText()
{
    // Every occurrence of the first name in the translated reminder is replaced by the second; a
    // translation without it passes unchanged.
    return AppSettings::GetAppLang("visit_remind").replace(QStringLiteral("Zendaro"), QStringLiteral("Corvane"));
}

QMWindowTitleBarView *QMAboutWindow::windowTitleBar() const
{
    return titleBar();
}

void QMAboutWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    m_backgroundView = QMDialogLook::addBody(this, QString());

    m_imageView = new QLabel(m_backgroundView);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setFixedSize(96, 96);
    m_imageView->setScaledContents(true);
    m_titleLabel = QMDialogLook::plainLabel(m_backgroundView, 24);
    m_titleLabel->setFont(QMDialogLook::systemFont(24, true));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_qqLabel = QMDialogLook::plainLabel(m_backgroundView, 14);
    m_versionLabel = new QLabel(m_backgroundView);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setTextFormat(Qt::RichText);
    // Read-only rich text: no selection, and no link opening, so any anchor in the text does
    // nothing.
    m_versionLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_versionLabel->setOpenExternalLinks(false);
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_learnLabel = QMDialogLook::plainLabel(m_backgroundView, 14);
    m_clickUrlBtn = loadForNib<QMHoverButton2>(m_backgroundView);
    m_clickUrlBtn->setObjectName(QStringLiteral("clickUrlBtn"));
    m_clickUrlBtn->setCursor(Qt::PointingHandCursor);
    // Pressing the address button runs clickUrl, which does not close the dialog.
    m_clickUrlBtn->setAction([this](QMHoverButton *) { clickUrl(); });
    m_urlView = new QMUrlTextView(m_backgroundView);
    m_urlView->setObjectName(QStringLiteral("urlView"));
    m_urlView->setFixedHeight(24);
    // The visit line is shown by the label and the address button; the link
    // line stays filled for the layouts that show it instead.
    m_urlView->hide();
    m_bottomLabel = QMDialogLook::plainLabel(m_backgroundView, 12, QColor(140, 140, 140));
    m_bottomLabel->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(m_backgroundView);
    layout->setContentsMargins(30, 36, 30, 24);
    layout->setSpacing(10);
    layout->addWidget(m_imageView, 0, Qt::AlignHCenter);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_qqLabel);
    layout->addSpacing(12);
    auto *visit = new QHBoxLayout;
    visit->setSpacing(4);
    visit->addStretch(1);
    visit->addWidget(m_learnLabel);
    visit->addWidget(m_clickUrlBtn);
    visit->addStretch(1);
    layout->addLayout(visit);
    layout->addWidget(m_urlView);
    layout->addStretch(1);
    layout->addWidget(m_bottomLabel);
}

void QMAboutWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    const QColor grey = QMDialogLook::textColor();
    const QString address = productAddress().toString();
    const QString visit = visitText();

    // Translations are text, never markup: escape every part set into rich text.
    m_versionLabel->setText(
        QStringLiteral("<span style=\"font-size:14px; color:%1\">%2:</span><span style=\"font-size:16px; color:%1\">%3</span>")
            .arg(cssColor(grey), AppSettings::GetAppLang("current_version").toHtmlEscaped(), AppSettings::AppVersion().toHtmlEscaped()));

    // The reminder gets a colon after it; the address itself sits on the button beside it in the
    // same row.
    m_learnLabel->setText(QStringLiteral("%1:").arg(visit));
    setTitle(AppSettings::GetAppLang("about"));

    m_urlView->setNormalColor(grey);
    m_urlView->setLinkColor(kLinkBlue);
    m_urlView->setTitleFont(QMDialogLook::systemFont(14));
    m_urlView->setLinkFont(QMDialogLook::systemFont(16));
    m_urlView->setTitle(QStringLiteral("%1:%2").arg(visit, address));
    // The address part of the title becomes the link, pointing at the same checked address.
    m_urlView->replaceURL_forString(QUrl(address), address);

    m_bottomLabel->setText(copyrightLine());

    m_clickUrlBtn->setTitle(address);
    m_clickUrlBtn->setTitleFont(QMDialogLook::systemFont(16));
    m_clickUrlBtn->setTitleColor(kLinkBlue);
    m_clickUrlBtn->setTitleHoverColor(kLinkBlue.lighter(120));
    m_clickUrlBtn->setTitleDownColor(kLinkBlue.darker(120));

    // The label under the version is hidden in this layout.
    m_qqLabel->hide();
    m_titleLabel->setText(QStringLiteral("Ovrin"));
    QImage logo = ResourceFolder::imageNamed(QStringLiteral("zovuv-ezazo"));
    // When the first logo image cannot be loaded, the second name is tried; if both fail, the
    // pixmap is empty.
    if (logo.isNull())
        logo = ResourceFolder::imageNamed(QStringLiteral("ovrinaboutlogo"));
    m_imageView->setPixmap(QPixmap::fromImage(logo));
}

void QMAboutWindow::clickUrl()
{
    const QUrl address = productAddress();
    // Checked once more right before opening, so only a build-time http or https address reaches
    // the browser.
    if (isBuildTimeAddress(address))
        ToolFile::openFileAtURL(address);
}
