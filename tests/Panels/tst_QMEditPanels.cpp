/*
 * Drives each edit panel against real engine items placed on the timeline and checks both sides of
 * the binding. It checks what the controls show when an item is bound, what each control writes
 * into the item, which notifications are posted and in what order, and how Reset, Cancel and OK
 * restore or keep the opening state. Media files are generated once into a temporary directory.
 * init and cleanup reset the shared track manager and builder, so every test starts from an empty
 * project. Item state is compared through its archived bytes, while a Recorder from the fixtures
 * collects the posted notification names and objects for as long as it lives.
 */
#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMNibView.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReMaskEntity.h"
#include "Panels/PanelFixtures.h"
#include "Panels/QMEditPanelRules.h"
#include "Panels/QMAudioEditView.h"
#include "Panels/QMImageEditView.h"
#include "Panels/QMMotionCollectionViewItem.h"
#include "Panels/QMMotionEditView.h"
#include "Panels/QMMotionImageView.h"
#include "Panels/QMVideoEditView.h"
#include "Panels/QMWordEditView.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMEnabledButton.h"
#include "Controls/QMNotMouseEventView.h"

#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <numbers>

using namespace PanelFixtures;

namespace N = NotificationNames;

namespace {

// Engine items are created from URLs, so fixture paths are wrapped as local-file URLs.
QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Loads a panel from its nib with no parent, gives it a fixed size and shows it, because many
// checks ask whether subviews are visible; the caller owns the panel and wraps it in a
// QScopedPointer.
template <typename Panel>
Panel *makePanel()
{
    auto *panel = loadForNib<Panel>(nullptr);
    panel->resize(340, 640);
    panel->show();
    return panel;
}

// Two archives are equal only when every archived property matches, so comparing them checks a
// restore bit for bit.
QByteArray archive(const QMAVBaseItemPtr &item)
{
    return QMBasicEditView::archiveOf(item);
}

// Clicks at the centre of the widget's rect, so the press and the release both land inside it, as
// a real click would.
void clickButton(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

/** The edit panels against live engine items, one panel at a time. */
class tst_QMEditPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void videoPanelLoadsAndWritesEveryControl();
    void videoResetTwiceAndCancelRestoreTheOpeningState();
    void videoOkKeepsChangesAndMarksTheProject();
    void separatedSoundLocksTheAudioTab();
    void overlayVideoShowsSpeedOnlyAndTakesAMask();
    void speedNeverLeavesLessThanAFrame();
    void audioPanelLabelsSpeedAndRestore();
    void imagePanelPhotoAdjustmentsAndMotion();
    void imagePanelLayerMotionMaskAndReset();
    void imagePanelStaysThroughAnotherClipsEndOfEdit();
    void chooserMarksOnlyThePressedTile();
    void chooserTilesShowTheirTitleAsStored_data();
    void chooserTilesShowTheirTitleAsStored();
    void textPanelStylesTheTargetLayer();
    void textPanelCoverAndLeftOpenFontPanel();
    void titleWithoutTextLayersWritesNothing();
    void textCancelRestoresEveryLayerBitForBit();
    void languageChangeRetitles();
    void cancelInEveryPanelLeavesTheProjectUnchanged_data();
    void cancelInEveryPanelLeavesTheProjectUnchanged();

private:
    // Holds the generated media for the whole run; it must be valid before any path is built from
    // it.
    QTemporaryDir m_dir;
    // Paths of the generated fixtures, filled once in initTestCase and shared by every test.
    QString m_video;
    QString m_silentVideo;
    QString m_tone;
    QString m_image;
};

// Makes a two-second red video, a two-second tone and a single green still; an empty returned path
// means generation failed, and then the whole case stops.
void tst_QMEditPanels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_video = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("clip.mp4"), Qt::red, 2.0);
    m_tone = MediaFixtures::tone(m_dir.path(), QStringLiteral("tone.wav"), 2.0);
    m_image = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("still.png"), Qt::green);
    QVERIFY(!m_video.isEmpty() && !m_tone.isEmpty() && !m_image.isEmpty());
}

void tst_QMEditPanels::init()
{
    // Texts are compared with English strings, and the track manager and builder are shared
    // singletons, so each test starts in English with an empty timeline.
    AppSettings::readEnglishLang();
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
}

void tst_QMEditPanels::cleanup()
{
    // Resetting again after each test keeps the items one test put on the timeline from reaching
    // the next, and cleanup also runs after a failed test.
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
}

