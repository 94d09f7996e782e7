#include "Engine/AVEditor/Media/QMAVMediaQueue.h"

#include "Engine/AVEditor/Media/QMAVDecoderPool.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"

#include <QThread>
#include <algorithm>

namespace {

// Jobs taken out of the queue go back in front of what arrived meanwhile.
void putBack(std::deque<QMAVMediaQueue::Job> &queue, std::deque<QMAVMediaQueue::Job> &kept)
{
    while (!kept.empty()) {
        queue.push_front(std::move(kept.back()));
        kept.pop_back();
    }
}

} // namespace

QMAVMediaQueue &QMAVMediaQueue::shared()
{
    // The pool is made first so that it is closed after the queue's threads have stopped.
    QMAVDecoderPool::shared();
    static QMAVMediaQueue queue;
    return queue;
}

int QMAVMediaQueue::defaultThreadCount()
{
    return QThread::idealThreadCount() >= 6 ? 3 : 2;
}

QMAVMediaQueue::QMAVMediaQueue(int threads, int capacity)
    : m_threadCount(std::max(1, threads))
    , m_capacity(std::max(1, capacity))
{
}

QMAVMediaQueue::~QMAVMediaQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
        m_statistics.pending = 0;
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

QMAVMediaQueue::Statistics QMAVMediaQueue::statistics() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statistics;
}

bool QMAVMediaQueue::isIdle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.empty() && m_running == 0;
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
        std::deque<Job> all;
        all.swap(m_jobs);
        lock.unlock();
        std::deque<Job> kept;
        for (Job &queued : all) {
            if (queued.priority && queued.priority() < 0)
                dropped.push_back(std::move(queued));
            else
                kept.push_back(std::move(queued));
        }
        lock.lock();
        putBack(m_jobs, kept);
        m_statistics.dropped += int(dropped.size());
        if (int(m_jobs.size()) >= m_capacity) {
            ++m_statistics.refused;
            m_statistics.pending = int(m_jobs.size());
            lock.unlock();
            for (Job &gone : dropped)
                if (gone.dropped)
                    gone.dropped();
            qCInfo(lcMedia) << "media work refused, queue full:" << m_capacity;
            return false;
        }
    }
    m_jobs.push_back(std::move(job));
    ++m_changes;
    m_statistics.pending = int(m_jobs.size());
    m_statistics.peakPending = std::max(m_statistics.peakPending, m_statistics.pending);
    if (m_idleWorkers == 0 && int(m_workers.size()) < m_threadCount)
        m_workers.emplace_back([this] { workerLoop(); });
    lock.unlock();
    m_wake.notify_one();
    for (Job &gone : dropped)
        if (gone.dropped)
            gone.dropped();
    return true;
}

bool QMAVMediaQueue::takeNext(std::unique_lock<std::mutex> &lock, Job &next, bool *visible, std::vector<Job> &dropped)
{
    if (m_jobs.empty())
        return false;
    std::deque<Job> all;
    all.swap(m_jobs);
    lock.unlock();
    std::deque<Job> kept;
    int best = -1;
    int bestIndex = -1;
    for (Job &queued : all) {
        const int priority = queued.priority ? queued.priority() : kPriorityNormal;
        if (priority < 0) {
            dropped.push_back(std::move(queued));
            continue;
        }
        if (priority > best) {
            best = priority;
            bestIndex = int(kept.size());
        }
        kept.push_back(std::move(queued));
    }
    lock.lock();
    // The last free thread waits for visible work.
    const bool reserved = best < kPriorityVisible && m_threadCount > 1 && m_runningBelowVisible >= m_threadCount - 1;
    bool found = false;
    if (bestIndex >= 0 && !reserved) {
        next = std::move(kept[size_t(bestIndex)]);
        kept.erase(kept.begin() + bestIndex);
        *visible = best >= kPriorityVisible;
        found = true;
    }
    putBack(m_jobs, kept);
    m_statistics.dropped += int(dropped.size());
    m_statistics.pending = int(m_jobs.size());
    // While this thread looked through the jobs the queue seemed empty to the others,
    // and they may have gone to sleep: what is left is theirs.
    if (found && !m_jobs.empty() && m_idleWorkers > 0) {
        ++m_changes;
        m_wake.notify_all();
    }
    return found;
}

void QMAVMediaQueue::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return;
        Job job;
        std::vector<Job> dropped;
        bool visible = false;
        const quint64 seen = m_changes;
        const bool found = takeNext(lock, job, &visible, dropped);
        if (found) {
            ++m_running;
            if (!visible)
                ++m_runningBelowVisible;
        }
        if (!dropped.empty()) {
            lock.unlock();
            for (Job &gone : dropped)
                if (gone.dropped)
                    gone.dropped();
            dropped.clear();
            lock.lock();
        }
        if (found) {
            lock.unlock();
            job.run();
            job = Job(); // what the job holds goes with it, outside the lock
            lock.lock();
            --m_running;
            if (!visible) {
                --m_runningBelowVisible;
                ++m_changes; // a thread kept for visible work may take this kind again
                lock.unlock();
                m_wake.notify_all();
                lock.lock();
            }
            ++m_statistics.ran;
            continue;
        }
        if (m_stopping)
            return;
        if (m_jobs.empty() ? false : m_changes != seen)
            continue; // something arrived while the queue was looked through
        ++m_idleWorkers;
        m_wake.wait(lock, [this, seen] { return m_stopping || (!m_jobs.empty() && m_changes != seen); });
        --m_idleWorkers;
    }
}
