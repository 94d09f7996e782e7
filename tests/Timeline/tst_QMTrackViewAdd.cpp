/*
 * Tests for how the timeline adds things: add requests posted as NotificationAddToTrack
 * notifications, the gap search that decides where they go, transitions on main clips, and
 * scrolling to a newly placed clip. A video and a tone fixture are built once per run. Each test
 * gets a freshly reset builder, track manager and view. Tests post a request and then read the
 * tracks straight away, so each add must be finished when the post returns.
 */
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Model/QMPlistHelper.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMPlacementRules.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"
#include "Project/QMTimelineGeometry.h"
#include "Utils/AppSettings.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using Spans = QList<QPair<double, double>>;

namespace {

CMTime at(double seconds)
{
    // All test times use a timescale of 600, which is why the tests compare values such as 15 *
    // 600 after convertScale(600).
    return CMTimeMakeWithSeconds(seconds, 600);
}

QMAVBaseItemPtr filter(double start, double length)
{
    // A filter item with the given start and a range of the given length, made only as input for
    // QMPlacementRules::gapSearch.
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("f"), 1, at(start));
    item->setTimeRange(CMTimeRangeMake(at(0), at(length)));
    return item;
}

void post(quint64 type, const QString &path)
{
    // Posts an add request for a file on the track kind given by type; the tests read the tracks
    // right after this returns.
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, type}, {NotificationKeys::resourcePath, path}});
}

void postTemplate(quint64 type, qint64 index)
{
    // Posts an add request for a template, chosen by index instead of by a file path;
    // missingTemplatesAddNothing shows that indices 9999 and -1 add nothing.
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, type}, {NotificationKeys::resourceIndex, index}});
}

} // namespace

/** The timeline's add paths ("NotificationAddToTrack" and the clipboard). */
class TestTrackViewAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gapSearch_data();
    void gapSearch();
    void mainTrackAddsAfterTheLastClip();
    void templatesStartAfterThePreviousItem_data();
    void templatesStartAfterThePreviousItem();
    void firstTextTemplateCreatesRowOne();
    void missingTemplatesAddNothing();
    void audioSkipsGapsShorterThanItself();
    void filesThatDoNotOpenAreNeverRegistered();
    void transitionGoesOntoTheSelectedMainClipOnly();
    void aPlacedClipIsScrolledIntoView_data();
    void aPlacedClipIsScrolledIntoView();

private:
    // Holds the generated media files for the whole run, so their paths stay valid in every test.
    QTemporaryDir m_dir;
    // A 1 s solid red video made in initTestCase.
    QString m_video;
    // A 2 s tone; its length sets the gap threshold in audioSkipsGapsShorterThanItself and the
    // move offset in aPlacedClipIsScrolledIntoView.
    QString m_tone;
    // A QPointer reads null if the view is destroyed before cleanup, and deleting null does
    // nothing.
    QPointer<QMTrackView> m_view;
};

void TestTrackViewAdd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_video = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("clip.mp4"), Qt::red, 1.0);
    m_tone = MediaFixtures::tone(m_dir.path(), QStringLiteral("tone.wav"), 2.0);
    // An empty path means the fixture could not be made, so the whole run stops here.
    QVERIFY(!m_video.isEmpty() && !m_tone.isEmpty());
}

void TestTrackViewAdd::init()
{
    // Each test runs with dispatch time scaled to 0.001, and cleanup restores 1.0.
    setDispatchTimeScale(0.001);
    QMAVBuilder::resetSharedInstanceForTests();
    QMTrackManager::resetForTests();
    // The manager is reset and reloaded before the view is created, so the view starts from a
    // fresh project.
    manager().reloadData();
    m_view = loadForNib<QMTrackView>(nullptr);
    m_view->resize(800, 300);
}

void TestTrackViewAdd::cleanup()
{
    // The view is deleted before the manager and builder are reset, so it is gone before the state
    // it shows is cleared.
    delete m_view;
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    setDispatchTimeScale(1.0);
}

