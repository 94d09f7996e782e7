/*
 * Sends pointer and key events through the X server's XTEST extension from a worker thread. The
 * constructor opens its own display connection, keeps it only if XTEST is present, records where
 * the pointer really is and starts run(). Each gesture method wraps its X calls in a closure and
 * enqueues it, and run() executes the closures one at a time in the order they were queued.
 * waitIdle() polls the queue and the busy flag from the main thread while running Qt's events.
 * When the connection fails, m_display stays null, no thread starts and every enqueued action is
 * dropped.
 */
#include "EndToEnd/XInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

namespace {

// Turns the opaque handle the header keeps (a void pointer) back into an Xlib Display.
Display *display(void *handle)
{
    return static_cast<Display *>(handle);
}

// Every call runs inside a queued action, so only the worker thread sleeps here, never the main
// thread.
void sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

XInput::XInput(const QByteArray &displayName)
{
    // An empty name passes null, which makes Xlib use the DISPLAY environment variable.
    Display *connection = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    int event = 0, error = 0, major = 0, minor = 0;
    // A connection without XTEST is closed and treated as not open, so isOpen() is false and no
    // thread is started.
    if (connection && !XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        XCloseDisplay(connection);
        connection = nullptr;
    }
    m_display = connection;
    if (!m_display)
        return;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // The real pointer position seeds m_pointer, so the first moveTo() interpolates from where the
    // pointer is and not from (0, 0).
    XQueryPointer(connection, DefaultRootWindow(connection), &root, &child, &rootX, &rootY, &x, &y, &mask);
    m_pointer = QPoint(rootX, rootY);
    // Started last, because run() and the actions read m_display and m_pointer.
    m_thread = std::thread([this] { run(); });
}

XInput::~XInput()
{
    if (!m_display)
        return;
    {
        // Setting the flag under the mutex keeps the wait predicate in run() from missing it
        // between its check and its sleep. Actions still queued at this point are never sent.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joining before XCloseDisplay keeps the worker from touching a closed connection.
    m_thread.join();
    XCloseDisplay(display(m_display));
}

void XInput::enqueue(Action action)
{
    // With no display nothing is queued, so waitIdle() returns true at once.
    if (!m_display)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(action));
    }
    m_wake.notify_all();
}

void XInput::run()
{
    for (;;) {
        Action action;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Stop takes precedence over pending work: once it is set, run() returns even if
            // actions remain in the queue.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            action = std::move(m_queue.front());
            m_queue.pop_front();
            // Marking busy in the same lock as the pop means waitIdle() never sees an empty queue
            // while an action is still running.
            m_busy = true;
        }
        // Runs outside the lock, so enqueue() and waitIdle() on the main thread are not blocked by
        // the action's sleeps.
        action();
        XFlush(display(m_display));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
        }
    }
}

bool XInput::waitIdle(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Idle is checked before the clock, so an idle queue returns true even with a time-out
            // of zero.
            if (m_queue.empty() && !m_busy)
                break;
        }
        if (clock.elapsed() > timeoutMs)
            return false;
        // Running the main thread's events while the worker sends lets the application react to
        // each event (open a menu, start a drag) as it arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // What the last events caused is delivered before the caller looks.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void XInput::moveTo(QPoint global, int steps)
{
    // m_pointer is read and written only inside actions on the worker thread, apart from the
    // constructor, which sets it before the thread starts.
    enqueue([this, global, steps] {
        const QPoint from = m_pointer;
        // Zero or negative steps become a single jump.
        const int count = qMax(1, steps);
        for (int i = 1; i <= count; ++i) {
            // The difference is multiplied before it is divided, so the last step lands exactly on
            // the target. Example: from (0, 0) to (60, 30) in 6 steps, i = 1 gives (10, 5) and i =
            // 6 gives (60, 30).
            const QPoint at = from + (global - from) * i / count;
            // Screen -1 makes XTest use the current screen, and the coordinates are root-window
            // (global) positions.
            XTestFakeMotionEvent(display(m_display), -1, at.x(), at.y(), CurrentTime);
            XFlush(display(m_display));
            sleepMs(8);
        }
        m_pointer = global;
    });
}

void XInput::press(int button)
{
    enqueue([this, button] {
        XTestFakeButtonEvent(display(m_display), unsigned(button), True, CurrentTime);
        XFlush(display(m_display));
        sleepMs(30);
    });
}

void XInput::release(int button)
{
    enqueue([this, button] {
        XTestFakeButtonEvent(display(m_display), unsigned(button), False, CurrentTime);
        XFlush(display(m_display));
        sleepMs(30);
    });
}

