// The edit of a clip as a user meets it in the main window: one clip is edited
// at a time, a gesture on one clip never changes another clip's panel, and a
// clip whose panel closed is dragged like any other. Clicks, double clicks,
// menus, keys and drags go to the real clip views, lanes and panels.

#include "ClipWindowSteps.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"
#include "WindowDrag.h"

#include "../Lanes/LaneMenuSteps.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMHoverButton2.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMBasicTrackView.h"
#include "Model/QMPlistHelper.h"
#include "Lanes/QMDragView.h"
#include "Panels/QMBasicEditView.h"
#include "Panels/QMCutEditView.h"
#include "Panels/QMEditFooter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVEditDragView.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVPreView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/EditPanelLoaders.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackScrollView.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppSettings.h"
#include "Shell/QMSplitView.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;
using namespace ClipWindowSteps;
using Code = QMAVTrackCode;

// Named, not anonymous: the test programs build their files as one unit.
namespace EditSteps {

// The project's command object, through which the tests add clips, read and clear the selection,
// read the edited item and read the clipboard.
QMTimelineCommands &session()
{
    return manager().commands();
}

void sendMouseAtScreen(QWidget *target, QEvent::Type type, const QPointF &screen, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    // The local position is derived from the screen point, and the event goes straight to @p
    // target, synchronously, bypassing the window's routing. @p button is the one that changes and
    // @p buttons those held afterwards, so a press passes LeftButton twice, a move with it held
    // passes NoButton and LeftButton, and a release passes LeftButton and NoButton.
    QMouseEvent event(type, target->mapFromGlobal(screen), screen, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

/** The panel's OK, in its footer. */
QMHoverButton *okButtonOf(QWidget *panel)
{
    // A null panel or a panel without a footer gives null.
    auto *footer = panel ? panel->findChild<QMEditFooter *>() : nullptr;
    return footer ? footer->sureBtn() : nullptr;
}

/** The clip the open panel edits; null without one. */
QMAVBaseItemPtr panelItem(QMMainWindow *window)
{
    // Only a visible QMBasicEditView counts; a hidden panel or a panel of another type gives null.
    auto *panel = qobject_cast<QMBasicEditView *>(window->editPanel());
    return panel && panel->isVisible() ? panel->baseItem() : nullptr;
}


/** The ends of edits announced, with their clips. */
struct EndsOfEdit : QObject
{
    // Registers with the default center on construction and appends the clip decoded from each
    // end-of-edit notification, so a test makes one on the stack just before an action and reads
    // items afterwards to see which ends that action announced.
    EndsOfEdit()
    {
        NotificationCenter::defaultCenter().addObserver(this, NotificationNames::KNotificationEndEdit,
                                                        [this](const Notification &n) {
                                                            items << QMAVBaseItem::fromVariant(n.object);
                                                        });
    }
    // Unregisters on destruction, since the callback captures this and would otherwise outlive the
    // object.
    ~EndsOfEdit() override { NotificationCenter::defaultCenter().removeObserver(this); }
    QList<QMAVBaseItemPtr> items;
};

} // namespace EditSteps

// init only resets the program and the fake prompts; each test opens its own window through load,
// and cleanup deletes that window, resets the program and clears the edit panel loaders.
class tst_EditSessionInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clipIsDraggedAfterItsPanelsOk_data();
    void clipIsDraggedAfterItsPanelsOk();
    void aClipDragIsOneEditOrNone_data();
    void aClipDragIsOneEditOrNone();
    void clickOnTheClipOfTheOpenPanelKeepsIt();
    void deletingAnotherClipLeavesThePanelAndTheEngineOnTheirClip_data();
    void deletingAnotherClipLeavesThePanelAndTheEngineOnTheirClip();
    void deletingTheEditedClipClosesItsPanelOnce();
    void aLayerOrATitleShowsItsBoxesOnlyWhileEdited_data();
    void aLayerOrATitleShowsItsBoxesOnlyWhileEdited();
    void editOfAFilterOrAnOverlayClosesTheOpenPanel_data();
    void editOfAFilterOrAnOverlayClosesTheOpenPanel();
    void copyAndPasteKeepTheTemplate_data();
    void copyAndPasteKeepTheTemplate();
    void copyOfAClipNoTemplateMadeIsRefusedAndTold_data();
    void copyOfAClipNoTemplateMadeIsRefusedAndTold();
    void pressesOnTheTimelineSelectWhatTheyHit();

private:
    QMMainWindow *load();
    /** Two clips of @p code side by side (main videos, sounds or titles), shown. */
    QList<QMAVBaseItemPtr> twoClips(Code code);
    QMBasicTrackView *shown(const QMAVBaseItemPtr &item);
    /** A click, then a double click on @p item's clip, as a user opens its panel. */
    void doubleClick(const QMAVBaseItemPtr &item);
    /** @p item's panel opened by a double click, then closed by its OK. */
    void openThenConfirm(QMMainWindow *window, const QMAVBaseItemPtr &item);

    std::unique_ptr<FakeShellPrompts> m_prompts;
    QTemporaryDir m_media;
    QString m_video;
    QString m_tone;
    QString m_picture;
    QPointer<QMMainWindow> m_window;
};

void tst_EditSessionInWindow::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_video = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("clip.mp4"), Qt::blue, 2.0);
    m_tone = MediaFixtures::tone(m_media.path(), QStringLiteral("tone.wav"), 2.0);
    m_picture = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), Qt::red);
    QVERIFY(!m_video.isEmpty() && !m_tone.isEmpty() && !m_picture.isEmpty());
}

