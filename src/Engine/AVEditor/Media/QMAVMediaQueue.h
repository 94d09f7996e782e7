#pragma once

#include <QtGlobal>
#include <climits>
#include <condition_variable>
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
 * The threads start with the queue and each one that is free takes work: a
 * queued job never waits for a thread to be made. One thread at a time looks
 * through the jobs (asks each for its priority); the jobs stay queued while it
 * does, and a thread that comes free meanwhile takes what that look leaves.
 * A look counts as work: isIdle() is true only when nothing is queued, looked
 * at, handed to a dropped handler or running.
 *
 * One thread is kept for visible work: with more than one thread, jobs below
 * kPriorityVisible run on all threads but one, so a picture that comes into
 * view never waits for a waveform under way.
 *
 * Threads: enqueue from any thread. The priority, run and dropped functions
 * are called on the queue's threads (dropped also on the thread that stops the
 * queue, and priority on an enqueuing thread that finds the queue full), never
 * with the queue locked, so run and dropped may enqueue again; a priority
 * function must not.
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
        int running = 0;   ///< jobs running now
        int sleeping = 0;  ///< threads waiting for something to change
        bool looking = false; ///< a thread is asking the jobs for their priorities
        bool stopping = false; ///< stop() has begun: nothing more is taken
    };

    static constexpr int kDefaultCapacity = 4096;
    /** @brief Visible work. */
    static constexpr int kPriorityVisible = 10;
    /** @brief Work with no view to tell whether it is seen, or seen but not urgent. */
    static constexpr int kPriorityNormal = 5;
    /** @brief Work for what is out of view, kept for later. */
    static constexpr int kPriorityBackground = 0;

    /** @brief The engine-wide queue (QMAVMediaEngine holds it). */
    static QMAVMediaQueue &shared();

    explicit QMAVMediaQueue(int threads = defaultThreadCount(), int capacity = kDefaultCapacity);
    /** @brief Stops the queue (see stop()). */
    ~QMAVMediaQueue();
    QMAVMediaQueue(const QMAVMediaQueue &) = delete;
    QMAVMediaQueue &operator=(const QMAVMediaQueue &) = delete;

    /** @brief Queues @p job; false when the queue is full of wanted jobs or stopped. */
    bool enqueue(Job job);

    /**
     * @brief Refuses new work, drops what is queued (its dropped handlers are
     * called here) and returns once the running jobs have ended and the
     * threads are joined.
     */
    void stop();
    /** @brief Tests: stop(), then a fresh start with new threads and zero statistics. */
    void resetForTests();

    int threadCount() const { return m_threadCount; }
    int capacity() const { return m_capacity; }
    Statistics statistics() const;
    /** @brief True while no job is queued, looked at, dropped or running. */
    bool isIdle() const;

    /** @brief Two, or three on machines of six processors or more. */
    static int defaultThreadCount();

private:
    /** A queued job where it stays while a look asks it (the heap moves only the pointer). */
    struct Slot
    {
        Job job;
        int answer = 0;     ///< written by the one look under way, read once the lock is taken again
        bool asked = false;
    };
    struct Queued
    {
        int priority = 0;   ///< what the job answered at the last look (kNotAsked before one)
        quint64 arrival = 0;
        std::unique_ptr<Slot> slot;
    };
    static constexpr int kNotAsked = INT_MIN;

    void startLocked();
    void workerLoop();
    /**
     * Asks every queued job for its priority with the lock released (the jobs
     * stay queued), drops the unwanted ones into @p dropped and orders the heap
     * by the answers. Only one look at a time; the caller holds m_looking.
     */
    void lookLocked(std::unique_lock<std::mutex> &lock, std::vector<Job> &dropped);
    void updatePendingLocked();
    static bool runsLater(const Queued &a, const Queued &b);

    const int m_threadCount;
    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      ///< workers: something changed
    std::condition_variable m_lookEnded; ///< an enqueue that waits to look through a full queue
    std::vector<Queued> m_jobs;          ///< a heap: the next job to run first
    Statistics m_statistics;
    int m_runningBelowVisible = 0;
    int m_handingOut = 0;   ///< dropped handlers being called
    quint64 m_arrivals = 0;
    quint64 m_changes = 0;  ///< counts new jobs and finished ones: what a fruitless thread waits for
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
