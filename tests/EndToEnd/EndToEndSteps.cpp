/*
 * Runs the steps of the end-to-end test inside one editor process: runPhase builds the real
 * application delegate, and QTest then calls this object's step slots in the order set by the
 * phase's list. Each step drives the windows only through X pointer and key events sent by
 * m_input, then checks three things: the project model held by the track manager, the views the
 * user sees, and, in the end, the exported file read back with ffprobe and ffmpeg. The steps share
 * no data except m_input, m_projectPath and the shot counter, but each starts from the screen and
 * project the previous step left, so their order matters. Phase one ends by writing a JSON summary
 * of the timeline into the home, and phase two reopens the project and compares it with that
 * summary.
 */
#include "EndToEnd/EndToEndSteps.h"

#include "EndToEnd/XInput.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMMediaLibraryView.h"
#include "Library/QMFilterLibraryView.h"
#include "Library/QMTextLibraryView.h"
#include "Library/QMOverLayerLibraryView.h"
#include "Library/QMTransitionLibraryView.h"
#include "Lanes/QMBasicTrackView.h"
#include "Engine/AVEditor/QMAVBaseStackItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Panels/QMAudioEditView.h"
#include "Panels/QMCutEditView.h"
#include "Panels/QMGaussEditView.h"
#include "Panels/QMdraDEditView.h"
#include "Panels/QMImageEditView.h"
#include "Panels/QMVideoEditView.h"
#include "Panels/QMWordEditView.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Preview/QMBasicDragView.h"
#include "Preview/QMTextFieldEdit.h"
#include "Controls/QMEnabledButton.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMSlider.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportWindow.h"
#include "Preview/QMAVPreView.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMAppearance.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSideBar.h"
#include "Shell/QMSideBarButtonCell.h"
#include "Shell/QMWorkChangeSaveWindow.h"
#include "Controls/QMBaseWindow.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "TestSupport/FakeSystemServices.h"
#include "Utils/AppSettings.h"
#include "Controls/QMFrameOptionButton.h"
#include "Utils/ToolLog.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QAbstractScrollArea>
#include <QTest>

#include <cmath>

namespace {

// The phase-one slots, in the order QTest runs them (QTest runs the functions named on its command
// line in the given order, with initTestCase before and cleanupTestCase after). Each step expects
// the windows, clips and selection the one before it left behind, so a step moved or dropped here
// makes the later ones fail on missing clips or rows. The list ends by saving the project and
// quitting through the save question.
const char *const kPhaseOneSteps[] = {"step1_chooseRatio", "step2_importFolder", "step3_mainLane",
                                      "step3_otherLanes", "step3_addButtons", "step4_editPanels", "step5_timelineCommands",
                                      "step6_playAndFullScreen", "step7_saveAndQuit"};
// Phase two starts the editor again in the same home, opens the project phase one saved from the
// File menu's recent list, checks it against the stored summary, then exports it.
const char *const kPhaseTwoSteps[] = {"step7_openFromRecentList", "step8_exportMp4"};

// Looks up the interface text of @p key in the editor's current language, so the steps find menu
// items by the very titles the user reads rather than by fixed English words.
QString lang(const char *key)
{
    return AppSettings::GetAppLang(QString::fromLatin1(key));
}

/** @brief Runs the events until @p state holds, at most @p timeoutMs; the checks after it name what is missing. */
template <typename State>
void awaitState(State state, int timeoutMs)
{
    // A timeout is not a failure here: it is only logged, and the QVERIFY that callers place right
    // after the wait reports which part of the state never came.
    if (!QTest::qWaitFor(state, timeoutMs))
        qInfo("waited %d ms for a state that did not come; the next check says which", timeoutMs);
}

/**
 * @brief True once a press at the centre of @p widget reaches it and its middle line, where the
 * steps press and drag, lies inside every scroll area around it.
 */
bool inSight(const QWidget *widget)
{
    // Null, hidden and zero-sized widgets never count as in sight, so the waits built on this keep
    // polling until layout has given the widget a size.
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return false;
    const QPoint middle = widget->rect().center();
    // The hit test at the centre fails when another window, a popup or a sibling lies over the
    // widget; a child of the widget counts as a hit, since a press there still reaches the widget.
    const QWidget *hit = QApplication::widgetAt(widget->mapToGlobal(middle));
    if (hit != widget && !widget->isAncestorOf(hit))
        return false;
    // Only the two ends of the middle row are tested, at the centre's height: a clip whose top or
    // bottom is clipped by a scroll area still counts as in sight, as long as the row the steps
    // press and drag along is fully inside it.
    const QPoint ends[] = {QPoint(0, middle.y()), QPoint(widget->width() - 1, middle.y())};
    // A parent counts as a scroll viewport only when its own parent is a QAbstractScrollArea whose
    // viewport() is that very widget; other containers on the way up are skipped, and every such
    // viewport up to the top-level window must contain both ends.
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (!area || area->viewport() != up)
            continue;
        for (const QPoint &end : ends)
            if (!up->rect().contains(widget->mapTo(up, end)))
                return false;
    }
    return true;
}

/** @brief Scrolls the timeline until @p clip is in sight; false when it does not come. */
bool scrollIntoSight(QMTrackView *timeline, QWidget *clip)
{
    if (!clip)
        return false;
    // Asks the timeline's scroll view to bring the clip into view with no horizontal margin and an
    // 8-point vertical one; scrolling and relayout may land after further events, so it then polls
    // inSight for up to 5 seconds.
    timeline->scrollView()->ensureWidgetVisible(clip, 0, 8);
    if (QTest::qWaitFor([clip] { return inSight(clip); }, 5000))
        return true;
    // When the clip does not come, logs its global position and size and the class of the widget
    // its centre hits, to tell a covering window from a scroll that did not happen; the caller's
    // QVERIFY2 then fails the step.
    const QWidget *hit = QApplication::widgetAt(clip->mapToGlobal(clip->rect().center()));
    qInfo("a clip at %d,%d %dx%d: its centre hits a %s", clip->mapToGlobal(QPoint()).x(), clip->mapToGlobal(QPoint()).y(),
          clip->width(), clip->height(), hit ? hit->metaObject()->className() : "nothing");
    return false;
}

QString expectationPath()
{
    // The home is the same for both phases, so phase one writes the summary here and phase two
    // reads it back from the same place.
    return QDir::homePath() + QStringLiteral("/end-to-end-timeline.json");
}

double seconds(const CMTime &time)
{
    // Reads a CMTime as seconds in one place, so every comparison in the steps converts times the
    // same way.
    return time.seconds();
}

QMTrackModelPtr firstTrack(QMAVTrackCode code)
{
    // The first track of the code in the track manager's own order; null entries are skipped, and
    // an empty pointer comes back when the project has no track of that code.
    for (const QMTrackModelPtr &track : std::as_const(QMTrackManager::trackManager().tracklists()))
        if (track && track->trackCode() == code)
            return track;
    return {};
}

/** @brief The lane row of the first track of @p code in the timeline; -1 when it has none. */
int rowOf(QMTrackView *timeline, QMAVTrackCode code)
{
    // Rows are walked from the top, so with several tracks of one code the topmost row wins; the
    // steps pass the result straight to laneViewAtRow and clipViewsOfRow.
    for (int row = 0; row < timeline->numberOfRowsInTableView(); ++row) {
        const QMTrackModelPtr track = timeline->trackAtRow(row);
        if (track && track->trackCode() == code)
            return row;
    }
    return -1;
}

QList<QMBasicTrackView *> clipViewsOfRow(QMTrackView *timeline, int row)
{
    QList<QMBasicTrackView *> views;
    // A negative row, as rowOf gives for a code with no track, yields an empty list without asking
    // the timeline for a lane.
    QWidget *lane = row >= 0 ? timeline->laneViewAtRow(row) : nullptr;
    if (!lane)
        return views;
    // findChildren searches the whole lane, and hidden views are left out, so clip views kept
    // aside but not shown are never counted.
    for (QMBasicTrackView *view : lane->findChildren<QMBasicTrackView *>())
        if (view->isVisible())
            views.append(view);
    // Sorted by x, so index 0 is the leftmost clip and last() the rightmost; the steps name clips
    // as "first", "second" or "pasted" by this order.
    std::sort(views.begin(), views.end(), [](QMBasicTrackView *a, QMBasicTrackView *b) { return a->x() < b->x(); });
    return views;
}

/** @brief Every item of the tracks of @p code, track by track. */
QList<QMAVBaseItemPtr> itemsOfCode(QMAVTrackCode code)
{
    QList<QMAVBaseItemPtr> items;
    // Items are joined track after track in the manager's order; the steps compare such lists
    // taken before and after an action to find the one item that was added.
    for (const QMTrackModelPtr &track : std::as_const(QMTrackManager::trackManager().tracklists()))
        if (track->trackCode() == code)
            items += std::as_const(*track).trackItems();
    return items;
}

/** @brief The shown clip view of @p item on any row; null when none shows it. */
QMBasicTrackView *clipViewOf(QMTrackView *timeline, const QMAVBaseItemPtr &item)
{
    // Searches every row rather than the row of the item's code, so it still finds a clip whose
    // view sits on a row other than the expected one, which expectOneMore then reports.
    for (int row = 0; row < timeline->numberOfRowsInTableView(); ++row)
        for (QMBasicTrackView *view : clipViewsOfRow(timeline, row))
            if (view->trackItem() == item)
                return view;
    return nullptr;
}

GVGridViewItem *tileAt(QMMediaLibraryView *library, const QString &path)
{
    // The grid places the tile of record i at index i, so the record's index names its tile; null
    // when no record has the path or the grid has not placed that tile yet, since qobject_cast
    // passes null through.
    const auto &records = library->records();
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records.at(i) && records.at(i)->filePath() == path)
            return qobject_cast<GVGridViewItem *>(library->gridView()->placedItemAtIndex(i));
    return nullptr;
}

/** @brief Mean absolute difference of two pictures per channel, 0–255, after scaling @p b to @p a's size. */
double meanDifference(const QImage &a, const QImage &b)
{
    // Both pictures are brought to 32-bit RGB so each scan line reads as QRgb values; @p b is
    // scaled to @p a's size ignoring aspect, so pictures of any sizes can be compared, and alpha
    // plays no part.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            sum += std::abs(qRed(l[x]) - qRed(r[x])) + std::abs(qGreen(l[x]) - qGreen(r[x]))
                 + std::abs(qBlue(l[x]) - qBlue(r[x]));
    }
    // The sum over red, green and blue is divided by three times the pixel count: for a 2×1 black
    // picture against a 2×1 pure red one, each pixel adds 255, the sum is 510, and 510 / (3 × 2) =
    // 85.
    return sum / (3.0 * left.width() * left.height());
}

