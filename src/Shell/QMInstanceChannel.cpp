/*
 * Keeps one editor per user by passing a project path from a second start to the first over a
 * local socket. socketPath picks a per-user path, and listen creates the server, replacing a stale
 * socket file only when nothing answers on it. acceptConnections admits only peers with our uid
 * and gives each one an idle deadline. readFrom collects one newline-terminated line per
 * connection, keeping partial data in the socket's "ovrinBuffer" property, and acceptedProjectPath
 * vets it before a signal is emitted. On the sending side, sendToRunningInstance checks the
 * listener's uid, writes one line and waits for the server to hang up.
 */
#include "Shell/QMInstanceChannel.h"

#include "Platform/RegularFile.h"
#include "Utils/ToolLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A client that connects and says nothing is dropped after this long.
constexpr int kIdleConnectionMs = 5000;

bool isPrivateFolder(const QString &path)
{
    struct stat info;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0)
        return false;
    // The folder must be a directory owned by the current user with no group or other permission
    // bits: mode 0700 passes, while 0755 fails because 0755 & 0077 is 055; stat follows symbolic
    // links.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

} // namespace

QMInstanceChannel::QMInstanceChannel(QObject *parent)
    : QObject(parent)
{
}

QMInstanceChannel::~QMInstanceChannel()
{
    close();
}

QString QMInstanceChannel::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is set, absolute and private; otherwise the
    // temporary folder is used, with the uid in the file name so that users do not collide.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir(runtime).filePath(QStringLiteral("ovrin-instance.sock"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("ovrin-%1-instance.sock").arg(::getuid()));
}

bool QMInstanceChannel::peerIsSameUser(const QLocalSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    // The descriptor is negative when the socket is not connected, so there are no credentials to
    // read.
    if (fd < 0)
        return false;
    struct ucred credentials;
    socklen_t length = sizeof(credentials);
    // SO_PEERCRED gives the credentials of the process on the other end of a Unix-domain socket; a
    // failed query is treated as a stranger.
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

bool QMInstanceChannel::sendToRunningInstance(const QString &absolutePath, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!peerIsSameUser(&socket)) {
        // Someone else's socket at our path: hand it nothing.
        ToolLog(QStringLiteral("instance socket %1 belongs to another user; not used").arg(socketPath()));
        socket.abort();
        return false;
    }
    QByteArray message = absolutePath.toUtf8();
    // The +1 is for the newline, so a path of up to 4096 bytes fits: 4096 + 1 = 4097 passes, while
    // a 4097-byte path gives 4098 and is replaced by an empty line, which the listener takes as a
    // request to come to the front.
    if (message.size() + 1 > kMaxMessageBytes)
        message.clear(); // too long to hand over: just bring the editor forward
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The listener hangs up once it has read the line, so waiting here keeps the socket alive
    // until delivery. A timeout still counts as handed over, because the bytes were written.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

QString QMInstanceChannel::handedOverText(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("Ovrin is already running: its window was brought to the front.");
    return QStringLiteral("Ovrin is already running: it opens %1 in its window.").arg(path);
}

bool QMInstanceChannel::listen()
{
    if (isListening())
        return true;
    const QString path = socketPath();
    // Creates the parent folder if it is missing, so listen fails only for reasons the socket
    // itself gives.
    QDir().mkpath(QFileInfo(path).absolutePath());

    m_server = new QLocalServer(this);
    // Limits the socket file to the owner; peer credentials are still checked on every connection.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    if (!m_server->listen(path)) {
        // A socket file without a listener is what a crashed instance leaves.
        QLocalSocket probe;
        probe.connectToServer(path);
        // A stale file refuses connections at once; 200 ms is the grace allowed for a live
        // instance to accept.
        const bool someoneListens = probe.waitForConnected(200);
        probe.abort();
        // The order matters: the file is removed only when nobody listens, and listen is retried
        // just once after that; any failure leaves the channel off and m_server null.
        if (someoneListens || !QLocalServer::removeServer(path) || !m_server->listen(path)) {
            ToolLog(QStringLiteral("instance socket %1: %2").arg(path, m_server->errorString()));
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &QMInstanceChannel::acceptConnections);
    return true;
}

bool QMInstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void QMInstanceChannel::close()
{
    if (!m_server)
        return;
    m_server->close();
    // Deleting the server also frees the sockets that are its children.
    delete m_server;
    m_server = nullptr;
}

void QMInstanceChannel::acceptConnections()
{
    // m_server is tested on each pass, because a signal handled during the loop may have closed
    // the channel.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        // Every socket frees itself once it disconnects, whether it hung up or was aborted.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The socket is the timer's context, so the timer is dropped if the socket goes first;
        // aborting one that already disconnected does nothing.
        QTimer::singleShot(kIdleConnectionMs, socket, [socket] { socket->abort(); });
        // Bytes may have arrived before readyRead was connected, and no new signal would report
        // them.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void QMInstanceChannel::readFrom(QLocalSocket *socket)
{
    // Read no more than one message's worth; the line end must come within it.
    QByteArray buffer = socket->property("ovrinBuffer").toByteArray();
    // Reads only what still fits: with 4000 bytes held, at most 97 more are taken, so the buffer
    // never exceeds kMaxMessageBytes.
    buffer.append(socket->read(kMaxMessageBytes - buffer.size()));
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        // A full buffer with no line end can never become a valid message, so the connection is
        // dropped; a shorter one waits for more data.
        if (buffer.size() >= kMaxMessageBytes) {
            ToolLog(QStringLiteral("instance socket: message too long, dropped"));
            socket->abort();
        } else {
            socket->setProperty("ovrinBuffer", buffer);
        }
        return;
    }
    // One line per connection; any bytes after the newline are ignored.
    QByteArray line = buffer.left(end);
    // Hangs up before acting, so the sender's waitForDisconnected returns while the request is
    // handled.
    socket->disconnectFromServer();

    // Accepts CRLF line ends as well.
    if (line.endsWith('\r'))
        line.chop(1);
    // An empty line means "come to the front", and that is also what an over-long path becomes on
    // the sending side.
    if (line.isEmpty()) {
        emit activationRequested();
        return;
    }
    const QString path = acceptedProjectPath(line);
    if (path.isEmpty()) {
        ToolLog(QStringLiteral("instance socket: request for an unusable path dropped"));
        return;
    }
    emit openRequested(path);
}

QString QMInstanceChannel::acceptedProjectPath(const QByteArray &message)
{
    // A NUL byte is refused, since it would cut the path short when passed to system calls.
    if (message.isEmpty() || message.size() >= kMaxMessageBytes || message.contains('\0'))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(message);
    // Rejects malformed UTF-8 and also a literal U+FFFD, so replacement characters cannot stand
    // for bytes that were lost.
    if (decoder.hasError() || text.contains(QChar::ReplacementCharacter))
        return {};
    if (!text.startsWith(QLatin1Char('/')))
        return {};
    // cleanPath removes "." and ".." parts and doubled slashes, so "/a/b/../c.ve" becomes
    // "/a/c.ve" before the extension and file checks.
    const QString path = QDir::cleanPath(text);
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("ve"), Qt::CaseInsensitive) != 0)
        return {};
    // The file check is made on the cleaned path, which is also the path returned.
    if (!RegularFile::check(path))
        return {};
    return path;
}
