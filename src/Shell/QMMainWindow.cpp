#include "Shell/QMMainWindow.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Engine/Comm/CommFeedback.h"
#include "Engine/Comm/CommUpdate.h"
#include "Engine/Widgets/QMColorView.h"
#include "Engine/Widgets/QMHoverButton.h"
#include "Engine/Widgets/QMMenu.h"
#include "Engine/Widgets/QMMenuItem.h"
#include "Engine/Widgets/QMWindowContentView.h"
#include "Engine/Widgets/QMWindowTitleBarView.h"
#include "Library/QMAnimationLibraryView.h"
#include "Library/QMFilterLibraryView.h"
#include "Library/QMMediaLibraryView.h"
#include "Library/QMOverLayerLibraryView.h"
#include "Library/QMTextLibraryView.h"
#include "Library/QMTransitionLibraryView.h"
#include "Panels/QMAudioEditView.h"
#include "Panels/QMEditPanelRules.h"
#include "Panels/QMImageEditView.h"
#include "Panels/QMCutEditView.h"
#include "Panels/QMGaussEditView.h"
#include "Panels/QMVideoEditView.h"
#include "Panels/QMWordEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVPreView.h"
#include "Shell/QMAboutWindow.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMSetWindow.h"
#include "Shell/QMStandaloneShellHost.h"
#include "Shell/QMSideBar.h"
#include "Shell/QMSideBarContentView.h"
#include "Shell/QMSplitView.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Lanes/QMLaneCells.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppIdentity.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolFile.h"
#include "Utils/ToolLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <algorithm>

namespace {

const QColor kContentColor(24, 24, 25);
const QColor kPaneColor(15, 15, 15);
const QColor kTitleBarColor(46, 46, 47);
const QColor kTitleTextColor(170, 170, 170);

struct LibraryTab
{
    const char *titleKey;
    const char *image;
    const char *alternateImage;
};

constexpr LibraryTab kLibraryTabs[] = {
    {"medias", "mediasHover", "medias"},
    {"text", "textHover", "text"},
    {"filters", "filtersHover", "filters"},
    {"overlays", "overlayHover", "overlay"},
    {"transitions", "transitionsHover", "transitions"},
    {"dlc", "animationHover", "animation"},
};

QImage imageNamed(const char *name)
{
    return ResourceFolder::imageNamed(QString::fromLatin1(name));
}

QHash<int, QMMainWindow::EditPanelLoader> &editPanelLoaders()
{
    static QHash<int, QMMainWindow::EditPanelLoader> loaders;
    return loaders;
}

constexpr int kTitleLogoRight = 36;
constexpr int kMoreButtonWidth = 34;

void pinToAllEdges(QWidget *view, QWidget *host, const QMargins &margins = {})
{
    auto *layout = qobject_cast<QGridLayout *>(host->layout());
    if (!layout) {
        layout = new QGridLayout(host);
        layout->setContentsMargins(margins);
        layout->setSpacing(0);
    }
    layout->addWidget(view, 0, 0);
}

// A text button of the title bar, in the title's colours.
QMHoverButton *makeTitleBarButton(QWidget *titleBar, const QString &name, const QString &title, int pixelSize, bool bold)
{
    auto *button = new QMHoverButton(titleBar);
    button->setObjectName(name);
    button->setTitle(title);
    QFont font = button->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    button->setTitleFont(font);
    button->setTitleColor(kTitleTextColor);
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(Qt::transparent);
    button->setBackgroundHoverColor(QColor(66, 66, 68));
    button->setBackgroundDownColor(QColor(24, 119, 225));
    button->setBorderRadius(4);
    return button;
}

} // namespace

QMMainWindow::QMMainWindow(QWidget *parent, QMShellHost *host)
    : QMWindow(parent)
    , m_host(host)
{
}

QMMainWindow::~QMMainWindow() = default;

QMShellHost &QMMainWindow::host() const
{
    if (m_host)
        return *m_host;
    return QMStandaloneShellHost::instance();
}

// ---- Building -------------------------------------------------------------------------