void tst_QMEditPanels::videoPanelLoadsAndWritesEveryControl()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600));
    // The opening values make every label show a derived number: contrast 0.75 is 37.5 on the ×50
    // slider and 37 as text, volume 0.5 shows 100, and speed 1.5 shows 1.5x.
    video->setContrast(0.75);
    video->setBrightness(0.3);
    QMAVItemTimingAccess::updateSpeed(*video, 1.5);
    video->setVolume(0.5);
    video->setFadeIn(1);
    QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
    panel->setBaseItem(onTimeline(video));

    QCOMPARE(panel->contrastRow().slider->doubleValue(), 37.5);
    QCOMPARE(panel->contrastRow().value->text(), QStringLiteral("37"));
    QCOMPARE(panel->brightnessRow().value->text(), QStringLiteral("30"));
    QCOMPARE(panel->speedRow().value->text(), QStringLiteral("1.5x"));
    QCOMPARE(panel->volumeRow().value->text(), QStringLiteral("100"));
    QCOMPARE(panel->fadeInRow().value->text(), QStringLiteral("1.00"));
    QCOMPARE(panel->videoEditBtn()->title(), QStringLiteral("Video"));
    // The button of the tab already shown is disabled, and the audio tab starts hidden.
    QVERIFY(!panel->videoEditBtn()->isEnabled());
    QVERIFY(panel->audioEditView()->isHidden());

    // Every control writes into the item at once, bumping its revision.
    quint64 revision = video->revision();
    // Reports whether the revision grew since the last call, then takes the current revision as
    // the new baseline, so each check covers only the controls moved since the previous check.
    auto changed = [&] {
        const bool bumped = video->revision() > revision;
        revision = video->revision();
        return bumped;
    };
    const double contrast = slide(panel->contrastRow().slider, 20);
    // The contrast and saturation sliders run at 50 times the item value, brightness and hue at
    // 100 times; the item is compared with the value slide returns.
    QCOMPARE(video->contrast(), contrast / 50);
    QVERIFY(changed());
    QCOMPARE(video->saturation(), slide(panel->saturationRow().slider, 80) / 50);
    QCOMPARE(video->brightness(), slide(panel->brightnessRow().slider, -40) / 100);
    QCOMPARE(video->hue(), slide(panel->hueRow().slider, 25) / 100);
    QVERIFY(changed());
    const double start = video->radians();
    // Four left turns add 2π, so each turn is π/2; one right turn then takes back π/2, leaving
    // start + 1.5π.
    for (int i = 0; i < 4; ++i)
        clickButton(panel->rotateLeftBtn());
    QCOMPARE(video->radians(), start + 2 * std::numbers::pi);
    clickButton(panel->rotateRightBtn());
    QCOMPARE(video->radians(), start + 1.5 * std::numbers::pi);
    clickButton(panel->mirroHBtn());
    clickButton(panel->mirrorVBtn());
    // Both mirror buttons start off, so one click on each leaves both flips on.
    QVERIFY(video->flipHorizontal() && video->flipVertical());
    QVERIFY(changed());

    // The recorder is created after the earlier controls were moved, so it sees only what the
    // speed slider posts.
    Recorder recorder;
    const double speed = slide(panel->speedRow().slider, 2);
    QCOMPARE(video->speed(), speed);
    QCOMPARE(panel->speedRow().value->text(), QMEditPanelRules::speedText(speed));
    // One post per report of the slider (its press and its release).
    QVERIFY(!recorder.names.isEmpty());
    QCOMPARE(recorder.names, QStringList(recorder.names.size(), N::KNotificationEditReloadVideo));
    QCOMPARE(recorder.objects.first(), QMAVBaseItemPtr(video));

    // Once the audio tab is open, volume and both fades take the raw slider value, unscaled.
    clickButton(panel->audioEditBtn());
    QVERIFY(panel->audioEditView()->isVisible());
    QCOMPARE(video->volume(), slide(panel->volumeRow().slider, 0.25));
    QCOMPARE(video->fadeIn(), slide(panel->fadeInRow().slider, 2));
    QCOMPARE(video->fadeOut(), slide(panel->fadeOutRow().slider, 1));
    QVERIFY(changed());
    // Going back to the video tab hides the audio controls again.
    clickButton(panel->videoEditBtn());
    QVERIFY(panel->audioEditView()->isHidden());
}

void tst_QMEditPanels::videoResetTwiceAndCancelRestoreTheOpeningState()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600));
    // The odd length of 777/600 s becomes 777 / 1.7 ≈ 457.06 units after speed 1.7, so rounding
    // changes it, and Reset has to restore the exact range.
    QMAVItemTimingAccess::updateTimeRange(*video, CMTimeRangeMake(CMTimeMake(130, 600), CMTimeMake(777, 600)));
    QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
    panel->setBaseItem(onTimeline(video));
    const QByteArray before = archive(video);
    Recorder recorder;
    // Running two rounds shows that a second Reset again returns to the opening state, not to what
    // the first Reset left.
    for (int round = 0; round < 2; ++round) {
        // Odd speeds round the range to whole 1/600 s: the range must come back too.
        slide(panel->speedRow().slider, 1.7);
        slide(panel->speedRow().slider, 0.3);
        slide(panel->contrastRow().slider, 10);
        clickButton(panel->rotateLeftBtn());
        clickButton(panel->audioEditBtn());
        slide(panel->volumeRow().slider, 0.9);
        clickButton(panel->videoEditBtn());
        // Guards that the round really changed the item, so the equality after Reset means
        // something.
        QVERIFY(archive(video) != before);
        recorder.clear();
        clickButton(panel->resetBtn());
        QCOMPARE(archive(video), before);
        // Reset reloads the video first and then announces the reset. It leaves the panel open,
        // with the labels back at 1.0x, 50 and 100.
        QCOMPARE(recorder.names, (QStringList{N::KNotificationEditReloadVideo, N::NotificationEditReset}));
        QCOMPARE(panel->speedRow().value->text(), QStringLiteral("1.0x"));
        QCOMPARE(panel->contrastRow().value->text(), QStringLiteral("50"));
        QCOMPARE(panel->volumeRow().value->text(), QStringLiteral("100"));
        QVERIFY(panel->isVisible());
    }

    // Changes left for Cancel to undo, made after the second Reset.
    slide(panel->speedRow().slider, 3.3);
    clickButton(panel->mirroHBtn());
    bool hiddenWhenRestoring = false;
    // Records whether the panel is already hidden when the reload is posted; the check below
    // requires it to be hidden by then.
    NotificationCenter::defaultCenter().addObserver(&recorder, N::KNotificationEditReloadVideo,
                                                    [&](const Notification &) { hiddenWhenRestoring = panel->isHidden(); });
    recorder.clear();
    // The QPointer turns null if Cancel deletes the panel, so the check below proves the panel
    // survives.
    QPointer<QMVideoEditView> alive(panel.data());
    clickButton(panel->cancelBtn());
    QVERIFY(alive);
    QVERIFY(hiddenWhenRestoring);
    QCOMPARE(archive(video), before);
    QCOMPARE(recorder.names, (QStringList{N::KNotificationEditReloadVideo, N::KNotificationEndEdit}));
}

void tst_QMEditPanels::videoOkKeepsChangesAndMarksTheProject()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600));
    {
        QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
        panel->setBaseItem(onTimeline(video));
        Recorder recorder;
        clickButton(panel->sureBtn());
        QCOMPARE(recorder.names, QStringList{N::KNotificationEndEdit});
        QVERIFY2(!QMTrackManager::trackManager().projectChange(), "nothing changed");
    }
    QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
    panel->setBaseItem(onTimeline(video));
    clickButton(panel->mirrorVBtn());
    Recorder recorder;
    clickButton(panel->sureBtn());
    QVERIFY(panel->isHidden());
    QVERIFY(video->flipVertical());
    QCOMPARE(recorder.names, QStringList{N::KNotificationEndEdit});
    // The mirror marked the project as it was pressed; OK keeps that.
    QVERIFY(QMTrackManager::trackManager().projectChange());
}

