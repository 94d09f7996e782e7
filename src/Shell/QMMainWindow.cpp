/*
 * Builds and runs the main editing window. buildInterface sizes the window and makes two nested
 * split views: an upper pane, with the library column and tabs on the left and the preview on the
 * right, stacked above the timeline. awakeFromNib then fills them through setupUI, adds the title
 * bar's logo, menu bar, more button and help button, and reports to the shell host. The sidebar's
 * tab index picks one of six library views stacked in the same cell, in the order of kLibraryTabs.
 * Close requests and title changes go through the host's project session, and language
 * notifications retitle the tabs and buttons.
 */
#include "Shell/QMMainWindow.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Library/QMAnimationLibraryView.h"
#include "Library/QMFilterLibraryView.h"
#include "Library/QMMediaLibraryView.h"
#include "Library/QMOverLayerLibraryView.h"
#include "Library/QMTextLibraryView.h"
#include "Library/QMTransitionLibraryView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVPreView.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMProjectSession.h"
#include "Shell/QMStandaloneShellHost.h"
#include "Shell/QMSideBar.h"
#include "Shell/QMSideBarContentView.h"
#include "Shell/QMSplitView.h"
#include "Project/QMTrackManager.h"
#include "Lanes/QMLaneCells.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppIdentity.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>


#include <algorithm>

namespace {

const QColor kContentColor(24, 24, 25);
const QColor kPaneColor(15, 15, 15);
const QColor kTitleBarColor(46, 46, 47);
const QColor kTitleTextColor(170, 170, 170);

// One library tab: titleKey is looked up in the language tables, and the two image names are
// passed to the sidebar as its image and alternate image.
struct LibraryTab
{
    const char *titleKey;
    const char *image;
    const char *alternateImage;
};

// The order here must match m_libraryViews in loadLibraryUI, because the selected row index is
// used directly as the index of the view to show.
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

constexpr int kTitleLogoRight = 36;
constexpr int kMoreButtonWidth = 34;

void pinToAllEdges(QWidget *view, QWidget *host, const QMargins &margins = {})
{
    // Reuses the host's grid layout if it has one, so every view pinned to the same host overlaps
    // in cell (0, 0); margins are only applied when the layout is first created here.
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
    // Only a top-level window is fitted to the screen; expandedTo keeps the result at or above
    // kMinimumSize even on a screen smaller than that.
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && isWindow())
        size = size.boundedTo(screen->availableGeometry().size()).expandedTo(kMinimumSize);
    resize(size);

    auto *contentLayout = new QVBoxLayout(contextView());
    // The top margin leaves the title bar's height free, so the split views start below it.
    contentLayout->setContentsMargins(0, kTitleBarHeight, 0, 0);
    contentLayout->setSpacing(0);

    m_horSplitView = new QMSplitView(contextView());
    m_horSplitView->setObjectName(QStringLiteral("horSplitView"));
    // With a vertical orientation the two children are stacked: the upper pane first, then the
    // timeline holder.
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
    // For example, 100 extra pixels of height go 60 to the upper pane and 40 to the timeline.
    m_horSplitView->setStretchFactor(1, 2);
    // Every start: the library tabs whole over the tallest timeline; a divider moved stays for this run only.
    const int height = size.height() - kTitleBarHeight;
    // The inner std::max keeps the upper bound at or above the lower one, which std::clamp
    // requires; on a window too short for both minimums, the upper pane still gets
    // kMinimumUpperHeight.
    const int upper = std::clamp(kInitialUpperHeight, kMinimumUpperHeight,
                                 std::max(kMinimumUpperHeight, height - kTimelineMinHeight));
    const int library = std::clamp(kInitialLibraryWidth, kMinimumLibraryWidth,
                                   std::max(kMinimumLibraryWidth, size.width() - kMinimumPreviewWidth));
    m_verSplitView->setSizes({library, size.width() - library});
    m_horSplitView->setSizes({upper, height - upper});
    // Watches the split view's resizes so that keepLibraryTabsWhole can give height back to the
    // library tabs.
    m_horSplitView->installEventFilter(this);
}

void QMMainWindow::awakeFromNib()
{
    QMWindow::awakeFromNib();
    setMainWindowEnable(true);
    setKeyWindowEnable(true);
    setMovable(true);
    // A press on the window's background that no control takes moves the window, as the title bar does.
    setMovableByWindowBackground(true);
    addNotifacation();

    QMTrackManager &manager = QMTrackManager::trackManager();
    // The track data is reloaded before setupUI builds the views that show it.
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
    // Menus come after setupUI and the logo so placeTitleBarControls can place the menu to the
    // right of the logo (which spans x 12 to 30).
    loadMenus();

    activateWindow();
    titleForCurrentProject();
    closeButton()->setAction([this](QMHoverButton *) { winButtonActionForClose(); });
    // The host is told last, once the window is fully built.
    host().mainWindowDidLoad(this);
}

void QMMainWindow::addNotifacation()
{
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) { langrageChange(); });
    // The edit panels follow the notifications that open and close them.
    m_editPanels = new QMEditPanelArea(m_leftBackgoundview, this);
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
    // The timeline pane keeps at least 200 pixels.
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
    // Row 0 and library index 0 are selected together, so the media library shows first and
    // matches the selected tab.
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
    // Every library view fills the content view; setActiveityLibraryAtIndex then leaves only one
    // of them visible.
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
    // Created on first use and installed with its lane cells once; later calls return the same
    // view.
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
    return QMWindow::eventFilter(watched, event);
}

