// The timeline's commands as a user reaches them: the edit bar's buttons on a
// clicked clip of every kind, the edit keys and menu, and the export button.

#include "FakeShellPrompts.h"
#include "ClipWindowSteps.h"
#include "ShellFixtures.h"

#include "Engine/AVEditor/Export/ExportTestSupport.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton2.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportWindow.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVPreView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Preview/QMTextFieldEdit.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Shell/QMSetWindow.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineCommands.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackLane.h"
#include "Timeline/QMTrackView.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;
using Code = QMAVTrackCode;

namespace {

// Every step goes through the shared manager's commands, so it acts on the same project the shown
// window displays.
QMTimelineCommands &timelineCommands()
{
    return manager().commands();
}

// A key as the window system delivers it: through the window's shortcuts.
void typeEditKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    // The press and release go in through the window's native handle, so shortcut matching and
    // focus routing decide who gets the key, as for a real keyboard. The window must therefore be
    // shown. Pass text only for typed characters and leave it empty for shortcuts.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(window->windowHandle(), type, key, modifiers, text);
}

// An exporter that runs nothing: the test ends the export when it wants.
struct HeldExporter
{
    // The pause, resume and cancel calls, recorded in the order the progress window made them.
    QStringList calls;
    // Empty until start has run; calling it ends the export the way the real exporter would.
    QMAssetExport::Completion completion;
    // Every lambda captures this, so the HeldExporter must outlive the exporter it makes. In the
    // dialog test, Restore is declared after it, so Restore is destroyed first and clears the
    // factory first.
    QMAVExportProgressWindow::Exporter make()
    {
        QMAVExportProgressWindow::Exporter exporter;
        // The paths and the progress handler are ignored and nothing runs; only the completion is
        // kept.
        exporter.start = [this](const QString &, const QString &, QMAssetExport::ProgressHandler,
                                QMAssetExport::Completion done) { completion = std::move(done); };
        exporter.pause = [this] { calls << QStringLiteral("pause"); };
        exporter.resume = [this] { calls << QStringLiteral("resume"); };
        exporter.cancel = [this] { calls << QStringLiteral("cancel"); };
        return exporter;
    }
};

// A click as the pointer makes it: to the deepest widget under the point.
void click(QWidget *widget, QPoint point)
{
    // childAt returns the deepest child under the point, so a button or label inside the widget
    // gets the press, as under a real pointer. The widget itself is used where no child covers the
    // point, and the point is mapped into the target's coordinates.
    QWidget *target = widget->childAt(point);
    if (!target)
        target = widget;
    const QPoint at = target->mapFrom(widget, point);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

void click(QWidget *widget)
{
    // Clicks at the centre of the widget's own rect.
    click(widget, widget->rect().center());
}

void doubleClick(QWidget *widget)
{
    const QPoint point = widget->rect().center();
    QWidget *target = widget->childAt(point);
    if (!target)
        target = widget;
    // The double click picks its target the same way as click, at the widget's centre.
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, point));
}

QWidget *clipViewOf(QMTrackView *timeline, const QMAVBaseItemPtr &item)
{
    // Rows that are not lanes are skipped. The result is null until a lane has laid out a clip for
    // the item, so callers retry it with QTRY_VERIFY.
    for (int row = 0; row < timeline->numberOfRowsInTableView(); ++row) {
        auto *lane = dynamic_cast<QMTrackLane *>(timeline->laneViewAtRow(row));
        if (!lane)
            continue;
        for (QMTrackClip *clip : lane->laneClips()) {
            if (clip->clipItem() == item)
                return clip->clipWidget();
        }
    }
    return nullptr;
}

int clipCount(Code code)
{
    // Items are summed across every track with the code, so clips of one kind spread over several
    // tracks are all counted.
    int count = 0;
    for (const QMTrackModelPtr &track : manager().tracklists())
        if (track->trackCode() == code)
            count += int(track->trackItems().size());
    return count;
}

using ClipWindowSteps::allFaults;