void XInput::click(QPoint global, int button)
{
    // Three separate actions that run back to back in queue order.
    moveTo(global);
    press(button);
    release(button);
}

void XInput::doubleClick(QPoint global)
{
    moveTo(global);
    // Both press and release pairs are in one action, so no other queued event can fall between
    // the two clicks.
    enqueue([this] {
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(display(m_display), 1, True, CurrentTime);
            XFlush(display(m_display));
            sleepMs(20);
            XTestFakeButtonEvent(display(m_display), 1, False, CurrentTime);
            XFlush(display(m_display));
            sleepMs(40);
        }
    });
}

void XInput::drag(QPoint from, QPoint to, int steps)
{
    moveTo(from);
    press(1);
    // A few small moves first, past the drag distance, as a hand does.
    moveTo(from + QPoint(4, 4), 2);
    moveTo(from + QPoint(12, 10), 3);
    // The rests and the final one-pixel move give the application motion events at the drop place
    // before the release arrives.
    rest(80);
    moveTo(to, steps);
    rest(120);
    moveTo(to + QPoint(1, 0), 1);
    rest(120);
    release(1);
    rest(100);
}

void XInput::sendKey(const QByteArray &keysym, bool down)
{
    // A name Xlib does not know, or a keysym with no keycode in the current keymap, sends nothing
    // and gives no error.
    const KeySym symbol = XStringToKeysym(keysym.constData());
    if (symbol == NoSymbol)
        return;
    const KeyCode code = XKeysymToKeycode(display(m_display), symbol);
    if (code == 0)
        return;
    XTestFakeKeyEvent(display(m_display), code, down ? True : False, CurrentTime);
    XFlush(display(m_display));
    sleepMs(12);
}

void XInput::key(const QString &keysym, const QStringList &modifiers)
{
    // The names are converted on the calling thread and copied into the closure, so the caller's
    // strings may change afterwards.
    const QByteArray name = keysym.toLatin1();
    QList<QByteArray> held;
    for (const QString &modifier : modifiers)
        held.append(modifier.toLatin1());
    // Modifiers go down in the given order and come up in reverse. Example: "s" with {"Control_L",
    // "Shift_L"} sends Control down, Shift down, s down, s up, Shift up, Control up.
    enqueue([this, name, held] {
        for (const QByteArray &modifier : held)
            sendKey(modifier, true);
        sendKey(name, true);
        sendKey(name, false);
        for (auto it = held.crbegin(); it != held.crend(); ++it)
            sendKey(*it, false);
        sleepMs(20);
    });
}

void XInput::sendCharacter(QChar character)
{
    // Each sign's X keysym name, and whether Shift_L is held while it is sent. A sign not listed
    // here is sent only if it is a letter or a digit.
    static const struct
    {
        char character;
        const char *keysym;
        bool shift;
    } signs[] = {{' ', "space", false},     {'.', "period", false},     {',', "comma", false},
                 {'-', "minus", false},     {'_', "underscore", true},  {'/', "slash", false},
                 {':', "colon", true},      {'!', "exclam", true},      {'?', "question", true},
                 {'\'', "apostrophe", false}, {'"', "quotedbl", true}, {'(', "parenleft", true},
                 {')', "parenright", true}};
    const char c = character.toLatin1();
    for (const auto &sign : signs) {
        if (sign.character == c) {
            if (sign.shift)
                sendKey("Shift_L", true);
            sendKey(sign.keysym, true);
            sendKey(sign.keysym, false);
            if (sign.shift)
                sendKey("Shift_L", false);
            return;
        }
    }
    // Characters with no Latin-1 form give 0 and are skipped, as is any other non-alphanumeric
    // character.
    if (!character.isLetterOrNumber() || c == 0)
        return;
    // A capital is sent as its lower-case keysym with Shift_L held. Example: 'Q' sends Shift_L
    // down, "q" down and up, Shift_L up.
    const bool upper = character.isUpper();
    const QByteArray name(1, character.toLower().toLatin1());
    if (upper)
        sendKey("Shift_L", true);
    sendKey(name, true);
    sendKey(name, false);
    if (upper)
        sendKey("Shift_L", false);
}

void XInput::type(const QString &text)
{
    // The whole text is one action, so nothing else queued can interleave with its characters.
    enqueue([this, text] {
        for (const QChar character : text)
            sendCharacter(character);
        sleepMs(20);
    });
}

void XInput::rest(int milliseconds)
{
    // Queued like any other action, so it delays only the events queued after it, not the caller.
    enqueue([milliseconds] { sleepMs(milliseconds); });
}
