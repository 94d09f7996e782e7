/*
 * Exercises QMTrackView, the timeline panel that shows one header and one lane per track of the
 * shared track manager, under a ruler with a zoom slider and a playhead. Each test builds the view
 * through makeView after init has reset the engine builder and the track manager and made a
 * FakePlayerTimeSource the current player; cleanup undoes this in reverse. Tests drive the view in
 * several ways: they edit the manager's track list and call reloadData, click its buttons and
 * slider, send mouse and wheel events, and post NotificationCenter notifications. They then check
 * rows, zoom, content width, observer bookkeeping, playhead positions and drawn pixels. Dispatch
 * time runs scaled by 0.001, so delayed steps such as the start-up zoom step come due within a
 * test.
 */
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Widgets/QMCheckHoverButton.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMSlider.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/LogLines.h"
#include "TestSupport/TestEnvironment.h"
#include "Timeline/FakePlayerTimeSource.h"
#include "Timeline/QMEmptyLaneView.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTimeShaftView.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTimelineGeometry.h"
#include "Timeline/QMTrackHeaderView.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using G = QMTimelineGeometry;

namespace {

// Builds a CMTime at kEngineTimescale, so every time these tests make uses the engine's own
// timescale.
CMTime seconds(double s)
{
    return CMTimeMakeWithSeconds(s, kEngineTimescale);
}

// Builds a filter clip (filter type 1) placed at start seconds, whose time range runs from zero
// for length seconds; verifyEveryClipInside later reads its endTime.
QMAVBaseItemPtr filterItem(double start, double length)
{
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("filter_title_1"), 1, seconds(start));
    item->setTimeRange(CMTimeRangeMake(seconds(0), seconds(length)));
    return item;
}

// Same shape as filterItem, for an overlay clip of the named source.
QMAVBaseItemPtr overlayItem(double start, double length)
{
    auto item = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("overlay_snow"), seconds(start));
    item->setTimeRange(CMTimeRangeMake(seconds(0), seconds(length)));
    return item;
}

// The type code set here is what the view keys row height, header icon, mute button and lane
// choice on; for example, 5 gives a 32-point filter row.
QMTrackModelPtr track(quint64 type, const QList<QMAVBaseItemPtr> &items = {})
{
    auto model = std::make_shared<QMTrackModel>(QMAVTrackCode::None, 0, items);
    model->setTrackType(type);
    return model;
}

// Copies the list, inserts at row and replaces the whole list through the manager's edits, then
// rebuilds the manager's index. The view itself is not reloaded here, so callers follow with
// reloadData or build the view afterwards.
void insertTrack(int row, const QMTrackModelPtr &model)
{
    QList<QMTrackModelPtr> tracks = manager().tracklists();
    tracks.insert(row, model);
    manager().edits().replaceTracks(tracks);
    manager().reloadIndex();
}

// Receives the notifications the timeline posts.
class Recorder : public QObject
{
public:
    // Registers this object with the default NotificationCenter under name; each notification
    // posted under that name is appended to received, in posting order.
    explicit Recorder(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name,
                                                        [this](const Notification &n) { received.append(n); });
    }
    // Everything seen so far, oldest first; tests count and inspect it.
    QList<Notification> received;
};

// A clip view standing at @p x, whatever its item's start (as while it is dragged).
class StrayClip : public QMTrackClip
{
public:
    // Keeps the item and the x at which clipFrame reports the clip, so the frame can disagree with
    // the item's start time.
    StrayClip(QMAVBaseItemPtr item, double x) : m_item(std::move(item)), m_x(x) {}
    // No widget: clipPressPutsThePlayheadAtItsStart passes this clip to the view with only its
    // frame and item to go on.
    QWidget *clipWidget() override { return nullptr; }
    // A fixed 40 by 30 frame at m_x, whatever the item's start time.
    QRectF clipFrame() const override { return QRectF(m_x, 0, 40, 30); }
    QMAVBaseItemPtr clipItem() const override { return m_item; }
    QPointF dragStartScreenPoint() const override { return {}; }
    // The move and slide hooks do nothing, so anything the view asks of the clip leaves its frame
    // where it was.
    void setMovedLeftFrame(const QRectF &) override {}
    void setMovedFrame(const QRectF &) override {}
    void slideTo(const QRectF &) override {}

private:
    QMAVBaseItemPtr m_item;
    double m_x;
};

// The slider value after the start-up zoom step: 5.75 less 0.29, subtracted in float and widened,
// about 5.46. Tests compare the slider's doubleValue against it with ==, so they use this
// float-rounded value. The zoom then reads 6.2 − 5.46 ≈ 0.74 s per tick.
double startStepSlider()
{
    return double(5.75f - 0.29f);
}

} // namespace

// QtTest runs each private slot as a test, calling init before and cleanup after each one; a slot
// ending in _data supplies the rows its namesake runs once for.
class TestTrackView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Rows
    void rowsMatchTheDefaultTracks();
    void rowsFollowTheTrackList();
    void unknownTrackTypesShowEmptyLanes_data();
    void unknownTrackTypesShowEmptyLanes();
    void laneFactoryCellsAreReused();
    void headersShowTheirKind_data();
    void headersShowTheirKind();
    void muteButtonSwitchesTheEngineTrack_data();
    void muteButtonSwitchesTheEngineTrack();
    void muteStateSurvivesReloads();

    // Zoom and content width
    void startsAtTheStartZoomAndStepsOnce();
    void zoomButtonsStopAtTheEnds();
    void sliderSetsTheZoom();
    void knobReleaseBalancesTheContent();
    void zoomStepsKeepEveryClipInsideTheContent_data();
    void zoomStepsKeepEveryClipInsideTheContent();
    void addVideoFileWidensOnlyWhenNeeded_data();
    void addVideoFileWidensOnlyWhenNeeded();
    void widerViewWidensTheContent();
    void refusedZoomValues_data();
    void refusedZoomValues();

    // Playhead follow
    void observerIntervalFollowsTheZoom_data();
    void observerIntervalFollowsTheZoom();
    void observerIsRemovedBeforeANewOneIsAdded();
    void updatePlayerMovesTheObserverToTheCurrentPlayer();
    void updatePlayerAfterThePlayerWasDestroyed();
    void withoutAPlayerNothingIsObserved();
    void destroyedViewRemovesItsObserver();
    void playheadsFollowThePlayer();
    void skipToAPointMovesThePlayheadsAndLogsTheTime_data();
    void skipToAPointMovesThePlayheadsAndLogsTheTime();
    void zoomKeepsThePlayheadOverItsTime();
    void rulerDragMovesBothPlayheads_data();
    void rulerDragMovesBothPlayheads();
    void rulerClickSeeks_data();
    void rulerClickSeeks();
    void clipPressPutsThePlayheadAtItsStart_data();
    void clipPressPutsThePlayheadAtItsStart();

    // Notifications
    void projectLoadSetsTheZoomAndResetsThePlayheads_data();
    void projectLoadSetsTheZoomAndResetsThePlayheads();
    void projectLoadCancelsTheStartStep();
    void projectOpenBuildsTheRowsOnce_data();
    void projectOpenBuildsTheRowsOnce();
    void scrollingPostsTheVisibleFrame();
    void headersStayWhileTheLanesScrollSideways();

    // Drawing
    void rulerAndPlayheadPixels();

private:
    // Builds and shows the view at 1000 by 400. With waitForStartStep it waits until the start-up
    // step has set the slider, so a test begins at the stepped zoom of about 0.74 s per tick.
    QMTrackView *makeView(bool waitForStartStep = true);
    // Checks the shared zoom and width invariants after a named step; the name goes into every
    // failure message.
    void verifyEveryClipInside(const QString &step);

    // Made current in init and owned here, so cleanup can destroy it only after the view is gone.
    std::unique_ptr<FakePlayerTimeSource> m_player;
    // Guarded pointer: it becomes null when a test deletes the view itself, so the delete in
    // cleanup then does nothing.
    QPointer<QMTrackView> m_view;
};

// Each test starts from a fresh builder and track manager, with the manager's default tracks
// reloaded and the fake player current. The view attaches its time observer to that player when it
// is built.
void TestTrackView::init()
{
    setDispatchTimeScale(0.001);
    QMAVBuilder::resetSharedInstanceForTests();
    QMTrackManager::resetForTests();
    manager().reloadData();
    m_player = std::make_unique<FakePlayerTimeSource>();
    QMAVPlayerTimeSource::setCurrent(m_player.get());
}

