/*
 * Checks the shared QMAVBuilder. It covers the registry of items, the gap-free layout of the main
 * track and where a new main item lands in it, edit mode with its look, track mutes, and how
 * changes are gathered into updatePlayer notifications. init resets the builder and settings and
 * registers fake media info for four local paths, so items can be created without real files. It
 * then drains the main queue and subscribes a new observer that counts posts in m_posts. Posts are
 * queued, so each test runs runMainQueue before it counts them. Times are in units of 1/600 s:
 * t600(600) is 1 s.
 */
#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/ItemTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/TestEnvironment.h"

#include <QSignalSpy>
#include <QThread>

using namespace ItemTestSupport;

namespace {

/** Runs what is queued on the main thread, as the event loop would after a burst of changes. */
void runMainQueue()
{
    // Posted events are delivered first, and then whatever else is pending is processed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The item plays lengthAt600 of the file from its start, placed at startAt600. For example,
// still(1200, 600) requests the span from 1 s to 3 s.
std::shared_ptr<QMAVPhotoItem> still(int64_t lengthAt600, int64_t startAt600 = 0)
{
    auto item = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(QStringLiteral("/m/still.png")),
                                                       t600(startAt600));
    item->setTimeRange(r600(0, lengthAt600));
    return item;
}

// Start values in main-track order, which is enough to check the layout in one comparison.
QList<int64_t> mainStarts()
{
    QList<int64_t> starts;
    for (const QMAVBaseItemPtr &item : QMAVBuilder::sharedInstance().mainTrackItems())
        starts << item->startTime().value;
    return starts;
}

} // namespace

class QMAVBuilderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registryAddsAndRemoves();
    void removingAnElementOfTheBuildersOwnListRemovesThatItem_data();
    void removingAnElementOfTheBuildersOwnListRemovesThatItem();
    void mainTrackStaysGapFree();
    void newMainItemGoesWhereItsStartPutsIt();
    void newMainItemAfterAnOwnTimingChangeGoesByTheEndsAsTheyStand();
    void splitLandsAfterTheFirstHalf();
    void exchangeRefusesIndexesOutside();
    void burstPostsUpdatePlayerOnce();
    void liveSettingsAndQuietAddsPostNothing();
    void clearPostsOnceForALoadedProject();
    void structuralItemChangesPost();
    void singleItemEditMode();
    void editLookShowsInCapturesNotInTheItem();
    void refreshUIAsksForAPicture();
    void ratioIsOneStateWithDefaultSettings();
    void visualEndIgnoresSoundAndFilters();
    void muteActsOnEngineTracks();
    void rendererStartsAndStops();
    void resetDropsRegistrationsAndPendingPost();

private:
    void countPosts();
    // The object the updatePlayer subscription is attached to. countPosts replaces it, and cleanup
    // resets it.
    std::unique_ptr<QObject> m_observer;
    int m_posts = 0;
    // Set if any post arrives on a thread other than the application's.
    bool m_postedOffMainThread = false;
    std::unique_ptr<FakeAssets> m_assets;
};

void QMAVBuilderTest::init()
{
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    m_assets = std::make_unique<FakeAssets>();
    m_assets->add(QStringLiteral("/m/still.png"), stillInfo(QSize(640, 480)));
    m_assets->add(QStringLiteral("/m/six.mp4"), clipInfo(3600));
    m_assets->add(QStringLiteral("/m/ten.mp4"), clipInfo(6000));
    m_assets->add(QStringLiteral("/m/song.m4a"), soundInfo(9000));
    // Draining first keeps posts caused by the reset out of this test's count.
    runMainQueue();
    countPosts();
}

void QMAVBuilderTest::cleanup()
{
    m_observer.reset();
    QMAVBuilder::resetSharedInstanceForTests();
    m_assets.reset();
}

void QMAVBuilderTest::countPosts()
{
    m_posts = 0;
    m_postedOffMainThread = false;
    m_observer = std::make_unique<QObject>();
    NotificationCenter::defaultCenter().addObserver(m_observer.get(), NotificationNames::updatePlayer,
                                                    [this](const Notification &) {
                                                        ++m_posts;
                                                        if (QThread::currentThread() != qApp->thread())
                                                            m_postedOffMainThread = true;
                                                    });
}