void QMMainWindow::buildInterface()
{
    QMWindow::buildInterface();
    setObjectName(QStringLiteral("QMMainWindow"));
    setTitleBarHeight(kTitleBarHeight);
    setMinimumSize(kMinimumSize);
    // The default size, made smaller on a screen that cannot show it whole.
    QSize size = kDefaultSize;
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && isWindow())
        size = size.boundedTo(screen->availableGeometry().size()).expandedTo(kMinimumSize);
    resize(size);

    auto *contentLayout = new QVBoxLayout(contextView());
    contentLayout->setContentsMargins(0, kTitleBarHeight, 0, 0);
    contentLayout->setSpacing(0);

    m_horSplitView = new QMSplitView(contextView());
    m_horSplitView->setObjectName(QStringLiteral("horSplitView"));
    m_horSplitView->setOrientation(Qt::Vertical);
    contentLayout->addWidget(m_horSplitView);

    m_verSplitView = new QMSplitView(m_horSplitView);
    m_verSplitView->setObjectName(QStringLiteral("verSplitView"));
    m_verSplitView->setOrientation(Qt::Horizontal);

    m_leftBackgoundview = new QMColorView(m_verSplitView);
    m_leftBackgoundview->setObjectName(QStringLiteral("leftBackgoundview"));
    auto *leftLayout = new QHBoxLayout(m_leftBackgoundview);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_sideBar = new QMSideBar(m_leftBackgoundview);
    m_sideBar->setObjectName(QStringLiteral("sideBar"));
    m_sideBar->setFixedWidth(kSideBarWidth);
    m_sideContentBgView = new QMSideBarContentView(m_leftBackgoundview);
    m_sideContentBgView->setObjectName(QStringLiteral("sideContentBgView"));
    leftLayout->addWidget(m_sideBar);
    leftLayout->addWidget(m_sideContentBgView, 1);

    m_preBgView = new QMColorView(m_verSplitView);
    m_preBgView->setObjectName(QStringLiteral("preBgView"));

    m_trackBackgoundView = new QWidget(m_horSplitView);
    m_trackBackgoundView->setObjectName(QStringLiteral("trackBackgoundView"));

    m_verSplitView->addWidget(m_leftBackgoundview);
    m_verSplitView->addWidget(m_preBgView);
    m_verSplitView->setStretchFactor(0, 0);
    m_verSplitView->setStretchFactor(1, 1);
    m_horSplitView->addWidget(m_verSplitView);
    m_horSplitView->addWidget(m_trackBackgoundView);
    // A taller window gives the timeline two fifths of what it adds.
    m_horSplitView->setStretchFactor(0, 3);
    m_horSplitView->setStretchFactor(1, 2);
    // The panes as the user last left them, else the library tabs whole over the tallest timeline.
    const int height = size.height() - kTitleBarHeight;
    const int timeline = QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(
        UserDefaultKeys::KTimelinePaneHeight, height - kInitialUpperHeight);
    const int upper = std::clamp(height - timeline, kMinimumUpperHeight, std::max(kMinimumUpperHeight, height - kTimelineMinHeight));
    const int library = std::clamp(
        QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(UserDefaultKeys::KLibraryPaneWidth, kInitialLibraryWidth),
        kMinimumLibraryWidth, std::max(kMinimumLibraryWidth, size.width() - kMinimumPreviewWidth));
    m_verSplitView->setSizes({library, size.width() - library});
    m_horSplitView->setSizes({upper, height - upper});
    m_horSplitView->installEventFilter(this);
    connect(m_horSplitView, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_horSplitView->sizes();
        if (sizes.size() == 2)
            QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(UserDefaultKeys::KTimelinePaneHeight, sizes.at(1));
    });
    connect(m_verSplitView, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_verSplitView->sizes();
        if (sizes.size() == 2)
            QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(UserDefaultKeys::KLibraryPaneWidth, sizes.at(0));
    });
}