void tst_EditSessionInWindow::init()
{
    resetProgram();
    m_prompts = std::make_unique<FakeShellPrompts>();
}

void tst_EditSessionInWindow::cleanup()
{
    delete m_window;
    m_prompts.reset();
    resetProgram();
    clearEditPanelLoaders();
}

QMMainWindow *tst_EditSessionInWindow::load()
{
    // Kept in m_window so cleanup deletes the window whichever test opened it.
    m_window = showEditingWindow();
    return m_window;
}

QMBasicTrackView *tst_EditSessionInWindow::shown(const QMAVBaseItemPtr &item)
{
    // Looks up the clip view the window shows for @p item.
    return shownClip(m_window, item);
}

QList<QMAVBaseItemPtr> tst_EditSessionInWindow::twoClips(Code code)
{
    // Adds two clips to the same row: titles from template 0, sounds from the tone and every other
    // code from the video. The returned list keeps the order itemsOf gives, and each clip's view
    // is looked up before it is returned.
    for (int i = 0; i < 2; ++i) {
        if (code == Code::Text)
            EditSteps::session().addTemplate(0, Code::Text);
        else
            EditSteps::session().addMedia(code == Code::Audio ? m_tone : m_video, code);
    }
    const QList<QMAVBaseItemPtr> clips = itemsOf(code);
    for (const QMAVBaseItemPtr &clip : clips)
        shown(clip);
    return clips;
}

void tst_EditSessionInWindow::doubleClick(const QMAVBaseItemPtr &item)
{
    // Both clicks land at the centre of the clip's drag view, the single click coming first.
    QWidget *grab = shown(item)->dragView();
    const QPoint at = grab->rect().center();
    QTest::mouseClick(grab, Qt::LeftButton, {}, at);
    QTest::mouseDClick(grab, Qt::LeftButton, {}, at);
}

void tst_EditSessionInWindow::openThenConfirm(QMMainWindow *window, const QMAVBaseItemPtr &item)
{
    doubleClick(item);
    // Waits until the visible edit panel is the one for @p item.
    QTRY_COMPARE(EditSteps::panelItem(window), item);
    QPointer<QWidget> panel = window->editPanel();
    // After OK, waits for the QPointer to turn null, which happens only once the panel widget is
    // destroyed.
    clickButton(EditSteps::okButtonOf(panel));
    QTRY_VERIFY(!panel);
}

void tst_EditSessionInWindow::clipIsDraggedAfterItsPanelsOk_data()
{
    QTest::addColumn<Code>("code");
    QTest::newRow("main video") << Code::MainVideo;
    QTest::newRow("sound") << Code::Audio;
    QTest::newRow("title") << Code::Text;
}

