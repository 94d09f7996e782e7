/*
 * Data-driven Qt tests for the pure rules in QMLaneRules and for the static file filters and drag
 * answer of QMBasicTrackTableCellView. Each _data slot fills a table, and the slot of the same
 * name fetches one row at a time with QFETCH and compares the rule's result with it. The slots
 * share no state, so their order does not matter. The rules covered are where a dragged clip lands
 * among clips, which files a lane code takes, how placeholder names such as "5-3.filter" are read,
 * which drop target and drag answer a path list yields, arrow zones, badge and preview frames, and
 * the layout of the thumbnail strip.
 */
#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMLaneRules.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

namespace R = QMLaneRules;
using Answer = QMBasicTrackTableCellView::DragAnswer;

// QTest runs every private slot as a test function, and it fills the table of a slot ending in
// _data before running the slot of the same name without the suffix.
class TestLaneRules : public QObject
{
    Q_OBJECT
private slots:
    void laneTakesItsOwnExtensions_data();
    void laneTakesItsOwnExtensions();
    void placeholderNames_data();
    void placeholderNames();
    void dropTarget_data();
    void dropTarget();
    void enteredAnswer_data();
    void enteredAnswer();
    void arrowTypeZones_data();
    void arrowTypeZones();
    void draggingTypes();
    void insertionPlace_data();
    void insertionPlace();
    void badgeFrames();
    void transitionPreviewFrames();
    void stripStartsAtTheVisibleEdge();
    void stripCountsStopAtTheOutPointAndNeverGoNegative();
    void stripCellsByKind_data();
    void stripCellsByKind();
    void stripSourceTimesFollowSpeedAndInPoint();
};

void TestLaneRules::insertionPlace_data()
{
    QTest::addColumn<QList<QRectF>>("frames");
    QTest::addColumn<double>("pointer");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");
    // Turns (left, right) spans into frames 32 points high at y 0, so the pointer's y of 10 always
    // falls inside a clip vertically and only its x decides.
    const auto clips = [](std::initializer_list<std::pair<double, double>> spans) {
        QList<QRectF> frames;
        for (const auto &[left, right] : spans)
            frames.append(QRectF(left, 0, right - left, 32));
        return frames;
    };
    const QList<QRectF> two = clips({{100, 160}, {300, 360}});
    // A 48-point clip is dragged (4 s at 1 s per tick).
    QTest::newRow("left half of the first clip: in front of it") << two << 110.0 << 52.0 << 0;
    // 140 is right of the midpoint, so x is the clip's right end, 160, and the clip is placed
    // behind the first, at index 1.
    QTest::newRow("right half: behind it") << two << 140.0 << 160.0 << 1;
    // The right end of 160⅓ is kept exactly, with no rounding to a whole point.
    QTest::newRow("right half of a clip ending between points: at its exact end")
        << clips({{100, 160.0 + 1.0 / 3.0}, {300, 360}}) << 140.0 << 160.0 + 1.0 / 3.0 << 1;
    // At 200 the dragged clip spans 200..248, which clears both 160 and 300, so the pointer's x is
    // kept.
    QTest::newRow("between, touching nothing: at the pointer") << two << 200.0 << 200.0 << 1;
    QTest::newRow("after the last clip") << two << 400.0 << 400.0 << 2;
    // In front of the second clip is 300 − 48 = 252, which is still past the first clip's end of
    // 160, so that place is taken.
    QTest::newRow("left half of the second, the first ends before") << two << 310.0 << 252.0 << 1;
    // The third clip's left half gives 340 − 48 = 292, which clears the second clip's end of 280
    // because the gap of 60 holds 48.
    QTest::newRow("gap wide enough before the third")
        << clips({{100, 160}, {220, 280}, {340, 400}}) << 345.0 << 292.0 << 2;
    // Both gaps are 40, less than 48, so 252 and 152 overlap the clip before them, and only 100 −
    // 48 = 52 is free.
    QTest::newRow("gaps too narrow push it in front of all")
        << clips({{100, 160}, {200, 260}, {300, 360}}) << 305.0 << 52.0 << 0;
    // Behind the first clip, 160..208 would overlap the clip starting at 180, so the place moves
    // to that clip's end, 240, at index 2.
    QTest::newRow("right half, the next clip covers the landing: behind that one too")
        << clips({{100, 160}, {180, 240}}) << 140.0 << 240.0 << 2;
    QTest::newRow("empty lane: at the pointer") << QList<QRectF>{} << 75.0 << 75.0 << 0;
}