QJsonObject ffprobe(const QString &path)
{
    // Asks ffprobe for every stream and the container format as JSON; errors alone go to its error
    // output, so standard output holds only the JSON.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                                            QStringLiteral("-of"), QStringLiteral("json"), path});
    // At most 30 seconds; when ffprobe is missing, fails or does not finish, the output is empty
    // or cut off, fromJson yields an empty object, and the later checks fail on the missing codec
    // names.
    probe.waitForFinished(30000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

/** @brief Pictures number @p frames of the file's video, counted from 0, read in one pass; a null picture for each one missing. */
QList<QImage> picturesOfFile(const QString &path, const QList<int> &frames)
{
    // The folder is emptied on each call, so pictures left by an earlier call are never taken for
    // this file's.
    const QString folder = QDir::homePath() + QStringLiteral("/probe-frames");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList picks;
    // Builds one select expression that keeps each frame whose number equals any requested one;
    // the comma inside eq is escaped because the filter graph splits filters at commas. Frames
    // {15, 60} give select=eq(n\,15)+eq(n\,60).
    for (const int frame : frames)
        picks << QStringLiteral("eq(n\\,%1)").arg(frame);
    QProcess ffmpeg;
    // Passthrough frame timing writes each selected frame once, with no copies to fill gaps, and
    // -frame_pts names each file by the frame's time stamp instead of a running count.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), path,
                  QStringLiteral("-vf"), QStringLiteral("select=%1").arg(picks.join(QLatin1Char('+'))),
                  QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-frame_pts"),
                  QStringLiteral("1"), folder + QStringLiteral("/%d.png")});
    // Up to two minutes for the single decoding pass over the whole file.
    ffmpeg.waitForFinished(120000);
    // The files are named by their pictures' time stamps, in the stream's time base.
    QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    // Numeric order of the time stamps: plain string order would place "1000.png" before
    // "512.png".
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return QFileInfo(a).completeBaseName().toLongLong() < QFileInfo(b).completeBaseName().toLongLong();
    });
    // Time stamps grow with the frame number, so the k-th file in time order is the k-th distinct
    // requested frame; order holds those frames sorted, with duplicates merged.
    QList<int> order = frames;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    QList<QImage> pictures;
    for (const int frame : frames) {
        // A duplicate request finds the same index, so it gets its own copy of the same picture.
        const qsizetype index = order.indexOf(frame);
        // A file is used only when there is exactly one file per distinct frame; if any frame was
        // not written, position no longer tells which file is which, so every picture comes back
        // null. For frames {90, 15, 90}, order is {15, 90}, and with two files both 90s get the
        // second one.
        pictures.append(index < files.size() && files.size() == order.size() ? QImage(folder + QLatin1Char('/') + files.at(index))
                                                                                : QImage());
    }
    return pictures;
}

} // namespace

// The driver passes the media folder and the screenshot folder in the environment; outside it both
// are empty, and initTestCase then stops the run on the missing media.
EndToEndSteps::EndToEndSteps(int phase, AppDelegate *delegate)
    : m_phase(phase)
    , m_delegate(delegate)
    , m_media(qEnvironmentVariable("OVRIN_E2E_MEDIA"))
    , m_shots(qEnvironmentVariable("OVRIN_E2E_SHOTS"))
{
}

// Defined here, where XInput is a complete type, so that the unique_ptr member can delete it.
EndToEndSteps::~EndToEndSteps() = default;

// Everything the phase needs is built here before QTest starts: the application, its names and
// look, the log, the language, the replaced system services and the real delegate.
int EndToEndSteps::runPhase(int phase, int argc, char **argv, const QStringList &testArguments)
{
    // The platform services refuse to power off, reboot or log out while this is set.
    qputenv("OVRIN_TESTING", "1");
    // QApplication must exist before any widget and before the delegate; the names match the
    // editor's own, so its settings and log land where the real program would put them in this
    // home.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ovrin"));
    QMAppearance::apply(app);
    ToolOpenLogFile(QStringLiteral("Ovrin"));
    AppSettings::AppLanguage();

    // Declared before the delegate's block, so the replaced services outlive the delegate and
    // every window it made.
    FakeSystemServices services;
    int status = 0;
    {
        // The inner block ends the delegate and the steps object before the shared player is
        // released below, so no window still holds the player when it goes.
        AppDelegate delegate;
        delegate.installProcessHooks();
        // The delegate is given an exit function that does nothing, so when the phase-one quit
        // ends the editor, control comes back to QTest, which still has checks to run, a report to
        // write and cleanup to do.
        delegate.setExitFunction([] {});
        // The two launch calls are made in the order the platform makes them; they put up the
        // first window, which step1_chooseRatio and step7_openFromRecentList wait for.
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();

        EndToEndSteps steps(phase, &delegate);
        QStringList arguments = testArguments;
        // The step names go after the caller's own arguments, so options such as an output format
        // still reach QTest, which then runs only the named slots, in list order.
        for (const char *name : phase == 1 ? QList<const char *>(std::begin(kPhaseOneSteps), std::end(kPhaseOneSteps))
                                           : QList<const char *>(std::begin(kPhaseTwoSteps), std::end(kPhaseTwoSteps)))
            arguments.append(QString::fromLatin1(name));
        // qExec returns the number of failed tests; it becomes the process's exit code, and the
        // driver reads that code and runs phase two only after a phase one without failures.
        status = QTest::qExec(&steps, arguments);
    }
    QMAVVideoPlayer::releaseSharedInstance();
    return status;
}

// ---- helpers --------------------------------------------------------------------------

QMMainWindow *EndToEndSteps::mainWindow() const
{
    // Null until the start window has opened the main window, so only step1_chooseRatio,
    // step7_openFromRecentList and step8_exportMp4 test for it; the steps between assume it
    // exists.
    return m_delegate->window();
}

void EndToEndSteps::shot(const QString &name)
{
    // Does nothing without a primary screen or a screenshot folder, so the steps can call it
    // everywhere without checks of their own.
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || m_shots.isEmpty())
        return;
    // Runs pending events first, so the last repaints reach the X server before the grab.
    QApplication::processEvents();
    // The number counts up through the phase with two digits, so the folder lists the shots in the
    // order they were taken: the third shot of phase one named main-lane is "1-03-main-lane.png".
    const QString file = QStringLiteral("%1/%2-%3-%4.png")
                             .arg(m_shots)
                             .arg(m_phase)
                             .arg(++m_shotNumber, 2, 10, QLatin1Char('0'))
                             .arg(name);
    // Window id 0 grabs the whole screen, so dialogs, menus and the full-screen window all appear
    // in the picture.
    screen->grabWindow(0).save(file);
}

QWidget *EndToEndSteps::visibleWidgetOfName(const QString &objectName)
{
    // Returns the first visible match in QApplication's widget list, whose order is not defined,
    // so this works only for names that at most one visible widget carries.
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->isVisible() && widget->objectName() == objectName)
            return widget;
    return nullptr;
}

QWidget *EndToEndSteps::visibleWidgetOfClass(const char *className)
{
    // inherits() matches subclasses too, so any visible widget derived from the class can be
    // returned.
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->isVisible() && widget->inherits(className))
            return widget;
    return nullptr;
}

QPoint EndToEndSteps::centre(const QWidget *widget)
{
    // In screen coordinates, as XInput takes them, because the events go through the X server and
    // not to a widget.
    return widget->mapToGlobal(widget->rect().center());
}

void EndToEndSteps::clickMenuBarCommand(QMenuBar *bar, QMenu *menu, QAction *command)
{
    // Each QVERIFY here stops only this helper; the step that called it goes on, and its next wait
    // then fails on the state that did not come.
    QVERIFY(bar && menu && command);
    // A disabled command would take the click and do nothing, so it fails here with the command's
    // text instead of at a later, unclear wait.
    QVERIFY2(command->isEnabled(), qPrintable(QStringLiteral("menu command \"%1\" is disabled").arg(command->text())));
    // Opens the menu by clicking its title on the bar, as a user does, then waits until the menu
    // has shown before reading where its items lie.
    const QRect title = bar->actionGeometry(menu->menuAction());
    m_input->click(bar->mapToGlobal(title.center()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000), "the menu did not open");
    // A command inside a submenu: open the submenu first.
    QMenu *host = menu;
    // Looks one level deep only: the command is either in the menu itself or in a submenu of it.
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->menu()->actions().contains(command)) {
            // Resting on the parent item opens its submenu.
            m_input->moveTo(menu->mapToGlobal(menu->actionGeometry(action).center()));
            QVERIFY(m_input->waitIdle());
            host = action->menu();
            QVERIFY2(QTest::qWaitFor([host] { return host->isVisible(); }, 5000), "the submenu did not open");
            // Along the parent's row into the submenu, so the parent keeps it open.
            m_input->moveTo(QPoint(host->mapToGlobal(QPoint(10, 0)).x(),
                                   menu->mapToGlobal(menu->actionGeometry(action).center()).y()));
            break;
        }
    }
    // The click goes to the command's place in whichever menu holds it, the submenu when one was
    // opened.
    m_input->click(host->mapToGlobal(host->actionGeometry(command).center()));
    QVERIFY(m_input->waitIdle());
}

bool EndToEndSteps::clickPopupItem(const QString &title)
{
    // Takes the first visible QMMenu once one shows and matches item titles exactly, so callers
    // pass the translated text from lang(); false when no menu opens or no item has the title.
    if (!QTest::qWaitFor([] { return visibleWidgetOfClass("QMMenu") != nullptr; }, 5000))
        return false;
    auto *menu = qobject_cast<QMMenu *>(visibleWidgetOfClass("QMMenu"));
    for (QMMenuItem *item : menu->items()) {
        if (item->title() == title) {
            m_input->click(centre(item));
            return m_input->waitIdle();
        }
    }
    return false;
}

bool EndToEndSteps::selectAndPressEditBarButton(QMTrackView *timeline, QMBasicTrackView *clip, QWidget *button)
{
    // The clip must be in sight, or the click could land on another widget and select nothing.
    if (!scrollIntoSight(timeline, clip))
        return false;
    m_input->click(centre(clip));
    if (!m_input->waitIdle())
        return false;
    const QMAVBaseItemPtr item = clip->trackItem();
    // Waits until the selection has reached the command model, then until the button is in sight
    // and enabled, because the edit bar's buttons act on the selected item.
    if (!QTest::qWaitFor([&] { return QMTrackManager::trackManager().commands().selectedItem() == item; }, 5000))
        return false;
    if (!QTest::qWaitFor([button] { return inSight(button) && button->isEnabled(); }, 5000))
        return false;
    m_input->click(centre(button));
    return m_input->waitIdle();
}

bool EndToEndSteps::clickAddButton(GVGridViewItem *tile)
{
    if (!tile)
        return false;
    // Two moves, the first a quarter of the tile's height above its centre, so the pointer really
    // travels onto the tile and the tile gets a hover even when the pointer already rested at its
    // centre.
    m_input->moveTo(centre(tile) + QPoint(0, -tile->height() / 4));
    m_input->moveTo(centre(tile));
    if (!m_input->waitIdle())
        return false;
    // The add button shows only while the tile is hovered, so it is looked up after the moves and
    // awaited until it is in sight.
    QMHoverButton *add = tile->centerButton();
    if (!QTest::qWaitFor([add] { return inSight(add); }, 5000))
        return false;
    m_input->click(centre(add));
    return m_input->waitIdle();
}

// Tabs 1 to 4 stand for the text, filter, overlay and transition libraries, in the order of the
// array below; tab 0 and any other number have no template library here and give null after the
// click.
GVGridViewItem *EndToEndSteps::firstTemplateTile(int tab)
{
    QMMainWindow *window = mainWindow();
    QWidget *cell = window->sideBar()->cellForItem(tab);
    if (!cell)
        return nullptr;
    m_input->click(centre(cell));
    if (!m_input->waitIdle())
        return nullptr;
    QMTemplateLibraryView *const libraries[] = {nullptr, window->textLibraryView(), window->filterLibraryView(),
                                                window->overLayerLibraryView(), window->transitionLibraryView()};
    QMTemplateLibraryView *library = tab > 0 && tab < 5 ? libraries[tab] : nullptr;
    if (!library)
        return nullptr;
    GVGridViewItem *tile = nullptr;
    // The lambda reads the tile again on each poll, because the grid may place its first item only
    // after the tab's library has shown.
    awaitState([&] {
        tile = library->isVisible() ? qobject_cast<GVGridViewItem *>(library->gridView()->placedItemAtIndex(0)) : nullptr;
        return inSight(tile);
    }, 10000);
    return inSight(tile) ? tile : nullptr;
}

bool EndToEndSteps::chooseInFilePanel(const QString &path)
{
    // Needs Qt's own widget dialog, since the path goes into the QFileDialog line edit named
    // fileNameEdit; without it the lookup finds nothing and false comes back.
    if (!QTest::qWaitFor([] { return visibleWidgetOfClass("QFileDialog") != nullptr; }, 10000))
        return false;
    auto *panel = qobject_cast<QFileDialog *>(visibleWidgetOfClass("QFileDialog"));
    auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!field)
        return false;
    // Click to focus, Ctrl+A and BackSpace to clear whatever name the dialog proposed, then the
    // whole path typed, so the field holds exactly @p path.
    m_input->click(centre(field));
    m_input->key(QStringLiteral("a"), {QStringLiteral("Control_L")});
    m_input->key(QStringLiteral("BackSpace"));
    m_input->type(path);
    // Return is pressed only once the field shows the whole path, so the dialog is never accepted
    // with text that is still half typed.
    if (!m_input->waitIdle() || !QTest::qWaitFor([field, path] { return field->text() == path; }, 5000))
        return false;
    m_input->key(QStringLiteral("Return"));
    if (!m_input->waitIdle())
        return false;
    // True only when the dialog has closed after Return, which means it took the path.
    return QTest::qWaitFor([] { return visibleWidgetOfClass("QFileDialog") == nullptr; }, 10000);
}