void QMAVBuilderTest::registryAddsAndRemoves()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    QCOMPARE(&builder, &QMAVBuilder::sharedInstance());
    const auto photo = still(1200);
    const auto audio = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/song.m4a"), t600(600));

    // A null item is refused. Adding an item that is already registered returns false.
    QVERIFY(!builder.addAsset(nullptr));
    QVERIFY(builder.addAsset(audio));
    QVERIFY(builder.addAsset_withUpdate(photo, false));
    QVERIFY(!builder.addAsset(photo));
    QVERIFY(photo->isRegistered());
    QVERIFY(builder.containsAsset(photo));
    QCOMPARE(builder.assets().size(), size_t(2));
    // assets() keeps registration order, and only the photo is on the main track.
    QCOMPARE(builder.assets().front(), QMAVBaseItemPtr(audio));
    QCOMPARE(builder.mainTrackItems().size(), size_t(1));

    QVERIFY(builder.removeAsset(photo));
    QVERIFY(!builder.removeAsset(photo));
    QVERIFY(!photo->isRegistered());
    QVERIFY(builder.mainTrackItems().empty());
    QCOMPARE(builder.assets().size(), size_t(1));
    QCOMPARE(audio->startTime(), t600(600)); // items off the main track keep their place
}

void QMAVBuilderTest::removingAnElementOfTheBuildersOwnListRemovesThatItem_data()
{
    QTest::addColumn<bool>("fromMainTrack");
    QTest::addColumn<int>("index");
    QTest::newRow("first registered") << false << 0;
    QTest::newRow("second registered") << false << 1;
    QTest::newRow("first main") << true << 0;
    QTest::newRow("middle main") << true << 1;
    QTest::newRow("last main") << true << 2;
}

void QMAVBuilderTest::removingAnElementOfTheBuildersOwnListRemovesThatItem()
{
    QFETCH(bool, fromMainTrack);
    QFETCH(int, index);
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    // Three stills, at 0–1 s, 1–3 s and 3–6 s, plus an audio item. The middle still is put in edit
    // mode.
    const std::vector<QMAVBaseItemPtr> items{
        still(600), still(1200, 600), still(1800, 1800),
        QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/song.m4a"), t600(0))};
    for (const QMAVBaseItemPtr &item : items)
        QVERIFY(builder.addAsset(item));
    QVERIFY(builder.beginEditMainItem(items[1]));

    // The argument is a reference into the list the removal edits.
    const std::vector<QMAVBaseItemPtr> &list = fromMainTrack ? builder.mainTrackItems() : builder.assets();
    // A strong copy taken before the removal stays valid after the list element it came from is
    // erased.
    const QMAVBaseItemPtr removed = list[size_t(index)];
    QVERIFY(builder.removeAsset(list[size_t(index)]));

    QVERIFY(!removed->isRegistered());
    QVERIFY(!builder.containsAsset(removed));
    QCOMPARE(builder.assets().size(), items.size() - 1);
    for (const QMAVBaseItemPtr &item : items) {
        if (item != removed)
            QVERIFY(item->isRegistered() && builder.containsAsset(item));
    }
    // The edit item is cleared only when it is the item removed.
    QCOMPARE(builder.editItem(), removed == items[1] ? QMAVBaseItemPtr() : items[1]);
    QCOMPARE(builder.mainTrackItems().size(), size_t(2));
    QCOMPARE(builder.mainTrackItems().front()->startTime(), t600(0));
    // Whichever still was removed, the remaining two are laid out end to end from 0.
    QCOMPARE(builder.mainTrackItems().back()->startTime(), builder.mainTrackItems().front()->endTime());
}

void QMAVBuilderTest::mainTrackStaysGapFree()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto a = still(2400);
    const auto b = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/ten.mp4"), t600(2400));
    const auto c = still(1200, 8400);
    const auto audio = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/song.m4a"), t600(5000));
    for (const QMAVBaseItemPtr &item : {QMAVBaseItemPtr(a), QMAVBaseItemPtr(b), QMAVBaseItemPtr(c), QMAVBaseItemPtr(audio)})
        QVERIFY(builder.addAsset(item));
    // a fills 0–4 s, and b, a 10 s clip, starts at 4 s. c asked for 14 s, which is already where b
    // ends.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 2400, 8400}));

    // An item's own timing change moves no other clip; the builder lays the track out when told.
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*a, r600(0, 1200)));
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 2400, 8400}));
    builder.mainTrackTimingDidChange();
    // After a shrinks to 1200, the layout puts b at 1200 and c at 1200 + 6000 = 7200.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 1200, 7200}));

    QVERIFY(QMAVItemTimingAccess::updateSpeed(*b, 2.0)); // 10 s clip now lasts 5 s
    builder.mainTrackTimingDidChange();
    // At speed 2.0, b lasts 3000, so c moves to 1200 + 3000 = 4200.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 1200, 4200}));

    // Swapping indexes 0 and 2 gives c (1200 long) at 0, b at 1200, and a at 4200. The swap lays
    // the track out with no separate call.
    QVERIFY(builder.mainTrackExchangeItemAtIndex_withIndex(0, 2)); // c, b, a
    QCOMPARE(builder.mainTrackItems().front(), QMAVBaseItemPtr(c));
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 1200, 4200}));
    QCOMPARE(a->startTime(), t600(4200)); // the track model holds the same objects

    QVERIFY(builder.removeAsset(b));
    // Removing b lays the track out again: c at 0, a at 1200.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 1200}));

    QVERIFY(QMAVItemTimingAccess::updateStartTime(*a, t600(9999))); // a main item cannot leave a gap
    builder.mainTrackTimingDidChange();
    QCOMPARE(a->startTime(), t600(1200));
    // Registered items are placed only by the timing writers of the edit class.
    QVERIFY(!a->setStartTime(t600(600)));
    QVERIFY(!a->setTimeRange(r600(0, 600)));
    // The insert range is a's track position and length: start 1200, duration 1200.
    QCOMPARE(a->insertRange(), r600(1200, 1200));
    QCOMPARE(audio->startTime(), t600(5000));
}

