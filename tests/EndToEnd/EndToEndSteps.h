#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppDelegate;
class FakeSystemServices;
class GVGridViewItem;
class QMBasicTrackView;
class QMTrackView;
class QMenu;
class QMMainWindow;
class QMenuBar;
class QAction;
class QWidget;
class XInput;

/**
 * @brief The steps of a user's path through the running editor, one test
 * function each, in the order a user takes them. Phase 1 starts the editor
 * fresh and ends by quitting it; phase 2 starts it again in the same home.
 *
 * Each step acts only through real pointer and key events on the real
 * widgets, asserts what the user sees and what the project and engine hold,
 * and saves a picture of the screen. No step is skipped: a part of the editor
 * that is missing fails its step. Before each check a step waits for the state
 * it checks, never for a time.
 */
class EndToEndSteps : public QObject
{
    Q_OBJECT
public:
    EndToEndSteps(int phase, AppDelegate *delegate);
    ~EndToEndSteps() override;

    /** @brief Starts the real program object for @p phase and runs that phase's steps. */
    static int runPhase(int phase, int argc, char **argv, const QStringList &testArguments);

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Phase 1
    void step1_chooseRatio();
    void step2_importFolder();
    void step3_mainLane();
    void step3_otherLanes();
    void step3_addButtons();
    void step4_editPanels();
    void step5_timelineCommands();
    void step6_playAndFullScreen();
    void step7_saveAndQuit();

    // Phase 2
    void step7_openFromRecentList();
    void step8_exportMp4();

private:
    bool inPhase(int phase) const { return m_phase == phase; }
    QMMainWindow *mainWindow() const;
    void shot(const QString &name);
    /** @brief The visible top-level or child widget of class @p className (meta-object name). */
    static QWidget *visibleWidgetOfClass(const char *className);
    /** @brief The visible widget named @p objectName. */
    static QWidget *visibleWidgetOfName(const QString &objectName);
    static QPoint centre(const QWidget *widget);
    void clickMenuBarCommand(QMenuBar *bar, QMenu *menu, QAction *command);
    /** @brief Clicks the item titled @p title of the pop-up menu that is open; false when there is none. */
    bool clickPopupItem(const QString &title);
    /** @brief Scrolls @p clip into sight, selects it with a click and clicks the edit bar's @p button; false when any of it fails. */
    bool selectAndPressEditBarButton(QMTrackView *timeline, QMBasicTrackView *clip, QWidget *button);
    /** @brief Rests the pointer on @p tile and clicks the add button that shows at its centre. */
    bool clickAddButton(GVGridViewItem *tile);
    /** @brief Shows the side bar's library tab @p tab and waits for its first tile; that tile, or null. */
    GVGridViewItem *firstTemplateTile(int tab);
    /** @brief Types @p path into the open file panel and accepts it. */
    bool chooseInFilePanel(const QString &path);
    /** @brief What the timeline holds: every track's code and its items (kind, file, start, length). */
    static QJsonObject timelineSummary();
    static int mainTrackItemCount();

    int m_phase;
    AppDelegate *m_delegate;
    std::unique_ptr<XInput> m_input;
    QString m_media;
    QString m_shots;
    int m_shotNumber = 0;
    QString m_projectPath;
};
