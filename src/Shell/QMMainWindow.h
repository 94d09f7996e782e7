#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Widgets/QMWindow.h"
#include "Shell/QMEditPanelArea.h"
#include "Shell/QMMoreMenu.h"
#include "Shell/QMShellHost.h"
#include "Shell/QMSideBarDelegate.h"
#include "Timeline/QMTrackView.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>

class QMAnimationLibraryView;
class QMHoverButton;
class QMMainMenu;
class QMMenu;
class QMAVPreView;
class QMColorView;
class QMCutEditView;
class QMGaussEditView;
class QMFilterLibraryView;
class QMMediaLibraryView;
class QMOverLayerLibraryView;
class QMSideBar;
class QMSideBarContentView;
class QMSplitView;
class QMTextLibraryView;
class QMTransitionLibraryView;

/**
 * @brief The editor window: the side bar of library tabs with the library
 * area, the preview, and the timeline below them, divided by two split views.
 *
 * Made once per program run with loadForNib, by AppDelegate or by the start
 * window, and kept until the program ends (closing only hides it). Loading
 * registers its observers, gives the track manager its four empty tracks and
 * the auto-save timer, builds the six library views, the preview and the
 * timeline, and titles the window after the open project. Other parts of the
 * program reach it through its shell host (QMShellHost::editorWindow()) and
 * through notifications. What concerns the project (opening, saving, the
 * close button's question) it asks its host's project session, whose titles
 * it follows. Main thread only.
 *
 * Layout: horSplitView splits the window into the upper area (at least 420
 * high, and never less than the side bar's tabs need) and the timeline host
 * trackBackgoundView (at least 200); in the upper
 * area verSplitView holds leftBackgoundview (side bar and library views, at
 * least 300 wide; an open edit panel covers it) and the preview host
 * preBgView (at least 400 wide). Every start opens with the same pane sizes.
 * A press on the window's background that no control takes moves the
 * window, as the title bar does.
 */
class QMMainWindow : public QMWindow, public QMSideBarDelegate
{
    Q_OBJECT
public:
    /** @brief The edit panels the window can show over the library area. */
    using EditPanel = QMEditPanelArea::Panel;
    using EditPanelLoader = QMEditPanelArea::Loader;

    /** @brief Room for the six library tabs over the library area and five rows of the timeline. */
    static constexpr QSize kDefaultSize{1280, 820};
    /** @brief Room for the title bar, the six library tabs over the library area and the timeline's 200. */
    static constexpr QSize kMinimumSize{960, 720};
    /** @brief Height of the upper area when the window opens: all six library tabs show, over the tallest timeline. */
    static constexpr int kInitialUpperHeight = 478;
    /** @brief Smallest height of the upper area (library and preview). */
    static constexpr int kMinimumUpperHeight = 420;
    /** @brief Width of the library pane when the window opens, and its smallest and the preview's smallest widths. */
    static constexpr int kInitialLibraryWidth = 500;
    static constexpr int kMinimumLibraryWidth = 300;
    static constexpr int kMinimumPreviewWidth = 400;
    /** @brief Height the six library tabs of the side bar need. */
    static constexpr int kLibraryTabsHeight = 478;
    /** @brief Smallest height of the timeline host. */
    static constexpr int kTimelineMinHeight = 200;
    static constexpr int kTitleBarHeight = 34;
    static constexpr int kSideBarWidth = 84;

    explicit QMMainWindow(QWidget *parent = nullptr, QMShellHost *host = nullptr);
    ~QMMainWindow() override;