void QMMainWindow::awakeFromNib()
{
    QMWindow::awakeFromNib();
    setMainWindowEnable(true);
    setKeyWindowEnable(true);
    setMovable(true);
    // Only the title bar moves the window: a press that a pane, a divider's
    // edge or a gap between controls does not take must not drag it.
    setMovableByWindowBackground(false);
    addNotifacation();

    QMTrackManager &manager = QMTrackManager::trackManager();
    manager.reloadData();
    connect(&manager, &QMTrackManager::untitledProjectStarted, this, [this](const QString &title) { setTitle(title); });
    connect(&host().session(), &QMProjectSession::titleChanged, this, [this](const QString &title) { setTitle(title); });
    setupUI();

    // The product's mark at the left end of the title bar.
    auto *logo = new QLabel(titleBar());
    logo->setObjectName(QStringLiteral("titleLogo"));
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo->setPixmap(QPixmap::fromImage(imageNamed("ovrinaboutlogo"))
                        .scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setGeometry(12, (kTitleBarHeight - 18) / 2, 18, 18);
    loadMenus();

    activateWindow();
    titleForCurrentProject();
    closeButton()->setAction([this](QMHoverButton *) { winButtonActionForClose(); });
    host().mainWindowDidLoad(this);
}

void QMMainWindow::addNotifacation()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { langrageChange(); });
    center.addObserver(this, NotificationNames::KNotificationEditFile, [this](const Notification &notification) {
        editTrack(QMAVBaseItem::fromVariant(notification.object));
    });
    center.addObserver(this, NotificationNames::KNtificationCutItemSelected, [this](const Notification &notification) {
        cutEditTrack(QMAVBaseItem::fromVariant(notification.object));
    });
    center.addObserver(this, NotificationNames::KNotificationEditGuassFile, [this](const Notification &notification) {
        guassFileEdit(QMAVBaseItem::fromVariant(notification.object));
    });
    center.addObserver(this, NotificationNames::NtificationCancelItemSelected,
                       [this](const Notification &notification) { trackItemCancelSelected(notification.object); });
    center.addObserver(this, NotificationNames::KNotificationEndEdit, [this](const Notification &) { clearSubView(); });
    // A clip deleted while its panel is open ends its edit, as a deselection
    // does: after a delete command, and after any other edit that took it away.
    center.addObserver(this, NotificationNames::NtificationDeleteItemSelected,
                       [this](const Notification &) { endEditOfLeftClip(); });
    connect(&QMTrackManager::trackManager().edits(), &QMTimelineEdits::edited, this, [this] { endEditOfLeftClip(); });
}

void QMMainWindow::endEditOfLeftClip()
{
    const QMAVBaseItemPtr edited = m_editItem;
    if (edited && !QMTrackManager::trackManager().edits().trackOf(edited))
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEndEdit,
                                                                 QMAVBaseItem::toVariant(edited));
}

void QMMainWindow::setupUI()
{
    contextView()->setColor(kContentColor);
    setBorderRadius(6.0);
    m_leftBackgoundview->setColor(kPaneColor);
    titleBar()->setColor(kTitleBarColor);
    titleBar()->setTitleColor(kTitleTextColor);
    m_horSplitView->setDeviderColor(kPaneColor);
    m_horSplitView->setMinSize_ofSubviewAtIndex(kMinimumUpperHeight, 0);
    m_horSplitView->setMinSize_ofSubviewAtIndex(200, 1);
    m_verSplitView->setDeviderColor(kPaneColor);
    m_verSplitView->setMinSize_ofSubviewAtIndex(kMinimumLibraryWidth, 0);
    m_verSplitView->setMinSize_ofSubviewAtIndex(kMinimumPreviewWidth, 1);

    loadLibraryUI();
    loadPreView();
    loadTrackView();
    // The library pane never gets shorter than its column of tabs.
    m_horSplitView->setMinSize_ofSubviewAtIndex(std::max(420, m_sideBar->minimumSizeHint().height()), 0);
}

