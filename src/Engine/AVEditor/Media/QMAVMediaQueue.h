#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/**
 * @brief The one queue of the engine's thumbnail and waveform work, with a few
 * threads of its own.
 *
 * A job is asked, when a thread is free, for its priority: higher first, the
 * order of arrival among equals; a negative priority (its clip scrolled out
 * of view, its view gone, its request cancelled) drops the job before it runs,
 * and its dropped handler is called instead. The queue holds at most
 * capacity() jobs; when full it first drops the jobs that are no longer
 * wanted, and refuses a new job (enqueue returns false) when it is still full.
 *
 * One thread is kept for visible work: with more than one thread, jobs below
 * kPriorityVisible run on all threads but one, so a picture that comes into
 * view never waits for a waveform under way.
 *
 * Threads: enqueue from any thread. The priority, run and dropped functions
 * are called on the queue's threads, never with the queue locked, so they may
 * enqueue again.
 */
class QMAVMediaQueue
{
public:
    struct Job
    {
        std::function<int()> priority;  ///< negative: not wanted any more
        std::function<void()> run;
        std::function<void()> dropped;  ///< optional
    };

    struct Statistics
    {
        int pending = 0;
        int peakPending = 0;
        int ran = 0;
        int dropped = 0;
        int refused = 0;
    };

    static constexpr int kDefaultCapacity = 4096;
    /** @brief Visible work. */
    static constexpr int kPriorityVisible = 10;
    /** @brief Work with no view to tell whether it is seen, or seen but not urgent. */
    static constexpr int kPriorityNormal = 5;
    /** @brief Work for what is out of view, kept for later. */
    static constexpr int kPriorityBackground = 0;

    /** @brief The engine-wide queue. */
    static QMAVMediaQueue &shared();

    explicit QMAVMediaQueue(int threads = defaultThreadCount(), int capacity = kDefaultCapacity);
    ~QMAVMediaQueue();
    QMAVMediaQueue(const QMAVMediaQueue &) = delete;
    QMAVMediaQueue &operator=(const QMAVMediaQueue &) = delete;

    /** @brief Queues @p job; false when the queue is full of wanted jobs. */
    bool enqueue(Job job);

    int threadCount() const { return m_threadCount; }
    int capacity() const { return m_capacity; }
    Statistics statistics() const;
    /** @brief True while no job is pending or running. */
    bool isIdle() const;

    /** @brief Two, or three on machines of six processors or more. */
    static int defaultThreadCount();

private:
    void workerLoop();
    /** Takes the job to run next, dropping the unwanted ones into @p dropped; false when none is left. */
    bool takeNext(std::unique_lock<std::mutex> &lock, Job &next, bool *visible, std::vector<Job> &dropped);

    const int m_threadCount;
    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    Statistics m_statistics;
    int m_running = 0;
    int m_runningBelowVisible = 0;
    quint64 m_changes = 0; ///< counts new jobs and finished ones: what a waiting thread waits for
    int m_idleWorkers = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