void tst_EditSessionInWindow::clipIsDraggedAfterItsPanelsOk()
{
    QFETCH(Code, code);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    const QList<QMAVBaseItemPtr> clips = twoClips(code);
    QCOMPARE(clips.size(), 2);
    const QMAVBaseItemPtr a = clips.at(0);
    const QMAVBaseItemPtr b = clips.at(1);

    openThenConfirm(window, a);

    // Pressed and moved past the other clip: the drag starts and moves the clip.
    const CMTime startBefore = a->startTime();
    QMBasicTrackView *clip = shown(a);
    QMDragView *grab = clip->dragView();
    // The drag starts at the centre of the clip's drag view, in screen coordinates, as
    // sendMouseAtScreen expects.
    const QPointF start = grab->mapToGlobal(QPointF(grab->width() / 2.0, grab->height() / 2.0));
    // Half this clip's width plus half the other's plus 6 moves this clip's centre 6 points past
    // the other's centre; with two clips 100 points wide that is 106.
    const double past = clip->frameWidth() / 2.0 + shown(b)->frameWidth() / 2.0 + 6.0;
    // A hover move with no button held, then the press, then a 2-point move that must already have
    // started the clip drag.
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseMove, start + QPointF(2, 0), Qt::NoButton, Qt::LeftButton);
    QVERIFY(timeline->isDraggingClip());
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseMove, start + QPointF(past, 0), Qt::NoButton, Qt::LeftButton);
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseButtonRelease, start + QPointF(past, 0), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!timeline->isDraggingClip());
    // On the main video row, moving past the neighbour swaps the order to b then a; on other rows
    // the clip only starts later than before.
    if (code == Code::MainVideo)
        QCOMPARE(itemsOf(code), (QList<QMAVBaseItemPtr>{b, a}));
    else
        QVERIFY(CMTimeCompare(a->startTime(), startBefore) > 0);
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_EditSessionInWindow::aClipDragIsOneEditOrNone_data()
{
    QTest::addColumn<Code>("code");
    QTest::addColumn<bool>("pastTheOther");
    QTest::newRow("main video past its neighbour") << Code::MainVideo << true;
    QTest::newRow("sound past the other") << Code::Audio << true;
    QTest::newRow("title past the other") << Code::Text << true;
    // The first clip starts at 0: let go to its left, it cannot land anywhere new.
    QTest::newRow("main video before the first place") << Code::MainVideo << false;
    QTest::newRow("sound before the start") << Code::Audio << false;
}

void tst_EditSessionInWindow::aClipDragIsOneEditOrNone()
{
    QFETCH(Code, code);
    QFETCH(bool, pastTheOther);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    const QList<QMAVBaseItemPtr> clips = twoClips(code);
    QCOMPARE(clips.size(), 2);
    const QMAVBaseItemPtr a = clips.at(0);
    const QMAVBaseItemPtr b = clips.at(1);
    QCOMPARE(a->startTime().value, 0);
    // The archived project and the edit count are taken before the press, to compare after the
    // release.
    const QByteArray before = projectArchive();
    const quint64 edits = manager().edits().editCount();

    QMBasicTrackView *clip = shown(a);
    QMDragView *grab = clip->dragView();
    const QPointF start = grab->mapToGlobal(QPointF(grab->width() / 2.0, grab->height() / 2.0));
    const double past = clip->frameWidth() / 2.0 + shown(b)->frameWidth() / 2.0 + 6.0;
    // The release point is either past the other clip or 40 points to the left of the start.
    const QPointF end = start + QPointF(pastTheOther ? past : -40.0, 0);
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The first 2-point move goes the same way as the final move, left or right.
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseMove, start + QPointF(pastTheOther ? 2 : -2, 0), Qt::NoButton,
                                 Qt::LeftButton);
    QVERIFY(timeline->isDraggingClip());
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    EditSteps::sendMouseAtScreen(grab, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!timeline->isDraggingClip());
    VERIFY_CLIPS_CONSISTENT(timeline);
    if (pastTheOther) {
        // The press, every move and the release: one edit.
        QCOMPARE(manager().edits().editCount(), edits + 1);
        if (code == Code::MainVideo)
            QCOMPARE(itemsOf(code), (QList<QMAVBaseItemPtr>{b, a}));
        else
            QVERIFY(a->startTime().value > 0);
    } else {
        // Nothing changed: no edit, and the project as before, byte for byte.
        QCOMPARE(manager().edits().editCount(), edits);
        QCOMPARE(a->startTime().value, 0);
        QCOMPARE(projectArchive(), before);
    }
}