void QMMainWindow::loadLibraryUI()
{
    m_sideBar->setSidebarDelegate(this);
    for (const LibraryTab &tab : kLibraryTabs)
        m_sideBar->addButtonWithTitle_image_alternateImage(AppSettings::GetAppLang(tab.titleKey), imageNamed(tab.image),
                                                            imageNamed(tab.alternateImage));
    m_sideBar->selectButtonAtRow(0);
    m_sideContentBgView->setColor(kContentColor);

    m_mediaLibraryView = loadForNib<QMMediaLibraryView>(m_sideContentBgView);
    m_textLibraryView = loadForNib<QMTextLibraryView>(m_sideContentBgView);
    m_filterLibraryView = loadForNib<QMFilterLibraryView>(m_sideContentBgView);
    m_overLayerLibraryView = loadForNib<QMOverLayerLibraryView>(m_sideContentBgView);
    m_transitionLibraryView = loadForNib<QMTransitionLibraryView>(m_sideContentBgView);
    m_animationLibraryView = loadForNib<QMAnimationLibraryView>(m_sideContentBgView);
    m_libraryViews = {m_mediaLibraryView,        m_textLibraryView,       m_filterLibraryView,
                      m_overLayerLibraryView,    m_transitionLibraryView, m_animationLibraryView};
    for (const QPointer<QWidget> &view : std::as_const(m_libraryViews))
        pinToAllEdges(view, m_sideContentBgView);
    setActiveityLibraryAtIndex(0);
}

void QMMainWindow::loadPreView()
{
    m_preBgView->setColor(kPaneColor);
    m_preView = loadForNib<QMAVPreView>(m_preBgView);
    m_preView->setObjectName(QStringLiteral("preView"));
    pinToAllEdges(m_preView, m_preBgView, QMargins(1, 5, 0, 4));
}

void QMMainWindow::loadTrackView()
{
    pinToAllEdges(trackView(), m_trackBackgoundView);
}

QMTrackView *QMMainWindow::trackView()
{
    if (!m_trackView) {
        m_trackView = loadForNib<QMTrackView>(m_trackBackgoundView);
        m_trackView->setObjectName(QStringLiteral("trackView"));
        QMLaneCells::installInto(m_trackView);
    }
    return m_trackView;
}

bool QMMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The split view shares out its new height after its filters have run.
    if (watched == m_horSplitView && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { keepLibraryTabsWhole(); }, Qt::QueuedConnection);
    if (watched == m_leftBackgoundview && event->type() == QEvent::Resize && m_editPanel)
        m_editPanel->setGeometry(m_leftBackgoundview->rect());
    return QMWindow::eventFilter(watched, event);
}

void QMMainWindow::keepLibraryTabsWhole()
{
    const QList<int> sizes = m_horSplitView->sizes();
    if (sizes.size() != 2 || sizes.at(0) >= kLibraryTabsHeight || sizes.at(1) <= kTimelineMinHeight)
        return;
    const int moved = std::min(kLibraryTabsHeight - sizes.at(0), sizes.at(1) - kTimelineMinHeight);
    m_horSplitView->setSizes({sizes.at(0) + moved, sizes.at(1) - moved});
}

QList<QWidget *> QMMainWindow::libraryViews() const
{
    QList<QWidget *> views;
    for (const QPointer<QWidget> &view : m_libraryViews)
        views.append(view.data());
    return views;
}

// ---- Tabs, titles, language ---------------------------------------------------------------

void QMMainWindow::setActiveityLibraryAtIndex(int index)
{
    for (qsizetype i = 0; i < m_libraryViews.size(); ++i) {
        if (QWidget *view = m_libraryViews.at(i))
            view->setVisible(i == index);
    }
}

void QMMainWindow::sideBar_didSelectButton(QMSideBar *, int index)
{
    setActiveityLibraryAtIndex(index);
}

void QMMainWindow::titleForCurrentProject()
{
    const QString file = QMTrackManager::trackManager().currentFileName();
    setTitle(file.isEmpty() ? AppSettings::GetAppLang("untitled") : NSStringExtension::fileName(file));
}