void QMAVBuilderTest::newMainItemGoesWhereItsStartPutsIt()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto first = still(1200);
    const auto second = still(1200, 1200);
    QVERIFY(builder.addAsset(first));
    QVERIFY(builder.addAsset(second));
    const auto front = still(600, 0);
    QVERIFY(builder.addAsset(front)); // starts at 0: before the first item that ends after 0
    QCOMPARE(builder.mainTrackItems().front(), QMAVBaseItemPtr(front));
    // front takes 0–600, which pushes first to 600–1800 and second to 1800.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 600, 1800}));
    const auto middle = still(300, 1000);
    QVERIFY(builder.addAsset(middle)); // starts inside the item at 600–1800: before it
    QCOMPARE(builder.mainTrackItems().at(1), QMAVBaseItemPtr(middle));
    QCOMPARE(builder.mainTrackItems().at(2), QMAVBaseItemPtr(first));
    // middle, 300 long, takes the place at 600, so the later items move by 300.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 600, 900, 2100}));
}

void QMAVBuilderTest::newMainItemAfterAnOwnTimingChangeGoesByTheEndsAsTheyStand()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto a = still(1200);
    const auto b = still(1200, 1200);
    const auto c = still(1200, 2400);
    for (const auto &item : {a, b, c})
        QVERIFY(builder.addAsset(item));
    // a now ends after b: the ends no longer grow along the track until it is laid out again.
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*a, r600(0, 3000)));
    const auto late = still(600, 2500);
    QVERIFY(builder.addAsset(late)); // the first item ending after 2500 is a
    QCOMPARE(builder.mainTrackItems().front(), QMAVBaseItemPtr(late));
    // The first item ending after 2500 is a, which ends at 3000. late goes in front of it: late
    // 0–600, a 600–3600, b 3600–4800, c 4800–6000.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 600, 3600, 4800}));

    // Laid out again, appends and inserts keep the track side by side.
    builder.clear();
    std::vector<std::shared_ptr<QMAVPhotoItem>> many;
    for (int i = 0; i < 200; ++i) {
        // The lengths cycle through 600, 900 and 1200, and each starts at 0.
        many.push_back(still(600 + i % 3 * 300, 0));
        QVERIFY(builder.addAsset_withUpdate(many.back(), false));
    }
    // Each started at 0: each went before the first item, so the last registered leads.
    QCOMPARE(builder.mainTrackItems().front(), QMAVBaseItemPtr(many.back()));
    // The start lies one unit inside item 100, so the new item goes before it and takes index 100.
    const auto inside = still(600, builder.mainTrackItems().at(100)->startTime().value + 1);
    QVERIFY(builder.addAsset(inside));
    QCOMPARE(builder.mainTrackItems().at(100), QMAVBaseItemPtr(inside));
    // Each start must equal the previous end, which proves the track has no gaps or overlaps.
    int64_t end = 0;
    for (const QMAVBaseItemPtr &item : builder.mainTrackItems()) {
        QCOMPARE(item->startTime().value, end);
        end = item->endTime().value;
    }
    for (int i = 0; i < 50; ++i) {
        // No item ends after end, so each one is appended at the back, exactly where it asked to
        // start.
        const auto appended = still(900, end);
        QVERIFY(builder.addAsset(appended));
        QCOMPARE(appended->startTime().value, end);
        QCOMPARE(builder.mainTrackItems().back(), QMAVBaseItemPtr(appended));
        end = appended->endTime().value;
    }
}

