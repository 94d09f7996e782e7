#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

/**
 * @brief Holds a worker thread until opened, so that what is queued behind it
 * waits. entered tells the test the worker has arrived.
 */
struct ThreadGate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic_bool entered{false};

    void wait()
    {
        entered.store(true);
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};
