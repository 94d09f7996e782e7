#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/**
 * @brief Real pointer and key events through the X server's XTEST extension,
 * as a person's mouse and keyboard would send them.
 *
 * The events go through the server to whatever window is under the pointer or
 * has the focus, so Qt sees them as it sees a user's (drags start real
 * drag-and-drop sessions, menus grab the pointer). Actions are queued and sent
 * in order from a thread of their own with its own connection, so that a
 * nested event loop on the main thread (a drag, a menu) never stops them;
 * waitIdle() runs the main thread's events until every queued action is sent.
 *
 * The events of a gesture are paced as a hand sends them (a few milliseconds
 * between moves, a rest over the drop place before the release); what the
 * events cause is never waited for here by time: the steps wait for the state.
 */
class XInput
{
public:
    explicit XInput(const QByteArray &display);
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    /** @brief True when the display was opened and has the XTEST extension. */
    bool isOpen() const { return m_display != nullptr; }

    /** @brief Moves the pointer to @p global in @p steps even steps from where it is. */
    void moveTo(QPoint global, int steps = 6);
    void press(int button = 1);
    void release(int button = 1);
    void click(QPoint global, int button = 1);
    void doubleClick(QPoint global);
    /** @brief Press at @p from, a slow move to @p to (long enough for a drag to start), release. */
    void drag(QPoint from, QPoint to, int steps = 24);
    /** @brief One key by its X key-symbol name ("space", "Return", "q"), with modifiers held ("Control_L"). */
    void key(const QString &keysym, const QStringList &modifiers = {});
    /** @brief Types @p text character by character (ASCII letters, digits, blanks and common signs). */
    void type(const QString &text);
    /** @brief Runs the application's events until every queued action is sent; false on time-out. */
    bool waitIdle(int timeoutMs = 20000);

private:
    using Action = std::function<void()>;
    void enqueue(Action action);
    void run();
    void sendKey(const QByteArray &keysym, bool down);
    void sendCharacter(QChar character);
    /** @brief A hand's rest between two events of one gesture (before a drop, after a press). */
    void rest(int milliseconds);

    void *m_display = nullptr;
    QPoint m_pointer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Action> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};