// Records the name and item of each posted notification whose name was given, in posting order.
struct Posts
{
    QStringList names;
    QList<QMAVBaseItemPtr> objects;
    // The object under which the observers are registered.
    QObject owner;
    explicit Posts(const QStringList &watched)
    {
        for (const QString &name : watched)
            NotificationCenter::defaultCenter().addObserver(&owner, name, [this](const Notification &n) {
                names << n.name;
                // The notification's object is turned back into an item so it can be compared with
                // the clicked clip.
                objects << QMAVBaseItem::fromVariant(n.object);
            });
    }
};

} // namespace

class tst_QMTimelineCommandsUse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editBarActsOnAClickedClipOfEveryKind_data();
    void editBarActsOnAClickedClipOfEveryKind();
    void editKeysAndMenuActOnTheTimeline_data();
    void editKeysAndMenuActOnTheTimeline();
    void exportButtonExportsTheProject();
    void dialogsKeepTheKeyboardFromTheWindowBehind_data();
    void dialogsKeepTheKeyboardFromTheWindowBehind();
    void keysTypeIntoATitlesBox_data();
    void keysTypeIntoATitlesBox();

private:
    QMMainWindow *load();
    QMAVBaseItemPtr add(Code code);

    // Created in init after resetProgram and destroyed in cleanup after it.
    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<FakeSystemServices> m_services;
    // Media is made once in initTestCase and shared by every test; m_video, m_image and m_tone
    // hold its paths.
    QTemporaryDir m_media;
    QString m_video;
    QString m_image;
    QString m_tone;
};

void tst_QMTimelineCommandsUse::initTestCase()
{
    QVERIFY(m_media.isValid());
    // A four-second 64x36 video and a four-second tone; an empty path means the fixture could not
    // be made.
    m_video = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("clip.mp4"), Qt::blue, 4.0, QSize(64, 36));
    m_image = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), Qt::green);
    m_tone = MediaFixtures::tone(m_media.path(), QStringLiteral("tone.m4a"), 4.0);
    QVERIFY(!m_video.isEmpty() && !m_image.isEmpty() && !m_tone.isEmpty());
}

void tst_QMTimelineCommandsUse::init()
{
    resetProgram();
    // Openers are installed after the reset, so each test gets them again.
    AppDelegate::installOpeners();
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_services = std::make_unique<FakeSystemServices>();
}

void tst_QMTimelineCommandsUse::cleanup()
{
    // Both export openers are emptied before the reset, so no test's opener is carried into the
    // next.
    QMTrackEditBar::setExportOpener({});
    QMMainMenu::setExportOpener({});
    resetProgram();
    m_services.reset();
    m_prompts.reset();
    // Restores the normal dispatch time scale, which the export test also sets.
    setDispatchTimeScale(1.0);
}

QMMainWindow *tst_QMTimelineCommandsUse::load()
{
    // Every test gets the same window size, so clips sit at the same places from run to run.
    QMMainWindow *window = showMainWindow();
    window->resize(1280, 800);
    return window;
}

QMAVBaseItemPtr tst_QMTimelineCommandsUse::add(Code code)
{
    // Main and overlay-picture codes get the video, audio gets the tone, and every other code
    // (title, filter, overlay) gets template 0. The item is null if the add failed, which callers
    // check.
    switch (code) {
    case Code::MainVideo:
    case Code::OverlayPicture:
        return timelineCommands().addMedia(m_video, code).item();
    case Code::Audio:
        return timelineCommands().addMedia(m_tone, code).item();
    default:
        return timelineCommands().addTemplate(0, code).item();
    }
}

void tst_QMTimelineCommandsUse::editBarActsOnAClickedClipOfEveryKind_data()
{
    // The code is kept as an int for the data column. The "still" rows use the still image in
    // place of the video for main and layer clips.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("still");
    QTest::newRow("main video") << int(Code::MainVideo) << false;
    QTest::newRow("main photo") << int(Code::MainVideo) << true;
    QTest::newRow("video layer") << int(Code::OverlayPicture) << false;
    QTest::newRow("photo layer") << int(Code::OverlayPicture) << true;
    QTest::newRow("sound") << int(Code::Audio) << false;
    QTest::newRow("title") << int(Code::Text) << false;
    QTest::newRow("filter") << int(Code::Filter) << false;
    QTest::newRow("overlay") << int(Code::Overlay) << false;
}

