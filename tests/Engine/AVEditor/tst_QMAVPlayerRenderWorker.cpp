#include "Engine/AVEditor/QMAVPlayerRenderWorker.h"
#include "TestSupport/TestEnvironment.h"
#include "TestSupport/ThreadGate.h"


#include <QMutex>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Pictures whose first pixel carries the time they were made for (in 1/600 s).
class TimeCodedProgram : public QMAVPlaybackProgram
{
public:
    double durationSeconds() const override { return 10.0; }
    QImage picture(double seconds, QSize size) override
    {
        {
            QMutexLocker lock(&mutex);
            requested.push_back(seconds);
        }
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(QRgb(0xff000000u | quint32(std::lround(seconds * 600)))));
        return image;
    }
    // A near picture carries its time too, and says it is not the exact one.
    QImage nearPicture(double seconds, QSize size, double, bool *exact) override
    {
        {
            QMutexLocker lock(&mutex);
            nearRequested.push_back(seconds);
        }
        if (exact)
            *exact = false;
        return picture(seconds, size);
    }
    void setInterruptFlag(const std::atomic_bool *flag) override { interrupt.store(flag); }
    void seekSound(double) override {}
    void readSound(float *, int) override {}

    std::vector<double> nearTimes()
    {
        QMutexLocker lock(&mutex);
        return nearRequested;
    }
    bool interrupted() const
    {
        const std::atomic_bool *flag = interrupt.load();
        return flag && flag->load();
    }

    void clearRequests()
    {
        QMutexLocker lock(&mutex);
        requested.clear();
    }

    std::vector<double> requestedTimes()
    {
        QMutexLocker lock(&mutex);
        return requested;
    }

    QMutex mutex;
    std::vector<double> requested;
    std::vector<double> nearRequested;
    std::atomic<const std::atomic_bool *> interrupt{nullptr};
};

// Holds the render thread in its picture of one time until the gate opens or the
// worker's interrupt flag is set (as a read cut off would stop).
class HeldProgram : public TimeCodedProgram
{
public:
    QImage picture(double seconds, QSize size) override
    {
        if (std::abs(seconds - holdAt) < 1e-9) {
            held.store(true);
            // The interrupt flag is the worker's own atomic, so it is looked at
            // between waits; the gate's release wakes the wait at once.
            while (!gate.waitFor(std::chrono::milliseconds(1)) && !interrupted()) {
            }
            sawInterrupt.store(interrupted());
        }
        return TimeCodedProgram::picture(seconds, size);
    }

    double holdAt = -1.0;
    std::atomic_bool held{false};
    std::atomic_bool sawInterrupt{false};
    ThreadGate gate;
};

// Counts its stills and its settling; with holdsSettling, settling waits like a held
// picture for the gate or the interrupt flag.
class SettlingProgram : public HeldProgram
{
public:
    QImage stillPicture(double seconds, QSize size) override
    {
        ++stills;
        return picture(seconds, size);
    }
    bool settle() override
    {
        ++settles;
        if (!holdsSettling.load())
            return true;
        held.store(true);
        while (!gate.waitFor(std::chrono::milliseconds(1)) && !interrupted()) {
        }
        sawInterrupt.store(interrupted());
        return !interrupted();
    }

    std::atomic_bool holdsSettling{false};
    std::atomic<int> stills{0};
    std::atomic<int> settles{0};
};

// A worker on a HeldProgram held at @p holdAt. The program outlives the worker,
// which joins its thread: the gate opens on every way out of a test.
template <class Program = HeldProgram>
struct HeldWorker
{
    explicit HeldWorker(double holdAt)
        : program(std::make_shared<Program>()),
          worker(std::make_unique<QMAVPlayerRenderWorker>([] {}))
    {
        program->holdAt = holdAt;
        worker->setSize(QSize(8, 8));
        worker->setProgram(program);
    }
    ~HeldWorker()
    {
        program->gate.release();
        worker.reset();
    }
    HeldWorker(const HeldWorker &) = delete;
    HeldWorker &operator=(const HeldWorker &) = delete;