QJsonObject EndToEndSteps::timelineSummary()
{
    // One entry per track, in the manager's order, each listing its items in order, so a change of
    // order also makes the two phases differ.
    QJsonArray tracks;
    for (const QMTrackModelPtr &track : std::as_const(QMTrackManager::trackManager().tracklists())) {
        QJsonArray items;
        for (const QMAVBaseItemPtr &item : std::as_const(*track).trackItems())
            items.append(QJsonObject{{QStringLiteral("kind"), int(item->trackCode())},
                                     {QStringLiteral("file"), QFileInfo(item->assetPath()).fileName()},
                                     {QStringLiteral("start"), std::round(seconds(item->startTime()) * 100) / 100},
                                     {QStringLiteral("length"), std::round(seconds(item->duration()) * 100) / 100},
                                     // Everything a saved project holds of the item, bit for bit.
                                     {QStringLiteral("archive"),
                                      QString::fromLatin1(QMTimelineEdits::archiveOfItem(item).toBase64())}});
        // The code is written as an integer, so the JSON text compares the same from one run to
        // the next.
        tracks.append(QJsonObject{{QStringLiteral("code"), int(track->trackCode())}, {QStringLiteral("items"), items}});
    }
    return {{QStringLiteral("tracks"), tracks}};
}

int EndToEndSteps::mainTrackItemCount()
{
    // 0 when there is no main track, so the waits on a count of clips simply keep polling.
    const QMTrackModelPtr track = firstTrack(QMAVTrackCode::MainVideo);
    return track ? int(std::as_const(*track).trackItems().size()) : 0;
}

// ---- steps ----------------------------------------------------------------------------

void EndToEndSteps::initTestCase()
{
    // DISPLAY is the Xvfb display the driver set for this process, so the events go to the same
    // server the windows are on.
    m_input = std::make_unique<XInput>(qgetenv("DISPLAY"));
    QVERIFY2(m_input->isOpen(), "the X display or its XTEST extension is not there");
    // The events come through the X server, so the application must use the xcb platform to
    // receive them.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "this test needs the xcb platform");
    // The media folder comes from the driver; without it no step has files to import.
    QVERIFY(!m_media.isEmpty());
}

void EndToEndSteps::cleanupTestCase()
{
    // Closes the X connection before the delegate and the application are destroyed in runPhase.
    m_input.reset();
}

void EndToEndSteps::step1_chooseRatio()
{
    // The delegate may show the start window only after events have run, so it is awaited before
    // anything is read from it.
    QVERIFY2(QTest::qWaitFor([this] { return m_delegate->mainSelectWindow() && m_delegate->mainSelectWindow()->isVisible(); },
                             10000),
             "the start window did not show");
    QMMainSelectWindow *start = m_delegate->mainSelectWindow();
    QVERIFY2(QTest::qWaitForWindowExposed(start), "the start window is not on the screen");
    shot(QStringLiteral("start-window"));
    // Choosing 16:9 is what opens the main window; the builder's ratio then reads 0.
    m_input->click(centre(start->ratio169Button()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([this] { return mainWindow() && mainWindow()->isVisible(); }, 10000),
             "choosing 16:9 did not open the main window");
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 0);
    QVERIFY2(QTest::qWaitForWindowExposed(mainWindow()), "the main window is not on the screen");
    // The start window must also go away, since the later helpers search every visible widget and
    // a start window left open could cover the main window.
    QVERIFY2(QTest::qWaitFor([this] { return !m_delegate->mainSelectWindow() || !m_delegate->mainSelectWindow()->isVisible(); },
                             10000),
             "the start window stayed open over the main window");
    shot(QStringLiteral("main-window"));
}

void EndToEndSteps::step2_importFolder()
{
    QMMainWindow *window = mainWindow();
    QVERIFY(window);
    QMMediaLibraryView *library = window->mediaLibraryView();
    QVERIFY(library && library->isVisible());
    // The import button opens a popup, and its folder item opens the file panel that takes the
    // media folder.
    m_input->click(centre(library->importButton()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(clickPopupItem(lang("import_folder")), "the import button's menu has no folder import");
    QVERIFY2(chooseInFilePanel(m_media), "the file panel did not take the media folder");
    // The sheet ends by naming what it left out, and why, until OK.
    QWidget *sheet = nullptr;
    QLabel *summary = nullptr;
    // The sheet and its label are looked up again on each poll, because the sheet may be built
    // only after the import has begun; probing the seven files may take up to 30 seconds.
    QVERIFY2(QTest::qWaitFor([&] {
                 sheet = visibleWidgetOfName(QStringLiteral("QMSourceImportController"));
                 summary = sheet ? sheet->findChild<QLabel *>(QStringLiteral("fileNameField")) : nullptr;
                 return summary && summary->text().contains(QLatin1String("imported; skipped:"));
             }, 30000),
             "the import sheet did not list the files it skipped");
    const QString said = summary->text();
    // The driver's folder holds seven files: four media the library takes and three it leaves out,
    // each with the reason it should be given.
    for (const char *expected : {"4 of 7 imported", "notes.mp4, not a video, audio or picture file", "empty.mp4, empty",
                                 "clip.webm, not a kind the library takes"})
        QVERIFY2(said.contains(QLatin1String(expected)), qPrintable(QStringLiteral("the sheet says \"%1\"").arg(said)));
    auto *count = sheet->findChild<QLabel *>(QStringLiteral("countField"));
    // The count covers the six files the list takes (the webm is none of its kinds).
    QVERIFY2(count && count->text() == QLatin1String("6/6"), qPrintable(QStringLiteral("the sheet's count is \"%1\", not 6/6")
                                                                      .arg(count ? count->text() : QString())));
    // The bar at its maximum shows that the import ran through every file it took.
    auto *bar = sheet->findChild<QProgressBar *>();
    QVERIFY2(bar && bar->value() == bar->maximum(), "the import's bar did not reach its end");
    shot(QStringLiteral("import-skipped"));
    // The widget named cancelButton is the one the user reads as OK once the import has ended; the
    // click closes the sheet.
    auto *ok = sheet->findChild<QWidget *>(QStringLiteral("cancelButton"));
    QVERIFY(ok);
    m_input->click(centre(ok));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([] { return !visibleWidgetOfName(QStringLiteral("QMSourceImportController")); }, 10000),
             "OK did not close the import sheet");
    // Records may arrive after the sheet has closed, so the count of 4 is awaited rather than read
    // at once.
    QVERIFY2(QTest::qWaitFor([library] { return library->records().size() == 4; }, 30000),
             qPrintable(QStringLiteral("the library holds %1 records, not 4").arg(library->records().size())));
    const QStringList names = {QStringLiteral("bars.mp4"), QStringLiteral("pattern.mp4"), QStringLiteral("still.png"),
                               QStringLiteral("tone.wav")};
    // The grid lays its tiles out and their covers arrive after the records.
    const auto tilesShown = [&] {
        for (const QString &name : names) {
            GVGridViewItem *tile = tileAt(library, m_media + QLatin1Char('/') + name);
            if (!tile || !tile->isVisible() || (tile->itemImage().isNull() && !name.endsWith(QLatin1String(".wav"))))
                return false;
        }
        return true;
    };
    awaitState(tilesShown, 15000);
    for (const QString &name : names) {
        GVGridViewItem *tile = tileAt(library, m_media + QLatin1Char('/') + name);
        QVERIFY2(tile && tile->isVisible(), qPrintable(QStringLiteral("no tile for %1").arg(name)));
        // A tile's title must contain the file's name without its extension, so "pattern" for
        // pattern.mp4.
        QVERIFY2(tile->itemTitle().contains(QFileInfo(name).completeBaseName()),
                 qPrintable(QStringLiteral("the tile of %1 reads \"%2\"").arg(name, tile->itemTitle())));
        QVERIFY2(!tile->itemImage().isNull() || name.endsWith(QLatin1String(".wav")),
                 qPrintable(QStringLiteral("the tile of %1 has no picture").arg(name)));
    }
    shot(QStringLiteral("imported"));
}

void EndToEndSteps::step3_mainLane()
{
    QMMainWindow *window = mainWindow();
    QMMediaLibraryView *library = window->mediaLibraryView();
    QMTrackView *timeline = window->trackView();
    QVERIFY(timeline);
    // The main lane is found by its track's code, not by a fixed row, so added rows above it do
    // not move the target.
    const int mainRow = rowOf(timeline, QMAVTrackCode::MainVideo);
    QVERIFY(mainRow >= 0);
    QWidget *lane = timeline->laneViewAtRow(mainRow);
    QVERIFY(lane);

    // The first video: dragged from its tile onto the main lane.
    GVGridViewItem *pattern = tileAt(library, m_media + QStringLiteral("/pattern.mp4"));
    QVERIFY(pattern);
    // Dropped 40 points into the lane, at half its height.
    m_input->drag(centre(pattern), lane->mapToGlobal(QPoint(40, lane->height() / 2)));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([] { return mainTrackItemCount() == 1; }, 10000),
             "dragging the video's tile onto the main lane placed no clip");

    // The second: the tile's "Add to Timeline" command.
    GVGridViewItem *bars = tileAt(library, m_media + QStringLiteral("/bars.mp4"));
    QVERIFY(bars);
    // Button 3 is the right button under X; it opens the tile's context menu with the add command.
    m_input->click(centre(bars), 3);
    QVERIFY(m_input->waitIdle());
    QVERIFY2(clickPopupItem(lang("add_to_track")), "the tile's menu has no add command");
    QVERIFY2(QTest::qWaitFor([] { return mainTrackItemCount() == 2; }, 10000),
             "the tile's add command placed no clip after the first");

    const QMTrackModelPtr track = firstTrack(QMAVTrackCode::MainVideo);
    const auto &items = std::as_const(*track).trackItems();
    // Order in the model: the dragged video first, the added one after it, starting at 0 and where
    // the first one ends, within 0.02 s.
    QCOMPARE(QFileInfo(items.at(0)->assetPath()).fileName(), QStringLiteral("pattern.mp4"));
    QCOMPARE(QFileInfo(items.at(1)->assetPath()).fileName(), QStringLiteral("bars.mp4"));
    QCOMPARE(seconds(items.at(0)->startTime()), 0.0);
    QVERIFY(std::abs(seconds(items.at(1)->startTime()) - seconds(items.at(0)->endTime())) < 0.02);

    // What the user sees: two clip views, each at x = start × 12 / timeScale.
    QVERIFY(QTest::qWaitFor([&] { return clipViewsOfRow(timeline, mainRow).size() == 2; }, 5000));
    const QList<QMBasicTrackView *> views = clipViewsOfRow(timeline, mainRow);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(views.at(i)->trackItem(), items.at(i));
        // Twelve points stand for timeScale seconds: at a timeScale of 0.5, a clip starting at 3.0
        // s sits at x 72, and up to 2 points of rounding are allowed.
        const double expectedX = seconds(items.at(i)->startTime()) * 12.0 / timeline->timeScale();
        QVERIFY2(std::abs(views.at(i)->x() - expectedX) <= 2.0,
                 qPrintable(QStringLiteral("clip %1 at x %2, expected %3").arg(i).arg(views.at(i)->x()).arg(expectedX)));
    }
    shot(QStringLiteral("main-lane"));
}

