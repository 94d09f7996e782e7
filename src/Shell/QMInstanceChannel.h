#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

/**
 * @brief Keeps one running editor per user: a second start hands its project
 * path to the first through a local socket and ends.
 *
 * The first instance listens on a socket in the user's runtime folder
 * (XDG_RUNTIME_DIR), reachable by the same user only (owner-only access, and
 * every connection's peer must run under our user id). A message is one line
 * of UTF-8 of at most kMaxMessageBytes: an absolute project path, or an empty
 * line that asks the running editor to come to the front. Anything else, a
 * longer message, or a path that is not an existing regular ".ve" file, is
 * dropped. Accepted requests are reported by openRequested() and
 * activationRequested() on the main thread.
 */
class QMInstanceChannel : public QObject
{
    Q_OBJECT
public:
    /** @brief Upper bound of one message, line end included. */
    static constexpr qint64 kMaxMessageBytes = 4097;

    explicit QMInstanceChannel(QObject *parent = nullptr);
    ~QMInstanceChannel() override;

    /** @brief The socket's full path for this user (runtime folder, else the temporary folder with the user id). */
    static QString socketPath();

    /**
     * @brief Hands @p absolutePath (or nothing, to bring the editor forward) to
     * a running instance. True when one was listening and took the message.
     */
    static bool sendToRunningInstance(const QString &absolutePath, int timeoutMs = 1000);

    /** @brief What a second start says once it handed over: the running editor comes forward (and opens @p path). */
    static QString handedOverText(const QString &path);

    /**
     * @brief Starts listening; a stale socket left by a crashed instance is
     * replaced. False when the socket cannot be made (the editor then runs
     * without the channel).
     */
    bool listen();
    bool isListening() const;
    void close();

    /**
     * @brief The project path a message names, or the empty text when it is
     * unusable: not valid UTF-8, not absolute, no regular file there, or an
     * extension other than "ve" (any case).
     */
    static QString acceptedProjectPath(const QByteArray &message);

signals:
    void openRequested(const QString &path);
    void activationRequested();

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    static bool peerIsSameUser(const QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};
