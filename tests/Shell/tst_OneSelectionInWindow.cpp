// The selection as a user meets it in the main window: one clip is selected at
// a time, wherever the click, the file or a panel came from, and Delete and
// Split act on that clip alone. Clicks go to the real clip views.

#include "ClipWindowSteps.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"
#include "WindowDrag.h"

#include "../Lanes/LaneMenuSteps.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMMenu.h"
#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMTransforTrackView.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMTextLibraryView.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReTransitionEntity.h"
#include "Panels/QMImageEditView.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSideBar.h"
#include "TestSupport/EditPanelLoaders.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "TestSupport/MediaFixtures.h"
#include "Controls/QMDeleteFileWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;
using namespace ClipWindowSteps;
using Code = QMAVTrackCode;

namespace {

// Drives the main window as a user does and checks that the timeline keeps exactly one selected
// clip, that Delete and Split act on it alone, and that presses, pastes and drops end a library
// preview. Each test starts from resetProgram() in init() with fresh fake prompts, then calls
// load(), which shows the editing window and keeps it in m_window. load() must run before shown()
// or fourMainClips(), since both find clip views through that window. The tests read
// selectedItem(), each view's checkView(), and the edit count, which should grow by exactly one
// per Delete or Split. They end with VERIFY_CLIPS_CONSISTENT on the timeline.
QMTimelineCommands &commands()
{
    return manager().commands();
}

} // namespace

// Each slot builds its own timeline on a freshly reset program; only the media files from
// initTestCase() are shared between slots.
class tst_OneSelectionInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deleteAfterReopeningRemovesTheClickedClipAlone();
    void deleteAfterAPanelsCancelRemovesTheClickedClipAlone();
    void splitActsOnTheSelectedClipAloneAfterARightClickElsewhere();
    void clickLeavesTheSavedProjectAsItWas();
    void selectionChangeReachesOnlyTheTwoClipsItNames();
    void aPressOnAClipWhoseFileIsGoneClearsTheSelectionAndAsksForIt();
    void aDetachedSoundLeavesNothingSelected();
    void everyPressAndEveryAddEndsALibraryPreview_data();
    void everyPressAndEveryAddEndsALibraryPreview();

private:
    // Stores the shown window in m_window as well as returning it, because shown() looks clip
    // views up through that member.
    QMMainWindow *load();
    /** Four stills side by side on the main track; their clip views are shown. */
    QList<QMAVBaseItemPtr> fourMainClips();
    // Valid only after load(), since it passes m_window to shownClip.
    QMBasicTrackView *shown(const QMAVBaseItemPtr &item);
    /** The first title tile of the text library double-clicked, as a user previews it; true once it plays. */
    bool previewATitleTemplate(QMMainWindow *window);

    // Created in init() and released in cleanup() before resetProgram(), so every test gets its
    // own prompt fakes.
    std::unique_ptr<FakeShellPrompts> m_prompts;
    // Holds the fixture files for the whole run; m_image and m_video are paths inside it, read by
    // every test and never modified.
    QTemporaryDir m_media;
    QString m_image;
    QString m_video;
    // A QPointer, so the member reads as null rather than dangling if the window is destroyed.
    QPointer<QMMainWindow> m_window;
};

void tst_OneSelectionInWindow::initTestCase()
{
    // The fixtures are made once here rather than in init(), because resetProgram() never touches
    // m_media.
    QVERIFY(m_media.isValid());
    m_image = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), Qt::green);
    m_video = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("talk.mp4"), Qt::blue, 2.0, QSize(32, 18), true);
    QVERIFY(!m_image.isEmpty() && !m_video.isEmpty());
}

void tst_OneSelectionInWindow::init()
{
    resetProgram();
    m_prompts = std::make_unique<FakeShellPrompts>();
}

void tst_OneSelectionInWindow::cleanup()
{
    // Prompts go first, then the program state; the dispatch time scale is put back to 1.0 so a
    // test that changed it cannot slow or speed up the next.
    m_prompts.reset();
    resetProgram();
    clearEditPanelLoaders();
    setDispatchTimeScale(1.0);
}

QMMainWindow *tst_OneSelectionInWindow::load()
{
    m_window = showEditingWindow();
    return m_window;
}

QMBasicTrackView *tst_OneSelectionInWindow::shown(const QMAVBaseItemPtr &item)
{
    return shownClip(m_window, item);
}

