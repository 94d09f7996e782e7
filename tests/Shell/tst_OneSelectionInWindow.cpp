// The selection as a user meets it in the main window: one clip is selected at
// a time, wherever the click, the file or a panel came from, and Delete and
// Split act on that clip alone. Clicks go to the real clip views.

#include "ClipWindowSteps.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Engine/Widgets/QMHoverButton.h"
#include "Engine/Widgets/QMHoverButton2.h"
#include "Engine/Widgets/QMMenu.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMDragView.h"
#include "Panels/QMImageEditView.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/EditPanelLoaders.h"
#include "TestSupport/ProjectAccess.h"
#include "Timeline/Project/QMTimelineCheck.h"
#include "Timeline/Project/QMTimelineCommands.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "TestSupport/MediaFixtures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;
using namespace ClipWindowSteps;
using Code = QMAVTrackCode;

namespace {

QMTimelineCommands &commands()
{
    return manager().commands();
}

} // namespace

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

private:
    QMMainWindow *load();
    /** Four stills side by side on the main track; their clip views are shown. */
    QList<QMAVBaseItemPtr> fourMainClips();
    QMBasicTrackView *shown(const QMAVBaseItemPtr &item);

    std::unique_ptr<FakeShellPrompts> m_prompts;
    QTemporaryDir m_media;
    QString m_image;
    QPointer<QMMainWindow> m_window;
};

void tst_OneSelectionInWindow::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_image = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), Qt::green);
    QVERIFY(!m_image.isEmpty());
}

void tst_OneSelectionInWindow::init()
{
    resetProgram();
    m_prompts = std::make_unique<FakeShellPrompts>();
}

void tst_OneSelectionInWindow::cleanup()
{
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
    for (int i = 0; i < 4; ++i)
        commands().addMedia(m_image, Code::MainVideo);
    const QList<QMAVBaseItemPtr> clips = itemsOf(Code::MainVideo);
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
    const QString path = TestEnvironment::home() + QStringLiteral("/four.ve");
    manager().saveCurrentVallueWithFilePath(path);

    // Reopened, nothing is selected and no clip is drawn as selected.
    manager().openFile(path);
    clips = itemsOf(Code::MainVideo);
    QCOMPARE(clips.size(), 4);
    QVERIFY(!commands().selectedItem());
    VERIFY_CLIPS_CONSISTENT(timeline);
    for (const QMAVBaseItemPtr &clip : clips)
        QVERIFY(!shown(clip)->checkView());

    clickClip(shown(clips.at(1)));
    QCOMPARE(commands().selectedItem(), clips.at(1));
    const quint64 edits = manager().edits().editCount();
    pressWindowKey(window, Qt::Key_Delete);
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
    clickButton(timeline->editBar()->trackEditBtn());
    auto *panel = qobject_cast<QMImageEditView *>(window->editPanel());
    QVERIFY(panel);
    QCOMPARE(panel->baseItem(), a);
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
    QVERIFY2(playhead > 0.0f && playhead < 4.0f, qPrintable(QString::number(playhead)));
    const quint64 edits = manager().edits().editCount();
    clickButton(timeline->editBar()->trackTrimBtn());
    QCOMPARE(itemsOf(Code::MainVideo).size(), 2);
    QCOMPARE(itemsOf(Code::Text), (QList<QMAVBaseItemPtr>{title}));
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
    QVERIFY(!manager().projectChange());
    const QByteArray saved = projectArchive();
    const quint64 revision = clips.at(1)->revision();
    const quint64 edits = manager().edits().editCount();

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

    QSignalSpy changed(&commands(), &QMTimelineCommands::selectionChanged);
    commands().select(clips.at(2));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QMAVBaseItemPtr>(), clips.at(0));
    QCOMPARE(changed.first().at(1).value<QMAVBaseItemPtr>(), clips.at(2));
    QList<bool> after;
    for (const QMAVBaseItemPtr &clip : clips)
        after << shown(clip)->checkView();
    QCOMPARE(after, (QList<bool>{false, false, true, false}));
}

OVRIN_TEST_MAIN(tst_OneSelectionInWindow)
#include "tst_OneSelectionInWindow.moc"