void EndToEndSteps::step3_otherLanes()
{
    QMMainWindow *window = mainWindow();
    QMMediaLibraryView *library = window->mediaLibraryView();
    QMTrackView *timeline = window->trackView();
    QVERIFY(timeline && library);
    const int pictureRow = rowOf(timeline, QMAVTrackCode::OverlayPicture);
    QWidget *pictureLane = pictureRow >= 0 ? timeline->laneViewAtRow(pictureRow) : nullptr;
    // The picture row must be shown by a picture lane; otherwise the picture's drop below would go
    // to a lane of another kind.
    QVERIFY2(pictureLane && pictureLane->inherits("QMImageTrackTableCellView"), "the picture row has no picture lane");
    const double scale = timeline->timeScale();
    // A start time in seconds turned into a lane x in whole points: at a scale of 0.25, 0.5 s
    // gives 0.5 × 48 = 24.
    const auto laneXOf = [scale](double startSeconds) { return int(std::lround(startSeconds * 12.0 / scale)); };
    // Only a track with exactly one item gives its item; any other count gives null, so the waits
    // below pass only once exactly one clip has been placed.
    const auto onlyItemOf = [](QMAVTrackCode code) -> QMAVBaseItemPtr {
        const QMTrackModelPtr track = firstTrack(code);
        return track && std::as_const(*track).trackItems().size() == 1 ? std::as_const(*track).trackItems().first()
                                                                       : QMAVBaseItemPtr();
    };
    // An empty string means the timeline's views and the model agree; otherwise it lists each
    // disagreement for the failure message.
    const auto consistent = [timeline] { return timeline->consistencyFaults().join(QStringLiteral("; ")); };
    struct Placed
    {
        QMAVTrackCode code;
        QMAVBaseItemPtr item;
    };
    QList<Placed> placed;

    // The picture and the sound: dragged from their tiles onto their rows.
    const struct
    {
        const char *file;
        QMAVTrackCode code;
        double at;
    } media[] = {{"still.png", QMAVTrackCode::OverlayPicture, 0.5}, {"tone.wav", QMAVTrackCode::Audio, 0.2}};
    // First the picture onto the title row, which does not take it: the row says so and nothing changes.
    {
        GVGridViewItem *tile = tileAt(library, m_media + QStringLiteral("/still.png"));
        QVERIFY(tile);
        QWidget *textLane = timeline->laneViewAtRow(rowOf(timeline, QMAVTrackCode::Text));
        QVERIFY(textLane);
        // The whole project is encoded before the refused drop, so the check after it can compare
        // bytes rather than single fields.
        const QByteArray before = QMProjectFile::encode(QMAVBuilder::sharedInstance().preViewRatio(),
                                                        QMTrackManager::trackManager().tracklists());
        const bool changedBefore = QMTrackManager::trackManager().projectChange();
        m_input->drag(centre(tile), textLane->mapToGlobal(QPoint(laneXOf(1.0), textLane->height() / 2)));
        QVERIFY(m_input->waitIdle());
        QLabel *notice = nullptr;
        QVERIFY2(QTest::qWaitFor([&] {
                     notice = timeline->noticeLabel();
                     return notice && notice->isVisible()
                         && notice->text() == QLatin1String("Not added here. This row takes titles.");
                 }, 5000),
                 qPrintable(QStringLiteral("the title row refused the picture without saying so (\"%1\")")
                                .arg(notice ? notice->text() : QString())));
        shot(QStringLiteral("refused-drop"));
        // Both the encoded project and the project's changed flag must come through the refused
        // drop exactly as they were.
        QVERIFY2(QMProjectFile::encode(QMAVBuilder::sharedInstance().preViewRatio(),
                                       QMTrackManager::trackManager().tracklists()) == before,
                 "a refused drop changed the project");
        QCOMPARE(QMTrackManager::trackManager().projectChange(), changedBefore);
    }
    // The picture is placed before the sound, so placed.first() is the picture, which the snapping
    // part below relies on.
    for (const auto &one : media) {
        GVGridViewItem *tile = tileAt(library, m_media + QLatin1Char('/') + QString::fromLatin1(one.file));
        QVERIFY(tile);
        QWidget *lane = timeline->laneViewAtRow(rowOf(timeline, one.code));
        QVERIFY(lane);
        m_input->drag(centre(tile), lane->mapToGlobal(QPoint(laneXOf(one.at), lane->height() / 2)));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return onlyItemOf(one.code) != nullptr; }, 10000),
                 qPrintable(QStringLiteral("dragging %1 onto its row placed no clip").arg(QString::fromLatin1(one.file))));
        placed.append({one.code, onlyItemOf(one.code)});
    }

    // The title and the filter: from their libraries, behind the side bar's tabs. No filter row
    // exists yet: the drag makes one under the main track and drops there.
    const struct
    {
        int tab;
        QMAVTrackCode code;
        double at;
    } templates[] = {{1, QMAVTrackCode::Text, 1.0}, {2, QMAVTrackCode::Filter, 1.6}};
    for (const auto &one : templates) {
        QWidget *tab = window->sideBar()->cellForItem(one.tab);
        QVERIFY(tab);
        m_input->click(centre(tab));
        QVERIFY(m_input->waitIdle());
        QMTemplateLibraryView *templateLibrary = nullptr;
        if (one.code == QMAVTrackCode::Text)
            templateLibrary = window->textLibraryView();
        else
            templateLibrary = window->filterLibraryView();
        QVERIFY2(QTest::qWaitFor([&] { return templateLibrary && templateLibrary->isVisible()
                                              && templateLibrary->gridView()->placedItemAtIndex(0); }, 10000),
                 "the library tab did not show its templates");
        GVGridViewItem *tile = qobject_cast<GVGridViewItem *>(templateLibrary->gridView()->placedItemAtIndex(0));
        QVERIFY(tile);
        QVERIFY2(QTest::qWaitFor([tile] { return inSight(tile); }, 5000), "the first template's tile is not in sight");
        // A code with no row yet, such as the filter, is dropped on row 1, where the drag makes
        // its new row.
        int row = rowOf(timeline, one.code);
        // A filter row will be row 1, under the main track: the drop goes where it appears.
        if (row < 0)
            row = 1;
        const QRect rowArea = timeline->rowRect(row);
        // The drop goes to at most 16 points below the row's top, in its upper part even when the
        // row is tall: a row at y 96 that is 48 points high gives y 112.
        const int targetY = rowArea.y() + std::min(rowArea.height(), 32) / 2;
        // The lane x is shifted by 64 points within the table view's coordinates before it is
        // mapped to the screen.
        const QPoint target = timeline->tableView()->mapToGlobal(QPoint(64 + laneXOf(one.at), targetY));
        m_input->drag(centre(tile), target);
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return onlyItemOf(one.code) != nullptr; }, 10000),
                 qPrintable(QStringLiteral("dragging a template of code %1 onto its row placed no clip").arg(int(one.code))));
        placed.append({one.code, onlyItemOf(one.code)});
    }
    // Each clip sits in its own row at x = start × 12 / timeScale.
    awaitState([&] {
        for (const Placed &one : placed) {
            const QList<QMBasicTrackView *> views = clipViewsOfRow(timeline, rowOf(timeline, one.code));
            if (views.size() != 1 || views.first()->trackItem() != one.item)
                return false;
        }
        return consistent().isEmpty();
    }, 10000);
    shot(QStringLiteral("other-lanes-placed"));
    for (const Placed &one : placed) {
        const int row = rowOf(timeline, one.code);
        const QList<QMBasicTrackView *> views = clipViewsOfRow(timeline, row);
        QVERIFY2(views.size() == 1 && views.first()->trackItem() == one.item,
                 qPrintable(QStringLiteral("row %1 shows %2 clips").arg(row).arg(views.size())));
        const double expectedX = seconds(one.item->startTime()) * 12.0 / timeline->timeScale();
        QVERIFY2(std::abs(views.first()->x() - expectedX) <= 2.0,
                 qPrintable(QStringLiteral("the clip of code %1 at x %2, expected %3").arg(int(one.code)).arg(views.first()->x()).arg(expectedX)));
    }
    QVERIFY2(consistent().isEmpty(), qPrintable(consistent()));

    // Each clip moved by a drag of its body, then its right edge trimmed. A snap to a
    // neighbouring edge may shift where it lands by up to 10 points.
    const double pointSeconds = timeline->timeScale() / 12.0;
    for (const Placed &one : placed) {
        const int row = rowOf(timeline, one.code);
        QList<QMBasicTrackView *> views = clipViewsOfRow(timeline, row);
        QVERIFY(views.size() == 1);
        // The rows below the first few lie under the scroll view's edge: scrolled into sight first.
        QVERIFY2(scrollIntoSight(timeline, views.first()), "the clip did not scroll into sight");
        const double startBefore = seconds(one.item->startTime());
        // Grabbed a third of the way in, at half height, away from the right edge, where a press
        // trims instead of moving.
        const QPoint body = views.first()->mapToGlobal(QPoint(views.first()->width() / 3, views.first()->height() / 2));
        m_input->drag(body, body + QPoint(24, 0));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return std::abs(seconds(one.item->startTime()) - startBefore) > 1e-3; }, 5000),
                 qPrintable(QStringLiteral("dragging the clip of code %1 did not move it").arg(int(one.code))));
        const double moved = (seconds(one.item->startTime()) - startBefore) / pointSeconds;
        // A drag of 24 points may land between 13.5 and 34.5: a snap may shift it by up to 10
        // points, and the conversion adds half a point.
        QVERIFY2(moved > 24 - 10.5 && moved < 24 + 10.5,
                 qPrintable(QStringLiteral("the clip of code %1 moved by %2 points for a drag of 24").arg(int(one.code)).arg(moved)));
        QVERIFY2(consistent().isEmpty(), qPrintable(consistent()));

        // The row and the view are found again after the move, because the move may have laid the
        // row's clip views out anew.
        const int trimRow = rowOf(timeline, one.code);
        views = clipViewsOfRow(timeline, trimRow);
        QVERIFY(views.size() == 1);
        QMBasicTrackView *clip = views.first();
        QVERIFY2(scrollIntoSight(timeline, clip), "the clip did not scroll into sight");
        const double lengthBefore = seconds(one.item->timeRange().duration);
        // Selected, the pointer resting in the right edge zone, then dragged 18 points in.
        m_input->click(clip->mapToGlobal(QPoint(clip->width() / 2, clip->height() / 2)));
        QVERIFY(m_input->waitIdle());
        const QPoint edge = clip->mapToGlobal(QPoint(clip->width() - 2, clip->height() / 2));
        m_input->moveTo(edge);
        QVERIFY(m_input->waitIdle());
        m_input->drag(edge, edge - QPoint(18, 0));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return seconds(one.item->timeRange().duration) < lengthBefore - 1e-3; }, 5000),
                 qPrintable(QStringLiteral("dragging the right edge of the clip of code %1 did not trim it").arg(int(one.code))));
        const double trimmed = (lengthBefore - seconds(one.item->timeRange().duration)) / pointSeconds;
        // As with the move, 18 points give between 7.5 and 28.5 once a snap and rounding are
        // allowed for.
        QVERIFY2(trimmed > 18 - 10.5 && trimmed < 18 + 10.5,
                 qPrintable(QStringLiteral("the clip of code %1 lost %2 points for a trim of 18").arg(int(one.code)).arg(trimmed)));
        QVERIFY2(consistent().isEmpty(), qPrintable(consistent()));
    }
    shot(QStringLiteral("other-lanes-moved-and-trimmed"));

    // Snapping: the picture dragged so that its start comes 4 points past the first main clip's
    // end lands with an edge exactly on an edge of another clip.
    {
        const Placed &picture = placed.first();
        QCOMPARE(picture.code, QMAVTrackCode::OverlayPicture);
        const QMTrackModelPtr mainTrack = firstTrack(QMAVTrackCode::MainVideo);
        QVERIFY(mainTrack && !std::as_const(*mainTrack).trackItems().isEmpty());
        const double mainEnd = seconds(std::as_const(*mainTrack).trackItems().first()->endTime());
        // The edges are the start and end of every other item on every track, which the picture
        // may snap to.
        QList<double> edges;
        for (const QMTrackModelPtr &track : std::as_const(QMTrackManager::trackManager().tracklists()))
            for (const QMAVBaseItemPtr &item : std::as_const(*track).trackItems())
                if (item != picture.item)
                    edges << seconds(item->startTime()) << seconds(item->endTime());
        // The distance from @p time to the nearest edge; 1e9 when there are no edges, so such a
        // case never counts as snapped.
        const auto offLines = [&edges](double time) {
            double nearest = 1e9;
            for (const double edge : std::as_const(edges))
                nearest = std::min(nearest, std::abs(edge - time));
            return nearest;
        };
        QMBasicTrackView *clip = clipViewsOfRow(timeline, rowOf(timeline, picture.code)).value(0);
        QVERIFY2(scrollIntoSight(timeline, clip), "the picture's clip does not come into sight");
        // The drag distance in points that would put the picture's start 4 points past the main
        // clip's end: at a scale of 0.25, a main end at 3.0 s is x 144 and a picture start at 0.75
        // s is x 36, so the drag is 144 + 4 − 36 = 112.
        const int by = laneXOf(mainEnd) + 4 - laneXOf(seconds(picture.item->startTime()));
        const QPoint body = clip->mapToGlobal(QPoint(clip->width() / 2, clip->height() / 2));
        const double startBefore = seconds(picture.item->startTime());
        m_input->drag(body, body + QPoint(by, 0));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return std::abs(seconds(picture.item->startTime()) - startBefore) > 1e-3; }, 5000),
                 "dragging the picture towards the main clip's end did not move it");
        const double start = seconds(picture.item->startTime());
        const double end = seconds(picture.item->endTime());
        // Snapped means its start or its end lies within 1/600 s of another clip's edge, since a
        // drop off by 4 points would lie far further away.
        QVERIFY2(std::min(offLines(start), offLines(end)) < 1.0 / 600 + 1e-6,
                 qPrintable(QStringLiteral("the picture landed at %1–%2 s, off every edge of the other clips (the main clip ends at %3 s)")
                                .arg(start).arg(end).arg(mainEnd)));
        QVERIFY2(consistent().isEmpty(), qPrintable(consistent()));
        shot(QStringLiteral("snapped"));
    }
}