void tst_QMTimelineCommandsUse::editBarActsOnAClickedClipOfEveryKind()
{
    QFETCH(int, code);
    QFETCH(bool, still);
    const Code kind = Code(code);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QMTrackEditBar *bar = timeline->editBar();
    // The export button stays off while the timeline is empty and turns on once clips exist.
    QVERIFY(bar && bar->isVisible());
    QVERIFY(!bar->trackExportBtn()->isEnabled());

    // Two main clips, so that a deleted main clip leaves one that closes up.
    QVERIFY(add(Code::MainVideo));
    QVERIFY(add(Code::MainVideo));
    // A still row adds the image under the row's kind; other rows add the kind's usual media.
    const QMAVBaseItemPtr item = still ? timelineCommands().addMedia(m_image, kind).item() : add(kind);
    QVERIFY(item);
    QVERIFY(bar->trackExportBtn()->isEnabled());
    // With the selection cleared, delete is disabled, so its enabled state after the click comes
    // from the click.
    timelineCommands().clearSelection();
    QVERIFY(!bar->trackDeleteBtn()->isEnabled());

    QWidget *clip = nullptr;
    // The clip's widget exists only after the lane lays it out, so the lookup is retried.
    QTRY_VERIFY((clip = clipViewOf(timeline, item)) && clip->isVisible());
    click(clip);
    QCOMPARE(timelineCommands().selectedItem(), item);
    // The expected button states come from the command layer's table for the item's kind; delete
    // is expected on for every kind.
    const QMTimelineCommands::EditBar expected = QMTimelineCommands::editBarFor(QMTimelineCommands::kindOf(item));
    QCOMPARE(bar->trackEditBtn()->isEnabled(), expected.edit);
    QCOMPARE(bar->trackTrimBtn()->isEnabled(), expected.split);
    QCOMPARE(bar->trackDeleteBtn()->isEnabled(), true);
    QCOMPARE(bar->trackCutBtn()->isEnabled(), expected.crop);
    QCOMPARE(bar->trackGaussEditBtn()->isEnabled(), expected.blur);
    QVERIFY(!bar->trackCancelBtn()->isEnabled() && !bar->trackRecoverBtn()->isEnabled());

    // Edit, crop and blur begin the selected clip's edit, which the session announces; a
    // disabled button does nothing. Edit on a clip without a panel of its own (a filter) is
    // announced all the same and begins no edit.
    const QStringList asked{NotificationNames::KNotificationEditFile, NotificationNames::KNtificationCutItemSelected,
                            NotificationNames::KNotificationEditGuassFile};
    // Index i pairs a notification name with its button and its expected flag.
    for (int i = 0; i < asked.size(); ++i) {
        Posts posts({asked.at(i)});
        QMHoverButton2 *button = QList<QMHoverButton2 *>{bar->trackEditBtn(), bar->trackCutBtn(), bar->trackGaussEditBtn()}.at(i);
        const bool on = QList<bool>{expected.edit, expected.crop, expected.blur}.at(i);
        // Edit begins an edit only where the item has a settings panel. A filter, for example,
        // gives on = true, i = 0 and no panel, so begins is false: one post arrives and editedItem
        // stays null.
        const bool begins = on && (i != 0 || QMTimelineCommands::hasSettingsPanel(item));
        click(button);
        QCOMPARE(posts.names.size(), on ? 1 : 0);
        QCOMPARE(timelineCommands().editedItem(), begins ? item : QMAVBaseItemPtr());
        if (on)
            QCOMPARE(posts.objects.first(), item);
        // A panel that opened is closed again, as its Cancel would.
        timelineCommands().endEdit(item);
        QVERIFY(!timelineCommands().editedItem());
    }

    // The click's release put the playhead under the pointer, inside the clip: split there.
    const float playhead = timeline->playheadTime();
    const double start = CMTimeGetSeconds(item->startTime());
    const double length = CMTimeGetSeconds(item->insertRange().duration);
    QVERIFY2(playhead > start && playhead < start + length, qPrintable(QString::number(playhead)));
    const int before = clipCount(kind);
    click(bar->trackTrimBtn());
    if (expected.split) {
        QCOMPARE(clipCount(kind), before + 1);
        // The next item on the same track is the split-off part; value() gives null if there is
        // none.
        const QMAVBaseItemPtr rest = manager().edits().trackOf(item)->trackItems().value(
            manager().edits().trackOf(item)->trackItems().indexOf(item) + 1);
        QVERIFY(rest);
        // A split keeps the total length: the two parts add up to the original duration.
        QCOMPARE(CMTimeGetSeconds(item->insertRange().duration) + CMTimeGetSeconds(rest->insertRange().duration),
                 length);
    } else {
        QCOMPARE(clipCount(kind), before);
    }
    // Faults are read again until the timeline has redrawn after the split.
    QTRY_VERIFY2(allFaults(timeline).isEmpty(), qPrintable(allFaults(timeline).join('\n')));

    // Delete: the clip goes, the main track stays closed.
    const int afterSplit = clipCount(kind);
    QCOMPARE(timelineCommands().selectedItem(), item);
    click(bar->trackDeleteBtn());
    QCOMPARE(clipCount(kind), afterSplit - 1);
    QVERIFY(!manager().edits().trackOf(item));
    QVERIFY(!timelineCommands().selectedItem());
    QVERIFY(!bar->trackDeleteBtn()->isEnabled());
    // The first main clip still starts at zero, because the main track closes up behind the
    // deleted clip.
    QCOMPARE(manager().edits().firstTrack(Code::MainVideo)->trackItems().first()->startTime().value, 0);
    QTRY_VERIFY2(allFaults(timeline).isEmpty(), qPrintable(allFaults(timeline).join('\n')));
}