// The view is deleted first, while the fake player still lives, so the view's observer removal
// reaches a live player. The current player is cleared before the manager and builder are reset
// and the dispatch scale goes back to 1.0.
void TestTrackView::cleanup()
{
    delete m_view;
    m_player.reset();
    QMAVPlayerTimeSource::setCurrent(nullptr);
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    setDispatchTimeScale(1.0);
}

QMTrackView *TestTrackView::makeView(bool waitForStartStep)
{
    // Created with no parent; the test reaches it only through m_view.
    m_view = loadForNib<QMTrackView>(nullptr);
    // A fixed size, so content widths and scroll ranges start from a known viewport.
    m_view->resize(1000, 400);
    m_view->show();
    // If the step never comes, only a warning is logged; the test goes on at the unstepped 0.45 s
    // per tick, and its own checks decide the outcome.
    if (waitForStartStep) {
        // The start-up zoom step runs 0.3 s (scaled) after construction.
        if (!QTest::qWaitFor([this] { return m_view->timeScaleView()->doubleValue() == startStepSlider(); }))
            qWarning("the start-up zoom step did not run");
    }
    return m_view;
}

// The invariants every zoom, resize, load or edit must keep: the view and the manager hold the
// same time scale, every lane and the ruler (less the header) are at least contentWidth wide, and
// each clip's end, mapped to lane x at the present scale, lies within contentWidth. QVERIFY2
// returns only from this helper, so callers check currentTestFailed afterwards.
void TestTrackView::verifyEveryClipInside(const QString &step)
{
    const double timeScale = m_view->timeScale();
    QVERIFY2(manager().timeScale() == timeScale, qPrintable(step));
    const double width = m_view->contentWidth();
    for (int row = 0; row < m_view->numberOfRowsInTableView(); ++row) {
        const QWidget *lane = m_view->laneViewAtRow(row);
        QVERIFY2(lane, qPrintable(step));
        QVERIFY2(lane->width() >= width, qPrintable(step));
    }
    // The ruler spans the header as well, so kHeaderWidth comes off its width before the
    // comparison.
    QVERIFY2(m_view->lineView()->width() - G::kHeaderWidth >= width, qPrintable(step));
    for (const QMTrackModelPtr &model : manager().tracklists()) {
        for (const QMAVBaseItemPtr &item : model->trackItems()) {
            // Every track is walked, not only the last clip of each, since a list's longest clip
            // need not be its last.
            const double end = CMTimeGetSeconds(item->endTime());
            const double x = G::laneXForTime(end, timeScale);
            QVERIFY2(x <= width, qPrintable(QStringLiteral("%1: clip end %2 s at x %3 beyond the content width %4 "
                                                           "(%5 s per tick)")
                                                .arg(step)
                                                .arg(end)
                                                .arg(x)
                                                .arg(width)
                                                .arg(timeScale)));
        }
    }
}

// ---- Rows ----------------------------------------------------------------------------

void TestTrackView::rowsMatchTheDefaultTracks()
{
    // The four default tracks come in type order 1, 2, 4, 3 (main video, overlay picture, text,
    // audio) with heights 62, 48, 32 and 32. Rows stack without gaps, so a row's y is the sum of
    // the heights above it; for example, row 2 starts at 62 + 48 = 110.
    makeView();
    QCOMPARE(manager().tracklists().size(), 4);
    QCOMPARE(m_view->numberOfRowsInTableView(), 4);

    const QList<quint64> types{1, 2, 4, 3};
    const QList<int> heights{62, 48, 32, 32};
    int y = 0;
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(m_view->trackAtRow(row), manager().tracklists().at(row));
        QCOMPARE(m_view->trackAtRow(row)->trackType(), types.at(row));
        const QRect rect = m_view->rowRect(row);
        QCOMPARE(rect.y(), y);
        QCOMPARE(rect.height(), heights.at(row));
        y += heights.at(row);

        // Each header sits at x 0, 64 points wide, level with its row.
        auto *header = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(row));
        QVERIFY(header);
        QCOMPARE(header->trackItem(), manager().tracklists().at(row));
        QCOMPARE(header->geometry(), QRect(0, rect.y(), 64, heights.at(row)));

        // With no lane factory set, each lane is an empty lane starting at x 64, with height equal
        // to its row and width equal to contentWidth rounded up.
        auto *lane = qobject_cast<QMEmptyLaneView *>(m_view->laneViewAtRow(row));
        QVERIFY(lane);
        QCOMPARE(lane->trackItem(), manager().tracklists().at(row));
        QCOMPARE(lane->x(), 64);
        QCOMPARE(lane->y(), rect.y());
        QCOMPARE(lane->height(), heights.at(row));
        QCOMPARE(lane->width(), int(std::ceil(m_view->contentWidth())));
    }
}

void TestTrackView::rowsFollowTheTrackList()
{
    makeView();
    // A filter track added later becomes row 1, 32 points high; the others move down.
    insertTrack(1, track(5));
    m_view->reloadData();
    QCOMPARE(m_view->numberOfRowsInTableView(), 5);
    // After the insert, the new 32-point filter row at index 1 pushes the 48, 32 and 32 rows down.
    const QList<int> heights{62, 32, 48, 32, 32};
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(m_view->rowRect(row).height(), heights.at(row));
        QCOMPARE(m_view->trackAtRow(row), manager().tracklists().at(row));
        QCOMPARE(qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(row))->trackItem(),
                 manager().tracklists().at(row));
    }
    QCOMPARE(m_view->trackAtRow(1)->trackType(), quint64(5));

    // Removing it again brings back four rows, with the 48-point overlay-picture row at index 1
    // once more.
    QList<QMTrackModelPtr> fewer = manager().tracklists();
    fewer.removeAt(1);
    manager().edits().replaceTracks(fewer);
    m_view->reloadData();
    QCOMPARE(m_view->numberOfRowsInTableView(), 4);
    QCOMPARE(m_view->rowRect(1).height(), 48);
    // Headers of removed rows leave the table's children only once the event loop has run, hence
    // QTRY rather than a plain compare.
    QTRY_COMPARE(m_view->tableView()->findChildren<QMTrackHeaderView *>().size(), 4);
}

// Each row gives a type code and whether the lane factory is asked about it. Only 7 reaches the
// factory, which returns null for it; 0, 8 and 1000000 never reach it. In every case the row ends
// up with an empty lane.
void TestTrackView::unknownTrackTypesShowEmptyLanes_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<bool>("factoryAsked");

    QTest::newRow("zero") << quint64(0) << false;
    QTest::newRow("transition code, no lane made") << quint64(7) << true;
    QTest::newRow("eight") << quint64(8) << false;
    QTest::newRow("far outside") << quint64(1000000) << false;
}

void TestTrackView::unknownTrackTypesShowEmptyLanes()
{
    QFETCH(quint64, type);
    QFETCH(bool, factoryAsked);

    makeView();
    QList<quint64> asked;
    // A lane factory that knows the six track kinds and nothing else.
    m_view->setLaneFactory([&asked](QWidget *, const QMTrackModelPtr &model, QWidget *parent) -> QWidget * {
        // Records each type the view asks about, then builds plain widgets only for codes 1 to 6.
        asked.append(model->trackType());
        if (model->trackType() >= 1 && model->trackType() <= 6)
            return new QWidget(parent);
        return nullptr;
    });
    // The odd track goes in as row 2 and carries a 4-second filter clip, so the row is not empty
    // of items.
    insertTrack(2, track(type, {filterItem(0, 4)}));
    m_view->reloadData();

    QCOMPARE(m_view->numberOfRowsInTableView(), 5);
    QCOMPARE(asked.contains(type), factoryAsked);
    auto *lane = qobject_cast<QMEmptyLaneView *>(m_view->laneViewAtRow(2));
    QVERIFY(lane);
    QCOMPARE(lane->width(), int(std::ceil(m_view->contentWidth())));
    // The unknown row takes the 62-point height, and its header gets no icon and a hidden mute
    // button.
    QCOMPARE(m_view->rowRect(2).height(), 62);
    auto *header = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(2));
    QVERIFY(header);
    QVERIFY(header->iconName().isEmpty());
    QVERIFY(header->musicBtn()->isHidden());
    // The known kinds got their lanes from the factory.
    for (int row : {0, 1, 3, 4})
        QVERIFY(!qobject_cast<QMEmptyLaneView *>(m_view->laneViewAtRow(row)));
    // Zooming and reloading with the odd row in place stays sound.
    m_view->timeActionForZoomout();
    m_view->timeActionForZoomin();
    QVERIFY(qobject_cast<QMEmptyLaneView *>(m_view->laneViewAtRow(2)));
}

