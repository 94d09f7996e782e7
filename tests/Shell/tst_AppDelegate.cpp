/*
 * Drives the application delegate the way the platform and the user would: launch, open requests,
 * the recovery question, termination, the dock menu and a second start. Before each test, init
 * resets the whole program, installs a FakeShellPrompts that records every prompt instead of
 * showing it, and builds a fresh AppDelegate whose exit function only counts into m_exits, so a
 * test can see that the program would end while the process keeps running. The tests call the
 * delegate's entry points, then read the shared track manager, stored defaults, files on disk and
 * the recorded prompts. Delayed steps are run with letDelaysRun or awaited with the QTRY macros.
 */
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"
#include "ShellMetaTypes.h"

#include "Shell/AppDelegate.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Timeline/QMTrackHeaderView.h"
#include "Timeline/QMTrackView.h"
#include "Widgets/QMCheckHoverButton.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/DispatchPump.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMDragView.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Timeline/QMTrackLane.h"
#include <QTemporaryDir>

#include "Shell/QMInstanceChannel.h"

#include <QMenu>
#include <atomic>
#include <thread>
#include <QtTest>

using namespace ShellFixtures;
using Source = QMShellDecisions::TerminationSource;


namespace {

// Track types of the manager's current project, in list order; tests compare them with {1, 2, 4,
// 3}, the order emptyTracks writes, to show that a project of four empty tracks is loaded.
QList<quint64> trackTypes()
{
    QList<quint64> types;
    for (const QMTrackModelPtr &track : manager().tracklists())
        types.append(track->trackType());
    return types;
}

// Every delay of the start-up and open steps, chains of them included, has run.
void letDelaysRun()
{
    // Runs the pending dispatch delays up to a limit of 40.0 on DispatchPump's clock. A failure
    // here is recorded, but it returns only from this helper, so the calling test keeps running.
    QVERIFY(DispatchPump::runDelaysUpTo(40.0));
}

} // namespace

class tst_AppDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutDefaultRatioTheStartWindowAsks();
    void defaultRatioOpensTheEditorAtOnce_data();
    void defaultRatioOpensTheEditorAtOnce();
    void startedWithADocument();
    void startedWithAnUnusableDocument_data();
    void startedWithAnUnusableDocument();
    void onlyTheFirstDocumentCounts();
    void openRequestWhileARecoveryPointerExistsAsksOnce_data();
    void openRequestWhileARecoveryPointerExistsAsksOnce();
    void launchWithDocumentAndPointerAsksOnce();
    void unusableDocumentStillOffersRecovery();
    void openRequestWithChangesAsksToSave();
    void editRightAfterAnOpenStillAsksAtClose_data();
    void editRightAfterAnOpenStillAsksAtClose();
    void editsUndoneByHandAskNothingAtClose_data();
    void editsUndoneByHandAskNothingAtClose();
    void openRequestForAnUnusableFileKeepsTheOpenProject_data();
    void openRequestForAnUnusableFileKeepsTheOpenProject();
    void recoveryQuestionAtStartAfterTheMainWindowLoads();
    void launchRemovesWhatAKilledAutoSaveLeft();

    void quitSettlesTheProject_data();
    void quitSettlesTheProject();
    void restoredUntouchedProjectIsNeverDroppedSilently();
    void restoredAndChangedProjectIsKeptInTheRecoveryFile();
    void refusedTerminationLeavesAVisibleProgramThatSaves();
    void closingTheStartWindowKeepsTheRecoveryPointer();
    void quittingBeforeAnsweringKeepsTheRecoveryFile();
    void failedSaveOnQuit_data();
    void failedSaveOnQuit();
    void qtQuitIsATerminationRequest();

    void dockMenuListsTheRecentProjects();
    void recentProjectThatCannotBeOpened_data();
    void recentProjectThatCannotBeOpened();
    void recentProjectWithChangesAsksToSave();
    void aSecondStartBringsTheWindowForward();

private:
    // cleanup resets the delegate before this, so the prompts instance that the constructor
    // installs stays in place for the delegate's whole life.
    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<AppDelegate> m_delegate;
    // Counts calls of the delegate's exit function; 1 means the program would have ended, 0 that
    // it stayed.
    int m_exits = 0;
};

void tst_AppDelegate::init()
{
    // Reset comes first: it deletes every top-level window and clears the singletons and settings,
    // so the prompts and the delegate are built on a clean state.
    resetProgram();
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_delegate = std::make_unique<AppDelegate>();
    m_exits = 0;
    m_delegate->setExitFunction([this] { ++m_exits; });
}

void tst_AppDelegate::cleanup()
{
    // Reverse order of init: the delegate goes first while the prompts are still installed. Then
    // the windows it left are deleted, and the delay scale that resetProgram sets to 0.001 goes
    // back to 1.0.
    m_delegate.reset();
    m_prompts.reset();
    resetProgram();
    setDispatchTimeScale(1.0);
}

// ---- Launch -----------------------------------------------------------------------------

