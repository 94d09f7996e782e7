/*
 * Checks QMAVDecoderCursor, which tracks where a video decoder stands while pictures are asked for
 * by time, and counts its seeks. The state machine is first tested as pure static functions: next
 * gives the state after an event, while mustSeek and inputEnded say what a state means for the
 * next request. statesAlongAFile then drives a real cursor over a 3 s, 30 fps file with B frames.
 * It plays pictures in order, takes one still that drains and is settled, asks past the end, cuts
 * a read short and recovers. Counts of seeks and of drained answers show when the cursor had to
 * seek.
 */
#include "Engine/AVEditor/Media/QMAVDecoderCursor.h"
#include "Engine/AVEditor/Media/QMAVInputFile.h"
#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QTemporaryDir>
#include <QTest>

using State = QMAVDecoderCursor::State;
using Event = QMAVDecoderCursor::Event;
// Lets State and Event serve as columns of test data.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Event)

namespace {
// The fixture's frame rate; at and pictureOf use it to turn picture numbers into times and back.
constexpr int kCursorFps = 30;
}

class DecoderCursorTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_reordered; // B frames, a key frame every 15 pictures, 3 s

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // 3 s at 30 fps gives pictures 0 to 89, with a key frame every 15 pictures.
        m_reordered = MediaFixtures::reorderedPatternVideo(m_dir.path(), QStringLiteral("reordered.mp4"), 3.0,
                                                           QSize(160, 120), kCursorFps, 15);
        QVERIFY(!m_reordered.isEmpty());
    }

    // Where the decoder stands after each event of decoding.
    void transitions_data()
    {
        QTest::addColumn<State>("from");
        QTest::addColumn<Event>("event");
        QTest::addColumn<State>("to");
        // Seeked and PlaceLost are checked from each of these states.
        const State every[] = {State::Fresh, State::InOrder, State::Flushing, State::Ended,
                               State::Draining, State::Drained, State::Lost};
        for (State s : every) {
            // The state's number keeps the row names distinct.
            const QByteArray n = QByteArray::number(int(s));
            QTest::newRow("a seek starts afresh from " + n) << s << Event::Seeked << State::Fresh;
            QTest::newRow("a cut read loses the place from " + n) << s << Event::PlaceLost << State::Lost;
        }
        QTest::newRow("fresh: the first picture") << State::Fresh << Event::Decoded << State::InOrder;
        QTest::newRow("in order: the next picture") << State::InOrder << Event::Decoded << State::InOrder;
        QTest::newRow("fresh: nothing but the end") << State::Fresh << Event::FileEnded << State::Flushing;
        QTest::newRow("in order: the file's end") << State::InOrder << Event::FileEnded << State::Flushing;
        QTest::newRow("flushing: pictures still come") << State::Flushing << Event::Decoded << State::Flushing;
        QTest::newRow("flushing: the last picture given") << State::Flushing << Event::DecoderEnded << State::Ended;
        QTest::newRow("fresh: the decoder ends at once") << State::Fresh << Event::DecoderEnded << State::Ended;
        QTest::newRow("ended: an answer keeps the end") << State::Ended << Event::Answered << State::Ended;
        QTest::newRow("in order: a still's packet in") << State::InOrder << Event::DrainSent << State::Draining;
        QTest::newRow("fresh: a still's packet in") << State::Fresh << Event::DrainSent << State::Draining;
        QTest::newRow("draining: its pictures come") << State::Draining << Event::Decoded << State::Draining;
        QTest::newRow("draining: the decoder empties") << State::Draining << Event::DecoderEnded << State::Draining;
        // A drain that gave its answer ends in Drained, where stateMeanings expects mustSeek to be
        // true.
        QTest::newRow("draining: answered, a settle owed") << State::Draining << Event::Answered << State::Drained;
        // A drain with no answer leaves the decoder's place unknown, just as a cut read does.
        QTest::newRow("draining: no answer, place unknown") << State::Draining << Event::Unanswered << State::Lost;
        QTest::newRow("in order: an answer stays in order") << State::InOrder << Event::Answered << State::InOrder;
        // While in order, a failed request does not on its own lose the place.
        QTest::newRow("in order: a failure stays in order") << State::InOrder << Event::Unanswered << State::InOrder;
        // Only a seek pays or clears what a drained answer owes.
        QTest::newRow("drained: an answer from at hand") << State::Drained << Event::Answered << State::Drained;
        QTest::newRow("drained: a failure") << State::Drained << Event::Unanswered << State::Drained;
        QTest::newRow("lost: an answer does not find it") << State::Lost << Event::Answered << State::Lost;
    }

    void transitions()
    {
        QFETCH(State, from);
        QFETCH(Event, event);
        QFETCH(State, to);
        // next is static and keeps no state, so each row is checked on its own; the values are
        // compared as ints so a mismatch prints as numbers.
        QCOMPARE(int(QMAVDecoderCursor::next(from, event)), int(to));
    }

    // What each state means for the next request.
    void stateMeanings_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("mustSeek");
        QTest::addColumn<bool>("inputEnded");
        // Only Drained and Lost require a seek; the input counts as ended in Flushing, Ended,
        // Draining and Drained.
        QTest::newRow("fresh") << State::Fresh << false << false;
        QTest::newRow("in order") << State::InOrder << false << false;
        QTest::newRow("flushing") << State::Flushing << false << true;
        QTest::newRow("ended: the last picture holds") << State::Ended << false << true;
        QTest::newRow("draining") << State::Draining << false << true;
        QTest::newRow("drained") << State::Drained << true << true;
        QTest::newRow("lost") << State::Lost << true << false;
    }

    void stateMeanings()
    {
        QFETCH(State, state);
        QFETCH(bool, mustSeek);
        QFETCH(bool, inputEnded);
        QCOMPARE(QMAVDecoderCursor::mustSeek(state), mustSeek);
        QCOMPARE(QMAVDecoderCursor::inputEnded(state), inputEnded);
    }

    // A user's sequence on a real file: playing, a still, its settle, the end, a cut read and the way back.
    void statesAlongAFile()
    {
        QMAVInputFile input;
        QString error;
        QVERIFY2(input.open(m_reordered, &error), qPrintable(error));
        // The probe gives the video stream index and the frame rate the cursor is opened with.
        const QMAVMediaInfo info = QMAVMediaProbe::describe(input.context());
        QVERIFY(info.valid && info.hasVideo);
        // Setting this flag later cuts a read short, which is how the test makes the cursor lose
        // its place.
        std::atomic_bool stop{false};
        input.setAbortFlag(&stop);
        QMAVDecoderCursor cursor;
        QVERIFY2(cursor.open(&input, info.videoStreamIndex, info.frameRate, 2, &error), qPrintable(error));
        // A new cursor starts out Fresh.
        QCOMPARE(int(cursor.state()), int(State::Fresh));
        // The middle of a picture, offset by the file's start time and put in the cursor's time
        // base: picture 44 sits 44.5 / 30 ≈ 1.483 s after the start.
        const auto at = [&](int picture) {
            return QMAVFFmpeg::fromSeconds((picture + 0.5) / kCursorFps + input.startSeconds(), cursor.timeBase());
        };
        // The reverse of at: a found pts back to its picture number, rounded.
        const auto pictureOf = [&](const QMAVDecoderCursor::Located &found) {
            return qRound((double(found.pts) * av_q2d(cursor.timeBase()) - input.startSeconds()) * kCursorFps);
        };

        // Playing in order proves the durations, so a single picture may drain.
        for (int i = 0; i < 12; ++i) {
            // With false, pictures 0 to 11 are asked for in order, as in playback.
            const QMAVDecoderCursor::Located found = cursor.locate(at(i), &error, false);
            QVERIFY2(found.frame, qPrintable(error));
            QCOMPARE(pictureOf(found), i);
        }
        QCOMPARE(int(cursor.state()), int(State::InOrder));
        QVERIFY(cursor.durations().trusted());
        // Twelve pictures in order from Fresh needed no seek.
        QCOMPARE(cursor.counts().seeks, 0);

        // A lone request with true jumps ahead to picture 44 and is answered by draining. This
        // leaves the cursor Drained and owes a settle at the answer's pts.
        const QMAVDecoderCursor::Located still = cursor.locate(at(44), &error, true);
        QVERIFY2(still.frame, qPrintable(error));
        QCOMPARE(pictureOf(still), 44);
        QCOMPARE(int(cursor.state()), int(State::Drained));
        QVERIFY(cursor.needsSettling());
        QCOMPARE(cursor.settlePoint(), still.pts);
        QCOMPARE(cursor.counts().drainedAnswers, 1);

        const int seeks = cursor.counts().seeks;
        // Settling costs one seek and puts the cursor back in order, so picture 45 comes next
        // without another seek.
        QVERIFY(cursor.settle());
        QCOMPARE(int(cursor.state()), int(State::InOrder));
        QVERIFY(!cursor.needsSettling());
        QCOMPARE(cursor.counts().seeks, seeks + 1);
        const QMAVDecoderCursor::Located onwards = cursor.locate(at(45), &error, false);
        QCOMPARE(pictureOf(onwards), 45);
        QCOMPARE(cursor.counts().seeks, seeks + 1);

        // Past the last picture: the file is read to its end and the last picture holds.
        const QMAVDecoderCursor::Located last = cursor.locate(at(200), &error, false);
        QVERIFY2(last.frame, qPrintable(error));
        QCOMPARE(pictureOf(last), 89);
        QCOMPARE(int(cursor.state()), int(State::Ended));

        // A read cut off leaves the place unknown: no answer, and the next request seeks.
        stop = true;
        // With the flag set, the request gives no frame and the cursor is Lost.
        QVERIFY(!cursor.locate(at(20), &error, false).frame);
        QCOMPARE(int(cursor.state()), int(State::Lost));
        stop = false;
        const int seeksLost = cursor.counts().seeks;
        // The next request seeks, finds picture 20 and leaves the cursor in order.
        const QMAVDecoderCursor::Located back = cursor.locate(at(20), &error, false);
        QVERIFY2(back.frame, qPrintable(error));
        QCOMPARE(pictureOf(back), 20);
        QVERIFY(cursor.counts().seeks > seeksLost);
        QCOMPARE(int(cursor.state()), int(State::InOrder));
    }
};

OVRIN_TEST_MAIN(DecoderCursorTest)
#include "tst_QMAVDecoderCursor.moc"