void TestTrackView::laneFactoryCellsAreReused()
{
    // The factory returns any cell it is handed for reuse and counts the fresh ones; the first
    // reload makes four, one per default row.
    makeView();
    int made = 0;
    m_view->setLaneFactory([&made](QWidget *reusable, const QMTrackModelPtr &, QWidget *parent) -> QWidget * {
        if (reusable)
            return reusable;
        ++made;
        return new QWidget(parent);
    });
    m_view->reloadData();
    QCOMPARE(made, 4);
    // A QPointer per lane, so the end can see when a replaced cell has been destroyed.
    QList<QPointer<QWidget>> lanes;
    for (int row = 0; row < 4; ++row)
        lanes.append(m_view->laneViewAtRow(row));

    m_view->timeActionForZoomout(); // reloads
    m_view->reloadData();
    // The count is still 4 after a zoom step and a reload: every old cell came back to the same
    // row, resized to the new content width.
    QCOMPARE(made, 4);
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(m_view->laneViewAtRow(row), lanes.at(row).data());
        QCOMPARE(m_view->laneViewAtRow(row)->width(), int(std::ceil(m_view->contentWidth())));
    }

    // Replaced cells go away once the event loop runs.
    m_view->setLaneFactory(nullptr);
    // With the factory cleared, the view falls back to empty lanes; the old factory cells go only
    // once the event loop runs, so QTRY waits for that.
    m_view->reloadData();
    QVERIFY(qobject_cast<QMEmptyLaneView *>(m_view->laneViewAtRow(0)));
    QTRY_VERIFY(!lanes.at(0));
}

// Icon name and mute button per type code: only main video (1) and audio (3) carry the button, and
// an unknown code gets an empty icon name.
void TestTrackView::headersShowTheirKind_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("muteButton");

    QTest::newRow("main video") << quint64(1) << "trackNameVideo" << true;
    QTest::newRow("overlay picture") << quint64(2) << "trackNameVideo" << false;
    QTest::newRow("audio") << quint64(3) << "trackNameSound" << true;
    QTest::newRow("text") << quint64(4) << "trackNameText" << false;
    QTest::newRow("filter") << quint64(5) << "trackNameFilters" << false;
    QTest::newRow("overlay") << quint64(6) << "trackNameOverlay" << false;
    QTest::newRow("unknown") << quint64(42) << "" << false;
}

// Each row replaces the whole list with a single track of its type and reads the header at row 0;
// the button always starts Off.
void TestTrackView::headersShowTheirKind()
{
    QFETCH(quint64, type);
    QFETCH(QString, icon);
    QFETCH(bool, muteButton);

    makeView();
    manager().edits().replaceTracks({track(type)});
    m_view->reloadData();
    auto *header = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(0));
    QVERIFY(header);
    QCOMPARE(header->iconName(), icon);
    QCOMPARE(header->musicBtn()->isVisible(), muteButton);
    QCOMPARE(header->musicBtn()->state(), int(QMCheckHoverButton::Off));
}

// engineTrack is the engine track a mute must reach: 1 for main video and 11 for audio.
void TestTrackView::muteButtonSwitchesTheEngineTrack_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<int>("itemTrackId"); // -1: no items; else the id the items come with
    QTest::addColumn<int>("engineTrack");

    QTest::newRow("empty main video track") << quint64(1) << -1 << 1;
    QTest::newRow("empty audio track") << quint64(3) << -1 << 11;
    // Whatever ids the items bring (an older file), the track's engine track is the row's own.
    QTest::newRow("main video track with items") << quint64(1) << 7 << 1;
    QTest::newRow("audio track with items") << quint64(3) << 12 << 11;
}

// The button goes through the edit class: the track's Mute, its engine
// track and the project's changed flag move together.
void TestTrackView::muteButtonSwitchesTheEngineTrack()
{
    QFETCH(quint64, type);
    QFETCH(int, itemTrackId);
    QFETCH(int, engineTrack);

    makeView();
    QList<QMAVBaseItemPtr> items;
    // Items are made only when itemTrackId is set. The first carries that id and the second
    // carries 99, so neither matches the row's engine track.
    if (itemTrackId >= 0) {
        // Items of the track's kind (their files need not exist).
        const auto itemOfKind = [type](double start) -> QMAVBaseItemPtr {
            const QUrl url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.m4a"));
            if (type == 3)
                return QMAVAudioItem::initWithAssetURL_atTime(url, seconds(start));
            return QMAVPhotoItem::initWithAssetURL_atTime(url, seconds(start));
        };
        QMAVBaseItemPtr first = itemOfKind(0);
        first->setTrackID(itemTrackId);
        QMAVBaseItemPtr second = itemOfKind(5);
        second->setTrackID(99);
        items = {first, second};
    }
    manager().edits().replaceTracks({track(type, items)});
    // Cleared here, so only the click can set the project's changed flag.
    manager().setProjectChange(false);
    m_view->reloadData();
    auto *header = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(0));
    QVERIFY(header);
    QMCheckHoverButton *button = header->musicBtn();

    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    // Not muted before the click, so the checks below show the click's own effect.
    QVERIFY(!builder.isAudioTrackMuted(engineTrack));
    // One click mutes everything together: the button is On, the track's Mute is set, the project
    // is marked changed, the engine track is muted and each item is silenced in the builder.
    // consistencyFaults lists any disagreement among these.
    button->click();
    QCOMPARE(button->state(), int(QMCheckHoverButton::On));
    QVERIFY(manager().tracklists().at(0)->Mute());
    QVERIFY(manager().projectChange());
    QVERIFY(builder.isAudioTrackMuted(engineTrack));
    for (const QMAVBaseItemPtr &item : items)
        QVERIFY(builder.isItemSilenced(*item));
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
    // A second click reverses each of them.
    button->click();
    QCOMPARE(button->state(), int(QMCheckHoverButton::Off));
    QVERIFY(!manager().tracklists().at(0)->Mute());
    QVERIFY(!builder.isAudioTrackMuted(engineTrack));
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
}

void TestTrackView::muteStateSurvivesReloads()
{
    // In the default list, row 3 is the audio track; its click mutes engine track 11.
    makeView();
    auto *audioHeader = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(3));
    QCOMPARE(audioHeader->trackItem()->trackType(), quint64(3));
    audioHeader->musicBtn()->click();
    QVERIFY(QMAVBuilder::sharedInstance().isAudioTrackMuted(11));
    QVERIFY(audioHeader->trackItem()->Mute());

    // Zoom steps reload the table; a filter track added moves the audio row down.
    m_view->timeActionForZoomout();
    // addTrack(Filter, 1) puts a filter row at index 1, so the audio track moves to row 4 and the
    // text track to row 3.
    QVERIFY(manager().edits().addTrack(QMAVTrackCode::Filter, 1));
    m_view->reloadData();
    auto *moved = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(4));
    QCOMPARE(moved->trackItem()->trackType(), quint64(3));
    // The moved audio header still shows On and the main video header shows Off: the state follows
    // each track across the reload, not the header widget that showed it before.
    QCOMPARE(moved->musicBtn()->state(), int(QMCheckHoverButton::On));
    auto *main = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(0));
    QCOMPARE(main->musicBtn()->state(), int(QMCheckHoverButton::Off));
    // The header reused at row 3 for the text track shows no button.
    QVERIFY(qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(3))->musicBtn()->isHidden());
}

// ---- Zoom and content width ----------------------------------------------------------------