QList<QMAVBaseItemPtr> tst_OneSelectionInWindow::fourMainClips()
{
    // addMedia's results are not checked here; callers check the count instead (the first test
    // expects 4).
    for (int i = 0; i < 4; ++i)
        commands().addMedia(m_image, Code::MainVideo);
    const QList<QMAVBaseItemPtr> clips = itemsOf(Code::MainVideo);
    // The views returned are dropped; the call only makes sure each clip's view is reached through
    // shownClip before a test clicks it.
    for (const QMAVBaseItemPtr &clip : clips)
        shown(clip);
    return clips;
}

void tst_OneSelectionInWindow::deleteAfterReopeningRemovesTheClickedClipAlone()
{
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QList<QMAVBaseItemPtr> clips = fourMainClips();
    QCOMPARE(clips.size(), 4);
    clickClip(shown(clips.at(0)));
    QCOMPARE(commands().selectedItem(), clips.at(0));
    // Saved while clip 0 is selected, so the reopen below shows whether a selection survives a
    // save and open.
    const QString path = TestEnvironment::home() + QStringLiteral("/four.ve");
    manager().saveCurrentVallueWithFilePath(path);

    // Reopened, nothing is selected and no clip is drawn as selected.
    manager().openFile(path);
    // The list is read again from the reopened project before any view is looked up or clicked.
    clips = itemsOf(Code::MainVideo);
    QCOMPARE(clips.size(), 4);
    QVERIFY(!commands().selectedItem());
    VERIFY_CLIPS_CONSISTENT(timeline);
    for (const QMAVBaseItemPtr &clip : clips)
        QVERIFY(!shown(clip)->checkView());

    clickClip(shown(clips.at(1)));
    QCOMPARE(commands().selectedItem(), clips.at(1));
    // Taken just before Delete, so the check below proves that removing one clip is a single edit.
    const quint64 edits = manager().edits().editCount();
    pressWindowKey(window, Qt::Key_Delete);
    // Only index 1 is gone and the other three keep their order; with a stale selection, clip 0
    // would have been removed instead.
    QCOMPARE(itemsOf(Code::MainVideo), (QList<QMAVBaseItemPtr>{clips.at(0), clips.at(2), clips.at(3)}));
    QCOMPARE(manager().edits().editCount(), edits + 1);
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_OneSelectionInWindow::deleteAfterAPanelsCancelRemovesTheClickedClipAlone()
{
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    const QList<QMAVBaseItemPtr> clips = fourMainClips();
    const QMAVBaseItemPtr a = clips.at(0);
    const QMAVBaseItemPtr b = clips.at(2);

    // A's panel opens from the edit bar; then B is clicked while it stays open.
    clickClip(shown(a));
    // The edit bar opens the panel for the selected clip, so the panel is bound to A.
    clickButton(timeline->editBar()->trackEditBtn());
    auto *panel = qobject_cast<QMImageEditView *>(window->editPanel());
    QVERIFY(panel);
    QCOMPARE(panel->baseItem(), a);
    // Clicking B while A's panel is open moves the selection, but the panel stays the same object,
    // as the next two checks show.
    clickClip(shown(b));
    QCOMPARE(commands().selectedItem(), b);
    QVERIFY(window->editPanel() == panel);

    // Cancel puts A's settings back, not a selection.
    clickButton(panel->cancelBtn());
    QCOMPARE(commands().selectedItem(), b);
    QVERIFY(!shown(a)->checkView());
    QVERIFY(shown(b)->checkView());
    VERIFY_CLIPS_CONSISTENT(timeline);

    const quint64 edits = manager().edits().editCount();
    pressWindowKey(window, Qt::Key_Delete);
    QCOMPARE(itemsOf(Code::MainVideo), (QList<QMAVBaseItemPtr>{clips.at(0), clips.at(1), clips.at(3)}));
    QCOMPARE(manager().edits().editCount(), edits + 1);
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_OneSelectionInWindow::splitActsOnTheSelectedClipAloneAfterARightClickElsewhere()
{
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QVERIFY(commands().addMedia(m_image, Code::MainVideo));
    // Puts a title on the text track at time 0, alongside the main still.
    QVERIFY(commands().addTemplate(0, Code::Text));
    const QMAVBaseItemPtr main = itemsOf(Code::MainVideo).value(0);
    const QMAVBaseItemPtr title = itemsOf(Code::Text).value(0);
    QVERIFY(main && title);
    // Both start at 0 and last 4 s: a playhead inside one is inside the other.
    QCOMPARE(main->startTime().value, 0);
    QCOMPARE(title->startTime().value, 0);

    // A right click on the title opens its lane menu, which is given up.
    clickClip(shown(title), Qt::RightButton);
    QMMenu *menu = nullptr;
    // QTRY_VERIFY calls the lambda again on each retry. It scans the top-level widgets for a
    // visible QMMenu; if more than one is visible, the last one found is kept.
    QTRY_VERIFY([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<QMMenu *>(top); candidate && candidate->isVisible())
                menu = candidate;
        return menu != nullptr;
    }());
    menu->close();

    // The main clip is clicked (its release puts the playhead under the pointer) and split.
    clickClip(shown(main));
    QCOMPARE(commands().selectedItem(), main);
    const float playhead = timeline->playheadTime();
    // The playhead must lie strictly inside (0, 4) s so that the split falls inside both clips;
    // only the selected main clip may be cut.
    QVERIFY2(playhead > 0.0f && playhead < 4.0f, qPrintable(QString::number(playhead)));
    const quint64 edits = manager().edits().editCount();
    // The trim button of the edit bar performs the split checked below: the main track goes from
    // one clip to two.
    clickButton(timeline->editBar()->trackTrimBtn());
    QCOMPARE(itemsOf(Code::MainVideo).size(), 2);
    QCOMPARE(itemsOf(Code::Text), (QList<QMAVBaseItemPtr>{title}));
    // 2400 at a timescale of 600 is 4 s, the title's full length, so the title was not split or
    // shortened.
    QCOMPARE(title->timeRange().duration.value, 2400);
    QCOMPARE(manager().edits().editCount(), edits + 1);
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_OneSelectionInWindow::clickLeavesTheSavedProjectAsItWas()
{
    load();
    const QList<QMAVBaseItemPtr> clips = fourMainClips();
    const QString path = TestEnvironment::home() + QStringLiteral("/clicked.ve");
    manager().saveCurrentVallueWithFilePath(path);
    // Just after the save the project reads as unchanged; each click below must keep it so.
    QVERIFY(!manager().projectChange());
    // The saved bytes serve as the reference that every click is compared with.
    const QByteArray saved = projectArchive();
    const quint64 revision = clips.at(1)->revision();
    const quint64 edits = manager().edits().editCount();

    // Clip 1 is clicked twice, with clip 3 in between, so reselecting a clip is also shown to
    // leave the project and its revision alone.
    for (const QMAVBaseItemPtr &clip : {clips.at(1), clips.at(3), clips.at(1)}) {
        clickClip(shown(clip));
        QCOMPARE(commands().selectedItem(), clip);
        QCOMPARE(projectArchive(), saved);
        QVERIFY(!manager().projectChange());
    }
    QCOMPARE(clips.at(1)->revision(), revision);
    QCOMPARE(manager().edits().editCount(), edits);
}

void tst_OneSelectionInWindow::selectionChangeReachesOnlyTheTwoClipsItNames()
{
    load();
    const QList<QMAVBaseItemPtr> clips = fourMainClips();
    clickClip(shown(clips.at(0)));
    QList<bool> before;
    for (const QMAVBaseItemPtr &clip : clips)
        before << shown(clip)->checkView();
    QCOMPARE(before, (QList<bool>{true, false, false, false}));

    // The spy is attached before the change, so exactly one emission with old and new items must
    // be recorded.
    QSignalSpy changed(&commands(), &QMTimelineCommands::selectionChanged);
    // Selected in code, not by a click, so any redrawing of the views must come from the selection
    // change itself.
    commands().select(clips.at(2));
    QCOMPARE(changed.count(), 1);
    // The signal's first argument is the clip that loses the selection and the second the clip
    // that gains it; only these two views change their checkView().
    QCOMPARE(changed.first().at(0).value<QMAVBaseItemPtr>(), clips.at(0));
    QCOMPARE(changed.first().at(1).value<QMAVBaseItemPtr>(), clips.at(2));
    QList<bool> after;
    for (const QMAVBaseItemPtr &clip : clips)
        after << shown(clip)->checkView();
    QCOMPARE(after, (QList<bool>{false, false, true, false}));
}

void tst_OneSelectionInWindow::aPressOnAClipWhoseFileIsGoneClearsTheSelectionAndAsksForIt()
{
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    // A copy is added and later removed, so m_image, which other tests use, stays on disk.
    const QString moved = m_media.filePath(QStringLiteral("moved.png"));
    QVERIFY(QFile::copy(m_image, moved));
    QVERIFY(commands().addMedia(moved, Code::MainVideo));
    QVERIFY(commands().addMedia(m_image, Code::MainVideo));
    const QList<QMAVBaseItemPtr> clips = itemsOf(Code::MainVideo);
    QCOMPARE(clips.size(), 2);
    const QMAVBaseItemPtr gone = clips.at(0);
    const QMAVBaseItemPtr other = clips.at(1);
    clickClip(shown(other));
    QCOMPARE(commands().selectedItem(), other);
    // The file goes only after both clips are added and the other clip is selected, so the press
    // below finds a selection to drop.
    QVERIFY(QFile::remove(moved));

    // The press asks for the file and leaves nothing selected: not the clip, not the one before.
    clickClip(shown(gone));
    QMDeleteFileWindow *dialog = nullptr;
    // The assignment is repeated on each retry until the dialog exists and is visible; the dialog
    // must name the moved path.
    QTRY_VERIFY((dialog = window->findChild<QMDeleteFileWindow *>()) && dialog->isVisible());
    QCOMPARE(dialog->pathString(), moved);
    QVERIFY(!commands().selectedItem());
    QVERIFY(!shown(other)->checkView());
    QVERIFY(!shown(gone)->checkView());
    // With nothing selected, Delete has no target, so its button is disabled.
    QVERIFY(!timeline->editBar()->trackDeleteBtn()->isEnabled());
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_OneSelectionInWindow::aDetachedSoundLeavesNothingSelected()
{
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QVERIFY(commands().addMedia(m_video, Code::MainVideo));
    const QMAVBaseItemPtr video = itemsOf(Code::MainVideo).value(0);
    clickClip(shown(video));
    QCOMPARE(commands().selectedItem(), video);

    // Chooses the entry whose name is "audio_detach" from the clip's lane menu; the detached sound
    // lands on the audio track.
    LaneMenuSteps::chooseInMenu(shown(video), QStringLiteral("audio_detach"));
    const QMAVBaseItemPtr sound = itemsOf(Code::Audio).value(0);
    QVERIFY(sound);
    // Neither the video nor its new sound is selected, nor drawn so; the edit bar has nothing to act on.
    QVERIFY(!commands().selectedItem());
    QVERIFY(!shown(sound)->checkView());
    QVERIFY(!shown(video)->checkView());
    QVERIFY(!timeline->editBar()->trackDeleteBtn()->isEnabled());
    QVERIFY(!timeline->editBar()->trackEditBtn()->isEnabled());
    VERIFY_CLIPS_CONSISTENT(timeline);
}

bool tst_OneSelectionInWindow::previewATitleTemplate(QMMainWindow *window)
{
    // Cell 1 of the side bar opens the text library; the wait gives up, returning false, if the
    // library or its first tile never appears.
    QTest::mouseClick(window->sideBar()->cellForItem(1), Qt::LeftButton);
    QMTextLibraryView *titles = window->textLibraryView();
    if (!QTest::qWaitFor([&] { return titles->isVisible() && titles->gridView()->placedItemAtIndex(0); }))
        return false;
    GVGridView *grid = titles->gridView();
    const QRectF tile = grid->rectForItemAtIndex(0);
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, tile.center().toPoint());
    // True only once the player reports a preview running after the double click.
    return QTest::qWaitFor([] { return QMAVVideoPlayer::sharedInstance().isPreviewing(); });
}

void tst_OneSelectionInWindow::everyPressAndEveryAddEndsALibraryPreview_data()
{
    // Each row's string picks both the setup and the action in the test, which compares it to
    // fixed names.
    QTest::addColumn<QString>("how");
    QTest::newRow("a press on the clip already selected") << QStringLiteral("selected clip");
    QTest::newRow("a press on empty lane space, nothing selected") << QStringLiteral("empty lane");
    QTest::newRow("a press on the badge already selected") << QStringLiteral("selected badge");
    QTest::newRow("a paste") << QStringLiteral("paste");
    QTest::newRow("a drop") << QStringLiteral("drop");
}

void tst_OneSelectionInWindow::everyPressAndEveryAddEndsALibraryPreview()
{
    QFETCH(QString, how);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QVERIFY(commands().addMedia(m_image, Code::MainVideo));
    const QMAVBaseItemPtr clip = itemsOf(Code::MainVideo).value(0);
    QMBasicTrackView *view = shown(clip);
    QMTransforTrackView *badge = nullptr;
    if (how == QLatin1String("selected clip")) {
        clickClip(view);
        QCOMPARE(commands().selectedItem(), clip);
    } else if (how == QLatin1String("empty lane")) {
        // Ensures nothing is selected, so the press on the lane meets an empty selection.
        commands().clearSelection();
    } else if (how == QLatin1String("selected badge")) {
        // The first transition known to the plist helper gives the clip a badge; clicking the
        // badge selects it as the badge item.
        const auto transition = QMPlistHelper::instance().transitionArray().value(0);
        QVERIFY(transition);
        view->addTransforType(int(transition->transitionType()));
        QVERIFY(view->hasTransforView());
        badge = view->transforView();
        QTRY_VERIFY(badge->isVisible());
        QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
        QCOMPARE(commands().selectedBadgeItem(), clip);
    } else if (how == QLatin1String("paste")) {
        clickClip(view);
        // Copies the selected clip so that the later Ctrl+V has something to paste.
        pressWindowKey(window, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!commands().clipBoard().isEmpty());
    }
    // The preview starts only after the setup, so none of the setup's own presses can end it.
    QVERIFY(previewATitleTemplate(window));
    // Recorded while previewing, so the three press rows can show that ending the preview left the
    // selection as it was.
    const QMAVBaseItemPtr selectedBefore = commands().selectedItem();
    const QMAVBaseItemPtr badgeBefore = commands().selectedBadgeItem();

    if (how == QLatin1String("selected clip")) {
        clickClip(view);
    } else if (how == QLatin1String("empty lane")) {
        auto *lane = qobject_cast<QMBasicTrackTableCellView *>(view->parentWidget());
        QVERIFY(lane);
        // A point 40 past the clip's right edge at mid-height; the check that follows ensures no
        // child widget there takes the click away from the lane.
        const QPoint beside(int(view->frameWidth()) + 40, lane->height() / 2);
        QVERIFY(!lane->childAt(beside) || lane->childAt(beside) == lane);
        QTest::mouseClick(lane, Qt::LeftButton, {}, beside);
    } else if (how == QLatin1String("selected badge")) {
        QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
    } else if (how == QLatin1String("paste")) {
        pressWindowKey(window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(itemsOf(Code::MainVideo).size(), 2);
    } else {
        QMBasicTrackTableCellView *lane = nullptr;
        // The drop target is the last visible overlay-picture lane found among the timeline's
        // lanes.
        for (auto *candidate : timeline->findChildren<QMBasicTrackTableCellView *>())
            if (candidate->trackType() == quint64(Code::OverlayPicture) && candidate->isVisible())
                lane = candidate;
        QVERIFY(lane);
        // Hovered over the row, then let go, as from the file browser.
        ShellSteps::WindowDrag drag(window, QStringList{m_image});
        // WindowDrag works in window coordinates, so the lane point is mapped to the window first.
        const QPoint at = lane->mapTo(window, QPoint(30, lane->height() / 2));
        QVERIFY(drag.moveTo(at));
        drag.dropAt(at);
        QCOMPARE(itemsOf(Code::OverlayPicture).size(), 1);
    }
    // The preview ended, whether the selection changed or stayed as it was.
    QVERIFY(!QMAVVideoPlayer::sharedInstance().isPreviewing());
    // Paste and drop add a clip and may move the selection, so only the three press rows require
    // it unchanged.
    if (how == QLatin1String("selected clip") || how == QLatin1String("selected badge") || how == QLatin1String("empty lane")) {
        QCOMPARE(commands().selectedItem(), selectedBefore);
        QCOMPARE(commands().selectedBadgeItem(), badgeBefore);
    }
    VERIFY_CLIPS_CONSISTENT(timeline);
}

OVRIN_TEST_MAIN(tst_OneSelectionInWindow)
#include "tst_OneSelectionInWindow.moc"