void TestLaneRules::insertionPlace()
{
    QFETCH(QList<QRectF>, frames);
    QFETCH(double, pointer);
    QFETCH(double, x);
    QFETCH(int, index);
    // 48.0 is the width of the dragged clip that every row is traced with.
    const R::InsertionPlace place = R::insertionPlace(frames, QPointF(pointer, 10), 48.0);
    QCOMPARE(place.x, x);
    QCOMPARE(place.index, index);
}

// "own" means the lane takes the file as its own kind of clip, and "usable" also counts a
// placeholder the lane accepts without owning it. The capitals rows show that extensions match
// without regard to case. The "no extension" row shows that a file name without a dot is refused
// even when it reads like an extension.
void TestLaneRules::laneTakesItsOwnExtensions_data()
{
    QTest::addColumn<quint64>("trackType");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("usable");
    QTest::newRow("main mp4") << quint64(1) << "/a/clip.mp4" << true << true;
    QTest::newRow("main capitals") << quint64(1) << "/a/CLIP.MOV" << true << true;
    QTest::newRow("main heic") << quint64(1) << "/a/p.heic" << true << true;
    QTest::newRow("main transition is its own") << quint64(1) << "/t/7-0.transition" << true << true;
    QTest::newRow("main wav refused") << quint64(1) << "/a/s.wav" << false << false;
    // On the main lane a filter placeholder is usable but not owned, while the text placeholder in
    // the next row is neither.
    QTest::newRow("main filter placeholder usable, not own") << quint64(1) << "/t/5-0.filter" << false << true;
    QTest::newRow("main text placeholder not usable") << quint64(1) << "/t/4-0.txt" << false << false;
    QTest::newRow("overlay picture png") << quint64(2) << "/a/p.png" << true << true;
    QTest::newRow("overlay picture transition only placeholder") << quint64(2) << "/t/7-1.transition" << false << true;
    QTest::newRow("audio flac") << quint64(3) << "/a/s.flac" << true << true;
    QTest::newRow("audio m4a, as the library keeps it") << quint64(3) << "/a/s.m4a" << true << true;
    QTest::newRow("audio caf, as the library keeps it") << quint64(3) << "/a/s.CAF" << true << true;
    QTest::newRow("overlay picture apng") << quint64(2) << "/a/blink.apng" << true << true;
    QTest::newRow("main apng") << quint64(1) << "/a/blink.apng" << true << true;
    QTest::newRow("audio ogg refused") << quint64(3) << "/a/s.ogg" << false << false;
    QTest::newRow("overlay picture m4a refused") << quint64(2) << "/a/s.m4a" << false << false;
    QTest::newRow("text txt") << quint64(4) << "/t/4-2.txt" << true << true;
    QTest::newRow("filter") << quint64(5) << "/t/5-2.filter" << true << true;
    QTest::newRow("overlay layer") << quint64(6) << "/t/6-2.layer" << true << true;
    // Code 9 matches none of the lane kinds in these rows, so even an mp4 passes neither filter.
    QTest::newRow("unknown lane takes nothing of its own") << quint64(9) << "/a/clip.mp4" << false << false;
    QTest::newRow("no extension") << quint64(1) << "/a/mp4" << false << false;
}

void TestLaneRules::laneTakesItsOwnExtensions()
{
    QFETCH(quint64, trackType);
    QFETCH(QString, path);
    QFETCH(bool, own);
    QFETCH(bool, usable);
    // Each filter gets a one-item list, so a size of 1 means the path passed.
    QCOMPARE(QMBasicTrackTableCellView::ownFileList({path}, trackType).size() == 1, own);
    QCOMPARE(QMBasicTrackTableCellView::usableFileList({path}, trackType).size() == 1, usable);
}