void tst_QMTimelineCommandsUse::editKeysAndMenuActOnTheTimeline_data()
{
    QTest::addColumn<int>("code");
    // Main clips close up on their track, while audio clips are free-standing.
    QTest::newRow("main clip") << int(Code::MainVideo);
    QTest::newRow("free clip") << int(Code::Audio);
}

void tst_QMTimelineCommandsUse::editKeysAndMenuActOnTheTimeline()
{
    QFETCH(int, code);
    const Code kind = Code(code);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QMMainMenu *menu = window->mainMenu();
    const QMAVBaseItemPtr first = add(kind);
    const QMAVBaseItemPtr second = add(kind);
    QVERIFY(first && second);
    QWidget *clip = nullptr;
    QTRY_VERIFY((clip = clipViewOf(timeline, first)) && clip->isVisible());
    click(clip);
    QCOMPARE(timelineCommands().selectedItem(), first);

    typeEditKey(window, Qt::Key_C, Qt::ControlModifier);
    // Copying puts the selected clip's asset path in the clipboard under resourcePath.
    QCOMPARE(timelineCommands().clipBoard().value(NotificationKeys::resourcePath).toString(), first->assetPath());
    typeEditKey(window, Qt::Key_V, Qt::ControlModifier);
    // Two added clips and one pasted clip make three.
    QCOMPARE(clipCount(kind), 3);
    // Edit > Copy and Edit > Paste do the same.
    menu->subCopyItem()->trigger();
    menu->pasteItem()->trigger();
    // The menu's copy and paste add a fourth.
    QCOMPARE(clipCount(kind), 4);
    QTRY_VERIFY2(allFaults(timeline).isEmpty(), qPrintable(allFaults(timeline).join('\n')));

    // Ctrl+X on a clicked clip: copied and gone; Ctrl+V brings it back.
    QTRY_VERIFY((clip = clipViewOf(timeline, second)) && clip->isVisible());
    click(clip);
    QCOMPARE(timelineCommands().selectedItem(), second);
    // The changed flag is cleared so that the check after Ctrl+X shows the cut itself marked the
    // project as changed.
    manager().setProjectChange(false);
    typeEditKey(window, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!manager().edits().trackOf(second));
    // The cut takes four down to three, and the paste below brings back four.
    QCOMPARE(clipCount(kind), 3);
    QVERIFY(manager().projectChange());
    typeEditKey(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(clipCount(kind), 4);

    // Delete on a clicked clip.
    QTRY_VERIFY((clip = clipViewOf(timeline, first)) && clip->isVisible());
    click(clip);
    typeEditKey(window, Qt::Key_Delete);
    QVERIFY(!manager().edits().trackOf(first));
    // Delete takes four down to three.
    QCOMPARE(clipCount(kind), 3);
    QTRY_VERIFY2(allFaults(timeline).isEmpty(), qPrintable(allFaults(timeline).join('\n')));
}

void tst_QMTimelineCommandsUse::exportButtonExportsTheProject()
{
    // Export runs in real time, so the dispatch scale is kept at normal.
    setDispatchTimeScale(1.0);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    // Two clips of 1.0 s and 1.5 s give an expected export length of 2.5 s.
    const QString one = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("one.mp4"), Qt::red, 1.0, QSize(160, 90));
    const QString two = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("two.mp4"), Qt::yellow, 1.5, QSize(160, 90));
    QVERIFY(timelineCommands().addMedia(one, Code::MainVideo));
    QVERIFY(timelineCommands().addMedia(two, Code::MainVideo));
    QMHoverButton *button = timeline->editBar()->trackExportBtn();
    QVERIFY(button->isEnabled());
    click(button);
    QMAVExportWindow *dialog = nullptr;
    QTRY_VERIFY((dialog = window->findChild<QMAVExportWindow *>()) && dialog->isVisible());
    click(dialog->exportBtn());
    QMAVExportProgressWindow *progress = nullptr;
    QTRY_VERIFY((progress = window->findChild<QMAVExportProgressWindow *>()) && progress->isVisible());
    const QString output = progress->outputFilePath();
    // A real encode runs here, so up to 120 s are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(progress->successView() && progress->successView()->isVisible(), 120000);
    QVERIFY2(output.endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive), qPrintable(output));

    const ExportTestSupport::Probe probe = ExportTestSupport::probe(output);
    QVERIFY(probe.ok);
    // Exactly two streams are expected: h264 video and aac audio.
    QCOMPARE(probe.codecs.size(), 2);
    QVERIFY(probe.codecs.contains(QStringLiteral("h264")));
    QVERIFY(probe.codecs.contains(QStringLiteral("aac")));
    // The frame rate is a "num/den" string, and frame = den/num is one frame's length; "30/1", for
    // example, gives 1/30 s. The tolerance is one frame plus 1e-6.
    const QStringList rate = probe.frameRate.split(QLatin1Char('/'));
    QCOMPARE(rate.size(), 2);
    const double frame = rate.at(1).toDouble() / rate.at(0).toDouble();
    QVERIFY2(std::abs(probe.videoSeconds - 2.5) <= frame + 1e-6, qPrintable(QString::number(probe.videoSeconds)));
    QVERIFY2(std::abs(probe.durationSeconds - 2.5) <= frame + 1e-6, qPrintable(QString::number(probe.durationSeconds)));
    progress->dismissWindow();
}