void tst_EditSessionInWindow::clickOnTheClipOfTheOpenPanelKeepsIt()
{
    QMMainWindow *window = load();
    const QList<QMAVBaseItemPtr> clips = twoClips(Code::MainVideo);
    const QMAVBaseItemPtr a = clips.at(0);
    const QMAVBaseItemPtr b = clips.at(1);

    // A's panel is opened and confirmed first, so the rest runs after a finished edit of A.
    openThenConfirm(window, a);

    // B's panel from its lane menu, then a click on B, which deselects A.
    LaneMenuSteps::chooseInMenu(shown(b), QStringLiteral("edit"));
    QTRY_COMPARE(EditSteps::panelItem(window), b);
    QPointer<QWidget> panel = window->editPanel();
    // Clicking B, the clip whose panel is open, must select it while the very same panel object
    // stays on B.
    clickClip(shown(b));
    QCOMPARE(EditSteps::session().selectedItem(), b);
    QCOMPARE(window->editPanel(), panel.data());
    QCOMPARE(EditSteps::panelItem(window), b);
    // And a click on A leaves it too.
    clickClip(shown(a));
    QCOMPARE(EditSteps::session().selectedItem(), a);
    QCOMPARE(EditSteps::panelItem(window), b);
}

void tst_EditSessionInWindow::deletingAnotherClipLeavesThePanelAndTheEngineOnTheirClip_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Delete key") << QStringLiteral("key");
    QTest::newRow("edit bar") << QStringLiteral("bar");
    QTest::newRow("lane menu") << QStringLiteral("menu");
}

void tst_EditSessionInWindow::deletingAnotherClipLeavesThePanelAndTheEngineOnTheirClip()
{
    QFETCH(QString, how);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    // Three videos, so deleting B leaves A and the third clip, in that order.
    for (int i = 0; i < 3; ++i)
        QVERIFY(EditSteps::session().addMedia(m_video, Code::MainVideo));
    const QList<QMAVBaseItemPtr> clips = itemsOf(Code::MainVideo);
    const QMAVBaseItemPtr a = clips.at(0);
    const QMAVBaseItemPtr b = clips.at(1);

    // A's video panel, then A's crop panel from the edit bar (A is selected).
    doubleClick(a);
    QTRY_COMPARE(EditSteps::panelItem(window), a);
    // The crop button acts on the selected clip, A after the double click; its panel then replaces
    // the video panel as the window's edit panel while still editing A.
    clickButton(timeline->editBar()->trackCutBtn());
    QTRY_VERIFY(window->cutEditView() && window->cutEditView()->isVisible());
    QPointer<QWidget> crop = window->cutEditView();
    QCOMPARE(EditSteps::panelItem(window), a);
    QCOMPARE(QMAVBuilder::sharedInstance().editItem(), a);

    // Made right before the deletion, so it records only the ends this deletion announces.
    EditSteps::EndsOfEdit ended;
    // The lane menu deletes B without selecting it first; the key and the edit bar need B
    // selected, so B is clicked while A's crop panel stays open.
    if (how == QLatin1String("menu")) {
        LaneMenuSteps::chooseInMenu(shown(b), QStringLiteral("delete"));
    } else {
        clickClip(shown(b));
        QCOMPARE(EditSteps::session().selectedItem(), b);
        if (how == QLatin1String("key"))
            pressWindowKey(window, Qt::Key_Delete);
        else
            clickButton(timeline->editBar()->trackDeleteBtn());
    }
    QCOMPARE(itemsOf(Code::MainVideo), (QList<QMAVBaseItemPtr>{a, clips.at(2)}));
    // B's end is announced, once; A's crop panel and the engine's edit of A stay.
    QCOMPARE(ended.items, (QList<QMAVBaseItemPtr>{b}));
    QCOMPARE(window->editPanel(), crop.data());
    QCOMPARE(EditSteps::panelItem(window), a);
    QCOMPARE(QMAVBuilder::sharedInstance().editItem(), a);
    QCOMPARE(EditSteps::session().editedItem(), a);
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_EditSessionInWindow::deletingTheEditedClipClosesItsPanelOnce()
{
    QMMainWindow *window = load();
    const QList<QMAVBaseItemPtr> clips = twoClips(Code::MainVideo);
    const QMAVBaseItemPtr a = clips.at(0);
    doubleClick(a);
    QTRY_COMPARE(EditSteps::panelItem(window), a);
    QPointer<QWidget> panel = window->editPanel();
    QCOMPARE(QMAVBuilder::sharedInstance().editItem(), a);

    // Made right before the deletion, so the single announced end checked below is A's.
    EditSteps::EndsOfEdit ended;
    LaneMenuSteps::chooseInMenu(shown(a), QStringLiteral("delete"));
    QCOMPARE(itemsOf(Code::MainVideo), (QList<QMAVBaseItemPtr>{clips.at(1)}));
    QCOMPARE(ended.items, (QList<QMAVBaseItemPtr>{a}));
    // The window drops its panel at once, while the panel widget itself is destroyed later, which
    // is why its QPointer is polled.
    QVERIFY(!window->editPanel());
    QTRY_VERIFY(!panel);
    // The engine no longer edits any clip once A is gone.
    QVERIFY(!QMAVBuilder::sharedInstance().editItem());
    // The other clip opens its panel as usual afterwards.
    doubleClick(clips.at(1));
    QTRY_COMPARE(EditSteps::panelItem(window), clips.at(1));
}

void tst_EditSessionInWindow::aLayerOrATitleShowsItsBoxesOnlyWhileEdited_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("opened");
    QTest::newRow("clicked picture layer, double click") << QStringLiteral("layer") << QStringLiteral("double click");
    QTest::newRow("clicked picture layer, edit bar") << QStringLiteral("layer") << QStringLiteral("edit bar");
    QTest::newRow("clicked title, lane menu") << QStringLiteral("title") << QStringLiteral("menu");
    QTest::newRow("clicked title, double click") << QStringLiteral("title") << QStringLiteral("double click");
    QTest::newRow("pasted title, edit bar") << QStringLiteral("paste") << QStringLiteral("edit bar");
    QTest::newRow("dropped picture over the video, edit bar") << QStringLiteral("drop") << QStringLiteral("edit bar");
}

