#include "Engine/AVEditor/Media/QMAVKeyPictureReader.h"

#include "Engine/AVEditor/Media/QMAVFrameSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

QMAVKeyPictureReader::QMAVKeyPictureReader(const QString &path, std::vector<double> keySeconds,
                                           std::shared_ptr<QMAVKeyPictures> pictures)
    : m_path(path)
    , m_keys(std::move(keySeconds))
    , m_pictures(std::move(pictures))
    , m_failed(m_keys.size(), false)
{
    m_thread = std::thread([this] { loop(); });
}

QMAVKeyPictureReader::~QMAVKeyPictureReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_stop.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
}

void QMAVKeyPictureReader::follow(double seconds, QSize size, QImage::Format format)
{
    {
        std::lock_guard lock(m_mutex);
        m_pointer = seconds;
        m_size = size;
        m_format = format;
        m_paused = false;
    }
    m_wake.notify_all();
}

void QMAVKeyPictureReader::pause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
    if (m_busy)
        m_stop.store(true);
}

bool QMAVKeyPictureReader::isIdle() const
{
    std::lock_guard lock(m_mutex);
    return !m_busy && (m_paused || nextKey() < 0);
}

int QMAVKeyPictureReader::nextKey() const
{
    const int count = int(m_keys.size());
    if (count == 0 || m_size.isEmpty())
        return -1;
    // Each key frame stands for the times nearer to it than to its neighbours; its picture
    // may lie a little off the index's time.
    const auto heldFor = [&](int i) {
        const double from = i > 0 ? (m_keys[size_t(i - 1)] + m_keys[size_t(i)]) / 2
                                  : -std::numeric_limits<double>::infinity();
        const double to = i + 1 < count ? (m_keys[size_t(i)] + m_keys[size_t(i + 1)]) / 2
                                        : std::numeric_limits<double>::infinity();
        return m_pictures->holds(from, to, m_size, m_format);
    };
    // The key frames in order of their distance from the pointer, as many as the pictures hold
    // with room to spare for those the source keeps itself.
    const int reach = std::max(1, QMAVKeyPictures::capacity(m_size) * 3 / 4);
    int after = int(std::upper_bound(m_keys.begin(), m_keys.end(), m_pointer) - m_keys.begin());
    int before = after - 1;
    for (int looked = 0; looked < reach && (before >= 0 || after < count); ++looked) {
        int i;
        if (before < 0)
            i = after++;
        else if (after >= count)
            i = before--;
        else if (m_pointer - m_keys[size_t(before)] <= m_keys[size_t(after)] - m_pointer)
            i = before--;
        else
            i = after++;
        if (!m_failed[size_t(i)] && !heldFor(i))
            return i;
    }
    return -1;
}

void QMAVKeyPictureReader::loop()
{
    std::unique_ptr<QMAVFrameSource> source;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || (!m_paused && nextKey() >= 0); });
        if (m_quit)
            return;
        const int key = nextKey();
        const double seconds = m_keys[size_t(key)];
        const QSize size = m_size;
        const QImage::Format format = m_format;
        m_busy = true;
        m_stop.store(false);
        lock.unlock();

        if (!source) {
            source = std::make_unique<QMAVFrameSource>(m_path);
            // One thread: a key frame is out as soon as it is decoded.
            source->setDecoderThreadCount(1);
            source->setCacheCapacity(1);
            source->setKeyPictures(m_pictures);
            source->setReadsKeyFramesAhead(false);
            source->setAbortFlag(&m_stop);
        }
        const bool kept = source->keepKeyFrame(seconds, size, format);
        const bool stopped = m_stop.load();
        const bool unreadable = !source->isValid();
        // An open cut off is tried again; a file that cannot be read is not.
        if (unreadable && stopped)
            source.reset();

        lock.lock();
        m_busy = false;
        if (unreadable && !stopped) {
            std::fill(m_failed.begin(), m_failed.end(), true);
        } else if (kept) {
            m_decoded.fetch_add(1);
        } else if (!stopped) {
            m_failed[size_t(key)] = true;
        }
        // A picture kept away from its key frame's time (an index that does not match the
        // pictures) is not looked for there again.
        if (kept && nextKey() == key)
            m_failed[size_t(key)] = true;
    }
}
