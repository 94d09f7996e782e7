#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

/**
 * @brief Holds a worker thread until opened, so that what is queued behind it
 * waits. entered tells the test the worker has arrived.
 *
 * A gate opens on every way out of the test: its destructor opens it and
 * returns once every thread held in wait() has left it, so a check that fails
 * while a worker waits here never leaves that worker (and whoever joins it)
 * waiting for ever.
 */
struct ThreadGate
{
    std::mutex mutex;
    std::condition_variable opened;
    std::condition_variable left;
    bool open = false;
    int inside = 0;
    std::atomic_bool entered{false};

    ThreadGate() = default;
    ThreadGate(const ThreadGate &) = delete;
    ThreadGate &operator=(const ThreadGate &) = delete;
    ~ThreadGate()
    {
        std::unique_lock<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
        left.wait(lock, [this] { return inside == 0; });
    }

    void wait()
    {
        entered.store(true);
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        opened.wait(lock, [this] { return open; });
        --inside;
        left.notify_all();
    }
    // Waits until the gate opens, at most @p most; true when it is open.
    // Woken at once by release(), so a caller that also watches a flag of
    // its own loops on this instead of sleeping.
    bool waitFor(std::chrono::milliseconds most)
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        const bool isOpenNow = opened.wait_for(lock, most, [this] { return open; });
        --inside;
        left.notify_all();
        return isOpenNow;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    bool isOpen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return open;
    }
};