void TestTrackViewAdd::gapSearch_data()
{
    QTest::addColumn<Spans>("spans");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("previousEnd");
    // The list is empty, so there is no previous item; the test reports that as -1.
    QTest::newRow("empty") << Spans{} << 4.0 << 0 << -1.0;
    // The first span ends at 4 and the next starts at 10, giving a 6 s gap, which is larger than
    // 4. The clip goes in at index 1, after the item ending at 4.
    QTest::newRow("6 s gap takes a 4 s clip") << Spans{{0, 4}, {10, 4}} << 4.0 << 1 << 4.0;
    // A 3 s gap (4 to 7) is smaller than the 4 s threshold, so the place is after the last item,
    // which ends at 7 + 4 = 11.
    QTest::newRow("3 s gap is too short") << Spans{{0, 4}, {7, 4}} << 4.0 << 2 << 11.0;
    // The gap from 4 to 8 equals the threshold and is rejected, so a gap must be strictly larger
    // than the threshold.
    QTest::newRow("exactly the threshold is too short") << Spans{{0, 4}, {8, 4}} << 4.0 << 2 << 12.0;
    // The 20 s before the only item is not counted as a gap, so the place is after it, at 24.
    QTest::newRow("space before the first is never used") << Spans{{20, 4}} << 4.0 << 1 << 24.0;
}

void TestTrackViewAdd::gapSearch()
{
    QFETCH(Spans, spans);
    QFETCH(double, threshold);
    QFETCH(int, index);
    QFETCH(double, previousEnd);
    QList<QMAVBaseItemPtr> items;
    for (const auto &[start, length] : spans)
        items << filter(start, length);
    const QMPlacementRules::GapPlace place = QMPlacementRules::gapSearch(items, threshold);
    QCOMPARE(int(place.index), index);
    // A null previous item is mapped to -1 so that the empty case can be compared as a number.
    QCOMPARE(place.previous ? CMTimeGetSeconds(place.previous->endTime()) : -1.0, previousEnd);
}

void TestTrackViewAdd::mainTrackAddsAfterTheLastClip()
{
    // A clip at 10 s with a 5 s range (after a 10 s one): the next starts at 15 s.
    for (const auto &[start, length] : {std::pair{0.0, 10.0}, std::pair{10.0, 5.0}}) {
        auto still = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), at(start));
        still->setTimeRange(CMTimeRangeMake(at(0), at(length)));
        QVERIFY(manager().edits().placeMain(still));
    }
    // The 10 s and 5 s stills end at 15 s, so the posted video is expected third, starting at 15 *
    // 600.
    post(1, m_video);
    const QList<QMAVBaseItemPtr> items = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(1))->trackItems();
    QCOMPARE(items.size(), 3);
    QVERIFY(std::dynamic_pointer_cast<QMAVVideoItem>(items.at(2)));
    QCOMPARE(items.at(2)->startTime().convertScale(600).value, 15 * 600);
    QVERIFY(items.at(2)->isRegistered());
    QVERIFY(manager().commands().isSelected(items.at(2)));
    QVERIFY(manager().projectChange());
    // Selected at once: the commands select what they placed.
    QCOMPARE(m_view->selectedItem(), items.at(2));
}

void TestTrackViewAdd::templatesStartAfterThePreviousItem_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<qint64>("startAt600");
    // The previous item is trimmed to end at 8 s. A text item starts 6/600 = 0.01 s later, at
    // 4806, while filters and overlays start exactly at 4800.
    QTest::newRow("text: 0.01 s after") << quint64(4) << qint64(8 * 600 + 6);
    QTest::newRow("filter: at the end") << quint64(5) << qint64(8 * 600);
    QTest::newRow("overlay: at the end") << quint64(6) << qint64(8 * 600);
}

void TestTrackViewAdd::templatesStartAfterThePreviousItem()
{
    QFETCH(quint64, type);
    QFETCH(qint64, startAt600);
    postTemplate(type, 0);
    QMTrackModelPtr track = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(type));
    QVERIFY(track);
    QCOMPARE(track->trackItems().size(), 1);
    // Lengthen the first to end at 8 s, then add a second.
    QVERIFY(manager().edits().trimEnd(track->trackItems().first(), at(8)));
    track = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(type)); // the packing after the trim makes the tracks anew
    postTemplate(type, 0);
    QCOMPARE(track->trackItems().size(), 2);
    QCOMPARE(track->trackItems().at(1)->startTime().convertScale(600).value, startAt600);
    if (type != 4)
        QCOMPARE(track->trackItems().at(1)->timeRange().duration.convertScale(600).value, 2400);
}

void TestTrackViewAdd::firstTextTemplateCreatesRowOne()
{
    // A project without a text track.
    QList<QMTrackModelPtr> tracks = manager().tracklists();
    tracks.removeAt(2);
    manager().edits().replaceTracks(tracks);
    manager().reloadIndex();
    QVERIFY(!QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(4)));
    const int rows = manager().tracklists().size();
    postTemplate(4, 0);
    QCOMPARE(manager().tracklists().size(), rows + 1);
    // The new text track is inserted as row 1, and the rows after it are renumbered, so the old
    // row 1 now has indexItem 2.
    QCOMPARE(manager().tracklists().at(1)->trackType(), quint64(4));
    QCOMPARE(manager().tracklists().at(1)->indexItem(), 1);
    QCOMPARE(manager().tracklists().at(2)->indexItem(), 2);
    QCOMPARE(m_view->numberOfRowsInTableView(), rows + 1);
    QVERIFY(std::dynamic_pointer_cast<QMAVRichTextItem>(manager().tracklists().at(1)->trackItems().first()));
}

