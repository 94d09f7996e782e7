/*
 * Drives the running main window through its clip edit panels the way a user reaches them, and
 * checks what each panel does to its item, the preview, the lanes, the edit history, exports and
 * saved project files. init rebuilds the program and shows the window, posts seven media files to
 * three resource groups plus one add of resource type 4, then waits until two video items, two
 * audio items and one rich text item exist. The helper openPanelOf opens a panel with a click and
 * then a double click on the clip's lane view, and checkPreviewAt compares the paused preview with
 * a fresh composition. Each test ends its panel with Cancel or OK, and cleanup resets the program
 * so the next test starts from the same clips.
 */
#include "Shell/FakeShellPrompts.h"
#include "Shell/ShellFixtures.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMPlistHelper.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMSlider.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Panels/PanelFixtures.h"
#include "Panels/PanelWindowFixtures.h"
#include "Panels/QMAudioEditView.h"
#include "Panels/QMImageEditView.h"
#include "Panels/QMMotionCollectionViewItem.h"
#include "Panels/QMMotionEditView.h"
#include "Panels/QMMotionImageView.h"
#include "Panels/QMVideoEditView.h"
#include "Panels/QMWordEditView.h"
#include "Preview/BoxTestSupport.h"
#include "Preview/ExportTestSupport.h"
#include "Preview/QMAVEditDragView.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Preview/QMTextFieldEdit.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "TestSupport/EditPanelLoaders.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTimelineEdits.h"
#include "Preview/QMAVPreView.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMTrackPacking.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppSettings.h"
#include "Utils/LanguageTables.h"
#include "Controls/QMElidedLabel.h"
#include "Controls/QMEnabledButton.h"
#include "Controls/QMMenuTableView.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>

using namespace ShellFixtures;
using namespace PanelFixtures;
using namespace PanelWindowFixtures;
namespace N = NotificationNames;

namespace {

// Presses the tile at index in a motion or mask chooser by clicking its icon. A failing QVERIFY
// here returns only from this helper, so callers that must stop check QTest::currentTestFailed
// themselves.
void pressTile(QMMotionEditView *chooser, int index)
{
    // The chooser must already be visible, so the tab that shows it has to be selected before the
    // press.
    QVERIFY(chooser && chooser->isVisible());
    QMMotionCollectionViewItem *tile = chooser->itemAt(index);
    QVERIFY(tile);
    click(tile->icon());
}

/** @brief Clicks the Cancel button of an edit panel. */
void clickCancel(QWidget *panel)
{
    // Each panel class has its own cancelBtn accessor, so the widget is tried against each known
    // panel type in turn; a widget of any other type gets no click.
    if (auto *video = qobject_cast<QMVideoEditView *>(panel))
        click(video->cancelBtn());
    else if (auto *image = qobject_cast<QMImageEditView *>(panel))
        click(image->cancelBtn());
    else if (auto *audio = qobject_cast<QMAudioEditView *>(panel))
        click(audio->cancelBtn());
    else if (auto *text = qobject_cast<QMWordEditView *>(panel))
        click(text->cancelBtn());
}

} // namespace

/** The edit panels as the user reaches them: a double click on a clip of the running main window. */
class tst_EditPanelsInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachClipOpensItsPanel_data();
    void eachClipOpensItsPanel();
    void cancelTakesBackTheMotionAndTheMarksAreTheClips();
    void speedTwoHalvesTheClipAndTheFollowersMoveUp();
    void slowSoundRepacksTheAudioTracks();
    void aPressedSpeedSliderTakesArrowsAndPagesByATenth();
    void aPanelIsOneEditOrNone_data();
    void aPanelIsOneEditOrNone();
    void aSettingChangeReloadsOnlyItsClipsStrip_data();
    void aSettingChangeReloadsOnlyItsClipsStrip();
    void deletingTheEditedClipClosesItsPanel_data();
    void deletingTheEditedClipClosesItsPanel();
    void editedPictureLayerBoxMovesItInPreviewExportAndFile();
    void selectedTitleBoxMovesAndTakesTypingThePanelFollowing();
    void aTitleSizeChangeShowsInItsBoxBeforeOk();
    void panelLabelsFitOrEndInAnEllipsis_data();
    void panelLabelsFitOrEndInAnEllipsis();

private:
    // Opens the edit panel of item and returns it, or nullptr if the clip view never shows or no
    // visible panel follows the double click.
    QWidget *openPanelOf(const QMAVBaseItemPtr &item);
    // Waits until the paused preview shows item half a second in and matches a composition of the
    // current project; what is the failure message.
    void checkPreviewAt(const QMAVBaseItemPtr &item, const char *what);

    // Holds the generated media plus every project file and movie the tests write, for the
    // lifetime of the test object.
    QTemporaryDir m_dir;
    QString m_tenSeconds;
    QString m_twoSeconds;
    QString m_overlay;
    QString m_image;
    QString m_tone;
    // Guarded pointer, so it reads null once the window is destroyed, for instance by
    // resetProgram.
    QPointer<QMMainWindow> m_window;
    // Created in init and dropped first in cleanup, so each test gets its own fake prompts.
    std::unique_ptr<FakeShellPrompts> m_prompts;
};

void tst_EditPanelsInWindow::initTestCase()
{
    // The media is generated once for all tests; an empty path returned by a fixture counts as a
    // failure at the check below.
    QVERIFY(m_dir.isValid());
    // Ten seconds long, which is the 6000 ticks at 600 per second that the speed test reads as
    // this clip's duration.
    m_tenSeconds = MediaFixtures::testPatternVideo(m_dir.path(), QStringLiteral("ten.mp4"), 10.0, QSize(160, 120));
    m_twoSeconds = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("two.mp4"), Qt::blue, 2.0, QSize(160, 120));
    m_overlay = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("layer.mp4"), Qt::yellow, 2.0, QSize(160, 120));
    m_image = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("still.png"), QColor(40, 160, 90));
    m_tone = MediaFixtures::tone(m_dir.path(), QStringLiteral("tone.wav"), 2.0);
    QVERIFY(!m_tenSeconds.isEmpty() && !m_twoSeconds.isEmpty() && !m_overlay.isEmpty() && !m_image.isEmpty()
            && !m_tone.isEmpty());
}

void tst_EditPanelsInWindow::init()
{
    // Reset first so a test that failed midway cannot leave clips or panels behind for this one;
    // cleanup resets again.
    resetProgram();
    // Dispatch time is scaled to a hundredth here and put back to 1.0 in cleanup.
    setDispatchTimeScale(0.01);
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_window = showMainWindowWithPanels();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    // Groups 1, 2 and 3 receive the main files, the files that go over the picture, and the two
    // copies of the tone; the notification then adds resource 0 of type 4, counted below as the
    // one rich text item.
    postFile(1, m_tenSeconds);
    postFile(1, m_twoSeconds);
    postFile(1, m_image);
    postFile(2, m_overlay);
    postFile(2, m_image);
    postFile(3, m_tone);
    postFile(3, m_tone);
    NotificationCenter::defaultCenter().postNotificationName(
        N::NotificationAddToTrack, QVariant(), {{NotificationKeys::resourceType, 4}, {NotificationKeys::resourceIndex, 0}});
    // Waits until the builder has no update pending, so the counts below and every clip view
    // reflect all the adds above.
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCOMPARE(itemsOf<QMAVVideoItem>().size(), 2);
    QCOMPARE(itemsOf<QMAVAudioItem>().size(), 2);
    QCOMPARE(itemsOf<QMAVRichTextItem>().size(), 1);
    // Paused so the player's position moves only when a test seeks it.
    QMAVVideoPlayer::sharedInstance().pause();
}

