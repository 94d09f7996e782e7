#pragma once

#include <QObject>

class QSocketNotifier;

/**
 * @brief Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread,
 * so that a request to end the program from outside settles the open project
 * like any other quit.
 *
 * The signal handler only writes one byte into a socket pair (the self-pipe);
 * a QSocketNotifier on the other end emits terminationRequested() from the
 * event loop. One watcher per process; while it exists it owns the handlers
 * of those signals, and its destruction puts the default handling back.
 */
class QMSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit QMSignalWatcher(QObject *parent = nullptr);
    ~QMSignalWatcher() override;

    /** @brief True when the handlers are installed. */
    bool isActive() const { return m_notifier != nullptr; }

signals:
    /** @brief @p signalNumber arrived (SIGTERM, SIGINT or SIGHUP). */
    void terminationRequested(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
