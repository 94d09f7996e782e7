/*
 * Self-pipe: the handler writes the signal number as one byte into one end of a socket pair. A
 * notifier on the other end reads it on the event loop and emits terminationRequested. The pair is
 * static, so a second watcher finds it in use and stays inactive.
 */
#include "Shell/QMSignalWatcher.h"

#include "Utils/ToolLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Shared by the handler and the watcher; -1 means no watcher is installed.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    // SIGTERM, SIGINT and SIGHUP fit in one byte.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Async-signal-safe; a full pipe just drops the byte, one is enough.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

} // namespace

QMSignalWatcher::QMSignalWatcher(QObject *parent)
    : QObject(parent)
{
    if (g_pipe[0] >= 0) {
        ToolLog(QStringLiteral("signal watcher: one is already installed"));
        return;
    }
    // Non-blocking ends, so the handler's write never blocks and drain's loop stops once the
    // socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        ToolLog(QStringLiteral("signal watcher: no socket pair, termination signals end the program directly"));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QMSignalWatcher::drain);
    setHandler(onTerminationSignal);
}

QMSignalWatcher::~QMSignalWatcher()
{
    if (!m_notifier)
        return;
    // Default handling is restored before the sockets close, so a late signal cannot write to a
    // closed descriptor.
    setHandler(SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QMSignalWatcher::drain()
{
    unsigned char bytes[16];
    int last = 0;
    for (;;) {
        const ssize_t count = ::read(g_pipe[1], bytes, sizeof(bytes));
        if (count <= 0)
            break;
        // Only the last byte read counts, so a burst of signals gives one emit; 0 means nothing
        // was read.
        last = bytes[count - 1];
    }
    if (last != 0)
        emit terminationRequested(last);
}