void tst_EditPanelsInWindow::cleanup()
{
    // Runs in the reverse order of init: the prompts go, the program is reset, panel loaders are
    // cleared, and normal dispatch timing is restored for later tests.
    m_prompts.reset();
    resetProgram();
    clearEditPanelLoaders();
    setDispatchTimeScale(1.0);
}

// QTRY_VERIFY returns from the enclosing function when it fails, which a function returning a
// pointer cannot compile; the immediately called lambda gives it a void body, and the null check
// after it handles the timeout.
QWidget *tst_EditPanelsInWindow::openPanelOf(const QMAVBaseItemPtr &item)
{
    // Every kind of clip has its view on its lane: a click selects it, a double click opens its panel.
    QMBasicTrackView *clip = nullptr;
    [&] { QTRY_VERIFY((clip = clipViewOf(m_window, item)) && clip->isVisible()); }();
    if (!clip)
        return nullptr;
    // Both clicks land in the middle of the clip's drag view: the first selects the clip and the
    // second opens its panel. The panel is read right after the double click without waiting, so
    // it has to be shown synchronously.
    const QPoint middle = clip->dragView()->rect().center();
    QTest::mouseClick(clip->dragView(), Qt::LeftButton, {}, middle);
    QTest::mouseDClick(clip->dragView(), Qt::LeftButton, {}, middle);
    QWidget *panel = m_window->editPanel();
    if (!panel || !panel->isVisible())
        return nullptr;
    return panel;
}

void tst_EditPanelsInWindow::checkPreviewAt(const QMAVBaseItemPtr &item, const char *what)
{
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    player.pause();
    // CMTimeMake(300, 600) is 300 ticks at 600 per second, so the preview is checked 0.5 s after
    // the item's start.
    const CMTime at = item->startTime() + CMTimeMake(300, 600);
    player.seekToTime(at);
    QMAVPlayerWrapperView *view = m_window->preView()->playBgView();
    // A single compositor serves every poll of the wait below.
    QMAVCompositor compositor;
    // The paused preview follows the item's revision by itself; no one asks it to redraw.
    const auto matches = [&] {
        // A picture from another time (more than a microsecond away) or no picture yet counts as
        // not matching, so the wait continues instead of failing.
        if (std::abs(view->pictureSeconds() - CMTimeGetSeconds(at)) > 1e-6 || view->picture().isNull())
            return false;
        // A layer with its box over the picture is drawn by the box, not by
        // the player: compose what the player is asked to draw.
        const auto snapshot = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance(), player.captureOptions());
        // Mean pixel difference under 1.5 between the shown picture and the composition of a
        // snapshot taken with the player's capture options at the picture's own time.
        return meanDifference(view->picture(), compositor.compose(*snapshot, view->pictureSeconds(),
                                                                  view->picture().size()))
               < 1.5;
    };
    // Polls for up to 20 seconds; on timeout what names the failing check.
    QVERIFY2(QTest::qWaitFor(matches, 20000), what);
}

void tst_EditPanelsInWindow::eachClipOpensItsPanel_data()
{
    // Each row names an item kind, which the test maps to the first item of the matching class.
    QTest::addColumn<QString>("kind");
    // The language keys of the panel's tab buttons, left to right.
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("main video") << "video" << QStringList{"video", "audio"};
    QTest::newRow("main photo") << "photo" << QStringList{"image", "motion"};
    QTest::newRow("video over the picture") << "overlay video" << QStringList{"audio", "mask"};
    QTest::newRow("picture over the video") << "overlay picture" << QStringList{"motion", "mask"};
    // Audio panels expose no tab buttons to tabTitlesOf, so no titles are expected.
    QTest::newRow("audio") << "audio" << QStringList{};
    QTest::newRow("title") << "title" << QStringList{"motion"};
}

namespace {

// Returns the titles of the panel's visible tab buttons, left to right. Audio panels and any other
// type give an empty list. Titles are compared as shown, so one button can carry different titles
// on different kinds of clip, as the overlay rows expect.
QStringList tabTitlesOf(QWidget *panel)
{
    QList<QMEnabledButton *> buttons;
    if (auto *video = qobject_cast<QMVideoEditView *>(panel))
        buttons = {video->videoEditBtn(), video->audioEditBtn()};
    else if (auto *image = qobject_cast<QMImageEditView *>(panel))
        buttons = {image->imageEditBtn(), image->motionEditBtn()};
    else if (auto *text = qobject_cast<QMWordEditView *>(panel))
        buttons = {text->motionBtn()};
    QStringList titles;
    for (QMEnabledButton *button : buttons) {
        if (button && button->isVisible())
            titles << button->title();
    }
    return titles;
}

} // namespace

