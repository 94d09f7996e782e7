#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

/**
 * @brief A small HTTP/1.1 server on 127.0.0.1 inside the test process, for
 * tests of the program's web requests. Each request gets the answer the
 * handler gives for its path and query; every connection closes after one
 * answer. Answers can be cut, announce a wrong length, come slowly, never, or
 * without end.
 * Main thread; it serves while the test waits on the event loop.
 */
class LoopbackHttpServer : public QObject
{
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        /** The Content-Length sent: -1 the body's size, -2 none. */
        qint64 announcedLength = -1;
        /** Close the connection after this many bytes of the body; -1 sends it whole. */
        qint64 cutAfter = -1;
        /** Send the body this many bytes at a time, one piece per @c dripMilliseconds; 0 at once. */
        int dripBytes = 0;
        int dripMilliseconds = 20;
        /** Send the headers only and then nothing. */
        bool hang = false;
        /** Send the body again and again, as fast as the peer takes it, until the peer closes. */
        bool endless = false;
        /** Extra header lines ("Location: ..."). */
        QList<QByteArray> headers;
    };
    using Handler = std::function<Answer(const QUrl &request)>;

    explicit LoopbackHttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_server.isListening(); }
    /** @brief The address of @p path on this server. */
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    /** @brief Every request served so far (path and query). */
    const QList<QUrl> &requests() const { return m_requests; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    /** @brief A JSON answer. */
    static Answer json(const QByteArray &body)
    {
        Answer answer;
        answer.body = body;
        return answer;
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || buffer->isEmpty())
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QUrl request(QString::fromLatin1(requestLine.value(1)));
            m_requests.append(request);
            answer(socket, m_handler(request));
        });
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    void answer(QTcpSocket *socket, const Answer &answer)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        if (answer.announcedLength != -2)
            head += "Content-Length: "
                + QByteArray::number(answer.announcedLength == -1 ? answer.body.size() : answer.announcedLength)
                + "\r\n";
        for (const QByteArray &line : answer.headers)
            head += line + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (answer.hang)
            return;
        if (answer.endless) {
            // Refilled whenever less than one body waits in the socket: never ends by itself.
            const QByteArray piece = answer.body.isEmpty() ? QByteArray(64 * 1024, 'x') : answer.body;
            const auto refill = [socket, piece] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < piece.size())
                    socket->write(piece);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, refill);
            refill();
            return;
        }
        const QByteArray body = answer.cutAfter >= 0 ? answer.body.left(answer.cutAfter) : answer.body;
        if (answer.dripBytes <= 0) {
            socket->write(body);
            socket->disconnectFromHost();
            return;
        }
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QPointer<QTcpSocket> guard(socket);
        connect(timer, &QTimer::timeout, socket, [guard, timer, body, sent, step = answer.dripBytes] {
            if (!guard)
                return;
            guard->write(body.mid(*sent, step));
            *sent += step;
            if (*sent >= body.size()) {
                timer->stop();
                guard->disconnectFromHost();
            }
        });
        timer->start(answer.dripMilliseconds);
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<QUrl> m_requests;
};