void QMAVBuilderTest::splitLandsAfterTheFirstHalf()
{
    // A clip at 2 s lasting 6 s, split with the playhead at 5 s, between two stills.
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto before = still(1200);
    const auto clip = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/six.mp4"), t600(1200));
    const auto after = still(2400, 4800);
    QVERIFY(builder.addAsset(before));
    QVERIFY(builder.addAsset(clip));
    QVERIFY(builder.addAsset(after));

    const CMTimeRange range = clip->insertRange();
    const CMTimeRange inPoints = clip->timeRange();
    // The playhead at 5 s is 3000, so the cut falls 3000 − 1200 = 1800 into the clip.
    const CMTime cut = t600(3000 - clip->startTime().value);
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*clip, CMTimeRange{inPoints.start, cut}));
    const auto second = std::static_pointer_cast<QMAVVideoItem>(clip->copy());
    // These setters succeed because the copy is not registered yet.
    QVERIFY(second->setStartTime(t600(clip->startTime().value + clip->timeRange().duration.value)));
    // The second half starts 1800 later in the source, with the remaining 3600 − 1800 = 1800.
    QVERIFY(second->setTimeRange(r600(inPoints.start.value + cut.value, range.duration.value - cut.value)));
    QVERIFY(builder.addAsset(second));

    QCOMPARE(builder.mainTrackItems().at(2), QMAVBaseItemPtr(second));
    // No layout ran after the trim, so after still sits at 4800. The first item ending after 3000
    // is after, so second takes index 2 and lands at 3000, where clip now ends.
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 1200, 3000, 4800}));
    QCOMPARE(clip->insertRange(), r600(1200, 1800));
    QCOMPARE(second->insertRange(), r600(3000, 1800));
    QCOMPARE(second->timeRange().start.value - clip->timeRange().start.value, int64_t(1800));
}

void QMAVBuilderTest::exchangeRefusesIndexesOutside()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    QVERIFY(builder.addAsset(still(600)));
    QVERIFY(builder.addAsset(still(1200, 600)));
    runMainQueue();
    m_posts = 0;
    // Index 2 is outside a track of two items, and −1 is outside any track.
    QVERIFY(!builder.mainTrackExchangeItemAtIndex_withIndex(0, 2));
    QVERIFY(!builder.mainTrackExchangeItemAtIndex_withIndex(-1, 0));
    // Swapping an index with itself succeeds but changes nothing, so nothing is posted.
    QVERIFY(builder.mainTrackExchangeItemAtIndex_withIndex(1, 1));
    runMainQueue();
    QCOMPARE(m_posts, 0);
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 600}));
}

