/*
 * Makes the player's pictures on a thread of its own. Each main-thread request goes through
 * restart, which sets a mode, a start time and a new generation under the mutex and wakes the
 * loop. The loop makes one picture per pass with the mutex released, queues it with its generation
 * and time, and calls frameReady; the main thread takes pictures that are due with takeDue. Runs
 * keep at most kAhead pictures queued and skip pictures already late against m_position. An atomic
 * interrupt flag, handed to the program, cuts a settle or an interruptible still short.
 */
#include "Engine/AVEditor/QMAVPlayerRenderWorker.h"

#include <algorithm>
#include <cmath>
#include <limits>

QMAVPlayerRenderWorker::QMAVPlayerRenderWorker(std::function<void()> frameReady)
    : m_frameReady(std::move(frameReady))
{
    // The thread starts at construction and lives until the destructor joins it.
    m_thread = std::thread([this] { loop(); });
}

QMAVPlayerRenderWorker::~QMAVPlayerRenderWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        // A settle in progress is cut short, so the join does not wait for it.
        if (m_settling)
            m_interrupt.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
    // The flag goes with the worker; a program that lives on reads without it.
    if (const QMAVPlaybackProgramPtr program = m_flagged.lock())
        program->setInterruptFlag(nullptr);
}

void QMAVPlayerRenderWorker::setProgram(QMAVPlaybackProgramPtr program)
{
    QMAVPlaybackProgramPtr old;
    {
        std::lock_guard lock(m_mutex);
        // Moving the old program into a local means that its release by this call happens after
        // the lock is dropped.
        old = std::move(m_program);
        m_program = std::move(program);
        if (m_settling)
            m_interrupt.store(true);
        m_settlePending = false;
        m_mode = Mode::Idle;
        // The new generation makes the loop drop a picture being made for the old program, unless
        // it is a near picture while near pictures are still asked for.
        ++m_generation;
        m_frames.clear();
    }
    // The old program (and its decoders) goes when the worker lets go of it.
}

void QMAVPlayerRenderWorker::setSize(QSize size)
{
    std::lock_guard lock(m_mutex);
    // An empty size is ignored, so the last valid size stays in use.
    if (!size.isEmpty())
        m_size = size;
}

QSize QMAVPlayerRenderWorker::size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

uint64_t QMAVPlayerRenderWorker::restart(Mode mode, double from, double end, bool interruptible)
{
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        // Settling gives way to anything asked for.
        if ((m_busy && m_busyInterruptible) || m_settling)
            m_interrupt.store(true);
        m_settlePending = false;
        m_mode = mode;
        m_requestMode = mode;
        m_interruptible = interruptible;
        generation = ++m_generation;
        // Queued pictures from the previous request are dropped at once.
        m_frames.clear();
        m_runStart = from;
        m_next = from;
        m_index = 0;
        m_runEnd = end;
    }
    m_wake.notify_all();
    return generation;
}

uint64_t QMAVPlayerRenderWorker::renderStill(double seconds, bool interruptible)
{
    return restart(Mode::Still, seconds, seconds, interruptible);
}

uint64_t QMAVPlayerRenderWorker::renderNear(double seconds)
{
    return restart(Mode::Near, seconds, seconds);
}

bool QMAVPlayerRenderWorker::holdStill(double seconds)
{
    std::lock_guard lock(m_mutex);
    // A still for exactly this time is still waiting: clearing m_interruptible makes the loop make
    // it as a single still, followed by a settle.
    if (m_mode == Mode::Still && m_next == seconds) {
        m_interruptible = false;
        return true;
    }
    // If a still for this time is being made and has not been cut, marking it uninterruptible
    // stops a later restart from interrupting it.
    if (m_busy && m_busyMode == Mode::Still && m_busySeconds == seconds && !m_interrupt.load()) {
        m_busyInterruptible = false;
        return true;
    }
    // Otherwise the time counts as held only when an exact picture of it from the current
    // generation is queued.
    return std::any_of(m_frames.begin(), m_frames.end(), [&](const Frame &frame) {
        return frame.generation == m_generation && frame.exact && frame.seconds == seconds;
    });
}

uint64_t QMAVPlayerRenderWorker::startRun(double fromSeconds, double endSeconds)
{
    // The position is stored first, so the loop's lateness check never sees a position from before
    // this run.
    m_position.store(fromSeconds);
    return restart(Mode::Run, fromSeconds, endSeconds);
}

void QMAVPlayerRenderWorker::stop()
{
    // Idle mode with a new generation empties the queue and drops any picture in progress when it
    // comes back.
    restart(Mode::Idle, 0.0, 0.0);
}

uint64_t QMAVPlayerRenderWorker::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool QMAVPlayerRenderWorker::isIdle() const
{
    std::lock_guard lock(m_mutex);
    return !m_busy && !m_settling && !m_settlePending && m_frames.empty() && m_mode == Mode::Idle;
}

bool QMAVPlayerRenderWorker::isWaiting() const
{
    std::lock_guard lock(m_mutex);
    // Unlike isIdle, queued pictures are allowed here: a run with kAhead pictures waiting counts
    // as waiting.
    return !m_busy && !m_settling && !m_settlePending && !hasWork();
}