    /** @brief What the window asks of the application; null for a window on its own. */
    QMShellHost *shellHost() const { return m_host; }
    /** @brief The host it asks: its own, or for a window on its own QMStandaloneShellHost. */
    QMShellHost &host() const;

    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return true; }

    /** @brief The platform's frame change; the window moves by its title bar only. */
    void setFrame_display(const QRect &frame, bool display);
    /** @brief Engine log files and renderer start; called once, 0.2 s after the window was shown. */
    void initOpenGL();
    void addNotifacation();
    /** @brief "NotificationLangrageChange": title of an untitled project and the tab titles. */
    void langrageChange();
    void setupUI();
    void loadLibraryUI();
    void loadPreView();
    void loadTrackView();
    /** @brief Shows the library view of @p index and hides the others; an index outside the six hides all. */
    void setActiveityLibraryAtIndex(int index);
    void sideBar_didSelectButton(QMSideBar *sideBar, int index) override;
    /** @brief The close button: the session's close question (QMProjectSession::closeRequested). */
    void winButtonActionForClose();
    /** @brief Where a sheet of this window hangs: @p rect moved below the title bar. */
    QRect window_willPositionSheet_usingRect(QWidget *window, QWidget *sheet, const QRect &rect) const;

    /** @brief Titles the window after the current project file, or the localised "untitled". */
    void titleForCurrentProject();

    QWidget *trackBackgoundView() const { return m_trackBackgoundView; }
    /** @brief The timeline, made on first access. */
    QMTrackView *trackView();
    QMSplitView *horSplitView() const { return m_horSplitView; }
    QMSplitView *verSplitView() const { return m_verSplitView; }
    QMSideBar *sideBar() const { return m_sideBar; }
    QMSideBarContentView *sideContentBgView() const { return m_sideContentBgView; }
    QMColorView *leftBackgoundview() const { return m_leftBackgoundview; }
    QMColorView *preBgView() const { return m_preBgView; }
    QMAVPreView *preView() const { return m_preView; }
    QMMediaLibraryView *mediaLibraryView() const { return m_mediaLibraryView; }
    QMTextLibraryView *textLibraryView() const { return m_textLibraryView; }
    QMFilterLibraryView *filterLibraryView() const { return m_filterLibraryView; }
    QMOverLayerLibraryView *overLayerLibraryView() const { return m_overLayerLibraryView; }
    QMTransitionLibraryView *transitionLibraryView() const { return m_transitionLibraryView; }
    QMAnimationLibraryView *animationLibraryView() const { return m_animationLibraryView; }
    /** @brief The six library views in tab order. */
    QList<QWidget *> libraryViews() const;

    // ---- Menus -------------------------------------------------------------------------------

    /** @brief The menu bar in the title bar. */
    QMMainMenu *mainMenu() const { return m_mainMenu; }
    /** @brief The more button at the right of the title bar. */
    QMHoverButton *moreButton() const { return m_moreButton; }
    /** @brief Shows the more menu under the more button; its commands are QMMoreMenu's. */
    QMMenu *actionForMore();
    void onSetting() { QMMoreMenu::onSetting(this); }
    void menuLuanguageClick(int tag) { QMMoreMenu::menuLuanguageClick(tag); }
    void onHelp() { QMMoreMenu::onHelp(); }
    void onFeedBack() { QMMoreMenu::onFeedBack(); }
    void onRefresh() { QMMoreMenu::onRefresh(); }
    void onAboutUs() { QMMoreMenu::onAboutUs(this); }
    void onForum() { QMMoreMenu::onForum(); }
    /** @brief The message button left of the more button; hidden when the build has no help page. */
    QMHoverButton *messgeBtn() const { return m_messgeBtn; }
    /** @brief The message button (and onTutorial, which no control of the window offers): the product's help page. */
    bool actionForMessage() { return QMMoreMenu::actionForMessage(); }
    bool onTutorial() { return QMMoreMenu::onTutorial(); }
    /** @brief The maker's video channel; no control of the window offers it. */
    bool onLeanVideo() { return QMMoreMenu::onLeanVideo(); }

    // ---- Edit panels -------------------------------------------------------------------------

    /** @brief The edit panels over the library area: which is open, for which clip. */
    QMEditPanelArea *editPanels() const { return m_editPanels; }
    static EditPanel editPanelForItem(const QMAVBaseItemPtr &item) { return QMEditPanelArea::panelForItem(item); }
    static void setEditPanelLoader(EditPanel kind, EditPanelLoader loader)
    {
        QMEditPanelArea::setLoader(kind, std::move(loader));
    }
    static void installEditPanelLoaders() { QMEditPanelArea::installLoaders(); }
    /** @brief Asks the timeline's edit session to edit @p item in the panel that fits it. */
    void editTrack(const QMAVBaseItemPtr &item) { m_editPanels->editTrack(item); }
    /** @brief Asks for the crop panel on main-track clip @p item. */
    void cutEditTrack(const QMAVBaseItemPtr &item) { m_editPanels->cutEditTrack(item); }
    /** @brief Asks for the blur panel on main-track clip @p item. */
    void guassFileEdit(const QMAVBaseItemPtr &item) { m_editPanels->guassFileEdit(item); }
    /** @brief The open edit panel; null when none is open. */
    QWidget *editPanel() const { return m_editPanels->editPanel(); }
    EditPanel editPanelKind() const { return m_editPanels->editPanelKind(); }
    QMAVBaseItemPtr editItem() const { return m_editPanels->editItem(); }
    QMCutEditView *cutEditView() const { return m_editPanels->cutEditView(); }
    QMGaussEditView *gaussEditView() const { return m_editPanels->gaussEditView(); }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** @brief When the window shrinks, the timeline gives up height (down to its 200) before the library tabs are cut. */
    void keepLibraryTabsWhole();
    void loadMenus();
    void placeTitleBarControls();

    QWidget *m_trackBackgoundView = nullptr;
    QPointer<QMTrackView> m_trackView;
    QMSplitView *m_horSplitView = nullptr;
    QMSplitView *m_verSplitView = nullptr;
    QMSideBar *m_sideBar = nullptr;
    QMSideBarContentView *m_sideContentBgView = nullptr;
    QMColorView *m_leftBackgoundview = nullptr;
    QMColorView *m_preBgView = nullptr;
    QMAVPreView *m_preView = nullptr;
    QMMediaLibraryView *m_mediaLibraryView = nullptr;
    QMTextLibraryView *m_textLibraryView = nullptr;
    QMFilterLibraryView *m_filterLibraryView = nullptr;
    QMOverLayerLibraryView *m_overLayerLibraryView = nullptr;
    QMTransitionLibraryView *m_transitionLibraryView = nullptr;
    QMAnimationLibraryView *m_animationLibraryView = nullptr;
    QList<QPointer<QWidget>> m_libraryViews;
    QMEditPanelArea *m_editPanels = nullptr;
    QMMainMenu *m_mainMenu = nullptr;
    QMHoverButton *m_moreButton = nullptr;
    QMHoverButton *m_messgeBtn = nullptr;

    QPointer<QMShellHost> m_host;
};