void tst_QMEditPanels::separatedSoundLocksTheAudioTab()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600));
    // A main video made from this fixture comes with its sound separated, which locks the audio
    // tab.
    QVERIFY(video->separateAudio());
    QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
    panel->setBaseItem(onTimeline(video));
    QVERIFY(!panel->audioEditBtn()->isEnabled());
    QCOMPARE(panel->audioEditBtn()->drawnBackgroundColor(), QColor(51, 51, 51));
    // Calling the tab actions directly, not only by clicking, must still keep the audio view
    // hidden and the button disabled.
    panel->actionForAudioEdit();
    QVERIFY(panel->audioEditView()->isHidden());
    panel->actionForVideoEdit();
    QVERIFY(!panel->audioEditBtn()->isEnabled());
}

void tst_QMEditPanels::overlayVideoShowsSpeedOnlyAndTakesAMask()
{
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600));
    QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
    panel->setBaseItem(onTimeline(layer));
    // For a video over the picture, the left tab is audio and the right tab is the mask chooser,
    // so the audio controls show from the start.
    QCOMPARE(panel->videoEditBtn()->title(), QStringLiteral("Audio"));
    QCOMPARE(panel->audioEditBtn()->title(), AppSettings::GetAppLang(QStringLiteral("mask")));
    QVERIFY(panel->audioEditView()->isVisible());
    Recorder recorder;
    // Sets the slider and calls the change handler directly: the label follows, but the overlay's
    // speed stays 1.0 and nothing is posted.
    panel->speedRow().slider->setDoubleValue(3);
    panel->speedValueChange();
    QCOMPARE(layer->speed(), 1.0);
    QCOMPARE(panel->speedRow().value->text(), QStringLiteral("3.0x"));
    QVERIFY(recorder.names.isEmpty());

    clickButton(panel->audioEditBtn());
    QMMotionEditView *chooser = panel->existingMaskEditView();
    QVERIFY(chooser && chooser->isVisible());
    // Mask tiles follow the catalogue's mask array one to one, and at least three are needed to
    // press tile 2.
    const auto masks = QMPlistHelper::instance().imageMaskArray();
    QVERIFY(masks.size() > 2);
    QCOMPARE(chooser->numberOfItems(), int(masks.size()));
    // Tile 2 gives the layer the source name of mask 2 in the catalogue, posted once as an added
    // mask for that layer.
    clickButton(chooser->itemAt(2)->icon());
    QCOMPARE(layer->maskImageName(), masks.at(2)->sourceName());
    QCOMPARE(recorder.names, QStringList{N::NotificationAddImageMask});
    QCOMPARE(recorder.objects.first(), QMAVBaseItemPtr(layer));
    // The left tab button hides the mask chooser again.
    clickButton(panel->videoEditBtn());
    QVERIFY(chooser->isHidden());

    // The frame is moved as its box over the picture would move it; Cancel puts the frame back and
    // clears the mask chosen in the panel.
    const QRectF frame = layer->frame();
    layer->setFrame(frame.translated(10, 10));
    clickButton(panel->cancelBtn());
    QCOMPARE(layer->frame(), frame);
    QCOMPARE(layer->maskImageName(), QString());
}

void tst_QMEditPanels::speedNeverLeavesLessThanAFrame()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600));
    // Two frames of the 30 fps grid.
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*video, CMTimeRangeMake(CMTimeMake(0, 600), CMTimeMake(40, 600))));
    QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
    panel->setBaseItem(onTimeline(video));
    // At the slider's maximum, the speed is held to 2.0 here, which halves 40/600 to 20/600, the
    // one-frame floor; the slider and the label move back to 2.0.
    slide(panel->speedRow().slider, QMEditPanelRules::kSpeedSliderMaximum);
    QCOMPARE(video->speed(), 2.0);
    QCOMPARE(video->timeRange().duration.value, 20);
    QCOMPARE(panel->speedRow().slider->doubleValue(), 2.0);
    QCOMPARE(panel->speedRow().value->text(), QStringLiteral("2.0x"));
    // The slider holds no speed at or below zero.
    slide(panel->speedRow().slider, -1);
    QVERIFY(video->speed() >= QMEditPanelRules::kSpeedSliderMinimum);
}