void QMAVBuilderTest::burstPostsUpdatePlayerOnce()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    std::vector<QMAVBaseItemPtr> items;
    for (int i = 0; i < 10; ++i) {
        items.push_back(still(600, i * 600));
        QVERIFY(builder.addAsset(items.back()));
    }
    QVERIFY(builder.mainTrackExchangeItemAtIndex_withIndex(0, 9));
    QVERIFY(builder.removeAsset(items[3]));
    QVERIFY(builder.setPreViewRatio(2));
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*items[5], r600(0, 1200)));
    QCOMPARE(m_posts, 0); // queued, not posted from inside the changes
    // One update is pending for the whole burst of changes.
    QVERIFY(builder.isUpdateScheduled());

    runMainQueue();
    QCOMPARE(m_posts, 1);
    runMainQueue();
    // A second drain posts nothing more, so the pending update is used up after one post.
    QCOMPARE(m_posts, 1);
    QVERIFY(!m_postedOffMainThread);

    QVERIFY(builder.removeAsset(items[0]));
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*items[1], 0.5));
    runMainQueue();
    // A new burst after the drain is counted once more.
    QCOMPARE(m_posts, 2);
}

void QMAVBuilderTest::liveSettingsAndQuietAddsPostNothing()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto photo = still(1200);
    const auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/still.png"), t600(0));
    QVERIFY(builder.addAsset_withUpdate(photo, false));
    QVERIFY(builder.addAsset_withUpdate(layer, false));
    runMainQueue();
    QCOMPARE(m_posts, 0);

    // These settings take effect without reposting updatePlayer.
    photo->setVolume(0.9);
    photo->setContrast(1.3);
    photo->setRadians(1.0);
    photo->setCropFrame(QRectF(0, 0, 10, 10));
    photo->setMuted(true);
    layer->setFrame(QRectF(1, 2, 3, 4));
    layer->setMaskImageName(QStringLiteral("mask_circle"));
    builder.setAudioWithTrackId_isMuted(1, true);
    // A timing write that leaves the range unchanged does not post. The same holds for setting the
    // current ratio and for timing changes on an unregistered item.
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*photo, photo->timeRange())); // unchanged
    QVERIFY(builder.setPreViewRatio(builder.preViewRatio()));
    const auto unregistered = still(600);
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*unregistered, r600(0, 300)));
    runMainQueue();
    QCOMPARE(m_posts, 0);
}

void QMAVBuilderTest::clearPostsOnceForALoadedProject()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto old = still(600);
    QVERIFY(builder.addAsset_withUpdate(old, false));
    QVERIFY(builder.beginEditMainItem(old));
    // The edit item and the muted track give clear() state that it has to reset.
    builder.setAudioWithTrackId_isMuted(11, true);
    runMainQueue();
    m_posts = 0;

    builder.clear();
    QVERIFY(!old->isRegistered());
    QVERIFY(builder.assets().empty());
    QVERIFY(!builder.editItem());
    QVERIFY(!builder.isAudioTrackMuted(11));
    for (int i = 0; i < 3; ++i)
        QVERIFY(builder.addAsset_withUpdate(still(600, i * 600), false));
    runMainQueue();
    // Clearing and then making three quiet adds post a single update.
    QCOMPARE(m_posts, 1);
    QCOMPARE(mainStarts(), (QList<int64_t>{0, 600, 1200}));
}

void QMAVBuilderTest::structuralItemChangesPost()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/six.mp4"), t600(0));
    const auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/six.mp4"), t600(0));
    QVERIFY(builder.addAsset_withUpdate(video, false));
    QVERIFY(builder.addAsset_withUpdate(layer, false));
    runMainQueue();

    video->updateTransitionType(4);
    runMainQueue();
    QCOMPARE(m_posts, 1);
    QVERIFY(video->separateAudio());
    runMainQueue();
    QCOMPARE(m_posts, 2);
    // An item off the main track takes the start it is given, and the change posts.
    QVERIFY(QMAVItemTimingAccess::updateStartTime(*layer, t600(1800)));
    runMainQueue();
    QCOMPARE(m_posts, 3);
    QCOMPARE(layer->startTime(), t600(1800));
}