std::optional<QMAVPlayerRenderWorker::Frame> QMAVPlayerRenderWorker::takeDue(double seconds, int *dropped)
{
    std::optional<Frame> due;
    int passedOver = 0;
    {
        std::lock_guard lock(m_mutex);
        // Half a picture of slack: a picture is due once its time is nearer than the next one's.
        const double limit = seconds + kFrameSeconds / 2;
        // For example, with pictures 0.04 s apart at 1.00, 1.04 and 1.08 and a call at 1.06, the
        // limit is 1.08: all three are taken, the last is returned, and dropped is 2.
        while (!m_frames.empty() && m_frames.front().seconds <= limit) {
            if (due)
                ++passedOver;
            due = std::move(m_frames.front());
            m_frames.pop_front();
        }
    }
    if (dropped)
        *dropped = passedOver;
    // Taking a picture may make room below kAhead, so the loop is woken to make more.
    if (due)
        m_wake.notify_all();
    return due;
}

bool QMAVPlayerRenderWorker::hasWork() const
{
    if (!m_program)
        return false;
    if (m_mode == Mode::Still || m_mode == Mode::Near)
        return true;
    // A run stops making pictures once kAhead are queued or its end is reached.
    return m_mode == Mode::Run && int(m_frames.size()) < kAhead && m_next < m_runEnd;
}

void QMAVPlayerRenderWorker::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || hasWork() || m_settlePending; });
        if (m_quit)
            return;
        if (!hasWork()) {
            // A still's decoders go back to its pictures while nothing else is asked for.
            m_settlePending = false;
            const QMAVPlaybackProgramPtr program = m_program;
            // Settling happens only for the program that holds this worker's interrupt flag, so a
            // new request can cut it short.
            if (!program || m_flagged.lock() != program)
                continue;
            m_settling = true;
            // The flag is cleared so that the settle runs until restart, setProgram or the
            // destructor sets it.
            m_interrupt.store(false);
            lock.unlock();
            program->settle();
            lock.lock();
            m_settling = false;
            continue;
        }

        const uint64_t generation = m_generation;
        const QMAVPlaybackProgramPtr program = m_program;
        const QSize size = m_size;
        double seconds = m_next;
        const Mode mode = m_mode;
        if (mode == Mode::Still || mode == Mode::Near) {
            // A still or near request makes one picture, so the mode goes back to Idle at once.
            m_mode = Mode::Idle;
        } else {
            // Late pictures are not made at all: skip to the one due now.
            const double position = m_position.load();
            if (position - seconds > kFrameSeconds) {
                // For example, a run from 10 s with pictures 0.04 s apart and the position at 10.5
                // gives due = floor(12.5) = 12, so the run goes on from picture 12. The 1e-9 keeps
                // an exact multiple from rounding down.
                const int64_t due = int64_t(std::floor((position - m_runStart) / kFrameSeconds + 1e-9));
                if (due > m_index) {
                    m_skipped.fetch_add(int(due - m_index));
                    m_index = due;
                    seconds = m_runStart + double(m_index) * kFrameSeconds;
                }
            }
            // A picture at or past the run's end is not made.
            if (seconds >= m_runEnd)
                continue;
            ++m_index;
            m_next = m_runStart + double(m_index) * kFrameSeconds;
        }
        m_busy = true;
        // Only a still asked for as interruptible can be cut by a later restart.
        m_busyInterruptible = mode == Mode::Still && m_interruptible;
        // A rest's still (interruptible) is made as the drag's own pictures are: the drag may go on from it.
        const bool single = mode == Mode::Still && !m_busyInterruptible;
        m_busyMode = mode;
        m_busySeconds = seconds;
        m_interrupt.store(false);
        lock.unlock();
        // The flag is handed to each program once, outside the lock; m_flagged remembers which
        // program has it.
        if (m_flagged.lock() != program) {
            program->setInterruptFlag(&m_interrupt);
            m_flagged = program;
        }
        bool exact = true;
        QImage image = mode == Mode::Near ? program->nearPicture(seconds, size, kNearDecodeSeconds, &exact)
                       : single           ? program->stillPicture(seconds, size)
                                          : program->picture(seconds, size);
        lock.lock();
        m_busy = false;
        m_busyInterruptible = false;
        m_busyMode = Mode::Idle;
        // A near picture made while the next step came is still the picture at hand:
        // it shows while the next one is made (a drag's steps come faster than pictures).
        const bool stillWanted = mode == Mode::Near && m_requestMode == Mode::Near;
        // Apart from that case, a picture for an older request is dropped.
        if (generation != m_generation && !stillWanted)
            continue;
        m_frames.push_back(Frame{generation, seconds, std::move(image), exact});
        // After a single still, the loop is asked to settle once it has nothing else to do.
        if (single)
            m_settlePending = true;
        lock.unlock();
        // frameReady is called without the lock, so it can call back into the worker, as takeDue
        // does, without deadlock.
        if (m_frameReady)
            m_frameReady();
        lock.lock();
    }
}
