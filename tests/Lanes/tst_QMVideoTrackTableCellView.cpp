#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Widgets/QMMenu.h"
#include "TestSupport/MenuLook.h"
#include "Widgets/QMMenuItem.h"
#include "Utils/AppSettings.h"
#include "Lanes/LaneMenuSteps.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMLaneCells.h"
#include "Lanes/QMTransforTrackView.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMVideoTrackTableCellView.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReTransitionEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"
#include "Timeline/ShownTimeline.h"

#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

// The track model, the builder and the lanes agree (QMTrackView::consistencyFaults).
#define VERIFY_CONSISTENT(view)                                                                              \
    do {                                                                                                     \
        const QStringList faults_ = (view)->consistencyFaults();                                             \
        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join(QStringLiteral("; "))));                         \
    } while (false)

namespace {

class EditRecorder : public QObject
{
public:
    explicit EditRecorder(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name,
                                                        [this](const Notification &n) { received.append(n); });
    }
    QList<Notification> received;
};

QMAVBaseItemPtr photo(const QString &path, double start, double length)
{
    auto item = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(path), CMTimeMakeWithSeconds(start, 600));
    item->setTimeRange(CMTimeRangeMake(CMTimeMake(0, 600), CMTimeMakeWithSeconds(length, 600)));
    return item;
}

void sendLaneMouse(QWidget *target, QEvent::Type type, const QPointF &local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

/** A pointer event at a screen point, sent to @p target (which may move meanwhile). */
void sendMouseAtScreen(QWidget *target, QEvent::Type type, const QPointF &screen, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(screen), screen, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

/**
 * Selects the clip of @p grab, rests on its edge at @p edgeX (the zone must
 * show @p arrow), presses there and drags to @p toX, the button still held.
 */
void dragClipEdge(QMDragView *grab, double edgeX, double toX, int arrow)
{
    sendLaneMouse(grab, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(grab, QEvent::MouseButtonRelease, QPointF(20, 20), Qt::LeftButton, Qt::NoButton);
    sendLaneMouse(grab, QEvent::MouseMove, QPointF(edgeX, 20), Qt::NoButton, Qt::NoButton);
    QCOMPARE(grab->arrowType(), arrow);
    sendLaneMouse(grab, QEvent::MouseButtonPress, QPointF(edgeX, 20), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(grab, QEvent::MouseMove, QPointF(edgeX + 1, 20), Qt::NoButton, Qt::LeftButton);
    sendLaneMouse(grab, QEvent::MouseMove, QPointF(toX, 20), Qt::NoButton, Qt::LeftButton);
}

} // namespace

class TestVideoLane : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropsAppendTheFirstFileOnly();
    void filesThatDoNotOpenAreNeverAdded();
    void transitionDropsOnTheClipUnderThePoint();
    void dragRightPastHalfWidthsSwapsNeighbours();
    void clickAndDragBackLeaveTheProjectAsItWas();
    void deleteRemovesOnlyTheClipAskedForAndClosesTheGap();
    void rightEdgeTrimKeepsFollowersAttachedAndWritesTheItem();
    void leftEdgeTrimOfAPictureWritesItsLength();
    void pressSelectsDoubleClickEditsOnce();
    void muteEntryShowsAndFlipsTheItemsState();
    void menuCopyPasteAndSplitActOnTheClip();
    void separatingSoundlessVideoPostsNothing();
    void badgeSelectionAndDelete();
    void placeholderDragOffersItsTrackUntilTheDragEnds();
    void clickOnEmptyLaneSpaceClearsTheSelection();
    void clipMenusHoldTheirEntries_data();
    void clipMenusHoldTheirEntries();
    void menusHaveTheLanesLook();

private:
    QMVideoTrackTableCellView *lane() const
    {
        return qobject_cast<QMVideoTrackTableCellView *>(m_view->laneViewAtRow(0));
    }
    QMTrackModelPtr mainTrack() const { return manager().tracklists().value(0); }
    void drop(const QStringList &paths, const QPointF &lanePoint);
    void useItems(const QList<QMAVBaseItemPtr> &items);

    QTemporaryDir m_dir;
    QString m_video;
    QString m_silentVideo;
    QString m_image;
    QPointer<QMTrackView> m_view;
};

void TestVideoLane::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_video = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("clip.mp4"), Qt::red, 2.0);
    m_silentVideo = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("silent.mp4"), Qt::blue, 2.0,
                                              QSize(160, 120), false);
    m_image = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("still.png"), Qt::green);
    QVERIFY(!m_video.isEmpty() && !m_silentVideo.isEmpty() && !m_image.isEmpty());
    // The menus' entries are found by their English titles.
    AppSettings::readEnglishLang();
}