// For one kind of clip: opens its panel, moves every control, cancels and checks the item is
// restored, then opens it again, moves the same controls, confirms, and checks the saved project
// file holds the edited item.
void tst_EditPanelsInWindow::eachClipOpensItsPanel()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, tabs);
    QMAVBaseItemPtr item;
    // Kept as a std::function so the same control moves can be replayed on the second opening.
    std::function<void(QWidget *)> moveEveryControl;
    // Any kind other than the five named below falls through to the title.
    if (kind == QLatin1String("video")) {
        item = itemsOf<QMAVVideoItem>().first();
        moveEveryControl = [](QWidget *w) {
            auto *panel = qobject_cast<QMVideoEditView *>(w);
            QVERIFY(panel);
            // Values are given in each slider's own scale, which is why they differ from the
            // picture panel's values below.
            slide(panel->contrastRow().slider, 80);
            slide(panel->saturationRow().slider, 20);
            slide(panel->brightnessRow().slider, 30);
            slide(panel->hueRow().slider, -40);
            click(panel->rotateLeftBtn());
            click(panel->mirroHBtn());
            click(panel->mirrorVBtn());
            // The audio tab must be selected before the volume and fade sliders are moved.
            click(panel->audioEditBtn());
            slide(panel->volumeRow().slider, 0.8);
            slide(panel->fadeInRow().slider, 1);
            slide(panel->fadeOutRow().slider, 1);
        };
    } else if (kind == QLatin1String("photo")) {
        item = itemsOf<QMAVPhotoItem>().first();
        moveEveryControl = [](QWidget *w) {
            auto *panel = qobject_cast<QMImageEditView *>(w);
            QVERIFY(panel);
            slide(panel->contrastRow().slider, 1.6);
            slide(panel->saturationRow().slider, 0.2);
            slide(panel->brightnessRow().slider, 0.3);
            slide(panel->toneRow().slider, 0.5);
            click(panel->rotateRightBtn());
            click(panel->mirrorHBtn());
            click(panel->mirrorVBtn());
            click(panel->motionEditBtn());
            // Chooses the third motion; the motion tab button was clicked just before so the
            // chooser is visible.
            pressTile(panel->motionEditView(), 2);
            QMAVVideoPlayer::sharedInstance().pause();
        };
    } else if (kind == QLatin1String("overlay video")) {
        // The video over the picture is the first video stack item; it opens the same panel class
        // as the main video but with fewer controls.
        item = itemsOf<QMAVVideoStackItem>().first();
        moveEveryControl = [](QWidget *w) {
            auto *panel = qobject_cast<QMVideoEditView *>(w);
            QVERIFY(panel);
            slide(panel->volumeRow().slider, 0.2);
            slide(panel->fadeInRow().slider, 0.5);
            slide(panel->fadeOutRow().slider, 0.5);
            // The data row gives this button's title as the mask key, and the mask chooser is
            // pressed after it.
            click(panel->audioEditBtn());
            pressTile(panel->maskEditView(), 1);
        };
    } else if (kind == QLatin1String("overlay picture")) {
        item = itemsOf<QMAVPhotoLayerItem>().first();
        moveEveryControl = [](QWidget *w) {
            auto *panel = qobject_cast<QMImageEditView *>(w);
            QVERIFY(panel);
            // The motion chooser must be visible as the panel opens, since pressTile checks it;
            // the second tab button, whose title the data row gives as the mask key, then brings
            // up the mask chooser.
            pressTile(panel->motionEditView(), 1);
            click(panel->motionEditBtn());
            pressTile(panel->maskEditView(), 2);
        };
    } else if (kind == QLatin1String("audio")) {
        item = itemsOf<QMAVAudioItem>().first();
        moveEveryControl = [](QWidget *w) {
            auto *panel = qobject_cast<QMAudioEditView *>(w);
            QVERIFY(panel);
            slide(panel->volumeRow().slider, 0.9);
            slide(panel->fadeInRow().slider, 0.5);
            slide(panel->fadeOutRow().slider, 0.7);
        };
    } else {
        item = itemsOf<QMAVRichTextItem>().first();
        moveEveryControl = [](QWidget *w) {
            auto *panel = qobject_cast<QMWordEditView *>(w);
            QVERIFY(panel);
            // The text controls act on the panel's sub edit item, so one must be set.
            QVERIFY(panel->subEditItem());
            click(panel->boldBtn());
            click(panel->italicBtn());
            click(panel->underlineBtn());
            // The size is chosen by calling the panel's handler with its text, without opening a
            // size menu.
            panel->sizeChosen(QStringLiteral("72"));
            click(panel->colorBtn());
            // The colour list is checked after the colour button's click, then row 2 is selected
            // and the selection handler is called by hand.
            QVERIFY(panel->colorList());
            panel->colorList()->selectRow(2);
            panel->colorList()->tableViewSelectionDidChange();
            pressTile(panel->motionEditView(), 1);
        };
    }
    QVERIFY(item);
    QWidget *panel = openPanelOf(item);
    QVERIFY(panel);
    // As the panel found it (the click has selected the clip).
    const QByteArray before = QMBasicEditView::archiveOf(item);
    auto *editView = qobject_cast<QMBasicEditView *>(panel);
    QVERIFY(editView);
    QCOMPARE(editView->baseItem(), item);
    // The panel fills its parent's whole area.
    QCOMPARE(panel->geometry(), panel->parentWidget()->rect());
    QStringList tabTitles;
    // Expected titles are translated through the current language, so the row holds language keys,
    // not shown text.
    for (const QString &key : tabs)
        tabTitles << AppSettings::GetAppLang(key);
    QCOMPARE(tabTitlesOf(panel), tabTitles);
    moveEveryControl(panel);
    // A failing QVERIFY inside the lambda returns only from the lambda; this stops the test so the
    // later steps do not run on a half-edited item.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QMBasicEditView::archiveOf(item) != before, "the controls changed the item");
    checkPreviewAt(item, "the preview shows the edited item");

    // Cancel: the item as it was, the panel gone once the event loop has run (never inside its own click).
    QPointer<QWidget> cancelled(panel);
    // Invoking the functor on the panel in its own thread runs the cancel click at once, so the
    // checks right after see the state just after the click: the panel still alive, no longer the
    // window's edit panel, and deleted only once the event loop runs.
    QMetaObject::invokeMethod(panel, [editView] { clickCancel(editView); });
    QVERIFY2(cancelled, "the panel outlives its own click");
    QVERIFY(!m_window->editPanel());
    QTRY_VERIFY(!cancelled);
    // Its observers went with it.
    NotificationCenter::defaultCenter().postNotificationName(N::NotificationLangrageChange);
    NotificationCenter::defaultCenter().postNotificationName(N::NotificationEidtText, QMAVBaseItem::toVariant(item));
    QCOMPARE(QMBasicEditView::archiveOf(item), before);
    checkPreviewAt(item, "the preview shows the restored item");

    // Confirm: the changes stay and the project counts as changed.
    manager().setProjectChange(false);
    panel = openPanelOf(item);
    QVERIFY(panel);
    moveEveryControl(panel);
    if (QTest::currentTestFailed())
        return;
    const QByteArray edited = QMBasicEditView::archiveOf(item);
    QPointer<QWidget> confirmed(panel);
    // OK through the same per-type dispatch that clickCancel uses for Cancel.
    if (auto *video = qobject_cast<QMVideoEditView *>(panel))
        click(video->sureBtn());
    else if (auto *image = qobject_cast<QMImageEditView *>(panel))
        click(image->sureBtn());
    else if (auto *audio = qobject_cast<QMAudioEditView *>(panel))
        click(audio->sureBtn());
    else if (auto *text = qobject_cast<QMWordEditView *>(panel))
        click(text->sureBtn());
    QTRY_VERIFY(!confirmed);
    QVERIFY(manager().projectChange());
    QCOMPARE(QMBasicEditView::archiveOf(item), edited);
    QVERIFY(edited != before);

    // Saved and read again: the item at the same place of the same track is the edited one.
    const QMTrackModelPtr track = manager().edits().trackOf(item);
    QVERIFY(track);
    const int row = int(manager().tracklists().indexOf(track));
    const int index = int(track->trackItems().indexOf(item));
    // The file name comes from the data tag with spaces turned to dashes, for example
    // edited-main-video.ve.
    const QString file = m_dir.filePath(QStringLiteral("edited-%1.ve").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    QVERIFY(manager().saveCurrentVallueWithFilePath(file));
    const auto read = QMProjectFile::read(file);
    QVERIFY(read);
    // Guards both indexes before the at() calls below.
    QVERIFY(row < read->tracks.size() && index < read->tracks.at(row)->trackItems().size());
    QCOMPARE(QMBasicEditView::archiveOf(read->tracks.at(row)->trackItems().at(index)), edited);
}