    std::shared_ptr<Program> program;
    std::unique_ptr<QMAVPlayerRenderWorker> worker;
};

int timeCode(const QImage &image)
{
    return int(image.pixel(0, 0) & 0xffffffu);
}

} // namespace

class QMAVPlayerRenderWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aStillIsThePictureOfExactlyItsTime();
    void aRunRendersAheadOnTheFrameGridAndStopsBeforeTheEnd();
    void theLatestDuePictureIsShownAndEarlierOnesAreDropped();
    void aNewRequestDropsWhatTheOldOneMade();
    void lateRunsSkipPicturesTheyCannotShow();
    void stepsReplacedBeforeTheyAreMadeAreNeverMade();
    void anInterruptibleStillIsCutOffByTheNextRequest_data();
    void anInterruptibleStillIsCutOffByTheNextRequest();
    void aStillSettlesItsDecodersUntilTheNextRequest();

private:
    std::shared_ptr<TimeCodedProgram> m_program;
    std::unique_ptr<QMAVPlayerRenderWorker> m_worker;
    std::atomic<int> m_ready{0};
};

void QMAVPlayerRenderWorkerTest::init()
{
    m_ready = 0;
    m_program = std::make_shared<TimeCodedProgram>();
    m_worker = std::make_unique<QMAVPlayerRenderWorker>([this] { ++m_ready; });
    m_worker->setSize(QSize(8, 8));
    m_worker->setProgram(m_program);
}

void QMAVPlayerRenderWorkerTest::cleanup()
{
    m_worker.reset();
    m_program.reset();
}

void QMAVPlayerRenderWorkerTest::aStillIsThePictureOfExactlyItsTime()
{
    const uint64_t generation = m_worker->renderStill(1234.0 / 600);
    QTRY_COMPARE(m_ready.load(), 1);
    const auto frame = m_worker->takeDue(std::numeric_limits<double>::infinity());
    QVERIFY(frame);
    QCOMPARE(frame->generation, generation);
    QCOMPARE(timeCode(frame->image), 1234);
    QCOMPARE(frame->image.size(), QSize(8, 8));
    QTRY_VERIFY(m_worker->isIdle());
    QCOMPARE(m_program->requestedTimes().size(), size_t(1));
}

void QMAVPlayerRenderWorkerTest::aRunRendersAheadOnTheFrameGridAndStopsBeforeTheEnd()
{
    m_worker->startRun(1.0, 100.0);
    QTRY_COMPARE(m_ready.load(), QMAVPlayerRenderWorker::kAhead);
    QTRY_VERIFY(m_worker->isWaiting());
    QCOMPARE(m_program->requestedTimes().size(), size_t(QMAVPlayerRenderWorker::kAhead)); // nobody took any

    // Taking pictures lets the run go on; the times lie on the 1/30 s grid from the start.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_worker->takeDue(1.0 + i / 30.0));
    QTRY_COMPARE(m_ready.load(), QMAVPlayerRenderWorker::kAhead + 3);
    const auto times = m_program->requestedTimes();
    for (size_t i = 0; i < times.size(); ++i)
        QVERIFY(std::abs(times[i] - (1.0 + double(i) / 30.0)) < 1e-9);

    // A short run ends before its end time.
    m_program->clearRequests();
    m_worker->startRun(0.0, 0.1); // frames at 0, 1/30, 2/30; 3/30 is the end
    QTRY_COMPARE(m_program->requestedTimes().size(), size_t(3));
    QTRY_VERIFY(m_worker->isWaiting());
    QCOMPARE(m_program->requestedTimes().size(), size_t(3));
}

void QMAVPlayerRenderWorkerTest::theLatestDuePictureIsShownAndEarlierOnesAreDropped()
{
    m_worker->startRun(0.0, 100.0);
    QTRY_COMPARE(m_ready.load(), QMAVPlayerRenderWorker::kAhead);
    int dropped = -1;
    QVERIFY(!m_worker->takeDue(-1.0, &dropped)); // nothing due yet
    QCOMPARE(dropped, 0);
    // At 0.1 s the pictures of 0, 1/30, 2/30 and 3/30 are due: 3/30 is shown, three were passed over.
    const auto frame = m_worker->takeDue(0.1, &dropped);
    QVERIFY(frame);
    QCOMPARE(timeCode(frame->image), 60);
    QCOMPARE(dropped, 3);
    // Half a frame early is due; less is not.
    QVERIFY(!m_worker->takeDue(4.0 / 30 - 0.6 / 30));
    const auto next = m_worker->takeDue(4.0 / 30 - 0.4 / 30, &dropped);
    QVERIFY(next);
    QCOMPARE(timeCode(next->image), 80);
    QCOMPARE(dropped, 0);
}

