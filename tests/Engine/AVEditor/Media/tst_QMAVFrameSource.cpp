#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "MediaTestHelpers.h"
#include "TestSupport/TestEnvironment.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using namespace MediaTestHelpers;

namespace {
constexpr int kFps = 30;
constexpr int kFrames = 90; // 3 s
}

class FrameSourceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_pattern;    // no reordering, key frame every 15 frames
    QString m_reordered;  // B frames, key frame every 15 frames
    QString m_longGop;    // B frames, one key frame: seeks decode far ahead
    QString m_gap;        // B frames nothing refers to; picture 39 shows for 1.5 s more
    QString folder() const { return m_dir.path(); }
    // The fixture a table row names: "pattern", "long" or "reordered".
    QString fixture(const QString &which) const
    {
        return which == QLatin1String("pattern") ? m_pattern : which == QLatin1String("long") ? m_longGop : m_reordered;
    }
    // A source on @p path, decoding on two threads as the player's does (few packets in
    // flight ahead of a picture), that has played twelve pictures in order: enough to show
    // that the file's durations hold.
    std::unique_ptr<QMAVFrameSource> sourceTrustingDurations(const QString &path)
    {
        auto source = std::make_unique<QMAVFrameSource>(path);
        source->setDecoderThreadCount(2);
        for (int i = 0; i < 12; ++i)
            if (!source->frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32))
                return {};
        return source;
    }

    // The pictures of every frame, decoded in order from one source.
    QList<QByteArray> straightThrough(const QString &path, QList<double> *times)
    {
        QMAVFrameSource source(path);
        QList<QByteArray> sums;
        for (int i = 0; i < kFrames; ++i) {
            QString error;
            const QMAVVideoFramePtr frame = source.frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32, &error);
            if (!frame)
                qWarning() << "frame" << i << error;
            sums << (frame ? pixelChecksum(frame->image) : QByteArray());
            *times << (frame ? frame->timeSeconds : -1.0);
        }
        if (source.statistics().seeks != 0)
            qWarning() << "playing in order seeked" << source.statistics().seeks << "times";
        return sums;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pattern = MediaFixtures::testPatternVideo(folder(), QStringLiteral("pattern.mp4"), 3.0, QSize(160, 120),
                                                    false, kFps, 15);
        m_reordered = MediaFixtures::reorderedPatternVideo(folder(), QStringLiteral("reordered.mp4"), 3.0,
                                                           QSize(160, 120), kFps, 15);
        m_longGop = MediaFixtures::reorderedPatternVideo(folder(), QStringLiteral("longgop.mp4"), 3.0,
                                                         QSize(160, 120), kFps, kFrames);
        QVERIFY(!m_pattern.isEmpty());
        QVERIFY(!m_reordered.isEmpty());
        m_gap = MediaFixtures::timestampGapVideo(folder(), QStringLiteral("gap.mp4"), 39, 1.5);
        QVERIFY(!m_longGop.isEmpty());
        QVERIFY(!m_gap.isEmpty());
    }

    // A frame reached by seeking is the frame reached by decoding in order.
    void seekMatchesStraightDecoding_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("key frames, no reordering") << "pattern";
        QTest::newRow("B frames") << "reordered";
        QTest::newRow("B frames, one key frame") << "long";
    }

    void seekMatchesStraightDecoding()
    {
        QFETCH(QString, which);
        const QString path = fixture(which);
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(path, &times);
        QCOMPARE(reference.size(), kFrames);
        for (int i = 0; i < kFrames; ++i) {
            QVERIFY2(!reference[i].isEmpty(), qPrintable(QStringLiteral("frame %1 missing").arg(i)));
            QVERIFY2(std::abs(times[i] - double(i) / kFps) < 1e-6,
                     qPrintable(QStringLiteral("frame %1 at %2").arg(i).arg(times[i])));
            if (i > 0) // the pattern moves, so a wrong neighbour shows
                QVERIFY(reference[i] != reference[i - 1]);
        }

        // Key frames (0, 15, 30, 45, 60, 75), the frames around them, the ends,
        // backwards and forwards jumps.
        const QList<int> order{44, 45, 46, 14, 15, 89, 0, 60, 59, 29, 30, 31, 75, 74, 1, 88, 16, 50, 3, 2};
        QMAVFrameSource source(path);
        for (int i : order) {
            QString error;
            const QMAVVideoFramePtr frame = source.frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32, &error);
            QVERIFY2(frame, qPrintable(error));
            QVERIFY2(std::abs(frame->timeSeconds - double(i) / kFps) < 1e-6,
                     qPrintable(QStringLiteral("asked frame %1, got time %2").arg(i).arg(frame->timeSeconds)));
            QVERIFY2(pixelChecksum(frame->image) == reference[i], qPrintable(QStringLiteral("frame %1 differs").arg(i)));
        }
        QVERIFY(source.statistics().seeks > 0);
        // Evenly timed pictures never need the way to a target decoded twice.
        QCOMPARE(source.statistics().fullRedecodes, 0);
    }

    // Pictures left undecoded on the way to a seek's target are never the answer:
    // a B frame nothing refers to, followed by a gap in the timestamps, shows for
    // the whole gap. A source that played in order up to it has seen every
    // picture end where its duration said, and answers the B frame's own time
    // without decoding the next picture; the gap, which the B frame's duration
    // does not tell, is still found by the next picture.
    void pictureBeforeATimestampGap_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("picture");
        QTest::addColumn<bool>("played");
        QTest::addColumn<int>("decoded"); // pictures the request decodes after playing up to picture 38
        QTest::newRow("on the B frame") << 1.3 << 39 << false << 0;
        QTest::newRow("just into the gap") << 1.4 << 39 << false << 0;
        QTest::newRow("far into the gap") << 2.5 << 39 << false << 0;
        QTest::newRow("just before the next picture") << 2.83 << 39 << false << 0;
        QTest::newRow("the next picture") << 2.834 << 40 << false << 0;
        QTest::newRow("before the B frame") << 1.29 << 38 << false << 0;
        QTest::newRow("played: on the B frame") << 1.3 << 39 << true << 1;
        QTest::newRow("played: just into the gap") << 1.4 << 39 << true << 2;
        QTest::newRow("played: just before the next picture") << 2.83 << 39 << true << 2;
        // The pair across the gap did not end where the duration said: the next picture is waited for again.
        QTest::newRow("played: the next picture") << 2.834 << 40 << true << 3;
    }

    void pictureBeforeATimestampGap()
    {
        QFETCH(double, seconds);
        QFETCH(int, picture);
        QFETCH(bool, played);
        QFETCH(int, decoded);
        const QString &path = m_gap;
        const double shownAt = picture < 40 ? picture / 30.0 : picture / 30.0 + 1.5;
        QMAVFrameSource reference(path);
        const QMAVVideoFramePtr expected = reference.frameAtTime(shownAt, QSize(), QImage::Format_RGB32);
        QVERIFY(expected);
        QVERIFY(std::abs(expected->timeSeconds - shownAt) < 1e-3);

        QMAVFrameSource source(path);
        for (int i = 0; played && i <= 38; ++i)
            QVERIFY(source.frameAtTime(i / 30.0, QSize(), QImage::Format_RGB32));
        const int decodedBefore = source.statistics().decodedFrames;
        const QMAVVideoFramePtr frame = source.frameAtTime(seconds, QSize(), QImage::Format_RGB32);
        QVERIFY(frame);
        QVERIFY2(std::abs(frame->timeSeconds - shownAt) < 1e-3,
                 qPrintable(QStringLiteral("asked %1 s, got the picture of %2 s").arg(seconds).arg(frame->timeSeconds)));
        QCOMPARE(pixelChecksum(frame->image), pixelChecksum(expected->image));
        if (played) {
            QCOMPARE(source.statistics().seeks, 0);
            QCOMPARE(source.statistics().decodedFrames - decodedBefore, decoded);
        }
        // The picture's end is the next picture, so a cached answer covers the gap and no more;
        // one known by its duration covers that duration.
        if (picture == 39)
            QVERIFY(std::abs(frame->durationSeconds - (decoded == 1 ? 1.0 / 30 : 1.0 / 30 + 1.5)) < 1e-3);
    }

    // A time on a frame's start shows that frame; just before it, the one before.
    void frameBoundaries()
    {
        QMAVFrameSource source(m_reordered);
        for (int i : {31, 45, 46, 70}) {
            const QMAVVideoFramePtr at = source.frameAtTime(CMTimeMake(i * 20, 600)); // i/30 s exactly
            QVERIFY(at);
            QCOMPARE(qRound(at->timeSeconds * kFps), i);
            QVERIFY(std::abs(at->durationSeconds - 1.0 / kFps) < 1e-6);
            const QMAVVideoFramePtr before = source.frameAtTime(double(i) / kFps - 0.001);
            QVERIFY(before);
            QCOMPARE(qRound(before->timeSeconds * kFps), i - 1);
        }
    }

    void playingInOrderNeverSeeks()
    {
        QMAVFrameSource source(m_pattern);
        for (int i = 0; i < kFrames; i += 2)
            QVERIFY(source.frameAtTime(double(i) / kFps, QSize(80, 60)));
        QCOMPARE(source.statistics().seeks, 0);
        // A jump back has to seek; then playing on does not seek again.
        QVERIFY(source.frameAtTime(0.5));
        const int seeks = source.statistics().seeks;
        QVERIFY(seeks > 0);
        for (int i = 16; i < 40; ++i)
            QVERIFY(source.frameAtTime(double(i) / kFps));
        QCOMPARE(source.statistics().seeks, seeks);
    }

    // A single picture (a still) drains the decoder once the file's durations hold: the
    // picture is the one decoding in order gives, and the decoder, settled again, plays on
    // in order without a seek; unsettled, the next request seeks and is right all the same.
    void stillRequestsDrainAndSettle_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("settles");
        QTest::newRow("B frames, settled") << "reordered" << true;
        QTest::newRow("B frames, not settled") << "reordered" << false;
        QTest::newRow("B frames, one key frame, settled") << "long" << true;
        QTest::newRow("no reordering, settled") << "pattern" << true;
    }

    void stillRequestsDrainAndSettle()
    {
        QFETCH(QString, which);
        QFETCH(bool, settles);
        const QString path = fixture(which);
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(path, &times);
        QCOMPARE(reference.size(), kFrames);

        const std::unique_ptr<QMAVFrameSource> trusting = sourceTrustingDurations(path);
        QVERIFY(trusting);
        QMAVFrameSource &source = *trusting;
        QVERIFY(!source.needsSettling());
        // Jumps back and forth, a key frame's own picture, a picture decoded on to without a seek.
        const QList<int> stills{44, 15, 70, 29, 40, 88, 3};
        int drained = 0;
        for (int i : stills) {
            source.setStillRequests(true);
            QString error;
            const QMAVVideoFramePtr frame = source.frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32, &error);
            QVERIFY2(frame, qPrintable(error));
            QVERIFY2(pixelChecksum(frame->image) == reference[i], qPrintable(QStringLiteral("still %1 differs").arg(i)));
            QCOMPARE(source.statistics().drainedAnswers, ++drained);
            QVERIFY(source.needsSettling());

            source.setStillRequests(false);
            if (settles) {
                QVERIFY(source.settle());
                QVERIFY(!source.needsSettling());
            }
            const int seeks = source.statistics().seeks;
            // Playing on from the still.
            const int played = std::min(i + 4, kFrames - 1);
            for (int j = i + 1; j <= played; ++j) {
                const QMAVVideoFramePtr next = source.frameAtTime((j + 0.5) / kFps, QSize(), QImage::Format_RGB32, &error);
                QVERIFY2(next, qPrintable(error));
                QVERIFY2(pixelChecksum(next->image) == reference[j],
                         qPrintable(QStringLiteral("picture %1 after the still %2 differs").arg(j).arg(i)));
            }
            if (played > i && settles)
                QCOMPARE(source.statistics().seeks, seeks);
            else if (played > i)
                QVERIFY(source.statistics().seeks > seeks);
        }
        // Pictures in order never drain.
        QCOMPARE(source.statistics().drainedAnswers, int(stills.size()));
        QCOMPARE(source.statistics().fullRedecodes, 0);
    }

    // Steps (single pictures one on from the last) after a drained still, settled or not,
    // go on in order: at most the first seeks, and none drains.
    void stepsAfterAStillGoOnInOrder_data()
    {
        QTest::addColumn<bool>("settles");
        QTest::newRow("settled") << true;
        QTest::newRow("not settled") << false;
    }

    void stepsAfterAStillGoOnInOrder()
    {
        QFETCH(bool, settles);
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(m_reordered, &times);
        QCOMPARE(reference.size(), kFrames);
        const std::unique_ptr<QMAVFrameSource> trusting = sourceTrustingDurations(m_reordered);
        QVERIFY(trusting);
        QMAVFrameSource &source = *trusting;
        source.setStillRequests(true);
        QVERIFY(source.frameAtTime(50.5 / kFps, QSize(), QImage::Format_RGB32));
        QCOMPARE(source.statistics().drainedAnswers, 1);
        if (settles)
            QVERIFY(source.settle());
        const int seeks = source.statistics().seeks;
        for (int i = 51; i < 62; ++i) {
            const QMAVVideoFramePtr frame = source.frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32);
            QVERIFY(frame);
            QVERIFY2(pixelChecksum(frame->image) == reference[i], qPrintable(QStringLiteral("step to %1 differs").arg(i)));
        }
        QCOMPARE(source.statistics().seeks, seeks + (settles ? 0 : 1));
        QCOMPARE(source.statistics().drainedAnswers, 1);
    }

    // A near request after a drained still leaves the settle owed unless it moves the decoder:
    // answered from the pictures at hand, the decoder is still drained, so settle() must bring
    // it back before playing on goes on in order without a seek; one that seeks stands where
    // it sought and owes nothing.
    void nearRequestAfterADrainedStill_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("still");
        QTest::addColumn<int>("near");
        QTest::addColumn<bool>("owed"); // the near request answered without moving the decoder
        QTest::newRow("B frames, the next picture") << "reordered" << 44 << 45 << true;
        QTest::newRow("B frames, one back") << "reordered" << 44 << 43 << true;
        QTest::newRow("no reordering, the next picture") << "pattern" << 20 << 21 << true;
        QTest::newRow("B frames, one key frame, two on") << "long" << 50 << 52 << true;
        QTest::newRow("B frames, a key frame far ahead: sought") << "reordered" << 20 << 80 << false;
    }

    void nearRequestAfterADrainedStill()
    {
        QFETCH(QString, which);
        QFETCH(int, still);
        QFETCH(int, near);
        QFETCH(bool, owed);
        const QString path = fixture(which);
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(path, &times);
        QCOMPARE(reference.size(), kFrames);
        const std::unique_ptr<QMAVFrameSource> trusting = sourceTrustingDurations(path);
        QVERIFY(trusting);
        QMAVFrameSource &source = *trusting;

        source.setStillRequests(true);
        QVERIFY(source.frameAtTime((still + 0.5) / kFps, QSize(), QImage::Format_RGB32));
        source.setStillRequests(false);
        QCOMPARE(source.statistics().drainedAnswers, 1);
        QVERIFY(source.needsSettling());

        const int seeksBeforeNear = source.statistics().seeks;
        QString error;
        const QMAVVideoFramePtr dragged
            = source.nearFrameAtTime((near + 0.5) / kFps, QSize(), QImage::Format_RGB32, 0.0, nullptr, &error);
        QVERIFY2(dragged, qPrintable(error));
        QCOMPARE(source.statistics().seeks > seeksBeforeNear, !owed);
        QCOMPARE(source.needsSettling(), owed);

        QVERIFY(source.settle());
        QVERIFY(!source.needsSettling());
        // Playing on from the near picture's time goes on in order from where the decoder now stands.
        const int seeks = source.statistics().seeks;
        for (int j = near + 1; j <= near + 4; ++j) {
            const QMAVVideoFramePtr next = source.frameAtTime((j + 0.5) / kFps, QSize(), QImage::Format_RGB32, &error);
            QVERIFY2(next, qPrintable(error));
            QVERIFY2(pixelChecksum(next->image) == reference[j], qPrintable(QStringLiteral("picture %1 differs").arg(j)));
        }
        QCOMPARE(source.statistics().seeks, seeks);
    }

    // A stopped read fails the request; afterwards the source finds its place again.
    // A picture at once for a dragged pointer: the time's own when it is at hand, otherwise the
    // nearest of what is decoded and the key frame before the time; decoding on towards the time
    // as far as its time allows when the decoder stands before it. Exact requests afterwards are
    // unaffected.
    void nearPictures_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<int>>("before");   // pictures asked for exactly first
        QTest::addColumn<int>("target");
        QTest::addColumn<double>("decodeSeconds");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("seeks");
        // Key frames at 0, 15, 30, 45, 60 and 75.
        QTest::newRow("nothing decoded: the key frame before") << "pattern" << QList<int>{} << 40 << 0.0 << 30 << false << true;
        QTest::newRow("nothing decoded, time to decode: the time's own") << "pattern" << QList<int>{} << 40 << 10.0 << 40 << true << true;
        QTest::newRow("standing before it: one picture on") << "pattern" << QList<int>{20} << 27 << 0.0 << 21 << false << false;
        QTest::newRow("standing before it, time to decode: no seek") << "pattern" << QList<int>{20} << 27 << 10.0 << 27 << true << false;
        QTest::newRow("back, the picture at hand is nearer") << "pattern" << QList<int>{20} << 18 << 0.0 << 20 << false << false;
        QTest::newRow("back, the key frame is nearer") << "pattern" << QList<int>{28} << 16 << 0.0 << 15 << false << true;
        QTest::newRow("a key frame between: the key frame") << "pattern" << QList<int>{5} << 33 << 0.0 << 30 << false << true;
        QTest::newRow("the time's own picture at hand") << "pattern" << QList<int>{50, 20} << 50 << 0.0 << 50 << true << false;
        QTest::newRow("B frames: the key frame before") << "reordered" << QList<int>{} << 40 << 0.0 << 30 << false << true;
        QTest::newRow("B frames, time to decode") << "reordered" << QList<int>{62} << 73 << 10.0 << 73 << true << false;
        QTest::newRow("B frames, back to the nearer key frame") << "reordered" << QList<int>{58} << 47 << 0.0 << 45 << false << true;
    }

    void nearPictures()
    {
        QFETCH(QString, which);
        QFETCH(QList<int>, before);
        QFETCH(int, target);
        QFETCH(double, decodeSeconds);
        QFETCH(int, expected);
        QFETCH(bool, exact);
        QFETCH(bool, seeks);
        const QString path = which == QLatin1String("pattern") ? m_pattern : m_reordered;
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(path, &times);
        QMAVFrameSource source(path);
        QVERIFY(source.open());
        for (int i : before)
            QVERIFY(source.frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32));
        const int seeksBefore = source.statistics().seeks;

        bool wasExact = !exact;
        QString error;
        const QMAVVideoFramePtr near
            = source.nearFrameAtTime((target + 0.5) / kFps, QSize(), QImage::Format_RGB32, decodeSeconds, &wasExact, &error);
        QVERIFY2(near, qPrintable(error));
        QVERIFY2(std::abs(near->timeSeconds - double(expected) / kFps) < 1e-6,
                 qPrintable(QStringLiteral("picture at %1 s, %2 expected").arg(near->timeSeconds).arg(double(expected) / kFps)));
        QCOMPARE(pixelChecksum(near->image), reference[expected]);
        QCOMPARE(wasExact, exact);
        QCOMPARE(source.statistics().seeks > seeksBefore, seeks);

        // The exact pictures after it, of the same time and of the pictures around, are those of straight decoding.
        for (int i : {target, expected, expected + 1, target - 1}) {
            if (i < 0 || i >= kFrames)
                continue;
            const QMAVVideoFramePtr frame = source.frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32, &error);
            QVERIFY2(frame, qPrintable(error));
            QVERIFY2(pixelChecksum(frame->image) == reference[i], qPrintable(QStringLiteral("frame %1 differs").arg(i)));
        }
    }

    // A key frame a near request decoded is kept: a pointer that comes back near it while
    // moving fast sees it without a seek; a pointer that moves slowly gets the decoder's own
    // pictures, by a seek as before.
    void keptKeyFrames_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("seeks");
        QTest::newRow("fast, back near the kept key frame") << 35 << 30 << false;
        QTest::newRow("fast, the kept key frame after the time") << 28 << 30 << false;
        QTest::newRow("slow: the decoder seeks") << 41 << 30 << true;
    }

    void keptKeyFrames()
    {
        QFETCH(int, target);
        QFETCH(int, expected);
        QFETCH(bool, seeks);
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(m_pattern, &times);
        QMAVFrameSource source(m_pattern);
        source.setReadsKeyFramesAhead(false);
        source.setCacheCapacity(1); // the converted pictures at hand are only the latest
        const auto nearAt = [&](int picture, bool *exact) {
            return source.nearFrameAtTime((picture + 0.5) / kFps, QSize(), QImage::Format_RGB32, 0.0, exact);
        };
        bool exact = true;
        // The first request seeks to key frame 30 and answers with it.
        const QMAVVideoFramePtr first = nearAt(40, &exact);
        QVERIFY(first);
        QCOMPARE(qRound(first->timeSeconds * kFps), 30);
        QCOMPARE(source.keptKeyPictures(), 1);
        // The decoder goes elsewhere.
        QVERIFY(source.frameAtTime((80 + 0.5) / kFps, QSize(), QImage::Format_RGB32));
        const int seeksBefore = source.statistics().seeks;

        exact = true;
        const QMAVVideoFramePtr near = nearAt(target, &exact);
        QVERIFY(near);
        QCOMPARE(qRound(near->timeSeconds * kFps), expected);
        QCOMPARE(pixelChecksum(near->image), reference[expected]);
        QVERIFY(!exact);
        QCOMPARE(source.statistics().seeks > seeksBefore, seeks);
        QCOMPARE(source.statistics().keyPictureHits, seeks ? 0 : 1);
        // The exact picture of the time afterwards.
        const QMAVVideoFramePtr release = source.frameAtTime((target + 0.5) / kFps, QSize(), QImage::Format_RGB32);
        QVERIFY(release);
        QCOMPARE(pixelChecksum(release->image), reference[target]);
    }

    // A kept key picture of a large request is kept smaller and scaled up when it shows:
    // an exact request of its own time decodes the picture again.
    void keptPictureScaledUpIsNoExactAnswer()
    {
        const QSize large(640, 480);
        QMAVFrameSource reference(m_pattern);
        const QMAVVideoFramePtr decoded = reference.frameAtTime((30 + 0.5) / kFps, large, QImage::Format_RGB32);
        QVERIFY(decoded);

        QMAVFrameSource source(m_pattern);
        source.setReadsKeyFramesAhead(false);
        source.setCacheCapacity(1);
        QVERIFY(source.nearFrameAtTime((40 + 0.5) / kFps, large, QImage::Format_RGB32, 0.0));
        QVERIFY(source.frameAtTime((80 + 0.5) / kFps, large, QImage::Format_RGB32));
        bool exact = true;
        const QMAVVideoFramePtr near = source.nearFrameAtTime((33 + 0.5) / kFps, large, QImage::Format_RGB32, 0.0, &exact);
        QVERIFY(near);
        QCOMPARE(source.statistics().keyPictureHits, 1);
        QCOMPARE(near->image.size(), large);
        QCOMPARE(qRound(near->timeSeconds * kFps), 30);
        QVERIFY(!exact);
        QVERIFY(pixelChecksum(near->image) != pixelChecksum(decoded->image)); // it is not the decoded picture
        const QMAVVideoFramePtr again = source.frameAtTime(1.0, large, QImage::Format_RGB32);
        QVERIFY(again);
        QCOMPARE(pixelChecksum(again->image), pixelChecksum(decoded->image));
    }

    // Once key frames take longer to reach than a request may decode, a reader of their own
    // keeps those around the pointer; fast steps then show them without seeking, and the
    // exact picture after the release is that of straight decoding.
    void readerKeepsTheKeyFramesAroundThePointer()
    {
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(m_pattern, &times);
        QMAVFrameSource source(m_pattern);
        const auto nearAt = [&](int picture) {
            return source.nearFrameAtTime((picture + 0.5) / kFps, QSize(), QImage::Format_RGB32, 0.0);
        };
        // Any seek takes longer than no decoding at all: the second request starts the reader.
        QVERIFY(nearAt(40));
        QVERIFY(nearAt(70));
        QTRY_VERIFY_WITH_TIMEOUT(!source.isReadingKeyFrames(), 20000);
        QCOMPARE(source.keptKeyPictures(), 6); // key frames 0, 15, 30, 45, 60 and 75
        QVERIFY(source.keyFramesReadAhead() >= 4);

        QVERIFY(source.frameAtTime((85 + 0.5) / kFps, QSize(), QImage::Format_RGB32));
        const int seeksBefore = source.statistics().seeks;
        for (const auto &[target, key] : {std::pair{20, 15}, {50, 45}, {3, 0}, {78, 75}, {64, 60}}) {
            const QMAVVideoFramePtr near = nearAt(target);
            QVERIFY(near);
            QCOMPARE(qRound(near->timeSeconds * kFps), key);
            QCOMPARE(pixelChecksum(near->image), reference[key]);
        }
        QCOMPARE(source.statistics().seeks, seeksBefore);
        const QMAVVideoFramePtr release = source.frameAtTime((64 + 0.5) / kFps, QSize(), QImage::Format_RGB32);
        QVERIFY(release);
        QCOMPARE(pixelChecksum(release->image), reference[64]);
        QTRY_VERIFY(!source.isReadingKeyFrames());
    }

    void abortFlagStopsAndRecovers()
    {
        QList<double> times;
        const QList<QByteArray> reference = straightThrough(m_pattern, &times);
        std::atomic_bool stop{false};
        QMAVFrameSource source(m_pattern);
        source.setAbortFlag(&stop);
        QVERIFY(source.frameAtTime(0.2));
        stop = true;
        QString error;
        QVERIFY(!source.frameAtTime(1.7, QSize(), QImage::Format_RGB32, &error));
        QVERIFY(!error.isEmpty());
        stop = false;
        for (int i : {52, 53, 20}) {
            const QMAVVideoFramePtr frame = source.frameAtTime((i + 0.5) / kFps, QSize(), QImage::Format_RGB32);
            QVERIFY(frame);
            QCOMPARE(pixelChecksum(frame->image), reference[i]);
        }
    }

    void timesOutsideTheClip()
    {
        QMAVFrameSource source(m_pattern);
        const QMAVVideoFramePtr early = source.frameAtTime(-5.0);
        const QMAVVideoFramePtr first = source.frameAtTime(0.0);
        const QMAVVideoFramePtr late = source.frameAtTime(100.0);
        const QMAVVideoFramePtr last = source.frameAtTime((kFrames - 0.5) / kFps);
        QVERIFY(early && first && late && last);
        QCOMPARE(pixelChecksum(early->image), pixelChecksum(first->image));
        QCOMPARE(qRound(late->timeSeconds * kFps), kFrames - 1);
        QCOMPARE(pixelChecksum(late->image), pixelChecksum(last->image));
    }

    void cacheAnswersRepeatedRequests()
    {
        QMAVFrameSource source(m_pattern);
        const QMAVVideoFramePtr a = source.frameAtTime(1.0, QSize(80, 60));
        const int decoded = source.statistics().decodedFrames;
        const QMAVVideoFramePtr b = source.frameAtTime(1.01, QSize(80, 60)); // same frame
        QVERIFY(a && b);
        QCOMPARE(a.get(), b.get());
        QCOMPARE(source.statistics().cacheHits, 1);
        QCOMPARE(source.statistics().decodedFrames, decoded);
        const QMAVVideoFramePtr other = source.frameAtTime(1.0, QSize(40, 30)); // other size: new picture
        QVERIFY(other && other.get() != a.get());
        QCOMPARE(other->image.size(), QSize(40, 30));
    }

    // The cache keeps the last frames up to its count at preview sizes, fewer
    // at export sizes, and only the latest at the largest.
    void cacheKeepsRecentFramesWithinItsBudget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("kept");
        QTest::newRow("small") << QSize(160, 120) << 8;
        QTest::newRow("preview 1280x720") << QSize(1280, 720) << 8;
        QTest::newRow("export 1920x1080") << QSize(1920, 1080) << 4;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << 1;
    }

    void cacheKeepsRecentFramesWithinItsBudget()
    {
        QFETCH(QSize, size);
        QFETCH(int, kept);
        constexpr int asked = 10;
        QMAVFrameSource source(m_pattern);
        for (int i = 0; i < asked; ++i)
            QVERIFY(source.frameAtTime((i + 0.5) / kFps, size, QImage::Format_RGB32));
        // The newest `kept` frames come from the cache, the one before them does not.
        for (int k = 0; k < kept; ++k) {
            const int hits = source.statistics().cacheHits;
            QVERIFY(source.frameAtTime((asked - 1 - k + 0.5) / kFps, size, QImage::Format_RGB32));
            QVERIFY2(source.statistics().cacheHits == hits + 1, qPrintable(QStringLiteral("frame %1 back").arg(k)));
        }
        const int hits = source.statistics().cacheHits;
        QVERIFY(source.frameAtTime((asked - 1 - kept + 0.5) / kFps, size, QImage::Format_RGB32));
        QCOMPARE(source.statistics().cacheHits, hits);
    }

    // Pictures leaving the cache lend their memory to later conversions, but
    // never one somebody still holds, as a frame or as a copy of its picture.
    void heldPicturesAreNeverWrittenOver_data()
    {
        QTest::addColumn<bool>("holdFrame");
        QTest::newRow("frame held") << true;
        QTest::newRow("picture held") << false;
    }

    void heldPicturesAreNeverWrittenOver()
    {
        QFETCH(bool, holdFrame);
        QMAVFrameSource source(m_pattern);
        source.setCacheCapacity(2);
        QList<QMAVVideoFramePtr> frames;
        QList<QImage> pictures;
        QList<QByteArray> sums;
        for (int i = 0; i < 40; ++i) {
            const QMAVVideoFramePtr frame = source.frameAtTime((i + 0.5) / kFps, QSize(160, 120), QImage::Format_RGB32);
            QVERIFY(frame);
            if (i % 5 != 0)
                continue;
            sums << pixelChecksum(frame->image);
            if (holdFrame)
                frames << frame;
            else
                pictures << frame->image;
        }
        for (int k = 0; k < sums.size(); ++k)
            QCOMPARE(pixelChecksum(holdFrame ? frames[k]->image : pictures[k]), sums[k]);
        // The pictures that were lent on are the right ones again.
        QList<double> times;
        const QList<QByteArray> straight = straightThrough(m_pattern, &times);
        for (int k = 0; k < sums.size(); ++k)
            QCOMPARE(sums[k], straight[k * 5]);
    }

    void sizeAndFormat_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("natural, premultiplied") << QSize() << int(QImage::Format_ARGB32_Premultiplied) << QSize(320, 240);
        QTest::newRow("smaller, RGB32") << QSize(80, 60) << int(QImage::Format_RGB32) << QSize(80, 60);
        QTest::newRow("odd size, other aspect") << QSize(101, 33) << int(QImage::Format_ARGB32_Premultiplied) << QSize(101, 33);
        QTest::newRow("larger") << QSize(640, 480) << int(QImage::Format_RGB32) << QSize(640, 480);
    }

    void sizeAndFormat()
    {
        QFETCH(QSize, asked);
        QFETCH(int, format);
        QFETCH(QSize, expected);
        const QString path = MediaFixtures::solidVideo(folder(), QStringLiteral("red.mp4"), Qt::red, 0.5,
                                                       QSize(320, 240), false);
        QMAVFrameSource source(path);
        const QMAVVideoFramePtr frame = source.frameAtTime(0.1, asked, QImage::Format(format));
        QVERIFY(frame);
        QCOMPARE(frame->image.size(), expected);
        QCOMPARE(int(frame->image.format()), format);
        for (const QPoint p : {QPoint(0, 0), QPoint(expected.width() / 2, expected.height() / 2),
                               QPoint(expected.width() - 1, expected.height() - 1)}) {
            const QRgb pixel = frame->image.pixel(p);
            QCOMPARE(qAlpha(pixel), 255);
            QVERIFY2(colourNear(pixel, Qt::red), qPrintable(describe(pixel)));
        }
    }

    // Every slice of a picture converted on several threads gets the same colours.
    void colours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QSize>("size");
        const QSize small(64, 48);
        QTest::newRow("red") << QColor(Qt::red) << small;
        QTest::newRow("green") << QColor(Qt::green) << small;
        QTest::newRow("blue") << QColor(Qt::blue) << small;
        QTest::newRow("white") << QColor(Qt::white) << small;
        QTest::newRow("grey") << QColor(128, 128, 128) << small;
        QTest::newRow("orange") << QColor(255, 140, 0) << small;
        QTest::newRow("orange 1280x720, threads") << QColor(255, 140, 0) << QSize(1280, 720);
        QTest::newRow("blue 1280x720, threads") << QColor(Qt::blue) << QSize(1280, 720);
    }

    void colours()
    {
        QFETCH(QColor, colour);
        QFETCH(QSize, size);
        const QString path = MediaFixtures::solidVideo(
            folder(), QStringLiteral("c-%1-%2.mp4").arg(colour.name().mid(1)).arg(size.width()), colour, 0.3, size, false);
        QMAVFrameSource source(path);
        const QMAVVideoFramePtr frame = source.frameAtTime(0.1);
        QVERIFY(frame);
        QCOMPARE(frame->image.size(), size);
        for (const int y : {2, size.height() / 2, size.height() - 3}) {
            const QRgb pixel = frame->image.pixel(size.width() / 2, y);
            QVERIFY2(colourNear(pixel, colour, 10), qPrintable(QStringLiteral("row %1: ").arg(y) + describe(pixel)));
        }
    }

    // The file's matrix and range tags decide its colours: the same orange written each way reads back
    // as orange, scaled (through QMAVRgbConversion) and at the file's own size (libswscale alone).
    void colourTags_data()
    {
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("pixels");
        QTest::addColumn<QSize>("asked");
        const QSize scaled(96, 54);
        QTest::newRow("601 limited") << "bt470bg" << "tv" << "yuv420p" << scaled;
        QTest::newRow("709 limited") << "bt709" << "tv" << "yuv420p" << scaled;
        QTest::newRow("709 full") << "bt709" << "pc" << "yuvj420p" << scaled;
        QTest::newRow("601 full 4:2:2") << "bt470bg" << "pc" << "yuvj422p" << scaled;
        QTest::newRow("709 limited 4:4:4, own size") << "bt709" << "tv" << "yuv444p" << QSize();
        QTest::newRow("709 full 4:4:4, odd size") << "bt709" << "pc" << "yuvj444p" << QSize(33, 17);
    }

    void colourTags()
    {
        QFETCH(QString, matrix);
        QFETCH(QString, range);
        QFETCH(QString, pixels);
        QFETCH(QSize, asked);
        const QColor orange(255, 140, 0);
        const QString path = QDir(folder()).filePath(QStringLiteral("tag-%1-%2-%3.mp4").arg(matrix, range, pixels));
        const QString scale = QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=%3")
                                  .arg(matrix == QLatin1String("bt709") ? QStringLiteral("bt709") : QStringLiteral("bt601"),
                                       range == QLatin1String("pc") ? QStringLiteral("full") : QStringLiteral("limited"),
                                       pixels);
        QVERIFY(MediaFixtures::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("color=c=0xff8c00:s=160x90:r=30:d=0.3"),
                                          QStringLiteral("-vf"), scale, QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                          QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                          QStringLiteral("-colorspace"), matrix, QStringLiteral("-color_primaries"),
                                          matrix, QStringLiteral("-color_trc"),
                                          matrix == QLatin1String("bt709") ? QStringLiteral("bt709") : QStringLiteral("gamma28"),
                                          QStringLiteral("-color_range"), range, path}));
        QMAVFrameSource source(path);
        const QMAVVideoFramePtr frame = source.frameAtTime(0.1, asked);
        QVERIFY(frame);
        const QImage &image = frame->image;
        for (const QPoint p : {QPoint(0, 0), QPoint(image.width() / 2, image.height() / 2),
                               QPoint(image.width() - 1, image.height() - 1)})
            QVERIFY2(colourNear(image.pixel(p), orange, 6), qPrintable(describe(image.pixel(p))));
    }

    void conversionThreads_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::newRow("thumbnail on 8") << 8 << QSize(160, 90) << 1;
        QTest::newRow("just below 640x360") << 8 << QSize(640, 359) << 1;
        QTest::newRow("640x360 on 8") << 8 << QSize(640, 360) << 4;
        QTest::newRow("preview on 2") << 2 << QSize(1280, 720) << 2;
        QTest::newRow("preview on 1") << 1 << QSize(1280, 720) << 1;
        QTest::newRow("4K on 16") << 16 << QSize(3840, 2160) << QMAVFrameSource::kMaxConversionThreads;
        QTest::newRow("no count known") << 0 << QSize(1920, 1080) << 1;
    }

    void conversionThreads()
    {
        QFETCH(int, processors);
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QCOMPARE(QMAVFrameSource::conversionThreadCount(processors, size), threads);
    }

    void throughYuv_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("throughYuv");
        const QSize hd(1920, 1080), preview(1280, 720);
        QTest::newRow("preview on 2") << 2 << hd << preview << true;
        QTest::newRow("preview on 1") << 1 << hd << preview << true;
        QTest::newRow("preview on 8: RGB slices") << 8 << hd << preview << false;
        QTest::newRow("own size on 2") << 2 << hd << hd << false;
        QTest::newRow("layer on 8, one thread") << 8 << QSize(800, 600) << QSize(320, 240) << true;
        QTest::newRow("odd size on 2") << 2 << QSize(320, 240) << QSize(101, 33) << true;
    }

    void throughYuv()
    {
        QFETCH(int, processors);
        QFETCH(QSize, source);
        QFETCH(QSize, size);
        QFETCH(bool, throughYuv);
        QCOMPARE(QMAVFrameSource::convertsThroughYuv(processors, source, size), throughYuv);
    }

    // Pictures come out as FFmpeg itself shows the file: turned by its display matrix.
    void rotationHonoured_data()
    {
        QTest::addColumn<int>("tag");
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }

    void rotationHonoured()
    {
        QFETCH(int, tag);
        const QString path = MediaFixtures::rotatedVideo(folder(), QStringLiteral("turn%1.mp4").arg(tag), tag);
        QVERIFY(!path.isEmpty());
        const QString reference = QDir(folder()).filePath(QStringLiteral("turn%1.png").arg(tag));
        QVERIFY(MediaFixtures::runFfmpeg({QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"),
                                          reference}));
        const QImage expected(reference);
        QVERIFY(!expected.isNull());

        QMAVFrameSource source(path);
        const QMAVVideoFramePtr frame = source.frameAtTime(0.2);
        QVERIFY(frame);
        QCOMPARE(frame->image.size(), expected.size());
        QCOMPARE(frame->image.size(), source.info().displaySize());
        const int w = expected.width();
        const int h = expected.height();
        for (const QPoint p : {QPoint(w / 8, h / 2), QPoint(w * 7 / 8, h / 2), QPoint(w / 2, h / 8), QPoint(w / 2, h * 7 / 8)}) {
            const QRgb want = expected.pixel(p);
            const QRgb got = frame->image.pixel(p);
            QVERIFY2(colourNear(got, QColor(want), 24), qPrintable(QStringLiteral("at %1,%2: %3, FFmpeg shows %4")
                                                                        .arg(p.x()).arg(p.y()).arg(describe(got), describe(want))));
        }
        // Scaled output is turned as well.
        const QSize small = source.info().displaySize() / 4;
        const QMAVVideoFramePtr scaled = source.frameAtTime(0.2, small);
        QVERIFY(scaled);
        QCOMPARE(scaled->image.size(), small);
    }

    void stills_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("png") << "png";
        QTest::newRow("jpeg") << "jpg";
        QTest::newRow("gif first frame") << "gif";
        QTest::newRow("heic") << "heic";
    }

    void stills()
    {
        QFETCH(QString, kind);
        QString path;
        const QColor colour = Qt::red;
        if (kind == QLatin1String("gif")) {
            path = MediaFixtures::animatedGif(folder(), QStringLiteral("s.gif"), colour, Qt::blue);
        } else if (kind == QLatin1String("heic")) {
            QString why;
            path = heicImage(folder(), QStringLiteral("s.heic"), colour, QSize(64, 48), &why);
            if (path.isEmpty())
                QSKIP(qPrintable(why));
        } else {
            path = MediaFixtures::solidImage(folder(), QStringLiteral("s.") + kind, colour, QSize(64, 48));
        }
        QVERIFY(!path.isEmpty());
        QMAVFrameSource source(path);
        QString error;
        QVERIFY2(source.open(&error), qPrintable(error));
        QVERIFY(source.info().isStill);
        const QMAVVideoFramePtr natural = source.frameAtTime(0.0);
        QVERIFY(natural);
        QCOMPARE(natural->image.size(), QSize(64, 48));
        QVERIFY2(colourNear(natural->image.pixel(32, 24), colour, 20), qPrintable(describe(natural->image.pixel(32, 24))));
        // Every time gives the same picture, from the cache.
        const QMAVVideoFramePtr later = source.frameAtTime(3.0);
        QCOMPARE(later.get(), natural.get());
        const QMAVVideoFramePtr scaled = source.frameAtTime(1.0, QSize(32, 24), QImage::Format_RGB32);
        QVERIFY(scaled);
        QCOMPARE(scaled->image.size(), QSize(32, 24));
        QCOMPARE(scaled->image.format(), QImage::Format_RGB32);
        QVERIFY(colourNear(scaled->image.pixel(16, 12), colour, 20));
    }

    void unusableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("truncated, no index") << "truncated";
        QTest::newRow("sound only") << "sound";
    }

    void unusableFiles()
    {
        QFETCH(QString, kind);
        QString path;
        if (kind == QLatin1String("missing"))
            path = QDir(folder()).filePath(QStringLiteral("nothing-here.mp4"));
        else if (kind == QLatin1String("random"))
            path = randomFile(folder(), QStringLiteral("noise.mp4"), 32 * 1024, 3);
        else if (kind == QLatin1String("truncated"))
            path = truncatedCopy(m_pattern, folder(), QStringLiteral("cut.mp4"), 0.6);
        else
            path = MediaFixtures::tone(folder(), QStringLiteral("tone.wav"), 0.5);
        QMAVFrameSource source(path);
        QString error;
        QVERIFY(!source.open(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!source.isValid());
        error.clear();
        QVERIFY(!source.frameAtTime(0.5, QSize(), QImage::Format_RGB32, &error));
        QVERIFY(!error.isEmpty());
    }

    // The index survives but the data behind it is cut off: whatever decodes
    // is shown, the rest gives the last good picture or nothing, never a crash.
    void dataCutBehindIndex()
    {
        const QString faststart = QDir(folder()).filePath(QStringLiteral("faststart.mp4"));
        QVERIFY(MediaFixtures::runFfmpeg({QStringLiteral("-i"), m_pattern, QStringLiteral("-c"), QStringLiteral("copy"),
                                          QStringLiteral("-movflags"), QStringLiteral("+faststart"), faststart}));
        const QString cut = truncatedCopy(faststart, folder(), QStringLiteral("faststart-cut.mp4"), 0.5);
        QMAVFrameSource source(cut);
        QString error;
        QVERIFY2(source.open(&error), qPrintable(error));
        const QMAVVideoFramePtr early = source.frameAtTime(0.2);
        QVERIFY(early);
        for (double t : {2.9, 1.0, 2.5, 0.0, 2.0}) {
            const QMAVVideoFramePtr frame = source.frameAtTime(t, QSize(80, 60));
            if (frame) {
                QCOMPARE(frame->image.size(), QSize(80, 60));
                QVERIFY(frame->timeSeconds <= t + 1e-6 || t == 0.0);
            }
        }
    }

    // Random damage inside a valid file: frames or failures, but answers.
    void damagedPackets()
    {
        QFile file(m_reordered);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QRandomGenerator generator(42);
        for (int i = 0; i < 200; ++i) {
            const int at = 2000 + int(generator.bounded(quint32(bytes.size() - 2000)));
            bytes[at] = char(generator.bounded(256));
        }
        const QString path = writeBytes(folder(), QStringLiteral("damaged.mp4"), bytes);
        QMAVFrameSource source(path);
        if (!source.open())
            return; // the damage hit the index; refusing the file is an answer too
        for (double t : {0.0, 1.5, 0.7, 2.9, 0.1, 2.0}) {
            QString error;
            const QMAVVideoFramePtr frame = source.frameAtTime(t, QSize(80, 60), QImage::Format_RGB32, &error);
            if (frame)
                QCOMPARE(frame->image.size(), QSize(80, 60));
            else
                QVERIFY(!error.isEmpty());
        }
    }
};

OVRIN_TEST_MAIN(FrameSourceTest)
#include "tst_QMAVFrameSource.moc"