// A motion chosen and cancelled leaves the clip without it (its badge too);
// the chooser of the next clip marks that clip's own motion, not the last press.
void tst_EditPanelsInWindow::cancelTakesBackTheMotionAndTheMarksAreTheClips()
{
    // The photo starts without a motion, type 0.
    const auto photo = itemsOf<QMAVPhotoItem>().first();
    const auto layer = itemsOf<QMAVPhotoLayerItem>().first();
    QVERIFY(photo && layer);
    QCOMPARE(photo->animationType(), 0);
    // The badge is the watermark clip view's motion view; if no such view is found, the badge
    // counts as hidden.
    const auto badgeShown = [this](const QMAVBaseItemPtr &item) {
        auto *clip = qobject_cast<QMWatermarkTrackView *>(clipViewOf(m_window, item));
        return clip && !clip->motionView()->isHidden();
    };
    // Lists the motion types of the entities the chooser marks as selected.
    const auto markedMotions = [](QMMotionEditView *chooser) {
        QList<qint64> marked;
        for (const QMEditBasicEntityPtr &entity : chooser->editList())
            if (entity->selected())
                marked << std::dynamic_pointer_cast<QMImageMotionEntity>(entity)->motionType();
        return marked;
    };

    auto *panel = qobject_cast<QMImageEditView *>(openPanelOf(photo));
    QVERIFY(panel);
    click(panel->motionEditBtn());
    // Before any press the photo's chooser marks nothing, or only motion 0.
    QVERIFY(markedMotions(panel->motionEditView()).isEmpty() || markedMotions(panel->motionEditView()) == QList<qint64>{0});
    pressTile(panel->motionEditView(), 2);
    QMAVVideoPlayer::sharedInstance().pause();
    // The item takes the chosen tile's motion type at once, before OK, and the badge follows.
    const qint64 chosen = std::dynamic_pointer_cast<QMImageMotionEntity>(panel->motionEditView()->editList().at(2))->motionType();
    QCOMPARE(qint64(photo->animationType()), chosen);
    QTRY_VERIFY(badgeShown(photo));
    QPointer<QWidget> cancelled(panel);
    click(panel->cancelBtn());
    QTRY_VERIFY(!cancelled);
    // Cancel puts the photo back to motion 0, and the badge hides again.
    QCOMPARE(photo->animationType(), 0);
    QTRY_VERIFY(!badgeShown(photo));

    // The picture over the video, with a motion of its own: its chooser marks that one.
    layer->setAnimationType(int(std::dynamic_pointer_cast<QMImageMotionEntity>(
                                    QMPlistHelper::instance().imageMotionArray().at(1))->motionType()));
    auto *next = qobject_cast<QMImageEditView *>(openPanelOf(layer));
    QVERIFY(next);
    QTRY_VERIFY(next->motionEditView()->isVisible());
    QCOMPARE(markedMotions(next->motionEditView()), QList<qint64>{qint64(layer->animationType())});
    QVERIFY(!next->motionEditView()->itemAt(2)->icon()->check());
    QVERIFY(next->motionEditView()->itemAt(1)->icon()->check());
    QPointer<QWidget> closed(next);
    click(next->cancelBtn());
    QTRY_VERIFY(!closed);
}

void tst_EditPanelsInWindow::speedTwoHalvesTheClipAndTheFollowersMoveUp()
{
    // The ten-second clip comes first and the two-second clip follows it on the main lane, with
    // the photo after both.
    const auto videos = itemsOf<QMAVVideoItem>();
    const auto ten = videos.at(0);
    const auto follower = videos.at(1);
    const auto photo = itemsOf<QMAVPhotoItem>().first();
    // 6000 ticks at 600 per second is 10 s; the follower starts where the ten-second clip ends.
    QCOMPARE(ten->insertRange().duration.value, 6000);
    QCOMPARE(follower->startTime().value, 6000);
    QMBasicTrackView *followerClip = clipViewOf(m_window, follower);
    QVERIFY(followerClip);
    const int followerX = followerClip->x();
    QMBasicTrackView *tenClip = clipViewOf(m_window, ten);
    QVERIFY(tenClip);
    // Pixel positions and widths are taken now so the lane's response can be measured after the
    // change.
    const int tenWidth = tenClip->width();

    const bool changedBefore = manager().projectChange();
    auto *panel = qobject_cast<QMVideoEditView *>(openPanelOf(ten));
    QVERIFY(panel);
    // At speed 2 the duration halves from 6000 to 3000 ticks, the follower starts at 3000, and the
    // photo stays attached to the follower's end.
    slide(panel->speedRow().slider, 2.0);
    QCOMPARE(ten->speed(), 2.0);
    QCOMPARE(ten->insertRange().duration.value, 3000);
    QCOMPARE(follower->startTime().value, 3000);
    QCOMPARE(photo->startTime(), follower->endTime());
    // The main lane shows the new lengths: the follower's clip has moved up.
    QTRY_VERIFY((followerClip = clipViewOf(m_window, follower)) && followerClip->x() < followerX);
    // The new width must be half the old within 4 pixels: an old width of 200 allows a new width
    // from 98 to 102.
    QTRY_VERIFY((tenClip = clipViewOf(m_window, ten)) && std::abs(2 * tenClip->width() - tenWidth) <= 4);
    // The follower moves left by half the old width, which the message calls 5 s, within 4 pixels.
    QVERIFY2(std::abs((followerX - followerClip->x()) - tenWidth / 2) <= 4, "the follower moved up by 5 s");
    QVERIFY(manager().projectChange());
    // Any mismatch the track view finds between its lanes and the project fails the test, with
    // every fault joined into the message.
    QVERIFY2(m_window->trackView()->consistencyFaults().isEmpty(),
             qPrintable(m_window->trackView()->consistencyFaults().join('\n')));

    // Cancel restores the lengths at once, while the lane views catch up, which is why only the
    // view check waits.
    click(panel->cancelBtn());
    QCOMPARE(ten->insertRange().duration.value, 6000);
    QCOMPARE(follower->startTime().value, 6000);
    QTRY_VERIFY((followerClip = clipViewOf(m_window, follower)) && std::abs(followerClip->x() - followerX) <= 1);
    // Everything is back: so is the project's changed flag.
    QCOMPARE(manager().projectChange(), changedBefore);
    QVERIFY2(m_window->trackView()->consistencyFaults().isEmpty(),
             qPrintable(m_window->trackView()->consistencyFaults().join('\n')));
}

void tst_EditPanelsInWindow::aPressedSpeedSliderTakesArrowsAndPagesByATenth()
{
    const auto ten = itemsOf<QMAVVideoItem>().at(0);
    auto *panel = qobject_cast<QMVideoEditView *>(openPanelOf(ten));
    QVERIFY(panel);
    QMSlider *slider = panel->speedRow().slider;
    // The clip starts at speed 1.0.
    QCOMPARE(slider->doubleValue(), 1.0);
    // A press on the knob leaves the speed as it is and gives the slider the keyboard.
    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->pointForValue(1.0).toPoint());
    QTRY_VERIFY(slider->hasFocus());
    QWindow *window = m_window->windowHandle();
    // Key clicks go to the window, which hands them to the focused slider. From 1.7, three Right
    // presses of 0.1 each give 2.0.
    slider->setDoubleValue(1.7);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right);
    QCOMPARE(ten->speed(), 2.0);
    QCOMPARE(panel->speedRow().value->text(), QStringLiteral("2.0x"));
    QTest::keyClick(window, Qt::Key_Left);
    // Left takes one tenth: 2.0 becomes 1.9.
    QCOMPARE(ten->speed(), 1.9);
    QTest::keyClick(window, Qt::Key_PageDown);
    // A page is a whole 1.0: 1.9 becomes 0.9, then PageUp gives 1.9 and Up gives 2.0.
    QCOMPARE(ten->speed(), 0.9);
    QTest::keyClick(window, Qt::Key_PageUp);
    QTest::keyClick(window, Qt::Key_Up);
    QCOMPARE(ten->speed(), 2.0);
    QCOMPARE(slider->doubleValue(), 2.0);
    click(panel->cancelBtn());
    // Cancel restores the speed the clip had when the panel opened, 1.0, not the 1.7 set on the
    // slider.
    QCOMPARE(ten->speed(), 1.0);
}

