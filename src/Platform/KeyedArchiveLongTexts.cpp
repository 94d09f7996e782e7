/*
 * Decodes the long UTF-8 strings of an archive's object list ahead of time on one worker thread.
 * start() picks strings of at least kLongTextBytes and, only when they total kThreadBytes, gives
 * each a slot with a preallocated string, indexes the slots by object uid, and starts a thread
 * that walks them in order. text() and that thread compete for each slot through take(): whoever
 * moves it from Waiting to Taken decodes it, and a reader that loses waits until Done.
 */
#include "Platform/KeyedArchiveLongTexts.h"

#include <QStringDecoder>

#include <system_error>

void KeyedArchiveLongTexts::start(const std::vector<plist_t> &objects)
{
    clear();
    uint64_t total = 0;
    std::vector<quint32> uids;
    for (size_t uid = 0; uid < objects.size(); ++uid) {
        if (plist_get_node_type(objects[uid]) != PLIST_STRING)
            continue;
        uint64_t length = 0;
        plist_get_string_ptr(objects[uid], &length);
        if (length >= kLongTextBytes) {
            uids.push_back(quint32(uid));
            total += length;
        }
    }
    // Example: twenty texts of 64 KiB total 1.25 MiB and start a thread; ten total 640 KiB, so
    // m_count stays 0 and text() returns null for every uid.
    if (total < kThreadBytes)
        return;
    m_count = uids.size();
    m_slots = std::make_unique<Slot[]>(m_count);
    for (size_t i = 0; i < m_count; ++i) {
        Slot &slot = m_slots[i];
        slot.node = objects[uids[i]];
        slot.bytes = plist_get_string_ptr(slot.node, &slot.length);
        // Room for the worst case (a character a byte), taken here so the
        // strings come from the reader's own memory, not the thread's.
        slot.text = QString(qsizetype(slot.length), Qt::Uninitialized);
        m_index.insert(uids[i], qsizetype(i));
    }
    m_stopping.store(false);
    try {
        m_thread = std::thread([this] {
            for (size_t i = 0; i < m_count && !m_stopping.load(std::memory_order_relaxed); ++i)
                take(m_slots[i]);
        });
    } catch (const std::system_error &) {
        // No thread to be had: the reader makes every text itself.
    }
}

const QString *KeyedArchiveLongTexts::text(quint32 uid)
{
    if (m_count == 0)
        return nullptr;
    const auto found = m_index.constFind(uid);
    if (found == m_index.constEnd())
        return nullptr;
    Slot &slot = m_slots[size_t(*found)];
    // A failed take() means the thread holds this slot; waiting for Done pairs with take()'s
    // release store, so the whole text is written before it is returned.
    if (!take(slot)) {
        for (int state = slot.state.load(std::memory_order_acquire); state != Done;
             state = slot.state.load(std::memory_order_acquire))
            slot.state.wait(state, std::memory_order_acquire);
    }
    return &slot.text;
}

void KeyedArchiveLongTexts::stop()
{
    m_stopping.store(true, std::memory_order_relaxed);
    if (m_thread.joinable())
        m_thread.join();
}

void KeyedArchiveLongTexts::clear()
{
    stop();
    m_index.clear();
    m_slots.reset();
    m_count = 0;
}

bool KeyedArchiveLongTexts::take(Slot &slot)
{
    int expected = Waiting;
    if (!slot.state.compare_exchange_strong(expected, Taken, std::memory_order_acquire))
        return false;
    if (slot.bytes) {
        // As QString::fromUtf8: a leading byte order mark is a letter of the text.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QChar *end = utf8.appendToBuffer(slot.text.data(), QByteArrayView(slot.bytes, qsizetype(slot.length)));
        slot.text.truncate(qsizetype(end - slot.text.constData()));
        // Letters of several bytes leave room unused.
        if (slot.text.size() < qsizetype(slot.length) / 4 * 3)
            slot.text.squeeze();
    } else {
        slot.text.clear();
    }
    slot.state.store(Done, std::memory_order_release);
    slot.state.notify_all();
    return true;
}