void EndToEndSteps::step3_addButtons()
{
    QMMainWindow *window = mainWindow();
    QMTrackView *timeline = window->trackView();
    QVERIFY(timeline);
    // A plain copy of the function, so the checks below read like those that use a lambda.
    const auto itemsOf = itemsOfCode;
    const auto viewOf = [timeline](const QMAVBaseItemPtr &item) { return clipViewOf(timeline, item); };
    const auto consistent = [timeline] { return timeline->consistencyFaults().join(QStringLiteral("; ")); };
    // One clip more of @p code, shown on a row of its kind and scrolled into sight.
    const auto expectOneMore = [&](QMAVTrackCode code, const QList<QMAVBaseItemPtr> &before, const char *what) {
        QVERIFY2(QTest::qWaitFor([&] { return itemsOf(code).size() == before.size() + 1; }, 10000),
                 qPrintable(QStringLiteral("%1 placed no clip").arg(QLatin1String(what))));
        QMAVBaseItemPtr added;
        for (const QMAVBaseItemPtr &item : itemsOf(code))
            if (!before.contains(item))
                added = item;
        QVERIFY(added);
        awaitState([&] { return inSight(viewOf(added)); }, 5000);
        // A screenshot is taken before the failure, to show where the clip went instead.
        if (!inSight(viewOf(added)))
            shot(QStringLiteral("not-in-sight"));
        QVERIFY2(inSight(viewOf(added)),
                 qPrintable(QStringLiteral("the clip that %1 placed is not in sight on the timeline").arg(QLatin1String(what))));
        // The row is found as the lane that contains the clip view, so a clip shown on a row of
        // another code is caught.
        int row = -1;
        for (int r = 0; r < timeline->numberOfRowsInTableView(); ++r)
            if (timeline->laneViewAtRow(r) && timeline->laneViewAtRow(r)->isAncestorOf(viewOf(added)))
                row = r;
        const QMTrackModelPtr track = row >= 0 ? timeline->trackAtRow(row) : QMTrackModelPtr();
        QVERIFY2(track && track->trackCode() == code,
                 qPrintable(QStringLiteral("the clip that %1 placed is on a row of another kind").arg(QLatin1String(what))));
        QVERIFY2(consistent().isEmpty(), qPrintable(consistent()));
    };

    // The media library's add buttons: a video, a picture and a sound.
    QWidget *mediaTab = window->sideBar()->cellForItem(0);
    QVERIFY(mediaTab);
    m_input->click(centre(mediaTab));
    QVERIFY(m_input->waitIdle());
    QMMediaLibraryView *library = window->mediaLibraryView();
    QVERIFY(QTest::qWaitFor([library] { return library->isVisible(); }, 5000));
    const struct
    {
        const char *file;
        QMAVTrackCode code;
    } media[] = {{"pattern.mp4", QMAVTrackCode::MainVideo},
                 // A picture added from the library is a still on the main track; a layer it is only when dragged.
                 {"still.png", QMAVTrackCode::MainVideo},
                 {"tone.wav", QMAVTrackCode::Audio}};
    for (const auto &one : media) {
        const QList<QMAVBaseItemPtr> before = itemsOf(one.code);
        GVGridViewItem *tile = tileAt(library, m_media + QLatin1Char('/') + QString::fromLatin1(one.file));
        QVERIFY2(clickAddButton(tile), qPrintable(QStringLiteral("the tile of %1 shows no add button").arg(QString::fromLatin1(one.file))));
        expectOneMore(one.code, before, one.file);
        // A QVERIFY inside a lambda returns only from the lambda, so the step checks here whether
        // one failed and stops rather than go on with a clip that is not there.
        if (QTest::currentTestFailed())
            return;
    }

    // The overlays: none placed yet; one dragged over the timeline makes its row, then the add button.
    {
        const QList<QMAVBaseItemPtr> before = itemsOf(QMAVTrackCode::Overlay);
        // Tab 3 is the overlay library; its first tile is what gets dragged.
        GVGridViewItem *tile = firstTemplateTile(3);
        QVERIFY2(tile, "the overlay library shows no tile");
        // Row 1 is used even though no overlay row exists yet: the drag makes the row there, as it
        // does for the filter.
        const QRect rowArea = timeline->rowRect(1);
        const QPoint target = timeline->tableView()->mapToGlobal(
            QPoint(64 + int(std::lround(0.8 * 12.0 / timeline->timeScale())), rowArea.y() + std::min(rowArea.height(), 32) / 2));
        m_input->drag(centre(tile), target);
        QVERIFY(m_input->waitIdle());
        expectOneMore(QMAVTrackCode::Overlay, before, "dragging an overlay onto the timeline");
        if (QTest::currentTestFailed())
            return;
    }
    // The template libraries' add buttons: a title, a filter, an overlay.
    const struct
    {
        int tab;
        QMAVTrackCode code;
        const char *what;
    } templates[] = {{1, QMAVTrackCode::Text, "the title's add button"},
                     {2, QMAVTrackCode::Filter, "the filter's add button"},
                     {3, QMAVTrackCode::Overlay, "the overlay's add button"}};
    for (const auto &one : templates) {
        // Each add button places a clip of the library's code; the item list before the click
        // finds the new clip.
        const QList<QMAVBaseItemPtr> before = itemsOf(one.code);
        QVERIFY2(clickAddButton(firstTemplateTile(one.tab)), one.what);
        expectOneMore(one.code, before, one.what);
        if (QTest::currentTestFailed())
            return;
    }

    // A transition: onto the selected main clip (the video just added) by the tile's add button.
    const int mainRow = rowOf(timeline, QMAVTrackCode::MainVideo);
    // The third main clip from the left is the video its add button placed after the two dragged
    // and added in step3_mainLane; the still added from the library comes after it.
    QMBasicTrackView *addedClip = clipViewsOfRow(timeline, mainRow).value(2);
    QVERIFY(addedClip);
    QVERIFY2(scrollIntoSight(timeline, addedClip), "the added video's clip does not come into sight");
    const auto mainItem = std::dynamic_pointer_cast<QMAVMainItem>(addedClip->trackItem());
    QVERIFY(mainItem);
    // The clip starts with a transition type of 0, which the wait below expects to change once the
    // transition is added.
    QCOMPARE(mainItem->transitionType(), 0);
    m_input->click(centre(addedClip));
    QVERIFY(m_input->waitIdle());
    QVERIFY(QTest::qWaitFor([&] { return QMTrackManager::trackManager().commands().selectedItem() == addedClip->trackItem(); }, 5000));
    // The transition library's add button acts on the selected main clip, so the clip is selected
    // and the selection awaited first.
    QVERIFY2(clickAddButton(firstTemplateTile(4)), "the transition library shows no add button");
    QVERIFY2(QTest::qWaitFor([&] { return mainItem->transitionType() != 0; }, 5000),
             "the transition's add button gave the selected clip no transition");
    QVERIFY2(consistent().isEmpty(), qPrintable(consistent()));
    shot(QStringLiteral("added-by-buttons"));

    // Back to the media library for the steps that follow.
    m_input->click(centre(mediaTab));
    QVERIFY(m_input->waitIdle());
    QVERIFY(QTest::qWaitFor([library] { return library->isVisible(); }, 5000));
}