void tst_EditSessionInWindow::aLayerOrATitleShowsItsBoxesOnlyWhileEdited()
{
    QFETCH(QString, made);
    QFETCH(QString, opened);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    // The preview's background view holds the boxes drawn over the picture and the list of clips
    // it hides from the engine's drawing.
    QMAVPlayerWrapperView *boxes = window->preView()->playBgView();
    QVERIFY(EditSteps::session().addMedia(m_video, Code::MainVideo));
    QMAVBaseItemPtr clip;
    // Four ways to get a selected clip: a clicked picture layer, a clicked title, a pasted copy of
    // a title, or a picture dropped on the overlay row. Selection is cleared before each click so
    // the click itself selects.
    if (made == QLatin1String("layer")) {
        QVERIFY(EditSteps::session().addMedia(m_picture, Code::OverlayPicture));
        clip = itemsOf(Code::OverlayPicture).value(0);
        EditSteps::session().clearSelection();
        clickClip(shown(clip));
    } else if (made == QLatin1String("title")) {
        QVERIFY(EditSteps::session().addTemplate(0, Code::Text));
        clip = itemsOf(Code::Text).value(0);
        EditSteps::session().clearSelection();
        clickClip(shown(clip));
    } else if (made == QLatin1String("paste")) {
        QVERIFY(EditSteps::session().addTemplate(0, Code::Text));
        clickClip(shown(itemsOf(Code::Text).value(0)));
        pressWindowKey(window, Qt::Key_C, Qt::ControlModifier);
        pressWindowKey(window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(itemsOf(Code::Text).size(), 2);
        // The paste adds a second title, and that second one is the clip under test.
        clip = itemsOf(Code::Text).value(1);
    } else {
        QMBasicTrackTableCellView *lane = nullptr;
        // Takes the last visible lane whose track type is the overlay picture row.
        for (auto *candidate : timeline->findChildren<QMBasicTrackTableCellView *>())
            if (candidate->trackType() == quint64(Code::OverlayPicture) && candidate->isVisible())
                lane = candidate;
        QVERIFY(lane);
        // Counts selection changes from here on, so the drop's own selections can be checked.
        QSignalSpy selections(&EditSteps::session(), &QMTimelineCommands::selectionChanged);
        // Hovered over the row, then let go, as from the file browser.
        ShellSteps::WindowDrag drag(window, QStringList{m_picture});
        const QPoint at = lane->mapTo(window, QPoint(30, lane->height() / 2));
        QVERIFY(drag.moveTo(at));
        drag.dropAt(at);
        clip = itemsOf(Code::OverlayPicture).value(0);
        // The drop selects once.
        QCOMPARE(selections.count(), 1);
    }
    QVERIFY(clip);
    QCOMPARE(EditSteps::session().selectedItem(), clip);
    // A selected clip's view has its check view; it goes again when the selection is cleared.
    QVERIFY(shown(clip)->checkView());
    // Selected, not edited: nothing stands over the picture, and the engine draws the clip itself.
    QVERIFY(boxes->dragViews().isEmpty());
    QVERIFY(boxes->hiddenItems().isEmpty());

    // Opened for editing: its panel opens and the boxes over the preview are the clip's.
    if (opened == QLatin1String("double click"))
        doubleClick(clip);
    else if (opened == QLatin1String("menu"))
        LaneMenuSteps::chooseInMenu(shown(clip), QStringLiteral("edit"));
    else
        clickButton(timeline->editBar()->trackEditBtn());
    QTRY_COMPARE(EditSteps::panelItem(window), clip);
    const QList<QMBasicDragView *> shownBoxes = boxes->dragViews();
    QVERIFY(!shownBoxes.isEmpty());
    // A title must show a text box, last in the list, on its first text; any other clip must show
    // a picture box, first in the list, on the clip itself.
    const auto title = std::dynamic_pointer_cast<QMAVRichTextItem>(clip);
    const auto *picture = qobject_cast<QMAVEditDragView *>(shownBoxes.first());
    const auto *text = qobject_cast<QMAVTextEditDragView *>(shownBoxes.last());
    QVERIFY(title ? text && text->stackItem() == title->textArray().value(0) : picture && picture->stackItem() == clip);

    // The panel's OK ends the edit, and the boxes go with it; the clip stays selected.
    QPointer<QWidget> panel = window->editPanel();
    // Closing with OK must also empty both the boxes and the hidden list.
    clickButton(EditSteps::okButtonOf(panel));
    QTRY_VERIFY(!panel);
    QVERIFY(boxes->dragViews().isEmpty());
    QVERIFY(boxes->hiddenItems().isEmpty());
    QCOMPARE(EditSteps::session().selectedItem(), clip);
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_EditSessionInWindow::editOfAFilterOrAnOverlayClosesTheOpenPanel_data()
{
    QTest::addColumn<Code>("code");
    QTest::addColumn<QString>("how");
    QTest::newRow("filter, double click") << Code::Filter << QStringLiteral("double click");
    QTest::newRow("filter, lane menu") << Code::Filter << QStringLiteral("menu");
    QTest::newRow("filter, edit bar") << Code::Filter << QStringLiteral("edit bar");
    QTest::newRow("overlay, double click") << Code::Overlay << QStringLiteral("double click");
    QTest::newRow("overlay, lane menu") << Code::Overlay << QStringLiteral("menu");
}

void tst_EditSessionInWindow::editOfAFilterOrAnOverlayClosesTheOpenPanel()
{
    QFETCH(Code, code);
    QFETCH(QString, how);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QMAVPlayerWrapperView *boxes = window->preView()->playBgView();
    QVERIFY(EditSteps::session().addMedia(m_picture, Code::OverlayPicture));
    // The picture layer gets edited first; the filter or overlay added next is the clip whose edit
    // is then asked for.
    const QMAVBaseItemPtr layer = itemsOf(Code::OverlayPicture).value(0);
    QVERIFY(EditSteps::session().addTemplate(0, code));
    const QMAVBaseItemPtr effect = itemsOf(code).value(0);
    QVERIFY(layer && effect);

    // The picture layer's panel is open, with its box over the picture.
    doubleClick(layer);
    QTRY_COMPARE(EditSteps::panelItem(window), layer);
    QPointer<QWidget> panel = window->editPanel();
    QVERIFY(!boxes->dragViews().isEmpty());

    QList<QMAVBaseItemPtr> asked;
    QObject listener;
    // The listener records each clip for which an edit of a file is asked, so the test can check
    // that exactly one request came, for the effect.
    NotificationCenter::defaultCenter().addObserver(&listener, NotificationNames::KNotificationEditFile,
                                                    [&asked](const Notification &n) {
                                                        asked << QMAVBaseItem::fromVariant(n.object);
                                                    });
    if (how == QLatin1String("double click")) {
        doubleClick(effect);
    } else if (how == QLatin1String("menu")) {
        LaneMenuSteps::chooseInMenu(shown(effect), QStringLiteral("edit"));
    } else {
        clickClip(shown(effect));
        // The edit bar's edit button must be enabled for the selected filter before it is clicked.
        QVERIFY(timeline->editBar()->trackEditBtn()->isEnabled());
        clickButton(timeline->editBar()->trackEditBtn());
    }
    // Asked for with the clip; the open panel goes and none opens; the layer's box goes with its edit.
    QCOMPARE(asked, QList<QMAVBaseItemPtr>{effect});
    QTRY_VERIFY(!panel);
    QVERIFY(!window->editPanel());
    // No clip stays marked as edited once the effect's edit was asked for.
    QVERIFY(!EditSteps::session().editedItem());
    QVERIFY(boxes->dragViews().isEmpty());
    // The layer opens again as usual.
    doubleClick(layer);
    QTRY_COMPARE(EditSteps::panelItem(window), layer);
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_EditSessionInWindow::copyAndPasteKeepTheTemplate_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("filter, Ctrl+C and Ctrl+V") << QStringLiteral("filter");
    QTest::newRow("title, lane menu copy in Japanese") << QStringLiteral("title");
}

void tst_EditSessionInWindow::copyAndPasteKeepTheTemplate()
{
    QFETCH(QString, how);
    QMMainWindow *window = load();
    const QMPlistHelper &store = QMPlistHelper::instance();
    const bool filter = how == QLatin1String("filter");
    const Code code = filter ? Code::Filter : Code::Text;
    // A template other than the store's first, which a copy by a wrong key would give.
    const qint64 index = filter ? store.filterArray().size() - 1 : store.textArray().size() - 1;
    QVERIFY(index > 0);
    QVERIFY(EditSteps::session().addTemplate(index, code));
    const QMAVBaseItemPtr copied = itemsOf(code).value(0);
    QVERIFY(copied);
    if (filter) {
        clickClip(shown(copied));
        pressWindowKey(window, Qt::Key_C, Qt::ControlModifier);
    } else {
        // Dropped in English, copied in Japanese.
        AppSettings::SetAppLanguage(QStringLiteral("ja"));
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
        LaneMenuSteps::chooseInMenu(shown(copied), QStringLiteral("copy"));
    }
    pressWindowKey(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(itemsOf(code).size(), 2);
    const QMAVBaseItemPtr pasted = itemsOf(code).value(1);
    // The pasted clip resolves to the same template index as the copied one, and matches it in
    // filter type or, for titles, in background image name.
    QCOMPARE(store.templateIndexOfItem(pasted), index);
    if (const auto one = std::dynamic_pointer_cast<QMAVFilterItem>(copied))
        QCOMPARE(std::dynamic_pointer_cast<QMAVFilterItem>(pasted)->filterType(), one->filterType());
    else
        QCOMPARE(std::dynamic_pointer_cast<QMAVRichTextItem>(pasted)->bgImageName(),
                 std::dynamic_pointer_cast<QMAVRichTextItem>(copied)->bgImageName());
}

void tst_EditSessionInWindow::copyOfAClipNoTemplateMadeIsRefusedAndTold_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+C") << QStringLiteral("copy key");
    QTest::newRow("lane menu copy") << QStringLiteral("menu");
    QTest::newRow("Ctrl+X") << QStringLiteral("cut key");
}

void tst_EditSessionInWindow::copyOfAClipNoTemplateMadeIsRefusedAndTold()
{
    QFETCH(QString, how);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    // A filter of a kind no template of the store has, as a project of another version holds.
    QVERIFY(EditSteps::session().addTemplate(0, Code::Filter));
    const auto filter = std::dynamic_pointer_cast<QMAVFilterItem>(itemsOf(Code::Filter).value(0));
    QVERIFY(filter);
    // After the type is changed, the store must find no template for the filter, reporting -1.
    filter->setFilterType(-12345);
    QCOMPARE(QMPlistHelper::instance().templateIndexOfItem(filter), qint64(-1));
    // Something copied before stays the clipboard's.
    QVERIFY(EditSteps::session().addMedia(m_video, Code::MainVideo));
    clickClip(shown(itemsOf(Code::MainVideo).value(0)));
    pressWindowKey(window, Qt::Key_C, Qt::ControlModifier);
    // The clipboard as the video's copy left it, to compare once the filter's copy is refused.
    const QVariantMap copied = EditSteps::session().clipBoard();
    QVERIFY(!copied.isEmpty());
    // Before the refusal no notice is showing.
    QVERIFY(!timeline->noticeLabel() || !timeline->noticeLabel()->isVisible());

    clickClip(shown(filter));
    // The filter is the selected clip when the copy, cut or menu copy is tried.
    QCOMPARE(EditSteps::session().selectedItem(), QMAVBaseItemPtr(filter));
    // The notice stays its few seconds while the menu closes.
    setDispatchTimeScale(1.0);
    if (how == QLatin1String("copy key"))
        pressWindowKey(window, Qt::Key_C, Qt::ControlModifier);
    else if (how == QLatin1String("cut key"))
        pressWindowKey(window, Qt::Key_X, Qt::ControlModifier);
    else
        LaneMenuSteps::chooseInMenu(shown(filter), QStringLiteral("copy"));
    // Refused, and told: the clip stays, the clipboard holds what it held.
    QVERIFY(timeline->noticeLabel() && timeline->noticeLabel()->isVisible());
    // The notice text must equal the app's string for the no-template copy key in the current
    // language.
    QCOMPARE(timeline->noticeLabel()->text(), AppSettings::GetAppLang(QStringLiteral("copy_no_template")));
    QCOMPARE(EditSteps::session().clipBoard(), copied);
    QCOMPARE(itemsOf(Code::Filter), QList<QMAVBaseItemPtr>{filter});
    VERIFY_CLIPS_CONSISTENT(timeline);
}

void tst_EditSessionInWindow::pressesOnTheTimelineSelectWhatTheyHit()
{
    QMMainWindow *window = load();
    // The user drags the timeline tall: its surface shows below the rows.
    const QList<int> panes = window->horSplitView()->sizes();
    window->horSplitView()->moveDivider(0, panes.at(0) + panes.at(1) - 420);
    // Lets the new layout apply before any lane positions are read.
    QCoreApplication::processEvents();
    QMTrackView *timeline = window->trackView();
    const QList<QMAVBaseItemPtr> clips = twoClips(Code::MainVideo);
    const QMAVBaseItemPtr b = clips.at(1);

    // The playhead stands over B: a press there, through the window, selects B.
    const double middle = CMTimeGetSeconds(b->startTime()) + CMTimeGetSeconds(b->insertRange().duration) / 2.0;
    timeline->setPlayheadTime(float(middle));
    QMBasicTrackView *clip = shown(b);
    const QPoint atPlayhead = clip->mapTo(window, QPoint(int(clip->frameWidth() / 2.0), clip->height() / 2));
    // This click goes to the window's handle, so the window routes it to whatever widget lies at
    // that point, unlike the events sent straight to a view.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, atPlayhead);
    QCOMPARE(EditSteps::session().selectedItem(), b);

    // A press on the timeline below the rows clears the selection.
    QWidget *viewport = timeline->scrollView()->viewport();
    QWidget *table = timeline->scrollView()->widget();
    // The lowest bottom edge of the visible lanes, in viewport coordinates; the press goes 10
    // points below it, and the check fails with both numbers if that point falls outside the
    // viewport.
    int rowsBottom = 0;
    for (QMBasicTrackTableCellView *lane : table->findChildren<QMBasicTrackTableCellView *>())
        if (lane->isVisible())
            rowsBottom = std::max(rowsBottom, lane->mapTo(viewport, QPoint(0, lane->height())).y());
    const QPoint belowRows(200, rowsBottom + 10);
    QVERIFY2(viewport->rect().contains(belowRows),
             qPrintable(QStringLiteral("rows end at %1 of %2").arg(rowsBottom).arg(viewport->height())));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(window, belowRows));
    QVERIFY(!EditSteps::session().selectedItem());
    // With nothing selected, B's view no longer has its check view.
    QVERIFY(!shown(b)->checkView());
}

OVRIN_TEST_MAIN(tst_EditSessionInWindow)
#include "tst_EditSessionInWindow.moc"