void tst_AppDelegate::withoutDefaultRatioTheStartWindowAsks()
{
    // An edit ratio of 3 is set, but no default frame ratio, so the launch shows the start window
    // and must leave the 3 alone.
    QMAVDefaultSettings::SetEditFrameRatio(3);
    m_delegate->applicationDidFinishLaunching();
    QVERIFY(m_delegate->mainSelectWindow());
    QVERIFY(m_delegate->mainSelectWindow()->isVisible());
    QVERIFY(!m_delegate->mainWindow());
    // The delayed launch step has run once the silent check has.
    QTRY_COMPARE(CommUpdate::silentCheckCount(), 1);
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 3); // not touched
    // The editor is still absent after the delayed step, and the manager holds no tracks.
    QVERIFY(!m_delegate->mainWindow());
    QVERIFY(manager().tracklists().isEmpty());
}

void tst_AppDelegate::defaultRatioOpensTheEditorAtOnce_data()
{
    QTest::addColumn<int>("ratio");
    // One row for each default ratio from 0 to 4.
    for (int ratio = 0; ratio <= 4; ++ratio)
        QTest::addRow("ratio %d", ratio) << ratio;
}

void tst_AppDelegate::defaultRatioOpensTheEditorAtOnce()
{
    QFETCH(int, ratio);
    // With a default ratio stored, the launch skips the start window and opens the editor in that
    // ratio.
    AppSettings::setDefaultFrameRatio(ratio);
    m_delegate->applicationDidFinishLaunching();
    QMMainWindow *window = m_delegate->window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!m_delegate->mainSelectWindow());
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), ratio);
    QCOMPARE(trackTypes(), (QList<quint64>{1, 2, 4, 3}));
    QCOMPARE(window->title(), QStringLiteral("Untitled"));
    QVERIFY(VAViroviRedad::isInitialized());
    // The window is shown and is also the parent that VAViroviRedad was given.
    QCOMPARE(VAViroviRedad::parentWindow(), window);
    QTRY_VERIFY(QMAVBuilder::isOpenGLDrawing());
    QTRY_COMPARE(CommUpdate::silentCheckCount(), 1);
}

void tst_AppDelegate::startedWithADocument()
{
    // The file has ratio 2, while the edit ratio is 0 and the default is -1, so the check of 2
    // further down passes only if the file's ratio was adopted.
    const QString trip = writeProject(QStringLiteral("Trip.ve"), 2);
    QMAVDefaultSettings::SetEditFrameRatio(0);
    AppSettings::setDefaultFrameRatio(-1);
    // The open request arrives before applicationDidFinishLaunching, so the launch already knows
    // about the document.
    m_delegate->application_openURLs({QUrl::fromLocalFile(trip)});
    m_delegate->applicationDidFinishLaunching();

    QVERIFY(m_delegate->window()); // no start window with a document
    QVERIFY(!m_delegate->mainSelectWindow());
    QCOMPARE(QMAVEditTools::instance().openWorkType(), 1);
    // Opened with the window, in the file's ratio: no wait, and no ratio of the launch's own.
    QCOMPARE(manager().currentFileName(), trip);
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 2);
    QCOMPARE(m_delegate->window()->title(), QStringLiteral("Trip"));
    letDelaysRun();
    // After every delay has run, no silent check, no recovery question and no message has happened
    // for a launch with a document.
    QCOMPARE(CommUpdate::silentCheckCount(), 0);
    QCOMPARE(m_prompts->recoveryQuestions, 0);
    QVERIFY(m_prompts->messages.isEmpty());
}