void TestTrackViewAdd::missingTemplatesAddNothing()
{
    const int rows = manager().tracklists().size();
    postTemplate(5, 9999);
    postTemplate(6, -1);
    QCOMPARE(manager().tracklists().size(), rows);
    QVERIFY(!QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(5)));
}

void TestTrackViewAdd::audioSkipsGapsShorterThanItself()
{
    // A 2 s sound skips a 1 s gap and goes to the end.
    QMTrackModelPtr audio = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(3));
    // Each tone lasts 2 s, so a spans 0–2 and b spans 3–5, leaving a 1 s gap.
    auto a = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_tone), at(0));
    auto b = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_tone), at(3));
    QVERIFY(manager().edits().placeAt(a, at(0)));
    QVERIFY(manager().edits().placeAt(b, at(3)));
    audio = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(3));
    post(3, m_tone);
    QCOMPARE(audio->trackItems().size(), 3);
    // The 1 s gap is shorter than the 2 s sound, so the new sound goes after b, at 5 s.
    QCOMPARE(audio->trackItems().at(2)->startTime().convertScale(600).value, 5 * 600);
    // With a 3 s gap it goes in between, right after the first. (The moved clip
    // now overlaps the one added last, which the packing puts on a second track.)
    QVERIFY(manager().edits().moveFree(b, at(5)));
    audio = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(3)); // the packing makes the tracks anew
    // After b moves to 5 s it overlaps the sound added at 5 s; packing moves that sound to a
    // second track, leaving only a and b here.
    QCOMPARE(audio->trackItems(), (QList<QMAVBaseItemPtr>{a, b}));
    post(3, m_tone);
    QCOMPARE(audio->trackItems().size(), 3);
    // The gap from 2 s to 5 s is now 3 s, which fits the 2 s sound, so it lands at index 1,
    // starting at 2 s.
    QCOMPARE(audio->trackItems().at(1)->startTime().convertScale(600).value, 2 * 600);
}

void TestTrackViewAdd::filesThatDoNotOpenAreNeverRegistered()
{
    const QString broken = m_dir.filePath(QStringLiteral("broken.mov"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A file with a movie extension but non-movie contents; neither the main nor the audio add may
    // produce an item.
    file.write("not a movie");
    file.close();
    post(1, broken);
    post(3, broken);
    QCOMPARE(QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(1))->trackItems().size(), 0);
    QCOMPARE(QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(3))->trackItems().size(), 0);
    // The builder's main items are checked as well, so nothing was registered with the builder
    // either.
    QCOMPARE(QMAVBuilder::sharedInstance().mainTrackItems().size(), size_t(0));
}

void TestTrackViewAdd::transitionGoesOntoTheSelectedMainClipOnly()
{
    post(1, m_video);
    post(1, m_video);
    const auto clip = std::dynamic_pointer_cast<QMAVMainItem>(QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(1))->trackItems().first());
    const auto last = std::dynamic_pointer_cast<QMAVMainItem>(QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(1))->trackItems().last());
    postTemplate(5, 0);
    const QMAVBaseItemPtr filterClip = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(5))->trackItems().first();
    // A filter clip is selected: the transition changes nothing.
    QMTrackManager::trackManager().commands().select(filterClip);
    // Each refusal is told over the tracks, in the user's language, and the notice goes by itself.
    const auto notice = [this] {
        // An empty string means no notice is showing, whether the label is missing or hidden.
        return m_view->noticeLabel() && m_view->noticeLabel()->isVisible() ? m_view->noticeLabel()->text() : QString();
    };
    m_view->show();
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    // Only a filter clip is selected, so the transition is refused and a notice is shown in the
    // current language.
    postTemplate(7, 1);
    QCOMPARE(clip->transitionType(), 0);
    QCOMPARE(notice(), AppSettings::GetAppLang(QStringLiteral("transition_needs_clip")));
    QVERIFY(notice().startsWith(QStringLiteral("Wählen Sie")));
    // QTRY_VERIFY polls until the notice hides itself.
    QTRY_VERIFY(notice().isEmpty());
    QMTrackManager::trackManager().commands().clearSelection();
    postTemplate(7, 1);
    QCOMPARE(notice(), AppSettings::GetAppLang(QStringLiteral("transition_needs_clip")));
    // The language is switched back before waiting, so the next tests see English.
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    QTRY_VERIFY(notice().isEmpty());

    QMTrackManager::trackManager().commands().select(clip);
    postTemplate(7, 1);
    // With a main clip selected the transition is applied and no notice appears.
    QVERIFY(clip->transitionType() != 0);
    QVERIFY(notice().isEmpty());
    // The last clip takes one too, and nothing is told.
    QMTrackManager::trackManager().commands().select(last);
    QCOMPARE(last->transitionType(), 0);
    postTemplate(7, 1);
    QVERIFY(last->transitionType() != 0);
    QVERIFY(notice().isEmpty());
}

