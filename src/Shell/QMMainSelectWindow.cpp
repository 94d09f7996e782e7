/*
 * Runs the start window: buildInterface creates the background, logo, title, tip, three ratio
 * buttons and an open button, then awakeFromNib styles them through setupUI, puts a start-window
 * QMMainMenu in the title bar and registers with the shell host. Choices do not open anything here
 * directly: a ratio or a chosen file goes to the host's project session, and the session has the
 * host call changeToEditWindow. That call creates the main window, sets m_handingOver and closes
 * this window once the main window has shown, so closeEvent can tell a hand-over from the user
 * ending the program.
 */
#include "Shell/QMMainSelectWindow.h"

#include "Engine/AVEditor/QMAVEditTools.h"
#include "Engine/Comm/CommUpdate.h"
#include "Engine/Comm/VAViroviRedad.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Widgets/QMWhenShown.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMShellDecisions.h"
#include "Shell/QMStandaloneShellHost.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/QMCustomImageView.h"
#include "Controls/QMFrameOptionButton.h"
#include "Utils/ResourceFolder.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>

namespace {

const QColor kRatioTitleColor(118, 191, 243);

QPixmap pixmapNamed(const QString &name)
{
    return QPixmap::fromImage(ResourceFolder::imageNamed(name));
}

QLabel *makeLabel(QWidget *parent, int pixelSize, bool bold, const QColor &color)
{
    auto *label = new QLabel(parent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QMMainSelectWindow::QMMainSelectWindow(QWidget *parent, QMShellHost *host)
    : QMWindow(parent)
    , m_host(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

QMMainSelectWindow::~QMMainSelectWindow() = default;

QMShellHost &QMMainSelectWindow::host() const
{
    // m_host is a QPointer, so this falls back to the standalone host both when no host was given
    // and when the given one has been destroyed.
    if (m_host)
        return *m_host;
    return QMStandaloneShellHost::instance();
}

void QMMainSelectWindow::buildInterface()
{
    QMWindow::buildInterface();
    setObjectName(QStringLiteral("QMMainSelectWindow"));
    setFixedSize(kWindowSize);
    setBorderRadius(10);

    m_bgImageView = new QMCustomImageView(contextView());
    m_logoImageView = new QLabel(contextView());
    m_logoImageView->setAlignment(Qt::AlignCenter);
    m_logoImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleTextField = makeLabel(contextView(), 30, true, Qt::white);
    m_tipsTextField = makeLabel(contextView(), 15, false, QColor(160, 162, 170));

    m_ratio169Button = new QMFrameOptionButton(contextView());
    m_ratio43Button = new QMFrameOptionButton(contextView());
    m_ratio916Button = new QMFrameOptionButton(contextView());
    // All three buttons share one action; onSelectedAction tells them apart by the tag that
    // setupUI gives each (1, 2, 3).
    for (QMFrameOptionButton *button : {m_ratio169Button, m_ratio43Button, m_ratio916Button}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setAction([this](QMHoverButton *sender) { onSelectedAction(sender); });
    }
    m_ratio169Button->setObjectName(QStringLiteral("ratio169Button"));
    m_ratio43Button->setObjectName(QStringLiteral("ratio43Button"));
    m_ratio916Button->setObjectName(QStringLiteral("ratio916Button"));

    m_openButton = new QMHoverButton(contextView());
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_openButton->setCursor(Qt::PointingHandCursor);
    m_openButton->setAction([this](QMHoverButton *) { onOpenRecentAction(); });

    closeButton()->setAction([this](QMHoverButton *) { winButtonActionForClose(); });
    zoomButton()->hide();
    layoutViews();
}

void QMMainSelectWindow::awakeFromNib()
{
    QMWindow::awakeFromNib();
    titleBar()->setColor(Qt::transparent);
    setMovable(true);
    setMovableByWindowBackground(true);
    setTitle(QStringLiteral("Ovrin"));
    titleBar()->winTitle()->hide(); // the product name stands large in the window
    setupUI();
    // New project, open, recent projects and quit, under the keyboard too.
    m_mainMenu = loadForNib<QMMainMenu>(titleBar(), &host(), QMMainMenu::Kind::StartWindow);
    connect(m_mainMenu, &QMMainMenu::openPanelWanted, this, &QMMainSelectWindow::onOpenRecentAction);
    const QPointer<QMMainSelectWindow> self(this);
    // The window deletes itself on close (WA_DeleteOnClose), so the callback checks the QPointer
    // in case the window is gone before the host calls back.
    host().startWindowDidLoad(this, [self] {
        if (self)
            self->changeToEditWindow();
    });
    // The menu is clamped to the title bar's height and centred in it; with a hint height of 24
    // and a title bar of 30 it sits at y = 3.
    const int menuHeight = std::min(m_mainMenu->sizeHint().height(), titleBarHeight());
    m_mainMenu->setGeometry(8, (titleBarHeight() - menuHeight) / 2, m_mainMenu->sizeHint().width(), menuHeight);
}

void QMMainSelectWindow::setupUI()
{
    m_bgImageView->setImage(ResourceFolder::imageNamed(QStringLiteral("startBackground")));
    contextView()->setColor(QColor(17, 17, 19));
    contextView()->setBorderColor(QColor(255, 255, 255, 28));
    contextView()->setBorderLineWith(1);
    m_titleTextField->setText(QStringLiteral("Ovrin"));
    const QPixmap logo = pixmapNamed(QStringLiteral("ovrinaboutlogo"));
    m_logoImageView->setPixmap(logo);
    m_tipsTextField->setText(AppSettings::GetAppLang(QStringLiteral("tips")));

    const QColor hoverTitle = Qt::white;
    configButton_tag_image_hoverImage_bgImage_bgDownImage_hoverBgImage_title_titleColor_hoverTitleColor(
        m_ratio169Button, 1, QStringLiteral("169Normal"), QStringLiteral("169Hover"), QStringLiteral("buttonNormal"),
        QStringLiteral("buttonDown"), QStringLiteral("buttonHover"), AppSettings::GetAppLang(QStringLiteral("16:9")),
        kRatioTitleColor, hoverTitle);
    configButton_tag_image_hoverImage_bgImage_bgDownImage_hoverBgImage_title_titleColor_hoverTitleColor(
        m_ratio43Button, 2, QStringLiteral("43Normal"), QStringLiteral("43Hover"), QStringLiteral("buttonNormal"),
        QStringLiteral("buttonDown"), QStringLiteral("buttonHover"), AppSettings::GetAppLang(QStringLiteral("4:3")),
        kRatioTitleColor, hoverTitle);
    configButton_tag_image_hoverImage_bgImage_bgDownImage_hoverBgImage_title_titleColor_hoverTitleColor(
        m_ratio916Button, 3, QStringLiteral("916Normal"), QStringLiteral("916Hover"), QStringLiteral("buttonNormal"),
        QStringLiteral("buttonDown"), QStringLiteral("buttonHover"), AppSettings::GetAppLang(QStringLiteral("9:16")),
        kRatioTitleColor, hoverTitle);

    QFont openFont(QStringLiteral("Arial"));
    openFont.setPixelSize(14);
    m_openButton->setTitleFont(openFont);
    m_openButton->setTitle(AppSettings::GetAppLang(QStringLiteral("open_project")));
    m_openButton->setImage(pixmapNamed(QStringLiteral("openProject")));
    m_openButton->setHoverImage(pixmapNamed(QStringLiteral("openProjectHover")));
    m_openButton->setTitleColor(kRatioTitleColor);
    m_openButton->setTitleHoverColor(Qt::white);
    m_openButton->setTitleDownColor(Qt::white);
    m_openButton->setBackgroundHoverColor(QColor(255, 255, 255, 18));
    m_openButton->setBackgroundDownColor(QColor(255, 255, 255, 30));
    m_openButton->setBorderRadius(6);
    layoutViews();
}

void QMMainSelectWindow::
    configButton_tag_image_hoverImage_bgImage_bgDownImage_hoverBgImage_title_titleColor_hoverTitleColor(
        QMFrameOptionButton *button, int tag, const QString &image, const QString &hoverImage,
        const QString &bgImage, const QString &bgDownImage, const QString &hoverBgImage, const QString &title,
        const QColor &titleColor, const QColor &hoverTitleColor)
{
    button->setTag(tag);
    button->setImage(pixmapNamed(image));
    const QPixmap hover = pixmapNamed(hoverImage);
    button->setHoverImage(hover);
    button->setDownImage(hover);
    button->setBgImage(pixmapNamed(bgImage));
    button->setHoverBgImage(pixmapNamed(hoverBgImage));
    button->setDownBgImage(pixmapNamed(bgDownImage));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setBold(true);
    button->setTitleFont(font);
    button->setTitle(title);
    button->setTitleColor(titleColor);
    button->setTitleDownColor(hoverTitleColor);
    button->setTitleHoverColor(hoverTitleColor);
}

void QMMainSelectWindow::resizeEvent(QResizeEvent *event)
{
    QMWindow::resizeEvent(event);
    layoutViews();
}

void QMMainSelectWindow::layoutViews()
{
    // Returns until buildInterface has created the views, so a resize that arrives before then
    // does nothing.
    if (!m_bgImageView)
        return;
    const int w = contextView()->width();
    const int h = contextView()->height();
    m_bgImageView->setGeometry(0, 0, w, h);
    m_logoImageView->setGeometry((w - 96) / 2, 46, 96, 96);
    m_titleTextField->setGeometry(0, 150, w, 40);
    m_tipsTextField->setGeometry(0, 196, w, 24);

    const QSize card(200, 170);
    const int gap = 28;
    // Centres the row of three cards with two gaps; with a content width of 800, left = (800 - 600
    // - 56) / 2 = 72, giving cards at x 72, 300 and 528 and a 72-pixel margin on each side.
    const int left = (w - 3 * card.width() - 2 * gap) / 2;
    const int top = 252;
    m_ratio169Button->setGeometry(left, top, card.width(), card.height());
    m_ratio43Button->setGeometry(left + card.width() + gap, top, card.width(), card.height());
    m_ratio916Button->setGeometry(left + 2 * (card.width() + gap), top, card.width(), card.height());

    // The open button is at least 180 wide, or its hint plus 24 of padding, and sits 70 above the
    // bottom edge, centred.
    const int openWidth = qMax(180, m_openButton->sizeHint().width() + 24);
    m_openButton->setGeometry((w - openWidth) / 2, h - 70, openWidth, 34);
}

void QMMainSelectWindow::onSelectedAction(QMHoverButton *sender)
{
    // A null sender is treated as tag 0; QMShellDecisions turns the tag into the ratio code that
    // the session expects.
    host().session().newProject(QMShellDecisions::ratioCodeForStartButtonTag(sender ? sender->tag() : 0));
}

void QMMainSelectWindow::onOpenRecentAction()
{
    // The open-work type is set before the panel shows; openProjectAtPath sets it again because it
    // can also be called without this panel.
    QMAVEditTools::instance().setOpenWorkType(1);
    // The panel has no parent and deletes itself when closed, so nothing here keeps or frees it;
    // open() returns at once, and the result arrives through fileSelected.
    auto *panel = new QFileDialog(nullptr, AppSettings::GetAppLang(QStringLiteral("open_project")),
                                  AppSettings::desktopDir());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilter(QStringLiteral("Ovrin (*.ve)"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    const QPointer<QMMainSelectWindow> self(this);
    // The connection has this window as its context and the lambda also checks the QPointer, so a
    // choice made after the window has gone is dropped; an empty path is ignored.
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString &path) {
        if (self && !path.isEmpty())
            self->openProjectAtPath(path);
    });
    panel->open();
}

void QMMainSelectWindow::openProjectAtPath(const QString &path)
{
    QMAVEditTools::instance().setOpenWorkType(1);
    host().session().openChosenProject(path, false);
}

void QMMainSelectWindow::changeToEditWindow()
{
    // A second hand-over request does nothing while the main window it made still exists.
    if (m_window)
        return;
    // Set before hide and close so that closeEvent does not report startWindowClosed to the
    // session during the hand-over.
    m_handingOver = true;
    hide();
    // The main window gets this window's host pointer, which may be null, so it falls back to the
    // standalone host in the same way.
    m_window = loadForNib<QMMainWindow>(nullptr, m_host.data());
    VAViroviRedad::initWithCommAppInfo_parentWindow(AppSettings::getCommAppInfo(), m_window);
    m_window->center();
    m_window->makeKeyAndOrderFront();
    CommUpdate::checkSilent();
    // The start window goes once the main window is on screen.
    const QPointer<QMMainWindow> mainWindow(m_window);
    // The main window is made key and its OpenGL set up only once it is on screen; close() then
    // deletes this window because of WA_DeleteOnClose.
    QMWhenShown::run(m_window, this, [this, mainWindow] {
        if (mainWindow) {
            mainWindow->makeKeyWindow();
            mainWindow->initOpenGL();
        }
        close();
    });
}

void QMMainSelectWindow::winButtonActionForClose()
{
    // Reports the close to the session first, then closes; closeEvent also applies its own check.
    host().session().startWindowClosed();
    close();
}

void QMMainSelectWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager rather than by our button: the same rule.
    if (!m_handingOver)
        host().session().startWindowClosed();
    // The base close handling runs in every case, whether or not the close was reported.
    QMWindow::closeEvent(event);
}