void QMAVPlayerRenderWorkerTest::aNewRequestDropsWhatTheOldOneMade()
{
    m_worker->startRun(0.0, 100.0);
    QTRY_COMPARE(m_ready.load(), QMAVPlayerRenderWorker::kAhead);
    const uint64_t still = m_worker->renderStill(5.0);
    QTRY_COMPARE(m_ready.load(), QMAVPlayerRenderWorker::kAhead + 1);
    const auto frame = m_worker->takeDue(std::numeric_limits<double>::infinity());
    QVERIFY(frame);
    QCOMPARE(frame->generation, still);
    QCOMPARE(timeCode(frame->image), 3000);
    QVERIFY(!m_worker->takeDue(std::numeric_limits<double>::infinity()));

    m_worker->stop();
    QTRY_VERIFY(m_worker->isIdle());
}

void QMAVPlayerRenderWorkerTest::lateRunsSkipPicturesTheyCannotShow()
{
    m_worker->startRun(0.0, 100.0);
    QTRY_COMPARE(m_ready.load(), QMAVPlayerRenderWorker::kAhead);
    // The playback time jumps on by two seconds while six pictures wait.
    m_worker->setPlaybackPosition(2.0);
    int dropped = 0;
    QVERIFY(m_worker->takeDue(2.0, &dropped));
    QCOMPARE(dropped, QMAVPlayerRenderWorker::kAhead - 1);
    QTRY_VERIFY(m_program->requestedTimes().size() > size_t(QMAVPlayerRenderWorker::kAhead));
    // The next picture made is the one due now, not the late ones after the first six.
    const double next = m_program->requestedTimes().at(size_t(QMAVPlayerRenderWorker::kAhead));
    QVERIFY2(std::abs(next - 2.0) < 1e-9, qPrintable(QString::number(next)));
    QCOMPARE(m_worker->skippedFrames(), 60 - QMAVPlayerRenderWorker::kAhead);
}

void QMAVPlayerRenderWorkerTest::stepsReplacedBeforeTheyAreMadeAreNeverMade()
{
    HeldWorker holding(1.0);
    const auto &program = holding.program;
    const auto &worker = holding.worker;
    worker->renderStill(1.0);
    QTRY_VERIFY(program->held.load());
    // Three steps of a drag while the thread is busy: only the last is made, as a near picture.
    worker->renderNear(2.0);
    worker->renderNear(3.0);
    const uint64_t last = worker->renderNear(4.0);
    program->gate.release();
    QTRY_VERIFY(worker->isWaiting());
    const auto frame = worker->takeDue(std::numeric_limits<double>::infinity());
    QVERIFY(frame);
    QCOMPARE(frame->generation, last);
    QCOMPARE(timeCode(frame->image), 2400);
    QVERIFY(!frame->exact);
    QCOMPARE(program->nearTimes(), std::vector<double>{4.0});
    QCOMPARE(program->requestedTimes(), (std::vector<double>{1.0, 4.0}));
    QVERIFY(!program->sawInterrupt.load()); // a plain still is never cut off
}

void QMAVPlayerRenderWorkerTest::anInterruptibleStillIsCutOffByTheNextRequest_data()
{
    QTest::addColumn<bool>("interruptible");
    QTest::addColumn<bool>("held");  // holdStill before the next request
    QTest::newRow("interruptible: cut off") << true << false;
    QTest::newRow("interruptible, then held: made whole") << true << true;
    QTest::newRow("plain: made whole") << false << false;
}