void QMAVBuilderTest::singleItemEditMode()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto photo = still(600);
    const auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/still.png"), t600(0));
    QVERIFY(builder.addAsset_withUpdate(photo, false));
    runMainQueue();

    // The photo layer is not on the main track, so it cannot be edited as a main item. A null item
    // is refused as well.
    QVERIFY(!builder.beginEditMainItem(layer));
    QVERIFY(!builder.beginEditMainItem(nullptr));
    QVERIFY(!builder.editItem());
    QVERIFY(builder.beginEditMainItem(photo));
    QCOMPARE(builder.editItem(), QMAVBaseItemPtr(photo));
    runMainQueue();
    QCOMPARE(m_posts, 1);

    // Removing the edited item ends the edit and posts once more.
    QVERIFY(builder.removeAsset(photo));
    QVERIFY(!builder.editItem());
    runMainQueue();
    QCOMPARE(m_posts, 2);
    builder.endEdit(); // nothing to end
    runMainQueue();
    QCOMPARE(m_posts, 2);
}

void QMAVBuilderTest::editLookShowsInCapturesNotInTheItem()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto photo = still(600);
    const auto other = still(600, 600);
    QVERIFY(builder.addAsset_withUpdate(photo, false));
    QVERIFY(builder.addAsset_withUpdate(other, false));
    photo->setRadians(photo->defaultRadians() + 1.0);
    photo->setCropFrame(QRectF(1, 2, 30, 40));
    runMainQueue();
    // The baseline count before edit mode, so the checks below count only posts made by the edit.
    const int posts = m_posts;
    // Each call captures a new snapshot, so it shows the builder's current state.
    const auto shownFirst = [&] { return QMAVRenderSnapshot::capture(builder)->mainClips().at(0).item; };

    // Outside the edit mode there is no look to set.
    QVERIFY(!builder.setEditLook({.defaultRotation = true, .withoutCrop = true}));
    QCOMPARE(builder.editLook(), QMAVBuilder::EditLook{});
    QVERIFY(builder.beginEditMainItem(photo));
    QVERIFY(builder.setEditLook({.defaultRotation = true, .withoutCrop = true}));
    runMainQueue();
    QCOMPARE(m_posts, posts + 1); // entering and the look: one burst
    // The captures draw the edited item unturned and uncropped; the item keeps both.
    QCOMPARE(shownFirst()->radians(), photo->defaultRadians());
    QCOMPARE(shownFirst()->cropFrame(), QRectF());
    QCOMPARE(photo->radians(), photo->defaultRadians() + 1.0);
    QCOMPARE(photo->cropFrame(), QRectF(1, 2, 30, 40));
    // The same look again changes nothing and posts nothing.
    QVERIFY(builder.setEditLook({.defaultRotation = true, .withoutCrop = true}));
    runMainQueue();
    QCOMPARE(m_posts, posts + 1);
    // Only the turn: the crop shows again.
    QVERIFY(builder.setEditLook({.defaultRotation = true, .withoutCrop = false}));
    runMainQueue();
    QCOMPARE(m_posts, posts + 2);
    // With withoutCrop false, the snapshot shows the item's crop again, and that change posts.
    QCOMPARE(shownFirst()->cropFrame(), QRectF(1, 2, 30, 40));

    // Another edited item starts without a look, and ending the edit drops it.
    QVERIFY(builder.beginEditMainItem(other));
    QCOMPARE(builder.editLook(), QMAVBuilder::EditLook{});
    // The photo is no longer being edited, so its own rotation shows again.
    QCOMPARE(shownFirst()->radians(), photo->defaultRadians() + 1.0);
    QVERIFY(builder.setEditLook({.defaultRotation = false, .withoutCrop = true}));
    builder.endEdit();
    QCOMPARE(builder.editLook(), QMAVBuilder::EditLook{});
    QCOMPARE(shownFirst()->cropFrame(), QRectF(1, 2, 30, 40));
}

void QMAVBuilderTest::refreshUIAsksForAPicture()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    QSignalSpy spy(&builder, &QMAVBuilder::refreshRequested);
    builder.refreshUI();
    builder.refreshUI();
    // Each call emits the signal, so calls are not merged, and none of them posts updatePlayer.
    QCOMPARE(spy.count(), 2);
    runMainQueue();
    QCOMPARE(m_posts, 0);
}

