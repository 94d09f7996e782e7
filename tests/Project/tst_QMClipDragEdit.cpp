#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMClipDragEdit.h"
#include "Project/QMTimelineCheck.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ProjectFixtures::at600;
using Code = QMAVTrackCode;
using Refusal = QMEditResult::Refusal;

namespace {

QStringList faults()
{
    return QMTimelineCheck::faults(manager().tracklists(), builder());
}

QMAVBaseItemPtr filterItem(int64_t start = 0, int64_t length = 2400)
{
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("filter"), 101, at600(start));
    item->setTimeRange(CMTimeRangeMake(at600(0), at600(length)));
    return item;
}

QList<QMAVBaseItemPtr> mainItems()
{
    return edits().firstTrack(Code::MainVideo)->trackItems();
}

} // namespace

class TestClipDragEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aMainTrackDragIsOneEditOrNone_data();
    void aMainTrackDragIsOneEditOrNone();
    void aLiftedDragGivenUpAfterAnotherEditIsPackedAgain();
    void aLoadEndsTheDrag();
    void oneDragAtATime();
    void theOfferIsTakenBackOnlyWhileItIsTheOneEmptyTrack();

private:
    QTemporaryDir m_folder;
    ProjectFixtures::Media m_media;
    // Pictures of three colours: swapped main clips make another project.
    QStringList m_pictures;
    QList<QMAVBaseItemPtr> m_main;
};

void TestClipDragEdit::initTestCase()
{
    m_media = ProjectFixtures::makeMedia(m_folder.filePath(QStringLiteral("media")));
    QVERIFY(m_media.isComplete());
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        m_pictures << MediaFixtures::solidImage(m_folder.path(), colour.name().mid(1) + QStringLiteral(".png"), colour);
        QVERIFY(!m_pictures.last().isEmpty());
    }
}

void TestClipDragEdit::init()
{
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    manager().reloadData();
    m_main.clear();
    for (const QString &picture : std::as_const(m_pictures)) {
        const QMAVBaseItemPtr photo = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(picture), at600(0));
        QVERIFY(edits().placeMain(photo));
        m_main << photo;
    }
    manager().setProjectChange(false);
    QVERIFY2(faults().isEmpty(), qPrintable(faults().join('\n')));
}

void TestClipDragEdit::aMainTrackDragIsOneEditOrNone_data()
{
    // The swaps of the dragged clip (moveMain to these places), whether the
    // mute of the audio track changes meanwhile, and how the drag ends.
    QTest::addColumn<QList<int>>("swaps");
    QTest::addColumn<bool>("muteMeanwhile");
    QTest::addColumn<QString>("ending");
    // What the drag counts: its own edit (0 or 1) besides the mute's.
    QTest::addColumn<int>("dragEdits");
    QTest::addColumn<QList<int>>("order"); // the main order at the end, by the clips' first places

    QTest::newRow("no swap, released") << QList<int>{} << false << "end" << 0 << QList<int>{0, 1, 2};
    QTest::newRow("one swap, released") << QList<int>{1} << false << "end" << 1 << QList<int>{1, 0, 2};
    QTest::newRow("swaps, released") << QList<int>{1, 2} << false << "end" << 1 << QList<int>{1, 2, 0};
    QTest::newRow("there and back") << QList<int>{2, 0} << false << "end" << 0 << QList<int>{0, 1, 2};
    QTest::newRow("swaps, given up: they stay") << QList<int>{2} << false << "cancel" << 1 << QList<int>{1, 2, 0};
    QTest::newRow("swap and a mute") << QList<int>{1} << true << "end" << 1 << QList<int>{1, 0, 2};
    QTest::newRow("only a mute") << QList<int>{} << true << "end" << 0 << QList<int>{0, 1, 2};
    QTest::newRow("a move release is refused") << QList<int>{} << false << "finish move" << 0 << QList<int>{0, 1, 2};
    QTest::newRow("a swap, then a move release") << QList<int>{1} << false << "finish move" << 1
                                                  << QList<int>{1, 0, 2};
}