void TestTrackView::startsAtTheStartZoomAndStepsOnce()
{
    // Without waiting, the construction values can be read: 0.45 s per tick, the slider at 5.75
    // (6.2 − 5.75 = 0.45) on a 0.2 to 6.0 range, and the observer attached at 1/6 s.
    makeView(false);
    QCOMPARE(m_view->timeScale(), 0.45);
    QCOMPARE(manager().timeScale(), 0.45);
    QCOMPARE(m_view->timeScaleView()->doubleValue(), 5.75);
    QCOMPARE(m_view->timeScaleView()->minValue(), 0.2);
    QCOMPARE(m_view->timeScaleView()->maxValue(), 6.0);
    QCOMPARE(m_player->lastInterval, CMTimeMake(1, 6));

    // After the delayed step the slider reads about 5.46 and the zoom 6.2 minus that, about 0.74 s
    // per tick, shared with the manager.
    QTRY_COMPARE(m_view->timeScaleView()->doubleValue(), startStepSlider());
    QCOMPARE(m_view->timeScale(), 6.2 - startStepSlider());
    QCOMPARE(manager().timeScale(), m_view->timeScale());

    // Slider and ruler show the same zoom: 0.74 s per tick, a label every
    // 5 s, standing at its time, and the knob 91 % of the way
    // towards the "+" end, where the zoom is finest.
    QCOMPARE(m_view->lineView()->lineScale(), m_view->timeScale());
    QStringList labels;
    // Collects the labelled marks over the first 64 + 16 × 12 points; at this zoom only those at
    // 0, 5 and 10 s carry labels.
    for (const QMTimeLineView::Mark &mark : QMTimeLineView::marksForRange(0, 64 + 12 * 16, m_view->timeScale())) {
        if (!mark.label.isEmpty())
            labels.append(mark.label);
    }
    QCOMPARE(labels, (QStringList{"00:00:00", "00:00:05", "00:00:10"}));
    QMSlider *slider = m_view->timeScaleView();
    // The knob and the centres of the minus and plus buttons, in the view's coordinates; the knob
    // must lie nearer the plus button.
    const double knob = slider->mapTo(m_view, slider->pointForValue(slider->doubleValue()).toPoint()).x();
    const double minus = m_view->zoomOutBtn()->mapTo(m_view, m_view->zoomOutBtn()->rect().center()).x();
    const double plus = m_view->zoomInBtn()->mapTo(m_view, m_view->zoomInBtn()->rect().center()).x();
    QVERIFY(minus < plus);
    QVERIFY(qAbs(plus - knob) < qAbs(knob - minus));
    // The fraction of the slider's travel from 0.2 to 6.0: (5.46 − 0.2) / 5.8 ≈ 0.91, checked
    // within 0.01.
    const double along = (slider->pointForValue(slider->doubleValue()).x() - slider->pointForValue(0.2).x())
                         / (slider->pointForValue(6.0).x() - slider->pointForValue(0.2).x());
    QVERIFY(qAbs(along - (startStepSlider() - 0.2) / 5.8) < 0.01);
    // It ran once.
    QVERIFY(DispatchPump::runDelaysUpTo(30.0));
    QCOMPARE(m_view->timeScaleView()->doubleValue(), startStepSlider());
}

void TestTrackView::zoomButtonsStopAtTheEnds()
{
    makeView();
    // "+" gives fewer seconds per tick, up to the slider's high end (0.2 s per tick).
    double previous = m_view->timeScale();
    // Thirty clicks pin the slider at 6.0. Every step moves the zoom one way only and keeps the
    // manager, the view and timeScaleForSliderValue in agreement.
    for (int i = 0; i < 30; ++i) {
        m_view->zoomInBtn()->click();
        QVERIFY(m_view->timeScale() <= previous);
        previous = m_view->timeScale();
        QCOMPARE(manager().timeScale(), m_view->timeScale());
        QCOMPARE(m_view->timeScale(), G::timeScaleForSliderValue(m_view->timeScaleView()->doubleValue()));
    }
    QCOMPARE(m_view->timeScaleView()->doubleValue(), 6.0);
    // Checked with a tolerance, since 6.2 − 6.0 in double is not exactly 0.2.
    QVERIFY(qAbs(m_view->timeScale() - 0.2) < 1e-12);

    // "−" gives more seconds per tick, down to the slider's low end (6.0 s per tick).
    for (int i = 0; i < 30; ++i) {
        m_view->zoomOutBtn()->click();
        QVERIFY(m_view->timeScale() >= previous);
        previous = m_view->timeScale();
    }
    // At the low end the slider reads 0.2 and the view, the manager and the ruler all read exactly
    // 6.0 s per tick.
    QCOMPARE(m_view->timeScaleView()->doubleValue(), 0.2);
    QCOMPARE(m_view->timeScale(), 6.0);
    QCOMPARE(manager().timeScale(), 6.0);
    QCOMPARE(m_view->lineView()->lineScale(), 6.0);
}

void TestTrackView::sliderSetsTheZoom()
{
    makeView();
    QMSlider *slider = m_view->timeScaleView();
    // A click at the pixel for 3.0. Pixel rounding lets the value land within 0.2 of that;
    // wherever it lands, the zoom is 6.2 minus it, so exactly 3.0 would give 3.2 s per tick.
    const QPoint point = slider->pointForValue(3.0).toPoint();
    QTest::mouseClick(slider, Qt::LeftButton, {}, point);
    QVERIFY(qAbs(slider->doubleValue() - 3.0) < 0.2);
    QCOMPARE(m_view->timeScale(), 6.2 - slider->doubleValue());
    QCOMPARE(manager().timeScale(), m_view->timeScale());
    QCOMPARE(m_view->lineView()->lineScale(), m_view->timeScale());
}

void TestTrackView::knobReleaseBalancesTheContent()
{
    makeView();
    // An overlay clip ending at 500.5 s, the longest of any track, decides the extent the balance
    // returns to.
    insertTrack(1, track(6, {overlayItem(0, 500.5)}));
    m_view->reloadData();
    m_view->growContentForClipEnd(4000); // a wide extent the balance gives up again
    QVERIFY(m_view->totalTime() > 4000);

    QMSlider *slider = m_view->timeScaleView();
    const QPoint point = slider->pointForValue(4.0).toPoint();
    Recorder stripsReload(NotificationNames::NotifacationTrackScrollEnd);
    // The press marks a zoom change in progress in the manager. The release clears it and balances
    // the content back to 500.5 s, and a scroll-end notice tells the strips to load again.
    QTest::mousePress(slider, Qt::LeftButton, {}, point);
    QVERIFY(manager().nowTimeScaleChange());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, point);
    QVERIFY(!manager().nowTimeScaleChange());

    // QTRY, so the balance may land after the release returns.
    QTRY_COMPARE(m_view->totalTime(), 500.5);
    // The film strips, left blank while the knob moved, load again as after a scroll.
    QVERIFY(!stripsReload.received.isEmpty());
    QCOMPARE(m_view->contentWidth(), G::contentWidthForTotalTime(500.5, m_view->timeScale()));
    verifyEveryClipInside(QStringLiteral("balance"));
}

// Each row is a list of steps — "out", "in", "balance", "narrower", "wider", "slider:v",
// "add:start:length" and "grow:end" — parsed by the test. loaded says whether a project-load
// notice is posted before the steps.
void TestTrackView::zoomStepsKeepEveryClipInsideTheContent_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("steps");

    const QStringList out10(10, QStringLiteral("out"));
    const QStringList in10(10, QStringLiteral("in"));
    QTest::newRow("to the finest zoom") << true << out10 + out10 + out10;
    QTest::newRow("to the widest zoom") << true << in10 + in10 + in10;
    QTest::newRow("there and back") << true << out10 + in10 + in10 + out10;
    QTest::newRow("slider jumps and balances")
        << true
        << QStringList{"slider:0.2", "balance", "slider:6.0", "balance", "slider:3.0", "out", "balance", "in"};
    QTest::newRow("resizes between steps")
        << true << QStringList{"narrower", "out", "wider", "in", "narrower", "balance", "wider", "out", "out"};
    // The add steps place a 5 s clip at 4000 s and a 7200 s clip at 10 s, both ending past every
    // clip already there.
    QTest::newRow("clips added between steps")
        << true << QStringList{"out", "out", "add:4000:5", "in", "add:10:7200", "out", "out", "out", "balance"};
    QTest::newRow("drops widen the content") << true << QStringList{"grow:900", "in", "grow:20", "out", "out"};
    QTest::newRow("project present before the view, never loaded") << false << out10 + in10 + in10;
}