void tst_QMEditPanels::audioPanelLabelsSpeedAndRestore()
{
    // The sound starts at 300/600 s; speed 2 shows 2.0x, volume 0.25 shows 50 (×200), and fade-in
    // 0.5 shows 0.50.
    auto sound = QMAVAudioItem::initWithAssetURL_atTime(url(m_tone), CMTimeMake(300, 600));
    QMAVItemTimingAccess::updateSpeed(*sound, 2);
    sound->setVolume(0.25);
    sound->setFadeIn(0.5);
    QScopedPointer<QMAudioEditView> panel(makePanel<QMAudioEditView>());
    // Before any item is bound, the speed slider sits at 1.0.
    QCOMPARE(panel->speedRow().slider->doubleValue(), 1.0);
    panel->setBaseItem(onTimeline(sound));
    QCOMPARE(panel->speedRow().value->text(), QStringLiteral("2.0x"));
    QCOMPARE(panel->volumeRow().value->text(), QStringLiteral("50"));
    QCOMPARE(panel->fadeInRow().value->text(), QStringLiteral("0.50"));
    QCOMPARE(panel->fadeOutRow().value->text(), QStringLiteral("0.00"));
    QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Audio"));
    const QByteArray before = archive(sound);
    // The length in 1/600 s units at speed 2, the base for the expected length after the speed
    // change.
    const qint64 length = sound->timeRange().duration.value;

    Recorder recorder;
    const double slow = slide(panel->speedRow().slider, 0.5);
    QCOMPARE(sound->speed(), slow);
    // The new length is the length at speed 2, times 2, divided by the new speed and rounded: a
    // length of 600 units slowed to 0.5 gives 600 × 2 / 0.5 = 2400.
    QCOMPARE(sound->timeRange().duration.value, qint64(std::llround(double(length) * 2 / slow)));
    QVERIFY(!recorder.names.isEmpty());
    QCOMPARE(recorder.names, QStringList(recorder.names.size(), N::KNotificationEditReloadAudio));
    slide(panel->volumeRow().slider, 1);
    slide(panel->fadeInRow().slider, 0);
    slide(panel->fadeOutRow().slider, 3);
    // Volume and fades store the slider values unchanged.
    QCOMPARE(sound->volume(), panel->volumeRow().slider->doubleValue());
    QCOMPARE(sound->fadeIn(), panel->fadeInRow().slider->doubleValue());
    QCOMPARE(sound->fadeOut(), panel->fadeOutRow().slider->doubleValue());

    recorder.clear();
    clickButton(panel->resetBtn());
    QCOMPARE(archive(sound), before);
    // Unlike the video panel, the audio panel's Reset posts only the reload, and the label returns
    // to the opening 2.0x rather than 1.0x.
    QCOMPARE(recorder.names, QStringList{N::KNotificationEditReloadAudio});
    QCOMPARE(panel->speedRow().value->text(), QStringLiteral("2.0x"));

    // A speed left for Cancel to undo.
    slide(panel->speedRow().slider, 4.4);
    recorder.clear();
    clickButton(panel->cancelBtn());
    QVERIFY(panel->isHidden());
    QCOMPARE(archive(sound), before);
    QCOMPARE(recorder.names, (QStringList{N::KNotificationEditReloadAudio, N::KNotificationEndEdit}));
}

void tst_QMEditPanels::imagePanelPhotoAdjustmentsAndMotion()
{
    auto photo = QMAVPhotoItem::initWithAssetURL_atTime(url(m_image), CMTimeMake(0, 600));
    QScopedPointer<QMImageEditView> panel(makePanel<QMImageEditView>());
    panel->setBaseItem(onTimeline(photo));
    QCOMPARE(panel->imageEditBtn()->title(), AppSettings::GetAppLang(QStringLiteral("image")));
    // A photo opens on its image tab, with the chooser background hidden.
    QVERIFY(panel->imageBgView()->isHidden());
    const QByteArray before = archive(photo);

    // The photo's contrast slider carries the item value itself; only its label is scaled by 50.
    const double contrast = slide(panel->contrastRow().slider, 0.5);
    QCOMPARE(photo->contrast(), contrast);
    QCOMPARE(panel->contrastRow().value->text(), QMEditPanelRules::scaledText(contrast, 50));
    QCOMPARE(photo->saturation(), slide(panel->saturationRow().slider, 1.5));
    QCOMPARE(photo->brightness(), slide(panel->brightnessRow().slider, -0.5));
    // The tone slider writes the item's hue.
    QCOMPARE(photo->hue(), slide(panel->toneRow().slider, 0.25));
    const double start = photo->radians();
    for (int i = 0; i < 4; ++i)
        clickButton(panel->rotateLeftBtn());
    QCOMPARE(photo->radians(), start + 2 * std::numbers::pi);
    clickButton(panel->mirrorHBtn());
    QVERIFY(photo->flipHorizontal());

    clickButton(panel->motionEditBtn());
    QMMotionEditView *chooser = panel->existingMotionEditView();
    QVERIFY(chooser && chooser->isVisible());
    QVERIFY(panel->imageBgView()->isVisible());
    // Laid out as a grid when it opens, not after the first click.
    QVERIFY(chooser->width() >= 2 * QMMotionCollectionViewItem::kWidth + 20);
    QCOMPARE(chooser->itemAt(1)->y(), chooser->itemAt(0)->y());
    QVERIFY(chooser->itemAt(1)->x() > chooser->itemAt(0)->x());
    const auto motions = QMPlistHelper::instance().imageMotionArray();
    QVERIFY(motions.size() > 3);
    Recorder recorder;
    clickButton(chooser->itemAt(3)->icon());
    // Tile 3 gives the photo the motion type of catalogue entry 3 and posts only a video reload.
    QCOMPARE(photo->animationType(), int(motions.at(3)->motionType()));
    QCOMPARE(recorder.names, QStringList{N::KNotificationEditReloadVideo});
    clickButton(panel->imageEditBtn());
    // Back on the image tab, both the chooser and its background hide.
    QVERIFY(panel->imageBgView()->isHidden() && chooser->isHidden());

    // Cancel puts the photo back while the panel still shows, then hides it, ends the edit and reloads.
    bool shownWhenRestoring = false;
    // Uses the panel as context, so the lambda goes away with the panel; it is disconnected right
    // after Cancel because it captures locals by reference.
    const QMetaObject::Connection restoring = QObject::connect(
        &QMTrackManager::trackManager().edits(), &QMTimelineEdits::edited, panel.data(),
        [&] { shownWhenRestoring = panel->isVisible(); });
    bool hiddenAtEnd = false;
    NotificationCenter::defaultCenter().addObserver(&recorder, N::KNotificationEndEdit,
                                                    [&](const Notification &) { hiddenAtEnd = panel->isHidden(); });
    panel->show();
    recorder.clear();
    clickButton(panel->cancelBtn());
    QObject::disconnect(restoring);
    QCOMPARE(archive(photo), before);
    QVERIFY(shownWhenRestoring);
    QVERIFY(hiddenAtEnd);
    // For this panel, the end of the edit comes before the reload, the reverse of the video
    // panel's Cancel.
    QCOMPARE(recorder.names, (QStringList{N::KNotificationEndEdit, N::KNotificationEditReloadVideo}));
}

