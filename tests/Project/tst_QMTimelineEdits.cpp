#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMClipFactory.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMPlacementRules.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ProjectFixtures::at600;
using Code = QMAVTrackCode;

namespace {

QStringList editFaults()
{
    return QMTimelineCheck::faults(manager().tracklists(), builder());
}

// Everything the project holds, as text: equal texts mean equal projects.
// Without @p withChangedFlag it leaves out whether the project differs from its file.
QString fingerprint(bool withChangedFlag = true)
{
    QStringList lines;
    QMAVBuilder &engine = builder();
    QList<QMAVTrackID> muted = engine.mutedAudioTrackIDs().values();
    std::sort(muted.begin(), muted.end());
    QStringList mutedText;
    for (const QMAVTrackID id : muted)
        mutedText << QString::number(id);
    QStringList order;
    for (const QMAVBaseItemPtr &item : engine.mainTrackItems())
        order << QString::number(quintptr(item.get()), 16);
    QStringList layers;
    for (const QMAVBaseItemPtr &item : engine.layerOrder())
        layers << QString::number(quintptr(item.get()), 16);
    lines << QStringLiteral("changed %1 ratio %2 registered %3 muted %4")
                 .arg(withChangedFlag ? QString::number(manager().projectChange()) : QStringLiteral("-"))
                 .arg(engine.preViewRatio()).arg(engine.assets().size()).arg(mutedText.join(','));
    lines << QStringLiteral("main %1 layers %2").arg(order.join(','), layers.join(','));
    for (const QMTrackModelPtr &track : manager().tracklists()) {
        lines << QStringLiteral("track %1 %2 %3").arg(track->indexItem()).arg(track->trackType()).arg(track->Mute());
        for (const QMAVBaseItemPtr &item : track->trackItems())
            lines << QString::number(quintptr(item.get()), 16) + QLatin1Char(' ')
                         + QString::fromLatin1(ProjectFixtures::itemArchive(item).toBase64());
    }
    return lines.join(QLatin1Char('\n'));
}

// The project's content only (no object identities, no changed flag): what a save and a reopen keep.
QString contentFingerprint()
{
    QStringList lines;
    for (const QMTrackModelPtr &track : manager().tracklists()) {
        lines << QStringLiteral("track %1 %2 %3").arg(track->indexItem()).arg(track->trackType()).arg(track->Mute());
        for (const QMAVBaseItemPtr &item : track->trackItems())
            lines << QString::fromLatin1(ProjectFixtures::itemArchive(item).toBase64());
    }
    return lines.join(QLatin1Char('\n'));
}

QList<qint64> startsOf(const QMTrackModelPtr &track)
{
    QList<qint64> starts;
    for (const QMAVBaseItemPtr &item : track->trackItems())
        starts << item->startTime().value;
    return starts;
}

QMAVBaseItemPtr lengthFilterItem(int64_t length = 2400)
{
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("filter"), 101, at600(0));
    item->setTimeRange(CMTimeRangeMake(at600(0), at600(length)));
    return item;
}

} // namespace

class TestTimelineEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void placesOnTheMainTrackSideBySide();
    void gapSearchFindsTheFirstGapLongEnough_data();
    void gapSearchFindsTheFirstGapLongEnough();
    void placesInTheFirstFittingGap();
    void templatesMakeTheirTrackUnderTheMainTrack();
    void refusedEditsChangeNothing_data();
    void refusedEditsChangeNothing();
    void doneEditsMarkTheProjectAndTellTheViewsOnce();
    void movesMainClipsByPosition();
    void trimsKeepTheSourceAndTheMainTrackClosed();
    void splitLeavesTwoHalves();
    void transitionsStayOnTheirClip();
    void deletesCloseTheMainTrackAndTidyOtherTracks();
    void detachedSoundGoesIntoTheFirstLongGap();
    void freeMovesRepackTheCode();
    void liftGivesADraggedClipATrackOfItsOwnUntilTheRelease();
    void aDragIsAtMostOneEdit();
    void aTemplateDragIsOneEditOrNone();
    void placeInTrackKeepsTheRowDroppedOn();
    void layerOrderFollowsTheTracks();
    void reloadDataGivesTheDefaultTracksOnce();
    void liveSettingsMarkTheProjectOncePerBurst();
    void gestureCommitsOneEditAndRollsBackToTheSameProject();
    void rollbackAfterASaveComparesWithTheSavedFile();
    void rollbackKeepsTheEngineTrackOfTheClipsTrack();
    void randomEditSequenceKeepsTheProjectConsistent();

private:
    QMAVBaseItemPtr video(int64_t start = 0) const;
    QMAVBaseItemPtr photo() const;
    QMAVBaseItemPtr sound() const;
    QMAVBaseItemPtr layer() const;

    QTemporaryDir m_folder;
    ProjectFixtures::Media m_media;
    QMAVBaseItemPtr m_video;
    QMAVBaseItemPtr m_photo;
    QMAVBaseItemPtr m_sound;
    QMAVBaseItemPtr m_layer;
};

void TestTimelineEdits::initTestCase()
{
    m_media = ProjectFixtures::makeMedia(m_folder.filePath(QStringLiteral("media")));
    QVERIFY(m_media.isComplete());
    // A 2 s clip with sound and a 6 s one, for gaps and sound.
    m_media.video = MediaFixtures::testPatternVideo(m_folder.path(), QStringLiteral("long.mp4"), 6.0, QSize(64, 48), true);
    QVERIFY(!m_media.video.isEmpty());
    m_video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.video), at600(0));
    m_photo = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.image), at600(0));
    m_sound = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.audio), at600(0));
    m_layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.image), at600(0));
    QVERIFY(m_video->asset().valid && m_video->containAudio());
    QCOMPARE(m_video->timeRange().duration.value, 3600);
}