void TestTrackView::zoomStepsKeepEveryClipInsideTheContent()
{
    QFETCH(bool, loaded);
    QFETCH(QStringList, steps);

    // Clips of every length; on the filter track the longest one is not the last of the list.
    insertTrack(1, track(5, {filterItem(0, 3599.9), filterItem(100, 5), filterItem(30.25, 0.5)}));
    // An overlay clip ending at 612.5 s.
    insertTrack(2, track(6, {overlayItem(12.5, 600)}));
    // The tracks are in place before the view exists, so construction alone must size the content
    // for them.
    makeView();
    verifyEveryClipInside(QStringLiteral("construction"));
    // Failures inside the helper only return from it, so the test stops here itself.
    if (QTest::currentTestFailed())
        return;
    if (loaded) {
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::OpenFileRelaodTrackView);
        QCOMPARE(m_view->timeScale(), 3.1); // an hour's project opens at the loaded zoom, as any other
        verifyEveryClipInside(QStringLiteral("load"));
    }

    for (const QString &step : steps) {
        // Splitting on ':' splits the step's arguments from its name; a bare name gives a single
        // part.
        const QStringList parts = step.split(QLatin1Char(':'));
        if (step == QLatin1String("out")) {
            m_view->timeActionForZoomout();
        } else if (step == QLatin1String("in")) {
            m_view->timeActionForZoomin();
        } else if (step == QLatin1String("balance")) {
            m_view->itemActionForZoomBalance();
        } else if (step == QLatin1String("narrower")) {
            m_view->resize(500, 300);
            // processEvents lets the resize reach the layout before the checks read widths.
            QCoreApplication::processEvents();
        } else if (step == QLatin1String("wider")) {
            m_view->resize(2400, 300);
            QCoreApplication::processEvents();
        } else if (parts.first() == QLatin1String("slider")) {
            // Sets the slider's value directly, then calls timeScaleValueChange so the view
            // applies it.
            m_view->timeScaleView()->setDoubleValue(parts.at(1).toDouble());
            m_view->timeScaleValueChange();
        } else if (parts.first() == QLatin1String("add")) {
            const QMAVBaseItemPtr added = filterItem(parts.at(1).toDouble(), parts.at(2).toDouble());
            // placeAt adds the clip at its own start through the manager's edits; reloadData then
            // shows it.
            QVERIFY(manager().edits().placeAt(added, added->startTime()));
            m_view->reloadData();
        } else if (parts.first() == QLatin1String("grow")) {
            // Posts the add-file notice with the given end as AddMaxTime, as the drop steps do.
            NotificationCenter::defaultCenter().postNotificationName(
                NotificationNames::NotificationAddVideoFile, {}, {{NotificationKeys::AddMaxTime, parts.at(1).toDouble()}});
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        verifyEveryClipInside(step);
        if (QTest::currentTestFailed())
            return;
        // Beyond the clip checks, the content is never narrower than the visible lane area.
        QVERIFY(m_view->contentWidth() >= m_view->scrollView()->viewport()->width() - G::kHeaderWidth);
    }
}

// AddMaxTime arrives as any QVariant. Values that convert to a number beyond the present extent
// widen the content; non-numbers, negatives, a missing key and ends already covered leave it.
void TestTrackView::addVideoFileWidensOnlyWhenNeeded_data()
{
    QTest::addColumn<QVariant>("addMaxTime");
    QTest::addColumn<bool>("widens");

    // The content already reaches 200 ticks past a clip ending at 500 s.
    QTest::newRow("short clip") << QVariant(1.5) << false;
    QTest::newRow("needs fewer ticks than there are") << QVariant(440.0) << false;
    QTest::newRow("the same end") << QVariant(500.0) << false;
    QTest::newRow("long clip") << QVariant(900.0) << true;
    // A whole number and numeric text convert to seconds as well.
    QTest::newRow("whole number") << QVariant(qint64(3600)) << true;
    QTest::newRow("number as text") << QVariant(QStringLiteral("1200")) << true;
    QTest::newRow("not a number") << QVariant(QStringLiteral("end")) << false;
    QTest::newRow("negative") << QVariant(-900.0) << false;
    QTest::newRow("missing") << QVariant() << false;
}

void TestTrackView::addVideoFileWidensOnlyWhenNeeded()
{
    QFETCH(QVariant, addMaxTime);
    QFETCH(bool, widens);

    makeView();
    // Sets the extent to the end plus 200 ticks, about 500 + 200 × 0.74 ≈ 648 s at the stepped
    // zoom. Ends of 440 s and 500 s already fit within that; 900 s does not.
    m_view->growContentForClipEnd(500.0);
    QCOMPARE(m_view->totalTime(), 500.0 + 200 * m_view->timeScale());
    const double totalBefore = m_view->totalTime();
    const double widthBefore = m_view->contentWidth();
    QVariantMap info;
    if (addMaxTime.isValid())
        info.insert(NotificationKeys::AddMaxTime, addMaxTime);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationAddVideoFile, {}, info);

    if (!widens) {
        QCOMPARE(m_view->totalTime(), totalBefore);
        QCOMPARE(m_view->contentWidth(), widthBefore);
        return;
    }
    const double end = addMaxTime.toDouble();
    QCOMPARE(m_view->totalTime(), end + 200 * m_view->timeScale());
    QCOMPARE(m_view->contentWidth(), G::contentWidthForTotalTime(m_view->totalTime(), m_view->timeScale()));
    QCOMPARE(m_view->laneViewAtRow(0)->width(), int(std::ceil(m_view->contentWidth())));
    // The table is wide enough for the header plus the lane x of the new end.
    QVERIFY(m_view->tableView()->width() >= 64 + G::laneXForTime(end, m_view->timeScale()));
}

void TestTrackView::widerViewWidensTheContent()
{
    makeView();
    m_view->resize(3000, 400);
    // QTRY, because the viewport grows only once the layout has run.
    QTRY_VERIFY(m_view->scrollView()->viewport()->width() > 2900);
    // The visible lane area is the viewport less the 64-point header. With short default content
    // the content width equals it exactly, and totalTime covers the time that width stands for.
    const double visible = m_view->scrollView()->viewport()->width() - 64.0;
    QCOMPARE(m_view->contentWidth(), visible);
    QVERIFY(m_view->totalTime() >= G::timeForLaneWidth(visible, m_view->timeScale()) - 1e-9);
    QCOMPARE(m_view->laneViewAtRow(1)->width(), int(std::ceil(visible)));
    QCOMPARE(m_view->tableView()->width(), 64 + int(std::ceil(visible)));
}

// An applied value of 0 marks a refused value, which leaves the zoom as it was. Finite positive
// values out of range clamp to the slider's limits of 0.2 and 6.0.
void TestTrackView::refusedZoomValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("applied"); // 0: refused, the zoom stays

    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative") << -2.0 << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
    QTest::newRow("below the range") << 0.01 << 0.2;
    QTest::newRow("above the range") << 60.0 << 6.0;
}

void TestTrackView::refusedZoomValues()
{
    QFETCH(double, value);
    QFETCH(double, applied);

    makeView();
    const double before = m_view->timeScale();
    m_view->setTimeScale(value);
    // Either way the manager matches the view, and contentWidth stays finite even after NaN or
    // infinity.
    QCOMPARE(m_view->timeScale(), applied == 0.0 ? before : applied);
    QCOMPARE(manager().timeScale(), m_view->timeScale());
    QVERIFY(std::isfinite(m_view->contentWidth()));
}

// ---- Playhead follow --------------------------------------------------------------------------

void TestTrackView::observerIntervalFollowsTheZoom_data()
{
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<int>("rate");

    QTest::newRow("finest") << 0.2 << 6;
    QTest::newRow("start") << 0.45 << 6;
    QTest::newRow("loaded") << 3.1 << 4;
    QTest::newRow("slider at 5") << 6.2 - 5.0 << 5;
    QTest::newRow("widest") << 6.0 << 1;
}

void TestTrackView::observerIntervalFollowsTheZoom()
{
    QFETCH(double, timeScale);
    QFETCH(int, rate);

    makeView();
    m_view->setTimeScale(timeScale);
    // setTimeScale attaches again at the new rate, leaving a single live observer: the one the
    // view records.
    QCOMPARE(m_player->lastInterval, CMTimeMake(1, rate));
    QCOMPARE(m_player->liveObservers(), 1);
    QVERIFY(m_player->isLive(m_view->playerObserver()));

    // "updatePlayer" attaches again at the rate of the present zoom.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    QCOMPARE(m_player->lastInterval, CMTimeMake(1, rate));
}

void TestTrackView::observerIsRemovedBeforeANewOneIsAdded()
{
    // Zoom out, zoom in, setTimeScale, updatePlayer and a project load each attach again.
    makeView();
    m_view->timeActionForZoomout();
    m_view->timeActionForZoomin();
    m_view->setTimeScale(2.5);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::OpenFileRelaodTrackView);

    QCOMPARE(m_player->maxLiveObservers, 1);
    QCOMPARE(m_player->liveObservers(), 1);
    QCOMPARE(m_player->unknownRemoveCount, 0);
    // There is one removal fewer than adds: every token but the live one was removed.
    // unknownRemoveCount 0 means no removal named a token the player never gave.
    QCOMPARE(m_player->removeCount, m_player->addCount - 1);
    // Every add after the first follows the removal of the token before it.
    const QStringList &events = m_player->events;
    // At least 1 + 5 × 2 = 11 events: the first add, then a remove and an add for each of the five
    // steps above.
    QVERIFY(events.size() >= 11);
    QCOMPARE(events.first(), QStringLiteral("add 1"));
    // The event at each odd index must remove the token added just before it, for example "add 1"
    // then "remove 1", and the next event must be an add.
    for (int i = 1; i < events.size(); i += 2) {
        const quint64 previous = events.at(i - 1).section(QLatin1Char(' '), 1).toULongLong();
        QCOMPARE(events.at(i), QStringLiteral("remove %1").arg(previous));
        QVERIFY(events.at(i + 1).startsWith(QLatin1String("add ")));
    }
}