void tst_QMEditPanels::imagePanelLayerMotionMaskAndReset()
{
    auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_image), CMTimeMake(0, 600));
    QScopedPointer<QMImageEditView> panel(makePanel<QMImageEditView>());
    panel->setBaseItem(onTimeline(layer));
    // A layer opens on its motion tab: the left button is titled motion, and the motion chooser
    // and its background show at once.
    QCOMPARE(panel->imageEditBtn()->title(), AppSettings::GetAppLang(QStringLiteral("motion")));
    QVERIFY(panel->imageBgView()->isVisible());
    QMMotionEditView *motions = panel->existingMotionEditView();
    QVERIFY(motions && motions->isVisible());
    const QByteArray before = archive(layer);

    Recorder recorder;
    clickButton(motions->itemAt(1)->icon());
    QCOMPARE(layer->animationType(), int(QMPlistHelper::instance().imageMotionArray().at(1)->motionType()));
    // A layer's motion posts an added-animation notice before the reload.
    QCOMPARE(recorder.names, (QStringList{N::NotificationAddImageAnimation, N::KNotificationEditReloadVideo}));

    clickButton(panel->motionEditBtn());
    QMMotionEditView *masks = panel->existingMaskEditView();
    QVERIFY(masks && masks->isVisible() && motions->isHidden());
    recorder.clear();
    clickButton(masks->itemAt(1)->icon());
    QCOMPARE(layer->maskImageName(), QMPlistHelper::instance().imageMaskArray().at(1)->sourceName());
    QCOMPARE(recorder.names, QStringList{N::NotificationAddImageMask});

    layer->setFrame(layer->frame().translated(30, -20)); // moved with its box over the picture
    recorder.clear();
    clickButton(panel->resetBtn());
    // Reset puts back the motion, the mask and the frame moved outside the panel, and keeps the
    // panel open.
    QCOMPARE(archive(layer), before);
    // The boxes are reset before the timeline reloads.
    QCOMPARE(recorder.names, (QStringList{N::NotificationEditReset, N::KNotificationEditReloadVideo}));
    QVERIFY(panel->isVisible());
}

void tst_QMEditPanels::imagePanelStaysThroughAnotherClipsEndOfEdit()
{
    auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_image), CMTimeMake(0, 600));
    QScopedPointer<QMImageEditView> panel(makePanel<QMImageEditView>());
    panel->setBaseItem(onTimeline(layer));
    panel->show();
    auto other = QMAVAudioItem::initWithAssetURL_atTime(url(m_tone), CMTimeMake(0, 600));
    // The end of another clip's edit, announced, leaves this one's panel as it is.
    NotificationCenter::defaultCenter().postNotificationName(N::KNotificationEndEdit, QMAVBaseItem::toVariant(other));
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->finished());
    // Its own Cancel ends it, once: a second Cancel posts nothing.
    Recorder recorder;
    clickButton(panel->cancelBtn());
    QVERIFY(panel->isHidden());
    QVERIFY(panel->finished());
    QCOMPARE(recorder.names, (QStringList{N::KNotificationEndEdit, N::KNotificationEditReloadVideo}));
    recorder.clear();
    panel->actionForCancel();
    panel->actionForSure();
    QVERIFY(recorder.names.isEmpty());
}

// A tile's title and tool tip are the entity's title as the catalogue stores
// it, also where a language table has a text for that title's key.
void tst_QMEditPanels::chooserTilesShowTheirTitleAsStored_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("English, a catalogue title") << "en" << "Zoom In";
    QTest::newRow("German, a title the table translates") << "de" << "Pan Left";
    QTest::newRow("Japanese, a title in lower case, a key of the table") << "ja" << "circle";
    QTest::newRow("German, a title no table has") << "de" << "m1";
}

void tst_QMEditPanels::chooserTilesShowTheirTitleAsStored()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    AppSettings::SetAppLanguage(language);
    // The case is a fault only where the language would show another text.
    if (title != QLatin1String("m1") && language != QLatin1String("en"))
        QVERIFY(AppSettings::GetAppLang(title.toLower()) != title);
    // One tile, built from a dictionary holding just a title and a motion type.
    auto entity = QMImageMotionEntity::initWithDictionary({{QStringLiteral("title"), title}, {QStringLiteral("motionType"), 1}});
    QVERIFY(entity);
    QScopedPointer<QMMotionEditView> chooser(loadForNib<QMMotionEditView>(nullptr));
    chooser->resize(300, 300);
    chooser->show();
    chooser->setEditList(QList<QMImageMotionEntityPtr>{entity});
    QCOMPARE(chooser->numberOfItems(), 1);
    // The title and the tool tip both show the stored text as is, with no lookup in the language
    // table.
    QCOMPARE(chooser->itemAt(0)->titleLabel()->text(), title);
    QCOMPARE(chooser->itemAt(0)->icon()->toolTip(), title);
    // A language change posted later must not replace the stored title either.
    NotificationCenter::defaultCenter().postNotificationName(N::NotificationLangrageChange);
    QCOMPARE(chooser->itemAt(0)->titleLabel()->text(), title);
    // Restores English for the tests that follow.
    AppSettings::SetAppLanguage(QStringLiteral("en"));
}