void tst_QMTimelineCommandsUse::dialogsKeepTheKeyboardFromTheWindowBehind_data()
{
    // Each row names the window that holds the keyboard during the checks: export dialog,
    // settings, progress, the stop question, or the completed export.
    QTest::addColumn<QString>("dialog");
    QTest::newRow("export dialog") << "export";
    QTest::newRow("settings dialog") << "settings";
    QTest::newRow("export progress") << "progress";
    QTest::newRow("stop question") << "stop";
    QTest::newRow("export complete") << "complete";
}

void tst_QMTimelineCommandsUse::dialogsKeepTheKeyboardFromTheWindowBehind()
{
    QFETCH(QString, dialog);
    HeldExporter exporter;
    // The progress window gets the held exporter, so no encode runs and the test decides when the
    // export ends.
    QMAVExportProgressWindow::setExporterFactory([&exporter](QObject *) { return exporter.make(); });
    // Restore clears the factory when the scope ends, including an early return from a failed
    // check.
    struct Restore { ~Restore() { QMAVExportProgressWindow::setExporterFactory({}); } } restore;

    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    const QMAVBaseItemPtr first = add(Code::MainVideo);
    QVERIFY(first && add(Code::MainVideo));
    QWidget *clip = nullptr;
    QTRY_VERIFY((clip = clipViewOf(timeline, first)) && clip->isVisible());
    click(clip);
    QCOMPARE(timelineCommands().selectedItem(), first);
    // Something is copied so that a Ctrl+V that slipped through would add a clip and change the
    // count.
    typeEditKey(window, Qt::Key_C, Qt::ControlModifier); // something to paste

    QMBaseWindow *panel = nullptr;
    QMAVExportProgressWindow *progress = nullptr;
    if (dialog == QLatin1String("settings")) {
        window->mainMenu()->settingItem()->trigger();
        // In the settings row the settings panel is the key window; every other row starts from
        // the export dialog.
        panel = QMBaseWindow::openPanelOfClass<QMSetWindow>(window);
    } else {
        click(timeline->editBar()->trackExportBtn());
        auto *exportDialog = QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window);
        QVERIFY(exportDialog);
        QTRY_COMPARE(QApplication::focusWidget(), exportDialog->nameEditField());
        panel = exportDialog;
        if (dialog != QLatin1String("export")) {
            // Return takes the export button.
            typeEditKey(window, Qt::Key_Return);
            QTRY_VERIFY((progress = QMBaseWindow::openPanelOfClass<QMAVExportProgressWindow>(window)));
            // The export dialog is gone once the progress window is up.
            QVERIFY(!QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window));
            panel = progress;
            QTRY_VERIFY(progress->isKeyWindow());
        }
        if (dialog == QLatin1String("stop")) {
            typeEditKey(window, Qt::Key_Escape); // Esc while exporting asks whether to stop
            QTRY_VERIFY(progress->cancelView()->isVisible());
            // Esc during export pauses the exporter while the question is shown.
            QCOMPARE(exporter.calls, QStringList{QStringLiteral("pause")});
        } else if (dialog == QLatin1String("complete")) {
            // Calling the completion with no value brings up the success view.
            QVERIFY(exporter.completion);
            exporter.completion(std::nullopt);
            QTRY_VERIFY(progress->successView()->isVisible());
        }
    }
    QVERIFY(panel);
    QTRY_VERIFY(panel->isKeyWindow());

    // Nothing reaches the timeline or the preview behind the dialog.
    QPointer<QMBaseWindow> open = panel;
    // Delete and Space are sent bare, while V, X and E are sent with Control. After each key, the
    // clip count, the selection and the stopped preview must be unchanged.
    for (int key : {int(Qt::Key_Delete), int(Qt::Key_Space), int(Qt::Key_V), int(Qt::Key_X), int(Qt::Key_E)}) {
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Delete || key == Qt::Key_Space ? Qt::NoModifier
                                                                                              : Qt::ControlModifier;
        // Where a button of the dialog has the keyboard, the space bar presses it, as in any dialog.
        if (key == Qt::Key_Space && qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
            continue;
        typeEditKey(window, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QVERIFY(open);
        QCOMPARE(clipCount(Code::MainVideo), 2);
        QCOMPARE(timelineCommands().selectedItem(), first);
        QVERIFY(!window->preView()->isPlaying());
    }
    QVERIFY(manager().edits().trackOf(first));
    // A key aimed at the window behind goes to the dialog.
    timeline->setFocus();
    typeEditKey(window, Qt::Key_Delete);
    QCOMPARE(clipCount(Code::MainVideo), 2);
    QTRY_VERIFY(panel->isKeyWindow());

    if (dialog == QLatin1String("export")) {
        // In this row the panel is the export dialog.
        QLineEdit *name = static_cast<QMAVExportWindow *>(panel)->nameEditField();
        name->selectAll();
        // Key_A plus the letter's offset maps 'a' to Key_A and 'b' to Key_B; the space goes as
        // Key_Space with " " as text.
        for (const QChar c : QStringLiteral("a b"))
            typeEditKey(window, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a'),
                        Qt::NoModifier, QString(c));
        QCOMPARE(name->text(), QStringLiteral("a b"));
        typeEditKey(window, Qt::Key_Delete); // Delete acts in the field: the caret is at the end
        // Backspace removes the 'b', leaving "a ".
        typeEditKey(window, Qt::Key_Backspace);
        QCOMPARE(name->text(), QStringLiteral("a "));
    }

    // Esc asks in the progress row, answers No in the stop row, and closes the other dialogs.
    typeEditKey(window, Qt::Key_Escape);
    if (dialog == QLatin1String("progress")) {
        QTRY_VERIFY(progress->cancelView()->isVisible());
        QCOMPARE(exporter.calls, QStringList{QStringLiteral("pause")});
        // Return answers the question with its default, Yes: the export stops.
        typeEditKey(window, Qt::Key_Return);
        // The first two calls must be pause and then cancel, and resume must never follow.
        QCOMPARE(exporter.calls.mid(0, 2), (QStringList{QStringLiteral("pause"), QStringLiteral("cancel")}));
        QVERIFY(!exporter.calls.contains(QStringLiteral("resume")));
    } else if (dialog == QLatin1String("stop")) {
        // Esc answers No: the export goes on, the window stays.
        QTRY_VERIFY(!progress->cancelView()->isVisible());
        QCOMPARE(exporter.calls, (QStringList{QStringLiteral("pause"), QStringLiteral("resume")}));
        QVERIFY(open && !open->isDismissed());
        QVERIFY(progress->isKeyWindow());
        // The close box asks as Cancel does; Return answers Yes.
        progress->winButtonActionForClose();
        QTRY_VERIFY(progress->cancelView()->isVisible());
        typeEditKey(window, Qt::Key_Return);
        // The close box pauses again and Return cancels, so calls three and four are pause and
        // cancel.
        QCOMPARE(exporter.calls.mid(2, 2), (QStringList{QStringLiteral("pause"), QStringLiteral("cancel")}));
    }
    // The panel either was deleted or reports itself dismissed.
    QTRY_VERIFY(!open || open->isDismissed());

    // The window has its keys back.
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);
    QTRY_VERIFY((clip = clipViewOf(timeline, first)) && clip->isVisible());
    click(clip);
    typeEditKey(window, Qt::Key_Delete);
    // With the dialog gone, Delete reaches the timeline again: two clips become one.
    QCOMPARE(clipCount(Code::MainVideo), 1);
}