void TestTrackView::updatePlayerMovesTheObserverToTheCurrentPlayer()
{
    makeView();
    FakePlayerTimeSource second;
    // A second fake is made current; updatePlayer moves the observer from the first player to it.
    QMAVPlayerTimeSource::setCurrent(&second);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    QCOMPARE(m_player->liveObservers(), 0);
    QCOMPARE(second.liveObservers(), 1);
    QVERIFY(second.isLive(m_view->playerObserver()));

    // Only the current player moves the playhead.
    m_player->playTo(seconds(40));
    // Playing the old player to 40 s leaves the playhead at 0.
    QCOMPARE(m_view->playheadTime(), 0.0f);
    second.playTo(seconds(2));
    QVERIFY(qAbs(m_view->playheadTime() - 2.0f) < 1e-3f);
    QMAVPlayerTimeSource::setCurrent(m_player.get());
    // Making the first player current again takes the observer off the second.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    QCOMPARE(second.liveObservers(), 0);
}

void TestTrackView::updatePlayerAfterThePlayerWasDestroyed()
{
    makeView();
    QVERIFY(m_player->liveObservers() == 1);
    // Destroying the fake clears the current player, as the next line checks; the zoom after it
    // has no player to detach from or attach to.
    m_player.reset();
    QCOMPARE(QMAVPlayerTimeSource::current(), nullptr);
    m_view->timeActionForZoomout(); // no player: nothing to remove or add, no crash

    FakePlayerTimeSource next;
    QMAVPlayerTimeSource::setCurrent(&next);
    // The new player gets exactly one observer and no removal of a token it never gave, so the old
    // player's token is not sent to it.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    QCOMPARE(next.liveObservers(), 1);
    QCOMPARE(next.unknownRemoveCount, 0);
    next.playTo(seconds(3));
    QVERIFY(qAbs(m_view->playheadTime() - 3.0f) < 1e-3f);
    // Deleting the view detaches from the new player; m_view becomes null, so the delete in
    // cleanup does nothing.
    delete m_view;
    QCOMPARE(next.liveObservers(), 0);
}

void TestTrackView::withoutAPlayerNothingIsObserved()
{
    // The fake still exists but is not current. The view attaches nothing and records kNoObserver,
    // and a zoom adds nothing to the fake.
    QMAVPlayerTimeSource::setCurrent(nullptr);
    makeView();
    QCOMPARE(m_view->playerObserver(), QMAVPlayerTimeSource::kNoObserver);
    m_view->timeActionForZoomout();
    QCOMPARE(m_player->addCount, 0);

    QMAVPlayerTimeSource::setCurrent(m_player.get());
    // Once the fake is current, updatePlayer attaches at the interval for the present zoom.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    QCOMPARE(m_player->liveObservers(), 1);
    QCOMPARE(m_player->lastInterval, G::observerInterval(m_view->timeScale()));
}

void TestTrackView::destroyedViewRemovesItsObserver()
{
    makeView();
    QCOMPARE(m_player->liveObservers(), 1);
    // Deleting the view detaches its observer from the player.
    delete m_view;
    QCOMPARE(m_player->liveObservers(), 0);
    m_player->playTo(seconds(5)); // nothing left to call
}

void TestTrackView::playheadsFollowThePlayer()
{
    makeView();
    // At 1.0 s per tick, 7.5 s is 7.5 ticks of 12 points past the 64-point header, so the centre
    // is at 64 + 90 = 154.
    m_view->setTimeScale(1.0);
    m_player->playTo(seconds(7.5));
    QVERIFY(qAbs(m_view->playheadTime() - 7.5f) < 1e-4f);
    QMTimeShaftView *line = m_view->timeShaftView();
    QMTimeShaftView *handle = m_view->lineView()->timeShaftView();
    QCOMPARE(line->centreX(), 64.0 + 7.5 * 12.0);
    QCOMPARE(handle->centreX(), line->centreX());
    // The line over the tracks is 2 points wide and as tall as the table; the ruler's handle is 5
    // wide and shares its centre.
    QCOMPARE(line->width(), 2);
    QCOMPARE(handle->width(), 5);
    QCOMPARE(line->height(), m_view->tableView()->height());
}

// Lane x converts to seconds as x × timeScale / 12. For example, 120 × 0.45 / 12 = 4.5, and 37 ×
// 3.1 / 12 ≈ 9.558, logged as 9.56. The logged line holds the time with two decimals inside fixed
// text.
void TestTrackView::skipToAPointMovesThePlayheadsAndLogsTheTime_data()
{
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<double>("laneX");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("logged");
    QTest::newRow("x 120 at 0.45 s a tick") << 0.45 << 120.0 << 4.5 << QStringLiteral(" 时间 4.50   ");
    QTest::newRow("time zero") << 1.0 << 0.0 << 0.0 << QStringLiteral(" 时间 0.00   ");
    QTest::newRow("x 37 at 3.1 s a tick") << 3.1 << 37.0 << 37.0 * 3.1 / 12.0 << QStringLiteral(" 时间 9.56   ");
}

void TestTrackView::skipToAPointMovesThePlayheadsAndLogsTheTime()
{
    QFETCH(double, timeScale);
    QFETCH(double, laneX);
    QFETCH(double, seconds);
    QFETCH(QString, logged);
    makeView();
    m_view->setTimeScale(timeScale);
    // Opens an empty log, so the messages read afterwards are this test's alone.
    const QString log = LogLines::openEmptyLog(QStringLiteral("timeline-skip"));
    // What a clip view posts at the release of a click at lane x.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationTimeShaftSkip, QVariant(),
                                                             {{NotificationKeys::SkipTrackTimePoint, laneX}});
    QVERIFY2(qAbs(m_view->playheadTime() - float(seconds)) < 1e-4f, qPrintable(QString::number(m_view->playheadTime())));
    // Both playheads sit at the header width plus the lane x.
    QCOMPARE(m_view->timeShaftView()->centreX(), 64.0 + laneX);
    QCOMPARE(m_view->lineView()->timeShaftView()->centreX(), 64.0 + laneX);
    QVERIFY2(LogLines::messages(log).contains(logged), qPrintable(LogLines::messages(log).join('|')));
}

void TestTrackView::zoomKeepsThePlayheadOverItsTime()
{
    makeView();
    m_player->playTo(seconds(7.5));
    // Twelve zoom-outs, then thirteen zoom-ins. After each step the playhead still reads 7.5 s
    // within 1e-3, and the handle and line centres agree.
    for (int i = 0; i < 25; ++i) {
        if (i < 12)
            m_view->timeActionForZoomout();
        else
            m_view->timeActionForZoomin();
        QVERIFY2(qAbs(m_view->playheadTime() - 7.5f) < 1e-3f, qPrintable(QString::number(m_view->playheadTime())));
        QCOMPARE(m_view->lineView()->timeShaftView()->centreX(), m_view->timeShaftView()->centreX());
    }
    // Time zero stays at time zero: never left of x = 64.
    m_player->playTo(seconds(0));
    m_view->timeActionForZoomout();
    QCOMPARE(m_view->timeShaftView()->centreX(), 64.0);
}

// ---- Notifications ---------------------------------------------------------------------------------

void TestTrackView::projectLoadSetsTheZoomAndResetsThePlayheads_data()
{
    QTest::addColumn<double>("projectEnd"); // 0: an empty project, as a new one is
    QTest::addColumn<double>("zoomBefore");
    // Whatever the project's length and the zoom before, a load shows 3.1 s per tick.
    QTest::newRow("empty") << 0.0 << 0.45;
    QTest::newRow("90 s") << 90.0 << 0.45;
    QTest::newRow("12 s, zoomed out before") << 12.0 << 6.0;
    QTest::newRow("two hours, zoomed in before") << 7200.0 << 0.2;
}

