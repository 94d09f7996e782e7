/*
 * Keeps the open decoders in one list ordered from least to most recently used, all guarded by
 * m_mutex. borrow() reuses the newest idle entry of the same path and stream, or evicts least
 * recently used idle entries to make room for a new one, or waits on m_returned until a lease
 * comes back. giveBack() marks the entry idle and starts the reaper thread on first use; the
 * reaper closes entries idle longer than idleMilliseconds. Removed entries are spliced into a
 * local list and destroyed only after the lock is released, and m_statistics is adjusted at every
 * add and remove.
 */
#include "Engine/AVEditor/Media/QMAVDecoderPool.h"

#include "Engine/AVEditor/Media/QMAVMediaEngine.h"
#include "Engine/AVEditor/Media/QMAVMediaLog.h"
#include "Engine/AVEditor/Media/QMAVProbeCache.h"

#include <algorithm>

namespace {

// Frames a video decoder holds besides its threads' own: the references of
// H.264 and HEVC at most, and the frame being output.
constexpr qint64 kDecoderFrames = 18;
// Floor for every video estimate, also used when the probe gives no display size.
constexpr qint64 kSmallestVideoBytes = qint64(4) << 20;
constexpr qint64 kAudioDecoderBytes = qint64(2) << 20;

} // namespace

// One open decoder. bytes is the estimate fixed when it was made and is subtracted on removal;
// idleSince is set on give-back and read by the reaper.
struct QMAVDecoderPool::Entry
{
    QString path;
    Stream stream = Stream::Video;
    qint64 bytes = 0;
    bool borrowed = false;
    Clock::time_point idleSince;
    std::unique_ptr<QMAVFrameSource> source; // video only
};

// ---- Lease --------------------------------------------------------------------------------

QMAVDecoderPool::Lease::Lease(Lease &&other) noexcept
    : m_pool(other.m_pool)
    , m_entry(other.m_entry)
    , m_discard(other.m_discard)
{
    // A moved-from lease has no entry, so its destructor gives nothing back.
    other.m_pool = nullptr;
    other.m_entry = nullptr;
}

QMAVDecoderPool::Lease &QMAVDecoderPool::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        // The decoder this lease already held goes back before it takes the other's.
        giveBack();
        m_pool = other.m_pool;
        m_entry = other.m_entry;
        m_discard = other.m_discard;
        other.m_pool = nullptr;
        other.m_entry = nullptr;
    }
    return *this;
}

QMAVFrameSource *QMAVDecoderPool::Lease::source() const
{
    return m_entry ? m_entry->source.get() : nullptr;
}

void QMAVDecoderPool::Lease::giveBack()
{
    if (m_pool && m_entry)
        m_pool->giveBack(m_entry, m_discard);
    m_pool = nullptr;
    m_entry = nullptr;
    // Cleared so a reused lease does not discard its next decoder.
    m_discard = false;
}

// ---- Pool ---------------------------------------------------------------------------------

QMAVDecoderPool &QMAVDecoderPool::shared()
{
    return QMAVMediaEngine::pool();
}

QMAVDecoderPool::QMAVDecoderPool()
    : QMAVDecoderPool(Limits())
{
}

QMAVDecoderPool::QMAVDecoderPool(const Limits &limits, ByteEstimate estimate)
    : m_limits(limits)
    , m_estimate(estimate ? std::move(estimate) : ByteEstimate(&QMAVDecoderPool::defaultEstimate))
{
}

QMAVDecoderPool::~QMAVDecoderPool()
{
    stop();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Refused borrowers still inside borrow() must leave before the entries are destroyed;
    // borrow() notifies under the lock when stopping.
    m_returned.wait(lock, [this] { return m_waiting == 0; });
    lock.unlock();
    // Leases outliving their pool are a caller's fault; what is left closes here.
    m_entries.clear();
}

void QMAVDecoderPool::stop()
{
    std::list<std::unique_ptr<Entry>> closing;
    std::thread reaper;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // The reaper is moved out under the lock but joined outside it, since the reaper needs the
        // mutex to see m_stopping and return.
        reaper.swap(m_reaper);
        closeIdleLocked(closing);
    }
    m_returned.notify_all();
    m_reaperWake.notify_all();
    if (reaper.joinable())
        reaper.join();
    closing.clear();
}

void QMAVDecoderPool::resetForTests()
{
    stop();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_returned.wait(lock, [this] { return m_waiting == 0; });
    m_limits = Limits();
    m_statistics = Statistics();
    // Only borrowed entries remain after stop(), so counting starts again from them.
    for (const std::unique_ptr<Entry> &entry : m_entries) {
        ++m_statistics.open;
        m_statistics.bytes += entry->bytes;
        m_statistics.borrowed += entry->borrowed ? 1 : 0;
    }
    updatePeaksLocked();
    // Clearing the flag lets the next give-back start a new reaper.
    m_stopping = false;
}