void tst_QMEditPanels::chooserMarksOnlyThePressedTile()
{
    QList<QMImageMotionEntityPtr> list;
    // Five entities, m0 to m4, with motion types 1 to 5; the last starts selected, so its tile
    // must load checked.
    for (int i = 0; i < 5; ++i) {
        auto entity = QMImageMotionEntity::initWithDictionary({{QStringLiteral("title"), QStringLiteral("m%1").arg(i)},
                                                                {QStringLiteral("motionType"), i + 1}});
        QVERIFY(entity);
        list.append(entity);
    }
    list.at(4)->setSelected(true);
    QScopedPointer<QMMotionEditView> chooser(loadForNib<QMMotionEditView>(nullptr));
    chooser->resize(300, 300);
    chooser->show();
    QList<QMEditBasicEntityPtr> pressed;
    // Set from inside the callback: true would mean some entity was still marked while the pressed
    // one was handed over.
    bool markedDuringCallback = true;
    chooser->setEditList(list);
    chooser->setCheckBlcok([&](const QMEditBasicEntityPtr &entity) {
        pressed.append(entity);
        markedDuringCallback = std::any_of(list.cbegin(), list.cend(), [](const auto &e) { return e->selected(); });
    });
    QCOMPARE(chooser->numberOfItems(), 5);
    QVERIFY(chooser->itemAt(4)->icon()->check());
    QCOMPARE(chooser->itemAt(1)->titleLabel()->text(), QStringLiteral("m1"));
    // 80 × 90 tiles, 7 apart, lines 20 apart.
    QCOMPARE(chooser->itemAt(0)->size(), QSize(80, 90));
    // (87, 110) is one tile width plus the gap across, 80 + 7, and one tile height plus the line
    // gap down, 90 + 20.
    QCOMPARE(QMMotionEditView::tileOrigin(4, 3), QPoint(87, 110));

    clickButton(chooser->itemAt(2)->icon());
    // Only the pressed entity reaches the callback. No entity is marked while it runs, and
    // afterwards only entity 2 is, both in the model and on the tiles.
    QCOMPARE(pressed, QList<QMEditBasicEntityPtr>{list.at(2)});
    QVERIFY(!markedDuringCallback);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(list.at(i)->selected(), i == 2);
    QVERIFY(chooser->itemAt(2)->icon()->check() && !chooser->itemAt(4)->icon()->check());

    // Pressing the marked tile again hands it over again; a double clickButton applies once.
    clickButton(chooser->itemAt(2)->icon());
    QCOMPARE(pressed.size(), 2);
    // A real double clickButton: a press, a release, then the double-clickButton press.
    QTest::mouseClick(chooser->itemAt(0)->icon(), Qt::LeftButton);
    QTest::mouseDClick(chooser->itemAt(0)->icon(), Qt::LeftButton);
    // The click and the double click together add one call, for entity 0.
    QCOMPARE(pressed.size(), 3);
    QCOMPARE(pressed.last(), QMEditBasicEntityPtr(list.at(0)));

    // An empty list removes all tiles, and asking for tile 0 then gives null.
    chooser->setEditList(QList<QMEditBasicEntityPtr>{});
    QCOMPARE(chooser->numberOfItems(), 0);
    QVERIFY(!chooser->itemAt(0));
}

void tst_QMEditPanels::textPanelStylesTheTargetLayer()
{
    auto title = PanelFixtures::title();
    const auto first = title->textArray().at(0);
    QScopedPointer<QMWordEditView> panel(makePanel<QMWordEditView>());
    panel->setBaseItem(onTimeline(title));
    // The panel targets the title's first text layer, and its controls show that layer's size and
    // font.
    QCOMPARE(panel->subEditItem(), QMAVBaseItemPtr(first));
    QCOMPARE(panel->sizeBtn()->title(), QStringLiteral("14"));
    QCOMPARE(panel->fontsBtn()->title(), first->fontName());
    QVERIFY(panel->imageEditBgView()->isHidden());

    Recorder recorder;
    clickButton(panel->boldBtn());
    QVERIFY(first->isBoldFont() && panel->boldBtn()->isSelected());
    clickButton(panel->boldBtn());
    QVERIFY(!first->isBoldFont() && !panel->boldBtn()->isSelected());
    // Each bold toggle posts one text-change notice.
    QCOMPARE(recorder.names, (QStringList{N::NotificationEidtTextChange, N::NotificationEidtTextChange}));
    clickButton(panel->italicBtn());
    clickButton(panel->underlineBtn());
    QVERIFY(first->isItalicFont() && first->haveUnderLine());
    // Size and family are also accepted as plain strings, as the choosers pass them.
    panel->sizeChosen(QStringLiteral("48"));
    QCOMPARE(first->fontSize(), 48.0);
    panel->familyChosen(QStringLiteral("DejaVu Serif"));
    QCOMPARE(first->fontName(), QStringLiteral("DejaVu Serif"));
    // The font button's title follows the chosen family.
    QCOMPARE(panel->fontsBtn()->title(), QStringLiteral("DejaVu Serif"));

    // The named colours: 11 of them in a list 300 high (the cap).
    clickButton(panel->colorBtn());
    QVERIFY(panel->colorList());
    QCOMPARE(panel->colorList()->height(), 300);
    QCOMPARE(panel->colorList()->colorList().size(), 11);
    // Row 3 of the named colours is red; calling the selection handler directly applies it to both
    // the layer and the colour swatch.
    panel->colorList()->selectRow(3);
    panel->colorList()->tableViewSelectionDidChange();
    QCOMPARE(first->color(), QColor(Qt::red));
    QCOMPARE(panel->subColorView()->color(), QColor(Qt::red));

    // The chooser gives the target its motion and tells the overlay.
    recorder.clear();
    QMMotionEditView *chooser = panel->motionEditView();
    // The motion chooser shows on the text panel from the start.
    QVERIFY(chooser && chooser->isVisible());
    clickButton(chooser->itemAt(2)->icon());
    QCOMPARE(first->animationType(), int(QMPlistHelper::instance().imageMotionArray().at(2)->motionType()));
    QCOMPARE(recorder.names, QStringList{N::NotificationAddImageAnimation});
    QCOMPARE(recorder.objects.first(), QMAVBaseItemPtr(first));
}