// Names follow "<code>-<index>.<extension>". Any directory before the name is ignored, and the
// code is read whatever the extension, as "1-0.filter" shows. A stem without a dash, or with a
// negative index, gives index −1, and a name without a leading number gives code 0.
void TestLaneRules::placeholderNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint64>("code");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<bool>("offersTrack");
    // placeholderOffersTrack is true only for codes 4, 5 and 6 in these rows, and false for 7, 8,
    // 1 and 0.
    QTest::newRow("filter") << "templates/5-3.filter" << quint64(5) << qint64(3) << true;
    QTest::newRow("text") << "4-0.txt" << quint64(4) << qint64(0) << true;
    QTest::newRow("overlay") << "6-12.layer" << quint64(6) << qint64(12) << true;
    QTest::newRow("transition makes no track") << "7-1.transition" << quint64(7) << qint64(1) << false;
    QTest::newRow("animation makes no track") << "8-1.animation" << quint64(8) << qint64(1) << false;
    QTest::newRow("stem without dash") << "5.filter" << quint64(5) << qint64(-1) << true;
    QTest::newRow("no number") << "notes.txt" << quint64(0) << qint64(-1) << false;
    QTest::newRow("negative index") << "5--2.filter" << quint64(5) << qint64(-1) << true;
    QTest::newRow("media code makes no track") << "1-0.filter" << quint64(1) << qint64(0) << false;
}

void TestLaneRules::placeholderNames()
{
    QFETCH(QString, path);
    QFETCH(quint64, code);
    QFETCH(qint64, index);
    QFETCH(bool, offersTrack);
    QCOMPARE(R::placeholderTrackType(path), code);
    QCOMPARE(R::placeholderIndex(path), index);
    QCOMPARE(R::placeholderOffersTrack(code), offersTrack);
}

// "ask" is the track code the answer asks to have created, and 0 means none is asked for.
void TestLaneRules::enteredAnswer_data()
{
    QTest::addColumn<quint64>("trackType");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("withSound");
    QTest::addColumn<int>("answer");
    QTest::addColumn<quint64>("ask");
    const int none = int(Answer::None);
    const int copy = int(Answer::Copy);
    QTest::newRow("media on main") << quint64(1) << QStringList{"/a/c.mp4"} << true << copy << quint64(0);
    QTest::newRow("filter over main: no operation, a filter track asked for")
        << quint64(1) << QStringList{"/t/5-0.filter"} << true << none << quint64(5);
    QTest::newRow("overlay over the filter lane: no operation, an overlay track asked for")
        << quint64(5) << QStringList{"/t/6-1.layer"} << true << none << quint64(6);
    QTest::newRow("filter over its lane") << quint64(5) << QStringList{"/t/5-0.filter"} << true << copy << quint64(0);
    QTest::newRow("transition over main is own") << quint64(1) << QStringList{"/t/7-0.transition"} << true << copy
                                                 << quint64(0);
    QTest::newRow("transition elsewhere asks nothing") << quint64(2) << QStringList{"/t/7-0.transition"} << true
                                                       << none << quint64(0);
    QTest::newRow("animation elsewhere asks nothing") << quint64(2) << QStringList{"/t/8-0.animation"} << true
                                                      << none << quint64(0);
    QTest::newRow("audio lane, video with sound") << quint64(3) << QStringList{"/a/c.mp4"} << true << copy
                                                  << quint64(0);
    QTest::newRow("audio lane, video without sound") << quint64(3) << QStringList{"/a/c.mp4"} << false << none
                                                     << quint64(0);
    QTest::newRow("nothing usable") << quint64(1) << QStringList{"/a/doc.pdf"} << true << none << quint64(0);
    // The mov belongs to the main lane, so the answer is Copy with no track asked, even though a
    // filter placeholder comes first in the list.
    QTest::newRow("own file wins over placeholder")
        << quint64(1) << QStringList{"/t/5-0.filter", "/a/c.mov"} << true << copy << quint64(0);
}