void tst_EditPanelsInWindow::aPanelIsOneEditOrNone_data()
{
    // The columns choose the speed or the contrast slider, a key press or a 20-step drag, and
    // whether the panel ends with OK or Cancel.
    QTest::addColumn<bool>("speed");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("ok");
    QTest::newRow("speed dragged over 20 steps, OK") << true << false << true;
    QTest::newRow("speed dragged over 20 steps, Cancel") << true << false << false;
    QTest::newRow("a key press on the speed, OK") << true << true << true;
    QTest::newRow("a key press on the speed, Cancel") << true << true << false;
    QTest::newRow("contrast dragged over 20 steps, OK") << false << false << true;
    QTest::newRow("contrast dragged over 20 steps, Cancel") << false << false << false;
}

// A panel from its open to OK is one edit however many steps its sliders
// took; to Cancel none, and the project is byte for byte as before.
void tst_EditPanelsInWindow::aPanelIsOneEditOrNone()
{
    QFETCH(bool, speed);
    QFETCH(bool, byKey);
    QFETCH(bool, ok);
    const auto ten = itemsOf<QMAVVideoItem>().at(0);
    // The whole project encoded before the panel opens, for a byte comparison after Cancel.
    const QByteArray before = QMProjectFile::encode(QMAVBuilder::sharedInstance().preViewRatio(), manager().tracklists());
    const quint64 count = manager().edits().editCount();
    auto *panel = qobject_cast<QMVideoEditView *>(openPanelOf(ten));
    QVERIFY(panel);
    QMSlider *slider = speed ? panel->speedRow().slider : panel->contrastRow().slider;
    QTRY_VERIFY(slider->isVisible());
    const double from = slider->doubleValue();
    // Speed is dragged to 3.0; contrast goes 0.8 above its start but no higher than the slider's
    // maximum, so a start of 1.0 gives 1.8.
    const double to = speed ? 3.0 : std::min(slider->maxValue(), from + 0.8);
    const QByteArray itemBefore = QMTimelineEdits::archiveOfItem(ten);
    if (byKey) {
        slider->setFocus();
        QTRY_VERIFY(slider->hasFocus());
        QTest::keyClick(slider, Qt::Key_Right);
    } else {
        // Press at the start value, move through 20 evenly spaced values, and release at the
        // target. For the speed, from 1.0 to 3.0, step k lands at 1.0 + 0.1k.
        QTest::mousePress(slider, Qt::LeftButton, {}, slider->pointForValue(from).toPoint());
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(slider, slider->pointForValue(from + (to - from) * step / 20.0).toPoint());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->pointForValue(to).toPoint());
    }
    // The item changes while the panel is still open.
    QVERIFY(QMTimelineEdits::archiveOfItem(ten) != itemBefore);
    // Shown at once, counted at the panel's end.
    QCOMPARE(manager().edits().editCount(), count);
    click(ok ? panel->sureBtn() : panel->cancelBtn());
    // OK adds exactly one edit however many steps were taken; Cancel adds none.
    QCOMPARE(manager().edits().editCount(), count + (ok ? 1 : 0));
    // After OK the item differs, so the full project comparison only applies to Cancel.
    if (!ok) {
        QCOMPARE(QMTimelineEdits::archiveOfItem(ten), itemBefore);
        QCOMPARE(QMProjectFile::encode(QMAVBuilder::sharedInstance().preViewRatio(), manager().tracklists()), before);
    }
    QVERIFY2(m_window->trackView()->consistencyFaults().isEmpty(),
             qPrintable(m_window->trackView()->consistencyFaults().join('\n')));
}

void tst_EditPanelsInWindow::aSettingChangeReloadsOnlyItsClipsStrip_data()
{
    QTest::addColumn<QString>("action");
    // Whether the clip's own strip loads again: a reset or a cancel puts the
    // clip back (its view shows its item again); a slider inside the burst of
    // the first change is noted once, and the strip shows the source's pictures.
    QTest::addColumn<bool>("ownStripLoads");
    QTest::newRow("brightness") << QStringLiteral("brightness") << false;
    QTest::newRow("volume") << QStringLiteral("volume") << false;
    QTest::newRow("reset") << QStringLiteral("reset") << true;
    QTest::newRow("cancel") << QStringLiteral("cancel") << true;
}

void tst_EditPanelsInWindow::aSettingChangeReloadsOnlyItsClipsStrip()
{
    QFETCH(QString, action);
    QFETCH(bool, ownStripLoads);
    const auto videos = itemsOf<QMAVVideoItem>();
    const auto edited = videos.at(0);
    // Only strips that are not hidden and have a track item count.
    const auto filmStrips = [this] {
        QList<QMVideoTrackPreviewView *> strips;
        for (QMVideoTrackPreviewView *view : m_window->findChildren<QMVideoTrackPreviewView *>())
            if (!view->isHidden() && view->trackItem())
                strips << view;
        return strips;
    };
    // True when no counted strip has a reload pending.
    const auto settled = [&] {
        const QList<QMVideoTrackPreviewView *> strips = filmStrips();
        return std::none_of(strips.begin(), strips.end(),
                            [](const QMVideoTrackPreviewView *view) { return view->stripReloadPending(); });
    };
    auto *panel = qobject_cast<QMVideoEditView *>(openPanelOf(edited));
    QVERIFY(panel);
    // A first change is made and allowed to settle, so the counts below are taken after its
    // reloads and the action measures only its own effect.
    slide(panel->contrastRow().slider, 1.2);
    QTRY_VERIFY(settled());
    // Both main clips and the video layer show film strips.
    QList<QMVideoTrackPreviewView *> strips = filmStrips();
    QCOMPARE(strips.size(), 3);
    QHash<const QMVideoTrackPreviewView *, int> loadsBefore;
    for (const QMVideoTrackPreviewView *view : strips)
        loadsBefore.insert(view, view->stripLoads());
    const auto stripOfEdited = [&]() -> const QMVideoTrackPreviewView * {
        for (const QMVideoTrackPreviewView *view : filmStrips())
            if (view->trackItem() == edited)
                return view;
        return nullptr;
    };
    const QMVideoTrackPreviewView *editedStrip = stripOfEdited();
    QVERIFY(editedStrip);
    const int editedLoads = editedStrip->stripLoads();
    // The rows follow the edit; the panel's reload notices rebuild none of them.
    const int rebuilds = m_window->trackView()->rows().rebuilds();

    if (action == QLatin1String("brightness")) {
        slide(panel->brightnessRow().slider, 0.4);
    } else if (action == QLatin1String("volume")) {
        click(panel->audioEditBtn());
        slide(panel->volumeRow().slider, 0.2);
    } else if (action == QLatin1String("reset")) {
        click(panel->resetBtn());
    } else {
        click(panel->cancelBtn());
    }
    // Lets queued notices run before polling; otherwise settled could be true only because no
    // reload has been queued yet.
    QCoreApplication::processEvents();
    QTRY_VERIFY(settled());
    // The change shows on the clip: its own strip, the same view, loads its pictures again.
    QCOMPARE(stripOfEdited(), editedStrip);
    if (ownStripLoads)
        QTRY_VERIFY2(editedStrip->stripLoads() > editedLoads, "the edited clip's strip did not load again");
    QCOMPARE(m_window->trackView()->rows().rebuilds(), rebuilds);
    // Every other strip must be a view that existed before and must not have loaded again; the
    // message names its asset and the number of extra loads.
    for (const QMVideoTrackPreviewView *view : filmStrips()) {
        if (view->trackItem() == edited)
            continue;
        QVERIFY2(loadsBefore.contains(view), "a clip view of an unchanged clip was made again");
        QVERIFY2(view->stripLoads() == loadsBefore.value(view),
                 qPrintable(QStringLiteral("the strip of %1 loaded %2 more times")
                                .arg(view->trackItem()->assetPath())
                                .arg(view->stripLoads() - loadsBefore.value(view))));
    }
    QVERIFY2(m_window->trackView()->consistencyFaults().isEmpty(),
             qPrintable(m_window->trackView()->consistencyFaults().join('\n')));
}