void QMAVBuilderTest::ratioIsOneStateWithDefaultSettings()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    QCOMPARE(builder.preViewRatio(), 0);
    QVERIFY(builder.setPreViewRatio(2));
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 2);
    // Ratio 2 gives a play frame of 960 by 720.
    QCOMPARE(QMAVDefaultSettings::playFrameSize(), QSizeF(960, 720));
    QVERIFY(QMAVDefaultSettings::SetEditFrameRatio(1));
    QCOMPARE(builder.preViewRatio(), 1);
    // Out-of-range ratios are refused through both interfaces, and the last valid value, 1, stays.
    QVERIFY(!builder.setPreViewRatio(5));
    QVERIFY(!builder.setPreViewRatio(-1));
    QVERIFY(!QMAVDefaultSettings::SetEditFrameRatio(7));
    QCOMPARE(builder.preViewRatio(), 1);
    runMainQueue();
    // Only the change to 2 went through the builder and posted. The change made through the
    // settings call did not add a post.
    QCOMPARE(m_posts, 1);
}

void QMAVBuilderTest::visualEndIgnoresSoundAndFilters()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    QCOMPARE(builder.maxVideoTimeDuration(), t600(0));
    QVERIFY(builder.addAsset(still(2400)));
    QVERIFY(builder.addAsset(QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/song.m4a"), t600(0))));
    QVERIFY(builder.addAsset(QMAVFilterItem::initWithTitle_filterType_atTime(QString(), 1, t600(3600))));
    QVERIFY(builder.addAsset(QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QString(), QString(), {},
                                                                                           t600(600))));
    const auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/six.mp4"), t600(400));
    QVERIFY(builder.addAsset(layer));
    // The still ends at 2400 and the layer at 400 + 3600 = 4000. The audio, filter and rich text
    // items do not extend the visual end.
    QCOMPARE(builder.maxVideoTimeDuration(), t600(4000));
    // The total duration follows the 9000-long song, which the visual end ignores.
    QCOMPARE(builder.totalDuration(), t600(9000));
    QVERIFY(builder.addAsset(QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("snow"), t600(3000))));
    // The overlay ends at 5400, so it counts toward the visual end.
    QCOMPARE(builder.maxVideoTimeDuration(), t600(5400));
}

void QMAVBuilderTest::muteActsOnEngineTracks()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto audio = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/song.m4a"), t600(0));
    const auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile("/m/six.mp4"), t600(0));
    QVERIFY(builder.addAsset(audio));
    QVERIFY(builder.addAsset(video));
    builder.setAudioWithTrackId_isMuted(11, true);
    QVERIFY(builder.isAudioTrackMuted(11));
    // Muting track 11 silences the audio item, yet the item's own muted flag stays false.
    QVERIFY(builder.isItemSilenced(*audio));
    QVERIFY(!audio->muted());
    QVERIFY(!builder.isItemSilenced(*video));
    builder.setAudioWithTrackId_isMuted(11, false);
    QVERIFY(!builder.isItemSilenced(*audio));
    video->setMuted(true);
    QVERIFY(builder.isItemSilenced(*video));
}

void QMAVBuilderTest::rendererStartsAndStops()
{
    QVERIFY(!QMAVBuilder::isOpenGLDrawing());
    QMAVBuilder::initOpenGLDraw();
    // Initializing twice takes only one uninit call to stop drawing.
    QMAVBuilder::initOpenGLDraw();
    QVERIFY(QMAVBuilder::isOpenGLDrawing());
    QMAVBuilder::UninitOpenGLDraw();
    QVERIFY(!QMAVBuilder::isOpenGLDrawing());
}

void QMAVBuilderTest::resetDropsRegistrationsAndPendingPost()
{
    const auto photo = still(600);
    QVERIFY(QMAVBuilder::sharedInstance().addAsset(photo));
    QMAVBuilder::resetSharedInstanceForTests();
    // The reset unregisters the items and drops the post that was scheduled.
    QVERIFY(!photo->isRegistered());
    runMainQueue();
    QCOMPARE(m_posts, 0);
    QVERIFY(QMAVBuilder::sharedInstance().assets().empty());
    // An item that the reset left unregistered can be registered again with the new instance.
    QVERIFY(QMAVBuilder::sharedInstance().addAsset(photo));
}

OVRIN_TEST_MAIN(QMAVBuilderTest)
#include "tst_QMAVBuilder.moc"