void tst_QMEditPanels::textPanelCoverAndLeftOpenFontPanel()
{
    auto title = PanelFixtures::title();
    const auto first = title->textArray().at(0);
    const auto picture = title->photoLayer();
    QVERIFY(picture);
    QScopedPointer<QMWordEditView> panel(makePanel<QMWordEditView>());
    panel->setBaseItem(onTimeline(title));

    clickButton(panel->sizeMoreBtn());
    // The font dialog writes into the target layer whenever its current font changes.
    QPointer<QFontDialog> fonts = panel->fontPanel();
    QVERIFY(fonts && fonts->isVisible());
    const QFont opening = first->font();
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(33);
    fonts->setCurrentFont(font);
    // The dialog's current font, family and size together, becomes the layer's font.
    QCOMPARE(first->font(), fonts->currentFont());
    QVERIFY(first->font() != opening);
    // The size button shows the point size with its fraction dropped.
    const QString shownSize = QMEditPanelRules::fontSizeText(first->font().pointSizeF());
    QCOMPARE(panel->sizeBtn()->title(), shownSize);
    const QString family = first->fontName();

    // The picture layer's handle was pressed: the cover goes over the text controls.
    NotificationCenter::defaultCenter().postNotificationName(N::NotificationEidtText, QMAVBaseItem::toVariant(picture));
    // The cover shows once a handle of a non-text layer is announced.
    QVERIFY(panel->imageEditBgView()->isVisible());
    const QByteArray firstBefore = archive(first);
    QFont other(QStringLiteral("DejaVu Serif"));
    other.setPointSizeF(12);
    fonts->setCurrentFont(other); // the font panel left open writes nowhere now
    panel->actionFountBold();
    // With the cover up, neither the open font dialog nor bold touches the text layer, while the
    // motion chooser now targets the picture.
    QCOMPARE(archive(first), firstBefore);
    QCOMPARE(first->fontName(), family);
    clickButton(panel->motionEditView()->itemAt(1)->icon());
    QCOMPARE(picture->animationType(), int(QMPlistHelper::instance().imageMotionArray().at(1)->motionType()));

    // A text handle again: the cover goes, the controls keep what they showed.
    const auto second = title->textArray().at(1);
    NotificationCenter::defaultCenter().postNotificationName(N::NotificationEidtText, QMAVBaseItem::toVariant(second));
    QVERIFY(panel->imageEditBgView()->isHidden());
    QCOMPARE(panel->sizeBtn()->title(), shownSize);

    // A clickButton elsewhere in the program closes the font panel.
    QTest::mouseClick(panel.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(fonts->isHidden());
}

void tst_QMEditPanels::titleWithoutTextLayersWritesNothing()
{
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
        QStringLiteral("Empty"), QStringLiteral("textbg_banner"), {}, CMTimeMake(0, 600));
    QScopedPointer<QMWordEditView> panel(makePanel<QMWordEditView>());
    panel->setBaseItem(onTimeline(title));
    // With no text layer there is no target, so the cover stays over the controls.
    QVERIFY(!panel->subEditItem());
    QVERIFY(panel->imageEditBgView()->isVisible());
    const QByteArray before = archive(title);
    Recorder recorder;
    // Every text action is called directly: none of them writes, posts or opens the font or colour
    // panel.
    panel->actionFountBold();
    panel->actionForFountItalics();
    panel->sizeChosen(QStringLiteral("20"));
    panel->familyChosen(QStringLiteral("DejaVu Serif"));
    panel->actionForSizemore();
    panel->actionForColor();
    QVERIFY(!panel->fontPanel() && !panel->colorList());
    QCOMPARE(archive(title), before);
    QVERIFY(recorder.names.isEmpty());
    clickButton(panel->cancelBtn());
    QCOMPARE(archive(title), before);
    // Cancel still ends the edit, with no reload.
    QCOMPARE(recorder.names, QStringList{N::KNotificationEndEdit});
}

void tst_QMEditPanels::textCancelRestoresEveryLayerBitForBit()
{
    auto title = PanelFixtures::title();
    QScopedPointer<QMWordEditView> panel(makePanel<QMWordEditView>());
    panel->setBaseItem(onTimeline(title));
    const QByteArray before = archive(title);
    const auto layers = title->textArray();
    clickButton(panel->boldBtn());
    panel->sizeChosen(QStringLiteral("90"));
    panel->familyChosen(QStringLiteral("DejaVu Serif"));
    clickButton(panel->sizeMoreBtn());
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(21);
    panel->fontPanel()->setCurrentFont(font);
    clickButton(panel->motionEditView()->itemAt(1)->icon());
    // What the boxes over the picture change meanwhile.
    layers.at(1)->setText(QStringLiteral("Edited"));
    layers.at(1)->setFrame(layers.at(1)->frame().translated(5, 5));
    layers.at(1)->setAlignmentMode(QStringLiteral("left"));
    layers.at(1)->setTextShadow(true);
    layers.at(1)->setBgRadius(8);
    title->photoLayer()->setFrame(QRectF(1, 2, 3, 4));
    QVERIFY(archive(title) != before);
    Recorder recorder;
    clickButton(panel->cancelBtn());
    QVERIFY(panel->isHidden());
    // Cancel restores both what the panel wrote and what was changed directly on the layers, and
    // it posts only the end of the edit.
    QCOMPARE(archive(title), before);
    QCOMPARE(recorder.names, QStringList{N::KNotificationEndEdit});
}

void tst_QMEditPanels::languageChangeRetitles()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600));
    QScopedPointer<QMVideoEditView> panel(makePanel<QMVideoEditView>());
    panel->setBaseItem(onTimeline(video));
    // An audio panel with no item bound is retitled too.
    QScopedPointer<QMAudioEditView> audio(makePanel<QMAudioEditView>());
    // The English caption, read before switching, proves that the text really changed.
    const QString english = panel->speedRow().caption->text();
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    NotificationCenter::defaultCenter().postNotificationName(N::NotificationLangrageChange);
    // Each caption and title must equal the German table's text for its key.
    QCOMPARE(panel->speedRow().caption->text(), AppSettings::GetAppLang(QStringLiteral("speed")));
    QVERIFY(panel->speedRow().caption->text() != english);
    QCOMPARE(panel->videoEditBtn()->title(), AppSettings::GetAppLang(QStringLiteral("video")));
    QCOMPARE(audio->titleLabel()->text(), AppSettings::GetAppLang(QStringLiteral("audio")));
    AppSettings::SetAppLanguage(QStringLiteral("en"));
}

void tst_QMEditPanels::cancelInEveryPanelLeavesTheProjectUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("resetThenOk");
    // Every kind gets a Cancel row, and each kind with a Reset button also gets a Reset-then-OK
    // row.
    for (const char *kind : {"main video", "video over the picture", "audio", "photo", "picture layer", "title"}) {
        QTest::addRow("%s, cancel", kind) << QString::fromLatin1(kind) << false;
        // The text panel has no Reset.
        if (QByteArray(kind) != "title")
            QTest::addRow("%s, reset and OK", kind) << QString::fromLatin1(kind) << true;
    }
}