void tst_AppDelegate::startedWithAnUnusableDocument_data()
{
    QTest::addColumn<QString>("path");
    const QString folder = TestEnvironment::home() + QStringLiteral("/projects");
    QTest::newRow("missing") << folder + QStringLiteral("/Gone.ve");
    // "damaged" and "folder" are markers that the test replaces. The _data function runs before
    // init, and init's reset removes the projects folder, so these files must be made in the test
    // itself.
    QTest::newRow("damaged") << QStringLiteral("damaged");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void tst_AppDelegate::startedWithAnUnusableDocument()
{
    QFETCH(QString, path);
    if (path == QLatin1String("damaged"))
        path = writeDamagedProject(QStringLiteral("Broken.ve"));
    if (path == QLatin1String("folder")) {
        // A folder named like a project file.
        path = TestEnvironment::home() + QStringLiteral("/projects/Folder.ve");
        QDir().mkpath(path);
    }
    m_delegate->application_openURLs({QUrl::fromLocalFile(path)});
    m_delegate->applicationDidFinishLaunching();
    letDelaysRun();

    // QTRY, because the message may come from a delayed step. Exactly one message is expected, and
    // it names the file.
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    QVERIFY(m_prompts->messages.first().contains(QFileInfo(path).fileName()));
    // The bad document leaves an editor on a new untitled project with the four empty tracks.
    QMMainWindow *window = m_delegate->mainWindow();
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Untitled"));
    QVERIFY(manager().currentFileName().isEmpty());
    QCOMPARE(trackTypes(), (QList<quint64>{1, 2, 4, 3}));
}

void tst_AppDelegate::onlyTheFirstDocumentCounts()
{
    const QString first = writeProject(QStringLiteral("First.ve"));
    const QString second = writeProject(QStringLiteral("Second.ve"));
    // A default ratio, so the launch opens the editor before the request arrives.
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    // Two files in one request; only the first is opened, and it is still the open one after every
    // delay has run.
    m_delegate->application_openURLs({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QTRY_COMPARE(manager().currentFileName(), first);
    letDelaysRun();
    QCOMPARE(manager().currentFileName(), first);
}

void tst_AppDelegate::openRequestWhileARecoveryPointerExistsAsksOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("startWindow");
    QTest::newRow("declined: the latest requested file opens") << 0 << false;
    QTest::newRow("restored: the recovery file opens instead") << 1 << false;
    QTest::newRow("over the start window, declined") << 0 << true;
    QTest::newRow("over the start window, restored") << 1 << true;
}

void tst_AppDelegate::openRequestWhileARecoveryPointerExistsAsksOnce()
{
    QFETCH(int, answer);
    QFETCH(bool, startWindow);
    // The three ratios differ (3 for the recovery file, 0 and 1 for the files), so the ratio after
    // the answer shows which project was loaded.
    const QString recovery = leaveRecoveryFile(3);
    const QString first = writeProject(QStringLiteral("First.ve"), 0);
    const QString second = writeProject(QStringLiteral("Second.ve"), 1);
    // Without a default ratio the launch shows the start window; these are the start-window rows.
    if (!startWindow)
        AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QPointer<QMMainSelectWindow> start = m_delegate->mainSelectWindow();
    // The start window exists exactly in the start-window rows.
    QCOMPARE(!start.isNull(), startWindow);
    // Two separate requests; when the question is declined, the later one, Second.ve, is the file
    // expected to open.
    m_delegate->application_openURLs({QUrl::fromLocalFile(first)});
    m_delegate->application_openURLs({QUrl::fromLocalFile(second)});
    letDelaysRun(); // also past the main window's own question

    // Two requests and the launch together ask once. The delegate holds a recovery file, and
    // nothing was opened before the answer.
    QCOMPARE(m_prompts->recoveryQuestions, 1);
    QVERIFY(m_delegate->recoveryFile());
    QVERIFY(manager().canQuit());
    QVERIFY(manager().currentFileName().isEmpty()); // nothing opened before the answer

    // answerRecovery deletes the question widget, then passes 1 (restore) or 0 (cancel) to the
    // delegate's answer.
    m_prompts->answerRecovery(answer);
    letDelaysRun();
    if (answer == 0) {
        QTRY_COMPARE(manager().currentFileName(), second);
        // Declining clears the stored recovery pointer.
        QVERIFY(storedRecoveryPointer().isEmpty());
        QCOMPARE(m_delegate->mainWindow()->title(), QStringLiteral("Second"));
    } else {
        QTRY_COMPARE(QMAVDefaultSettings::editFrameRatio(), 3);
        QVERIFY(manager().currentFileName().isEmpty());
        // A restored project cannot quit silently, and the pointer stays stored until it is
        // settled.
        QVERIFY(!manager().canQuit());
        QCOMPARE(storedRecoveryPointer(), recovery);
        QCOMPARE(m_delegate->mainWindow()->title(), QStringLiteral("Untitled"));
    }
    // The start window has handed over to the main window, which asked nothing more.
    QTRY_VERIFY(!start);
    QVERIFY(m_delegate->mainWindow()->isVisible());
    // A second round of delays shows that the main window did not ask the recovery question again.
    letDelaysRun();
    QCOMPARE(m_prompts->recoveryQuestions, 1);
}

void tst_AppDelegate::launchWithDocumentAndPointerAsksOnce()
{
    // Recovery file of ratio 2 and its pointer, as an earlier run leaves them.
    leaveRecoveryFile();
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    m_delegate->application_openURLs({QUrl::fromLocalFile(trip)});
    m_delegate->applicationDidFinishLaunching();
    letDelaysRun();
    QCOMPARE(m_prompts->recoveryQuestions, 1);
    // Declining opens the requested document, and no second question follows.
    m_prompts->answerRecovery(0);
    QTRY_COMPARE(manager().currentFileName(), trip);
    QCOMPARE(m_prompts->recoveryQuestions, 1);
}

void tst_AppDelegate::unusableDocumentStillOffersRecovery()
{
    // Ratio 4 marks the recovery file, so a restore is seen in the edit ratio.
    leaveRecoveryFile(4);
    m_delegate->application_openURLs({QUrl::fromLocalFile(writeDamagedProject(QStringLiteral("Broken.ve")))});
    m_delegate->applicationDidFinishLaunching();
    // Both the recovery question and the message about the damaged document appear; the bad
    // document does not suppress the question.
    QTRY_COMPARE(m_prompts->recoveryQuestions, 1);
    QCOMPARE(m_prompts->messages.size(), 1);
    m_prompts->answerRecovery(1);
    QTRY_COMPARE(QMAVDefaultSettings::editFrameRatio(), 4);
    letDelaysRun();
    QCOMPARE(m_prompts->recoveryQuestions, 1);
}

void tst_AppDelegate::openRequestWithChangesAsksToSave()
{
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    // Unsaved changes, so the open request must ask to save before replacing the project.
    manager().setProjectChange(true);
    m_delegate->application_openURLs({QUrl::fromLocalFile(trip)});
    QTRY_COMPARE(m_prompts->saveChangesRequests.size(), 1);
    const QMShellPrompts::SaveChangesRequest request = m_prompts->saveChangesRequests.first();
    // The request carries the file to open once the question is settled, and it is shown over the
    // main window.
    QVERIFY(request.openNewProject);
    QCOMPARE(request.openNewUrl, trip);
    QCOMPARE(m_prompts->saveChangesWindows.first(), m_delegate->mainWindow());
    QVERIFY(manager().currentFileName().isEmpty()); // the dialog opens it after settling
}

// A project opened from outside counts as unchanged once it has settled, but
// an edit made in its first second is a change the quit question must see.
void tst_AppDelegate::editRightAfterAnOpenStillAsksAtClose_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("muted at once") << true;
    QTest::newRow("left alone") << false;
}

void tst_AppDelegate::editRightAfterAnOpenStillAsksAtClose()
{
    QFETCH(bool, edit);
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QMMainWindow *window = m_delegate->mainWindow();
    QVERIFY(window);
    // The open comes after the launch, into the editor that is already running.
    m_delegate->application_openURLs({QUrl::fromLocalFile(trip)});
    QTRY_COMPARE(manager().currentFileName(), trip);
    // A project opened this way starts out unchanged.
    QVERIFY(!manager().projectChange());
    if (edit) {
        // The main track's mute button in its row header, pressed as a user would.
        QMTrackView *timeline = window->trackView();
        // The header row may be built later, hence the wait before the header is fetched.
        QTRY_VERIFY(qobject_cast<QMTrackHeaderView *>(timeline->headerViewAtRow(0)));
        auto *header = qobject_cast<QMTrackHeaderView *>(timeline->headerViewAtRow(0));
        QVERIFY(header->musicBtn()->isVisible());
        QTest::mouseClick(header->musicBtn(), Qt::LeftButton, {}, header->musicBtn()->rect().center());
        // The click muted the main track and marked the project changed.
        QVERIFY(manager().tracklists().at(0)->Mute());
        QVERIFY(manager().projectChange());
    }
    letDelaysRun(); // the settling step after the open has run
    // The settling step after the open must not wipe out an edit made before it ran.
    QCOMPARE(manager().projectChange(), edit);

    // The close button asks only when there is something to save.
    window->closeButton()->click();
    // A changed project gets one save question and no exit; an unchanged one exits at once without
    // a question.
    QCOMPARE(m_prompts->saveChangesRequests.size(), edit ? 1 : 0);
    QCOMPARE(m_exits, edit ? 0 : 1);
}

// "Changed" is whether the project differs from its file: clicks, and edits
// undone by hand, leave nothing to save and closing asks nothing.
void tst_AppDelegate::editsUndoneByHandAskNothingAtClose_data()
{
    QTest::addColumn<QString>("steps");
    QTest::newRow("clicks") << QStringLiteral("clicks");
    QTest::newRow("move and move back") << QStringLiteral("move");
    QTest::newRow("mute and unmute") << QStringLiteral("mute");
    QTest::newRow("volume there and back") << QStringLiteral("volume");
    QTest::newRow("a real change") << QStringLiteral("change");
}

void tst_AppDelegate::editsUndoneByHandAskNothingAtClose()
{
    QFETCH(QString, steps);
    QTemporaryDir media;
    QVERIFY(media.isValid());
    // A green still image and a 2-second tone in a temporary folder that is removed when the test
    // ends.
    const QString image = MediaFixtures::solidImage(media.path(), QStringLiteral("still.png"), Qt::green);
    const QString tone = MediaFixtures::tone(media.path(), QStringLiteral("tone.m4a"), 2.0);
    QVERIFY(!image.isEmpty() && !tone.isEmpty());
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QMMainWindow *window = m_delegate->mainWindow();
    QVERIFY(window);
    QMTimelineCommands &commands = manager().commands();
    // Two images on the main video track and the tone on the audio track, saved as Clips.ve, so
    // the reopened file holds three clips.
    QVERIFY(commands.addMedia(image, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addMedia(image, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addMedia(tone, QMAVTrackCode::Audio));
    const QString trip = TestEnvironment::home() + QStringLiteral("/projects/Clips.ve");
    QDir().mkpath(QFileInfo(trip).path());
    QVERIFY(manager().saveCurrentVallueWithFilePath(trip));

    // Opened from outside, as a double click on the file does.
    const quint64 loadsBefore = manager().saveCount();
    m_delegate->application_openURLs({QUrl::fromLocalFile(trip)});
    // The open is complete once the manager's saveCount has grown past its value before the
    // request.
    QTRY_VERIFY(manager().saveCount() > loadsBefore);
    QVERIFY(!manager().projectChange());
    // The items come from the reopened project, not from the one built above, because the tests
    // below compare against the loaded clips.
    const QMAVBaseItemPtr first = manager().edits().firstTrack(QMAVTrackCode::MainVideo)->trackItems().value(0);
    const QMAVBaseItemPtr second = manager().edits().firstTrack(QMAVTrackCode::MainVideo)->trackItems().value(1);
    const QMAVBaseItemPtr sound = manager().edits().firstTrack(QMAVTrackCode::Audio)->trackItems().value(0);
    QVERIFY(first && second && sound);
    QMTrackView *timeline = window->trackView();
    // Searches every timeline row's lane for the clip that shows the given item. It returns null
    // while the lanes are not yet built, so callers wait with QTRY.
    const auto clipView = [timeline](const QMAVBaseItemPtr &item) -> QWidget * {
        for (int row = 0; row < timeline->numberOfRowsInTableView(); ++row)
            if (auto *lane = dynamic_cast<QMTrackLane *>(timeline->laneViewAtRow(row)))
                for (QMTrackClip *clip : lane->laneClips())
                    if (clip->clipItem() == item)
                        return clip->clipWidget();
        return nullptr;
    };
    // Edit count before the steps; the move row checks that its four edits were counted even
    // though they cancel out.
    const quint64 editsBefore = manager().edits().editCount();

    if (steps == QLatin1String("clicks")) {
        // The first clip is clicked twice; each click on a clip's drag view selects its item but
        // adds no edit.
        for (const QMAVBaseItemPtr &item : {first, second, sound, first}) {
            QWidget *clip = nullptr;
            QTRY_VERIFY((clip = clipView(item)) && clip->isVisible());
            QWidget *grab = qobject_cast<QMBasicTrackView *>(clip)->dragView();
            QTest::mouseClick(grab, Qt::LeftButton, {}, grab->rect().center());
            QCOMPARE(commands.selectedItem(), item);
        }
        QCOMPARE(manager().edits().editCount(), editsBefore);
    } else if (steps == QLatin1String("move")) {
        const CMTime start = sound->startTime();
        // Moved away and back, and the main clip to index 1 and back: four counted edits with no
        // net change, which shows that the changed flag compares content rather than counting
        // edits.
        QVERIFY(manager().edits().moveFree(sound, CMTimeMake(start.value + 1200, 600)));
        QVERIFY(manager().projectChange());
        QVERIFY(manager().edits().moveFree(sound, start));
        QVERIFY(manager().edits().moveMain(first, 1));
        QVERIFY(manager().edits().moveMain(first, 0));
        QCOMPARE(manager().edits().editCount(), editsBefore + 4);
    } else if (steps == QLatin1String("mute")) {
        QTRY_VERIFY(qobject_cast<QMTrackHeaderView *>(timeline->headerViewAtRow(0)));
        auto *header = qobject_cast<QMTrackHeaderView *>(timeline->headerViewAtRow(0));
        QTest::mouseClick(header->musicBtn(), Qt::LeftButton, {}, header->musicBtn()->rect().center());
        QVERIFY(manager().projectChange());
        QTest::mouseClick(header->musicBtn(), Qt::LeftButton, {}, header->musicBtn()->rect().center());
        QVERIFY(!manager().tracklists().at(0)->Mute());
    } else if (steps == QLatin1String("volume")) {
        // A panel's slider writes the clip live and notes it; dragged there and back.
        const double volume = sound->volume();
        sound->setVolume(0.9);
        QVERIFY(manager().commands().noteLiveSetting(sound));
        QVERIFY(manager().projectChange());
        sound->setVolume(volume);
        manager().commands().noteLiveSetting(sound);
    } else {
        // A move that is not undone; only this row must stay changed.
        QVERIFY(manager().edits().moveFree(sound, CMTimeMake(sound->startTime().value + 1200, 600)));
    }
    letDelaysRun();
    const bool changed = steps == QLatin1String("change");
    // Changed only in the "change" row; clicks and edits undone by hand leave nothing to save.
    QCOMPARE(manager().projectChange(), changed);

    // The close button asks only when there is something to save.
    window->closeButton()->click();
    QCOMPARE(m_prompts->saveChangesRequests.size(), changed ? 1 : 0);
    QCOMPARE(m_exits, changed ? 0 : 1);
}

void tst_AppDelegate::openRequestForAnUnusableFileKeepsTheOpenProject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("damaged") << QStringLiteral("damaged");
    QTest::newRow("damaged while the save question waits") << QStringLiteral("damaged later");
}

void tst_AppDelegate::openRequestForAnUnusableFileKeepsTheOpenProject()
{
    // A request of a running program, as a second start hands it over.
    QFETCH(QString, kind);
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    // The current project has ratio 2; the checks at the end show it survived the bad request.
    const QString current = writeProject(QStringLiteral("Current.ve"), 2);
    QVERIFY(m_delegate->session().openProjectFile(current));

    // In the "missing" row nothing is written at this path.
    QString requested = TestEnvironment::home() + QStringLiteral("/projects/Requested.ve");
    if (kind == QLatin1String("damaged"))
        writeDamagedProject(QStringLiteral("Requested.ve"));
    else if (kind == QLatin1String("damaged later"))
        writeProject(QStringLiteral("Requested.ve"), 1);
    const bool later = kind == QLatin1String("damaged later");
    if (later)
        manager().setProjectChange(true); // the request asks first, and the file is opened after the answer
    m_delegate->application_openURLs({QUrl::fromLocalFile(requested)});
    if (later) {
        QTRY_COMPARE(m_prompts->saveChangesRequests.size(), 1);
        writeDamagedProject(QStringLiteral("Requested.ve")); // while the question waits
        // Declining to save has the session open the requested file, which is damaged by then.
        m_delegate->session().changesDeclined(m_prompts->saveChangesRequests.first());
    }

    // One message names the file, and the delays add no second one. The open project, its title,
    // its ratio and its tracks all stay as they were.
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    QVERIFY(m_prompts->messages.first().contains(QStringLiteral("Requested.ve")));
    letDelaysRun();
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(manager().currentFileName(), current);
    QCOMPARE(m_delegate->mainWindow()->title(), QStringLiteral("Current"));
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 2);
    QCOMPARE(trackTypes(), (QList<quint64>{1, 2, 4, 3}));
    QCOMPARE(m_prompts->recoveryQuestions, 0);
    // A save question exists only in the row where there were changes to ask about.
    QCOMPARE(m_prompts->saveChangesRequests.size(), later ? 1 : 0);
}

void tst_AppDelegate::recoveryQuestionAtStartAfterTheMainWindowLoads()
{
    leaveRecoveryFile(4);
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QVERIFY(m_delegate->mainWindow()->isVisible());
    QCOMPARE(m_prompts->recoveryQuestions, 0); // once the shown window's events have run, not inside the launch
    QTRY_COMPARE(m_prompts->recoveryQuestions, 1);
    QVERIFY(!m_delegate->recoveryFile()); // only an open request sets it
    m_prompts->answerRecovery(1);
    QTRY_COMPARE(QMAVDefaultSettings::editFrameRatio(), 4);
    // Restoring makes the project one that cannot quit silently.
    QVERIFY(!manager().canQuit());
}

void tst_AppDelegate::launchRemovesWhatAKilledAutoSaveLeft()
{
    // Ratio 1 recovery file; its bytes are kept to show that the launch does not touch it.
    const QString recovery = leaveRecoveryFile(1);
    const QByteArray saved = [&] {
        QFile file(recovery);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A killed auto-save's part of a file, and a file of the user's with a similar name.
    const QString leftover = recovery + QMProjectFile::kTemporaryInfix + QStringLiteral("AbCdEf");
    const QString foreign = recovery + QStringLiteral(".saving-AbC123");
    for (const QString &path : {leftover, foreign}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("part");
    }
    m_delegate->applicationDidFinishLaunching();
    QVERIFY(!QFile::exists(leftover));
    QVERIFY(QFile::exists(foreign));
    QFile file(recovery);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
    // Removed by hand, because resetProgram removes only the projects folder and the recovery file
    // itself.
    QFile::remove(foreign);
}

// ---- Termination ---------------------------------------------------------------------------

void tst_AppDelegate::quitSettlesTheProject_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("pointerAfter");

    // Four rows: the recovery pointer stays only for an untitled project with changes.
    QTest::newRow("untitled, unchanged: nothing to recover") << false << false << false;
    QTest::newRow("untitled, changed: kept in the recovery file") << false << true << true;
    QTest::newRow("titled, unchanged") << true << false << false;
    QTest::newRow("titled, changed: saved in place") << true << true << false;
}

void tst_AppDelegate::quitSettlesTheProject()
{
    QFETCH(bool, titled);
    QFETCH(bool, changed);
    QFETCH(bool, pointerAfter);

    // Default ratio 1, so the launch opens the editor directly.
    AppSettings::setDefaultFrameRatio(1);
    m_delegate->applicationDidFinishLaunching();
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    if (titled)
        QVERIFY(m_delegate->session().openProjectFile(trip));
    // Deleted so that a readable file at the end proves that termination wrote it again; both
    // titled rows expect this, changed or not.
    if (titled)
        QFile::remove(trip); // a save in place writes it again
    manager().setProjectChange(changed);

    // A user quit that ends the program: the exit runs once, the delegate is terminating and
    // drawing has stopped.
    QVERIFY(m_delegate->requestTermination(Source::User));
    QCOMPARE(m_exits, 1);
    QVERIFY(m_delegate->isTerminating());
    QVERIFY(!QMAVBuilder::isOpenGLDrawing());
    QCOMPARE(!storedRecoveryPointer().isEmpty(), pointerAfter);
    // When a pointer is left, it must point at a readable project file.
    if (pointerAfter)
        QVERIFY(QMProjectFile::read(storedRecoveryPointer()).has_value());
    if (titled)
        QVERIFY(QMProjectFile::read(trip).has_value());
    // No message for any of the four rows.
    QVERIFY(m_prompts->messages.isEmpty());
}

void tst_AppDelegate::restoredUntouchedProjectIsNeverDroppedSilently()
{
    const QString recovery = leaveRecoveryFile();
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QTRY_COMPARE(m_prompts->recoveryQuestions, 1);
    // Restored: the project cannot quit silently even though it is unchanged.
    m_prompts->answerRecovery(1);
    QTRY_VERIFY(!manager().canQuit());

    // A user quit is refused in favour of one save question that opens no new project; the pointer
    // stays.
    QVERIFY(!m_delegate->requestTermination(Source::User));
    QCOMPARE(m_exits, 0);
    QCOMPARE(m_prompts->saveChangesRequests.size(), 1);
    QVERIFY(!m_prompts->saveChangesRequests.first().openNewProject);
    QCOMPARE(storedRecoveryPointer(), recovery);

    // The system ending the program cannot ask: the recovery file stays offered.
    QVERIFY(m_delegate->requestTermination(Source::System));
    QCOMPARE(m_exits, 1);
    QCOMPARE(storedRecoveryPointer(), recovery);
}

// Restored, changed, and its file deleted, so a readable recovery file after quitting proves that
// the quit wrote it again.
void tst_AppDelegate::restoredAndChangedProjectIsKeptInTheRecoveryFile()
{
    const QString recovery = leaveRecoveryFile();
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QTRY_COMPARE(m_prompts->recoveryQuestions, 1);
    m_prompts->answerRecovery(1);
    QTRY_VERIFY(!manager().canQuit());
    manager().setProjectChange(true);
    QFile::remove(recovery);

    QVERIFY(m_delegate->requestTermination(Source::User));
    QCOMPARE(storedRecoveryPointer(), recovery);
    QVERIFY(QMProjectFile::read(recovery).has_value());
}

void tst_AppDelegate::refusedTerminationLeavesAVisibleProgramThatSaves()
{
    // A pointer plus an open request means the delegate holds a recovery file.
    leaveRecoveryFile();
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    m_delegate->application_openURLs({QUrl::fromLocalFile(trip)});
    QVERIFY(m_delegate->recoveryFile());

    // Declining to save on the way out switched auto-save off and closed the window.
    manager().setNotSave(true);
    // NotSave and canQuit set as a declined save on the way out leaves them; then the window
    // closes.
    manager().setCanQuit(true);
    m_delegate->mainWindow()->close();
    QVERIFY(!m_delegate->mainWindow()->isVisible());

    // Closing asked to end the program; that first request is refused.
    QTRY_VERIFY(m_delegate->mainWindow()->isVisible());
    QCOMPARE(m_exits, 0);
    // The refusal cleared the recovery file and turned auto-save back on.
    QVERIFY(!m_delegate->recoveryFile());
    QVERIFY(!manager().NotSave());

    // The next request is handled normally.
    QVERIFY(m_delegate->requestTermination(Source::User));
    QCOMPARE(m_exits, 1);
}

void tst_AppDelegate::closingTheStartWindowKeepsTheRecoveryPointer()
{
    const QString recovery = leaveRecoveryFile();
    const QByteArray before = fileBytes(recovery);
    // No default ratio, so the start window is shown.
    m_delegate->applicationDidFinishLaunching();
    QPointer<QMMainSelectWindow> start = m_delegate->mainSelectWindow();
    QVERIFY(start);
    // The start window's close action deletes it; the QPointer clears.
    start->winButtonActionForClose();
    QTRY_VERIFY(!start);
    QVERIFY(m_delegate->requestTermination(Source::User)); // the last window closed
    QCOMPARE(m_exits, 1);
    // Pointer and file bytes are unchanged, so the next start offers the same recovery.
    QCOMPARE(storedRecoveryPointer(), recovery);
    QCOMPARE(fileBytes(recovery), before);
}

void tst_AppDelegate::quittingBeforeAnsweringKeepsTheRecoveryFile()
{
    const QString recovery = leaveRecoveryFile(3);
    const QByteArray before = fileBytes(recovery);
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QTRY_COMPARE(m_prompts->recoveryQuestions, 1);
    // The question is still open when the quit arrives.
    QVERIFY(m_delegate->requestTermination(Source::User)); // e.g. from the tray, question unanswered
    QCOMPARE(storedRecoveryPointer(), recovery);
    QCOMPARE(fileBytes(recovery), before); // not replaced by the new empty project
}

void tst_AppDelegate::failedSaveOnQuit_data()
{
    // The column type needs the metatype declared in ShellMetaTypes.h.
    QTest::addColumn<QMShellDecisions::TerminationSource>("source");
    QTest::newRow("user") << Source::User;
    QTest::newRow("system") << Source::System;
}

void tst_AppDelegate::failedSaveOnQuit()
{
    QFETCH(QMShellDecisions::TerminationSource, source);
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    QVERIFY(m_delegate->session().openProjectFile(trip));
    // The project's folder disappears, so its file cannot be written any more.
    QDir(QFileInfo(trip).absolutePath()).removeRecursively();
    manager().setProjectChange(true);

    const bool ended = m_delegate->requestTermination(source);
    if (source == Source::User) {
        // A user quit stays refused: one save-failed message, the changes kept, the window still
        // shown.
        QVERIFY(!ended);
        QCOMPARE(m_exits, 0);
        QCOMPARE(m_prompts->messages.size(), 1);
        QCOMPARE(m_prompts->messages.first(), QMProjectSession::saveFailedText());
        QVERIFY(manager().projectChange());
        QVERIFY(m_delegate->mainWindow()->isVisible());
    } else {
        // A system quit ends anyway; the work goes to the recovery file, and the manager still
        // names the lost file.
        QVERIFY(ended);
        QCOMPARE(m_exits, 1);
        // The work went to the recovery file, offered at the next start.
        QCOMPARE(storedRecoveryPointer(), QMTrackManager::recoveryFilePath());
        QVERIFY(QMProjectFile::read(QMTrackManager::recoveryFilePath()).has_value());
        QCOMPARE(manager().currentFileName(), trip);
    }
}

void tst_AppDelegate::qtQuitIsATerminationRequest()
{
    AppSettings::setDefaultFrameRatio(0);
    // Process hooks let the application's Quit event reach the delegate.
    m_delegate->installProcessHooks();
    m_delegate->applicationDidFinishLaunching();
    // Changes, so the stored recovery pointer afterwards shows that the quit settled the project
    // as an untitled changed one.
    manager().setProjectChange(true);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    QCOMPARE(m_exits, 1);
    QCOMPARE(storedRecoveryPointer(), QMTrackManager::recoveryFilePath());
}

// ---- Recent projects -----------------------------------------------------------------------

void tst_AppDelegate::dockMenuListsTheRecentProjects()
{
    {
        // Before launch, the menu has no items. The test owns the returned menu and deletes it at
        // the end of the scope.
        std::unique_ptr<QMenu> empty(m_delegate->applicationDockMenu());
        QVERIFY(empty->actions().isEmpty());
    }
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    const QString first = writeProject(QStringLiteral("Summer 2023.ve"));
    const QString second = writeProject(QStringLiteral("Birthday.ve"));
    // The recent list in this order; items are titled with the file names without their ".ve"
    // suffix.
    manager().setFilePathList({first, second});

    std::unique_ptr<QMenu> menu(m_delegate->applicationDockMenu());
    const QList<QAction *> items = menu->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->text(), QStringLiteral("Summer 2023"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("Birthday"));
    QCOMPARE(items.at(0)->data().toString(), first);
    QCOMPARE(items.at(1)->data().toString(), second);
    // The item opens its own path even when the list changed since the menu was made.
    manager().setFilePathList({second, first});
    // The second item carries Birthday's path, so it opens Birthday although the list now starts
    // with it.
    items.at(1)->trigger();
    QCOMPARE(manager().currentFileName(), second);
    QCOMPARE(m_delegate->mainWindow()->title(), QStringLiteral("Birthday"));
}

void tst_AppDelegate::recentProjectThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("deleted after the list was read") << QStringLiteral("deleted");
    QTest::newRow("damaged") << QStringLiteral("damaged");
}