void tst_QMTimelineCommandsUse::keysTypeIntoATitlesBox_data()
{
    // Alignment decides which edge or centre of the box must stay put as it grows. Start is where
    // the keyboard was before the click: the box itself ("live"), the timeline, or a box locked
    // against dragging.
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QString>("start");
    QTest::newRow("centred") << "center" << "live";
    QTest::newRow("centred, the timeline had the keyboard") << "center" << "timeline";
    QTest::newRow("centred, another box was being edited") << "center" << "locked";
    QTest::newRow("right") << "right" << "live";
    QTest::newRow("left") << "left" << "timeline";
}

void tst_QMTimelineCommandsUse::keysTypeIntoATitlesBox()
{
    QFETCH(QString, alignment);
    QFETCH(QString, start);
    QMMainWindow *window = load();
    QMTrackView *timeline = window->trackView();
    QVERIFY(add(Code::MainVideo));
    const QMAVBaseItemPtr title = add(Code::Text);
    const auto rich = std::dynamic_pointer_cast<QMAVRichTextItem>(title);
    QVERIFY(rich && !rich->textArray().isEmpty());
    const auto layer = std::dynamic_pointer_cast<QMAVTextLayerItem>(rich->textArray().first());
    QVERIFY(layer);
    // Alignment is set before the box opens, so the box is laid out with it from the start.
    layer->setAlignmentMode(alignment);
    // Deselected, then pressed on the timeline and opened for editing: the title's boxes come
    // up over the picture.
    click(timeline);
    QWidget *clip = nullptr;
    QTRY_VERIFY((clip = clipViewOf(timeline, title)) && clip->isVisible());
    click(clip);
    QCOMPARE(timelineCommands().selectedItem(), title);
    // The double click opens the title for editing, which brings its text boxes up over the
    // picture.
    doubleClick(clip);
    QCOMPARE(timelineCommands().editedItem(), title);
    QMAVPlayerWrapperView *picture = window->preView()->playBgView();
    QMAVTextEditDragView *box = nullptr;
    QTRY_VERIFY((box = picture->findChild<QMAVTextEditDragView *>()) && box->isVisible());
    QMTextFieldEdit *field = box->textFild();
    if (start == QLatin1String("timeline"))
        timeline->setFocus();
    else if (start == QLatin1String("locked"))
        box->setNonCanDrag(true); // as the overlay locks every box but the one pressed last
    // The geometry is kept so it can be compared once the typed text has resized the box.
    const QRect before = box->geometry();

    click(field);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // Ctrl+A in the field selects all of its text rather than every clip.
    typeEditKey(window, Qt::Key_A, Qt::ControlModifier); // selects the text, not the clips
    QCOMPARE(field->selectedText(), field->text());
    const QString typed = QStringLiteral("a b");
    for (const QChar c : typed)
        typeEditKey(window, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier,
                    QString(c));
    QCOMPARE(field->text(), typed);
    // The layer takes the field's text, retried because the update can come later.
    QTRY_COMPARE(layer->text(), typed);
    QVERIFY(!window->preView()->isPlaying());

    // The box grows the way the text is laid out.
    const QRect after = box->geometry();
    // A centred box keeps its centre within 1 px, a right-aligned box keeps its right edge within
    // 1 px, and a left-aligned box keeps its left edge exactly.
    if (alignment == QLatin1String("center"))
        QVERIFY2(std::abs(after.center().x() - before.center().x()) <= 1,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.center().x()).arg(after.center().x())));
    else if (alignment == QLatin1String("right"))
        QVERIFY(std::abs(after.right() - before.right()) <= 1);
    else
        QCOMPARE(after.left(), before.left());

    // Arrows, Delete, copy and paste act on the text; the clips stay.
    typeEditKey(window, Qt::Key_Left);
    typeEditKey(window, Qt::Key_Delete);
    QCOMPARE(field->text(), QStringLiteral("a "));
    // Home then Shift+End selects "a ", Ctrl+C copies it, End moves to the end, and Ctrl+V pastes,
    // giving "a a ".
    typeEditKey(window, Qt::Key_Home);
    typeEditKey(window, Qt::Key_End, Qt::ShiftModifier);
    typeEditKey(window, Qt::Key_C, Qt::ControlModifier);
    typeEditKey(window, Qt::Key_End);
    typeEditKey(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("a a "));
    QTRY_COMPARE(layer->text(), QStringLiteral("a a "));
    // No clip was added, removed or deselected by these keys, and the preview did not start.
    QCOMPARE(clipCount(Code::Text), 1);
    QCOMPARE(clipCount(Code::MainVideo), 1);
    QCOMPARE(timelineCommands().selectedItem(), title);
    QVERIFY(!window->preView()->isPlaying());
}

OVRIN_TEST_MAIN(tst_QMTimelineCommandsUse)
#include "tst_QMTimelineCommandsUse.moc"