void TestTrackView::projectLoadSetsTheZoomAndResetsThePlayheads()
{
    QFETCH(double, projectEnd);
    QFETCH(double, zoomBefore);
    makeView();
    // Sets the zoom before, a playhead at 5 s, and a filter track as long as the project, or an
    // empty one for 0.
    m_view->setTimeScale(zoomBefore);
    m_player->playTo(seconds(5));
    insertTrack(1, track(5, projectEnd > 0 ? QList<QMAVBaseItemPtr>{filterItem(0, projectEnd)}
                                           : QList<QMAVBaseItemPtr>{}));

    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::OpenFileRelaodTrackView);
    const double zoom = m_view->timeScale();
    // A load sets 3.1 s per tick, puts the slider at 6.2 − 3.1, sets the ruler's scale and the
    // observer interval to match, and shows the five rows.
    QCOMPARE(zoom, 3.1);
    QCOMPARE(manager().timeScale(), zoom);
    QVERIFY(qAbs(m_view->timeScaleView()->doubleValue() - (6.2 - zoom)) < 1e-12);
    QCOMPARE(m_view->lineView()->lineScale(), zoom);
    QCOMPARE(m_player->lastInterval, G::observerInterval(zoom));
    QCOMPARE(m_view->numberOfRowsInTableView(), 5);
    QCOMPARE(m_view->trackAtRow(1)->trackType(), quint64(5));
    // The playheads go to time zero only after the delay.
    QVERIFY(qAbs(m_view->playheadTime() - 5.0f) < 1e-3f);
    QTRY_COMPARE(m_view->playheadTime(), 0.0f);
    QCOMPARE(m_view->timeShaftView()->centreX(), 64.0);
    // The handle is 5 points wide, so its left edge at time zero is at 64 − 2.5.
    QCOMPARE(m_view->lineView()->timeShaftView()->originX(), 64.0 - 2.5);
}

void TestTrackView::projectLoadCancelsTheStartStep()
{
    makeView(false);
    // A document opened right at start-up, before the start step ran.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::OpenFileRelaodTrackView);
    QVERIFY(DispatchPump::runDelaysUpTo(30.0)); // past the start step's delay
    // Had the start step run after the load, the zoom would read about 0.74; it stays at 3.1.
    QCOMPARE(m_view->timeScale(), 3.1);
    QCOMPARE(manager().timeScale(), 3.1);
}

// Three ways the opened tracks and the load notice can reach the view; each must rebuild the rows
// exactly once.
void TestTrackView::projectOpenBuildsTheRowsOnce_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("a project file opened") << QStringLiteral("open");
    QTest::newRow("the tracks, then the load notice") << QStringLiteral("tracks first");
    QTest::newRow("the load notice, then the tracks") << QStringLiteral("notice first");
}

void TestTrackView::projectOpenBuildsTheRowsOnce()
{
    QFETCH(QString, order);
    makeView();
    const QList<QMTrackModelPtr> opened{track(1), track(5, {filterItem(0, 40), filterItem(60, 5)}),
                                        track(6, {overlayItem(12.5, 600)}), track(4), track(3)};
    // Each opened track's index is set to its row, as the manager's own list has it.
    for (int row = 0; row < opened.size(); ++row)
        opened.at(row)->setIndexItem(row);
    // The rows' rebuild counter before the open; only the difference is checked.
    const int before = m_view->rows().rebuilds();
    const auto postLoadNotice = [] {
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::OpenFileRelaodTrackView);
    };
    if (order == QLatin1String("open")) {
        // A project file is written in a temporary directory at kFirstRatio and opened through the
        // manager.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("opened.ve"));
        QVERIFY(QMProjectFile::write(path, QMProjectFile::kFirstRatio, opened));
        QVERIFY(manager().openFile(path));
    } else if (order == QLatin1String("tracks first")) {
        manager().edits().replaceTracks(opened);
        postLoadNotice();
    } else {
        postLoadNotice();
        manager().edits().replaceTracks(opened);
    }
    // One open, one build of the rows; they show the opened tracks at the loaded zoom.
    QCOMPARE(m_view->rows().rebuilds() - before, 1);
    QCOMPARE(m_view->timeScale(), 3.1);
    const QList<QMTrackModelPtr> tracks = manager().tracklists();
    QCOMPARE(tracks.size(), opened.size());
    QCOMPARE(m_view->numberOfRowsInTableView(), int(tracks.size()));
    for (int row = 0; row < tracks.size(); ++row) {
        QCOMPARE(m_view->trackAtRow(row), tracks.at(row));
        QCOMPARE(m_view->trackAtRow(row)->trackType(), opened.at(row)->trackType());
    }
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
    // The order name labels any failure in the shared checks.
    verifyEveryClipInside(order);
}

void TestTrackView::scrollingPostsTheVisibleFrame()
{
    // The frame is the timeline view's own, in its window's coordinates.
    QWidget host;
    host.resize(1100, 500);
    makeView();
    // The view sits at 30, 20 inside a 1100 by 500 host, so the posted frame carries that offset.
    m_view->setParent(&host);
    m_view->setGeometry(30, 20, 1000, 400);
    host.show();
    // Content for a 2000 s clip, so the horizontal bar has range to scroll.
    m_view->growContentForClipEnd(2000);
    Recorder recorder(NotificationNames::NotifacationTrackScrollEnd);
    QScrollBar *bar = m_view->scrollView()->horizontalScrollBar();
    QVERIFY(bar->maximum() > 100);
    bar->setValue(100);

    // One scroll posts exactly one notice. It comes from the scroll view and carries the frame as
    // "{{x, y}, {w, h}}" text.
    QCOMPARE(recorder.received.size(), 1);
    const Notification &n = recorder.received.first();
    QCOMPARE(n.object.value<QObject *>(), m_view->scrollView());
    QCOMPARE(n.userInfo.value(NotificationKeys::newFrame).toString(),
             QStringLiteral("{{30, 20}, {%1, %2}}").arg(m_view->width()).arg(m_view->height()));
    // The ruler scrolls with the table.
    QCOMPARE(m_view->lineView()->x(), -100);
}