void EndToEndSteps::step4_editPanels()
{
    QMTrackView *timeline = mainWindow()->trackView();
    const int mainRow = rowOf(timeline, QMAVTrackCode::MainVideo);
    const QList<QMBasicTrackView *> views = clipViewsOfRow(timeline, mainRow);
    // The second main clip from the left is the bars video from step3_mainLane.
    QVERIFY(views.size() >= 2);
    const QMAVBaseItemPtr second = views.at(1)->trackItem();
    const double lengthBefore = seconds(second->duration());
    QVERIFY2(scrollIntoSight(timeline, views.at(1)), "the second main clip does not come into sight");
    m_input->doubleClick(centre(views.at(1)));
    QVERIFY(m_input->waitIdle());
    // The screenshot is taken before the panel is checked, so it shows what the double click
    // opened even when it fails.
    const bool opened = QTest::qWaitFor([this] { return mainWindow()->editPanel() && mainWindow()->editPanel()->isVisible(); }, 5000);
    shot(QStringLiteral("double-click"));
    QVERIFY2(opened,
             "a double click on a clip opens no edit panel");
    auto *panel = qobject_cast<QMVideoEditView *>(mainWindow()->editPanel());
    QVERIFY2(panel, qPrintable(QStringLiteral("a video clip opened a %1").arg(mainWindow()->editPanel()->metaObject()->className())));

    // Speed 2: the knob dragged to where 2 lies on the slider.
    QMSlider *speed = panel->speedRow().slider;
    QVERIFY2(QTest::qWaitFor([speed] { return inSight(speed); }, 5000), "the video panel shows no speed slider");
    shot(QStringLiteral("video-panel"));
    // A value maps to a point along the slider by its fraction of the range: with a range of 0 to
    // 4 and a width of 201, the value 2 is at fraction 0.5, x 100, at the slider's mid-height.
    const auto xOf = [speed](double value) {
        const double fraction = (value - speed->minValue()) / (speed->maxValue() - speed->minValue());
        return speed->mapToGlobal(QPoint(int(std::round(fraction * (speed->width() - 1))), speed->height() / 2));
    };
    // The drag starts where the knob stands for the current speed, so the press grabs the knob
    // itself.
    m_input->drag(xOf(speed->doubleValue()), xOf(2.0), 12);
    QVERIFY(m_input->waitIdle());
    // The pixel grid leaves the speed near 2, within 0.15; the value actually taken is then used
    // for the length check.
    QVERIFY2(std::abs(second->speed() - 2.0) < 0.15,
             qPrintable(QStringLiteral("the speed slider set the clip's speed to %1").arg(second->speed())));
    const double taken = second->speed();
    m_input->click(centre(panel->sureBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([this] { return !mainWindow()->editPanel(); }, 5000), "OK did not close the panel");
    // The clip's length is divided by the speed: 4.0 s at speed 2.0 becomes 2.0 s, within 0.05 s.
    QVERIFY2(std::abs(seconds(second->duration()) - lengthBefore / taken) < 0.05,
             qPrintable(QStringLiteral("at speed %1 the clip lasts %2 s, was %3 s")
                            .arg(taken).arg(seconds(second->duration())).arg(lengthBefore)));
    // The changed speed must mark the project as changed, so saving and quitting later ask about
    // it.
    QVERIFY(QMTrackManager::trackManager().projectChange());
    // The clip view follows: its width is the new length.
    QVERIFY(QTest::qWaitFor([&] {
        const QList<QMBasicTrackView *> now = clipViewsOfRow(timeline, mainRow);
        return now.size() >= 2
            && std::abs(now.at(1)->width() - seconds(second->duration()) * 12.0 / timeline->timeScale()) <= 2.0;
    }, 5000));
    shot(QStringLiteral("speed-2"));

    // The sound, the picture and the title open their own panels from their rows.
    const auto clipOf = [timeline](QMAVTrackCode code) -> QMBasicTrackView * {
        const QMTrackModelPtr track = firstTrack(code);
        if (!track || std::as_const(*track).trackItems().isEmpty())
            return nullptr;
        const QMAVBaseItemPtr item = std::as_const(*track).trackItems().first();
        for (QMBasicTrackView *view : clipViewsOfRow(timeline, rowOf(timeline, code)))
            if (view->trackItem() == item)
                return view;
        return nullptr;
    };
    // Scrolls the clip into sight, double-clicks it and waits for a panel in sight; the panel that
    // shows, or null, comes back, and the caller checks its class.
    const auto openFromRow = [&](QMAVTrackCode code) -> QWidget * {
        QMBasicTrackView *clip = clipOf(code);
        if (!clip)
            return nullptr;
        if (!scrollIntoSight(timeline, clip))
            return nullptr;
        m_input->doubleClick(centre(clip));
        if (!m_input->waitIdle())
            return nullptr;
        awaitState([this] { return mainWindow()->editPanel() && inSight(mainWindow()->editPanel()); }, 5000);
        return mainWindow()->editPanel();
    };

    // The sound: its volume slider dragged to the far left silences it; OK keeps it.
    {
        auto *audio = qobject_cast<QMAudioEditView *>(openFromRow(QMAVTrackCode::Audio));
        shot(QStringLiteral("audio-panel"));
        QVERIFY2(audio, "a double click on the sound opens no audio panel");
        const QMAVBaseItemPtr sound = audio->baseItem();
        QMSlider *volume = audio->volumeRow().slider;
        QVERIFY(volume && volume->isVisible());
        // The knob is dragged from the slider's centre to its far left end.
        m_input->drag(centre(volume), volume->mapToGlobal(QPoint(0, volume->height() / 2)), 12);
        QVERIFY(m_input->waitIdle());
        QVERIFY2(sound->volume() < 0.05, qPrintable(QStringLiteral("the volume slider left the sound at %1").arg(sound->volume())));
        m_input->click(centre(audio->sureBtn()));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([this] { return !mainWindow()->editPanel(); }, 5000), "OK did not close the audio panel");
    }

    // The picture: its panel with motion and mask; its box over the preview dragged moves it.
    {
        auto *image = qobject_cast<QMImageEditView *>(openFromRow(QMAVTrackCode::OverlayPicture));
        shot(QStringLiteral("picture-panel"));
        QVERIFY2(image, "a double click on the picture opens no image panel");
        // The picture panel's two buttons must read the motion and mask texts of the current
        // language, in this order.
        QCOMPARE(image->imageEditBtn()->title(), AppSettings::GetAppLang(QStringLiteral("motion")));
        QCOMPARE(image->motionEditBtn()->title(), AppSettings::GetAppLang(QStringLiteral("mask")));
        const QMAVBaseItemPtr picture = image->baseItem();
        const auto layer = std::dynamic_pointer_cast<QMAVBaseStackItem>(picture);
        QVERIFY(layer);
        QMAVPlayerWrapperView *overlay = mainWindow()->preView()->playBgView();
        // The first drag view over the preview is taken as the box of the picture being edited.
        QMBasicDragView *box = overlay->dragViews().value(0);
        QVERIFY2(box && box->isVisible(), "the picture being edited has no box over the preview");
        const QRectF before = layer->frame();
        const QPoint from = centre(box);
        m_input->drag(from, from + QPoint(30, 0), 12);
        QVERIFY(m_input->waitIdle());
        // A drag of 30 points to the right must move the frame right by more than a point while
        // leaving its y within a point.
        QVERIFY2(layer->frame().x() > before.x() + 1 && std::abs(layer->frame().y() - before.y()) < 1.0,
                 "dragging the picture's box did not move the picture");
        shot(QStringLiteral("picture-box-moved"));
        m_input->click(centre(image->sureBtn()));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([this] { return !mainWindow()->editPanel(); }, 5000), "OK did not close the image panel");
    }

    // The title: its text panel; a click into its box's text and typing change the text.
    {
        auto *text = qobject_cast<QMWordEditView *>(openFromRow(QMAVTrackCode::Text));
        shot(QStringLiteral("text-panel"));
        QVERIFY2(text, "a double click on the title opens no text panel");
        QMAVPlayerWrapperView *overlay = mainWindow()->preView()->playBgView();
        QMAVTextEditDragView *box = nullptr;
        // The last text box among the drag views is the one taken.
        for (QMBasicDragView *one : overlay->dragViews())
            if (auto *candidate = qobject_cast<QMAVTextEditDragView *>(one))
                box = candidate;
        QVERIFY2(box && box->isVisible(), "the title being edited has no text box over the preview");
        const auto layer = std::dynamic_pointer_cast<QMAVTextLayerItem>(box->stackItem());
        QVERIFY(layer);
        QMTextFieldEdit *field = box->textFild();
        // The click lands 4 points inside the field's left edge at half height, so it goes into
        // the text, and End then puts the caret after the last character before typing.
        m_input->click(field->mapToGlobal(QPoint(4, field->height() / 2)));
        QVERIFY(m_input->waitIdle());
        // Both sides are compared as raw base-class pointers, because the panel's item and the
        // layer are held as different types.
        QVERIFY2(QTest::qWaitFor([&] { return text->subEditItem().get() == static_cast<QMAVBaseItem *>(layer.get()); }, 5000),
                 "the text panel does not follow the clicked text box");
        m_input->key(QStringLiteral("End"));
        m_input->type(QStringLiteral(" E2E"));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return layer->text().endsWith(QStringLiteral(" E2E")); }, 5000),
                 qPrintable(QStringLiteral("typing into the title's box left its text as \"%1\"").arg(layer->text())));
        shot(QStringLiteral("title-typed"));
        m_input->click(centre(text->sureBtn()));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([this] { return !mainWindow()->editPanel(); }, 5000), "OK did not close the text panel");
        // The typed text must still be there after OK, which shows OK keeps the edit.
        QVERIFY(layer->text().endsWith(QStringLiteral(" E2E")));
    }

    // The crop: a main clip clicked, the edit bar's crop button; the box's left-bottom handle dragged in; OK keeps it.
    {
        // The crop goes to the second main clip, selected through the edit bar so that the crop
        // button acts on it.
        QMBasicTrackView *clip = clipViewsOfRow(timeline, mainRow).value(1);
        QVERIFY(clip);
        const auto item = std::dynamic_pointer_cast<QMAVMainItem>(clip->trackItem());
        QVERIFY(item);
        QVERIFY2(selectAndPressEditBarButton(timeline, clip, timeline->editBar()->trackCutBtn()),
                 "the edit bar's crop button could not be pressed on the selected main clip");
        QVERIFY2(QTest::qWaitFor([this] { return mainWindow()->cutEditView() && mainWindow()->cutEditView()->isVisible(); }, 5000),
                 "Crop opened no crop panel");
        QMCutEditView *crop = mainWindow()->cutEditView();
        QVERIFY2(QTest::qWaitFor([crop] { return crop->dragView() && crop->dragView()->isVisible(); }, 5000),
                 "the crop panel shows no box on the clip's picture");
        QMdraDEditView *box = crop->dragView();
        // The press lands 4 points in from the box's left-bottom corner, on its handle; the drag
        // goes 40 right and 30 up, into the box.
        const QPoint corner = box->mapToGlobal(QPoint(4, box->height() - 4));
        m_input->drag(corner, corner + QPoint(40, -30), 12);
        QVERIFY(m_input->waitIdle());
        const QRectF cropped = item->cropFrame();
        // Every part of the crop frame must be above 1 after the drag, so no part was left at
        // zero.
        QVERIFY2(cropped.x() > 1 && cropped.y() > 1 && cropped.width() > 1 && cropped.height() > 1,
                 "dragging the crop box's corner wrote no crop");
        shot(QStringLiteral("crop-panel"));
        m_input->click(centre(crop->sureBtn()));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([this] { return !mainWindow()->editPanel(); }, 5000), "OK did not close the crop panel");
        // OK must keep exactly the crop that the drag wrote.
        QCOMPARE(item->cropFrame(), cropped);
    }

    // The blur: the other main clip clicked, the edit bar's blur button; Add, the new box dragged to the left; OK keeps the area.
    {
        QMBasicTrackView *clip = clipViewsOfRow(timeline, mainRow).value(0);
        QVERIFY(clip);
        const auto item = std::dynamic_pointer_cast<QMAVMainItem>(clip->trackItem());
        QVERIFY(item);
        QVERIFY2(selectAndPressEditBarButton(timeline, clip, timeline->editBar()->trackGaussEditBtn()),
                 "the edit bar's blur button could not be pressed on the selected main clip");
        QVERIFY2(QTest::qWaitFor([this] { return mainWindow()->gaussEditView() && mainWindow()->gaussEditView()->isVisible(); }, 5000),
                 "Blur opened no blur panel");
        QMGaussEditView *blur = mainWindow()->gaussEditView();
        // The Add button may be enabled only once the panel has loaded the clip, so it is awaited
        // first.
        QVERIFY(QTest::qWaitFor([blur] { return blur->addItemBtn()->isEnabled(); }, 5000));
        m_input->click(centre(blur->addItemBtn()));
        QVERIFY(m_input->waitIdle());
        // One click on Add must give one box on screen and one blur area on the item.
        QVERIFY2(blur->dragViews().size() == 1 && item->gaussAreas().size() == 1, "Add made no blur area");
        QMdraDEditView *box = blur->dragViews().first();
        const QRectF before = item->gaussAreas().first();
        m_input->drag(centre(box), centre(box) + QPoint(-25, 0), 12);
        QVERIFY(m_input->waitIdle());
        QVERIFY2(item->gaussAreas().size() == 1 && item->gaussAreas().first().x() < before.x(),
                 "dragging the blur box did not move its area");
        shot(QStringLiteral("blur-panel"));
        m_input->click(centre(blur->sureBtn()));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([this] { return !mainWindow()->editPanel(); }, 5000), "OK did not close the blur panel");
        QCOMPARE(item->gaussAreas().size(), 1);
        // After OK, the builder holds no item being edited, so the later steps play and export
        // with no editing state left over.
        QVERIFY(!QMAVBuilder::sharedInstance().editItem());
    }
}