void tst_EditPanelsInWindow::slowSoundRepacksTheAudioTracks()
{
    const auto sounds = itemsOf<QMAVAudioItem>();
    QCOMPARE(sounds.size(), 2);
    // Ordered by start time so the test does not rely on the order itemsOf returns.
    const auto first = sounds.at(0)->startTime() < sounds.at(1)->startTime() ? sounds.at(0) : sounds.at(1);
    const auto second = first == sounds.at(0) ? sounds.at(1) : sounds.at(0);
    // Only audio tracks that hold items are counted, so a track left empty by repacking does not
    // count.
    auto audioTracks = [] {
        QList<QMTrackModelPtr> tracks;
        for (const QMTrackModelPtr &track : manager().tracklists()) {
            if (track->trackCode() == QMAVTrackCode::Audio && !track->trackItems().isEmpty())
                tracks.append(track);
        }
        return tracks;
    };
    QCOMPARE(audioTracks().size(), 1);
    // At first both sounds sit on one track without overlapping.
    QVERIFY(!QMTrackPacking::overlaps(*first, *second));

    auto *panel = qobject_cast<QMAudioEditView *>(openPanelOf(first));
    QVERIFY(panel);
    // Half speed lengthens the first sound until it reaches into the second, so packing has to
    // split them onto two tracks.
    slide(panel->speedRow().slider, 0.5);
    QCOMPARE(first->speed(), 0.5);
    QVERIFY(QMTrackPacking::overlaps(*first, *second));
    // The slower sound reaches into the next one: they go to two tracks.
    const auto tracks = audioTracks();
    QCOMPARE(tracks.size(), 2);
    // No two items on any audio track overlap, checked pair by pair.
    for (const QMTrackModelPtr &track : tracks) {
        const auto items = track->trackItems();
        for (qsizetype i = 0; i < items.size(); ++i)
            for (qsizetype j = i + 1; j < items.size(); ++j)
                QVERIFY(!QMTrackPacking::overlaps(*items.at(i), *items.at(j)));
    }
    // The two audio tracks are different entries of the track list.
    QVERIFY(manager().tracklists().indexOf(tracks.at(0)) != manager().tracklists().indexOf(tracks.at(1)));

    click(panel->sureBtn());
    // OK keeps the slower speed.
    QCOMPARE(first->speed(), 0.5);
}

void tst_EditPanelsInWindow::deletingTheEditedClipClosesItsPanel_data()
{
    // Each row names an item kind; the item is the first of the matching class.
    QTest::addColumn<QString>("kind");
    QTest::newRow("picture over the video") << "overlay picture";
    QTest::newRow("audio") << "audio";
    QTest::newRow("title") << "title";
}

void tst_EditPanelsInWindow::deletingTheEditedClipClosesItsPanel()
{
    QFETCH(QString, kind);
    QMAVBaseItemPtr item;
    if (kind == QLatin1String("overlay picture"))
        item = itemsOf<QMAVPhotoLayerItem>().first();
    else if (kind == QLatin1String("audio"))
        item = itemsOf<QMAVAudioItem>().first();
    else
        item = itemsOf<QMAVRichTextItem>().first();
    QPointer<QWidget> panel = openPanelOf(item);
    QVERIFY(panel);
    QMAVPlayerWrapperView *overlay = m_window->preView()->playBgView();
    // The item is removed through the edits, not through the panel; the window must drop the panel
    // at once and delete it once the loop runs.
    QVERIFY(manager().edits().remove(item));
    QVERIFY(!m_window->editPanel());
    QTRY_VERIFY(!panel);
    // No box is left over the preview for the item that went.
    QVERIFY(overlay->dragViews().isEmpty());
}

