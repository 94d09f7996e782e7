#pragma once

#include "Engine/AVEditor/Media/QMAVFrameSource.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

/**
 * @brief The engine's open decoders for thumbnails and waveforms, shared by
 * every item.
 *
 * A decoder is keyed by its file and stream. A request borrows one (an idle
 * decoder of the same key when there is one, else a new one) and gives it
 * back when done; the decoder then stays open for reuse until it has been idle
 * for Limits::idleMilliseconds. The open decoders, borrowed and idle together,
 * are bounded by Limits::maxDecoders and by Limits::maxBytes of estimated
 * decoder memory: a borrow beyond the bound first closes the least recently
 * used idle decoders, and when every open decoder is borrowed it waits for one
 * to come back. One decoder may always be open, whatever its size.
 *
 * stop() wakes every waiting borrower, who gets no decoder, and refuses later
 * borrows; the destructor stops the pool, so no borrower is left waiting on a
 * pool that is gone.
 *
 * Threads: every member may be called from any thread. A borrowed decoder is
 * used by its borrower's thread alone.
 */
class QMAVDecoderPool
{
public:
    enum class Stream { Video, Audio };

    struct Limits
    {
        int maxDecoders = 4;
        qint64 maxBytes = qint64(160) << 20;
        int idleMilliseconds = 2000;
        int decoderThreads = 1;   ///< FFmpeg threads of each video decoder
    };

    struct Statistics
    {
        int open = 0;       ///< decoders open now, borrowed or idle
        int borrowed = 0;
        int peakOpen = 0;   ///< the most open at once since the pool was made (or reset)
        qint64 bytes = 0;   ///< estimated memory of the open decoders
        qint64 peakBytes = 0;
        int created = 0;    ///< decoders made
        int reused = 0;     ///< borrows served by an idle decoder
        int closedIdle = 0; ///< closed after their idle time
        int evicted = 0;    ///< closed to make room for another
    };

    /** @brief Estimated memory of one decoder of @p path. */
    using ByteEstimate = std::function<qint64(const QString &path, Stream stream)>;

    struct Entry;

    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        ~Lease() { giveBack(); }

        bool isNull() const { return !m_entry; }
        explicit operator bool() const { return m_entry != nullptr; }
        /** @brief The borrowed frame source (video leases). */
        QMAVFrameSource *source() const;
        /** @brief The decoder is not to be reused (it failed or was cut short): it is closed when given back. */
        void discard() { m_discard = true; }
        /** @brief Gives the decoder back now. */
        void giveBack();

    private:
        friend class QMAVDecoderPool;
        QMAVDecoderPool *m_pool = nullptr;
        Entry *m_entry = nullptr;
        bool m_discard = false;
    };

    /** @brief The engine-wide pool. */
    static QMAVDecoderPool &shared();

    QMAVDecoderPool();
    explicit QMAVDecoderPool(const Limits &limits, ByteEstimate estimate = {});
    ~QMAVDecoderPool();
    QMAVDecoderPool(const QMAVDecoderPool &) = delete;
    QMAVDecoderPool &operator=(const QMAVDecoderPool &) = delete;

    /**
     * @brief A decoder of @p path and @p stream, waiting while the pool is at its
     * bound. A video lease's source reads @p abort while borrowed. Null when
     * @p abort is set before a decoder is free, or when the pool stops.
     */
    Lease borrow(const QString &path, Stream stream = Stream::Video, const std::atomic_bool *abort = nullptr);

    /** @brief True when an idle decoder of @p path and @p stream is open (a borrow would not open one). */
    bool hasIdle(const QString &path, Stream stream = Stream::Video) const;

    Limits limits() const;
    void setLimits(const Limits &limits);
    Statistics statistics() const;
    void resetPeaks();
    /** @brief Closes every idle decoder now. */
    void closeIdle();
    /** @brief Borrowers waiting for a decoder now. */
    int waitingBorrowers() const;

    /**
     * @brief Wakes and refuses every waiting borrower, refuses later borrows,
     * closes the idle decoders and ends the idle closing's thread. Decoders
     * still borrowed close when they are given back.
     */
    void stop();
    /**
     * @brief Tests: stop(), waits for the refused borrowers to leave, then
     * takes borrows again with the default limits and statistics counted anew
     * (decoders still borrowed stay counted as open).
     */
    void resetForTests();

    /** @brief The default estimate: the picture's decoded frames (reference and threads) and a converted cache. */
    static qint64 defaultEstimate(const QString &path, Stream stream);

private:
    friend class Lease;
    using Clock = std::chrono::steady_clock;

    void giveBack(Entry *entry, bool discard);
    /** Closes idle decoders, least recently used first, until @p bytes more fit; false when they cannot. */
    bool makeRoomLocked(qint64 bytes, std::list<std::unique_ptr<Entry>> &closing);
    void removeLocked(Entry *entry, std::list<std::unique_ptr<Entry>> &closing);
    void closeIdleLocked(std::list<std::unique_ptr<Entry>> &closing);
    void updatePeaksLocked();
    void reaperLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_returned;
    std::condition_variable m_reaperWake;
    Limits m_limits;
    ByteEstimate m_estimate;
    std::list<std::unique_ptr<Entry>> m_entries; // least recently used first
    Statistics m_statistics;
    int m_waiting = 0;
    bool m_stopping = false;
    std::thread m_reaper;
};