void EndToEndSteps::step5_timelineCommands()
{
    QMTrackView *timeline = mainWindow()->trackView();
    QMTrackEditBar *bar = timeline->editBar();
    QVERIFY(bar);
    const int mainRow = rowOf(timeline, QMAVTrackCode::MainVideo);
    QList<QMBasicTrackView *> views = clipViewsOfRow(timeline, mainRow);
    QVERIFY(views.size() >= 2);
    // The same main track the timeline shows, read through the edits, so its items can be compared
    // with the count the views show.
    const QMTrackModelPtr main = QMTrackManager::trackManager().edits().firstTrack(QMAVTrackCode::MainVideo);
    QVERIFY(main);

    // Select the first clip, then Edit > Copy and Edit > Paste: a copy at the main track's end.
    QVERIFY2(scrollIntoSight(timeline, views.at(0)), "the first main clip does not come into sight");
    m_input->click(centre(views.at(0)));
    QVERIFY(m_input->waitIdle());
    const QMAVBaseItemPtr first = views.at(0)->trackItem();
    QVERIFY2(QTest::qWaitFor([&] { return QMTrackManager::trackManager().commands().selectedItem() == first; }, 5000),
             "a click on the first clip did not select it");
    const int before = mainTrackItemCount();
    QMMainMenu *menu = mainWindow()->mainMenu();
    // Copy and paste go through the menu bar, since the selection is what they act on; the paste
    // lands at the end of the main track.
    clickMenuBarCommand(menu, menu->editItem(), menu->subCopyItem());
    clickMenuBarCommand(menu, menu->editItem(), menu->pasteItem());
    QVERIFY2(QTest::qWaitFor([&] { return mainTrackItemCount() == before + 1; }, 5000),
             "Edit > Copy and Edit > Paste added no clip");
    QCOMPARE(main->trackItems().last()->assetPath(), first->assetPath());
    shot(QStringLiteral("pasted"));

    // Split the pasted clip where it is clicked (the click puts the playhead there).
    QVERIFY(QTest::qWaitFor([&] { return clipViewsOfRow(timeline, mainRow).size() == before + 1; }, 5000));
    views = clipViewsOfRow(timeline, mainRow);
    QMBasicTrackView *pasted = views.last();
    const QMAVBaseItemPtr pastedItem = pasted->trackItem();
    // The pasted clip's length in the timeline, the amount the two halves of the split must add up
    // to.
    const double length = CMTimeGetSeconds(pastedItem->insertRange().duration);
    QVERIFY2(scrollIntoSight(timeline, pasted), "the pasted clip does not come into sight");
    // The click selects the pasted clip and also puts the playhead where it lands, which is where
    // the split button cuts.
    m_input->click(centre(pasted));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([&] { return QMTrackManager::trackManager().commands().selectedItem() == pastedItem; }, 5000),
             "a click on the pasted clip did not select it");
    m_input->click(centre(bar->trackTrimBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([&] { return mainTrackItemCount() == before + 2; }, 5000),
             "the edit bar's split button did not split the clip");
    const QMAVBaseItemPtr rest = main->trackItems().last();
    // The two halves together must last as long as the pasted clip did, within 1e-6 s.
    QVERIFY(std::abs(CMTimeGetSeconds(pastedItem->insertRange().duration)
                     + CMTimeGetSeconds(rest->insertRange().duration) - length) < 1e-6);
    shot(QStringLiteral("split"));

    // Delete both halves with the edit bar's delete button and the Delete key.
    m_input->click(centre(bar->trackDeleteBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([&] { return mainTrackItemCount() == before + 1; }, 5000),
             "the edit bar's delete button did not delete the clip");
    QVERIFY(QTest::qWaitFor([&] { return clipViewsOfRow(timeline, mainRow).size() == before + 1; }, 5000));
    QVERIFY2(scrollIntoSight(timeline, clipViewsOfRow(timeline, mainRow).last()), "the last main clip does not come into sight");
    m_input->click(centre(clipViewsOfRow(timeline, mainRow).last()));
    QVERIFY(m_input->waitIdle());
    m_input->key(QStringLiteral("Delete"));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([&] { return mainTrackItemCount() == before; }, 5000), "the Delete key deleted no clip");
    // After both deletions, the first main clip still starts at time zero, so no gap was left at
    // the front.
    QCOMPARE(main->trackItems().first()->startTime().value, 0);
    shot(QStringLiteral("deleted"));

    // The keys on a title: Ctrl+C and Ctrl+V add a copy, Ctrl+X takes it out again.
    {
        const auto titles = [] { return itemsOfCode(QMAVTrackCode::Text); };
        // The titles before the copy, which tell the pasted one apart and which the list must
        // equal again after Ctrl+X.
        const QList<QMAVBaseItemPtr> before = titles();
        QVERIFY(!before.isEmpty());
        QMBasicTrackView *title = clipViewOf(timeline, before.first());
        QVERIFY2(scrollIntoSight(timeline, title), "the title's clip does not come into sight");
        m_input->click(centre(title));
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return QMTrackManager::trackManager().commands().selectedItem() == before.first(); }, 5000),
                 "a click on the title did not select it");
        m_input->key(QStringLiteral("c"), {QStringLiteral("Control_L")});
        m_input->key(QStringLiteral("v"), {QStringLiteral("Control_L")});
        QVERIFY(m_input->waitIdle());
        QVERIFY2(QTest::qWaitFor([&] { return titles().size() == before.size() + 1; }, 5000), "Ctrl+C and Ctrl+V added no title");
        QMAVBaseItemPtr copy;
        for (const QMAVBaseItemPtr &item : titles())
            if (!before.contains(item))
                copy = item;
        QVERIFY(copy);
        // The copy must be a rich-text item exactly when the original is one, so the paste keeps
        // the kind of title.
        QCOMPARE(std::dynamic_pointer_cast<QMAVRichTextItem>(copy) != nullptr,
                 std::dynamic_pointer_cast<QMAVRichTextItem>(before.first()) != nullptr);
        QVERIFY2(QTest::qWaitFor([&] { return QMTrackManager::trackManager().commands().selectedItem() == copy; }, 5000),
                 "the pasted title is not selected");
        shot(QStringLiteral("pasted-with-keys"));
        m_input->key(QStringLiteral("x"), {QStringLiteral("Control_L")});
        QVERIFY(m_input->waitIdle());
        // The list must equal the earlier one, item for item and in order, so Ctrl+X took out only
        // the copy.
        QVERIFY2(QTest::qWaitFor([&] { return titles() == before; }, 5000), "Ctrl+X did not take the pasted title out");
        QVERIFY2(timeline->consistencyFaults().isEmpty(), qPrintable(timeline->consistencyFaults().join(QStringLiteral("; "))));
    }
    // The playhead goes back into the project (it stood on the deleted clip, now past the end).
    QVERIFY2(scrollIntoSight(timeline, clipViewsOfRow(timeline, mainRow).first()), "the first main clip does not come into sight");
    m_input->click(centre(clipViewsOfRow(timeline, mainRow).first()));
    QVERIFY(m_input->waitIdle());
}