void TestTimelineEdits::init()
{
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    manager().reloadData();
    manager().setProjectChange(false);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

QMAVBaseItemPtr TestTimelineEdits::video(int64_t start) const
{
    QMAVBaseItemPtr item = m_video->copy();
    item->setStartTime(at600(start));
    return item;
}

QMAVBaseItemPtr TestTimelineEdits::photo() const
{
    return m_photo->copy();
}

QMAVBaseItemPtr TestTimelineEdits::sound() const
{
    return m_sound->copy();
}

QMAVBaseItemPtr TestTimelineEdits::layer() const
{
    return m_layer->copy();
}

void TestTimelineEdits::placesOnTheMainTrackSideBySide()
{
    QVERIFY(placeMedia(m_media.video, Code::MainVideo));
    QVERIFY(placeMedia(m_media.image, Code::MainVideo));
    const QMTrackModelPtr main = edits().firstTrack(Code::MainVideo);
    QCOMPARE(startsOf(main), (QList<qint64>{0, 3600}));
    QVERIFY(std::dynamic_pointer_cast<QMAVPhotoItem>(main->trackItems().at(1)));
    // Inserting at the front moves both others right.
    QVERIFY(edits().placeMain(photo(), 0));
    QCOMPARE(startsOf(main), (QList<qint64>{0, 2400, 6000}));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::gapSearchFindsTheFirstGapLongEnough_data()
{
    QTest::addColumn<QList<qint64>>("clips"); // start, length pairs at 600
    QTest::addColumn<double>("threshold");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("previous");

    QTest::newRow("empty lane") << QList<qint64>{} << 4.0 << qsizetype(0) << qsizetype(-1);
    QTest::newRow("6 s gap for 4 s") << QList<qint64>{0, 2400, 6000, 2400} << 4.0 << qsizetype(1) << qsizetype(0);
    QTest::newRow("3 s gap too short") << QList<qint64>{0, 2400, 4200, 2400} << 4.0 << qsizetype(2) << qsizetype(1);
    QTest::newRow("gap equal to the threshold") << QList<qint64>{0, 600, 3000, 600} << 4.0 << qsizetype(2) << qsizetype(1);
    QTest::newRow("space before the first clip unused") << QList<qint64>{60000, 600} << 4.0 << qsizetype(1) << qsizetype(0);
    QTest::newRow("second gap") << QList<qint64>{0, 600, 1200, 600, 9000, 600} << 4.0 << qsizetype(2) << qsizetype(1);
}

void TestTimelineEdits::gapSearchFindsTheFirstGapLongEnough()
{
    QFETCH(QList<qint64>, clips);
    QFETCH(double, threshold);
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, previous);
    QList<QMAVBaseItemPtr> items;
    for (qsizetype i = 0; i + 1 < clips.size(); i += 2) {
        QMAVBaseItemPtr item = lengthFilterItem(clips.at(i + 1));
        item->setStartTime(at600(clips.at(i)));
        items << item;
    }
    const QMPlacementRules::GapPlace place = QMPlacementRules::gapSearch(items, threshold);
    QCOMPARE(place.index, index);
    QCOMPARE(place.previous, previous < 0 ? QMAVBaseItemPtr() : items.at(previous));
}

void TestTimelineEdits::placesInTheFirstFittingGap()
{
    // Clips at 0–4 s and 10–14 s: a new filter goes into the 6 s gap at 4 s.
    QMAVBaseItemPtr first = lengthFilterItem();
    QMAVBaseItemPtr second = lengthFilterItem();
    QVERIFY(edits().placeAt(first, at600(0)));
    QVERIFY(edits().placeAt(second, at600(6000)));
    QMAVBaseItemPtr third = lengthFilterItem();
    QVERIFY(edits().placeInGap(third, QMTimelineEdits::kTemplateGapSeconds));
    const QMTrackModelPtr filters = edits().firstTrack(Code::Filter);
    QCOMPARE(filters->trackItems(), (QList<QMAVBaseItemPtr>{first, third, second}));
    QCOMPARE(third->startTime().value, 2400);

    // A 20 s sound skips a 10 s gap (after a 2 s tone) and goes to the end.
    QMAVBaseItemPtr a = sound();
    QMAVBaseItemPtr b = sound();
    QVERIFY(edits().placeAt(a, at600(0)));
    QVERIFY(edits().placeAt(b, at600(1200 + 6000)));
    QMAVBaseItemPtr c = sound();
    QVERIFY(edits().placeInGap(c, 20.0));
    QCOMPARE(c->startTime(), b->endTime());

    // A title 0.01 s after the clip before; too little room for it means a second track.
    QMAVBaseItemPtr title = ProjectFixtures::projectWithEveryItemClass(m_media).at(2)->trackItems().first()->copy();
    title->setTimeRange(CMTimeRangeMake(at600(0), at600(2400)));
    QMAVBaseItemPtr title2 = title->copy();
    QVERIFY(edits().placeInGap(title, 4.0, at600(QMTimelineEdits::kTextStartOffsetAt600)));
    QVERIFY(edits().placeInGap(title2, 4.0, at600(QMTimelineEdits::kTextStartOffsetAt600)));
    QCOMPARE(title2->startTime().value, 2400 + 6);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::templatesMakeTheirTrackUnderTheMainTrack()
{
    QVERIFY(!edits().firstTrack(Code::Filter));
    QVERIFY(edits().placeInGap(lengthFilterItem(), 4.0, kCMTimeZero, true));
    QCOMPARE(edits().rowOf(edits().firstTrack(Code::Filter)), 1);
    QCOMPARE(manager().tracklists().at(2)->trackCode(), Code::OverlayPicture);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
    // Without permission to make it, no track and no clip.
    QVERIFY(edits().remove(edits().firstTrack(Code::Filter)->trackItems().first()));
    QVERIFY(!edits().firstTrack(Code::Filter));
    QCOMPARE(edits().placeInGap(lengthFilterItem(), 4.0).refusal(), QMEditResult::Refusal::UnknownTrack);
}

void TestTimelineEdits::refusedEditsChangeNothing_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("refusal");
    using R = QMEditResult::Refusal;
    const char *names[] = {"move an unknown item", "move before 0", "main move past the end", "main move to -1",
                           "trim start before 0", "trim start past the source", "trim end under one second",
                           "trim end past the source", "split on the start", "split past the end", "delete null",
                           "detach a still", "speed 0", "place twice", "place on the wrong track",
                           "mute row -1", "repack the main track", "add a transition track", "media not media",
                           "huge start", "a transition code below 0", "lift a clip alone in its track",
                           "lift a main clip", "speed past the clip speed range"};
    const R refusals[] = {R::UnknownItem, R::TimeOutside, R::TimeOutside, R::TimeOutside, R::TimeOutside,
                          R::TimeOutside, R::TooShort, R::TimeOutside, R::TimeOutside, R::TimeOutside,
                          R::UnknownItem, R::WrongTrackCode, R::TimeOutside, R::UnknownItem, R::WrongTrackCode,
                          R::UnknownTrack, R::WrongTrackCode, R::WrongTrackCode, R::BadMedia, R::TimeOutside,
                          R::NothingToDo, R::NothingToDo, R::WrongTrackCode, R::TimeOutside};
    for (int i = 0; i < int(std::size(names)); ++i)
        QTest::newRow(names[i]) << i << int(refusals[i]);
}

void TestTimelineEdits::refusedEditsChangeNothing()
{
    QFETCH(int, edit);
    QFETCH(int, refusal);
    QMAVBaseItemPtr clip = video();
    QMAVBaseItemPtr still = photo();
    QMAVBaseItemPtr filter = lengthFilterItem();
    QVERIFY(edits().placeMain(clip));
    QVERIFY(edits().placeMain(still));
    QVERIFY(edits().placeAt(filter, at600(600)));
    // The clip plays 1–5 s of its 6 s source.
    QVERIFY(edits().trimStart(clip, at600(600)));
    QVERIFY(edits().trimEnd(clip, at600(2400)));
    manager().setProjectChange(false);
    const QString before = fingerprint();
    QSignalSpy spy(&edits(), &QMTimelineEdits::edited);

    QMEditResult result;
    switch (edit) {
    case 0: result = edits().moveFree(lengthFilterItem(), at600(0)); break;
    case 1: result = edits().moveFree(filter, at600(-1)); break;
    case 2: result = edits().moveMain(clip, 2); break;
    case 3: result = edits().moveMain(still, -1); break;
    case 4: result = edits().trimStart(filter, at600(-600)); break;
    case 5: result = edits().trimStart(clip, at600(-1)); break;
    case 6: result = edits().trimEnd(filter, at600(600 + 599)); break;
    case 7: result = edits().trimEnd(clip, at600(600 * 6)); break;
    case 8: result = edits().split(filter, filter->startTime()); break;
    case 9: result = edits().split(filter, at600(1000000)); break;
    case 10: result = edits().remove(nullptr); break;
    case 11: result = edits().detachAudio(still); break;
    case 12: result = edits().setSpeed(clip, 0.0); break;
    case 13: result = edits().placeMain(clip); break;
    case 14: result = edits().placeMain(lengthFilterItem()); break;
    case 15: result = edits().setTrackMuted(-1, true); break;
    case 16: result = edits().repack(Code::MainVideo); break;
    case 17: result = edits().addTrack(Code::Transition, 1); break;
    case 18: result = placeMedia(m_folder.filePath(QStringLiteral("none.mp4")), Code::MainVideo); break;
    case 19: result = edits().moveFree(filter, CMTimeMake(int64_t(1) << 50, 600)); break;
    case 20: result = edits().setTransition(still, -1); break;
    case 21: result = edits().liftIntoOwnTrack(filter); break;
    case 22: result = edits().liftIntoOwnTrack(clip); break;
    case 23: result = edits().setSpeed(clip, 10.0); break; // the engine would take it; no panel offers it
    }
    QVERIFY(!result.isDone());
    QCOMPARE(int(result.refusal()), refusal);
    QVERIFY(!result.reason().isEmpty());
    QCOMPARE(fingerprint(), before);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!manager().projectChange());
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::doneEditsMarkTheProjectAndTellTheViewsOnce()
{
    QSignalSpy spy(&edits(), &QMTimelineEdits::edited);
    QVERIFY(edits().placeAt(lengthFilterItem(), at600(0)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QMTimelineEdits::Change>(), QMTimelineEdits::Change::Place);
    QVERIFY(manager().projectChange());
    // A load is no edit; the project then differs from what was saved (the filter).
    manager().setProjectChange(false);
    const quint64 count = edits().editCount();
    edits().replaceTracks(QMTimelineEdits::defaultTracks());
    QCOMPARE(edits().editCount(), count);
    QVERIFY(manager().projectChange());
    QCOMPARE(spy.count(), 2);
}

void TestTimelineEdits::movesMainClipsByPosition()
{
    const QMAVBaseItemPtr a = video(), b = photo(), c = photo();
    for (const QMAVBaseItemPtr &item : {a, b, c})
        QVERIFY(edits().placeMain(item));
    QVERIFY(edits().moveMain(a, 2));
    const QMTrackModelPtr main = edits().firstTrack(Code::MainVideo);
    QCOMPARE(main->trackItems(), (QList<QMAVBaseItemPtr>{b, c, a}));
    QCOMPARE(startsOf(main), (QList<qint64>{0, 2400, 4800}));
    QVERIFY(edits().moveMain(c, 0));
    QCOMPARE(main->trackItems(), (QList<QMAVBaseItemPtr>{c, b, a}));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::trimsKeepTheSourceAndTheMainTrackClosed()
{
    const QMAVBaseItemPtr a = video(), b = photo();
    QVERIFY(edits().placeMain(a));
    QVERIFY(edits().placeMain(b));
    // Left edge 1 s later: the main clip stays at 0, plays from 1 s, and the still follows at 5 s.
    QVERIFY(edits().trimStart(a, at600(600)));
    QCOMPARE(a->startTime().value, 0);
    QCOMPARE(a->timeRange().start.value, 600);
    QCOMPARE(a->timeRange().duration.value, 3000);
    QCOMPARE(b->startTime().value, 3000);
    // Back to the source's start, not before it.
    QCOMPARE(edits().trimStart(a, at600(-601)).refusal(), QMEditResult::Refusal::TimeOutside);
    QVERIFY(edits().trimEnd(a, at600(1800)));
    QCOMPARE(b->startTime().value, 1800);
    // A filter's left edge: start and length change, the right edge stays.
    const QMAVBaseItemPtr filter = lengthFilterItem();
    QVERIFY(edits().placeAt(filter, at600(1200)));
    QVERIFY(edits().trimStart(filter, at600(600)));
    QCOMPARE(filter->startTime().value, 600);
    QCOMPARE(filter->endTime().value, 3600);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::splitLeavesTwoHalves()
{
    // A clip at 2 s lasting 6 s split at 5 s: 2–5 s and a copy at 5–8 s whose in-point is 3 s later.
    const QMAVBaseItemPtr still = photo();
    QVERIFY(edits().placeMain(still));
    const QMAVBaseItemPtr clip = video();
    QVERIFY(edits().placeMain(clip));
    QCOMPARE(clip->startTime().value, 2400);
    const QMEditResult done = edits().split(clip, at600(2400 + 1800));
    QVERIFY(done);
    const QMAVBaseItemPtr rest = done.item();
    QCOMPARE(clip->timeRange().duration.value, 1800);
    QCOMPARE(rest->startTime().value, 4200);
    QCOMPARE(rest->timeRange().start.value, 1800);
    QCOMPARE(rest->timeRange().duration.value, 1800);
    QCOMPARE(edits().firstTrack(Code::MainVideo)->trackItems(), (QList<QMAVBaseItemPtr>{still, clip, rest}));
    QVERIFY(rest->isRegistered());
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

// A transition belongs to its clip: a split puts it on the second piece (the
// clip's end), and no delete, move or drag that leaves the clip last takes it;
// the last clip takes one too, and blends into whatever comes after it later.
void TestTimelineEdits::transitionsStayOnTheirClip()
{
    const auto transitionOf = [](const QMAVBaseItemPtr &item) {
        return std::dynamic_pointer_cast<QMAVMainItem>(item)->transitionType();
    };
    const QMAVBaseItemPtr a = video(), b = photo();
    QVERIFY(edits().placeMain(a));
    QVERIFY(edits().placeMain(b));
    QVERIFY(edits().setTransition(a, 3));
    const QMEditResult split = edits().split(a, at600(1200));
    QVERIFY(split);
    const QMAVBaseItemPtr rest = split.item();
    QCOMPARE(transitionOf(a), 0);
    QCOMPARE(transitionOf(rest), 3);

    // The clip after it deleted: the transition stays, and no second edit is told.
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);
    QVERIFY(edits().remove(b));
    QCOMPARE(edits().firstTrack(Code::MainVideo)->trackItems().last(), rest);
    QCOMPARE(transitionOf(rest), 3);
    QCOMPARE(edited.size(), 1);

    // The last clip takes one of its own.
    QVERIFY(edits().setTransition(a, 4));
    QCOMPARE(transitionOf(a), 4);
    manager().setProjectChange(false);
    QVERIFY(edits().setTransition(rest, 5));
    QCOMPARE(transitionOf(rest), 5);
    QVERIFY(manager().projectChange());

    // Moved to the end, and dragged to the end: each keeps its own.
    QVERIFY(edits().moveMain(a, 1));
    QCOMPARE(edits().firstTrack(Code::MainVideo)->trackItems().last(), a);
    QCOMPARE(transitionOf(a), 4);
    QCOMPARE(transitionOf(rest), 5);
    QVERIFY(clipDrag().beginDrag(rest));
    QVERIFY(edits().moveMain(rest, 1));
    QVERIFY(clipDrag().endDrag());
    QCOMPARE(edits().firstTrack(Code::MainVideo)->trackItems().last(), rest);
    QCOMPARE(transitionOf(a), 4);
    QCOMPARE(transitionOf(rest), 5);

    // Saved and opened again, the last clip's transition is still there.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("last.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    QVERIFY(manager().openFile(path));
    const QList<QMAVBaseItemPtr> reopened = edits().firstTrack(Code::MainVideo)->trackItems();
    QCOMPARE(reopened.size(), 2);
    QCOMPARE(transitionOf(reopened.first()), 4);
    QCOMPARE(transitionOf(reopened.last()), 5);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::deletesCloseTheMainTrackAndTidyOtherTracks()
{
    const QMAVBaseItemPtr a = photo(), b = video();
    QVERIFY(edits().placeMain(a));
    QVERIFY(edits().placeMain(b));
    QVERIFY(edits().remove(a));
    QCOMPARE(b->startTime().value, 0);
    QVERIFY(!a->isRegistered());
    // The only filter goes with its track; the only title leaves an empty text track.
    const QMAVBaseItemPtr filter = lengthFilterItem();
    QVERIFY(edits().placeAt(filter, at600(0)));
    QVERIFY(edits().remove(filter));
    QVERIFY(!edits().firstTrack(Code::Filter));
    QMAVBaseItemPtr title = ProjectFixtures::projectWithEveryItemClass(m_media).at(2)->trackItems().first()->copy();
    QVERIFY(edits().placeAt(title, at600(0)));
    QVERIFY(edits().remove(title));
    QVERIFY(edits().firstTrack(Code::Text));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::detachedSoundGoesIntoTheFirstLongGap()
{
    // Sounds at 0–2 s and 12–14 s: the 6 s clip's sound fits the 10 s gap and starts at 2 s.
    const QMAVBaseItemPtr first = sound(), second = sound();
    QVERIFY(edits().placeAt(first, at600(0)));
    QVERIFY(edits().placeAt(second, at600(7200)));
    const QMAVBaseItemPtr clip = video();
    QVERIFY(edits().placeMain(clip));
    QStringList posted;
    for (const QString &name : {NotificationNames::NotifacationSeparateAudio, NotificationNames::NtificationCancelItemSelected})
        NotificationCenter::defaultCenter().addObserver(this, name, [&posted](const Notification &n) { posted << n.name; });
    // The commands announce what the edit class placed.
    const QMEditResult done = manager().commands().videoWithAudioSeparation(clip);
    NotificationCenter::defaultCenter().removeObserver(this);
    QVERIFY(done);
    QCOMPARE(posted, (QStringList{NotificationNames::NotifacationSeparateAudio, NotificationNames::NtificationCancelItemSelected}));
    QCOMPARE(done.item()->startTime().value, 1200);
    QCOMPARE(edits().firstTrack(Code::Audio)->trackItems(), (QList<QMAVBaseItemPtr>{first, done.item(), second}));
    QVERIFY(std::static_pointer_cast<QMAVVideoItem>(clip)->isSeparatedAudio());
    QCOMPARE(edits().detachAudio(clip).refusal(), QMEditResult::Refusal::NothingToDo);

    // Without an audio track nothing is separated.
    const QMAVBaseItemPtr other = video();
    QVERIFY(edits().placeMain(other));
    QList<QMTrackModelPtr> noAudio;
    for (const QMTrackModelPtr &track : manager().tracklists())
        if (track->trackCode() != Code::Audio)
            noAudio << track;
    edits().replaceTracks(noAudio);
    QCOMPARE(edits().detachAudio(other).refusal(), QMEditResult::Refusal::UnknownTrack);
    QVERIFY(!std::static_pointer_cast<QMAVVideoItem>(other)->isSeparatedAudio());
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::freeMovesRepackTheCode()
{
    // Three titles at 0–4, 2–6 and 5–9 s pack into two tracks; moving the middle one away leaves one.
    QMAVBaseItemPtr title = ProjectFixtures::projectWithEveryItemClass(m_media).at(2)->trackItems().first()->copy();
    title->setTimeRange(CMTimeRangeMake(at600(0), at600(2400)));
    const QMAVBaseItemPtr a = title->copy(), b = title->copy(), c = title->copy();
    QVERIFY(edits().placeAt(a, at600(0)));
    QVERIFY(edits().placeAt(b, at600(1200)));
    QVERIFY(edits().placeAt(c, at600(3000)));
    const qsizetype row = edits().rowOf(edits().firstTrack(Code::Text));
    QCOMPARE(manager().tracklists().at(row)->trackItems(), (QList<QMAVBaseItemPtr>{a, c}));
    QCOMPARE(manager().tracklists().at(row + 1)->trackItems(), (QList<QMAVBaseItemPtr>{b}));
    QVERIFY(edits().moveFree(b, at600(6000)));
    QCOMPARE(manager().tracklists().at(row)->trackItems(), (QList<QMAVBaseItemPtr>{a, c, b}));
    QVERIFY(manager().tracklists().at(row + 1)->trackCode() != Code::Text);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::liftGivesADraggedClipATrackOfItsOwnUntilTheRelease()
{
    const QMAVBaseItemPtr a = lengthFilterItem(), b = lengthFilterItem();
    QVERIFY(edits().placeAt(a, at600(0)));
    QVERIFY(edits().placeAt(b, at600(6000)));
    const QMTrackModelPtr shared = edits().trackOf(a);
    QCOMPARE(edits().trackOf(b), shared);
    const qsizetype row = edits().rowOf(shared);
    const int rows = int(manager().tracklists().size());
    QSignalSpy spy(&edits(), &QMTimelineEdits::edited);
    const QMEditResult lifted = edits().liftIntoOwnTrack(b);
    QVERIFY(lifted);
    QCOMPARE(spy.count(), 1);
    // The clip's own track takes the old row; the old track moves one down.
    QCOMPARE(lifted.row(), row);
    QCOMPARE(manager().tracklists().size(), rows + 1);
    QCOMPARE(manager().tracklists().at(row)->trackItems(), QList<QMAVBaseItemPtr>{b});
    QCOMPARE(manager().tracklists().at(row + 1), shared);
    QCOMPARE(shared->trackItems(), QList<QMAVBaseItemPtr>{a});
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
    // The release's move packs the code again: one track, as before.
    QVERIFY(edits().moveFree(b, at600(3000)));
    QCOMPARE(manager().tracklists().size(), rows);
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::aDragIsAtMostOneEdit()
{
    const QMAVBaseItemPtr a = lengthFilterItem(), b = lengthFilterItem();
    QVERIFY(edits().placeAt(a, at600(0)));
    QVERIFY(edits().placeAt(b, at600(6000)));
    manager().setProjectChange(false);
    const QByteArray before = projectArchive();
    const quint64 count = edits().editCount();
    const int rows = int(manager().tracklists().size());

    // Lifted for the drag, then cancelled: bit for bit as before, no edit.
    QVERIFY(clipDrag().beginDrag(b));
    QCOMPARE(manager().tracklists().size(), rows + 1);
    QCOMPARE(edits().editCount(), count);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
    clipDrag().cancelDrag();
    QCOMPARE(projectArchive(), before);
    QCOMPARE(edits().editCount(), count);
    QVERIFY(!clipDrag().draggedItem());

    // A release where it began and a refused release: the same.
    QVERIFY(clipDrag().beginDrag(b));
    QCOMPARE(clipDrag().finishDrag(QMClipDragEdit::Release::Move, at600(6000)).refusal(),
             QMEditResult::Refusal::NothingToDo);
    QVERIFY(clipDrag().beginDrag(b));
    QVERIFY(!clipDrag().finishDrag(QMClipDragEdit::Release::TrimEnd, at600(6100)));
    QCOMPARE(projectArchive(), before);
    QCOMPARE(edits().editCount(), count);
    QVERIFY(!manager().projectChange());
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));

    // A move: lift, move and re-pack are one edit.
    QVERIFY(clipDrag().beginDrag(b));
    QSignalSpy spy(&edits(), &QMTimelineEdits::edited);
    QVERIFY(clipDrag().finishDrag(QMClipDragEdit::Release::Move, at600(9000)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(edits().editCount(), count + 1);
    QVERIFY(manager().projectChange());
    QCOMPARE(manager().tracklists().size(), rows);
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::aTemplateDragIsOneEditOrNone()
{
    // The default project has no filter track: the drag offers one at row 1.
    QVERIFY(!edits().firstTrack(Code::Filter));
    const QString before = fingerprint();
    const quint64 count = edits().editCount();

    // Over one lane, then another (the track is offered once), dropped outside: no edit.
    QVERIFY(clipDrag().offerTrack(Code::Filter));
    QCOMPARE(clipDrag().offerTrack(Code::Filter).refusal(), QMEditResult::Refusal::NothingToDo);
    QVERIFY(manager().projectChange()); // the offered row is shown while the drag runs
    QVERIFY(clipDrag().dropEmptyTracks(Code::Filter));
    QCOMPARE(edits().editCount(), count);
    QCOMPARE(fingerprint(), before);
    QVERIFY(!manager().projectChange());

    // Dropped into the offered track: the drop is the one edit, the track stays.
    QVERIFY(clipDrag().offerTrack(Code::Filter));
    const QMTrackModelPtr offered = edits().firstTrack(Code::Filter);
    QVERIFY(edits().placeInTrack(lengthFilterItem(), offered, at600(600)));
    QCOMPARE(clipDrag().dropEmptyTracks(Code::Filter).refusal(), QMEditResult::Refusal::NothingToDo);
    QCOMPARE(edits().editCount(), count + 1);
    QVERIFY(manager().tracklists().contains(offered));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));

    // An empty track the drag did not offer goes at its end as well: that is an edit.
    QVERIFY(edits().addTrack(Code::Overlay, 1));
    const quint64 added = edits().editCount();
    QCOMPARE(clipDrag().offerTrack(Code::Overlay).refusal(), QMEditResult::Refusal::NothingToDo);
    QVERIFY(clipDrag().dropEmptyTracks(Code::Overlay));
    QCOMPARE(edits().editCount(), added + 1);
    QVERIFY(!edits().firstTrack(Code::Overlay));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::placeInTrackKeepsTheRowDroppedOn()
{
    const QMAVBaseItemPtr a = lengthFilterItem(), b = lengthFilterItem();
    QVERIFY(edits().placeAt(a, at600(0)));
    QVERIFY(edits().placeAt(b, at600(600))); // overlaps: a second row
    const QMTrackModelPtr upper = edits().trackOf(a), lower = edits().trackOf(b);
    QVERIFY(upper != lower);
    const int rows = int(manager().tracklists().size());

    // Into the lower row, clear of its clip, although the upper row has room too.
    const QMAVBaseItemPtr c = lengthFilterItem();
    QVERIFY(edits().placeInTrack(c, lower, at600(12000)));
    QCOMPARE(lower->trackItems(), (QList<QMAVBaseItemPtr>{b, c}));
    // Among the row's clips by start.
    const QMAVBaseItemPtr d = lengthFilterItem();
    QVERIFY(edits().placeInTrack(d, lower, at600(6000)));
    QCOMPARE(lower->trackItems(), (QList<QMAVBaseItemPtr>{b, d, c}));
    QCOMPARE(int(manager().tracklists().size()), rows);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));

    // Over a clip of the row: a new row at that row takes it.
    const qsizetype row = edits().rowOf(lower);
    const QMAVBaseItemPtr e = lengthFilterItem();
    QVERIFY(edits().placeInTrack(e, lower, at600(7000)));
    QCOMPARE(int(manager().tracklists().size()), rows + 1);
    QCOMPARE(edits().rowOf(edits().trackOf(e)), row);
    QCOMPARE(edits().rowOf(lower), row + 1);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));

    // Refused: a row of another code, a row not in the project, a start before 0.
    const quint64 count = edits().editCount();
    QCOMPARE(edits().placeInTrack(lengthFilterItem(), edits().firstTrack(QMAVTrackCode::Text), at600(0)).refusal(),
             QMEditResult::Refusal::WrongTrackCode);
    QCOMPARE(edits().placeInTrack(lengthFilterItem(), std::make_shared<QMTrackModel>(QMAVTrackCode::Filter, 1), at600(0)).refusal(),
             QMEditResult::Refusal::UnknownTrack);
    QCOMPARE(edits().placeInTrack(lengthFilterItem(), lower, CMTimeMake(-600, 600)).refusal(), QMEditResult::Refusal::TimeOutside);
    QCOMPARE(edits().editCount(), count);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::layerOrderFollowsTheTracks()
{
    const QMAVBaseItemPtr upper = layer(), lower = layer();
    QVERIFY(edits().placeAt(upper, at600(0)));
    QVERIFY(edits().placeAt(lower, at600(600))); // overlaps: a second track below
    const qsizetype upperRow = edits().rowOf(edits().trackOf(upper));
    QCOMPARE(edits().rowOf(edits().trackOf(lower)), upperRow + 1);
    QCOMPARE(builder().layerOrder(), (std::vector<QMAVBaseItemPtr>{lower, upper}));
    // Moving the upper one later changes which lands in the first track, and so the order.
    QVERIFY(edits().moveFree(upper, at600(1200)));
    QCOMPARE(builder().layerOrder(), (std::vector<QMAVBaseItemPtr>{upper, lower}));
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::reloadDataGivesTheDefaultTracksOnce()
{
    // A second main window (or a reload) once appended four more tracks.
    manager().reloadData();
    manager().reloadData();
    QCOMPARE(manager().tracklists().size(), 4);
    QList<Code> codes;
    for (const QMTrackModelPtr &track : manager().tracklists())
        codes << track->trackCode();
    QCOMPARE(codes, (QList<Code>{Code::MainVideo, Code::OverlayPicture, Code::Text, Code::Audio}));
    // And an open project keeps its clips.
    QVERIFY(edits().placeMain(photo()));
    manager().reloadData();
    QCOMPARE(edits().firstTrack(Code::MainVideo)->trackItems().size(), 1);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::liveSettingsMarkTheProjectOncePerBurst()
{
    const QMAVBaseItemPtr clip = video();
    QVERIFY(edits().placeMain(clip));
    manager().setProjectChange(false);
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);
    clip->setVolume(0.9); // what a panel's slider writes
    const QMEditResult first = manager().commands().noteLiveSetting(clip);
    QVERIFY(first);
    QVERIFY(manager().projectChange());
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).value<QMTimelineEdits::Change>(), QMTimelineEdits::Change::ItemSettings);
    // Slider steps of the same burst: already noted, nothing more to tell.
    for (int step = 0; step < 5; ++step)
        QCOMPARE(manager().commands().noteLiveSetting(clip).refusal(), QMEditResult::Refusal::NothingToDo);
    QCOMPARE(edited.count(), 1);
    QVERIFY(manager().projectChange());
    QVERIFY(!manager().commands().noteLiveSetting(video())); // a clip of no track
    // A save within the burst clears the flag: the next step marks it again, once.
    manager().setProjectChange(false);
    clip->setVolume(0.7);
    QVERIFY(manager().commands().noteLiveSetting(clip));
    QVERIFY(manager().projectChange());
    QCOMPARE(edited.count(), 2);
    QCOMPARE(manager().commands().noteLiveSetting(clip).refusal(), QMEditResult::Refusal::NothingToDo);
    QCOMPARE(edited.count(), 2);
    // The burst is over: the next change is told again.
    QVERIFY(DispatchPump::runDelaysUpTo(QMTimelineCommands::kLiveBurstSeconds + 0.1));
    QVERIFY(manager().commands().noteLiveSetting(clip));
    QCOMPARE(edited.count(), 3);
    QVERIFY(manager().projectChange());
    // Moved back to what the file holds: nothing differs, nothing to save.
    clip->setVolume(0.9);
    QVERIFY(!manager().projectChange());
}

// A panel opened, an edit, a save, then Cancel: the file holds the edit the
// clip no longer has, so the project differs from its file.
void TestTimelineEdits::rollbackAfterASaveComparesWithTheSavedFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.ve"));
    const QMAVBaseItemPtr clip = video();
    QVERIFY(edits().placeMain(clip));
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    QVERIFY(!manager().projectChange());

    const QByteArray archive = QMTimelineEdits::archiveOfItem(clip);
    {
        QMTimelineEdits::Gesture panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
        panel.keep(clip);
        static_cast<QMAVVideoItem &>(*clip).setContrast(1.7);
        QVERIFY(manager().commands().noteLiveSetting(clip));
        QVERIFY(manager().saveCurrentVallueWithFilePath(path));
        panel.rollback();
    }
    QCOMPARE(QMTimelineEdits::archiveOfItem(clip), archive);
    QVERIFY(manager().projectChange());

    // Saved again and edited: going back to what the file holds leaves the project unchanged.
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    QMTimelineEdits::Gesture panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
    panel.keep(clip);
    static_cast<QMAVVideoItem &>(*clip).setContrast(0.4);
    QVERIFY(manager().commands().noteLiveSetting(clip));
    QVERIFY(manager().projectChange());
    panel.rollback();
    QVERIFY(!manager().projectChange());
}

void TestTimelineEdits::gestureCommitsOneEditAndRollsBackToTheSameProject()
{
    const QMAVBaseItemPtr first = video();
    const QMAVBaseItemPtr second = video();
    QVERIFY(edits().placeMain(first));
    QVERIFY(edits().placeMain(second));
    manager().setProjectChange(false);
    const QByteArray archive = QMTimelineEdits::archiveOfItem(first);
    const QByteArray project = QMProjectFile::encode(builder().preViewRatio(), manager().tracklists());
    const QString before = fingerprint();
    const quint64 count = edits().editCount();
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);

    // Nothing done through it: nothing shown, nothing counted.
    {
        QMTimelineEdits::Gesture panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
        panel.keep(first);
        QVERIFY(!panel.commit());
    }
    QCOMPARE(edited.count(), 0);
    QCOMPARE(edits().editCount(), count);

    // A panel's live settings and a speed (which moves the clip behind it), shown at once, then rolled back.
    QMTimelineEdits::Gesture panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
    panel.keep(first);
    static_cast<QMAVVideoItem &>(*first).setContrast(1.7);
    first->setVolume(0.9);
    QVERIFY(manager().commands().noteLiveSetting(first));
    QVERIFY(edits().setSpeed(first, 2.0));
    QVERIFY(second->startTime() != at600(3600));
    QCOMPARE(edited.count(), 2);
    QCOMPARE(edits().editCount(), count);
    edited.clear();
    panel.rollback();
    QVERIFY(!panel.isOpen());
    QCOMPARE(edited.count(), 1);
    QCOMPARE(QMTimelineEdits::archiveOfItem(first), archive);
    QCOMPARE(second->startTime(), at600(3600)); // the main track laid out again
    QVERIFY(!manager().projectChange());         // the project is what it was
    QCOMPARE(QMProjectFile::encode(builder().preViewRatio(), manager().tracklists()), project);
    QCOMPARE(fingerprint(), before);
    QCOMPARE(edits().editCount(), count);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));

    // A slider's gesture nested in the panel's: only the outermost commit counts, once.
    panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
    panel.keep(first);
    for (double speed : {1.5, 2.0, 2.5}) {
        QMTimelineEdits::Gesture slider = edits().begin(QMTimelineEdits::GestureKind::Slider);
        QVERIFY(edits().setSpeed(first, speed));
        QVERIFY(slider.commit());
        QCOMPARE(edits().editCount(), count);
    }
    QVERIFY(panel.commit());
    QCOMPARE(edits().editCount(), count + 1);
    QVERIFY(manager().projectChange());
    QCOMPARE(first->speed(), 2.5);

    // Another edit in between counts on its own; the clip still goes back.
    panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
    const QByteArray kept = QMTimelineEdits::archiveOfItem(first);
    panel.keep(first);
    first->setVolume(0.1);
    QVERIFY(manager().commands().noteLiveSetting(first));
    QVERIFY(edits().setTrackMuted(0, true));
    QCOMPARE(edits().editCount(), count + 2);
    panel.rollback();
    QCOMPARE(QMTimelineEdits::archiveOfItem(first), kept);
    QVERIFY(edits().firstTrack(Code::MainVideo)->Mute());
    QCOMPARE(edits().editCount(), count + 2);

    // A handle that goes while open rolls its gesture back.
    {
        QMTimelineEdits::Gesture slider = edits().begin(QMTimelineEdits::GestureKind::Slider);
        slider.keep(first);
        QVERIFY(edits().setSpeed(first, 4.0));
    }
    QCOMPARE(QMTimelineEdits::archiveOfItem(first), kept);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::rollbackKeepsTheEngineTrackOfTheClipsTrack()
{
    // Two equal sounds at the same time lie in two audio tracks, on two
    // engine tracks. A gesture over the upper one, rolled back, leaves it
    // on its engine track and the project as it was.
    QVERIFY(edits().placeAt(sound(), kCMTimeZero));
    QVERIFY(edits().placeAt(sound(), kCMTimeZero));
    const QMTrackModelPtr first = edits().firstTrack(Code::Audio);
    const QMTrackModelPtr second = manager().tracklists().value(edits().rowOf(first) + 1);
    QVERIFY(second && second->trackCode() == Code::Audio && second->trackItems().size() == 1);
    const QMAVBaseItemPtr upper = second->trackItems().first();
    QCOMPARE(upper->trackID(), QMAVTrackID(QMAVTrackIDs::audio + 1));
    const QString before = fingerprint();
    const quint64 count = edits().editCount();
    QMTimelineEdits::Gesture panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
    panel.keep(upper);
    upper->setVolume(0.2);
    QVERIFY(manager().commands().noteLiveSetting(upper));
    QVERIFY(edits().setSpeed(upper, 0.5));
    panel.rollback();
    QCOMPARE(edits().editCount(), count);
    QCOMPARE(upper->trackID(), QMAVTrackID(QMAVTrackIDs::audio + 1));
    QCOMPARE(fingerprint(), before);
    QVERIFY2(editFaults().isEmpty(), qPrintable(editFaults().join('\n')));
}

void TestTimelineEdits::randomEditSequenceKeepsTheProjectConsistent()
{
    const quint32 seed = qEnvironmentVariableIsSet("OVRIN_EDIT_SEED") ? quint32(qEnvironmentVariableIntValue("OVRIN_EDIT_SEED"))
                                                                       : 20261216u;
    const int steps = qEnvironmentVariableIsSet("OVRIN_EDIT_STEPS") ? qEnvironmentVariableIntValue("OVRIN_EDIT_STEPS") : 20000;
    QRandomGenerator random(seed);
    const QString projectPath = m_folder.filePath(QStringLiteral("random.ve"));
    QMAVBaseItemPtr title = ProjectFixtures::projectWithEveryItemClass(m_media).at(2)->trackItems().first()->copy();
    auto overlay = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("overlay_snow"), at600(0));
    overlay->setTimeRange(CMTimeRangeMake(at600(0), at600(2400)));
    // A picture layer with a motion, so that removing it is sometimes done.
    const auto moving = std::static_pointer_cast<QMAVPhotoLayerItem>(m_layer->copy());
    moving->setAnimationType(2);
    const QList<QMAVBaseItemPtr> freeKinds{m_layer, moving, m_sound, title, lengthFilterItem(), overlay,
                                           QMAVVideoStackItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.video), at600(0))};
    const QList<Code> codes{Code::None, Code::MainVideo, Code::OverlayPicture, Code::Audio, Code::Text,
                            Code::Filter, Code::Overlay, Code::Transition, QMAVTrackCode(99)};
    QList<QMAVBaseItemPtr> gone; // deleted items and items never placed: hostile arguments
    gone << video() << nullptr;
    int done = 0;
    QHash<int, int> doneByKind;

    // Any time in a hostile range: below 0, inside the project, far past its end, or not a time at all.
    const auto anyTime = [&random](const QMAVBaseItemPtr &near) -> CMTime {
        const int64_t base = near ? near->startTime().value : 0;
        switch (random.bounded(8)) {
        case 0: return CMTimeMake(-int64_t(random.bounded(6000)) - 1, 600);
        case 1: return CMTimeMake(int64_t(random.bounded(1000000)) * 600000, 600);
        case 2: return kCMTimeInvalid;
        case 3: return CMTimeMakeWithSeconds(random.bounded(30.0), 30);
        default: return CMTimeMake(base + int64_t(random.bounded(12000)) - 3000, 600);
        }
    };
    const auto anyItem = [&]() -> QMAVBaseItemPtr {
        QList<QMAVBaseItemPtr> all;
        for (const QMTrackModelPtr &track : manager().tracklists())
            all << track->trackItems();
        if (all.isEmpty() || random.bounded(10) == 0)
            return gone.at(random.bounded(int(gone.size())));
        return all.at(random.bounded(int(all.size())));
    };
    const auto itemCount = [] {
        qsizetype count = 0;
        for (const QMTrackModelPtr &track : manager().tracklists())
            count += track->trackItems().size();
        return count;
    };

    // Files for placeMedia: the three kinds of media, a file that is no media and one that is not there.
    const QString notMedia = m_folder.filePath(QStringLiteral("not-media.mp4"));
    {
        QFile file(notMedia);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no video");
    }
    const QStringList paths{m_media.video, m_media.audio, m_media.image, notMedia,
                            m_folder.filePath(QStringLiteral("missing.mov"))};
    QSignalSpy editedSpy(&edits(), &QMTimelineEdits::edited);
    QMTimelineCommands &commands = manager().commands();
    // The empty track offerTrack made last: dropEmptyTracks takes it back without an edit.
    std::weak_ptr<QMTrackModel> offered;
    constexpr int kLoad = 25; // always done, not counted
    constexpr int kKinds = 29;

    for (int step = 1; step <= steps; ++step) {
        int kind = int(random.bounded(kKinds));
        // One gesture at a time: while the offer of an earlier step is out,
        // the step ends that drag instead of starting another.
        if (kind == 28 && offered.lock())
            kind = 16;
        // Nor does a clip drag or a panel's gesture begin while the offer is out.
        if ((kind == 24 || kind == 26) && offered.lock())
            kind = 16;
        const QMAVBaseItemPtr item = anyItem();
        const bool crowded = itemCount() > 40;
        const QString before = fingerprint();
        const QString shapeBefore = fingerprint(false);
        const quint64 editsBefore = edits().editCount();
        // Edits done besides the one the step is about (one made while a drag runs), and
        // steps whose "done" is no edit of the project (a selection, a copy, a track offered).
        quint64 otherEdits = 0;
        bool doneIsNoEdit = false;
        bool liveWrite = false; // the clip was written outside the edit class, as panels do
        editedSpy.clear();
        bool alwaysDone = false;
        QMEditResult result;
        switch (crowded && (kind < 3 || kind == 20 || kind == 21) ? 9 : kind) {
        case 0: result = edits().placeMain(random.bounded(2) ? video() : photo(), qsizetype(random.bounded(12)) - 3); break;
        case 1: result = edits().placeInGap(freeKinds.at(random.bounded(int(freeKinds.size())))->copy(),
                                            random.bounded(2) ? random.bounded(8.0) : -1.0,
                                            random.bounded(4) ? kCMTimeZero : anyTime(nullptr), random.bounded(2));
            break;
        case 2: result = edits().placeAt(freeKinds.at(random.bounded(int(freeKinds.size())))->copy(), anyTime(item)); break;
        case 3: result = edits().moveMain(item, qsizetype(random.bounded(12)) - 3); break;
        case 4: result = edits().moveFree(item, anyTime(item)); break;
        case 5: result = edits().trimStart(item, anyTime(item)); break;
        case 6: result = edits().trimEnd(item, item ? CMTimeMake(item->endTime().value + int64_t(random.bounded(4800)) - 2400, 600)
                                                    : anyTime(nullptr));
            break;
        case 7: result = edits().split(item, item && random.bounded(2) ? CMTimeMake(item->startTime().value + int64_t(random.bounded(quint32(item->timeRange().duration.value + 2))) - 1, 600)
                                                                      : anyTime(item));
            break;
        case 8: result = edits().setSpeed(item, random.bounded(3) ? 0.25 + random.bounded(3.0) : -random.bounded(200.0)); break;
        case 9: case 10:
            result = edits().remove(item);
            if (result && !gone.contains(item))
                gone << item;
            break;
        case 11: result = edits().detachAudio(item); break;
        case 12: result = edits().setItemMuted(item, random.bounded(2)); break;
        case 13: result = edits().setTrackMuted(qsizetype(random.bounded(12)) - 2, random.bounded(2)); break;
        case 14: result = edits().addTrack(codes.at(random.bounded(int(codes.size()))), qsizetype(random.bounded(12)) - 2); break;
        case 15:
            result = clipDrag().offerTrack(codes.at(random.bounded(int(codes.size()))));
            if (result) {
                offered = manager().tracklists().value(result.row());
                doneIsNoEdit = true;
            }
            break;
        case 16: {
            const Code code = codes.at(random.bounded(int(codes.size())));
            const QMTrackModelPtr mine = offered.lock();
            const auto empties = std::count_if(manager().tracklists().cbegin(), manager().tracklists().cend(),
                                               [code](const QMTrackModelPtr &t) { return t->trackCode() == code && t->trackItems().isEmpty(); });
            const bool quiet = mine && mine->trackCode() == code && mine->trackItems().isEmpty() && empties == 1
                && manager().tracklists().contains(mine);
            result = clipDrag().dropEmptyTracks(code);
            doneIsNoEdit = quiet;
            offered.reset(); // the end of a drag: nothing is offered any more
            break;
        }
        case 17: result = edits().repack(codes.at(random.bounded(int(codes.size())))); break;
        case 18: result = edits().setTransition(item, int(random.bounded(6)) - 1); break;
        case 19: result = edits().liftIntoOwnTrack(item); break;
        case 20: result = placeMedia(paths.at(random.bounded(int(paths.size()))), codes.at(random.bounded(int(codes.size())))); break;
        case 21: result = placeTemplate(qint64(random.bounded(14)) - 3, codes.at(random.bounded(int(codes.size())))); break;
        case 22: result = edits().removeMotion(item); break;
        case 23:
            // A panel's slider wrote the clip, then tells the edit class (a note in a burst is refused).
            if (item)
                item->setVolume(random.bounded(1.0));
            liveWrite = true;
            result = commands.noteLiveSetting(item);
            break;
        case 24: {
            // An edit panel from its open to OK or Cancel: one gesture over the
            // clip, its live settings and perhaps a speed done through it.
            QMTimelineEdits::Gesture panel = edits().begin(QMTimelineEdits::GestureKind::Panel);
            panel.keep(item);
            if (item) {
                item->setVolume(random.bounded(1.0));
                commands.noteLiveSetting(item);
                if (random.bounded(2))
                    edits().setSpeed(item, 0.5 * double(1 + random.bounded(6)));
            }
            if (random.bounded(2) && panel.commit()) {
                result = QMEditResult::done(item);
            } else {
                panel.rollback();
                result = QMEditResult::refused(QMEditResult::Refusal::NothingToDo, QStringLiteral("cancelled"));
            }
            break;
        }
        case 26: {
            // A clip drag: begun, perhaps an edit of something else meanwhile, then finished, ended or given up.
            const QMEditResult begun = clipDrag().beginDrag(item);
            if (!begun) {
                result = begun;
                break;
            }
            const bool main = item->trackCode() == Code::MainVideo;
            if (main) {
                for (int swaps = int(random.bounded(4)); swaps > 0; --swaps)
                    edits().moveMain(item, qsizetype(random.bounded(8)));
            }
            if (random.bounded(4) == 0 && edits().setTrackMuted(qsizetype(random.bounded(6)), random.bounded(2)))
                ++otherEdits;
            switch (random.bounded(3)) {
            case 0:
                clipDrag().cancelDrag();
                // A main-track drag's swaps stay: they are its one edit, as at endDrag.
                result = QMEditResult::refused(QMEditResult::Refusal::NothingToDo, QStringLiteral("given up"));
                if (main && edits().editCount() == editsBefore + otherEdits + 1)
                    result = QMEditResult::done(item);
                break;
            case 1:
                result = main ? clipDrag().endDrag()
                              : clipDrag().finishDrag(QMClipDragEdit::Release(random.bounded(3)), anyTime(item));
                break;
            default:
                result = clipDrag().endDrag();
                break;
            }
            break;
        }
        case 27: {
            // A command, as the edit bar, the keys and the lane menus give them.
            switch (random.bounded(8)) {
            case 0:
                commands.select(random.bounded(4) ? item : nullptr);
                doneIsNoEdit = true;
                result = QMEditResult::done();
                break;
            case 1: result = commands.deleteItem(); break;
            case 2: result = commands.deleteClip(item); break;
            case 3: result = commands.splitSelected(float(CMTimeGetSeconds(anyTime(commands.selectedItem())))); break;
            case 4: result = commands.splitAt(item, float(CMTimeGetSeconds(anyTime(item)))); break;
            case 5:
                result = commands.selectedCopy();
                doneIsNoEdit = true;
                break;
            case 6: result = commands.selectedPaste(); break;
            default: result = commands.cutSelected(); break;
            }
            if (result && !doneIsNoEdit && item && !edits().trackOf(item) && !gone.contains(item))
                gone << item;
            break;
        }
        case 28: {
            // A template dragged over the timeline: its track offered, then dropped into it or outside.
            const Code code = QList<Code>{Code::Text, Code::Filter, Code::Overlay}.at(random.bounded(3));
            const QMEditResult offer = clipDrag().offerTrack(code);
            if (offer)
                offered = manager().tracklists().value(offer.row());
            const QMTrackModelPtr track = offer ? manager().tracklists().value(offer.row()) : edits().firstTrack(code);
            QMEditResult dropped = QMEditResult::refused(QMEditResult::Refusal::NothingToDo, QStringLiteral("dropped outside"));
            if (track && random.bounded(2)) {
                const QMAVBaseItemPtr made = QMClipFactory::makeTemplateItem(0, code);
                if (made)
                    dropped = edits().placeInTrack(made, track, anyTime(nullptr));
            }
            // The drop is the one edit; removing an empty track that was not the one offered is an edit too.
            const QMTrackModelPtr mine = offered.lock();
            const auto empties = std::count_if(manager().tracklists().cbegin(), manager().tracklists().cend(),
                                               [code](const QMTrackModelPtr &t) { return t->trackCode() == code && t->trackItems().isEmpty(); });
            const bool quiet = mine && mine->trackCode() == code && mine->trackItems().isEmpty() && empties == 1
                && manager().tracklists().contains(mine);
            const QMEditResult ended = clipDrag().dropEmptyTracks(code);
            offered.reset();
            result = dropped;
            if (ended && !quiet)
                ++otherEdits;
            break;
        }
        case 25: {
            // A load: the project read back from its own archive, the four new tracks, or tracks with holes.
            alwaysDone = true;
            const int form = int(random.bounded(3));
            if (form == 0) {
                const auto read = QMProjectFile::decode(QMProjectFile::encode(builder().preViewRatio(), manager().tracklists()));
                QVERIFY(read.has_value());
                edits().replaceTracks(read->tracks);
            } else if (form == 1) {
                edits().replaceTracks(QMTimelineEdits::defaultTracks());
            } else {
                QList<QMTrackModelPtr> odd = QMTimelineEdits::defaultTracks();
                odd.insert(1, nullptr);
                odd.append(ProjectFixtures::track(3, 4, {m_video->copy(), nullptr, m_sound->copy()}, true));
                edits().replaceTracks(odd);
            }
            break;
        }
        }
        // A gesture or a command shows the views more than its one edit (a lift, a selection, a panel's steps).
        const bool compound = kind >= 26 || kind == 24;
        const auto fail = [&](const QString &what) {
            QFAIL(qPrintable(QStringLiteral("seed %1 step %2 (edit %3, %4): %5")
                                 .arg(seed).arg(step).arg(kind).arg(result ? QStringLiteral("done") : result.reason(), what)));
        };
        if (alwaysDone) {
            QCOMPARE(editedSpy.count(), 1);
        } else if (result && doneIsNoEdit) {
            ++done;
            ++doneByKind[kind];
            // A selection or a copy leaves the project alone; an offered track is shown, not counted.
            if (edits().editCount() != editsBefore + otherEdits)
                fail(QStringLiteral("counted as an edit"));
            if (kind != 15 && kind != 16 && fingerprint() != before)
                fail(QStringLiteral("the project changed"));
        } else if (result) {
            ++done;
            ++doneByKind[kind];
            if (!compound && editedSpy.count() != 1)
                fail(QStringLiteral("edited %1 times").arg(editedSpy.count()));
            if (edits().editCount() != editsBefore + otherEdits + 1)
                fail(QStringLiteral("%1 edits counted").arg(edits().editCount() - editsBefore));
            // A done edit is never a no-op.
            if (fingerprint(false) == shapeBefore)
                fail(QStringLiteral("done, but the project is as it was"));
        } else {
            // A refused edit, a drag given up and a template dropped outside leave the project as it was.
            if (otherEdits == 0 && !compound && editedSpy.count() != 0)
                fail(QStringLiteral("refused, but edited was emitted"));
            if (otherEdits == 0 && !liveWrite && fingerprint() != before)
                fail(QStringLiteral("refused, but the project changed"));
            if (edits().editCount() != editsBefore + otherEdits)
                fail(QStringLiteral("refused, but %1 edits counted").arg(edits().editCount() - editsBefore));
        }
        // The changed flag says whether the project differs from its file.
        if (manager().projectChange() != (QMProjectFile::encode(builder().preViewRatio(), manager().tracklists()) != manager().savedProject()))
            fail(QStringLiteral("the changed flag is not whether the project differs from its file"));
        // The selection names a clip of the project, or nothing.
        if (commands.selectedItem() && !edits().trackOf(commands.selectedItem()))
            fail(QStringLiteral("the selection names a clip that left"));
        const QStringList found = editFaults();
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1 step %2 (edit %3, %4): %5")
                                 .arg(seed).arg(step).arg(kind).arg(result ? QStringLiteral("done") : result.reason(), found.join(QStringLiteral("; ")))));
        if (step % 1000 == 0) {
            const QString content = contentFingerprint();
            QVERIFY(manager().saveCurrentVallueWithFilePath(projectPath));
            QVERIFY(manager().openFile(projectPath));
            QCOMPARE(contentFingerprint(), content);
            // What the open kept to compare with is the project as opened.
            QCOMPARE(manager().savedProject(), QMProjectFile::encode(builder().preViewRatio(), manager().tracklists()));
            const QStringList reopened = editFaults();
            QVERIFY2(reopened.isEmpty(), qPrintable(QStringLiteral("after reopening at step %1: %2").arg(step).arg(reopened.join("; "))));
        }
    }
    // The sequence reached every kind of edit, and not only refusals.
    for (int kind = 0; kind < kKinds && steps >= 20000; ++kind)
        QVERIFY2(kind == kLoad || doneByKind.value(kind) > 0, qPrintable(QStringLiteral("edit %1 never done").arg(kind)));
    QVERIFY(done > steps / 4);
}

OVRIN_TEST_MAIN(TestTimelineEdits)
#include "tst_QMTimelineEdits.moc"