void tst_AppDelegate::recentProjectThatCannotBeOpened()
{
    QFETCH(QString, kind);
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    const QString current = writeProject(QStringLiteral("Current.ve"));
    QVERIFY(m_delegate->session().openProjectFile(current));
    const QString recent = writeProject(QStringLiteral("Recent.ve"));
    manager().setFilePathList({recent});
    // The file is gone or damaged after it was listed.
    if (kind == QLatin1String("deleted"))
        QFile::remove(recent);
    else
        writeDamagedProject(QStringLiteral("Recent.ve"));

    m_delegate->openSubFile(recent);
    // One message; the current project, its title and its tracks stay.
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(manager().currentFileName(), current);
    QCOMPARE(m_delegate->mainWindow()->title(), QStringLiteral("Current"));
    QCOMPARE(trackTypes(), (QList<quint64>{1, 2, 4, 3}));
    // A file that is gone leaves the recent list; a damaged one stays listed.
    QCOMPARE(manager().filePathList().contains(recent), kind != QLatin1String("deleted"));
}

void tst_AppDelegate::recentProjectWithChangesAsksToSave()
{
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    const QString recent = writeProject(QStringLiteral("Recent.ve"));
    manager().setFilePathList({recent});
    manager().setProjectChange(true);
    // With changes, a recent file is only asked about, not opened.
    m_delegate->openSubFile(recent);
    QCOMPARE(m_prompts->saveChangesRequests.size(), 1);
    QCOMPARE(m_prompts->saveChangesRequests.first().openNewUrl, recent);
    QVERIFY(manager().currentFileName().isEmpty());
}