// Whatever a panel changed, Cancel (or Reset, then OK) leaves an unchanged
// project unchanged: the flag is off again and a save writes the same bytes.
void tst_QMEditPanels::cancelInEveryPanelLeavesTheProjectUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(bool, resetThenOk);
    // The shared manager holds the project flag and saves the file compared below.
    QMTrackManager &manager = QMTrackManager::trackManager();
    // A neighbour on the main track, so that a speed change moves something else too.
    onTimeline(QMAVPhotoItem::initWithAssetURL_atTime(url(m_image), CMTimeMake(0, 600)));
    const QString path = m_dir.filePath(QStringLiteral("cancel.ve"));
    // Saves the project to a file and reads it back; a failed save or read gives an empty array,
    // which the check on the opening save catches.
    const auto saved = [&] {
        const bool written = manager.saveCurrentVallueWithFilePath(path);
        QFile file(path);
        return written && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The panel, its buttons and the change are set per kind below; reset stays null for the text
    // panel, which has no Reset row.
    QScopedPointer<QMBasicEditView> panel;
    QMHoverButton *cancel = nullptr;
    QMHoverButton *reset = nullptr;
    QMHoverButton *ok = nullptr;
    std::function<void()> change;
    if (kind == QLatin1String("main video") || kind == QLatin1String("video over the picture")) {
        const bool main = kind == QLatin1String("main video");
        QMAVBaseItemPtr item = main ? QMAVBaseItemPtr(QMAVVideoItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(0, 600)))
                                    : QMAVBaseItemPtr(QMAVVideoStackItem::initWithAssetURL_atTime(url(m_video), CMTimeMake(300, 600)));
        onTimeline(item);
        auto *video = makePanel<QMVideoEditView>();
        panel.reset(video);
        video->setBaseItem(item);
        cancel = video->cancelBtn(), reset = video->resetBtn(), ok = video->sureBtn();
        // For the overlay, the audio tab is the left one and already open, so its sliders are
        // reached directly, and the tab button then opens the mask chooser; the main video first
        // needs its audio tab button.
        change = [video, main] {
            if (main) {
                slide(video->speedRow().slider, 0.5);
                slide(video->contrastRow().slider, 10);
                clickButton(video->rotateLeftBtn());
                clickButton(video->mirroHBtn());
                clickButton(video->audioEditBtn());
            }
            slide(video->volumeRow().slider, 0.9);
            slide(video->fadeInRow().slider, 1.5);
            if (!main) {
                clickButton(video->audioEditBtn());
                clickButton(video->maskEditView()->itemAt(1)->icon());
            }
        };
    } else if (kind == QLatin1String("audio")) {
        auto item = onTimeline(QMAVAudioItem::initWithAssetURL_atTime(url(m_tone), CMTimeMake(0, 600)));
        auto *audio = makePanel<QMAudioEditView>();
        panel.reset(audio);
        audio->setBaseItem(item);
        cancel = audio->cancelBtn(), reset = audio->resetBtn(), ok = audio->sureBtn();
        // Speed, volume and fade-out together; the speed change also reaches the neighbouring
        // photo.
        change = [audio] {
            slide(audio->speedRow().slider, 0.5);
            slide(audio->volumeRow().slider, 0.2);
            slide(audio->fadeOutRow().slider, 1.0);
        };
    } else if (kind == QLatin1String("photo") || kind == QLatin1String("picture layer")) {
        const bool photo = kind == QLatin1String("photo");
        QMAVBaseItemPtr item = photo ? QMAVBaseItemPtr(QMAVPhotoItem::initWithAssetURL_atTime(url(m_image), CMTimeMake(0, 600)))
                                     : QMAVBaseItemPtr(QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_image), CMTimeMake(0, 600)));
        onTimeline(item);
        auto *image = makePanel<QMImageEditView>();
        panel.reset(image);
        image->setBaseItem(item);
        cancel = image->cancelBtn(), reset = image->resetBtn(), ok = image->sureBtn();
        change = [image, photo] {
            if (photo) {
                slide(image->contrastRow().slider, 1.5);
                clickButton(image->rotateRightBtn());
                clickButton(image->mirrorVBtn());
            }
            // The motion tab of a photo, the first tab of a layer.
            if (photo)
                clickButton(image->motionEditBtn());
            clickButton(image->motionEditView()->itemAt(2)->icon());
            if (!photo) {
                clickButton(image->motionEditBtn());
                clickButton(image->maskEditView()->itemAt(1)->icon());
            }
        };
    } else {
        auto item = onTimeline(PanelFixtures::title());
        auto *text = makePanel<QMWordEditView>();
        panel.reset(text);
        text->setBaseItem(item);
        cancel = text->cancelBtn(), ok = text->sureBtn();
        // The last step edits a layer's text directly, outside the panel, as typing on the picture
        // would.
        change = [text, item] {
            clickButton(text->boldBtn());
            text->sizeChosen(QStringLiteral("90"));
            clickButton(text->motionEditView()->itemAt(1)->icon());
            item->textArray().at(1)->setText(QStringLiteral("Typed on the picture"));
        };
    }
    // The opening save is the reference, and the project must start unmarked.
    const QByteArray before = saved();
    QVERIFY(!before.isEmpty());
    QVERIFY(!manager.projectChange());

    change();
    // Each change is live, so the project is marked before any button is pressed.
    QVERIFY2(manager.projectChange(), "a live change marks the project");
    if (resetThenOk) {
        // Reset alone already clears the project mark, before OK is pressed.
        clickButton(reset);
        QVERIFY(!manager.projectChange());
        clickButton(ok);
    } else {
        clickButton(cancel);
    }
    // Both paths end with the flag off and the saved bytes identical to the opening save.
    QVERIFY(!manager.projectChange());
    QCOMPARE(saved(), before);
    // Besides giving the same bytes, the restored timeline must pass the consistency check; its
    // fault list is joined into the failure message.
    QVERIFY2(QMTimelineCheck::faults(manager.tracklists(), QMAVBuilder::sharedInstance()).isEmpty(),
             qPrintable(QMTimelineCheck::faults(manager.tracklists(), QMAVBuilder::sharedInstance()).join('\n')));
}

OVRIN_TEST_MAIN(tst_QMEditPanels)
#include "tst_QMEditPanels.moc"
