#pragma once

#include <QHash>
#include <QString>

#include <plist/plist.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

/**
 * @brief The long texts of a keyed archive's "$objects" (a title of
 * hundreds of kilobytes), turned into strings on a thread of their own while
 * KeyedUnarchiver makes the objects around them.
 *
 * The reader turns a text itself that the thread has not taken yet, so it
 * never waits for one that is not being made. Each text is made once,
 * however often it is referenced. The thread only reads the texts' nodes,
 * which nothing changes while it runs; stop() ends and joins it, and so does
 * the destructor. The strings' memory is reserved by the reader's thread.
 */
class KeyedArchiveLongTexts
{
public:
    /** @brief A text is long from this many bytes; a thread is started for this many in all. */
    static constexpr uint64_t kLongTextBytes = 64 * 1024;
    static constexpr uint64_t kThreadBytes = 1024 * 1024;

    KeyedArchiveLongTexts() = default;
    KeyedArchiveLongTexts(const KeyedArchiveLongTexts &) = delete;
    KeyedArchiveLongTexts &operator=(const KeyedArchiveLongTexts &) = delete;
    ~KeyedArchiveLongTexts() { clear(); }

    /** @brief Starts the thread over the long texts of @p objects when they add up to kThreadBytes. */
    void start(const std::vector<plist_t> &objects);
    /** @brief The string of entry @p uid when it is one of the long texts, else null. */
    const QString *text(quint32 uid);
    /** @brief Ends the thread; texts made stay, the others are made when asked for. */
    void stop();
    /** @brief stop(), and every text forgotten. */
    void clear();

private:
    enum : int { Waiting, Taken, Done };
    struct Slot
    {
        plist_t node = nullptr;
        const char *bytes = nullptr;
        uint64_t length = 0;
        QString text;
        std::atomic<int> state{Waiting};
    };

    /** Makes the slot's text unless another thread took it; false when one did. */
    static bool take(Slot &slot);

    std::unique_ptr<Slot[]> m_slots;
    size_t m_count = 0;
    QHash<quint32, qsizetype> m_index;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
