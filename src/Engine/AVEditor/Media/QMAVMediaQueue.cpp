/*
 * Runs thumbnail and waveform jobs on a fixed set of worker threads, in the order of the
 * priorities each job reports when it is asked. Jobs sit in a heap of Queued entries whose Slot
 * stays at one address while the heap moves, so a look can ask every job with the mutex released
 * and then reorder the heap by the answers. All state is guarded by m_mutex. m_wake wakes workers
 * on any change, and m_lookEnded lets enqueue and stop wait until no look is under way. Run and
 * dropped handlers are called outside the lock, while m_handingOut and the running count keep
 * isIdle() false.
 */
#include "Engine/AVEditor/Media/QMAVMediaQueue.h"

#include "Engine/AVEditor/Media/QMAVMediaEngine.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"

#include <QThread>
#include <algorithm>

QMAVMediaQueue &QMAVMediaQueue::shared()
{
    return QMAVMediaEngine::queue();
}

int QMAVMediaQueue::defaultThreadCount()
{
    // Eight processors give 3 threads; four give 2.
    return QThread::idealThreadCount() >= 6 ? 3 : 2;
}

QMAVMediaQueue::QMAVMediaQueue(int threads, int capacity)
    : m_threadCount(std::max(1, threads))
    , m_capacity(std::max(1, capacity))
{
    // Each new worker locks m_mutex first thing, so none of them runs until every thread is
    // started and this lock is released.
    std::lock_guard<std::mutex> lock(m_mutex);
    startLocked();
}

QMAVMediaQueue::~QMAVMediaQueue()
{
    stop();
}

void QMAVMediaQueue::startLocked()
{
    // The flags are cleared here so that resetForTests can start the queue again after stop().
    m_stopping = false;
    m_statistics.stopping = false;
    m_workers.reserve(size_t(m_threadCount));
    for (int i = 0; i < m_threadCount; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

bool QMAVMediaQueue::runsLater(const Queued &a, const Queued &b)
{
    // The heap's front is its greatest element: the highest priority, the earliest among equals.
    if (a.priority != b.priority)
        return a.priority < b.priority;
    // Priorities 5 and 10 put the 5 later. With equal priorities, arrivals 3 and 7 put the 7
    // later.
    return a.arrival > b.arrival;
}

void QMAVMediaQueue::stop()
{
    // The threads are swapped out under the lock and joined outside it, because each worker must
    // lock m_mutex to see m_stopping and return.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_statistics.stopping = true;
        workers.swap(m_workers);
    }
    m_wake.notify_all();
    // Wakes an enqueue that waits to look, so it sees m_stopping and gives up.
    m_lookEnded.notify_all();
    for (std::thread &worker : workers)
        worker.join();
    // No look is under way any more: what is queued can be taken out.
    std::vector<Job> dropped;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // An enqueuing thread may still be looking through a full queue, and the slots it asks
        // must not be freed under it.
        m_lookEnded.wait(lock, [this] { return !m_statistics.looking; });
        for (Queued &queued : m_jobs)
            dropped.push_back(std::move(queued.slot->job));
        m_jobs.clear();
        m_statistics.dropped += int(dropped.size());
        // Counts as one hand-out until the handlers below have run, so isIdle() stays false
        // meanwhile.
        m_handingOut += dropped.empty() ? 0 : 1;
        updatePendingLocked();
    }
    for (Job &gone : dropped)
        if (gone.dropped)
            gone.dropped();
    if (!dropped.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_handingOut;
    }
}

void QMAVMediaQueue::resetForTests()
{
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statistics = Statistics();
    m_runningBelowVisible = 0;
    m_changes = 0;
    startLocked();
}

QMAVMediaQueue::Statistics QMAVMediaQueue::statistics() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statistics;
}

bool QMAVMediaQueue::isIdle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.empty() && m_statistics.running == 0 && !m_statistics.looking && m_handingOut == 0;
}

void QMAVMediaQueue::updatePendingLocked()
{
    m_statistics.pending = int(m_jobs.size());
    m_statistics.peakPending = std::max(m_statistics.peakPending, m_statistics.pending);
}

void QMAVMediaQueue::lookLocked(std::unique_lock<std::mutex> &lock, std::vector<Job> &dropped)
{
    // Only a look removes jobs, and stop() waits for it: every slot asked stays valid.
    std::vector<Slot *> asked;
    asked.reserve(m_jobs.size());
    for (Queued &queued : m_jobs)
        asked.push_back(queued.slot.get());
    // The priority functions run without the queue's lock. Other threads see looking set and do
    // not start a second look.
    lock.unlock();
    for (Slot *slot : asked) {
        // A job without a priority function counts as kPriorityNormal.
        slot->answer = slot->job.priority ? slot->job.priority() : kPriorityNormal;
        slot->asked = true;
    }
    lock.lock();
    // Jobs that arrived meanwhile keep kNotAsked and sort last, so nothing unasked runs.
    const auto unwanted = std::remove_if(m_jobs.begin(), m_jobs.end(), [&dropped](Queued &queued) {
        Slot &slot = *queued.slot;
        if (!slot.asked)
            return false;
        slot.asked = false;
        queued.priority = slot.answer;
        // Zero is kept; only a negative answer such as -1 drops the job.
        if (slot.answer >= 0)
            return false;
        dropped.push_back(std::move(slot.job));
        return true;
    });
    m_jobs.erase(unwanted, m_jobs.end());
    // The removals and the new priorities break the heap order, so the heap is rebuilt as a whole.
    std::make_heap(m_jobs.begin(), m_jobs.end(), &QMAVMediaQueue::runsLater);
    m_statistics.dropped += int(dropped.size());
    updatePendingLocked();
}