void QMMainWindow::langrageChange()
{
    if (m_moreButton)
        m_moreButton->setToolTip(AppSettings::GetAppLang("settings"));
    if (QMTrackManager::trackManager().currentFileName().isEmpty())
        setTitle(AppSettings::GetAppLang("untitled"));
    QStringList titles;
    for (const LibraryTab &tab : kLibraryTabs)
        titles.append(AppSettings::GetAppLang(tab.titleKey));
    m_sideBar->updateUIWithTitleArray(titles);
    if (m_moreButton)
        m_moreButton->setToolTip(AppSettings::GetAppLang("settings"));
    if (m_messgeBtn)
        m_messgeBtn->setToolTip(AppSettings::GetAppLang("help"));
}

// ---- Engine --------------------------------------------------------------------------------

void QMMainWindow::initOpenGL()
{
    QString logFile = ToolCurrentLogFile();
    if (logFile.isEmpty())
        logFile = ToolLogFilePath(QStringLiteral("Ovrin"));
    const QDir folder = QFileInfo(logFile).absoluteDir();
    QMAVEditLog::setEditLogPath(folder.filePath(QStringLiteral("editLog.log")));
    QMAVEditLog::setOpenGLLogPath(folder.filePath(QStringLiteral("openGlLog.log")));
    AppSettings::AppLanguage();
    QMAVBuilder::initOpenGLDraw();
}

// ---- Frames and sheets ----------------------------------------------------------------------

void QMMainWindow::setFrame_display(const QRect &frame, bool display)
{
    setGeometry(frame);
    if (display)
        update();
}

QRect QMMainWindow::window_willPositionSheet_usingRect(QWidget *, QWidget *, const QRect &rect) const
{
    return rect.translated(0, titleBar()->height());
}

// ---- Closing ----------------------------------------------------------------------------------

void QMMainWindow::winButtonActionForClose()
{
    host().session().closeRequested();
}

void QMMainWindow::closeEvent(QCloseEvent *event)
{
    // The window manager's close button means what ours does; a close from
    // the program (after the save-changes dialog) hides the window, which
    // lives until the program ends.
    if (event->spontaneous()) {
        event->ignore();
        winButtonActionForClose();
        return;
    }
    QMWindow::closeEvent(event);
    if (event->isAccepted())
        host().requestTerminationSoon(QMShellDecisions::TerminationSource::User);
}

void QMMainWindow::resizeEvent(QResizeEvent *event)
{
    QMWindow::resizeEvent(event);
    placeTitleBarControls();
}

// ---- Menus -----------------------------------------------------------------------------------

void QMMainWindow::loadMenus()
{
    m_mainMenu = loadForNib<QMMainMenu>(titleBar(), &host(), QMMainMenu::Kind::MainWindow);
    m_moreButton = makeTitleBarButton(titleBar(), QStringLiteral("moreButton"), QStringLiteral("⋯"), 18, false);
    m_moreButton->setToolTip(AppSettings::GetAppLang("settings"));
    m_moreButton->setAction([this](QMHoverButton *) { actionForMore(); });
    m_messgeBtn = makeTitleBarButton(titleBar(), QStringLiteral("messageButton"), QStringLiteral("?"), 15, true);
    m_messgeBtn->setToolTip(AppSettings::GetAppLang("help"));
    m_messgeBtn->setAction([this](QMHoverButton *) { actionForMessage(); });
    m_messgeBtn->setHidden(AppIdentity::helpPageAddress().isEmpty());
    placeTitleBarControls();
}

void QMMainWindow::placeTitleBarControls()
{
    if (m_mainMenu) {
        const int height = std::min(m_mainMenu->sizeHint().height(), kTitleBarHeight);
        m_mainMenu->setGeometry(kTitleLogoRight, (kTitleBarHeight - height) / 2, m_mainMenu->sizeHint().width(),
                                height);
    }
    if (m_moreButton) {
        // Left of the window buttons, whichever of them show.
        int right = titleBar()->width();
        for (QMHoverButton *button : {closeButton(), zoomButton(), minButton()}) {
            if (!button->isHidden())
                right = std::min(right, button->geometry().left());
        }
        m_moreButton->setGeometry(right - kMoreButtonWidth - 4, 4, kMoreButtonWidth, kTitleBarHeight - 8);
        if (m_messgeBtn)
            m_messgeBtn->setGeometry(m_moreButton->geometry().left() - kMoreButtonWidth - 2, 4, kMoreButtonWidth,
                                     kTitleBarHeight - 8);
    }
}