void TestClipDragEdit::aMainTrackDragIsOneEditOrNone()
{
    QFETCH(QList<int>, swaps);
    QFETCH(bool, muteMeanwhile);
    QFETCH(QString, ending);
    QFETCH(int, dragEdits);
    QFETCH(QList<int>, order);

    const QMAVBaseItemPtr dragged = m_main.first();
    const quint64 count = edits().editCount();
    QVERIFY(clipDrag().beginDrag(dragged));
    QCOMPARE(clipDrag().draggedItem(), dragged);
    for (const int to : swaps) {
        QVERIFY(edits().moveMain(dragged, to));
        // Shown at once, counted at the end.
        QCOMPARE(edits().editCount(), count);
    }
    if (muteMeanwhile) {
        QVERIFY(edits().setTrackMuted(edits().rowOf(edits().firstTrack(Code::Audio)), true));
        QCOMPARE(edits().editCount(), count + 1);
    }
    QMEditResult ended;
    if (ending == QLatin1String("end")) {
        ended = clipDrag().endDrag();
    } else if (ending == QLatin1String("cancel")) {
        clipDrag().cancelDrag();
    } else {
        ended = clipDrag().finishDrag(QMClipDragEdit::Release::Move, at600(6000));
        QCOMPARE(ended.refusal(), Refusal::WrongTrackCode);
    }
    if (ending == QLatin1String("end"))
        QCOMPARE(ended.isDone(), dragEdits == 1);
    QVERIFY(!clipDrag().draggedItem());
    QCOMPARE(edits().editCount(), count + quint64(muteMeanwhile) + quint64(dragEdits));
    QCOMPARE(manager().projectChange(), dragEdits == 1 || muteMeanwhile);
    QList<QMAVBaseItemPtr> expected;
    for (const int place : order)
        expected << m_main.at(place);
    QCOMPARE(mainItems(), expected);

    // After the drag a move of the clip is an edit of its own again.
    QVERIFY(edits().moveMain(dragged, mainItems().indexOf(dragged) == 0 ? 1 : 0));
    QCOMPARE(edits().editCount(), count + quint64(muteMeanwhile) + quint64(dragEdits) + 1);
    QVERIFY2(faults().isEmpty(), qPrintable(faults().join('\n')));
}

void TestClipDragEdit::aLiftedDragGivenUpAfterAnotherEditIsPackedAgain()
{
    const QMAVBaseItemPtr a = filterItem(), b = filterItem(), c = filterItem();
    QVERIFY(edits().placeAt(a, at600(0)));
    QVERIFY(edits().placeAt(b, at600(6000)));
    QVERIFY(edits().placeAt(c, at600(12000)));
    const int rows = int(manager().tracklists().size());
    const quint64 count = edits().editCount();

    QVERIFY(clipDrag().beginDrag(b));
    QCOMPARE(manager().tracklists().size(), rows + 1);
    QVERIFY(edits().trackOf(a) != edits().trackOf(b));
    // Another clip of the code moves while the drag runs: an edit of its own.
    QVERIFY(edits().moveFree(c, at600(18000)));
    QCOMPARE(edits().editCount(), count + 1);
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);
    clipDrag().cancelDrag();
    // The tracks are not put back as they were before (that would undo the
    // move of c): the code is packed again, and that is no edit.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edits().editCount(), count + 1);
    QCOMPARE(manager().tracklists().size(), rows);
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    QCOMPARE(edits().trackOf(c), edits().trackOf(b));
    QCOMPARE(c->startTime().value, 18000);
    QCOMPARE(b->startTime().value, 6000);
    QVERIFY2(faults().isEmpty(), qPrintable(faults().join('\n')));
}