// Kind is an enum class, so it is stored as int in its column and compared as int in dropTarget.
// "offered" is the track code the row under the pointer proposes when it refuses a placeholder.
void TestLaneRules::dropTarget_data()
{
    using Kind = R::DropTarget::Kind;
    QTest::addColumn<quint64>("laneCode");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint64>("code");
    QTest::addColumn<quint64>("offered");
    const int refused = int(Kind::Refused);
    const int lane = int(Kind::Lane);
    // A filter or an overlay over a row of another kind is refused there; the row offers its track.
    for (quint64 row : {quint64(1), quint64(2), quint64(3), quint64(4)}) {
        // addRow formats the row code into the name, so the rows produced by the loop stay unique.
        QTest::addRow("overlay over row code %llu", row) << row << QStringList{"/t/6-0.layer"} << refused << quint64(0)
                                                         << quint64(6);
        QTest::addRow("filter over row code %llu", row) << row << QStringList{"/t/5-3.filter"} << refused << quint64(0)
                                                        << quint64(5);
    }
    QTest::newRow("overlay over the filter row") << quint64(5) << QStringList{"/t/6-0.layer"} << refused << quint64(0)
                                                 << quint64(6);
    QTest::newRow("filter over the overlay row") << quint64(6) << QStringList{"/t/5-0.filter"} << refused << quint64(0)
                                                 << quint64(5);
    // Below the rows nothing is taken and nothing offered.
    QTest::newRow("overlay below the rows") << quint64(0) << QStringList{"/t/6-0.layer"} << refused << quint64(0)
                                            << quint64(0);
    QTest::newRow("filter below the rows") << quint64(0) << QStringList{"/t/5-3.filter"} << refused << quint64(0)
                                           << quint64(0);
    QTest::newRow("overlay over its own row") << quint64(6) << QStringList{"/t/6-0.layer"} << lane << quint64(6) << quint64(0);
    QTest::newRow("filter over its own row") << quint64(5) << QStringList{"/t/5-0.filter"} << lane << quint64(5) << quint64(0);
    QTest::newRow("transition on the main row") << quint64(1) << QStringList{"/t/7-2.transition"} << lane << quint64(1)
                                                << quint64(0);
    QTest::newRow("transition elsewhere") << quint64(2) << QStringList{"/t/7-2.transition"} << refused << quint64(0)
                                          << quint64(0);
    QTest::newRow("transition below the rows") << quint64(0) << QStringList{"/t/7-2.transition"} << refused << quint64(0)
                                               << quint64(0);
    QTest::newRow("animation placeholder") << quint64(2) << QStringList{"/t/8-0.animation"} << refused << quint64(0)
                                           << quint64(0);
    // placeholderTrackType would still read the code from "6.layer", but without an index the drop
    // is refused and nothing is offered.
    QTest::newRow("a placeholder without an index") << quint64(2) << QStringList{"/t/6.layer"} << refused << quint64(0)
                                                    << quint64(0);
    QTest::newRow("a picture on the picture row") << quint64(2) << QStringList{"/a/p.png"} << lane << quint64(2) << quint64(0);
    QTest::newRow("a picture on the text row") << quint64(4) << QStringList{"/a/p.png"} << refused << quint64(0) << quint64(0);
    QTest::newRow("media below the rows") << quint64(0) << QStringList{"/a/c.mp4"} << refused << quint64(0) << quint64(0);
    QTest::newRow("the row's own file wins") << quint64(1) << QStringList{"/t/6-0.layer", "/a/c.mov"} << lane << quint64(1)
                                             << quint64(0);
    QTest::newRow("nothing usable") << quint64(3) << QStringList{"/a/doc.pdf"} << refused << quint64(0) << quint64(0);
}

void TestLaneRules::dropTarget()
{
    QFETCH(quint64, laneCode);
    QFETCH(QStringList, paths);
    QFETCH(int, kind);
    QFETCH(quint64, code);
    QFETCH(quint64, offered);
    // The raw column value is wrapped in QMAVTrackCodeValue, and the result fields are cast back
    // to plain integers for comparison with the columns.
    const R::DropTarget target = R::dropTarget(QMAVTrackCodeValue(laneCode), paths);
    QCOMPARE(int(target.kind), kind);
    QCOMPARE(quint64(target.code), code);
    QCOMPARE(quint64(target.offeredTrack), offered);
}

void TestLaneRules::enteredAnswer()
{
    QFETCH(quint64, trackType);
    QFETCH(QStringList, paths);
    QFETCH(bool, withSound);
    QFETCH(int, answer);
    QFETCH(quint64, ask);
    // Starting at 99 shows that enteredAnswer writes 0 through the pointer when it asks for
    // nothing, rather than leaving the variable untouched.
    quint64 asked = 99;
    const auto result = QMBasicTrackTableCellView::enteredAnswer(
        paths, trackType, [withSound](const QString &) { return withSound; }, &asked);
    QCOMPARE(int(result), answer);
    QCOMPARE(asked, ask);
}

// Unselected always gives 0. When selected, x below 4 gives 1, x above width − 4 gives 2, and
// anything else gives 3, with exactly 4 and exactly width − 4 counted as body. On a 6-wide clip,
// 2.5 is both below 4 and above 2 and yields 1, so the left zone is tested first.
void TestLaneRules::arrowTypeZones_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("arrow");
    QTest::newRow("unselected edge") << 1.0 << 100.0 << false << 0;
    QTest::newRow("left zone") << 3.0 << 100.0 << true << 1;
    QTest::newRow("exactly 4 is body") << 4.0 << 100.0 << true << 3;
    QTest::newRow("right zone") << 96.5 << 100.0 << true << 2;
    QTest::newRow("exactly 4 from the right is body") << 96.0 << 100.0 << true << 3;
    QTest::newRow("narrow clip: left wins") << 2.5 << 6.0 << true << 1;
    QTest::newRow("narrow clip: right") << 4.5 << 6.0 << true << 2;
}