void EndToEndSteps::step6_playAndFullScreen()
{
    QMAVPreView *preview = mainWindow()->preView();
    QVERIFY(preview);
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    // The shared player must have its underlying player before its time can be read.
    QVERIFY(player.avplayer());
    const double start = seconds(player.avplayer()->currentTime());
    m_input->click(centre(preview->playBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([&] { return player.isPlaying(); }, 5000), "the play button did not start the player");
    // The time must move on by more than half a second within 10 s of play.
    QVERIFY2(QTest::qWaitFor([&] { return seconds(player.avplayer()->currentTime()) > start + 0.5; }, 10000),
             "the player's time does not move while it plays");
    shot(QStringLiteral("playing"));
    m_input->click(centre(preview->playBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([&] { return !player.isPlaying(); }, 5000), "the play button did not pause");

    // One frame on with the step button; a paused player's time stands still.
    const double paused = seconds(player.avplayer()->currentTime());
    m_input->click(centre(preview->nextFpsBtn()));
    QVERIFY(m_input->waitIdle());
    // The step goes to the next picture of the 30 fps grid: later, and at most one frame on.
    const auto stepped = [&] {
        const double now = seconds(player.avplayer()->currentTime());
        return now > paused + 1e-4 && now <= paused + 1.0 / 30 + 1e-3
            && std::abs(now * 30 - std::round(now * 30)) < 0.02;
    };
    QVERIFY2(QTest::qWaitFor(stepped, 5000),
             qPrintable(QStringLiteral("one step on moved from %1 to %2 s")
                            .arg(paused)
                            .arg(seconds(player.avplayer()->currentTime()))));

    // Full screen and back with the floating bar's button.
    m_input->click(centre(preview->fullScreenBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([preview] { return preview->isFullScreen() && preview->fullScreenWindow()
                                                && preview->fullScreenWindow()->isVisible(); },
                             5000),
             "the full-screen button did not show the picture full screen");
    // The full-screen window must be exposed before the screenshot, or the grab would show the
    // main window instead.
    QVERIFY2(QTest::qWaitForWindowExposed(preview->fullScreenWindow()), "the full-screen picture is not on the screen");
    shot(QStringLiteral("full-screen"));
    // The floating bar shows when the pointer moves over the picture.
    m_input->moveTo(centre(preview->fullScreenWindow()) + QPoint(0, 40));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([preview] { return preview->miniBarMiniBtn() && preview->miniBarMiniBtn()->isVisible(); },
                             5000),
             "the floating bar did not show over the full-screen picture");
    m_input->click(centre(preview->miniBarMiniBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([preview] { return !preview->isFullScreen(); }, 5000),
             "the floating bar's button did not leave full screen");
    shot(QStringLiteral("back-from-full-screen"));
}

void EndToEndSteps::step7_saveAndQuit()
{
    QMMainWindow *window = mainWindow();
    QMMainMenu *menu = window->mainMenu();
    // The project goes to the Desktop folder of the test's home, under the name the title check
    // below looks for.
    m_projectPath = QDir::homePath() + QStringLiteral("/Desktop/Path.ve");
    clickMenuBarCommand(menu, menu->fileItem(), menu->saveFileItem());
    QVERIFY2(chooseInFilePanel(m_projectPath), "the save panel did not take the project's name");
    // The file is written after the dialog closes, so its presence is awaited.
    QVERIFY2(QTest::qWaitFor([this] { return QFileInfo(m_projectPath).isFile(); }, 10000), "no project file was written");
    awaitState([window] { return window->windowTitle().contains(QStringLiteral("Path")); }, 5000);
    QVERIFY2(window->windowTitle().contains(QStringLiteral("Path")),
             qPrintable(QStringLiteral("the window's title reads \"%1\"").arg(window->windowTitle())));
    // Saving must clear the project's changed flag.
    QVERIFY(!QMTrackManager::trackManager().projectChange());
    shot(QStringLiteral("saved"));

    // The summary, with the project's path added, is what phase two compares against and where it
    // finds the file to reopen.
    QFile expectation(expectationPath());
    QVERIFY(expectation.open(QIODevice::WriteOnly));
    QJsonObject summary = timelineSummary();
    summary.insert(QStringLiteral("project"), m_projectPath);
    expectation.write(QJsonDocument(summary).toJson());
    expectation.close();

    // Quit with the keys right after the save panel closed (the window has the
    // keyboard again): the save question comes, saved or not; Save keeps the
    // project in its file and ends the editor.
    m_input->key(QStringLiteral("q"), {QStringLiteral("Control_L")});
    QVERIFY(m_input->waitIdle());
    // A QPointer turns null if the question window is destroyed, so the checks never read a window
    // that Save has already closed and deleted.
    QPointer<QMWorkChangeSaveWindow> question;
    QVERIFY2(QTest::qWaitFor([&] {
                 return (question = QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(window)) && question->isVisible();
             }, 10000),
             "Ctrl+Q did not ask whether to save");
    // The editor must not be ending yet: the question stands between Ctrl+Q and the end.
    QVERIFY(!m_delegate->isTerminating());
    shot(QStringLiteral("quit-question"));
    m_input->click(centre(question->saveBtn()));
    QVERIFY(m_input->waitIdle());
    // The delegate's terminating flag shows that Save went on to end the editor.
    QVERIFY2(QTest::qWaitFor([this] { return m_delegate->isTerminating(); }, 10000),
             "Save in the quit's question did not end the editor");
    QVERIFY(QFileInfo(m_projectPath).isFile());
    shot(QStringLiteral("quit"));
}

void EndToEndSteps::step7_openFromRecentList()
{
    QFile expectation(expectationPath());
    // A missing expectation means phase one did not reach its last step.
    QVERIFY2(expectation.open(QIODevice::ReadOnly), "the first run left no expectation");
    const QJsonObject expected = QJsonDocument::fromJson(expectation.readAll()).object();
    m_projectPath = expected.value(QStringLiteral("project")).toString();

    // At the second start, either the start window or the main window may come first, so the wait
    // accepts either.
    QVERIFY2(QTest::qWaitFor([this] { return (m_delegate->mainSelectWindow() && m_delegate->mainSelectWindow()->isVisible())
                                              || (mainWindow() && mainWindow()->isVisible()); },
                             10000),
             "no window showed at the second start");
    QWidget *first = m_delegate->mainSelectWindow() && m_delegate->mainSelectWindow()->isVisible()
                         ? static_cast<QWidget *>(m_delegate->mainSelectWindow())
                         : static_cast<QWidget *>(mainWindow());
    QVERIFY2(QTest::qWaitForWindowExposed(first), "the first window of the second start is not on the screen");
    shot(QStringLiteral("second-start"));
    // The menu bar comes from whichever of the two windows is shown.
    QMMainMenu *menu = m_delegate->mainSelectWindow() && m_delegate->mainSelectWindow()->isVisible()
                           ? m_delegate->mainSelectWindow()->mainMenu()
                           : mainWindow()->mainMenu();
    QVERIFY(menu);
    QAction *recent = nullptr;
    // The recent item is found by the path stored in its data; with several matches, the last one
    // is used.
    for (QAction *action : menu->recentlyOpenFileItem()->actions())
        if (action->data().toString() == m_projectPath)
            recent = action;
    QVERIFY2(recent, "the recent list does not hold the saved project");
    // The recent item lies in a submenu of the File menu, which clickMenuBarCommand opens before
    // clicking it.
    clickMenuBarCommand(menu, menu->fileItem(), recent);
    QVERIFY2(QTest::qWaitFor([this] { return mainWindow() && mainWindow()->isVisible()
                                             && QMTrackManager::trackManager().currentFileName().contains(QStringLiteral("Path")); },
                             10000),
             "the recent project did not open");
    // The project's path is added so that the summary of the reopened timeline has the same keys
    // as the stored one.
    const auto reopened = [this] {
        QJsonObject now = timelineSummary();
        now.insert(QStringLiteral("project"), m_projectPath);
        return now;
    };
    awaitState([&] { return reopened() == expected; }, 10000);
    const QJsonObject summary = reopened();
    // Compared as JSON text, so a failure prints both summaries in full.
    QCOMPARE(QJsonDocument(summary).toJson(), QJsonDocument(expected).toJson());
    QMTrackView *timeline = mainWindow()->trackView();
    const int mainClips = mainTrackItemCount();
    QVERIFY(mainClips >= 2);
    // Every clip of the reopened main track must also be shown as a clip view.
    QVERIFY2(QTest::qWaitFor([&] { return clipViewsOfRow(timeline, rowOf(timeline, QMAVTrackCode::MainVideo)).size() == mainClips; },
                             5000),
             "the main row of the reopened project does not show each of its clips");
    shot(QStringLiteral("reopened"));
}

void EndToEndSteps::step8_exportMp4()
{
    QMMainWindow *window = mainWindow();
    QVERIFY(window);
    // The sound dragged along its row past every other clip: the project ends with it.
    QMTrackView *timeline = window->trackView();
    {
        const QMTrackModelPtr soundTrack = firstTrack(QMAVTrackCode::Audio);
        QVERIFY2(soundTrack && !std::as_const(*soundTrack).trackItems().isEmpty(), "the project holds no sound");
        const QMAVBaseItemPtr sound = std::as_const(*soundTrack).trackItems().first();
        const auto totalEnd = [] { return seconds(QMAVBuilder::sharedInstance().totalDuration()); };
        // The drag, in points, that moves the sound past the project's end by one more second:
        // with a total of 9.0 s, a sound ending at 4.0 s and a scale of 0.25, it is (5 + 1) × 48 =
        // 288.
        const double by = (totalEnd() - seconds(sound->endTime()) + 1.0) * 12.0 / timeline->timeScale();
        QMBasicTrackView *clip = clipViewsOfRow(timeline, rowOf(timeline, QMAVTrackCode::Audio)).value(0);
        QVERIFY2(clip && scrollIntoSight(timeline, clip), "the sound's clip does not come into sight");
        // The press lands 20 points in, or at the middle of a clip narrower than 40 points, so it
        // hits the body and not the trim edge.
        const QPoint body = clip->mapToGlobal(QPoint(std::min(clip->width() / 2, 20), clip->height() / 2));
        m_input->drag(body, body + QPoint(int(std::ceil(by)) + 12, 0));
        QVERIFY(m_input->waitIdle());
        // The sound's end must be the project's end, as the export below expects.
        QVERIFY2(QTest::qWaitFor([&] { return std::abs(seconds(sound->endTime()) - totalEnd()) < 1e-9; }, 5000),
                 qPrintable(QStringLiteral("the sound ends at %1 s, the project at %2 s").arg(seconds(sound->endTime())).arg(totalEnd())));
        const QString faults = timeline->consistencyFaults().join(QStringLiteral("; "));
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        shot(QStringLiteral("sound-at-the-end"));
    }
    // The total the preview shows ("current / total", twentieths of a second after the point).
    const auto shownTotal = [window] {
        // Reads the part after '/', as hours, minutes, seconds and twentieths: "00:00:09.10" gives
        // 9 + 10/20 = 9.5 s. Any other number of parts gives −1, which never matches.
        const QString text = window->preView()->timeField()->text().section(QLatin1Char('/'), 1).trimmed();
        const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:.]")));
        if (parts.size() != 4)
            return -1.0;
        return parts.at(0).toInt() * 3600.0 + parts.at(1).toInt() * 60.0 + parts.at(2).toInt() + parts.at(3).toInt() / 20.0;
    };
    // The shown total must match the builder's within 0.05 s, one twentieth, the field's smallest
    // step.
    QVERIFY2(QTest::qWaitFor([&] { return std::abs(shownTotal() - seconds(QMAVBuilder::sharedInstance().totalDuration())) < 0.05 + 1e-9; }, 5000),
             qPrintable(QStringLiteral("the preview shows a total of %1").arg(window->preView()->timeField()->text())));
    const double shown = shownTotal();
    QMHoverButton *exportButton = window->trackView()->editBar()->trackExportBtn();
    QVERIFY2(exportButton->isVisible() && exportButton->isEnabled(), "the timeline's export button is off");
    m_input->click(centre(exportButton));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([] { return visibleWidgetOfClass("QMAVExportWindow") != nullptr; }, 10000),
             "the export dialog did not open");
    auto *dialog = qobject_cast<QMAVExportWindow *>(visibleWidgetOfClass("QMAVExportWindow"));
    QVERIFY2(QTest::qWaitFor([dialog] { return inSight(dialog->exportBtn()); }, 5000), "the export dialog shows no export button");
    shot(QStringLiteral("export-dialog"));
    m_input->click(centre(dialog->exportBtn()));
    QVERIFY(m_input->waitIdle());
    QVERIFY2(QTest::qWaitFor([] { return visibleWidgetOfClass("QMAVExportProgressWindow") != nullptr; }, 10000),
             "the export progress window did not open");
    auto *progress = qobject_cast<QMAVExportProgressWindow *>(visibleWidgetOfClass("QMAVExportProgressWindow"));
    // The output path is read from the progress window while it is still open; the success view
    // may take up to two minutes.
    const QString output = progress->outputFilePath();
    QVERIFY2(QTest::qWaitFor([progress] { return progress->successView() && progress->successView()->isVisible(); }, 120000),
             "the export did not end in success");
    shot(QStringLiteral("exported"));

    const QJsonObject probe = ffprobe(output);
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    QJsonObject video, audio;
    // With several streams of one kind, the last one is checked.
    for (const QJsonValue &stream : streams) {
        const QJsonObject s = stream.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            video = s;
        else if (s.value(QStringLiteral("codec_type")).toString() == QLatin1String("audio"))
            audio = s;
    }
    QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    const int width = video.value(QStringLiteral("width")).toInt();
    const int height = video.value(QStringLiteral("height")).toInt();
    // The width over the height must be 16:9 within 0.01: 1920 × 1080 gives 1.7778.
    QVERIFY2(width > 0 && std::abs(double(width) / height - 16.0 / 9.0) < 0.01,
             qPrintable(QStringLiteral("the picture is %1x%2, not 16:9").arg(width).arg(height)));

    // A snapshot of the builder's project, which gives both the project's length and the pictures
    // to compare with.
    const QMAVRenderSnapshotPtr snapshot = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance(), {});
    QVERIFY(snapshot);
    // The file ends where the project does, with the sound that ends it: as long as the shown total.
    const double projectLength = snapshot->totalEnd();
    const double fileLength = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    // The file may differ from the project's end by one frame at 30 fps plus 0.03 s; against the
    // shown total, one twentieth more is allowed for the field's rounding.
    QVERIFY2(std::abs(fileLength - projectLength) <= 1.0 / 30 + 0.03,
             qPrintable(QStringLiteral("the file lasts %1 s, the project %2 s").arg(fileLength).arg(projectLength)));
    QVERIFY2(std::abs(fileLength - shown) <= 1.0 / 20 + 1.0 / 30 + 0.03,
             qPrintable(QStringLiteral("the file lasts %1 s, the preview shows %2 s").arg(fileLength).arg(shown)));
    const double videoLength = video.value(QStringLiteral("duration")).toString().toDouble();
    const double audioLength = audio.value(QStringLiteral("duration")).toString().toDouble();
    // The picture track must end within one frame of the project, and the sound within a frame
    // plus 0.03 s.
    QVERIFY2(std::abs(videoLength - projectLength) <= 1.0 / 30 + 1e-6 && std::abs(audioLength - projectLength) <= 1.0 / 30 + 0.03,
             qPrintable(QStringLiteral("pictures for %1 s and sound for %2 s of a %3 s project").arg(videoLength).arg(audioLength).arg(projectLength)));

    // The start, the middle and the end, and the middle of every layer's span over the picture.
    QList<double> times = {0.5, projectLength / 2, projectLength - 0.5};
    for (const QMTrackModelPtr &track : std::as_const(QMTrackManager::trackManager().tracklists())) {
        if (track->trackCode() == QMAVTrackCode::MainVideo || track->trackCode() == QMAVTrackCode::Audio)
            continue;
        for (const QMAVBaseItemPtr &item : std::as_const(*track).trackItems()) {
            const double middle = (seconds(item->startTime()) + seconds(item->endTime())) / 2;
            if (middle > 0.1 && middle < projectLength - 0.1)
                times.append(middle);
        }
    }
    // The three fixed times plus at least three layer middles.
    QVERIFY2(times.size() >= 3 + 3, "the exported project holds fewer than three layers over its picture");
    QMAVCompositor compositor;
    // Each time is taken as the picture of the file that shows it, composed at that picture's own time.
    const QStringList rate = video.value(QStringLiteral("r_frame_rate")).toString().split(QLatin1Char('/'));
    // The rate is a fraction: "30/1" gives 30 and "30000/1001" gives about 29.97; a missing or
    // zero denominator gives 0, which fails below.
    const double fps = rate.size() == 2 && rate.at(1).toDouble() > 0 ? rate.at(0).toDouble() / rate.at(1).toDouble() : 0;
    QVERIFY2(fps > 0, "the file names no frame rate");
    QList<int> frames;
    for (const double time : std::as_const(times))
        frames.append(int(std::floor(time * fps)));
    const QList<QImage> pictures = picturesOfFile(output, frames);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // The picture is composed at the frame's own time, 127 / 30 = 4.2333 s and not the 4.25 s
        // asked for, so both sides show the same moment.
        const double at = frames.at(i) / fps;
        const QImage &exported = pictures.at(i);
        QVERIFY2(!exported.isNull(), qPrintable(QStringLiteral("no picture at %1 s in the file").arg(at)));
        const QImage composed = compositor.compose(*snapshot, at, exported.size());
        const double difference = meanDifference(exported, composed);
        // A mean difference of 6 out of 255 per channel allows for compression while still
        // catching a missing or moved layer.
        QVERIFY2(difference < 6.0,
                 qPrintable(QStringLiteral("the picture at %1 s differs from the composed one by %2").arg(at).arg(difference)));
    }
    // OK on the success view closes the progress window, the last thing the export left open.
    m_input->click(centre(progress->successOKBtn()));
    QVERIFY(m_input->waitIdle());
}