void tst_EditPanelsInWindow::editedPictureLayerBoxMovesItInPreviewExportAndFile()
{
    using namespace BoxTestSupport;
    const auto layer = itemsOf<QMAVPhotoLayerItem>().first();
    QMAVPlayerWrapperView *overlay = m_window->preView()->playBgView();
    QMBasicTrackView *clip = nullptr;
    QTRY_VERIFY((clip = clipViewOf(m_window, layer)) && clip->isVisible());
    // The last add selected its clip; none is selected now.
    manager().commands().clearSelection();
    QVERIFY(overlay->dragViews().isEmpty());
    // Half a second into the layer; the snapshot taken here is what the export must no longer look
    // like after the move.
    const CMTime at = layer->startTime() + CMTimeMake(300, 600);
    QMAVVideoPlayer::sharedInstance().seekToTime(at);
    const QMAVRenderSnapshotPtr before = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());

    // A click selects the clip: no panel opens, and no box stands over the preview.
    QTest::mouseClick(clip->dragView(), Qt::LeftButton, {}, clip->dragView()->rect().center());
    QCOMPARE(manager().commands().selectedItem(), QMAVBaseItemPtr(layer));
    QVERIFY(!m_window->editPanel());
    QVERIFY(overlay->dragViews().isEmpty());
    // Its double click opens its panel, and its box stands over the preview.
    const QPointer<QMImageEditView> panel = qobject_cast<QMImageEditView *>(openPanelOf(layer));
    QVERIFY(panel);
    // The first drag view over the preview must be this layer's box.
    auto *box = qobject_cast<QMAVEditDragView *>(overlay->dragViews().value(0));
    QVERIFY2(box, "a picture layer being edited shows no box over the preview");
    QCOMPARE(box->stackItem().get(), layer.get());
    QVERIFY(box->isVisible());

    // The box's body dragged 40 pixels right and 20 up.
    manager().setProjectChange(false);
    const QRectF frameBefore = layer->frame();
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    const QRectF area = QRectF(overlay->pictureArea());
    // Scale from the play frame's units to preview pixels; for example, a frame 1280 units wide
    // shown 640 pixels wide gives 0.5, so a 40-pixel drag moves the frame 80 units.
    const double sx = area.width() / space.width();
    const double sy = area.height() / space.height();
    const QPointF body = BoxTestSupport::at(box, QPointF(box->width() / 2.0, box->height() / 2.0));
    drag(box, body, body + QPointF(40, -20));
    // The drag goes 20 pixels up yet the frame's y grows by 20 / sy, so the frame's y axis runs
    // opposite to the widget's; the size must not change.
    const QRectF moved = frameBefore.translated(40 / sx, 20 / sy);
    QVERIFY2(std::abs(layer->frame().x() - moved.x()) < 0.5 && std::abs(layer->frame().y() - moved.y()) < 0.5
                 && layer->frame().size() == frameBefore.size(),
             "the dragged box did not move its layer");
    QVERIFY(manager().projectChange());
    // The box's own frame follows the layer's frame through the geometry helper.
    QCOMPARE(box->frame(), QMDragBoxGeometry::frameForContent(layer->frame()));
    checkPreviewAt(layer, "the preview shows the moved layer");

    // The export draws the layer where the compositor does, at its new place.
    QMAVCompositor compositor;
    const QMAVRenderSnapshotPtr after = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
    const QString movie = m_dir.filePath(QStringLiteral("moved-layer.mp4"));
    // Exports the project at 320x180 and reads the frame at the same time as the preview.
    QVERIFY(ExportTestSupport::exportProject(movie, QStringLiteral("320x180")));
    const double seconds = CMTimeGetSeconds(at);
    const QImage exported = ExportTestSupport::exportedFrame(movie, seconds);
    QCOMPARE(exported.size(), QSize(320, 180));
    // The band covers the old and new places of the layer mapped into the 320x180 picture and
    // clipped to it; the move only shows inside it.
    const QRect band = QMDragBoxGeometry::viewRectForFrame(frameBefore.united(layer->frame()), space, QRectF(0, 0, 320, 180))
                           .toAlignedRect()
                           .intersected(QRect(0, 0, 320, 180));
    QVERIFY(!band.isEmpty());
    const double toNew = meanDifference(exported.copy(band), compositor.compose(*after, seconds, QSize(320, 180)).copy(band));
    const double toOld = meanDifference(exported.copy(band), compositor.compose(*before, seconds, QSize(320, 180)).copy(band));
    // The export must be close to the composition after the move (under 8) and at least 3 further
    // from the one before it.
    QVERIFY2(toNew < 8.0 && toOld > toNew + 3, qPrintable(QStringLiteral("%1 %2").arg(toNew).arg(toOld)));

    // Saved and read again: the new frame.
    const QString file = m_dir.filePath(QStringLiteral("moved-layer.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(file));
    const auto read = QMProjectFile::read(file);
    QVERIFY(read);
    std::shared_ptr<QMAVPhotoLayerItem> reread;
    // Takes the first picture layer found in the reread file.
    for (const QMTrackModelPtr &track : read->tracks)
        for (const QMAVBaseItemPtr &item : track->trackItems())
            if (auto photo = std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item); photo && !reread)
                reread = photo;
    QVERIFY(reread);
    QCOMPARE(reread->frame(), layer->frame());

    // A click on empty lane space beside the clip deselects; the box stays while the clip is edited.
    QTRY_VERIFY((clip = clipViewOf(m_window, layer)) && clip->isVisible());
    QWidget *lane = clip->parentWidget();
    // A point 20 pixels right of the clip at the lane's mid-height, checked to hit no child so the
    // click lands on the lane itself.
    const QPoint beside(clip->geometry().right() + 20, lane->height() / 2);
    QVERIFY(lane->rect().contains(beside) && !lane->childAt(beside));
    QTest::mouseClick(lane, Qt::LeftButton, {}, beside);
    QVERIFY(!manager().commands().selectedItem());
    // Deselecting leaves the box, because the panel still edits the layer.
    QCOMPARE(overlay->dragViews().size(), 1);
    // The panel's OK ends the edit: the box goes.
    QVERIFY(panel);
    click(panel->sureBtn());
    // After OK the panel is deleted or at least hidden, and its box is gone.
    QTRY_VERIFY(!panel || !panel->isVisible());
    QVERIFY(overlay->dragViews().isEmpty());
}

void tst_EditPanelsInWindow::selectedTitleBoxMovesAndTakesTypingThePanelFollowing()
{
    using namespace BoxTestSupport;
    const auto title = itemsOf<QMAVRichTextItem>().first();
    // The title needs at least one text layer for the box checks below.
    QVERIFY(!title->textArray().isEmpty());
    QMAVPlayerWrapperView *overlay = m_window->preView()->playBgView();
    const CMTime at = title->startTime() + CMTimeMake(300, 600);
    QMAVVideoPlayer::sharedInstance().seekToTime(at);
    const QMAVRenderSnapshotPtr before = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());

    // The double click (after the click that selects) opens the text panel; the boxes stand.
    auto *panel = qobject_cast<QMWordEditView *>(openPanelOf(title));
    QVERIFY(panel);
    QList<QMAVTextEditDragView *> boxes;
    for (QMBasicDragView *box : overlay->dragViews())
        if (auto *text = qobject_cast<QMAVTextEditDragView *>(box))
            boxes << text;
    // One text box stands over the preview for each text layer of the title; the last box belongs
    // to the last layer.
    QCOMPARE(boxes.size(), title->textArray().size());
    QMAVTextEditDragView *box = boxes.last();
    const auto layer = std::dynamic_pointer_cast<QMAVTextLayerItem>(box->stackItem());
    QVERIFY(layer);
    QCOMPARE(layer.get(), title->textArray().last().get());

    // A click into its field makes it the live box; the text panel follows.
    QMTextFieldEdit *field = box->textFild();
    // A click 4 pixels into the field at mid-height makes the box draggable and sets it as the
    // panel's sub edit item.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    QVERIFY(!box->nonCanDrag());
    QCOMPARE(panel->subEditItem().get(), static_cast<QMAVBaseItem *>(layer.get()));

    // Dragged by its margin 30 pixels right.
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    const double sx = overlay->pictureArea().width() / space.width();
    const QRectF frameBefore = layer->frame();
    // A point 2 pixels inside the box's top right corner is on its margin rather than in the text,
    // so the drag moves the box.
    const QPointF corner = BoxTestSupport::at(box, QPointF(box->width() - 2, 2));
    drag(box, corner, corner + QPointF(30, 0));
    // The text moves right by 30 / sx frame units and its y stays within 0.5.
    QVERIFY2(std::abs(layer->frame().x() - (frameBefore.x() + 30 / sx)) < 0.5
                 && std::abs(layer->frame().y() - frameBefore.y()) < 0.5,
             "the dragged title box did not move its text");

    // Typed.
    field->setFocus();
    // Select all so the typed text replaces the old text; the wait allows the layer to take it
    // after the key clicks.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Ovrin WW"));
    QTRY_COMPARE(layer->text(), QStringLiteral("Ovrin WW"));

    // In the export: the compositor's picture of the new text, not of the old.
    QMAVCompositor compositor;
    const QMAVRenderSnapshotPtr after = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
    const QString movie = m_dir.filePath(QStringLiteral("typed-title.mp4"));
    // Exported at 640x360; the checks below mirror the picture layer test at this size.
    QVERIFY(ExportTestSupport::exportProject(movie, QStringLiteral("640x360")));
    const double seconds = CMTimeGetSeconds(at);
    const QImage exported = ExportTestSupport::exportedFrame(movie, seconds);
    QCOMPARE(exported.size(), QSize(640, 360));
    const QRect band = QMDragBoxGeometry::viewRectForFrame(frameBefore.united(layer->frame()), space, QRectF(0, 0, 640, 360))
                           .toAlignedRect()
                           .intersected(QRect(0, 0, 640, 360));
    QVERIFY(!band.isEmpty());
    const double toNew = meanDifference(exported.copy(band), compositor.compose(*after, seconds, QSize(640, 360)).copy(band));
    const double toOld = meanDifference(exported.copy(band), compositor.compose(*before, seconds, QSize(640, 360)).copy(band));
    QVERIFY2(toNew < 8.0 && toOld > toNew + 3, qPrintable(QStringLiteral("%1 %2").arg(toNew).arg(toOld)));

    // OK keeps it; the boxes go with the edit.
    QPointer<QWidget> confirmed(panel);
    click(panel->sureBtn());
    // OK deletes the panel, and the typed text stays on the layer.
    QTRY_VERIFY(!confirmed);
    QCOMPARE(layer->text(), QStringLiteral("Ovrin WW"));
}