int QMAVDecoderPool::waitingBorrowers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

qint64 QMAVDecoderPool::defaultEstimate(const QString &path, Stream stream)
{
    if (stream == Stream::Audio)
        return kAudioDecoderBytes;
    const QMAVMediaInfo info = QMAVProbeCache::shared().probe(path);
    const QSize size = info.valid ? info.displaySize() : QSize();
    if (size.isEmpty())
        return kSmallestVideoBytes;
    // 4:2:0 planes with the decoder's padding, about 1.6 bytes a pixel.
    const qint64 frameBytes = qint64(size.width()) * size.height() * 8 / 5;
    // The thread count comes from a default Limits, not from this pool's m_limits.
    const int threads = std::max(1, Limits().decoderThreads);
    return std::max(kSmallestVideoBytes, frameBytes * (kDecoderFrames + threads));
}

bool QMAVDecoderPool::hasIdle(const QString &path, Stream stream) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<Entry> &entry) {
        return !entry->borrowed && entry->stream == stream && entry->path == path;
    });
}

QMAVDecoderPool::Limits QMAVDecoderPool::limits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_limits;
}

void QMAVDecoderPool::setLimits(const Limits &limits)
{
    std::list<std::unique_ptr<Entry>> closing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_limits = limits;
        // At least one decoder is always allowed.
        m_limits.maxDecoders = std::max(1, m_limits.maxDecoders);
        // With zero bytes this only trims while over the new limits; borrowed entries are never
        // closed, so the pool may stay over until they come back.
        makeRoomLocked(0, closing);
    }
    m_reaperWake.notify_all();
    m_returned.notify_all();
}

QMAVDecoderPool::Statistics QMAVDecoderPool::statistics() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statistics;
}

void QMAVDecoderPool::resetPeaks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statistics.peakOpen = m_statistics.open;
    m_statistics.peakBytes = m_statistics.bytes;
}

void QMAVDecoderPool::closeIdle()
{
    std::list<std::unique_ptr<Entry>> closing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        closeIdleLocked(closing);
    }
    m_returned.notify_all();
}

void QMAVDecoderPool::closeIdleLocked(std::list<std::unique_ptr<Entry>> &closing)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry *entry = it->get();
        // The iterator moves on first, because removeLocked splices the node out of m_entries.
        ++it;
        if (!entry->borrowed)
            removeLocked(entry, closing);
    }
}

void QMAVDecoderPool::updatePeaksLocked()
{
    m_statistics.peakOpen = std::max(m_statistics.peakOpen, m_statistics.open);
    m_statistics.peakBytes = std::max(m_statistics.peakBytes, m_statistics.bytes);
}

void QMAVDecoderPool::removeLocked(Entry *entry, std::list<std::unique_ptr<Entry>> &closing)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [entry](const std::unique_ptr<Entry> &e) { return e.get() == entry; });
    if (it == m_entries.end())
        return;
    m_statistics.open -= 1;
    m_statistics.bytes -= entry->bytes;
    // The node is moved, not destroyed; its decoder closes when the caller clears closing after
    // unlocking.
    closing.splice(closing.end(), m_entries, it);
}

bool QMAVDecoderPool::makeRoomLocked(qint64 bytes, std::list<std::unique_ptr<Entry>> &closing)
{
    // Whether one more decoder of bytes fits. Example: with maxDecoders 4, three open using 100
    // MiB and a 60 MiB estimate, 160 MiB ≤ 160 MiB fits. With nothing open, any size fits.
    const auto fits = [&] {
        if (m_statistics.open == 0)
            return true; // one decoder may always be open
        return m_statistics.open < m_limits.maxDecoders && m_statistics.bytes + bytes <= m_limits.maxBytes;
    };
    // Used when bytes is 0: trims only past the limits, and a single entry is never over by bytes
    // alone.
    const auto over = [&] {
        return m_statistics.open > m_limits.maxDecoders
               || (m_statistics.open > 1 && m_statistics.bytes > m_limits.maxBytes);
    };
    // Least recently used first: the list's order.
    for (auto it = m_entries.begin(); it != m_entries.end() && (bytes > 0 ? !fits() : over());) {
        Entry *entry = it->get();
        ++it;
        if (entry->borrowed)
            continue;
        removeLocked(entry, closing);
        ++m_statistics.evicted;
    }
    return bytes > 0 ? fits() : !over();
}