void TestVideoLane::init()
{
    m_view = ShownTimeline::show(QSize(900, 300));
    QVERIFY(m_view);
    m_view->reloadData();
    QVERIFY(lane());
}

void TestVideoLane::cleanup()
{
    ShownTimeline::takeDown(m_view);
}

void TestVideoLane::drop(const QStringList &paths, const QPointF &lanePoint)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    QDragEnterEvent enter(lanePoint.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane(), &enter);
    QDropEvent dropped(lanePoint, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane(), &dropped);
    delete data;
}

void TestVideoLane::useItems(const QList<QMAVBaseItemPtr> &items)
{
    for (const QMAVBaseItemPtr &item : items)
        QVERIFY(manager().edits().placeMain(item));
    m_view->reloadData();
    QCOMPARE(lane()->trackItems().size(), items.size());
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::dropsAppendTheFirstFileOnly()
{
    EditRecorder sure(NotificationNames::NtificationSureExport);
    EditRecorder added(NotificationNames::NotificationAddVideoFile);
    drop({m_video, m_image, m_silentVideo}, QPointF(400, 10));
    QCOMPARE(mainTrack()->trackItems().size(), 1);
    const QMAVBaseItemPtr video = mainTrack()->trackItems().first();
    QVERIFY(std::dynamic_pointer_cast<QMAVVideoItem>(video));
    QCOMPARE(video->startTime().convertScale(600).value, 0);
    QVERIFY(video->isRegistered());
    QCOMPARE(lane()->trackItems().size(), 1);
    QCOMPARE(lane()->trackItems().first()->x(), 0.0);
    QCOMPARE(added.received.size(), 1);
    QCOMPARE(added.received.first().userInfo.value(NotificationKeys::AddMaxTime).toDouble(),
             CMTimeGetSeconds(video->endTime()));
    QVERIFY(manager().projectChange());

    // A picture dropped after it starts at the video's end and lasts 4 s; it posts no widening.
    drop({m_image}, QPointF(10, 10));
    QCOMPARE(mainTrack()->trackItems().size(), 2);
    const QMAVBaseItemPtr still = mainTrack()->trackItems().at(1);
    QVERIFY(std::dynamic_pointer_cast<QMAVPhotoItem>(still));
    QCOMPARE(still->startTime().convertScale(600).value, video->endTime().convertScale(600).value);
    QCOMPARE(still->timeRange().duration.convertScale(600).value, 2400);
    QCOMPARE(added.received.size(), 1);
    QCOMPARE(sure.received.size(), 2);
    // The engine's main track, the model and the lane agree.
    QCOMPARE(QMAVBuilder::sharedInstance().mainTrackItems().size(), size_t(2));
    QCOMPARE(QMAVBuilder::sharedInstance().mainTrackItems().at(1), still);
    QCOMPARE(lane()->trackItems().at(1)->x(), lane()->trackItems().at(0)->frame().right());
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::filesThatDoNotOpenAreNeverAdded()
{
    const QString broken = m_dir.filePath(QStringLiteral("broken.mp4"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no video at all");
    file.close();
    EditRecorder added(NotificationNames::NotificationAddVideoFile);
    EditRecorder sure(NotificationNames::NtificationSureExport);
    drop({broken}, QPointF(10, 10));
    QCOMPARE(mainTrack()->trackItems().size(), 0);
    QCOMPARE(QMAVBuilder::sharedInstance().mainTrackItems().size(), size_t(0));
    QCOMPARE(lane()->trackItems().size(), 0);
    QCOMPARE(added.received.size(), 0);
    // A refused drop turns nothing on: the export button hears of done drops only.
    QCOMPARE(sure.received.size(), 0);
}

void TestVideoLane::transitionDropsOnTheClipUnderThePoint()
{
    useItems({photo(m_image, 0, 10), photo(m_image, 10, 10), photo(m_image, 20, 10)});
    const auto entity = std::dynamic_pointer_cast<QMReTransitionEntity>(
        QMPlistHelper::instance().getItemWithType_sourceIndex(QMAVTrackCode::Transition, 1));
    QVERIFY(entity);
    QVERIFY(entity->transitionType() != 0);
    const QString placeholder = m_dir.filePath(QMPlistHelper::placeholderFileName(QMAVTrackCode::Transition, 1));
    QFile(placeholder).open(QIODevice::WriteOnly);

    // On empty lane space nothing changes; on the second clip (x 120–240) that clip gets it.
    drop({placeholder}, QPointF(600, 10));
    drop({placeholder}, QPointF(130, 10));
    const auto first = std::dynamic_pointer_cast<QMAVPhotoItem>(mainTrack()->trackItems().at(0));
    const auto second = std::dynamic_pointer_cast<QMAVPhotoItem>(mainTrack()->trackItems().at(1));
    QCOMPARE(first->transitionType(), 0);
    QCOMPARE(second->transitionType(), int(entity->transitionType()));
    auto *view = qobject_cast<QMWatermarkTrackView *>(lane()->trackItems().at(1));
    QVERIFY(view->hasTransforView());
    QCOMPARE(view->transforView()->frame().x(), 120.0 - 30.0);

    // A placeholder naming no template changes nothing.
    const QString bad = m_dir.filePath(QStringLiteral("7-999.transition"));
    QFile(bad).open(QIODevice::WriteOnly);
    drop({bad}, QPointF(10, 10));
    QCOMPARE(first->transitionType(), 0);

    // The last clip takes one too and shows its badge.
    const auto last = std::dynamic_pointer_cast<QMAVPhotoItem>(mainTrack()->trackItems().last());
    QCOMPARE(last->transitionType(), 0);
    drop({placeholder}, QPointF(lane()->trackItems().last()->frame().x() + 10, 10));
    QCOMPARE(last->transitionType(), int(entity->transitionType()));
    QVERIFY(qobject_cast<QMWatermarkTrackView *>(lane()->trackItems().last())->hasTransforView());
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::dragRightPastHalfWidthsSwapsNeighbours()
{
    // Widths 100 and 60 at 1 s per tick.
    const QMAVBaseItemPtr a = photo(m_image, 0, 100.0 / 12.0);
    const QMAVBaseItemPtr b = photo(m_image, 100.0 / 12.0, 60.0 / 12.0);
    const QMAVBaseItemPtr c = photo(m_image, 160.0 / 12.0, 3.0);
    useItems({a, b, c});
    QMBasicTrackView *clip = lane()->trackItems().at(0);
    QMDragView *grab = clip->dragView();
    // Screen points: the dragged clip moves under the pointer when it swaps.
    const QPointF start = grab->mapToGlobal(QPointF(50, 20));
    auto move = [&](double dx) {
        sendMouseAtScreen(grab, QEvent::MouseMove, start + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton);
    };
    sendMouseAtScreen(grab, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    move(2);
    QVERIFY(m_view->isDraggingClip());
    // 80 points is not yet past half of 100 + 60.
    move(80);
    QCOMPARE(mainTrack()->trackItems().first(), a);
    move(81);
    QCOMPARE(mainTrack()->trackItems(), (QList<QMAVBaseItemPtr>{b, a, c}));
    VERIFY_CONSISTENT(m_view);
    QCOMPARE(QMAVBuilder::sharedInstance().mainTrackItems().at(0), b);
    QCOMPARE(lane()->trackItems().at(0)->x(), 0.0);
    QCOMPARE(lane()->trackItems().at(1)->x(), 60.0);
    // The origin moved by 80: the next swap (with c, halves of 100 and 36 = 68) needs more than 68 from there.
    move(80 + 68);
    QCOMPARE(mainTrack()->trackItems().at(1), a);
    move(80 + 69);
    QCOMPARE(mainTrack()->trackItems(), (QList<QMAVBaseItemPtr>{b, c, a}));
    VERIFY_CONSISTENT(m_view);
    sendMouseAtScreen(grab, QEvent::MouseButtonRelease, start + QPointF(150, 0), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!m_view->isDraggingClip());
    QVERIFY(manager().projectChange());
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::clickAndDragBackLeaveTheProjectAsItWas()
{
    const QMAVBaseItemPtr a = photo(m_image, 0, 5);
    const QMAVBaseItemPtr b = photo(m_image, 5, 5);
    const QMAVBaseItemPtr c = photo(m_image, 10, 5);
    // Told apart by their sound, so that another order is another project.
    a->setVolume(0.2);
    b->setVolume(0.4);
    useItems({a, b, c});
    QMDragView *grab = lane()->trackItems().at(0)->dragView();
    // The first click selects the clip; from there on nothing may change.
    sendLaneMouse(grab, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(grab, QEvent::MouseButtonRelease, QPointF(20, 20), Qt::LeftButton, Qt::NoButton);
    manager().setProjectChange(false);
    const QByteArray before = projectArchive();
    const quint64 count = manager().edits().editCount();
    const auto verifyUnchanged = [&](const char *step) {
        QVERIFY2(projectArchive() == before, step);
        QVERIFY2(!manager().projectChange(), step);
        QVERIFY2(manager().edits().editCount() == count, step);
        QCOMPARE(mainTrack()->trackItems(), (QList<QMAVBaseItemPtr>{a, b, c}));
        QCOMPARE(lane()->trackItems().at(0)->frameWidth(), 60.0);
        VERIFY_CONSISTENT(m_view);
    };

    // Clicks with and without a pixel of jitter, in the middle and on the right edge.
    for (const double x : {20.0, 58.0}) {
        grab = lane()->trackItems().at(0)->dragView();
        sendLaneMouse(grab, QEvent::MouseMove, QPointF(x, 20), Qt::NoButton, Qt::NoButton);
        for (const double jitter : {0.0, 1.0}) {
            sendLaneMouse(grab, QEvent::MouseButtonPress, QPointF(x, 20), Qt::LeftButton, Qt::LeftButton);
            sendLaneMouse(grab, QEvent::MouseMove, QPointF(x + jitter, 20), Qt::NoButton, Qt::LeftButton);
            sendLaneMouse(grab, QEvent::MouseButtonRelease, QPointF(x + jitter, 20), Qt::LeftButton, Qt::NoButton);
            verifyUnchanged(x == 20.0 ? "a click in the clip changed the project" : "a click on its edge changed the project");
        }
    }

    // A move past both neighbours (two swaps), then back to where it began.
    grab = lane()->trackItems().at(0)->dragView();
    const QPointF start = grab->mapToGlobal(QPointF(20, 20));
    // The pointer rests in the middle first: a press in the edge zone trims.
    sendMouseAtScreen(grab, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    sendMouseAtScreen(grab, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QList<QMAVBaseItemPtr> farthest;
    for (const double dx : {2.0, 70.0, 140.0, 70.0, 2.0, 0.0, -60.0, 0.0}) {
        sendMouseAtScreen(grab, QEvent::MouseMove, start + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton);
        if (dx == 140.0)
            farthest = mainTrack()->trackItems();
    }
    QCOMPARE(farthest, (QList<QMAVBaseItemPtr>{b, c, a}));
    sendMouseAtScreen(grab, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!m_view->isDraggingClip());
    verifyUnchanged("a drag back to the start changed the project");

    // A move past both neighbours and released there: its two swaps are one edit.
    grab = lane()->trackItems().at(0)->dragView();
    const QPointF again = grab->mapToGlobal(QPointF(20, 20));
    sendMouseAtScreen(grab, QEvent::MouseMove, again, Qt::NoButton, Qt::NoButton);
    sendMouseAtScreen(grab, QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
    for (const double dx : {2.0, 70.0, 140.0})
        sendMouseAtScreen(grab, QEvent::MouseMove, again + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton);
    sendMouseAtScreen(grab, QEvent::MouseButtonRelease, again + QPointF(140, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(mainTrack()->trackItems(), (QList<QMAVBaseItemPtr>{b, c, a}));
    QCOMPARE(manager().edits().editCount(), count + 1);
    QVERIFY(manager().projectChange());
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::deleteRemovesOnlyTheClipAskedForAndClosesTheGap()
{
    const QMAVBaseItemPtr a = photo(m_image, 0, 5);
    const QMAVBaseItemPtr b = photo(m_image, 5, 5);
    const QMAVBaseItemPtr c = photo(m_image, 10, 5);
    useItems({a, b, c});
    EditRecorder ended(NotificationNames::KNotificationEndEdit);
    // The first clip is selected; deleting the middle one leaves it alone.
    QMDragView *grab = lane()->trackItems().at(0)->dragView();
    sendLaneMouse(grab, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(grab, QEvent::MouseButtonRelease, QPointF(20, 20), Qt::LeftButton, Qt::NoButton);
    QMBasicTrackView *middle = lane()->trackItems().at(1);
    lane()->basicTrackViewaDelete(middle);
    QCOMPARE(mainTrack()->trackItems(), (QList<QMAVBaseItemPtr>{a, c}));
    QVERIFY(!b->isRegistered());
    QVERIFY(a->isRegistered());
    QCOMPARE(lane()->trackItems().size(), 2);
    QCOMPARE(lane()->trackItems().at(1)->x(), 60.0);
    QCOMPARE(ended.received.size(), 1);
    QCOMPARE(QMAVBaseItem::fromVariant(ended.received.first().object), b);
    VERIFY_CONSISTENT(m_view);
    // The view goes once the event loop is back, never inside the call.
    QPointer<QMBasicTrackView> gone(middle);
    QVERIFY(gone);
    QTRY_VERIFY(!gone);
}

void TestVideoLane::rightEdgeTrimKeepsFollowersAttachedAndWritesTheItem()
{
    const QMAVBaseItemPtr a = photo(m_image, 0, 5);
    const QMAVBaseItemPtr b = photo(m_image, 5, 5);
    const QMAVBaseItemPtr c = photo(m_image, 10, 5);
    useItems({a, b, c});
    QMBasicTrackView *clip = lane()->trackItems().at(0);
    QMDragView *grab = clip->dragView();
    // Select, rest in the right edge zone, then drag it 24 points wider.
    dragClipEdge(grab, 58, 82, 2);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(clip->frameWidth(), 84.0);
    QCOMPARE(lane()->trackItems().at(1)->x(), 84.0);
    QCOMPARE(lane()->trackItems().at(2)->x(), 84.0 + 60.0);
    sendLaneMouse(grab, QEvent::MouseButtonRelease, QPointF(82, 20), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(a->timeRange().duration.convertScale(600).value, 7 * 600);
    // The engine keeps the main track gap-free: the next clip starts at the new end.
    QCOMPARE(b->startTime().convertScale(600).value, 7 * 600);
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::leftEdgeTrimOfAPictureWritesItsLength()
{
    const QMAVBaseItemPtr a = photo(m_image, 0, 5);
    useItems({a});
    auto *clip = qobject_cast<QMWatermarkTrackView *>(lane()->trackItems().at(0));
    QVERIFY(clip);
    QMDragView *grab = clip->dragView();
    // Select, rest in the left edge zone, then drag the edge 24 points in.
    dragClipEdge(grab, 2, 26, 1);
    if (QTest::currentTestFailed())
        return;
    sendLaneMouse(grab, QEvent::MouseButtonRelease, QPointF(26, 20), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(a->timeRange().duration.convertScale(600).value, 3 * 600);
    // The main track keeps the clip's place: it still starts at time zero.
    QCOMPARE(a->startTime().convertScale(600).value, 0);
    // The next rebuild keeps it.
    m_view->reloadData();
    QCOMPARE(lane()->trackItems().at(0)->frameWidth(), 36.0);
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::pressSelectsDoubleClickEditsOnce()
{
    const QMAVBaseItemPtr a = photo(m_image, 0, 5);
    const QMAVBaseItemPtr b = photo(m_image, 5, 5);
    useItems({a, b});
    EditRecorder selected(NotificationNames::NtificationCancelItemSelected);
    EditRecorder edit(NotificationNames::KNotificationEditFile);
    EditRecorder skip(NotificationNames::NotificationTimeShaftSkip);
    QMBasicTrackView *first = lane()->trackItems().at(0);
    QMBasicTrackView *second = lane()->trackItems().at(1);
    sendLaneMouse(first->dragView(), QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(first->dragView(), QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
    QVERIFY(first->checkView() && QMTrackManager::trackManager().commands().isSelected(a));
    QCOMPARE(QMAVBaseItem::fromVariant(selected.received.last().object), a);
    QCOMPARE(skip.received.last().userInfo.value(NotificationKeys::SkipTrackTimePoint).toDouble(), 10.0);
    QCOMPARE(m_view->selectedItem(), a);

    sendLaneMouse(second->dragView(), QEvent::MouseButtonPress, QPointF(5, 10), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!first->checkView() && !QMTrackManager::trackManager().commands().isSelected(a));
    QVERIFY(second->checkView());
    sendLaneMouse(second->dragView(), QEvent::MouseButtonRelease, QPointF(5, 10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(skip.received.last().userInfo.value(NotificationKeys::SkipTrackTimePoint).toDouble(), 65.0);

    sendLaneMouse(second->dragView(), QEvent::MouseButtonDblClick, QPointF(5, 10), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(second->dragView(), QEvent::MouseButtonRelease, QPointF(5, 10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(edit.received.size(), 1);
    QCOMPARE(QMAVBaseItem::fromVariant(edit.received.first().object), b);
    // While edited, a drag does not start.
    sendLaneMouse(second->dragView(), QEvent::MouseButtonPress, QPointF(5, 10), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(second->dragView(), QEvent::MouseMove, QPointF(40, 10), Qt::NoButton, Qt::LeftButton);
    QVERIFY(!m_view->isDraggingClip());
    sendLaneMouse(second->dragView(), QEvent::MouseButtonRelease, QPointF(40, 10), Qt::LeftButton, Qt::NoButton);
    // Deselecting the edited clip leaves its edit, and no other clip's end of edit touches it.
    QMTimelineCommands &session = QMTrackManager::trackManager().commands();
    session.clearSelection();
    QVERIFY(!session.endEdit(a));
    QCOMPARE(session.editedItem(), b);
    // Once its edit ends (its panel's OK), the clip is dragged again.
    QVERIFY(session.endEdit(b));
    sendLaneMouse(second->dragView(), QEvent::MouseButtonPress, QPointF(5, 10), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(second->dragView(), QEvent::MouseMove, QPointF(40, 10), Qt::NoButton, Qt::LeftButton);
    QVERIFY(m_view->isDraggingClip());
    sendLaneMouse(second->dragView(), QEvent::MouseButtonRelease, QPointF(40, 10), Qt::LeftButton, Qt::NoButton);
}

// The clip menu's copy, paste and split act through the commands on the clip the menu was opened for.
void TestVideoLane::menuCopyPasteAndSplitActOnTheClip()
{
    const QMAVBaseItemPtr first = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), kCMTimeZero);
    useItems({first});
    const int64_t length = first->timeRange().duration.convertScale(600).value;
    auto clipOf = [this](const QMAVBaseItemPtr &item) -> QMBasicTrackView * {
        for (QMBasicTrackView *view : lane()->trackItems())
            if (view->trackItem() == item)
                return view;
        return nullptr;
    };

    // Nothing copied yet: a paste adds nothing and leaves the project unchanged.
    manager().setProjectChange(false);
    LaneMenuSteps::chooseInMenu(clipOf(first), QStringLiteral("paste"));
    QCOMPARE(mainTrack()->trackItems().size(), 1);
    QVERIFY(!manager().projectChange());

    LaneMenuSteps::chooseInMenu(clipOf(first), QStringLiteral("copy"));
    LaneMenuSteps::chooseInMenu(clipOf(first), QStringLiteral("paste"));
    QCOMPARE(mainTrack()->trackItems().size(), 2);
    const QMAVBaseItemPtr pasted = mainTrack()->trackItems().at(1);
    QCOMPARE(pasted->assetPath(), first->assetPath());
    QCOMPARE(pasted->startTime(), first->endTime());
    QVERIFY(manager().commands().isSelected(pasted));
    VERIFY_CONSISTENT(m_view);

    // Split at the playhead, 0.5 s: the clip keeps the part before it, a new clip the rest.
    m_view->setPlayheadTime(0.5f);
    LaneMenuSteps::chooseInMenu(clipOf(first), QStringLiteral("split"));
    QCOMPARE(mainTrack()->trackItems().size(), 3);
    QCOMPARE(first->timeRange().duration.convertScale(600).value, 300);
    const QMAVBaseItemPtr rest = mainTrack()->trackItems().at(1);
    QCOMPARE(rest->timeRange().start.convertScale(600).value, 300);
    QCOMPARE(rest->timeRange().duration.convertScale(600).value, length - 300);
    QVERIFY(rest->isRegistered());
    VERIFY_CONSISTENT(m_view);
    // The split acts on the clip the menu was opened for, not on the selection (the pasted clip).
    QCOMPARE(pasted->timeRange().duration.convertScale(600).value, length);
    // With the playhead at the clip's very start nothing is split.
    m_view->setPlayheadTime(0.0f);
    LaneMenuSteps::chooseInMenu(clipOf(first), QStringLiteral("split"));
    QCOMPARE(mainTrack()->trackItems().size(), 3);
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::muteEntryShowsAndFlipsTheItemsState()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), kCMTimeZero);
    useItems({video});
    QMBasicTrackView *clip = lane()->trackItems().at(0);
    // A right click reaches the lane through the clip.
    const QPoint inClip(20, 20);
    sendLaneMouse(clip->dragView(), QEvent::MouseButtonPress, inClip, Qt::RightButton, Qt::RightButton);
    QMMenu *menu = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<QMMenu *>(top); candidate && candidate->isVisible())
            menu = candidate;
    }
    QVERIFY(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QStringList tags;
    for (QMMenuItem *item : menu->items())
        tags << QString::number(item->isSeparator() ? -1 : item->tag());
    QCOMPARE(tags.join(QLatin1Char(',')), QStringLiteral("0,1,-1,1,1,1,1,-1,5"));
    // copy, paste, line, edit, then mute.
    QMMenuItem *mute = menu->items().at(4);
    QCOMPARE(mute->title(), AppSettings::GetAppLang(QStringLiteral("mute")));
    QVERIFY(!mute->isSelected());
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, mute->geometry().center());
    QTRY_VERIFY(video->muted());
    // The next menu shows the mark; choosing it again unmutes.
    QMMenu *again = lane()->makeMenu(clip);
    QMMenuItem *mark = again->items().at(4);
    QVERIFY(mark->isSelected());
    lane()->silenceFile(clip, false);
    QVERIFY(!video->muted());
    VERIFY_CONSISTENT(m_view);
    delete again;
}

void TestVideoLane::separatingSoundlessVideoPostsNothing()
{
    auto silent = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_silentVideo), kCMTimeZero);
    auto loud = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), CMTimeMakeWithSeconds(2, 600));
    useItems({silent, loud});
    EditRecorder separated(NotificationNames::NotifacationSeparateAudio);
    lane()->selectSeparationFile(lane()->trackItems().at(0));
    QCOMPARE(separated.received.size(), 0);
    // A video with sound gives its sound to the first audio track.
    lane()->selectSeparationFile(lane()->trackItems().at(1));
    QCOMPARE(separated.received.size(), 1);
    QVERIFY(loud->isSeparatedAudio());
    const QMTrackModelPtr audio = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(3));
    QCOMPARE(audio->trackItems().size(), 1);
    QCOMPARE(audio->trackItems().first(), QMAVBaseItem::fromVariant(separated.received.first().object));
    VERIFY_CONSISTENT(m_view);
    // Separated once: a second time does nothing.
    lane()->selectSeparationFile(lane()->trackItems().at(1));
    QCOMPARE(separated.received.size(), 1);
}

void TestVideoLane::badgeSelectionAndDelete()
{
    const QMAVBaseItemPtr a = photo(m_image, 0, 10);
    const QMAVBaseItemPtr b = photo(m_image, 10, 10);
    useItems({a, b});
    auto *host = qobject_cast<QMWatermarkTrackView *>(lane()->trackItems().at(0));
    host->addTransforType(3);
    QMTransforTrackView *badge = host->transforView();
    sendLaneMouse(host->dragView(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(host->dragView(), QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton);
    QVERIFY(host->checkView());
    // Pressing the badge deselects the clip and selects the badge.
    sendLaneMouse(badge, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!host->checkView());
    QVERIFY(badge->checkView());
    // The delete command removes the transition; the clip stays. Its announcement alone changes nothing.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationDeleteItemSelected);
    QCOMPARE(std::dynamic_pointer_cast<QMAVPhotoItem>(a)->transitionType(), 3);
    QVERIFY(QMTrackManager::trackManager().commands().deleteItem());
    QCOMPARE(std::dynamic_pointer_cast<QMAVPhotoItem>(a)->transitionType(), 0);
    QCOMPARE(mainTrack()->trackItems().size(), 2);
    QVERIFY(!host->hasTransforView());
    VERIFY_CONSISTENT(m_view);
}

void TestVideoLane::placeholderDragOffersItsTrackUntilTheDragEnds()
{
    const QString filterPlaceholder = m_dir.filePath(QMPlistHelper::placeholderFileName(QMAVTrackCode::Filter, 0));
    QFile(filterPlaceholder).open(QIODevice::WriteOnly);
    const QString transition = m_dir.filePath(QMPlistHelper::placeholderFileName(QMAVTrackCode::Transition, 0));
    QFile(transition).open(QIODevice::WriteOnly);
    const int rows = manager().tracklists().size();
    EditRecorder ended(NotificationNames::NotificationDragEnded);
    manager().setProjectChange(false);
    const quint64 edits = manager().edits().editCount();

    // A transition over the main lane is its own: no track is asked for.
    QCOMPARE(lane()->draggingEntered({transition}), QMBasicTrackTableCellView::DragAnswer::Copy);
    QCOMPARE(manager().tracklists().size(), rows);

    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(filterPlaceholder)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane(), &enter);
    // No operation on the main lane, but a filter track at row 1 for it.
    QCOMPARE(enter.dropAction(), Qt::IgnoreAction);
    QCOMPARE(manager().tracklists().size(), rows + 1);
    QCOMPARE(manager().tracklists().at(1)->trackType(), quint64(5));
    QCOMPARE(m_view->numberOfRowsInTableView(), rows + 1);
    // Given up over the lane: the empty filter track goes again, and the drag's end is posted.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(lane(), &leave);
    QTRY_COMPARE(manager().tracklists().size(), rows);
    QTRY_COMPARE(m_view->numberOfRowsInTableView(), rows);
    QTRY_COMPARE(ended.received.size(), 1);
    // A drag given up is no edit: nothing counted, nothing to save.
    QCOMPARE(manager().edits().editCount(), edits);
    QVERIFY(!manager().projectChange());
    delete data;
}

void TestVideoLane::clickOnEmptyLaneSpaceClearsTheSelection()
{
    const QMAVBaseItemPtr a = photo(m_image, 0, 5);
    useItems({a});
    QMBasicTrackView *clip = lane()->trackItems().at(0);
    sendLaneMouse(clip->dragView(), QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    sendLaneMouse(clip->dragView(), QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
    QVERIFY(QMTrackManager::trackManager().commands().isSelected(a));
    sendLaneMouse(lane(), QEvent::MouseButtonPress, QPointF(400, 10), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!QMTrackManager::trackManager().commands().isSelected(a));
    QVERIFY(!clip->checkView());
    QVERIFY(!m_view->selectedItem());
}

// The two clip menus of the main lane, entry by entry; "remove_motion" can be
// chosen only on a picture with a motion, and crop and blur are the edit bar's.
void TestVideoLane::clipMenusHoldTheirEntries_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("entries"); // text keys, "-" for a separator
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<bool>("removeMotionEnabled");
    const QStringList video{"copy", "paste", "-", "edit", "mute", "split", "audio_detach", "-", "delete"};
    const QStringList picture{"copy", "paste", "-", "edit", "split", "-", "delete", "remove_motion"};
    QTest::newRow("video") << "video" << video << QList<int>{0, 1, -1, 1, 1, 1, 1, -1, 5} << false;
    QTest::newRow("picture without a motion") << "still" << picture << QList<int>{0, 1, -1, 1, 1, -1, 5, 6} << false;
    QTest::newRow("picture with a motion") << "moving" << picture << QList<int>{0, 1, -1, 1, 1, -1, 5, 6} << true;
}

void TestVideoLane::clipMenusHoldTheirEntries()
{
    QFETCH(QString, clip);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, tags);
    QFETCH(bool, removeMotionEnabled);
    QMAVBaseItemPtr item;
    if (clip == QLatin1String("video")) {
        item = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), kCMTimeZero);
    } else {
        item = photo(m_image, 0, 4);
        if (clip == QLatin1String("moving"))
            std::static_pointer_cast<QMAVPhotoItem>(item)->setAnimationType(1);
    }
    useItems({item});
    // Opened as a user opens it: a right click on the clip.
    QMBasicTrackView *view = lane()->trackItems().at(0);
    sendLaneMouse(view->dragView(), QEvent::MouseButtonPress, QPointF(20, 20), Qt::RightButton, Qt::RightButton);
    QMMenu *menu = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<QMMenu *>(top); candidate && candidate->isVisible())
            menu = candidate;
    }
    QVERIFY(menu);
    const auto closeMenu = qScopeGuard([menu] { menu->close(); });
    QStringList titles;
    QList<int> shownTags;
    QMMenuItem *removeMotion = nullptr;
    for (QMMenuItem *entry : menu->items()) {
        titles << (entry->isSeparator() ? QStringLiteral("-") : entry->title().trimmed());
        shownTags << (entry->isSeparator() ? -1 : entry->tag());
        if (!entry->isSeparator() && entry->tag() == 6)
            removeMotion = entry;
        else if (!entry->isSeparator())
            QVERIFY2(entry->isEnabled(), qPrintable(entry->title()));
    }
    QStringList expected;
    for (const QString &key : entries)
        expected << (key == QLatin1String("-") ? key : AppSettings::GetAppLang(key));
    // Titles with a key text are padded before it ("⌘+C"); the look-up text starts them.
    QCOMPARE(titles.size(), expected.size());
    for (qsizetype i = 0; i < titles.size(); ++i)
        QVERIFY2(titles.at(i).startsWith(expected.at(i)), qPrintable(titles.at(i) + QStringLiteral(" / ") + expected.at(i)));
    QCOMPARE(shownTags, tags);
    if (entries.contains(QStringLiteral("remove_motion"))) {
        QVERIFY(removeMotion);
        QCOMPARE(removeMotion->isEnabled(), removeMotionEnabled);
    }
}

// The video clip's, the picture clip's and the transition badge's menus:
// white, titles 51, 51, 51 turning white on a blue row, light separators.
void TestVideoLane::menusHaveTheLanesLook()
{
    auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), kCMTimeZero);
    const QMAVBaseItemPtr still = photo(m_image, 10, 10);
    useItems({video, still});
    const MenuLook look{Qt::white, QColor(51, 51, 51), Qt::white, QColor(24, 119, 225), QColor(225, 225, 225)};
    const MenuLook badgeLook{look.background, look.title, look.titleHover, look.hoverBackground, QColor()};
    QMBasicTrackView *videoClip = lane()->trackItems().at(0);
    QMBasicTrackView *stillClip = lane()->trackItems().at(1);
    stillClip->addTransforType(1);
    const struct
    {
        const char *name;
        QMMenu *menu;
        MenuLook look;
    } menus[] = {{"video clip", lane()->makeMenu(videoClip), look},
                 {"picture clip", lane()->makeMenu(stillClip), look},
                 {"transition badge", stillClip->transforView()->makeMenu(), badgeLook}};
    QStringList faults;
    for (const auto &row : menus) {
        for (const QString &fault : menuLookFaults(row.menu, row.look))
            faults << QStringLiteral("%1: %2").arg(QLatin1String(row.name), fault);
        delete row.menu;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

OVRIN_TEST_MAIN(TestVideoLane)
#include "tst_QMVideoTrackTableCellView.moc"