void TestLaneRules::arrowTypeZones()
{
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(bool, selected);
    QFETCH(int, arrow);
    QCOMPARE(R::arrowTypeAt(x, width, selected), arrow);
}

void TestLaneRules::draggingTypes()
{
    // Arrows 0 to 3 map to 1, 2, 3 and 1. 7 is no zone code from arrowTypeAt and still gives 1.
    const QList<QPair<int, quint64>> table{{0, 1}, {1, 2}, {2, 3}, {3, 1}, {7, 1}};
    for (const auto &[arrow, type] : table)
        QCOMPARE(R::draggingTypeForArrowType(arrow), type);
}

void TestLaneRules::badgeFrames()
{
    // At timeScale 1 two seconds are 24 points; a 62-point host puts the badge 20 points above its bottom.
    const QRectF made = R::newBadgeFrame(120.0, 62.0, 1.0);
    // The host is 120 wide, so x = 120 − 24 = 96. y = 62 − 20 − 20 = 22, and the badge keeps a
    // width of 30 even though two seconds span only 24 points.
    QCOMPARE(made, QRectF(96.0, 22.0, 30.0, 20.0));
    // A 10 s clip of 120 points: at its right end, x 90.
    QCOMPARE(R::badgeFrameForDuration(made, 120.0, 10.0), QRectF(90.0, 22.0, 30.0, 20.0));
    // A 1.5 s clip (18 points) is covered whole.
    QCOMPARE(R::badgeFrameForDuration(made, 18.0, 1.5), QRectF(0.0, 22.0, 18.0, 20.0));
    // The width rule compares the badge with the host.
    QCOMPARE(R::badgeFrameForWidth(QRectF(0, 22, 30, 20), 29.0), QRectF(0.0, 22.0, 29.0, 20.0));
    // At an equal width the badge keeps its 30 points and sits at x 0, which is 30 − 30.
    QCOMPARE(R::badgeFrameForWidth(QRectF(0, 22, 30, 20), 30.0), QRectF(0.0, 22.0, 30.0, 20.0));
    // A wider host puts the badge against its right end, 200 − 30 = 170, and the badge's old x of
    // 5 is not kept.
    QCOMPARE(R::badgeFrameForWidth(QRectF(5, 22, 30, 20), 200.0), QRectF(170.0, 22.0, 30.0, 20.0));
}

void TestLaneRules::transitionPreviewFrames()
{
    // A 1 s clip at timeScale 1 (12 points) is covered whole; a 10 s clip on its last 24 points.
    QCOMPARE(R::transitionPreviewFrame(12.0, 62.0, 1.0, true), QRectF(0.0, 22.0, 12.0, 20.0));
    // At timeScale 1 a second is 12 points, so the last two seconds start at 120 − 24 = 96. With a
    // sound row the preview sits 20 points higher, at y 22.
    QCOMPARE(R::transitionPreviewFrame(120.0, 62.0, 1.0, true), QRectF(96.0, 22.0, 24.0, 20.0));
    // Without a sound row it lies on the bottom edge.
    QCOMPARE(R::transitionPreviewFrame(120.0, 62.0, 1.0, false), QRectF(96.0, 42.0, 24.0, 20.0));
}