QMMenuItem *QMMainWindow::createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
    const QString &title, const QColor &titleColor, const QColor &hoverTitleColor, const QString &image,
    const QColor &hoverBackgroundColor, std::function<void()> action)
{
    QMMenuItem *item = QMMenuItem::NewMenuItem(title);
    if (!image.isEmpty()) {
        item->setIconImage(QPixmap::fromImage(ResourceFolder::imageNamed(image)));
        item->setIconHoverImage(QPixmap::fromImage(ResourceFolder::imageNamed(image + QStringLiteral("Hover"))));
    }
    item->setHoverBackgroundColor(hoverBackgroundColor);
    item->setTitleColor(titleColor);
    item->setTitleHoverColor(hoverTitleColor);
    item->setTitleDownColor(hoverTitleColor);
    if (action)
        item->setAction([action = std::move(action)](QMMenuItem *) { action(); });
    return item;
}

QMMenu *QMMainWindow::actionForMore()
{
    // The window's dark look.
    const QColor title = QMMenu::darkTitleColor();
    const QColor hoverBackground = QMMenu::highlightColor();
    QFont font = QGuiApplication::font();
    font.setPointSize(12);
    auto makeItem = [&](const char *key, const char *image, std::function<void()> action, int tag) {
        QMMenuItem *item = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
            AppSettings::GetAppLang(key), title, Qt::white, QString::fromLatin1(image), hoverBackground, std::move(action));
        if (tag >= 0)
            item->setTag(tag);
        return item;
    };

    QMMenu *menu = QMMenu::NewMenu(this);
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->setRowHeight(40);
    menu->setRadius(6);
    menu->setItemFont(font);
    menu->setBackgroundColor(QMMenu::darkBackgroundColor());
    menu->setReleasedWhenClosed(true);

    menu->addItem(makeItem("settings", "topMenuSet", [this] { onSetting(); }, 0));

    QMMenuItem *languages = makeItem("languages", "topLanguage", {}, -1);
    auto *languageMenu = new QMMenu(menu);
    languageMenu->setObjectName(QStringLiteral("languageMenu"));
    languageMenu->setRadius(4);
    languageMenu->setRowHeight(42);
    languageMenu->setBackgroundColor(QMMenu::darkBackgroundColor());
    QFont languageFont = font;
    languageFont.setPointSize(13);
    languageMenu->setItemFont(languageFont);
    const QStringList infos = AppSettings::getAppLangInfos();
    for (qsizetype i = 0; i < infos.size(); ++i) {
        QMMenuItem *item = QMMenuItem::NewMenuItem(AppSettings::getLangrageName(QFileInfo(infos.at(i)).completeBaseName()));
        item->setHoverBackgroundColor(hoverBackground);
        item->setTitleColor(title);
        item->setTitleHoverColor(Qt::white);
        item->setTitleDownColor(Qt::white);
        item->setTag(int(i));
        item->setAction([this](QMMenuItem *chosen) { menuLuanguageClick(chosen->tag()); });
        languageMenu->addItem(item);
    }
    languages->setSubMenu(languageMenu);
    menu->addItem(languages);

    QMMenuItem *help = makeItem("help", "topHelp", {}, 4);
    QMMenu *helpMenu = QMMenu::NewMenu(menu);
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->setRowHeight(40);
    helpMenu->setRadius(6);
    helpMenu->setItemFont(font);
    helpMenu->setBackgroundColor(QMMenu::darkBackgroundColor());
    helpMenu->addItem(makeItem("tech_support", "surpport", [this] { onHelp(); }, -1));
    helpMenu->addItem(makeItem("feedback", "feedback", [this] { onFeedBack(); }, -1));
    // The two web links show only where the build has their addresses.
    if (!AppIdentity::helpPageAddress().isEmpty())
        helpMenu->addItem(makeItem("tutorial", "", [this] { onTutorial(); }, -1));
    if (!AppIdentity::videoChannelAddress().isEmpty())
        helpMenu->addItem(makeItem("video_tutorials", "", [this] { onLeanVideo(); }, -1));
    help->setSubMenu(helpMenu);
    menu->addItem(help);

    menu->addItem(makeItem("check_update", "topReflesh", [this] { onRefresh(); }, 5));
    menu->addItem(makeItem("about", "topAboutUs", [this] { onAboutUs(); }, 6));
    menu->popMenuToView_offset_withJoinDirection(m_moreButton, QPointF(14, 10), 1);
    return menu;
}