QMAVDecoderPool::Lease QMAVDecoderPool::borrow(const QString &path, Stream stream, const std::atomic_bool *abort)
{
    // Estimated before the lock: the probe may read the file.
    const qint64 bytes = std::max<qint64>(1, m_estimate(path, stream));
    Lease lease;
    std::list<std::unique_ptr<Entry>> closing;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // Checked on every pass, including after each timed wait, so a set abort flag ends the
            // wait within about 20 ms.
            if (m_stopping || (abort && abort->load()))
                break;
            // The most recently used idle decoder of the key.
            Entry *found = nullptr;
            // Scanning from the back finds the most recently used idle decoder first.
            for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
                Entry *entry = it->get();
                if (!entry->borrowed && entry->stream == stream && entry->path == path) {
                    found = entry;
                    break;
                }
            }
            if (found) {
                const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                             [found](const std::unique_ptr<Entry> &e) { return e.get() == found; });
                // Splicing within the same list keeps the Entry pointer valid.
                m_entries.splice(m_entries.end(), m_entries, it); // now the most recently used
                found->borrowed = true;
                ++m_statistics.borrowed;
                ++m_statistics.reused;
                lease.m_entry = found;
                break;
            }
            if (makeRoomLocked(bytes, closing)) {
                auto entry = std::make_unique<Entry>();
                entry->path = path;
                entry->stream = stream;
                entry->bytes = bytes;
                entry->borrowed = true;
                if (stream == Stream::Video) {
                    entry->source = std::make_unique<QMAVFrameSource>(path);
                    entry->source->setDecoderThreadCount(m_limits.decoderThreads);
                    // The source is made here under the lock; it is not moved or reset while
                    // borrowed.
                    entry->source->setCacheCapacity(4);
                }
                lease.m_entry = entry.get();
                m_entries.push_back(std::move(entry));
                ++m_statistics.open;
                ++m_statistics.borrowed;
                ++m_statistics.created;
                m_statistics.bytes += bytes;
                updatePeaksLocked();
                break;
            }
            // Every open decoder is borrowed: wait for one to come back.
            ++m_waiting;
            // Setting the abort flag sends no notification, so a borrower with a flag polls every
            // 20 ms instead of waiting untimed.
            if (abort)
                m_returned.wait_for(lock, std::chrono::milliseconds(20));
            else
                m_returned.wait(lock);
            --m_waiting;
        }
        // A stop may wait for the refused to leave; told under the lock, after which the pool is not touched.
        if (m_stopping)
            m_returned.notify_all();
    }
    // Entries evicted to make room for this borrow are destroyed here.
    closing.clear(); // closed outside the lock: FFmpeg joins its threads
    if (lease.m_entry) {
        lease.m_pool = this;
        // Audio leases have no source; the flag is read only while the lease is held.
        if (QMAVFrameSource *source = lease.source())
            source->setAbortFlag(abort);
    }
    return lease;
}

void QMAVDecoderPool::giveBack(Entry *entry, bool discard)
{
    // Cleared first, so an idle source no longer reads the borrower's flag, which may not outlive
    // the lease.
    if (entry->source)
        entry->source->setAbortFlag(nullptr);
    std::list<std::unique_ptr<Entry>> closing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        entry->borrowed = false;
        --m_statistics.borrowed;
        entry->idleSince = Clock::now();
        // With no idle time allowed, the decoder closes at once instead of waiting for the reaper.
        if (discard || m_stopping || m_limits.idleMilliseconds <= 0)
            removeLocked(entry, closing);
        makeRoomLocked(0, closing); // limits may have been lowered meanwhile
        // The reaper starts on the first give-back and, after stop(), not again until m_stopping
        // is cleared.
        if (!m_reaper.joinable() && !m_stopping)
            m_reaper = std::thread([this] { reaperLoop(); });
    }
    closing.clear();
    // Wakes borrowers waiting for a free slot and lets the reaper recompute its next deadline.
    m_returned.notify_all();
    m_reaperWake.notify_all();
}

void QMAVDecoderPool::reaperLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // Read on every pass, so a setLimits change applies after the wake it sends.
        const auto idleTime = std::chrono::milliseconds(std::max(0, m_limits.idleMilliseconds));
        const Clock::time_point now = Clock::now();
        std::list<std::unique_ptr<Entry>> closing;
        // The earliest moment an entry still idle reaches its idle time.
        Clock::time_point next = Clock::time_point::max();
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            Entry *entry = it->get();
            ++it;
            if (entry->borrowed)
                continue;
            if (now - entry->idleSince >= idleTime) {
                removeLocked(entry, closing);
                ++m_statistics.closedIdle;
            } else {
                next = std::min(next, entry->idleSince + idleTime);
            }
        }
        if (!closing.empty()) {
            // Unlocked while closing, since closing a decoder joins FFmpeg threads; the list is
            // scanned again afterwards because borrows may have changed it meanwhile.
            lock.unlock();
            qCDebug(lcMedia) << "idle decoders closed:" << closing.size();
            closing.clear();
            m_returned.notify_all();
            lock.lock();
            continue;
        }
        // With no idle entries, it sleeps until a give-back, setLimits or stop() wakes it.
        if (next == Clock::time_point::max())
            m_reaperWake.wait(lock);
        else
            m_reaperWake.wait_until(lock, next);
    }
}