void TestTrackViewAdd::aPlacedClipIsScrolledIntoView_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<double>("lastEnd");
    QTest::newRow("title after a title far along") << quint64(4) << 300.0;
    QTest::newRow("filter after a filter far along") << quint64(5) << 300.0;
    QTest::newRow("sound after a sound far along") << quint64(3) << 300.0;
    QTest::newRow("a title back at the start") << quint64(4) << 0.0;
}

void TestTrackViewAdd::aPlacedClipIsScrolledIntoView()
{
    QFETCH(quint64, type);
    QFETCH(double, lastEnd);
    m_view->show();
    // At time scale 1.0 the pixel positions below can be computed with the same scale passed to
    // timelineXForTime.
    m_view->setTimeScale(1.0);
    // One clip of the kind, ending at lastEnd; the view scrolled to the other end.
    if (type == 3) {
        post(3, m_tone);
        auto sound = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(3))->trackItems().first();
        if (lastEnd > 0)
            QVERIFY(edits().moveFree(sound, at(lastEnd - 2.0)));
    } else if (lastEnd > 0) {
        postTemplate(type, 0);
        auto first = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(type))->trackItems().first();
        // Templates come in at 4 s, so starting at lastEnd - 4 makes the clip end at lastEnd.
        QVERIFY(edits().moveFree(first, at(lastEnd - 4.0)));
    } else {
        // Another kind far along makes the timeline long.
        postTemplate(6, 0);
        auto far = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(6))->trackItems().first();
        // The overlay at 300 s only makes the timeline long; the title added later still goes to
        // the start of its own empty track.
        QVERIFY(edits().moveFree(far, at(300.0)));
    }
    m_view->reloadData();
    QScrollBar *across = m_view->scrollView()->horizontalScrollBar();
    // The view is scrolled to the far end from where the new clip will land, so it must scroll to
    // show it.
    across->setValue(lastEnd > 0 ? 0 : across->maximum());
    // In the start-of-timeline case the scroll bar must actually have moved, or the check would
    // pass without any scrolling.
    QVERIFY(lastEnd > 0 || across->value() > 0);

    if (type == 3)
        post(3, m_tone);
    else
        postTemplate(type, 1);
    const QMAVBaseItemPtr placed = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(type))->trackItems().last();
    QVERIFY(CMTimeGetSeconds(placed->startTime()) >= lastEnd);
    // Its clip lies within the visible part of the lanes, its row too.
    QWidget *viewport = m_view->scrollView()->viewport();
    const int row = int(edits().rowOf(edits().trackOf(placed)));
    const QRect rowRect = m_view->rowRect(row);
    // floor and ceil give the clip's full pixel extent, rounding outward.
    const int left = int(std::floor(QMTimelineGeometry::timelineXForTime(CMTimeGetSeconds(placed->startTime()), 1.0)));
    const int right = int(std::ceil(QMTimelineGeometry::timelineXForTime(CMTimeGetSeconds(placed->endTime()), 1.0)));
    // QRect built from two points includes both corners, so right - 1 is the last pixel column;
    // the translation moves the rect from table coordinates into the viewport's.
    const QRect shown = QRect(QPoint(left, rowRect.top()), QPoint(right - 1, rowRect.bottom()))
                            .translated(m_view->tableView()->mapTo(viewport, QPoint(0, 0)));
    // The lane area excludes the header column on the left, so a clip hidden behind the header
    // fails the check.
    const QRect lanes(int(QMTimelineGeometry::kHeaderWidth), 0, viewport->width() - int(QMTimelineGeometry::kHeaderWidth),
                      viewport->height());
    QVERIFY2(lanes.contains(shown), qPrintable(QStringLiteral("clip at %1..%2, lanes %3..%4")
                                                   .arg(shown.left()).arg(shown.right()).arg(lanes.left()).arg(lanes.right())));
}

OVRIN_TEST_MAIN(TestTrackViewAdd)
#include "tst_QMTrackViewAdd.moc"