bool QMAVMediaQueue::enqueue(Job job)
{
    if (!job.run)
        return false;
    std::vector<Job> dropped;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopping)
        return false;
    if (int(m_jobs.size()) >= m_capacity) {
        // Full: what is no longer wanted makes room first.
        m_lookEnded.wait(lock, [this] { return m_stopping || !m_statistics.looking; });
        if (m_stopping)
            return false;
        m_statistics.looking = true;
        lookLocked(lock, dropped);
        m_statistics.looking = false;
        m_lookEnded.notify_all();
        m_wake.notify_all();
        if (!dropped.empty())
            ++m_handingOut;
    }
    // Checked again because the look may have freed nothing, or stop() may have begun while this
    // thread waited.
    const bool accepted = int(m_jobs.size()) < m_capacity && !m_stopping;
    if (accepted) {
        Queued queued;
        // kNotAsked is INT_MIN, so the job sorts last until a look asks it, and a worker never
        // takes a job with this value.
        queued.priority = kNotAsked;
        queued.arrival = m_arrivals++;
        queued.slot = std::make_unique<Slot>();
        queued.slot->job = std::move(job);
        m_jobs.push_back(std::move(queued));
        std::push_heap(m_jobs.begin(), m_jobs.end(), &QMAVMediaQueue::runsLater);
        // Lets a worker whose last look was fruitless look again.
        ++m_changes;
        updatePendingLocked();
    } else {
        ++m_statistics.refused;
    }
    lock.unlock();
    if (accepted)
        m_wake.notify_one();
    else
        qCInfo(lcMedia) << "media work refused, queue full:" << m_capacity;
    if (!dropped.empty()) {
        for (Job &gone : dropped)
            if (gone.dropped)
                gone.dropped();
        lock.lock();
        --m_handingOut;
    }
    return accepted;
}

void QMAVMediaQueue::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // After a look that found nothing to run, this thread waits for a change
    // (a new job, a finished one) before it looks again.
    bool fruitless = false;
    quint64 fruitlessAt = 0;
    const auto mayLook = [&] {
        return !m_jobs.empty() && !m_statistics.looking && (!fruitless || m_changes != fruitlessAt);
    };
    for (;;) {
        if (!m_stopping && !mayLook()) {
            ++m_statistics.sleeping;
            m_wake.wait(lock, [&] { return m_stopping || mayLook(); });
            --m_statistics.sleeping;
        }
        if (m_stopping)
            return;
        // Read before the look: a change made while the lock is released during the look makes the
        // next look allowed.
        const quint64 seen = m_changes;
        std::vector<Job> dropped;
        m_statistics.looking = true;
        lookLocked(lock, dropped);
        m_statistics.looking = false;
        m_lookEnded.notify_all();
        Job job;
        bool found = false;
        bool visible = false;
        if (!m_jobs.empty() && !m_stopping) {
            const Queued &next = m_jobs.front();
            // The last free thread waits for visible work.
            const bool reserved = next.priority < kPriorityVisible && m_threadCount > 1
                                  && m_runningBelowVisible >= m_threadCount - 1;
            // With 3 threads and 2 already on work below kPriorityVisible, a kPriorityNormal job
            // at the front stays queued, while a kPriorityVisible one is taken. The front has the
            // highest priority, so when it is below visible, no visible job is waiting.
            if (next.priority != kNotAsked && !reserved) {
                std::pop_heap(m_jobs.begin(), m_jobs.end(), &QMAVMediaQueue::runsLater);
                visible = m_jobs.back().priority >= kPriorityVisible;
                job = std::move(m_jobs.back().slot->job);
                m_jobs.pop_back();
                updatePendingLocked();
                found = true;
                ++m_statistics.running;
                if (!visible)
                    ++m_runningBelowVisible;
            }
        }
        if (!m_jobs.empty())
            m_wake.notify_all(); // what this look leaves is for the others
        if (!dropped.empty()) {
            // Keeps isIdle() false while the handlers run unlocked.
            ++m_handingOut;
            lock.unlock();
            for (Job &gone : dropped)
                if (gone.dropped)
                    gone.dropped();
            dropped.clear();
            lock.lock();
            --m_handingOut;
        }
        if (!found) {
            fruitless = true;
            // The thread sleeps until m_changes moves past the value seen before this look.
            fruitlessAt = seen;
            continue;
        }
        fruitless = false;
        lock.unlock();
        // Runs unlocked, so the job may enqueue more work.
        job.run();
        job = Job(); // what the job holds goes with it, outside the lock
        lock.lock();
        --m_statistics.running;
        if (!visible)
            --m_runningBelowVisible; // a thread kept for visible work may take this kind again
        ++m_statistics.ran;
        ++m_changes;
        // Wakes threads held back by the reserve or by a fruitless look.
        m_wake.notify_all();
    }
}