// At timeScale 1 the clip starts at x 120, for 10 s × 12. The offset is 240 − 120 = 120 points,
// which is 10 s into the clip, and with an in-point of 0 that is also the source time.
void TestLaneRules::stripStartsAtTheVisibleEdge()
{
    // A 60 s clip at 10 s, timeScale 1: the visible edge at lane x 240 (20 s) lies 10 s into the clip.
    R::StripInput in;
    in.visibleLeft = 240.0;
    in.visibleWidth = 500.0;
    in.timeScale = 1.0;
    in.startSeconds = 10.0;
    in.inPointSeconds = 0.0;
    in.lengthSeconds = 60.0;
    in.maxWidth = 720.0;
    const R::StripLayout out = R::stripLayout(in);
    QCOMPARE(out.offset, 120.0);
    QCOMPARE(out.sourceStartSeconds, 10.0);
    QCOMPARE(out.showCount, 5); // ceil(500 / 112)
    // The strip starts at the offset, spans five cells of 112 and is 42 high, the cell height of a
    // row with sound in stripCellsByKind.
    QCOMPARE(out.stripFrame, QRectF(120.0, 0.0, 5 * 112.0, 42.0));
    QVERIFY(out.waveVisible);
    // The clip starting inside the visible part: no offset, cells from its in-point.
    in.visibleLeft = 0.0;
    // A visible edge left of the clip's start clamps the offset to 0 rather than going negative.
    QCOMPARE(R::stripLayout(in).offset, 0.0);
    QCOMPARE(R::stripLayout(in).sourceStartSeconds, 0.0);
}

// Fields not set here keep StripInput's defaults.
void TestLaneRules::stripCountsStopAtTheOutPointAndNeverGoNegative()
{
    R::StripInput in;
    in.visibleWidth = 1000.0;
    in.timeScale = 1.0;
    in.lengthSeconds = 20.0; // 240 points: 3 cells of 112
    in.maxWidth = 240.0;
    // The visible width of 1000 would fit 9 cells, but the clip's 240 points need only ceil(240 /
    // 112) = 3.
    QCOMPARE(R::stripLayout(in).showCount, 3);
    // Scrolled past the clip's end: nothing is shown, never a negative count.
    in.visibleLeft = 2000.0;
    const R::StripLayout past = R::stripLayout(in);
    QCOMPARE(past.showCount, 0);
    QCOMPARE(past.stripFrame.width(), 0.0);
    in.lengthSeconds = 0.0;
    in.visibleLeft = 0.0;
    // A zero-length clip has no points to cover, so no cell is shown even at the visible edge.
    QCOMPARE(R::stripLayout(in).showCount, 0);
}

void TestLaneRules::stripCellsByKind_data()
{
    QTest::addColumn<bool>("soundRow");
    QTest::addColumn<bool>("stack");
    QTest::addColumn<QSizeF>("cell");
    QTest::addColumn<bool>("wave");
    QTest::newRow("main with sound") << true << false << QSizeF(112.0, 42.0) << true;
    // The expected width is built from the float 1.2f widened to double. It matches a product made
    // with that float factor, and 112 × 1.2 computed in double differs in its low digits.
    QTest::newRow("main without sound") << false << false << QSizeF(112.0 * double(1.2f), 63.0) << false;
    QTest::newRow("overlay picture lane") << true << true << QSizeF(112.0, 50.4) << false;
}

void TestLaneRules::stripCellsByKind()
{
    QFETCH(bool, soundRow);
    QFETCH(bool, stack);
    QFETCH(QSizeF, cell);
    QFETCH(bool, wave);
    R::StripInput in;
    in.visibleWidth = 300.0;
    in.lengthSeconds = 100.0;
    in.maxWidth = 1200.0;
    in.soundRow = soundRow;
    in.stackItem = stack;
    const R::StripLayout out = R::stripLayout(in);
    QCOMPARE(out.cellSize, cell);
    QCOMPARE(out.waveVisible, wave);
    // For the first row, ceil(1200 / 112) = ceil(10.71) = 11 images at most.
    QCOMPARE(out.imageMaxCount, int(std::ceil(1200.0 / cell.width())));
}

void TestLaneRules::stripSourceTimesFollowSpeedAndInPoint()
{
    // In-point 3 s, speed 2, timeScale 1: the visible edge 5 s into the clip is source time (3 + 5) × 2.
    R::StripInput in;
    in.visibleLeft = 60.0;
    in.visibleWidth = 400.0;
    in.timeScale = 1.0;
    in.startSeconds = 0.0;
    in.inPointSeconds = 3.0;
    in.lengthSeconds = 30.0;
    in.speed = 2.0;
    in.maxWidth = 1000.0;
    const R::StripLayout out = R::stripLayout(in);
    // (3 + 5) × 2 = 16, since 60 points at 12 points per second is the 5 s.
    QCOMPARE(out.sourceStartSeconds, 16.0);
    // A cell of 112 points spans 112 / 12 s of timeline, twice that of source.
    QCOMPARE(out.sourceTimeOfCell(1), 16.0 + 112.0 / 12.0 * 2.0);
}

OVRIN_TEST_MAIN(TestLaneRules)
#include "tst_QMLaneRules.moc"