void QMAVPlayerRenderWorkerTest::anInterruptibleStillIsCutOffByTheNextRequest()
{
    QFETCH(bool, interruptible);
    QFETCH(bool, held);
    HeldWorker holding(5.0);
    const auto &program = holding.program;
    const auto &worker = holding.worker;
    worker->renderStill(5.0, interruptible);
    QTRY_VERIFY(program->held.load());
    if (held)
        QVERIFY(worker->holdStill(5.0));
    QVERIFY(!worker->holdStill(4.0)); // no still of that time
    const uint64_t next = worker->renderNear(6.0);
    const bool cutOff = interruptible && !held;
    if (cutOff) {
        // The still stops without the gate; the next picture follows at once.
        QTRY_VERIFY(program->sawInterrupt.load());
    } else {
        // The request sets the flag as it comes, or never: the still is left to finish.
        QVERIFY(!program->interrupted());
        program->gate.release();
    }
    QTRY_VERIFY(worker->isWaiting());
    const auto frame = worker->takeDue(std::numeric_limits<double>::infinity());
    QVERIFY(frame);
    QCOMPARE(frame->generation, next);
    QCOMPARE(timeCode(frame->image), 3600);
    QCOMPARE(program->sawInterrupt.load(), cutOff);
    // The flag is clear again for the next picture.
    QVERIFY(!program->interrupted());
}

// A still is made as one (stillPicture) and its program settles once nothing else is
// asked for; runs and near pictures leave nothing to settle; any request cuts settling off.
void QMAVPlayerRenderWorkerTest::aStillSettlesItsDecodersUntilTheNextRequest()
{
    HeldWorker<SettlingProgram> holding(-1.0);
    const auto &program = holding.program;
    const auto &worker = holding.worker;
    worker->renderStill(1.0);
    QTRY_COMPARE(program->settles.load(), 1);
    const auto still = worker->takeDue(std::numeric_limits<double>::infinity());
    QVERIFY(still);
    QCOMPARE(timeCode(still->image), 600);
    QCOMPARE(program->stills.load(), 1);
    QTRY_VERIFY(worker->isIdle());

    worker->startRun(2.0, 2.1); // pictures at 2, 2 + 1/30, 2 + 2/30
    QTRY_COMPARE(program->requestedTimes().size(), size_t(4));
    QTRY_VERIFY(worker->isWaiting());
    worker->renderNear(2.5);
    QTRY_VERIFY(worker->isWaiting());
    QVERIFY(worker->takeDue(std::numeric_limits<double>::infinity()));
    QTRY_VERIFY(worker->isIdle());
    QCOMPARE(program->nearTimes(), std::vector<double>{2.5});
    // A rest's still is made as the drag's pictures are, with nothing to settle after it.
    worker->renderStill(2.75, true);
    QTRY_VERIFY(worker->isWaiting());
    const auto rest = worker->takeDue(std::numeric_limits<double>::infinity());
    QVERIFY(rest);
    QCOMPARE(timeCode(rest->image), 1650);
    QTRY_VERIFY(worker->isIdle());
    QCOMPARE(program->settles.load(), 1);
    QCOMPARE(program->stills.load(), 1);

    // Settling, the worker is not idle; the next step cuts it off and is made at once.
    program->holdsSettling.store(true);
    worker->renderStill(3.0);
    QTRY_COMPARE(program->settles.load(), 2);
    QTRY_VERIFY(program->held.load());
    QVERIFY(worker->takeDue(std::numeric_limits<double>::infinity()));
    QVERIFY(!worker->isIdle());
    const uint64_t step = worker->renderNear(4.0);
    QTRY_VERIFY(program->sawInterrupt.load());
    QTRY_VERIFY(worker->isWaiting());
    const auto frame = worker->takeDue(std::numeric_limits<double>::infinity());
    QVERIFY(frame);
    QCOMPARE(frame->generation, step);
    QCOMPARE(timeCode(frame->image), 2400);
    QCOMPARE(program->settles.load(), 2);
    QVERIFY(!program->interrupted());
}

OVRIN_TEST_MAIN(QMAVPlayerRenderWorkerTest)
#include "tst_QMAVPlayerRenderWorker.moc"