void QMMainWindow::onSetting()
{
    QMSetWindow::showOver(this, QMSetWindow::kMoreMenuSize);
}

void QMMainWindow::menuLuanguageClick(int tag)
{
    const QStringList infos = AppSettings::getAppLangInfos();
    if (tag < 0 || tag >= infos.size())
        return;
    AppSettings::SetAppLanguage(QFileInfo(infos.at(tag)).completeBaseName());
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
}

void QMMainWindow::onHelp()
{
    ToolFile::openFileAtURL(QUrl(AppSettings::getCommAppInfo().urlSupport()));
}

void QMMainWindow::onForum()
{
    ToolFile::openFileAtURL(QUrl(AppSettings::getCommAppInfo().urlForum()));
}

namespace {

// A link address of the build; an empty one means its action is off.
bool openLinkAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    return ToolFile::openFileAtURL(QUrl(address, QUrl::StrictMode));
}

} // namespace

bool QMMainWindow::actionForMessage()
{
    return openLinkAddress(AppIdentity::helpPageAddress());
}

bool QMMainWindow::onTutorial()
{
    return actionForMessage();
}

bool QMMainWindow::onLeanVideo()
{
    return openLinkAddress(AppIdentity::videoChannelAddress());
}

void QMMainWindow::onFeedBack()
{
    CommFeedback::submit();
}

void QMMainWindow::onRefresh()
{
    CommUpdate::check();
}

void QMMainWindow::onAboutUs()
{
    QMAboutWindow::showOver(this);
}

// ---- Edit panels ------------------------------------------------------------------------------

QMMainWindow::EditPanel QMMainWindow::editPanelForItem(const QMAVBaseItemPtr &item)
{
    switch (QMEditPanelRules::controlsFor(item.get()).panel) {
    case QMEditPanelRules::Panel::Video:
        return EditPanel::Video;
    case QMEditPanelRules::Panel::Image:
        return EditPanel::Image;
    case QMEditPanelRules::Panel::Audio:
        return EditPanel::Audio;
    case QMEditPanelRules::Panel::Text:
        return EditPanel::Text;
    case QMEditPanelRules::Panel::None:
        break;
    }
    return EditPanel::None;
}

void QMMainWindow::setEditPanelLoader(EditPanel kind, EditPanelLoader loader)
{
    if (loader)
        editPanelLoaders().insert(int(kind), std::move(loader));
    else
        editPanelLoaders().remove(int(kind));
}

namespace {

// Each panel is made anew for every edit and bound once; the main window pins
// it over the library area and shows it.
template <typename Panel>
QMMainWindow::EditPanelLoader panelLoader()
{
    return [](QWidget *host, const QMAVBaseItemPtr &item) -> QWidget * {
        auto *panel = loadForNib<Panel>(host);
        panel->setGeometry(host->rect());
        panel->setBaseItem(item);
        return panel;
    };
}

} // namespace

void QMMainWindow::installEditPanelLoaders()
{
    setEditPanelLoader(EditPanel::Video, panelLoader<QMVideoEditView>());
    setEditPanelLoader(EditPanel::Image, panelLoader<QMImageEditView>());
    setEditPanelLoader(EditPanel::Audio, panelLoader<QMAudioEditView>());
    setEditPanelLoader(EditPanel::Text, panelLoader<QMWordEditView>());
    setEditPanelLoader(EditPanel::Cut, panelLoader<QMCutEditView>());
    setEditPanelLoader(EditPanel::Gauss, panelLoader<QMGaussEditView>());
}

