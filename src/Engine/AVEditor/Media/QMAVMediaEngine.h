#pragma once

class QMAVDecoderPool;
class QMAVMediaQueue;
class QMAVProbeCache;

/**
 * @brief The media engine's shared objects and their one order of stopping.
 *
 * Holds the probe cache, the decoder pool and the media queue, each made on
 * first use; their shared() accessors answer from here. Whatever the order
 * they were first asked for, they go in one order: the queue first (its jobs
 * use the rest), then the readings waiting for the queue, the pool (which
 * wakes and refuses its waiting borrowers), the parked open files and the
 * probe cache's answers. stop() does that while the application object lives
 * (main() calls it after the event loop, before the application object goes;
 * the test entry likewise); the static objects are destroyed in the same order
 * at exit, stopped or not.
 *
 * Main thread: stop() and resetForTests() (the pending waveform readings are
 * main-thread state). The accessors: any thread.
 */
class QMAVMediaEngine
{
public:
    static QMAVProbeCache &probeCache();
    static QMAVDecoderPool &pool();
    static QMAVMediaQueue &queue();

    /** @brief Stops the shared objects in their order; later work is refused, never left waiting. */
    static void stop();

    /**
     * @brief Tests: stop(), then every shared object as new (an empty queue
     * with new threads, the pool with its default limits and no idle decoder,
     * no parked file, no pending reading, no cached probe answer). Called at
     * the start of each test function that uses the engine, with nothing of
     * the engine under way on other threads but the queue's own.
     */
    static void resetForTests();
};