// The text panel's changes show in the preview as they are made: the title's
// live box (the one the panel edits) takes a new size before OK.
void tst_EditPanelsInWindow::aTitleSizeChangeShowsInItsBoxBeforeOk()
{
    const auto title = itemsOf<QMAVRichTextItem>().first();
    auto *panel = qobject_cast<QMWordEditView *>(openPanelOf(title));
    QVERIFY(panel);
    QMAVPlayerWrapperView *overlay = m_window->preView()->playBgView();
    // The live box is the text box that can be dragged; if several can, the last one found is
    // used.
    QMAVTextEditDragView *box = nullptr;
    for (QMBasicDragView *view : overlay->dragViews()) {
        auto *text = qobject_cast<QMAVTextEditDragView *>(view);
        if (text && !text->nonCanDrag())
            box = text;
    }
    QVERIFY2(box, "no title box shows");
    // The live box must edit the panel's sub edit item.
    QCOMPARE(box->stackItem().get(), static_cast<QMAVBaseStackItem *>(
                                          std::dynamic_pointer_cast<QMAVBaseStackItem>(panel->subEditItem()).get()));
    const int before = box->textFild()->font().pixelSize();
    // Twice the layer's rounded font size, as text: a size of 36 gives "72".
    const QString bigger = QString::number(int(std::lround(std::dynamic_pointer_cast<QMAVTextLayerItem>(
                                                               box->stackItem())->fontSize())) * 2);
    panel->sizeChosen(bigger);
    // Waits for the field's pixel size to grow past 1.5 times its old value, which leaves room for
    // scaling between font size and pixels while still showing the change.
    QTRY_VERIFY(box->textFild()->font().pixelSize() > before * 3 / 2);
    // The box grows in place; it is not replaced by a new view.
    QVERIFY(overlay->dragViews().contains(box));
    // The cancel ends the test; its deletion is not waited for here.
    clickCancel(panel);
}

void tst_EditPanelsInWindow::panelLabelsFitOrEndInAnEllipsis_data()
{
    QTest::addColumn<QString>("code");
    // One row per language in the tables, tagged by its code.
    for (const LanguageTables::Language &language : LanguageTables::languages())
        QTest::addRow("%s", qPrintable(language.code)) << language.code;
}

namespace {

// The labels and button titles of @p panel that are cut: wider than their
// place without an ellipsis and the whole text in the tool tip, or reaching
// out of their parent. Those that end in an ellipsis go to @p shortened.
QStringList cutLabels(QWidget *panel, QStringList &shortened)
{
    // Hidden labels, empty labels and labels that show a pixmap are skipped.
    QStringList cut;
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(panel) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QString text = label->text();
        QString fault;
        // A wrapping label is cut when the height it needs at its width exceeds its height.
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                fault = QStringLiteral("wraps past its height");
        } else if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width()) {
            const auto *elided = qobject_cast<QMElidedLabel *>(label);
            if (!elided)
                fault = QStringLiteral("cut");
            else if (!elided->isElided() || !elided->shownText().endsWith(QChar(0x2026))
                     || elided->shownToolTip() != text)
                fault = QStringLiteral("cut without an ellipsis");
            else
                shortened << text;
        }
        QWidget *parent = label->parentWidget();
        // A label that fits its text must still lie fully inside its parent's rect.
        if (fault.isEmpty() && parent && !parent->rect().contains(label->geometry()))
            fault = QStringLiteral("out of its parent");
        if (!fault.isEmpty())
            cut << QStringLiteral("\"%1\" %2").arg(text, fault);
    }
    for (QMHoverButton *button : panel->findChildren<QMHoverButton *>()) {
        // Buttons are checked only when their title is elided: the shown title must end in the
        // ellipsis and the tool tip must contain the whole title.
        if (!button->isVisibleTo(panel) || button->title().isEmpty() || !button->isTitleElided())
            continue;
        if (!button->shownTitle().endsWith(QChar(0x2026)) || !button->shownToolTip().contains(button->title()))
            cut << QStringLiteral("button \"%1\" cut").arg(button->title());
        else
            shortened << button->title();
    }
    return cut;
}

} // namespace

// Every label of every panel and tab, in every language, as the window shows it.
void tst_EditPanelsInWindow::panelLabelsFitOrEndInAnEllipsis()
{
    QFETCH(QString, code);
    // The language is set and the change announced before any panel opens, so every panel is built
    // in this language.
    AppSettings::SetAppLanguage(code);
    NotificationCenter::defaultCenter().postNotificationName(N::NotificationLangrageChange);
    // One item of each of the six kinds that open a panel.
    const QList<QMAVBaseItemPtr> items{itemsOf<QMAVVideoItem>().first(), itemsOf<QMAVPhotoItem>().first(),
                                       itemsOf<QMAVVideoStackItem>().first(), itemsOf<QMAVPhotoLayerItem>().first(),
                                       itemsOf<QMAVAudioItem>().first(), itemsOf<QMAVRichTextItem>().first()};
    QStringList cut;
    QStringList shortened;
    for (const QMAVBaseItemPtr &item : items) {
        QWidget *panel = openPanelOf(item);
        QVERIFY(panel);
        QList<QMEnabledButton *> tabs;
        if (auto *video = qobject_cast<QMVideoEditView *>(panel))
            tabs = {video->videoEditBtn(), video->audioEditBtn()};
        else if (auto *image = qobject_cast<QMImageEditView *>(panel))
            tabs = {image->imageEditBtn(), image->motionEditBtn()};
        else if (auto *text = qobject_cast<QMWordEditView *>(panel))
            tabs = {nullptr, text->motionBtn()};
        const QString name = QString::fromLatin1(panel->metaObject()->className());
        // Labels are checked first as the panel opens, then again after each visible tab is
        // clicked, with the tab's title added to every fault.
        for (const QString &label : cutLabels(panel, shortened))
            cut << name + QStringLiteral(": ") + label;
        for (QMEnabledButton *tab : tabs) {
            if (!tab || !tab->isVisible())
                continue;
            click(tab);
            for (const QString &label : cutLabels(panel, shortened))
                cut << name + QStringLiteral(" (") + tab->title() + QStringLiteral("): ") + label;
        }
        QPointer<QWidget> cancelled(panel);
        // Cancelled the same way as in eachClipOpensItsPanel, and deleted before the next panel
        // opens.
        QMetaObject::invokeMethod(panel, [panel] { clickCancel(panel); });
        QTRY_VERIFY(!cancelled);
    }
    // A label that shows on several tabs would otherwise be listed once per tab.
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    shortened.removeDuplicates();
    // Shortened labels are reported for information only; they do not fail the test.
    if (!shortened.isEmpty())
        qInfo().noquote() << "shortened:" << shortened.join(QStringLiteral(" | "));
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
OVRIN_TEST_MAIN(tst_EditPanelsInWindow)
#include "tst_EditPanelsInWindow.moc"