void TestTrackView::headersStayWhileTheLanesScrollSideways()
{
    makeView();
    // Short enough to scroll up and down, wide enough content to scroll sideways.
    m_view->resize(1000, 170);
    m_view->growContentForClipEnd(2000);
    QWidget *viewport = m_view->scrollView()->viewport();
    QScrollBar *across = m_view->scrollView()->horizontalScrollBar();
    QScrollBar *down = m_view->scrollView()->verticalScrollBar();
    // QTRY, since the scroll ranges follow the layout.
    QTRY_VERIFY(across->maximum() > 300);
    QTRY_VERIFY(down->maximum() > 10);
    const int rows = m_view->numberOfRowsInTableView();
    QVERIFY(rows >= 2);
    // A widget's top-left corner in the view's coordinates.
    const auto at = [this](const QWidget *w) { return w->mapTo(m_view, QPoint(0, 0)); };
    QList<QPoint> headers, lanes;
    for (int row = 0; row < rows; ++row) {
        headers << at(m_view->headerViewAtRow(row));
        lanes << at(m_view->laneViewAtRow(row));
    }
    // Sends a wheel event at (300, 20) inside the viewport with the given angle delta; with 120
    // per notch, −480 across is four notches.
    const auto wheel = [viewport](QPoint delta) {
        const QPointF inside(300, 20);
        QWheelEvent event(inside, viewport->mapToGlobal(inside), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };

    // Sideways: the lanes go left, every header stays where it was and stays on top.
    wheel(QPoint(-480, 0));
    QTRY_VERIFY(across->value() > 0);
    const int dx = across->value();
    // Each header stays at its starting point while its lane moves left by dx.
    for (int row = 0; row < rows; ++row) {
        QWidget *header = m_view->headerViewAtRow(row);
        QCOMPARE(at(header), headers.at(row));
        QCOMPARE(at(m_view->laneViewAtRow(row)), lanes.at(row) - QPoint(dx, 0));
        const QPoint centre = header->rect().center();
        QWidget *hit = m_view->childAt(header->mapTo(m_view, centre));
        // Only headers inside the viewport are hit-tested. At their centre the topmost widget must
        // be the header or one of its children, so scrolled lanes never cover it.
        if (header->isVisibleTo(m_view) && viewport->rect().contains(header->mapTo(viewport, centre)))
            QVERIFY2(hit == header || header->isAncestorOf(hit), qPrintable(QStringLiteral("row %1: header hidden").arg(row)));
    }

    // Up and down: headers and lanes move together.
    wheel(QPoint(0, -120));
    QTRY_VERIFY(down->value() > 0);
    const int dy = down->value();
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(at(m_view->headerViewAtRow(row)), headers.at(row) - QPoint(0, dy));
        QCOMPARE(at(m_view->laneViewAtRow(row)), lanes.at(row) - QPoint(dx, dy));
    }

    // Back to the left edge: where they began.
    across->setValue(0);
    // Scrolling back sideways restores x but keeps the vertical offset dy.
    for (int row = 0; row < rows; ++row)
        QCOMPARE(at(m_view->headerViewAtRow(row)), headers.at(row) - QPoint(0, dy));
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TestTrackView::rulerAndPlayheadPixels()
{
    // Draws at 1.0 s per tick with the playhead at 5 s. Ticks fall every 12 points from x 64, the
    // long ones on every fifth tick: 124, and 184 for the tenth, while 196 is the eleventh and
    // short.
    makeView();
    m_view->setTimeScale(1.0);
    m_view->setPlayheadTime(5.0f); // centre at x = 124, the fifth tick
    const QImage image = m_view->grab().toImage();
    // The ruler's rows begin below the toolbar, and the table's rows below the ruler.
    const int ruler = QMTrackView::kToolBarHeight;
    const int table = ruler + QMTimeLineView::kRulerHeight;
    // Colours are converted to RGB, so they compare equal to the RGB constants below.
    auto pixel = [&image](int x, int y) { return image.pixelColor(x, y).toRgb(); };
    const QColor grey(170, 170, 170);
    const QColor background(24, 24, 24);
    const QColor playhead(80, 110, 181);

    QCOMPARE(pixel(70, ruler + 3), background);
    // Ticks hang above the base line (2 points from the bottom): 3 points, 5 at every fifth.
    QCOMPARE(pixel(76, ruler + 35 - 2 - 1), grey);
    QCOMPARE(pixel(76, ruler + 35 - 2 - 3), grey);
    QCOMPARE(pixel(76, ruler + 35 - 2 - 4), background);
    // Ticks are one pixel wide: 76 carries one and 77 is clear.
    QCOMPARE(pixel(77, ruler + 35 - 2 - 1), background);
    QCOMPARE(pixel(184, ruler + 35 - 2 - 5), grey);
    QCOMPARE(pixel(196, ruler + 35 - 2 - 5), background);
    // The base line runs 2 points above the ruler's bottom, from time zero on; inside the header
    // at x 30 it is absent.
    QCOMPARE(pixel(300, ruler + 35 - 2), grey);
    QCOMPARE(pixel(30, ruler + 35 - 2), background); // the base line starts at time zero

    // The handle in the ruler and the line over the tracks share their centre.
    QCOMPARE(pixel(124, ruler + 5), playhead);
    // The 2-point line covers x 123 and 124; 126 is clear.
    QCOMPARE(pixel(123, table + 20), playhead);
    QCOMPARE(pixel(124, table + 20), playhead);
    QCOMPARE(pixel(126, table + 20), background);
    QCOMPARE(pixel(300, table + 20), background);
}

// The handle is pressed at its centre, then moved by moveBy. The drag stops at time zero, x 64,
// and without clips the handle does not move at all.
void TestTrackView::rulerDragMovesBothPlayheads_data()
{
    QTest::addColumn<bool>("withClip");
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<double>("expectedCentre");

    QTest::newRow("right by 60 points") << true << 60 << 64.0 + 60.0;
    QTest::newRow("left of time zero stops at zero") << true << -200 << 64.0;
    QTest::newRow("without clips nothing moves") << false << 60 << 64.0;
}

void TestTrackView::rulerDragMovesBothPlayheads()
{
    QFETCH(bool, withClip);
    QFETCH(int, moveBy);
    QFETCH(double, expectedCentre);

    if (withClip)
        insertTrack(1, track(5, {filterItem(0, 30)}));
    makeView();
    m_view->reloadData();
    QMTimeLineView *ruler = m_view->lineView();
    QMTimeShaftView *handle = ruler->timeShaftView();
    QCOMPARE(handle->centreX(), 64.0);

    const QPoint press(int(handle->centreX()), 20);
    // Sends mouse events straight to the ruler, with the global position mapped from the ruler.
    auto send = [ruler](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), QPointF(ruler->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(ruler, &event);
    };
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(m_view->isDraggingPlayhead());
    // Two moves, halfway and then all the way, so the drag passes through a middle position.
    send(QEvent::MouseMove, press + QPoint(moveBy / 2, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, press + QPoint(moveBy, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(handle->centreX(), expectedCentre);
    send(QEvent::MouseButtonRelease, press + QPoint(moveBy, 0), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!m_view->isDraggingPlayhead());

    QCOMPARE(handle->centreX(), expectedCentre);
    QCOMPARE(m_view->timeShaftView()->centreX(), handle->centreX());
    // Time from the centre: 60 points at about 0.74 s per tick is 5 ticks, about 3.7 s.
    const float expectedTime = float(m_view->timeScale() * (expectedCentre - 64.0) / 12.0);
    QVERIFY(qAbs(m_view->playheadTime() - expectedTime) < 1e-4f);

    // A press and release on the handle without a move leaves the playhead where it is.
    const QPoint onHandle(int(handle->centreX()), 20);
    send(QEvent::MouseButtonPress, onHandle, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, onHandle, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!m_view->isDraggingPlayhead());
    QCOMPARE(handle->centreX(), expectedCentre);
}

// 64 + 12 × 19 = 292 is 19 ticks past zero, 19 s at 1.0 s per tick. x 20 lies left of time zero
// and stops at 64.
void TestTrackView::rulerClickSeeks_data()
{
    QTest::addColumn<bool>("withClip");
    QTest::addColumn<int>("clickX");
    QTest::addColumn<double>("expectedCentre");

    QTest::newRow("a click moves the playhead there") << true << 64 + 12 * 19 << 64.0 + 12 * 19;
    QTest::newRow("left of time zero stops at zero") << true << 20 << 64.0;
    QTest::newRow("without clips nothing moves") << false << 64 + 12 * 19 << 64.0;
}

void TestTrackView::rulerClickSeeks()
{
    QFETCH(bool, withClip);
    QFETCH(int, clickX);
    QFETCH(double, expectedCentre);

    if (withClip)
        insertTrack(1, track(5, {filterItem(0, 30)}));
    makeView();
    m_view->setTimeScale(1.0);
    m_view->reloadData();
    QMTimeLineView *ruler = m_view->lineView();
    QMTimeShaftView *handle = ruler->timeShaftView();
    QCOMPARE(handle->centreX(), 64.0);

    auto send = [ruler](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), QPointF(ruler->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(ruler, &event);
    };
    const QPoint click(clickX, 20);
    send(QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!m_view->isDraggingPlayhead());
    QCOMPARE(handle->centreX(), expectedCentre);
    QCOMPARE(m_view->timeShaftView()->centreX(), expectedCentre);
    const float expectedTime = float((expectedCentre - 64.0) / 12.0);
    QVERIFY(qAbs(m_view->playheadTime() - expectedTime) < 1e-4f);

    // A drag after the click carries the playhead on from the click.
    send(QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, click + QPoint(24, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, click + QPoint(24, 0), Qt::LeftButton, Qt::NoButton);
    // 24 points is two more ticks, so 21 s with a clip present; without clips the handle stays at
    // 64.
    QCOMPARE(handle->centreX(), withClip ? expectedCentre + 24 : 64.0);
}

// viewX is where the stray clip reports itself. The playhead must go to the item's start whatever
// that x is, including a start of 1/3 s with the clip reported at x 0.
void TestTrackView::clipPressPutsThePlayheadAtItsStart_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("viewX");

    QTest::newRow("the view where its start lies") << 7.5 << G::laneXForTime(7.5, 1.0);
    QTest::newRow("the view moved away by a drag") << 7.5 << 300.0;
    QTest::newRow("a start between two points") << 1.0 / 3.0 << 0.0;
}

void TestTrackView::clipPressPutsThePlayheadAtItsStart()
{
    QFETCH(double, start);
    QFETCH(double, viewX);

    const QMAVBaseItemPtr item = filterItem(start, 4);
    insertTrack(1, track(5, {item}));
    makeView();
    m_view->setTimeScale(1.0);
    m_view->reloadData();

    // The drop's commands selected the clip; the lane's report moves the playhead and selects nothing again.
    QMTrackManager::trackManager().commands().select(item);
    // Counts selectionChanged from here on, after the clip is already selected.
    QSignalSpy selections(&QMTrackManager::trackManager().commands(), &QMTimelineCommands::selectionChanged);
    StrayClip clip(item, viewX);
    // Reports a press on the stray clip. The view keeps the item selected without emitting
    // selectionChanged, and puts the playhead at its start within 1e-5 s.
    m_view->trackTableCellVie_checkView(nullptr, &clip);
    QCOMPARE(m_view->selectedItem(), item);
    QCOMPARE(selections.count(), 0);
    QVERIFY2(qAbs(m_view->playheadTime() - float(CMTimeGetSeconds(item->startTime()))) < 1e-5f,
             qPrintable(QString::number(m_view->playheadTime())));
}

OVRIN_TEST_MAIN(TestTrackView)
#include "tst_QMTrackView.moc"