bool QMMainWindow::openEditPanel(EditPanel kind, const QMAVBaseItemPtr &item)
{
    const EditPanelLoader loader = editPanelLoaders().value(int(kind));
    if (!loader)
        return false;
    QWidget *panel = loader(m_leftBackgoundview, item);
    if (!panel)
        return false;
    // Over the side bar and the libraries, edge to edge.
    panel->setParent(m_leftBackgoundview);
    panel->setGeometry(m_leftBackgoundview->rect());
    panel->installEventFilter(this);
    m_leftBackgoundview->installEventFilter(this);
    panel->show();
    panel->raise();
    m_editPanel = panel;
    m_editPanelKind = kind;
    return true;
}

void QMMainWindow::editTrack(const QMAVBaseItemPtr &item)
{
    if (item && item == m_editItem && editPanelKind() == editPanelForItem(item))
        return; // its panel is open already
    clearSubView();
    const EditPanel kind = editPanelForItem(item);
    if (kind != EditPanel::None && openEditPanel(kind, item))
        m_editItem = item;
}

void QMMainWindow::cutEditTrack(const QMAVBaseItemPtr &item)
{
    // The panel opens on the clip the command names, when it lies on the main track.
    const QMTrackModelPtr track = item ? QMTrackManager::trackManager().edits().trackOf(item) : nullptr;
    const QMAVBaseItemPtr selected = track && track->trackType() == 1 ? item : nullptr;
    if (!selected || !editPanelLoaders().contains(int(EditPanel::Cut)))
        return;
    // The old panel goes first: removing a crop or blur panel ends the
    // engine's single-item edit, which must not end the new one.
    clearSubView();
    if (std::dynamic_pointer_cast<QMAVMainItem>(selected))
        QMAVBuilder::sharedInstance().beginEditMainItem(selected);
    if (loadCutEditView(selected))
        m_editItem = selected;
    else
        QMAVBuilder::sharedInstance().endEdit();
}

void QMMainWindow::guassFileEdit(const QMAVBaseItemPtr &item)
{
    if (!std::dynamic_pointer_cast<QMAVMainItem>(item) || !editPanelLoaders().contains(int(EditPanel::Gauss)))
        return;
    clearSubView();
    QMAVBuilder::sharedInstance().beginEditMainItem(item);
    if (loadGaussEditView(item))
        m_editItem = item;
    else
        QMAVBuilder::sharedInstance().endEdit();
}

bool QMMainWindow::loadCutEditView(const QMAVBaseItemPtr &item)
{
    return openEditPanel(EditPanel::Cut, item);
}

bool QMMainWindow::loadGaussEditView(const QMAVBaseItemPtr &item)
{
    return openEditPanel(EditPanel::Gauss, item);
}

QMCutEditView *QMMainWindow::cutEditView() const
{
    return editPanelKind() == EditPanel::Cut ? qobject_cast<QMCutEditView *>(m_editPanel.data()) : nullptr;
}

QMGaussEditView *QMMainWindow::gaussEditView() const
{
    return editPanelKind() == EditPanel::Gauss ? qobject_cast<QMGaussEditView *>(m_editPanel.data()) : nullptr;
}

void QMMainWindow::trackItemCancelSelected(const QVariant &object)
{
    if (!object.isValid() || object.isNull())
        m_editItem.reset();
}

void QMMainWindow::clearSubView()
{
    m_editItem.reset();
    if (QWidget *panel = m_editPanel) {
        m_editPanel = nullptr;
        m_editPanelKind = EditPanel::None;
        // Its own take-down first; deleted later, since this may run inside one of its handlers.
        if (auto *editView = qobject_cast<QMBasicEditView *>(panel))
            editView->removeView();
        panel->hide();
        panel->setParent(nullptr);
        panel->deleteLater();
    }
}