void QMMainWindow::keepLibraryTabsWhole()
{
    const QList<int> sizes = m_horSplitView->sizes();
    // Nothing to do when the upper pane already has the tabs' height or the timeline has nothing
    // above its minimum.
    if (sizes.size() != 2 || sizes.at(0) >= kLibraryTabsHeight || sizes.at(1) <= kTimelineMinHeight)
        return;
    // Moves the smaller of the upper pane's shortfall and the timeline's surplus; taking a tabs
    // height of 420 and a timeline minimum of 200, sizes {380, 260} become {420, 220}, while {380,
    // 230} become {410, 200}.
    const int moved = std::min(kLibraryTabsHeight - sizes.at(0), sizes.at(1) - kTimelineMinHeight);
    m_horSplitView->setSizes({sizes.at(0) + moved, sizes.at(1) - moved});
}

QList<QWidget *> QMMainWindow::libraryViews() const
{
    QList<QWidget *> views;
    // A library view that has been destroyed shows up as a null entry.
    for (const QPointer<QWidget> &view : m_libraryViews)
        views.append(view.data());
    return views;
}

// ---- Tabs, titles, language ---------------------------------------------------------------

void QMMainWindow::setActiveityLibraryAtIndex(int index)
{
    // An index outside the list hides every view; null entries are skipped.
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
    // With no file name, the window shows the translated "untitled"; otherwise it shows the file's
    // name.
    setTitle(file.isEmpty() ? AppSettings::GetAppLang("untitled") : NSStringExtension::fileName(file));
}

void QMMainWindow::langrageChange()
{
    if (m_moreButton)
        m_moreButton->setToolTip(AppSettings::GetAppLang("settings"));
    // Only an untitled project's title is translated again; a saved project keeps its file name.
    if (QMTrackManager::trackManager().currentFileName().isEmpty())
        setTitle(AppSettings::GetAppLang("untitled"));
    QStringList titles;
    // Titles are rebuilt from the same table as loadLibraryUI, so the tabs keep their order.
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
    // Both engine logs go into the folder of the current tool log, or of the default log path when
    // there is no current one.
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
    // The repaint is only requested when display is true; the window stays movable by its
    // background in every case.
    if (display)
        update();
    setMovableByWindowBackground(true);
}

QRect QMMainWindow::window_willPositionSheet_usingRect(QWidget *, QWidget *, const QRect &rect) const
{
    // Sheets open just below the title bar rather than over it.
    return rect.translated(0, titleBar()->height());
}

// ---- Closing ----------------------------------------------------------------------------------

void QMMainWindow::winButtonActionForClose()
{
    // The window does not close here; the project session decides and closes it through the
    // program.
    host().session().closeRequested();
}

void QMMainWindow::closeEvent(QCloseEvent *event)
{
    // The window manager's close button means what ours does; a close from
    // the program (after the save-changes dialog) hides the window, which
    // lives until the program ends.
    if (event->spontaneous()) {
        // The event is ignored so that the window stays open until the session has decided.
        event->ignore();
        winButtonActionForClose();
        return;
    }
    QMWindow::closeEvent(event);
    // A close that is accepted ends the program, reported as the user's choice.
    if (event->isAccepted())
        host().requestTerminationSoon(QMShellDecisions::TerminationSource::User);
}

void QMMainWindow::resizeEvent(QResizeEvent *event)
{
    QMWindow::resizeEvent(event);
    // The title bar's controls depend on its width, so they are placed again on every resize.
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
    // The help button is hidden when no help page address is set.
    m_messgeBtn->setHidden(AppIdentity::helpPageAddress().isEmpty());
    placeTitleBarControls();
}

void QMMainWindow::placeTitleBarControls()
{
    if (m_mainMenu) {
        const int height = std::min(m_mainMenu->sizeHint().height(), kTitleBarHeight);
        // The menu starts at x = kTitleLogoRight (36), to the right of the logo, and is centred
        // vertically within the title bar.
        m_mainMenu->setGeometry(kTitleLogoRight, (kTitleBarHeight - height) / 2, m_mainMenu->sizeHint().width(),
                                height);
    }
    if (m_moreButton) {
        // Left of the window buttons, whichever of them show.
        int right = titleBar()->width();
        for (QMHoverButton *button : {closeButton(), zoomButton(), minButton()}) {
            // Hidden window buttons are skipped; with a title bar 1280 wide, close at 1240, zoom
            // hidden and minimise at 1210, right becomes 1210, the more button goes to x 1172 and
            // the help button to x 1136.
            if (!button->isHidden())
                right = std::min(right, button->geometry().left());
        }
        m_moreButton->setGeometry(right - kMoreButtonWidth - 4, 4, kMoreButtonWidth, kTitleBarHeight - 8);
        if (m_messgeBtn)
            m_messgeBtn->setGeometry(m_moreButton->geometry().left() - kMoreButtonWidth - 2, 4, kMoreButtonWidth,
                                     kTitleBarHeight - 8);
    }
}

QMMenu *QMMainWindow::actionForMore()
{
    // The menu pops up at the more button, and the menu itself is returned to the caller.
    return QMMoreMenu::popUp(this, m_moreButton);
}