void tst_AppDelegate::aSecondStartBringsTheWindowForward()
{
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QMMainWindow *window = m_delegate->mainWindow();
    QVERIFY(window);
    // The channel must be listening before the second start sends.
    QVERIFY(m_delegate->startInstanceChannel());
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    // The second start hands over from a thread of its own, as the other process would.
    std::atomic_bool handedOver{false};
    // An empty argument hands over no file; the send runs on another thread so that this thread's
    // event loop can serve it.
    std::thread second([&handedOver] { handedOver = QMInstanceChannel::sendToRunningInstance(QString()); });
    // Joins the thread on every way out of the test, including a failed QTRY that returns early; a
    // joinable std::thread that is destroyed ends the process.
    struct Join
    {
        std::thread &thread;
        ~Join()
        {
            if (thread.joinable())
                thread.join();
        }
    } join{second};
    // The handover restores and activates the window without changing the project or ending the
    // program.
    QTRY_VERIFY(!window->isMinimized());
    QTRY_VERIFY(window->isActiveWindow());
    QTRY_VERIFY(handedOver);
    QVERIFY(!manager().projectChange());
    QCOMPARE(m_exits, 0);
}

OVRIN_TEST_MAIN(tst_AppDelegate)
#include "tst_AppDelegate.moc"