void TestClipDragEdit::aLoadEndsTheDrag()
{
    // A main-track drag with a swap, then a load: nothing is counted or put back.
    const QMAVBaseItemPtr dragged = m_main.first();
    QVERIFY(clipDrag().beginDrag(dragged));
    QVERIFY(edits().moveMain(dragged, 2));
    const quint64 count = edits().editCount();
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);
    edits().replaceTracks(QMTimelineEdits::defaultTracks());
    QCOMPARE(edited.count(), 1);
    QVERIFY(!clipDrag().draggedItem());
    QCOMPARE(clipDrag().endDrag().refusal(), Refusal::UnknownItem);
    QCOMPARE(edits().editCount(), count);

    // A lifted drag, then a load: the new project is left as loaded.
    const QMAVBaseItemPtr a = filterItem(), b = filterItem();
    QVERIFY(edits().placeAt(a, at600(0)));
    QVERIFY(edits().placeAt(b, at600(6000)));
    QVERIFY(clipDrag().beginDrag(b));
    const QList<QMTrackModelPtr> loaded = QMTimelineEdits::defaultTracks();
    edits().replaceTracks(loaded);
    QVERIFY(!clipDrag().draggedItem());
    clipDrag().cancelDrag();
    QCOMPARE(manager().tracklists(), loaded);

    // The next drag starts, and its moves are held again.
    const QMAVBaseItemPtr photo = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.image), at600(0));
    const QMAVBaseItemPtr other = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.image), at600(0));
    QVERIFY(edits().placeMain(photo));
    QVERIFY(edits().placeMain(other));
    const quint64 before = edits().editCount();
    QVERIFY(clipDrag().beginDrag(photo));
    QVERIFY(edits().moveMain(photo, 1));
    QCOMPARE(edits().editCount(), before);
    QVERIFY(clipDrag().endDrag());
    QCOMPARE(edits().editCount(), before + 1);
    QVERIFY2(faults().isEmpty(), qPrintable(faults().join('\n')));
}

void TestClipDragEdit::oneDragAtATime()
{
    const QMAVBaseItemPtr a = m_main.at(0), b = m_main.at(1);
    QCOMPARE(clipDrag().beginDrag(nullptr).refusal(), Refusal::UnknownItem);
    QCOMPARE(clipDrag().beginDrag(filterItem()).refusal(), Refusal::UnknownItem); // on no track
    QCOMPARE(clipDrag().finishDrag(QMClipDragEdit::Release::TrimEnd, at600(600)).refusal(), Refusal::UnknownItem);
    QCOMPARE(clipDrag().endDrag().refusal(), Refusal::UnknownItem);
    QVERIFY(clipDrag().beginDrag(a));
    QCOMPARE(clipDrag().beginDrag(b).refusal(), Refusal::NothingToDo);
    QCOMPARE(clipDrag().draggedItem(), a);
    // The other clip's moves are edits of their own while a's drag runs.
    const quint64 count = edits().editCount();
    QVERIFY(edits().moveMain(b, 2));
    QCOMPARE(edits().editCount(), count + 1);
    // A main clip's trim ends its drag with one edit.
    QVERIFY(clipDrag().finishDrag(QMClipDragEdit::Release::TrimEnd, at600(1800)));
    QCOMPARE(edits().editCount(), count + 2);
    QCOMPARE(a->timeRange().duration.value, 1800);
    QVERIFY(!clipDrag().draggedItem());
    QVERIFY2(faults().isEmpty(), qPrintable(faults().join('\n')));
}

void TestClipDragEdit::theOfferIsTakenBackOnlyWhileItIsTheOneEmptyTrack()
{
    // Offered, then another empty track of the code made meanwhile: both go, as an edit.
    QVERIFY(clipDrag().offerTrack(Code::Overlay));
    QVERIFY(edits().addTrack(Code::Overlay, 1));
    const quint64 count = edits().editCount();
    QVERIFY(clipDrag().dropEmptyTracks(Code::Overlay));
    QCOMPARE(edits().editCount(), count + 1);
    QVERIFY(!edits().firstTrack(Code::Overlay));

    // The end of a drag forgets the offer: a later end with another track is an edit.
    QVERIFY(clipDrag().offerTrack(Code::Filter));
    QCOMPARE(clipDrag().dropEmptyTracks(Code::Overlay).refusal(), Refusal::NothingToDo);
    QVERIFY(edits().firstTrack(Code::Filter));
    const quint64 later = edits().editCount();
    QVERIFY(clipDrag().dropEmptyTracks(Code::Filter));
    QCOMPARE(edits().editCount(), later + 1);

    // Codes that are never offered, and the main track, which never goes.
    for (const Code code : {Code::MainVideo, Code::OverlayPicture, Code::Audio, Code::Transition, Code::None})
        QCOMPARE(clipDrag().offerTrack(code).refusal(), Refusal::WrongTrackCode);
    QCOMPARE(clipDrag().dropEmptyTracks(Code::MainVideo).refusal(), Refusal::WrongTrackCode);
    QVERIFY2(faults().isEmpty(), qPrintable(faults().join('\n')));
}

OVRIN_TEST_MAIN(TestClipDragEdit)
#include "tst_QMClipDragEdit.moc"
